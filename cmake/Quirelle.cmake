# One static library per folder: every .cpp directly in the folder belongs to it.
#   quirelle_library(<target> [DEPS targets...])
function(quirelle_library target)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  if(Q_DEPS)
    target_link_libraries(${target} PUBLIC ${Q_DEPS})
  endif()
endfunction()

# One test executable per library folder of tests/, its suites discovered
# with a prefix made from the folder (platform/ dropped, slashes become dots).
#   quirelle_tests(<prefix> [SERIAL] [PER_TEST] [DEPS targets...])
# SERIAL runs each suite alone: for the few that measure how quickly the
# program answers, which other tests running beside them would distort.
# PER_TEST gives each test a process of its own, listed by its full name:
# for the window tests, which leave the application's printer choice and
# downloaded files behind for the next test of their suite.
# A suite's tests run in one process, listed as "<prefix>.<Suite>": starting
# a sanitized test process costs most of a second (registering the
# instrumented globals, the leak scan at exit), more than most unit tests
# take, and a process a test started well over a thousand of them. Corpus
# runs keep a process a test (gtest_discover_tests with their COST).
function(quirelle_tests prefix)
  cmake_parse_arguments(Q "SERIAL;PER_TEST" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  string(REPLACE "." "_" exe "test_${prefix}")
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE quirelle_test_support ${Q_DEPS})
  if(Q_PER_TEST)
    set(serial)
    if(Q_SERIAL)
      set(serial PROPERTIES RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${exe} TEST_PREFIX "${prefix}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${serial})
    return()
  endif()
  # Listed when ctest starts (as gtest_discover_tests' PRE_TEST mode does),
  # again only after the executable changed.
  set(list "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites_include.cmake")
  file(GENERATE OUTPUT "${include}" CONTENT "set(exe [==[$<TARGET_FILE:${exe}>]==])
set(list [==[${list}]==])
if(EXISTS \"\${exe}\")
  if(NOT EXISTS \"\${list}\" OR NOT \"\${list}\" IS_NEWER_THAN \"\${exe}\")
    include([==[${PROJECT_SOURCE_DIR}/cmake/QuirelleSuites.cmake]==])
    quirelle_write_suites(\"\${exe}\" [==[${prefix}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] ${Q_SERIAL} \"\${list}\")
  endif()
  include(\"\${list}\")
else()
  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
