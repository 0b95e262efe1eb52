# How test programs become ctest tests.
#
# Every case keeps a ctest test of its own, named as gtest names it
# ("Suite.Case"), but the cases do not each start a process: starting one costs
# about a second (the database engine searches for its Unicode library at its
# first UTF8 use), more than most cases take. A program's cases run in batches
# of ZEL_TEST_BATCH_SIZE cases, one process each: the ctest test
# "<program>#<n>" (or "<program>" when one batch holds them all) runs them
# (testsupport/main/TestMain.cpp) and leaves each case's output and result in
# <build folder>/<program>.results/; each case's test then reports its case
# (zel_case_result) and passes, fails or is skipped as the case did. A case's
# test requires its batch as a fixture, so `ctest -R <case>` runs that batch
# first. The test "<program>#<n> verdict" fails when any case of its batch
# did, so a selection of batches alone (ctest -R '^<folder>') says so too.
# To run one case alone: <program> --gtest_filter=<case>.
#
# Cases matching the ALONE patterns (gtest filter syntax, e.g.
# "ClassicEngine.*:Other.Case") still get a process of their own, for cases
# that must be the first to use something a process sets up once. Cases
# matching the SERIAL patterns hold the program to a time through a server's
# faults, which the other tests' load would take from them: they form a batch
# of their own, "<program>#timed", that ctest runs with nothing beside it
# (RUN_SERIAL), each case in a process of its own and half the machine's
# processors' worth of them at a time (they mostly wait for a server's
# silence or a deadline, and leave each other their time; ZEL_TIMED_JOBS in
# the environment sets how many at once).
# ZEL_TEST_BATCH_SIZE=1 gives every case a process of its own.

set(ZEL_TEST_BATCH_SIZE 40 CACHE STRING "Test cases run in one process")

set(_ZEL_TESTS_DISCOVER ${CMAKE_CURRENT_LIST_DIR}/ZelTestsDiscover.cmake)

# zel_add_tests(<target> [TIMEOUT <seconds>] [CASE_TIMEOUT <seconds>]
#               [ALONE <patterns>] [SERIAL <patterns>] [ENVIRONMENT <NAME=value>...])
#   TIMEOUT: what one batch of the program may take (default 900);
#   CASE_TIMEOUT: what one case may take (default 300).
function(zel_add_tests target)
  cmake_parse_arguments(Z "" "TIMEOUT;CASE_TIMEOUT;ALONE;SERIAL" "ENVIRONMENT" ${ARGN})
  if(NOT Z_TIMEOUT)
    set(Z_TIMEOUT 900)
  endif()
  if(NOT Z_CASE_TIMEOUT)
    set(Z_CASE_TIMEOUT 300)
  endif()
  add_dependencies(${target} zel_case_result)
  # The ctest file is written when ctest starts, from the cases the program
  # lists, whenever the program (or how the file is written) is newer than it.
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${tests_file}]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${_ZEL_TESTS_DISCOVER}]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${_ZEL_TESTS_DISCOVER}]==])
    zel_write_tests_file(
      PROGRAM [==[${target}]==]
      EXECUTABLE [==[$<TARGET_FILE:${target}>]==]
      REPORTER [==[$<TARGET_FILE:zel_case_result>]==]
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      RESULTS [==[${CMAKE_CURRENT_BINARY_DIR}/${target}.results]==]
      TESTS_FILE [==[${tests_file}]==]
      BATCH_SIZE [==[${ZEL_TEST_BATCH_SIZE}]==]
      TIMEOUT [==[${Z_TIMEOUT}]==]
      CASE_TIMEOUT [==[${Z_CASE_TIMEOUT}]==]
      ALONE [==[${Z_ALONE}]==]
      SERIAL [==[${Z_SERIAL}]==]
      ENVIRONMENT [==[${Z_ENVIRONMENT}]==])
  endif()
  include([==[${tests_file}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
