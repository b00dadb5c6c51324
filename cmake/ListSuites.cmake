# Writes SUITES_FILE: one test per suite of PROGRAM, run with the environment and time-out
# the test build gives every test.  Run by ctest, through SuiteTests.cmake.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} --gtest_list_tests --gtest_filter=*
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE ${SUITES_FILE})
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests --gtest_filter=* ended with ${result}")
endif()
get_filename_component(directory ${PROGRAM} DIRECTORY)
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends its name with a dot; a typed or
  # parameterised suite adds a comment after it.  The tests' lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND content
      "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen"
      " TIMEOUT ${TIMEOUT} WORKING_DIRECTORY [==[${directory}]==])\n")
  endif()
endforeach()
file(WRITE ${SUITES_FILE} "${content}")
