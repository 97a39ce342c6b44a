# The world view of the four-player map in mid-game: the CPU time of building a frame (null backend) and the
# frame time on a real driver. bench/scene/run.sh runs it beside the renderer benchmark's instanced models.
if(TARGET vx_game)
  vx_bench(bench_scene SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_bench.cpp LIBS vx_game)
endif()
