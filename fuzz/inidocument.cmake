# The settings text parser and writer on arbitrary bytes.
vx_fuzzer(inidocument SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/inidocument.cpp LIBS vx_framework)
