// Console messages and notifications as the main loop and the game loop drive them.
#pragma once

#include <functional>
#include <string>

void addConsoleMessage(const std::string &text, int justification, int player, bool teamOnly = false,
                       unsigned durationMs = 0);
void flushConsoleMessageQueue();
void updateConsole();
void notificationsPerFrame();
bool notificationHoldsMouse();
// Messages currently in the timed list, for the interface to draw.
size_t consoleMessageCount();
// Hears every console message (text, player code) while set; the lobby chat box shows them. An empty function
// removes the listener.
void setConsoleMessageListener(std::function<void(const std::string &, int)> listener);
