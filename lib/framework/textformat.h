// printf-style formatting into a std::string, for short texts such as messages and log lines.
#pragma once

#include <string>

// The formatted text, cut to 511 bytes.
std::string astringf(const char *format, ...) __attribute__((format(printf, 1, 2)));
