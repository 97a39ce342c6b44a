# JSON documents opened through VxConfig and walked with every reader, on arbitrary file contents.
vx_fuzzer(vxconfig SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vxconfig.cpp LIBS vx_framework)
