# add_test_suite(NAME SOURCES ... LIBS ...): one GoogleTest executable per
# folder, run by CTest on the offscreen platform.
function(add_test_suite name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kit_testing ${T_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    LABELS ${name}
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TEST_OUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output;PATIENTAPP_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
