# Zipped map packages: archive reading, layout detection, gam and level files and the map's parts.
vx_fuzzer(vxmap_package SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vxmap_package.cpp LIBS vx_map)
