# Installation on a Linux desktop and its Debian package: the game's command, the program, the music beside
# which the program runs, the icons, a desktop entry, the software-centre entry, the manual page and the
# package's documents.
set(VEXTIL_COMMAND_DIR games CACHE STRING "Folder of the vextil command under the prefix (Debian's games: games)")
set(VEXTIL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/vextil)
set(VEXTIL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/vextil)
set(VEXTIL_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
find_program(VEXTIL_GZIP gzip REQUIRED)

# The icon as the program carries it, written out for the icon theme at each of its sizes. The exporter is built
# with the game, but it runs, like gzip below, only when installing (cmake --install, cpack): a build makes what
# it runs and tests, not what only the installation needs.
add_library(vextil_theme_icon STATIC ${CMAKE_SOURCE_DIR}/packaging/ThemeIcon.cpp
                                     ${CMAKE_SOURCE_DIR}/packaging/ThemeIcon.h)
target_include_directories(vextil_theme_icon PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vextil_theme_icon PUBLIC vextil_assets Qt6::Gui)
add_executable(vextil_export_icon ${CMAKE_SOURCE_DIR}/packaging/export_icon.cpp)
target_link_libraries(vextil_export_icon PRIVATE vextil_theme_icon)
set(VEXTIL_ICON_SIZES 16 32 48 64 128 256)

# Written into the build's packaging folder as the installation starts and installed from there below; the
# manual page and the Debian changelog are compressed as Debian keeps them (-n: no name or time inside).
install(CODE "
  set(vextil_packaging_dir \"${VEXTIL_PACKAGING_DIR}\")
  set(vextil_export_icon \"$<TARGET_FILE:vextil_export_icon>\")
  set(vextil_gzip \"${VEXTIL_GZIP}\")
  set(vextil_compressed
      \"${CMAKE_SOURCE_DIR}/packaging/vextil.6\" vextil.6.gz
      \"${CMAKE_SOURCE_DIR}/packaging/changelog\" changelog.Debian.gz)
")
install(CODE [[
  message(STATUS "Writing the application icons, compressing the manual page and the changelog")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                          ${vextil_export_icon} ${vextil_packaging_dir}/icons
                  RESULT_VARIABLE vextil_status)
  if(NOT vextil_status EQUAL 0)
    message(FATAL_ERROR "Writing the application icons failed: ${vextil_status}")
  endif()
  while(vextil_compressed)
    list(POP_FRONT vextil_compressed vextil_source vextil_output)
    execute_process(COMMAND ${vextil_gzip} -9nc ${vextil_source}
                    OUTPUT_FILE ${vextil_packaging_dir}/${vextil_output} RESULT_VARIABLE vextil_status)
    if(NOT vextil_status EQUAL 0)
      message(FATAL_ERROR "Compressing ${vextil_source} failed: ${vextil_status}")
    endif()
  endwhile()
]])
configure_file(${CMAKE_SOURCE_DIR}/packaging/vextil.metainfo.xml.in ${VEXTIL_PACKAGING_DIR}/vextil.metainfo.xml
               @ONLY)

# The command changes to the music's folder and starts the program from there; its paths are relative to
# itself, so the installation can be moved.
function(vextil_path_from_command result target)
  file(RELATIVE_PATH relative ${CMAKE_INSTALL_PREFIX}/${VEXTIL_COMMAND_DIR} ${target})
  set(${result} ${relative} PARENT_SCOPE)
endfunction()
vextil_path_from_command(VEXTIL_BIN_TO_DATA ${CMAKE_INSTALL_PREFIX}/${VEXTIL_DATA_DIR})
vextil_path_from_command(VEXTIL_BIN_TO_PROGRAM ${CMAKE_INSTALL_PREFIX}/${VEXTIL_PROGRAM_DIR}/vextil)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vextil.sh.in ${VEXTIL_PACKAGING_DIR}/command/vextil @ONLY)

install(TARGETS vextil RUNTIME DESTINATION ${VEXTIL_PROGRAM_DIR})
install(PROGRAMS ${VEXTIL_PACKAGING_DIR}/command/vextil DESTINATION ${VEXTIL_COMMAND_DIR})
install(FILES ${VEXTIL_MUSIC} DESTINATION ${VEXTIL_DATA_DIR})
foreach(size ${VEXTIL_ICON_SIZES})
  install(FILES ${VEXTIL_PACKAGING_DIR}/icons/${size}x${size}/apps/vextil.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${VEXTIL_PACKAGING_DIR}/vextil.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VEXTIL_PACKAGING_DIR}/vextil.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${VEXTIL_PACKAGING_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vextil)

# The desktop entry names absolute paths, so it is written when the final prefix is known (cmake --install
# --prefix, or the package's /usr).
install(CODE "
  set(VEXTIL_EXEC \"\${CMAKE_INSTALL_PREFIX}/${VEXTIL_COMMAND_DIR}/vextil\")
  set(VEXTIL_PATH \"\${CMAKE_INSTALL_PREFIX}/${VEXTIL_DATA_DIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/vextil.desktop.in\"
                 \"${VEXTIL_PACKAGING_DIR}/entry/vextil.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${VEXTIL_PACKAGING_DIR}/entry/vextil.desktop\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vextil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Torvane Mardle Vextil developers")
# lintian takes any address whose host is a domain name; the project's own domain is the contact.
set(CPACK_PACKAGE_CONTACT "Torvane Mardle Vextil developers <maintainers@vextil.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game with an animated title and music")
set(CPACK_PACKAGE_DESCRIPTION "Torvane Mardle Vextil: pieces of square cells fall into a well ten cells
wide; move, turn and drop them so that rows fill up and vanish. An
animated title screen comes first and music plays throughout.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound libraries are loaded as the game starts rather than linked, so the dependency scan cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.18), libopenmpt0 (>= 0.3), libsndfile1, libmpg123-0, libvorbisfile3, libopusfile0, libflac12, libsamplerate0, libasound2")
set(CPACK_STRIP_FILES ON)
# The windows ask for these faces; without them the game still runs with whatever fonts the desktop has.
# libcurl is loaded only when an internet stream is played, so the dependency scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-comic-neue, fonts-dejavu-core, libcurl4")
# Not uploaded to Debian, so its first changelog entry closes no bug asking for the package.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vextil)
# Refuses to package without the tools that find the package's dependencies, instead of leaving them out, and
# dates the package from the sources.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageTools.cmake)
set(CPACK_VEXTIL_SOURCE_DIR ${CMAKE_SOURCE_DIR})
include(CPack)
