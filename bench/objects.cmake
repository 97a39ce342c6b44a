# Object memory: creating, finding by id, iterating and destroying units.
vx_bench(bench_objects SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/objects_bench.cpp LIBS vx_game)
