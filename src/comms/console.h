// The console: short timed text lines from every subsystem, offered to listeners, filed in the active, team,
// history and info lists, drawn over the game with sender colours, and a history box scrolled with the mouse.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

union PIELIGHT;

#include "src/objects/consolekinds.h"

// What listeners receive; lives only for the call.
struct ConsoleMessage
{
	const char *text;
	int32_t justification;
	int32_t player;
	bool team;
	uint32_t duration;
};
using ConsoleMessageListener = std::shared_ptr<std::function<void(const ConsoleMessage &)>>;

// A caller's own constant record: call sites sharing one record share one cooldown.
struct ConsoleMessageRateLimit
{
	uint32_t cooldownMs;
};

// Duration 0 is the default (5 s in skirmish and multiplayer, 12 s in a campaign); all bits set never expires.
// False while the console does not accept messages; the listeners hear every message.
bool addConsoleMessage(const std::string &text, int justification, int player, bool team = false,
                       uint32_t duration = 0);
bool addConsoleMessageRateLimited(const std::string &text, int justification, int player,
                                  const ConsoleMessageRateLimit *limit, bool team = false, uint32_t duration = 0);
void consolePrintf(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void addConsoleMessageListener(const ConsoleMessageListener &listener);
void removeConsoleMessageListener(const ConsoleMessageListener &listener);

void initConsoleMessages();
void shutdownConsoleMessages();
void clearConsoleMessageLists();
void clearConsoleInfoNotices();
void clearActiveConsoleMessages();
void expireConsoleMessages();
size_t activeConsoleMessageCount();
void removeOldestConsoleMessage();
unsigned maxLobbyConsoleMessages();
void setConsoleDisplayEnabled(bool enabled);
bool isConsoleDisplayEnabled();
void consoleScreenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight);

// Drawing and the mouse over the console (in the game's display and input passes).
void drawConsoleMessages();
void drawConsoleHistoryBox(bool teamMode);
PIELIGHT consoleSenderColour(int sender);
void toggleConsoleHistory();
void setConsoleHistoryMode(uint8_t mode);
bool isMouseOverConsoleMessages();
bool handleConsoleHistoryMouse();
