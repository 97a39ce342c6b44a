# Rule documents of any shape through the stats, research and template loaders.
vx_fuzzer(stats_loaders SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stats_loaders.cpp LIBS vx_game)
