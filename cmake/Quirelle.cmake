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

# One test executable per library folder of tests/, discovered with a prefix
# made from the folder (platform/ dropped, slashes become dots).
#   quirelle_tests(<prefix> [SERIAL] [DEPS targets...])
# SERIAL runs each test alone: for the few that measure how quickly the
# program answers, which other tests running beside them would distort.
function(quirelle_tests prefix)
  cmake_parse_arguments(Q "SERIAL" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  string(REPLACE "." "_" exe "test_${prefix}")
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE quirelle_test_support ${Q_DEPS})
  target_compile_definitions(${exe} PRIVATE
    QUIRELLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUIRELLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(Q_SERIAL)
    gtest_discover_tests(${exe} TEST_PREFIX "${prefix}." DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${exe} TEST_PREFIX "${prefix}." DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
