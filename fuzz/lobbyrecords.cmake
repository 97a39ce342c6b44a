# The lobby client's readers of server replies (records, errors, game-list lines) on arbitrary bytes.
vx_fuzzer(lobbyrecords SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lobbyrecords.cpp LIBS vx_netplay)
