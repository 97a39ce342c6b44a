// Console messages and notifications as the main loop and the game loop drive them.
#pragma once

#include <string>

void addConsoleMessage(const std::string &text, int justification, int player, bool teamOnly = false,
                       unsigned durationMs = 0);
void flushConsoleMessageQueue();
void updateConsole();
void notificationsPerFrame();
bool notificationHoldsMouse();
// Messages currently in the timed list, for the interface to draw.
size_t consoleMessageCount();
