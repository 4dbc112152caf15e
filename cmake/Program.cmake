# The program itself, left at build/vextil beside a copy of the music so ".\game.mus" is found; its start-up
# lives in a library of its own so that tests can run it.
set(VEXTIL_MUSIC ${CMAKE_SOURCE_DIR}/assets/game.mus)
if(TARGET vextil_ui AND TARGET vextil_title AND EXISTS ${CMAKE_SOURCE_DIR}/vextil.cpp)
  add_library(vextil_program STATIC Program.cpp Program.h)
  target_include_directories(vextil_program PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vextil_program PUBLIC vextil_title vextil_ui)
  add_executable(vextil vextil.cpp)
  target_link_libraries(vextil PRIVATE vextil_program)
  set(VEXTIL_PROGRAM_COMPLETE TRUE)
else()
  # Until the windows exist the program only says so.
  add_executable(vextil cmake/placeholder_main.cpp)
  set(VEXTIL_PROGRAM_COMPLETE FALSE)
endif()
set_target_properties(vextil PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(EXISTS ${VEXTIL_MUSIC})
  add_custom_command(TARGET vextil POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VEXTIL_MUSIC} ${CMAKE_BINARY_DIR}/game.mus)
endif()

if(VEXTIL_PROGRAM_COMPLETE)
  include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)
endif()
