# Resource-list text (the list tokenizer and statement parser) on arbitrary bytes.
vx_fuzzer(resourcelist SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resourcelist.cpp LIBS vx_framework)
