# Generated scripts against the script API in a small world: calls chosen by the input, or the input as a script.
vx_fuzzer(script_api SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/script_api.cpp LIBS vx_game)
