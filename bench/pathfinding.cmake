# Route search against a textbook A* on grid maps given as the first argument; not a Google Benchmark.
add_executable(pathfinding ${CMAKE_CURRENT_SOURCE_DIR}/pathfinding/pathfinding_bench.cpp)
target_link_libraries(pathfinding PRIVATE vx_game)
set_target_properties(pathfinding PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
