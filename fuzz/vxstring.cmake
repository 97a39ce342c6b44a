# VxString built from arbitrary bytes: always valid UTF-8 afterwards, and every editing call stays in bounds.
vx_fuzzer(vxstring SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vxstring.cpp LIBS vx_framework)
