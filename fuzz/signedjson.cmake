# Signed documents, the lenient Base64 decoder and peer-message decryption on arbitrary bytes.
vx_fuzzer(signedjson SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/signedjson.cpp LIBS vx_framework)
