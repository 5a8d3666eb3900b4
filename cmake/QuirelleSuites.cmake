# Run by ctest (see quirelle_tests): lists the suites of a test executable
# and writes one test a suite, "<prefix>.<Suite>", into a file ctest reads.
function(quirelle_write_suites exe prefix workdir serial list)
  execute_process(COMMAND "${exe}" --gtest_list_tests WORKING_DIRECTORY "${workdir}" TIMEOUT 60
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "listing the tests of ${exe} failed (${rc}):\n${err}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  set(content "")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in a dot, before an
    # optional "  # TypeParam = ..." comment; test lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      set(name "${prefix}.${suite}")
      string(APPEND content "add_test([==[${name}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.*]==])\n")
      set(props "WORKING_DIRECTORY [==[${workdir}]==]")
      if(serial)
        string(APPEND props " RUN_SERIAL TRUE")
      endif()
      string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES ${props})\n")
    endif()
  endforeach()
  file(WRITE "${list}" "${content}")
endfunction()
