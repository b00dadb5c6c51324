# A test program's suites as tests of their own: one run of the program per suite
# (--gtest_filter=Suite.*).  Starting a sanitized test program costs about a second, most
# of it the loader relocating the project's shared libraries, so one start per test
# spent more time starting than testing; one per suite keeps ctest's parallelism, its
# selection by name (-R Suite) and a failure's output to the suite it belongs to.
#
# As with ctest's own discovery, the suites are listed just before the tests run, by the
# program that will run them, and listed again only when the program has changed.
set(QUORLANE_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListSuites.cmake)

function(quorlane_add_suite_tests target timeout)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${suites_file}]==] OR
     NOT [==[${suites_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${suites_file}]==] IS_NEWER_THAN [==[${QUORLANE_LIST_SUITES_SCRIPT}]==] OR
     NOT [==[${suites_file}]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE})
    execute_process(COMMAND [==[${CMAKE_COMMAND}]==]
      -D [==[PROGRAM=$<TARGET_FILE:${target}>]==]
      -D [==[SUITES_FILE=${suites_file}]==]
      -D [==[TIMEOUT=${timeout}]==]
      -P [==[${QUORLANE_LIST_SUITES_SCRIPT}]==]
      RESULT_VARIABLE listed)
    # A program that cannot list its suites fails, even when a second listing would work:
    # none of its suites ran.
    if(NOT listed EQUAL 0)
      add_test([==[${target} lists its suites]==] [==[${CMAKE_COMMAND}]==] -E false)
    endif()
  endif()
  include([==[${suites_file}]==] OPTIONAL)
else()
  add_test([==[${target} was not built]==] [==[${target}-NOTFOUND]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
