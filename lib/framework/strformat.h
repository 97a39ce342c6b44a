// printf-style formatting into a string of exactly the length the text needs.
#pragma once

#include <string>

std::string vxFormatString(const char *format, ...) __attribute__((format(printf, 1, 2)));
