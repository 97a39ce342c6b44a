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
	// The outermost capture starts from an empty log: outputs and the memory of once-only warnings left by
	// earlier tests of the process are dropped, so a warning an earlier test logged is written again, and a line
	// no output receives ends any run of repeats, so the first line is not taken for a repeat of an earlier test's.
	LogCapture()
	{
		if (depth()++ == 0)
		{
			debug_exit();
			static unsigned starts = 0;
			debug_log(__LINE__, LOG_NEVER, "LogCapture", "capture %u starts", ++starts);
		}
		debug_init();
		debug_register_callback(&LogCapture::write, nullptr, nullptr, this);
	}
	~LogCapture()
	{
		--depth();
		debug_exit();
	}
	LogCapture(const LogCapture &) = delete;
	LogCapture &operator=(const LogCapture &) = delete;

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
	static int &depth()
	{
		static int value = 0;
		return value;
	}
	static void write(void **data, const char *text, code_part part)
	{
		static_cast<LogCapture *>(*data)->lines.push_back({text, part});
	}
};
