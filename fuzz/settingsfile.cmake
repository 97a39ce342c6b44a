# Arbitrary bytes as the settings file "config": read into the settings and written back.
vx_fuzzer(settingsfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/settingsfile.cpp LIBS vx_game)
