# Run by ctest when it starts (see ZelTests.cmake): lists a test program's cases
# and writes the ctest file that registers its batches and its cases. A case's
# test has the case's gtest name, the one --gtest_filter takes.

# A gtest filter ("A.*:B.c") as one regular expression matching whole names.
function(_zel_filter_regex filter out)
  set(alternatives)
  string(REPLACE ":" ";" patterns "${filter}")
  foreach(pattern IN LISTS patterns)
    if(pattern STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "([][.+^$(){}|\\\\])" "\\\\\\1" pattern "${pattern}")
    string(REPLACE "*" ".*" pattern "${pattern}")
    string(REPLACE "?" "." pattern "${pattern}")
    list(APPEND alternatives "${pattern}")
  endforeach()
  if(alternatives)
    list(JOIN alternatives "|" joined)
    set(${out} "^(${joined})$" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# A batch's cases: the list the batch runs (one gtest name a line, into
# `cases_out`) and each case's test, which reports what the batch's run of it
# said (into `reports_out`). Reads the A_ arguments of zel_write_tests_file.
function(_zel_batch_cases batch batch_cases cases_out reports_out)
  set(cases "")
  set(reports "")
  foreach(case IN LISTS batch_cases)
    string(APPEND cases "${case}\n")
    string(REPLACE "/" "%2F" log_name "${case}")
    string(APPEND reports
      "add_test([==[${case}]==] [==[${A_REPORTER}]==] [==[${A_RESULTS}/${log_name}.log]==] [==[${A_EXECUTABLE}]==]"
      " [==[${case}]==])\n"
      "set_tests_properties([==[${case}]==] PROPERTIES FIXTURES_REQUIRED [==[${batch}]==] SKIP_RETURN_CODE 77"
      " WORKING_DIRECTORY [==[${A_WORKING_DIRECTORY}]==])\n")
  endforeach()
  set(${cases_out} "${cases}" PARENT_SCOPE)
  set(${reports_out} "${reports}" PARENT_SCOPE)
endfunction()

function(zel_write_tests_file)
  cmake_parse_arguments(A ""
    "PROGRAM;EXECUTABLE;REPORTER;WORKING_DIRECTORY;RESULTS;TESTS_FILE;BATCH_SIZE;TIMEOUT;CASE_TIMEOUT;ALONE;SERIAL"
    "ENVIRONMENT" ${ARGN})

  execute_process(
    COMMAND "${A_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${A_WORKING_DIRECTORY}"
    TIMEOUT 60
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cannot list the cases of ${A_EXECUTABLE} (${result}):\n${output}")
  endif()

  # "Suite." lines, then "  Case" lines; a parameterized one ends with
  # "  # GetParam() = <value>", which is no part of its name.
  # Names never hold brackets or semicolons, but a printed value may, and
  # they would upset the list of lines.
  string(REGEX REPLACE "[][;]" "_" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  _zel_filter_regex("${A_ALONE}" alone_regex)
  _zel_filter_regex("${A_SERIAL}" serial_regex)
  set(script "")
  set(batched)  # gtest names of the cases that run in batches
  set(timed)    # those of the SERIAL cases
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      continue()
    elseif(NOT line MATCHES "^  +([^ ]+)$")
      continue()
    endif()
    set(case "${suite}.${CMAKE_MATCH_1}")
    if(case MATCHES "(^|[./])DISABLED_")
      # Registered as gtest_discover_tests did, so ctest lists it as disabled.
      string(REGEX REPLACE "(^|[./])DISABLED_" "\\1" name "${case}")
      string(APPEND script
        "add_test([==[${name}]==] [==[${A_EXECUTABLE}]==] [==[--gtest_filter=${case}]==] --gtest_also_run_disabled_tests)\n"
        "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
    elseif(serial_regex AND case MATCHES "${serial_regex}")
      list(APPEND timed "${case}")
    elseif(alone_regex AND case MATCHES "${alone_regex}")
      string(APPEND script
        "add_test([==[${case}]==] [==[${A_EXECUTABLE}]==] [==[--gtest_filter=${case}]==])\n"
        "set_tests_properties([==[${case}]==] PROPERTIES WORKING_DIRECTORY [==[${A_WORKING_DIRECTORY}]==]"
        " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] TIMEOUT ${A_CASE_TIMEOUT}"
        " ENVIRONMENT [==[${A_ENVIRONMENT}]==])\n")
    else()
      list(APPEND batched "${case}")
    endif()
  endforeach()

  # The SERIAL cases: one batch of its own that ctest runs with nothing
  # beside it (RUN_SERIAL), its cases each in a process of its own, half the
  # machine's processors' worth at a time (TestMain.cpp, --zel_jobs).
  list(LENGTH timed timed_count)
  if(timed_count GREATER 0)
    file(MAKE_DIRECTORY "${A_RESULTS}")
    set(batch "${A_PROGRAM}#timed")
    _zel_batch_cases("${batch}" "${timed}" cases reports)
    file(WRITE "${A_RESULTS}/${batch}.cases" "${cases}")
    string(APPEND script
      "add_test([==[${batch}]==] [==[${A_EXECUTABLE}]==] [==[--zel_cases=${A_RESULTS}/${batch}.cases]==]"
      " [==[--zel_results=${A_RESULTS}]==] --zel_case_timeout=${A_CASE_TIMEOUT} --zel_jobs=0)\n"
      "set_tests_properties([==[${batch}]==] PROPERTIES FIXTURES_SETUP [==[${batch}]==] TIMEOUT ${A_TIMEOUT}"
      " RUN_SERIAL TRUE WORKING_DIRECTORY [==[${A_WORKING_DIRECTORY}]==] ENVIRONMENT [==[${A_ENVIRONMENT}]==])\n"
      "${reports}"
      "add_test([==[${batch} verdict]==] [==[${A_REPORTER}]==] --batch [==[${A_RESULTS}/${batch}.cases]==]"
      " [==[${A_RESULTS}]==] [==[${A_EXECUTABLE}]==])\n"
      "set_tests_properties([==[${batch} verdict]==] PROPERTIES FIXTURES_REQUIRED [==[${batch}]==]"
      " WORKING_DIRECTORY [==[${A_WORKING_DIRECTORY}]==])\n")
  endif()

  # Cases are dealt to the batches in turn, so that a slow suite is shared.
  list(LENGTH batched count)
  if(NOT A_BATCH_SIZE GREATER 0)
    set(A_BATCH_SIZE 1)
  endif()
  if(count GREATER 0)
    math(EXPR batches "(${count} + ${A_BATCH_SIZE} - 1) / ${A_BATCH_SIZE}")
    file(MAKE_DIRECTORY "${A_RESULTS}")
    math(EXPR last_batch "${batches} - 1")
    math(EXPR last_case "${count} - 1")
    foreach(b RANGE ${last_batch})
      if(batches EQUAL 1)
        set(batch "${A_PROGRAM}")
      else()
        math(EXPR number "${b} + 1")
        set(batch "${A_PROGRAM}#${number}")
      endif()
      set(dealt)
      foreach(i RANGE ${b} ${last_case} ${batches})
        list(GET batched ${i} case)
        list(APPEND dealt "${case}")
      endforeach()
      _zel_batch_cases("${batch}" "${dealt}" cases reports)
      file(WRITE "${A_RESULTS}/${batch}.cases" "${cases}")
      string(APPEND script
        "add_test([==[${batch}]==] [==[${A_EXECUTABLE}]==] [==[--zel_cases=${A_RESULTS}/${batch}.cases]==]"
        " [==[--zel_results=${A_RESULTS}]==] --zel_case_timeout=${A_CASE_TIMEOUT})\n"
        "set_tests_properties([==[${batch}]==] PROPERTIES FIXTURES_SETUP [==[${batch}]==] TIMEOUT ${A_TIMEOUT}"
        " WORKING_DIRECTORY [==[${A_WORKING_DIRECTORY}]==] ENVIRONMENT [==[${A_ENVIRONMENT}]==])\n"
        "${reports}"
        # The batch passes whatever its cases did; this one fails when any of
        # them failed, so that selecting batches alone cannot look green.
        "add_test([==[${batch} verdict]==] [==[${A_REPORTER}]==] --batch [==[${A_RESULTS}/${batch}.cases]==]"
        " [==[${A_RESULTS}]==] [==[${A_EXECUTABLE}]==])\n"
        "set_tests_properties([==[${batch} verdict]==] PROPERTIES FIXTURES_REQUIRED [==[${batch}]==]"
        " WORKING_DIRECTORY [==[${A_WORKING_DIRECTORY}]==])\n")
    endforeach()
  endif()
  file(WRITE "${A_TESTS_FILE}" "${script}")
endfunction()
