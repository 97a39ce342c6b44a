# What a peer can send to a hosting game, before joining (over loopback) and after (into a joined slot's queue).
vx_fuzzer(netpeer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/netpeer.cpp LIBS vx_netplay)
