# The level-list parser on arbitrary text.
vx_fuzzer(levellist SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/levellist.cpp
  ${CMAKE_SOURCE_DIR}/src/data/levelparse.cpp ${CMAKE_SOURCE_DIR}/src/data/levels.cpp LIBS vx_framework)
