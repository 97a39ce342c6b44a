# Save documents of any shape through the game data and main file readers.
vx_fuzzer(save_readers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/save_readers.cpp LIBS vx_game)
