# Whole-program figures (tools/bench/program_figures.sh): a bare window to measure the game against, and a
# probe that times a program's first frame on the screen.
add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE Qt6::Widgets)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(first_frame_probe ${CMAKE_CURRENT_LIST_DIR}/first_frame_probe.cpp)
target_link_libraries(first_frame_probe PRIVATE Qt6::Core PkgConfig::XCB)
# The program itself over the silent test layer (no SDL, no libopenmpt): its first frame beside the game's shows
# what getting the sound ready before the first window costs.
add_executable(silent_program ${CMAKE_SOURCE_DIR}/vextil.cpp)
target_link_libraries(silent_program PRIVATE vextil_program)
vextil_link_audio_layer(silent_program fake)
# A long stream played to its end and started again through the engine and the real audio layer.
add_executable(stream_probe ${CMAKE_CURRENT_LIST_DIR}/stream_probe.cpp)
target_link_libraries(stream_probe PRIVATE vextil_audio Qt6::Core)
vextil_link_audio_layer(stream_probe real)
