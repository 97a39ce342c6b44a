// The timed console list; drawing and the notification queue come with the communication subsystem.
#include "src/comms/console.h"

#include "lib/framework/debug.h"

#include <vector>

namespace
{
std::vector<std::string> timedMessages;
}

void addConsoleMessage(const std::string &text, int, int, bool, unsigned)
{
	debug(LOG_CONSOLE, "%s", text.c_str());
	timedMessages.push_back(text);
}

void flushConsoleMessageQueue()
{
	timedMessages.clear();
}

void updateConsole()
{
}

void notificationsPerFrame()
{
}

bool notificationHoldsMouse()
{
	return false;
}

size_t consoleMessageCount()
{
	return timedMessages.size();
}
