// What game control (the multiplayer set-up, saves, missions, scripts, data loading) tells and asks of the view, the
// interface and the front end: refresh a panel, show a message box, open a screen, add a line the player reads, read
// what a player chose in a screen. Each is one hook that start-up installs (installViewHooks); a headless host and a
// program of game control alone leave them empty, and then a notice goes to nobody and a question gets the answer
// given beside it. Game control calls view::name where it called name, at the same step and in the same order; what
// a hook does never changes the game's state that every player simulates alike.
#pragma once

#include "src/control/launchstate.h"

#include <functional>

struct ViewHooks
{
	// The front end and start-up.
	// The title screens: the mode to switch to, the loading screen, the game-over screen.
	std::function<void(tMode)> switchToTitleMode;
	std::function<void(bool drawBackdrop)> showLoadingScreen;
	std::function<bool(bool won, bool showBackdrop)> displayGameOver;
	// The settings file's multiplayer options read again, and whether the command interface runs.
	std::function<void()> reloadMPConfig;
	std::function<bool()> commandInterfaceActive;

	// The interface: panels, the reticule, the radar, the mouse's world actions.

	// Messages, screens and the world view.
};

ViewHooks &viewHooks();

// The calls; each does nothing, or answers with the default written beside it, while its hook is empty.
namespace view
{
// The front end and start-up.
void switchToTitleMode(tMode mode);
void showLoadingScreen(bool drawBackdrop);
// False with no front end.
bool displayGameOver(bool won, bool showBackdrop);
void reloadMPConfig();
// False: a headless host without the hook has no command interface.
bool commandInterfaceActive();

// The interface: panels, the reticule, the radar, the mouse's world actions.

// Messages, screens and the world view.
} // namespace view
