# add_tarno_test(NAME SOURCES src... [LIBS lib...] [ENVIRONMENT VAR=value...])
# One GoogleTest executable, registered with CTest per test case; ENVIRONMENT
# is set for the test processes (not for the listing of their cases).
function(add_tarno_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TARNO_BIN_DIR="${TARNO_BIN_DIR}/"
    TARNO_SOURCE_DIR="${PROJECT_SOURCE_DIR}/"
    TARNO_TOOLS_DIR="${CMAKE_BINARY_DIR}/tools/")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_ENVIRONMENT)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# add_tarno_bench(NAME SOURCES src... [LIBS lib...])
function(add_tarno_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
