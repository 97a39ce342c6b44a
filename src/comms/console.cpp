// The timed console list; drawing and the notification queue come with the communication subsystem.
#include "src/comms/console.h"

#include "lib/framework/debug.h"

#include <vector>

namespace
{
std::vector<std::string> timedMessages;
std::function<void(const std::string &, int)> consoleListener;
}

void addConsoleMessage(const std::string &text, int, int player, bool, unsigned)
{
	debug(LOG_CONSOLE, "%s", text.c_str());
	timedMessages.push_back(text);
	if (consoleListener)
		consoleListener(text, player);
}

void setConsoleMessageListener(std::function<void(const std::string &, int)> listener)
{
	consoleListener = std::move(listener);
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
