# Benchmarks of the game rules: a step down, a landing that removes four rows, a drop from the entry.
add_executable(bench_rules ${CMAKE_CURRENT_LIST_DIR}/bench_rules.cpp)
target_link_libraries(bench_rules PRIVATE vextil_rules benchmark::benchmark)
target_include_directories(bench_rules PRIVATE ${CMAKE_SOURCE_DIR})
