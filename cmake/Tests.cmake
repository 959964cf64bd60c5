# add_test_suite(NAME SOURCES ... LIBS ... [ENV ...] [SHARDS n] [COST s]): one
# GoogleTest executable per folder, run by CTest on the offscreen platform.
# A suite with SHARDS runs as n CTest tests (NAME/1 ... NAME/n), each with
# every n-th test of the executable, so a long suite does not hold the run's
# end back while other cores are idle. COST is a suite's rough time in
# seconds under the sanitizers: CTest starts the costliest first when it has
# no timings of its own yet (a fresh clone).
#
# Tests find the keys made by scripts/make-certs in $TEST_CERTS_DIR, their
# output folder (PNG renders and the like) in $TEST_OUTPUT_DIR, and the source
# tree in $PATIENTAPP_SOURCE_DIR.
#
# Every suite is a dependency of the `test_suites` target: the sanitizer
# build (`./run test`, build-asan/) builds that and runs them all there.
set(TEST_CERTS_DIR ${PROJECT_BINARY_DIR}/certs)
if(NOT TARGET test_certs)
  add_custom_command(OUTPUT ${TEST_CERTS_DIR}/wallet_public.b64 ${TEST_CERTS_DIR}/server-ec.pem
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-certs ${TEST_CERTS_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-certs
    COMMENT "Making test keys and certificates")
  add_custom_target(test_certs ALL DEPENDS ${TEST_CERTS_DIR}/wallet_public.b64 ${TEST_CERTS_DIR}/server-ec.pem)
endif()
if(NOT TARGET test_suites)
  add_custom_target(test_suites)
endif()

# Under the sanitizers: a report ends the process with a failure and a
# stack. Leaks are not looked for (Qt keeps some allocations to the end of
# the process on purpose); tests/asan-suppressions.txt and
# tests/ubsan-suppressions.txt name what is not ours. The web engine library
# deletes one of its own objects through a base of another size as a page
# goes (inside WebContentsAdapter's destructor, not our code); that kind of
# report cannot be suppressed by library, so the size check of delete is off.
set(SANITIZER_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0:suppressions=${PROJECT_SOURCE_DIR}/tests/asan-suppressions.txt"
  "UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1:suppressions=${PROJECT_SOURCE_DIR}/tests/ubsan-suppressions.txt")

function(add_test_suite name)
  cmake_parse_arguments(T "" "SHARDS;COST" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kit_testing ${T_LIBS} GTest::gtest GTest::gmock)
  add_dependencies(${name} test_certs)
  add_dependencies(test_suites ${name})
  set(env "QT_QPA_PLATFORM=offscreen;TEST_OUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output;PATIENTAPP_SOURCE_DIR=${PROJECT_SOURCE_DIR};TEST_CERTS_DIR=${TEST_CERTS_DIR};${T_ENV}")
  set(labels ${name})
  if(PATIENTAPP_SANITIZE)
    list(APPEND env ${SANITIZER_TEST_ENV})
    list(APPEND labels sanitized)
  endif()
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  # CTest starts the costliest tests first; with no timings of its own yet
  # (a fresh clone) it goes by COST, else a long suite may start last.
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  math(EXPR cost "${T_COST} / ${T_SHARDS}")
  foreach(shard RANGE 1 ${T_SHARDS})
    set(test ${name})
    set(shard_env "")
    if(T_SHARDS GREATER 1)
      set(test ${name}/${shard})
      math(EXPR index "${shard} - 1")
      set(shard_env "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
    endif()
    add_test(NAME ${test} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${test} PROPERTIES
      COST ${cost}
      LABELS "${labels}"
      TIMEOUT 600
      ENVIRONMENT "${env};${shard_env}")
  endforeach()
endfunction()
