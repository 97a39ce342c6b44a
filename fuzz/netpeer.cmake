# What a peer can send to a hosting game, before joining (over loopback) and after (from a joined slot through the
# real socket), handled by the network core and the game's message dispatcher.
vx_fuzzer(netpeer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/netpeer.cpp LIBS vx_game)
