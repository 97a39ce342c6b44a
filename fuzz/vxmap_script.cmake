# Map-generation scripts: the script-facing map functions on whatever a script passes them.
vx_fuzzer(vxmap_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vxmap_script.cpp LIBS vx_map)
