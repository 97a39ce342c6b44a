// Key-binding actions and input queries that start-up and the main loop use.
#pragma once

#include <string>

// The reveal-everything debug mode, toggled by a debug key function.
extern bool godMode;


void kf_NoAssert();
void screenshotKeyAction();
bool isMultiplayerNetworkGame();
bool shouldTrapCursor();
void togglePauseMode();
void InputManager_setKeyMapJsonPath(const std::string &path);
