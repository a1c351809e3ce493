# Writes the CTest entries of a GoogleTest program, one a suite (cmake/SuiteTests.cmake):
# run after each build with TEST_EXECUTABLE, LIST_FILE (what it writes) and SLOW_FILTER (the
# slow tests, in --gtest_filter's form, or empty).
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
  OUTPUT_VARIABLE listed RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listed}")
endif()

# Each pattern of the filter as a regular expression of a whole "Suite.Test".
set(slow_patterns)
if(SLOW_FILTER)
  string(REPLACE ":" ";" filters "${SLOW_FILTER}")
  foreach(filter IN LISTS filters)
    string(REGEX REPLACE "([][.+^$()|\\\\])" "\\\\\\1" pattern "${filter}")
    string(REPLACE "*" ".*" pattern "${pattern}")
    string(REPLACE "?" "." pattern "${pattern}")
    list(APPEND slow_patterns "^${pattern}$")
  endforeach()
endif()

# --gtest_list_tests gives "Suite." then "  Test", either with "  # GetParam() = ..." after.
string(REPLACE ";" "\\;" listed "${listed}")
string(REPLACE "\n" ";" lines "${listed}")
set(suites)
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(fast_${suite})
    set(slow_${suite})
  elseif(line MATCHES "^  (.+)$")
    set(test "${suite}.${CMAKE_MATCH_1}")
    set(kind fast)
    foreach(pattern IN LISTS slow_patterns)
      if(test MATCHES "${pattern}")
        set(kind slow)
      endif()
    endforeach()
    list(APPEND ${kind}_${suite} "${test}")
  endif()
endforeach()

set(entries "")
foreach(suite IN LISTS suites)
  list(JOIN slow_${suite} ":" slow)
  if(fast_${suite})
    set(filter "${suite}.*")
    if(slow)
      set(filter "${filter}-${slow}")
    endif()
    string(APPEND entries "add_test([=[${suite}]=] [=[${TEST_EXECUTABLE}]=] "
      "[=[--gtest_filter=${filter}]=])\n")
  endif()
  if(slow)
    string(APPEND entries "add_test([=[${suite} (slow)]=] [=[${TEST_EXECUTABLE}]=] "
      "[=[--gtest_filter=${slow}]=])\n"
      "set_tests_properties([=[${suite} (slow)]=] PROPERTIES LABELS slow)\n")
  endif()
endforeach()
file(WRITE "${LIST_FILE}" "${entries}")
