# The renderer interface: 10,000 textured quads per frame through a backend (run under a display).
vx_bench(bench_renderer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/renderer_bench.cpp LIBS vx_ivis vx_sdl)
