# Arbitrary game queues through the game-message dispatcher against a small world.
vx_fuzzer(game_dispatcher SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game_dispatcher.cpp LIBS vx_game)
