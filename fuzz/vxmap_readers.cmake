# The map library's file readers (game.map, ttypes.ttp, placements, level.json, .lev) on arbitrary bytes.
vx_fuzzer(vxmap_readers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vxmap_readers.cpp LIBS vx_map)
