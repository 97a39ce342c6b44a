# Arbitrary bytes through the PNG and JPEG decoders: a broken picture is refused, never a crash.
vx_fuzzer(imagecodecs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/imagecodecs.cpp LIBS vx_ivis)
