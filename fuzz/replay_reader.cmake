# Replay files of any shape through the replay reader and the game's option restore, into the game queues.
vx_fuzzer(replay_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/replay_reader.cpp LIBS vx_game)
