// The map library's log output for fuzz targets: drops every line but reads it first.
#pragma once

#include "lib/vxmap/fileaccess.h"

#include <cstring>

class NullLogger : public VxMap::LoggingProtocol
{
public:
	void printLog(LogLevel, const char *function, int, const char *message) override
	{
		// Touch the text so a bad format argument is noticed by the sanitizers.
		volatile size_t n = strlen(function) + strlen(message);
		(void)n;
	}
};
