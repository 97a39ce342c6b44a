# Message framing, field decoding and secured-envelope opening on arbitrary received bytes.
vx_fuzzer(netmessage SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/netmessage.cpp LIBS vx_netplay)
