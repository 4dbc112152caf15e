# Benchmarks of the main window: one redraw of the well (well, counters, repaint) and one whole game-over fill.
add_executable(bench_ui ${CMAKE_CURRENT_LIST_DIR}/bench_ui.cpp)
target_link_libraries(bench_ui PRIVATE vextil_ui Qt6::Test benchmark::benchmark)
# The window as the game runs it, over the real layer.
vextil_link_audio_layer(bench_ui real)
target_include_directories(bench_ui PRIVATE ${CMAKE_SOURCE_DIR})
