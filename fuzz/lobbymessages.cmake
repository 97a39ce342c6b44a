# What a peer can send to a hosting game's lobby, from a joined slot through the real socket, handled by the lobby's
# message loop.
vx_fuzzer(lobbymessages SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lobbymessages.cpp LIBS vx_game)
