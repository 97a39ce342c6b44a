// Decoding of typed UTF-8 text into code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes one character at `str`; `end` is set past it (left at `str` for an invalid lead byte, which gives 0).
uint32_t UTF8DecodeChar(const char *str, const char **end);
// A newly allocated (malloc) zero-terminated array of code points, or null; `size` gets its byte size.
uint32_t *UTF8toUTF32(const char *str, size_t *size);
// Cuts the text to at most `maxBytes` bytes without splitting a character: a character that would be cut in two
// goes whole.
void UTF8CutToBytes(std::string &text, size_t maxBytes);
