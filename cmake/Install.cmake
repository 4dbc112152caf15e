# Installation on a Linux desktop and its Debian package: the game's command, the program, the music beside
# which the program runs, the 32 x 32 icon and a desktop entry.
set(VEXTIL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/vextil)
set(VEXTIL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vextil)
set(VEXTIL_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)

# The icon as the program carries it, written out for the icon theme.
add_executable(vextil_export_icon ${CMAKE_SOURCE_DIR}/packaging/export_icon.cpp)
target_link_libraries(vextil_export_icon PRIVATE vextil_assets Qt6::Gui)
add_custom_command(OUTPUT ${VEXTIL_PACKAGING_DIR}/vextil.png
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vextil_export_icon> ${VEXTIL_PACKAGING_DIR}/vextil.png
  DEPENDS vextil_export_icon
  COMMENT "Writing the application icon")
add_custom_target(vextil_icon ALL DEPENDS ${VEXTIL_PACKAGING_DIR}/vextil.png)

# The command on the PATH changes to the music's folder and starts the program from there; its paths are
# relative to itself, so the installation can be moved.
function(vextil_path_from_bin result target)
  file(RELATIVE_PATH relative ${CMAKE_INSTALL_FULL_BINDIR} ${target})
  set(${result} ${relative} PARENT_SCOPE)
endfunction()
vextil_path_from_bin(VEXTIL_BIN_TO_DATA ${CMAKE_INSTALL_PREFIX}/${VEXTIL_DATA_DIR})
vextil_path_from_bin(VEXTIL_BIN_TO_PROGRAM ${CMAKE_INSTALL_PREFIX}/${VEXTIL_PROGRAM_DIR}/vextil)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vextil.sh.in ${VEXTIL_PACKAGING_DIR}/command/vextil @ONLY)

install(TARGETS vextil RUNTIME DESTINATION ${VEXTIL_PROGRAM_DIR})
install(PROGRAMS ${VEXTIL_PACKAGING_DIR}/command/vextil DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VEXTIL_MUSIC} DESTINATION ${VEXTIL_DATA_DIR})
install(FILES ${VEXTIL_PACKAGING_DIR}/vextil.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

# The desktop entry names absolute paths, so it is written when the final prefix is known (cmake --install
# --prefix, or the package's /usr).
install(CODE "
  set(VEXTIL_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vextil\")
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
set(CPACK_PACKAGE_CONTACT "Torvane Mardle Vextil developers <vextil@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Torvane Mardle Vextil, a falling-block puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Pieces of square cells fall into a well ten cells wide; move, turn and drop
them so that rows fill up and vanish. An animated title screen comes first and music plays throughout.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows ask for these faces; without them the game still runs with whatever fonts the desktop has.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-comic-neue, fonts-dejavu-core")
include(CPack)
