# zel_sources(<out-var> [DIRS <dir>...])
#   Every .cpp and .h of the given folders, relative to the calling CMake
#   folder (default: that folder itself; not their tests/ or app/).
function(zel_sources out)
  cmake_parse_arguments(Z "" "" "DIRS" ${ARGN})
  if(NOT Z_DIRS)
    set(Z_DIRS .)
  endif()
  set(sources)
  foreach(dir ${Z_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# zel_library(<target> [DIRS <dir>...] [LIBS <lib>...])
#   A static library of every .cpp in the given folders (relative to the
#   calling CMake folder; default: that folder). New files are picked up at
#   the next build without editing a list.
function(zel_library target)
  cmake_parse_arguments(Z "" "" "DIRS;LIBS" ${ARGN})
  zel_sources(sources DIRS ${Z_DIRS})
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A folder still waiting for its first class.
    set(placeholder ${CMAKE_BINARY_DIR}/placeholder_${target}.cpp)
    file(WRITE ${placeholder} "namespace { [[maybe_unused]] int placeholder_${target}; }\n")
    list(APPEND sources ${placeholder})
  endif()
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC ${Z_LIBS})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ZelTests.cmake)

# zel_tests(<target> [LIBS <lib>...] [ALONE <gtest filter>] [SERIAL <gtest filter>]
#           [TIMEOUT <seconds>])
#   One test program of every .cpp in the calling CMake folder's tests/,
#   registered with ctest: its cases run in batches, ALONE ones each in a
#   process of its own, SERIAL ones each in a process of its own, a few at a
#   time, with no other test beside them, and a batch may take TIMEOUT seconds
#   (see ZelTests.cmake).
function(zel_tests target)
  cmake_parse_arguments(Z "" "ALONE;SERIAL;TIMEOUT" "LIBS" ${ARGN})
  if(NOT ZEL_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${Z_LIBS} zel_testsupport GTest::gmock zel_test_main)
  zel_add_tests(${target} ALONE "${Z_ALONE}" SERIAL "${Z_SERIAL}" TIMEOUT "${Z_TIMEOUT}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" "ZEL_SOURCE_DIR=${ZEL_ROOT_DIR}")
endfunction()
