# The per-tick unit update of a four-player battle at 400 and 4,000 units, id lookups and freeing the dead.
vx_bench(bench_droidtick SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/droidtick_bench.cpp LIBS vx_game GTest::gtest)
