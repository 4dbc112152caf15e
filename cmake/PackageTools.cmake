# Read by cpack before it packages: the Debian package's Depends come from dpkg-shlibdeps (dpkg-dev), which
# reads the program's libraries with file; without them cpack would quietly write a package with no Depends.
cmake_policy(SET CMP0109 NEW)   # a tool must be executable to count as found
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool_and_package "dpkg-shlibdeps;dpkg-dev" "file;file")
    list(GET tool_and_package 0 tool)
    list(GET tool_and_package 1 package)
    find_program(VEXTIL_TOOL_${tool} ${tool})
    if(NOT VEXTIL_TOOL_${tool})
      message(FATAL_ERROR "The Debian package needs ${tool} to find its dependencies, and it is missing: "
                          "install the Debian package ${package} (scripts/setup.sh test does) and package again.")
    endif()
  endforeach()
endif()

# Every date in the package is SOURCE_DATE_EPOCH, as Debian expects, so that the same commit packages to the same
# bytes at any hour: unless the caller sets it, the time of the last commit, or outside a git checkout that of the
# Debian changelog's last entry.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND git -C ${CPACK_VEXTIL_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE vextil_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT vextil_date MATCHES "^[0-9]+$")
    execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_VEXTIL_SOURCE_DIR}/packaging/changelog -S Timestamp
                    OUTPUT_VARIABLE vextil_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT vextil_date MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The package's date comes from git or from packaging/changelog (dpkg-parsechangelog), "
                        "and neither gave one: set SOURCE_DATE_EPOCH and package again.")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${vextil_date})
endif()
