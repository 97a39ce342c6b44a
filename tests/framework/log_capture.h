// A log output that records what it is handed, for tests of code that logs.
#pragma once

#include "lib/framework/debug.h"

#include <string>
#include <vector>

struct CapturedLine
{
	std::string text;
	code_part part;
};

class LogCapture
{
public:
	LogCapture()
	{
		debug_init();
		debug_register_callback(&LogCapture::write, nullptr, nullptr, this);
	}
	~LogCapture() { debug_exit(); }

	std::vector<CapturedLine> lines;

	bool contains(const std::string &fragment) const
	{
		for (const auto &line : lines)
		{
			if (line.text.find(fragment) != std::string::npos)
			{
				return true;
			}
		}
		return false;
	}

private:
	static void write(void **data, const char *text, code_part part)
	{
		static_cast<LogCapture *>(*data)->lines.push_back({text, part});
	}
};
