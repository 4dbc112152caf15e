# Benchmark of the well's drawing: one full frame of see-through tiles against a plain copy of as many pixels.
add_executable(bench_pictures ${CMAKE_CURRENT_LIST_DIR}/bench_pictures.cpp)
target_link_libraries(bench_pictures PRIVATE vextil_assets benchmark::benchmark)
target_include_directories(bench_pictures PRIVATE ${CMAKE_SOURCE_DIR})
