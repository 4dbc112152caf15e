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
