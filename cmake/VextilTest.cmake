# vextil_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [AUDIO_LAYER real|fake] [ENV <VAR=value...>]
#                 [LABELS <labels...>] [REAL_TIME])
# One GoogleTest binary registered as one CTest test, run headless: offscreen Qt, dummy audio. A binary that reaches
# the audio engine or the layer names its layer (see cmake/AudioLayer.cmake). A test that plays or waits in real
# time (REAL_TIME) runs alone, so no other test's load on the machine's few cores gets into its timing.
# Tests that start a thread (the real audio layer's, SDL's) carry the label "threads"; the ThreadSanitizer build
# runs those, and any report fails the test.
find_package(GTest REQUIRED)
function(vextil_add_test)
  cmake_parse_arguments(T "REAL_TIME" "NAME;TIMEOUT;AUDIO_LAYER" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  if(T_AUDIO_LAYER)
    vextil_link_audio_layer(${T_NAME} ${T_AUDIO_LAYER})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  if(VEXTIL_SANITIZE_THREAD)
    # Under ThreadSanitizer the thousand-round tests of the audio layer run five to ten times slower.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 5")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp;${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_REAL_TIME)
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
