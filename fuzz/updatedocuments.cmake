# The update and compatibility documents as a download or cache file delivers them: signature envelope,
# JSON object and expiry time on arbitrary bytes, then the documents' consumers on whatever parsed.
vx_fuzzer(updatedocuments SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/updatedocuments.cpp LIBS vx_game)
