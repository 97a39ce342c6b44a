// printf-style formatting into a string of exactly the length the text needs.
#include "lib/framework/strformat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string vxFormatString(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	va_list measure;
	va_copy(measure, args);
	const int length = vsnprintf(nullptr, 0, format, measure);
	va_end(measure);
	std::string text;
	if (length > 0)
	{
		std::vector<char> buffer(size_t(length) + 1);
		vsnprintf(buffer.data(), buffer.size(), format, args);
		text.assign(buffer.data(), size_t(length));
	}
	va_end(args);
	return text;
}
