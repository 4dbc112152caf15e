# The program itself, left at build/vextil beside a copy of the music so ".\game.mus" is found; its start-up
# lives in a library of its own so that tests can run it over either audio layer.
add_library(vextil_program STATIC Program.cpp Program.h StartUpWork.cpp StartUpWork.h)
target_include_directories(vextil_program PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vextil_program PUBLIC vextil_title vextil_ui vextil_input)
add_executable(vextil vextil.cpp)
target_link_libraries(vextil PRIVATE vextil_program)
vextil_link_audio_layer(vextil real)
set_target_properties(vextil PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The music is copied whenever it changes, also when only the music was made again.
set(VEXTIL_MUSIC ${CMAKE_SOURCE_DIR}/assets/game.mus)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/game.mus
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VEXTIL_MUSIC} ${CMAKE_BINARY_DIR}/game.mus
  DEPENDS ${VEXTIL_MUSIC})
add_custom_target(vextil_music_beside_program ALL DEPENDS ${CMAKE_BINARY_DIR}/game.mus)
add_dependencies(vextil vextil_music_beside_program)

include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)
