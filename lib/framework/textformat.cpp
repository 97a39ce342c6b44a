// printf-style formatting into a std::string.
#include "lib/framework/textformat.h"

#include <cstdarg>
#include <cstdio>

// Formats into a 512-byte stack buffer; the bound passed to vsnprintf cuts longer text.
std::string astringf(const char *format, ...)
{
	char text[512];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	return text;
}
