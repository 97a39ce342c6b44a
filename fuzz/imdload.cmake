# Arbitrary text through the model file reader: a broken model is refused whole, never a crash.
vx_fuzzer(imdload SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/imdload.cpp LIBS vx_ivis)
