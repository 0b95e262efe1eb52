# zel_fuzz(<Name> LIBS <lib>...)
#   The fuzz target tests/fuzz/<Name>Fuzz.cpp of the calling CMake folder, with
#   its seed inputs in tests/fuzz/<Name>/. The source defines
#   LLVMFuzzerTestOneInput (see testsupport/fuzz/Fuzz.h); the program is
#   fuzz_<Name>.
#   - ZEL_FUZZ=ON (clang; scripts/fuzz): linked with libFuzzer, everything it
#     reaches built with coverage, AddressSanitizer and UBSan; part of the
#     target "fuzz".
#   - Otherwise, with the tests: linked with the driver of
#     testsupport/fuzz/FuzzMain.cpp and run by ctest as "fuzz.<Name>": the
#     seeds, then random mutations of them for ZEL_FUZZ_SECONDS seconds.
set(ZEL_FUZZ_SECONDS 3 CACHE STRING "Seconds each fuzz target runs as a test")

if(ZEL_FUZZ AND NOT TARGET fuzz)
  add_custom_target(fuzz)
endif()

function(zel_fuzz name)
  cmake_parse_arguments(Z "" "" "LIBS" ${ARGN})
  set(target fuzz_${name})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/${name}Fuzz.cpp)
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/${name})
  if(ZEL_FUZZ)
    add_executable(${target} EXCLUDE_FROM_ALL ${source})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${target} PRIVATE ${Z_LIBS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz ${target})
  elseif(ZEL_BUILD_TESTS)
    add_executable(${target} ${source})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${target} PRIVATE ${Z_LIBS} zel_fuzzmain)
    # Inputs that crash or hang are written to the working folder.
    set(work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-findings/${name})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME fuzz.${name} COMMAND ${target} -max_total_time=${ZEL_FUZZ_SECONDS} -timeout=10 ${seeds}
             WORKING_DIRECTORY ${work})
    math(EXPR limit "${ZEL_FUZZ_SECONDS} + 60")
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT ${limit})
  endif()
endfunction()
