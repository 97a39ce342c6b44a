# Arbitrary bytes as an Ogg Vorbis file and as an Ogg Opus file (streamed from the file and from memory): a broken
# file is refused or ends its decoding, never a crash.
vx_fuzzer(audiodecoders SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audiodecoders.cpp LIBS vx_sound)
