# One frame of a full screen of widgets (forms, labels, buttons and a 200-row table) through the headless renderer.
vx_bench(bench_widgets SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/widgets_bench.cpp LIBS vx_widget vx_sdl)
