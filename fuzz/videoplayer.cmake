# Arbitrary bytes as an Ogg video (Theora picture, Vorbis sound), played from memory and from a file on the headless
# renderer: a broken video is refused or ends, never a crash.
vx_fuzzer(videoplayer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/videoplayer.cpp LIBS vx_sequence)
