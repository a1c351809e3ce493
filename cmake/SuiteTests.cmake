# tolvek_suite_tests(TARGET [SLOW FILTER]): registers TARGET's GoogleTest suites with CTest,
# one entry a suite, named by the suite, rather than one a test. Each test is a fresh process
# under gtest_discover_tests, and starting the test program (its parameterised tests set up
# afresh) costs more than most tests; a suite in one process runs every test as before, and
# its output names each one that failed. FILTER, in --gtest_filter's form (patterns joined by
# ':'), chooses the tests labelled slow: a suite that holds some gets a second entry for them,
# "SUITE (slow)". The suites are listed after each build of TARGET, by
# cmake/SuiteTestsList.cmake.
function(tolvek_suite_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 suites "" "SLOW" "")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${list_file}
    COMMAND ${CMAKE_COMMAND} -DTEST_EXECUTABLE=$<TARGET_FILE:${target}>
            -DLIST_FILE=${list_file} "-DSLOW_FILTER=${suites_SLOW}"
            -P ${PROJECT_SOURCE_DIR}/cmake/SuiteTestsList.cmake
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
