# Save files of any shape through the readers of a save folder, on the bundled two-player level.
vx_fuzzer(save_readers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/save_readers.cpp LIBS vx_game)
if(TARGET save_readers)
  target_compile_definitions(save_readers PRIVATE VX_FUZZ_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()
