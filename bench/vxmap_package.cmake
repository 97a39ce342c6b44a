# Loads and saves a 256 x 256 map package through the map library.
vx_bench(vxmap_package SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vxmap_package.cpp LIBS vx_map)
