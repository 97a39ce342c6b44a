# Compiler, language and output settings shared by every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

option(VX_BUILD_TESTS "Build the GoogleTest binaries" ON)
option(VX_BUILD_BENCH "Build the Google Benchmark programs" ON)
# The benchmark programs are built by the default target unless this is off; then only the `benchmarks` target
# (`make bench`) builds them. `make test` compiles them with everything else but runs none.
option(VX_BENCH_IN_ALL "Build the benchmark programs with everything else" ON)
option(VX_FUZZ "Build only the libFuzzer targets (needs clang)" OFF)
option(VX_WERROR "Treat warnings as errors" ON)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# LLVM's linker links the big test programs ten times faster than the default one (tools/install-deps.sh
# installs it); without it the default linker still works.
find_program(VX_LLD_PROGRAM ld.lld)
if(VX_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")

# Clean builds (`make test` on a fresh machine) compile each target's sources in batches: one compiler run
# per few files parses the shared headers once. It is off by default so that switching it in a tree that is
# already built does not recompile everything; the Makefile turns it on when it configures a new tree. A source
# that cannot share a batch (its file-local names clash with a neighbour's and renaming would not be clearer)
# sets SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt.
option(VX_UNITY_BUILD "Compile each target's sources in batches" OFF)
if(VX_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  # Sixteen sources a batch: each batch parses the shared headers and compiles the inline code they bring once,
  # so doubling a batch from eight files takes about a fifth to a third less compiler time for the same sources.
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  # gcc takes the batched sources for headers and warns of every test fixture in an anonymous namespace.
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endif()

# Precompiled headers for the test programs: the test framework, the JSON library and the standard headers most
# tests use are parsed once per test program instead of once per compiled file. Off by default for the same reason
# as batches (and the compiler cache stores nothing for a file built with a precompiled header unless told to);
# the Makefile turns it on.
option(VX_TEST_PCH "Precompile the headers the test programs share" OFF)

# The test programs' own sources at -O1 instead of -O2: most of their code runs once per test, so the compiler's
# time spent optimizing it buys little; the game code the tests drive keeps its own level. Off by default for the
# same reason as batches; the Makefile turns it on.
option(VX_LIGHT_TEST_OPTIMIZATION "Compile the test programs' own sources at -O1" OFF)

# Lighter debug information: line numbers and function names (enough for backtraces, sanitizer reports and
# a debugger's stack), no variables. Off by default for the same reason as batches; the Makefile turns it on.
option(VX_LIGHT_DEBUG_INFO "Keep only line tables and function names as debug information" OFF)
if(VX_LIGHT_DEBUG_INFO)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(vx_light_g "-gline-tables-only")
  else()
    set(vx_light_g "-g1")
  endif()
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O2 ${vx_light_g} -DNDEBUG")
  endforeach()
endif()

add_compile_options(-Wall -Wextra)
if(VX_WERROR)
  add_compile_options(-Werror)
endif()
if(VX_FUZZ)
  set(VX_BUILD_TESTS OFF CACHE BOOL "" FORCE)
  set(VX_BUILD_BENCH OFF CACHE BOOL "" FORCE)
  # The fuzz targets run for seconds each, so how many inputs a second they try matters less than how soon they
  # are built: with the sanitizers, clang takes half as long over the game's code unoptimized as at -O2 (-O1 saves
  # almost nothing), and the checks are the same. A tree configured by hand may set another level after this one.
  set(VX_FUZZ_OPTIMIZATION "-O0" CACHE STRING "Optimization level of the fuzz targets' tree")
  # Undefined behaviour ends the run like a memory fault: recovered, it was only printed and a run still passed.
  add_compile_options(${VX_FUZZ_OPTIMIZATION} -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Where the game finds its bundled data when run from the build tree.
set(VX_SOURCE_DATA_DIR "${CMAKE_SOURCE_DIR}/data")
