// The console lists: every message is offered to the listeners, split into lines trimmed to the console's width,
// and filed in the active, team and history lists (or the info list); active and info lines expire.
#include "src/comms/console.h"
#include "src/comms/console_local.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "src/data/levels.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/titleui/frontend.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>

namespace
{
// A marker, not a length of time: expire() tests for it before comparing ages.
constexpr uint32_t NEVER_EXPIRES = 0xFFFFFFFFu;
constexpr unsigned LOBBY_CAP = 20;

ConsoleState state;
// False until initConsoleMessages has finished and again from shutdownConsoleMessages on. In
// between, messages are filed as well as offered to the listeners.
bool accepting = false;
uint32_t defaultDuration = 5000;
unsigned lobbyCap = LOBBY_CAP;
// Empty until the first initConsoleMessages, so a change of screen size before that does nothing.
std::function<void()> layoutFunction;
std::set<ConsoleMessageListener> listeners;
// Keyed by the address of the caller's record, not by its cooldown: two records with equal values
// are limited separately, and a record must stay at its address for its cooldown to hold.
std::map<const ConsoleMessageRateLimit *, std::chrono::steady_clock::time_point> rateLimitTable;

// Gives 0 when there is no glyph cache, which makes every line count as fitting.
int lineWidth(const std::string &line)
{
	return iV_GlyphCache() ? iV_MeasureTextWidth(VxString::fromUtf8(line), font_regular) : 0;
}

// Without a glyph cache the display text stays unset, but the plain text and timing are still
// filled in, so headless runs keep usable lists.
ConsoleLine makeLine(const std::string &line, int justification, int player, uint32_t duration)
{
	ConsoleLine made;
	made.text = line;
	if (iV_GlyphCache())
	{
		made.display.setText(VxString::fromUtf8(line), font_regular);
	}
	made.timeAdded = realTime;
	made.duration = duration;
	made.justification = justification;
	made.player = player;
	return made;
}

// An info line goes to its own list alone and never reaches the history. Any other line goes to
// both the active and history lists, and to the team list as well when it is a team message.
void fileLine(const std::string &line, int justification, int player, bool team, uint32_t duration)
{
	if (player == CONSOLE_INFO)
	{
		state.infoNotices.push_back(makeLine(line, justification, player, duration));
		return;
	}
	state.activeMessages.push_back(makeLine(line, justification, player, duration));
	if (team)
	{
		state.teamMessages.push_back(makeLine(line, justification, player, duration));
	}
	state.historyMessages.push_back(makeLine(line, justification, player, duration));
}

// The comparison is strict: a line with a duration of 5000 is still kept at an age of 5000 ms and
// goes at 5001.
void expire(std::deque<ConsoleLine> &list)
{
	std::erase_if(list, [](const ConsoleLine &line)
	              { return line.duration != NEVER_EXPIRES && realTime - line.timeAdded > line.duration; });
}

// Leaves 16 pixels free on each side: a surface 1280 wide and 720 high gives areas 1248 wide and a
// history box starting at 504. The left-hand condition groups as a whole, so either a challenge or
// a non-skirmish game selects 54.
void layoutConsole()
{
	const int width = pie_GetRenderWidth();
	const int height = pie_GetRenderHeight();
	state.mainConsoleArea.left = 16;
	state.mainConsoleArea.top = challengeActive() || game.type != LEVEL_TYPE::SKIRMISH ? 54 : 32;
	state.mainConsoleArea.width = width - 32;
	state.historyBoxArea.left = 16;
	state.historyBoxArea.top = height - 216;
	state.historyBoxArea.width = width - 32;
}
} // namespace

ConsoleState &consoleState()
{
	return state;
}

// Listeners are called before the accepting test, and receive the text unsplit and the duration
// unresolved, so 0 reaches them as 0. A listener must not remove itself during the call, because
// the loop is walking the set that holds it.
bool addConsoleMessage(const std::string &text, int justification, int player, bool team, uint32_t duration)
{
	const ConsoleMessage message{text.c_str(), justification, player, team, duration};
	for (const ConsoleMessageListener &listener : listeners)
	{
		(*listener)(message);
	}
	if (!accepting)
	{
		return false;
	}
	const uint32_t resolved = duration != 0 ? duration : defaultDuration;
	size_t start = 0;
	// Each newline ends a line: "a\n\nb" files three lines, the middle one empty, while a trailing
	// newline adds none. Empty text files nothing but still returns true.
	while (start < text.size())
	{
		const size_t end = text.find('\n', start);
		std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
		// Without a render surface (headless runs) there is no width to trim to.
		while (!line.empty() && pie_GetRenderWidth() > 0 && lineWidth(line) > state.mainConsoleArea.width)
		{
			line.pop_back();
		}
		if (debugPartEnabled[LOG_CONSOLE])
		{
			debug(LOG_CONSOLE, "(to player %d): %s", player, line.c_str());
		}
		fileLine(line, justification, player, team, resolved);
		if (end == std::string::npos)
		{
			break;
		}
		start = end + 1;
	}
	return true;
}

// A suppressed message does not reach the listeners either. A null limit is never held back.
bool addConsoleMessageRateLimited(const std::string &text, int justification, int player,
                                  const ConsoleMessageRateLimit *limit, bool team, uint32_t duration)
{
	const auto now = std::chrono::steady_clock::now();
	const auto found = rateLimitTable.find(limit);
	if (limit && found != rateLimitTable.end() &&
	    std::chrono::duration_cast<std::chrono::milliseconds>(now - found->second).count() < limit->cooldownMs)
	{
		return false;
	}
	// Only a call that passes restarts the cooldown. With 3000 ms, calls at 0, 2000 and 3500 pass,
	// fail and pass.
	rateLimitTable[limit] = now;
	return addConsoleMessage(text, justification, player, team, duration);
}

// Formatted text longer than 499 characters is cut to fit the buffer, then filed as a left-aligned
// system message.
void consolePrintf(const char *format, ...)
{
	char buffer[500];
	va_list args;
	va_start(args, format);
	vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	addConsoleMessage(buffer, CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
}

void addConsoleMessageListener(const ConsoleMessageListener &listener)
{
	// addConsoleMessage calls through both the pointer and the function without testing them, so
	// neither may be empty in the set.
	ASSERT_OR_RETURN(, listener && *listener, "Registering an empty console listener");
	listeners.insert(listener);
}

// Matches by shared pointer, so the caller must keep the one it registered. A new pointer to an
// identical function removes nothing.
void removeConsoleMessageListener(const ConsoleMessageListener &listener)
{
	listeners.erase(listener);
}

// Layout comes before accepting is set, because addConsoleMessage trims lines to the main area's
// width. Clearing the lists also comes first, so the console opens empty.
void initConsoleMessages()
{
	state.linePitch = iV_GlyphCache() ? iV_FontLineHeight(font_regular) : 0;
	consoleHideHistory();
	defaultDuration = game.type == LEVEL_TYPE::SKIRMISH ? 5000 : 12000;
	state.mainBackground = true;
	state.displayEnabled = true;
	layoutFunction = layoutConsole;
	layoutFunction();
	lobbyCap = LOBBY_CAP;
	clearConsoleMessageLists();
	accepting = true;
}

// Stops filing before emptying the lists. Listeners stay registered and still hear later messages.
void shutdownConsoleMessages()
{
	accepting = false;
	clearConsoleMessageLists();
	clearConsoleInfoNotices();
}

void clearConsoleMessageLists()
{
	state.activeMessages.clear();
	state.teamMessages.clear();
	state.historyMessages.clear();
}

void clearConsoleInfoNotices()
{
	state.infoNotices.clear();
}

// Takes lines off the screen only; their team and history copies remain.
void clearActiveConsoleMessages()
{
	state.activeMessages.clear();
}

// Only the two on-screen lists age. Team and history lines stay until clearConsoleMessageLists.
void expireConsoleMessages()
{
	if (state.activeMessages.empty() && state.infoNotices.empty())
	{
		return;
	}
	expire(state.infoNotices);
	expire(state.activeMessages);
}

size_t activeConsoleMessageCount()
{
	return state.activeMessages.size();
}

// New lines are added at the back, so the front is the oldest.
void removeOldestConsoleMessage()
{
	if (!state.activeMessages.empty())
	{
		state.activeMessages.pop_front();
	}
}

unsigned maxLobbyConsoleMessages()
{
	return lobbyCap;
}

void setConsoleDisplayEnabled(bool enabled)
{
	state.displayEnabled = enabled;
}

bool isConsoleDisplayEnabled()
{
	return state.displayEnabled;
}

// Ignores the sizes it is given; the layout reads the current render size itself.
void consoleScreenSizeDidChange(unsigned, unsigned, unsigned, unsigned)
{
	if (layoutFunction)
	{
		layoutFunction();
	}
}
