// How a console line is set and whose it is; the console in the interface keeps and draws the lines.
#pragma once

#include <cstdint>

enum ConsoleJustification : int32_t
{
	CONSOLE_JUSTIFY_LEFT = 0,
	CONSOLE_JUSTIFY_RIGHT = 1,
	CONSOLE_JUSTIFY_CENTRE = 2,
};

// Senders below 0; 0 and above is a player slot.
constexpr int CONSOLE_SYSTEM = -1;
constexpr int CONSOLE_NOTICE = -2;
constexpr int CONSOLE_INFO = -3;
