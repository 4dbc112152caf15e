# Benchmark of the music's cost: one second of the module rendered, through ten equalizer bands, mixed.
add_executable(bench_audio ${CMAKE_CURRENT_LIST_DIR}/bench_audio.cpp
                           ${CMAKE_SOURCE_DIR}/tests/audio/layer/TestAudioFiles.cpp)
target_link_libraries(bench_audio PRIVATE benchmark::benchmark PkgConfig::SNDFILE)
vextil_link_audio_layer(bench_audio real)
target_include_directories(bench_audio PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_audio PRIVATE VEXTIL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
