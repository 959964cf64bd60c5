# add_test_suite(NAME SOURCES ... LIBS ...): one GoogleTest executable per
# folder, run by CTest on the offscreen platform.
#
# Tests find the keys made by scripts/make-certs in $TEST_CERTS_DIR, their
# output folder (PNG renders and the like) in $TEST_OUTPUT_DIR, and the source
# tree in $PATIENTAPP_SOURCE_DIR.
set(TEST_CERTS_DIR ${PROJECT_BINARY_DIR}/certs)
if(NOT TARGET test_certs)
  add_custom_command(OUTPUT ${TEST_CERTS_DIR}/wallet_public.b64 ${TEST_CERTS_DIR}/server-ec.pem
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-certs ${TEST_CERTS_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-certs
    COMMENT "Making test keys and certificates")
  add_custom_target(test_certs ALL DEPENDS ${TEST_CERTS_DIR}/wallet_public.b64 ${TEST_CERTS_DIR}/server-ec.pem)
endif()

function(add_test_suite name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kit_testing ${T_LIBS} GTest::gtest GTest::gmock)
  add_dependencies(${name} test_certs)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    LABELS ${name}
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TEST_OUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output;PATIENTAPP_SOURCE_DIR=${PROJECT_SOURCE_DIR};TEST_CERTS_DIR=${TEST_CERTS_DIR};${T_ENV}")
endfunction()
