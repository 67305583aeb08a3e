# mervik_add_qtest(NAME name SOURCES ... LIBS ... [KEYRING] [FULL_LEAK_STACKS])
#
# Builds a QtTest executable and registers it with CTest.  Every test runs
# through cmake/run-test.sh, which gives it a fresh temporary HOME and XDG
# folders and the offscreen platform, so tests never touch the user's files
# and need no display.  KEYRING gives it a session bus and keyring of its
# own; FULL_LEAK_STACKS records whole allocation stacks in sanitizer builds
# (slow), which tests whose libsecret searches leak need for that library's
# suppression to match (see run-test.sh).
function(mervik_add_qtest)
  if(NOT MERVIK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "KEYRING;FULL_LEAK_STACKS" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    MERVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    MERVIK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set(wrapper ${CMAKE_SOURCE_DIR}/cmake/run-test.sh)
  if(T_KEYRING)
    set(wrapper ${CMAKE_SOURCE_DIR}/cmake/run-test-keyring.sh)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${wrapper} $<TARGET_FILE:${T_NAME}>)
  # The sanitizers make a test several times slower: the windows' tests that
  # feed pages through the simulated tray take four to five minutes there.
  if(MERVIK_SANITIZE)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 900)
  else()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300)
  endif()
  if(T_FULL_LEAK_STACKS)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT MERVIK_FULL_LEAK_STACKS=1)
  endif()
endfunction()
