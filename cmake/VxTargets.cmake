# Helpers that keep every folder's CMakeLists short.

# vx_library(<target> [sources...]): a static library of one folder; without
# sources, every .cpp/.c of the calling folder and its sub-folders.
function(vx_library target)
  set(sources ${ARGN})
  if(NOT sources)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
  else()
    # Nothing built yet: an interface target keeps dependents linking.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
  endif()
endfunction()

# vx_link(<target> libs...): links a vx_library target whether or not it has sources yet.
function(vx_link target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# vx_test_pch(<target>): with VX_TEST_PCH, the headers most test files share are precompiled for the target.
function(vx_test_pch target)
  if(VX_TEST_PCH)
    target_precompile_headers(${target} PRIVATE
      <gtest/gtest.h> <nlohmann/json.hpp> <algorithm> <filesystem> <fstream> <functional> <map> <memory>
      <sstream> <string> <vector>)
  endif()
endfunction()

# vx_test(<name> SOURCES ... LIBS ...): one GoogleTest binary registered with CTest.
function(vx_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB_RECURSE T_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  vx_test_pch(${name})
  target_compile_definitions(${name} PRIVATE
    VX_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VX_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
    VX_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
endfunction()

# vx_machine_timed_tests(<name> <regex>): labels the tests of the test binary <name> whose full names match <regex>
# "machine-timed": their verdict hangs on how fast this machine runs them (a wall-clock bound, frames drawn in
# software within a driver's wait), and tools/run-tests.sh gives only those a second run. CTest reads the labels after
# the discovered tests, from the test list the discovery leaves; labels set after these replace them.
function(vx_machine_timed_tests name regex)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_machine_timed.cmake")
  file(WRITE "${file}" "foreach(test IN LISTS ${name}_TESTS)\n"
                       "  if(test MATCHES \"${regex}\")\n"
                       "    set_tests_properties(\"\${test}\" PROPERTIES LABELS machine-timed)\n"
                       "  endif()\n"
                       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

# vx_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target, only in the clang fuzz build.
function(vx_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VX_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers")
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
endfunction()

# vx_include(<target> dirs...): system include folders for a vx_library target and its users.
function(vx_include target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} SYSTEM INTERFACE ${ARGN})
  else()
    target_include_directories(${target} SYSTEM PUBLIC ${ARGN})
  endif()
endfunction()
