// Helpers the lobby window tests share: the title menus, the lobby's chat room and the way to a hosted lobby.
#pragma once

#include "src/screens/lobbyscreen/roommessages.h"
#include "src/titleui/frontend.h"
#include "tests/src/screens/windowdriver.h"

#include <functional>
#include <memory>
#include <string>

namespace lobbywindow
{
using namespace windowdriver;

// The classic title screen shows that menu with that button (main thread only).
inline bool menuShown(tMode mode, uint32_t id)
{
	auto old = std::dynamic_pointer_cast<VxOldTitleUI>(currentTitleUI);
	return old && old->getMode() == mode && psWScreen && widgGetFromID(psWScreen, id) != nullptr;
}

// A line of the lobby's chat room holds the text (main thread only).
inline bool roomHas(const std::string &text)
{
	for (const RoomMessage &message : roomMessageHistory())
		if (message.text.find(text) != std::string::npos)
			return true;
	return false;
}

// From the main menu through Multi Player and Host Game until the lobby is what `reached` looks for; the program
// ends with 30, 31 or 32 at the step that fails.
inline void hostLobbyFromTheMenus(const std::function<bool()> &reached)
{
	CHECK_OR_EXIT(waitFor([] { return menuShown(MAINMENU, FRONTEND_MULTIPLAYER); }, 60s), 30);
	CHECK_OR_EXIT(clickUntil([] { return widgGetFromID(psWScreen, FRONTEND_MULTIPLAYER); },
	                         [] { return menuShown(MAINMENU, FRONTEND_MULTIPLAYER); },
	                         [] { return menuShown(MULTIPLAYER, FRONTEND_HOST); }),
	              31);
	CHECK_OR_EXIT(clickUntil([] { return widgGetFromID(psWScreen, FRONTEND_HOST); },
	                         [] { return menuShown(MULTIPLAYER, FRONTEND_HOST); }, reached),
	              32);
}
} // namespace lobbywindow
