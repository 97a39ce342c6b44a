// The console's lists and layout, shared by the filing and the drawing files.
#pragma once

#include "lib/ivis_opengl/textdraw.h"

#include <deque>
#include <string>
#include <utility>

struct ConsoleLine
{
	std::string text; // the trimmed line, as drawn
	VxText display;
	uint32_t timeAdded = 0;
	uint32_t duration = 0;
	int32_t justification = 0;
	int32_t player = 0;
};

struct ConsoleArea
{
	int32_t left = 0, top = 0, width = 0;
};

struct ConsoleState
{
	std::deque<ConsoleLine> activeMessages, teamMessages, historyMessages, infoNotices;
	int32_t linePitch = 0;
	bool displayEnabled = false;
	bool mainBackground = false;
	ConsoleArea mainConsoleArea, historyBoxArea;
};

ConsoleState &consoleState();
// History box state kept by the drawing file; initConsoleMessages hides the box.
void consoleHideHistory();
// The history box's scroll offset: 0 shows the newest lines, each step below one line further back.
int32_t consoleHistoryScrollOffset();
// The lines [first, end) of a list of n lines that the four-line history box shows at the scroll offset, which is
// pulled back into range.
std::pair<int, int> consoleHistoryWindow(int n, int32_t &offset);
