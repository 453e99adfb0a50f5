# Read by ctest when it starts (never by the build): lists the cases of one
# test executable and registers each of its test suites (the cases of one
# fixture) as a ctest test of its own, so that ctest runs the suites in
# parallel and names the one that fails or hangs. A suite's cases run in one
# process: the cases of a fixture share its set-up cost, which a process per
# case would pay again for each.
function(norvik_register_suites executable target timeout)
  if(NOT EXISTS "${executable}")
    add_test("${target}_NOT_BUILT" "${target}_NOT_BUILT")
    return()
  endif()
  execute_process(COMMAND "${executable}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                  TIMEOUT 120)
  if(NOT result EQUAL 0)
    add_test("${target}_NOT_LISTED" "${executable}" --gtest_list_tests)
    return()
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends its name with a dot
    # (a typed or parameterised suite adds a comment after it).
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      set(name "${target}:${suite}")
      add_test("${name}" "${executable}" --gtest_brief=1 "--gtest_filter=${suite}.*")
      set_tests_properties("${name}" PROPERTIES TIMEOUT ${timeout}
                           ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
  endforeach()
endfunction()
