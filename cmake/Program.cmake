# The program itself, left at build/vextil beside a copy of the music so ".\game.mus" is found.
set(VEXTIL_MUSIC ${CMAKE_SOURCE_DIR}/assets/game.mus)
if(TARGET vextil_ui AND TARGET vextil_title AND EXISTS ${CMAKE_SOURCE_DIR}/vextil.cpp)
  add_executable(vextil vextil.cpp)
  target_link_libraries(vextil PRIVATE vextil_title vextil_ui)
else()
  # Until the windows exist the program only says so.
  add_executable(vextil cmake/placeholder_main.cpp)
endif()
set_target_properties(vextil PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(EXISTS ${VEXTIL_MUSIC})
  add_custom_command(TARGET vextil POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VEXTIL_MUSIC} ${CMAKE_BINARY_DIR}/game.mus)
endif()
