// Helpers the lobby window tests share: the title menus, the lobby's chat room and the way to a hosted lobby.
#pragma once

#include "lib/widget/editbox.h"
#include "lib/widget/scrollablelist.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/multibutton.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/playerrow.h"
#include "src/screens/lobbyscreen/positionchooser.h"
#include "src/titleui/frontend.h"
#include "src/titleui/gamebrowsertitleui.h"
#include "src/titleui/widgets/connecttoform.h"
#include "src/titleui/widgets/gamebrowserform.h"
#include "src/titleui/widgets/playerboxtabs.h"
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

// The lobby's row of a slot (main thread only, as the helpers below).
inline VxPlayerRow *row(unsigned slot)
{
	auto lobby = currentLobbyScreen();
	if (!lobby || slot >= lobby->playerRows.size())
		return nullptr;
	return dynamic_cast<VxPlayerRow *>(lobby->playerRows[slot].get());
}

inline WIDGET *onOverlay(uint32_t id)
{
	auto lobby = currentLobbyScreen();
	return lobby && lobby->inlineChooserOverlayScreen ? widgGetFromID(lobby->inlineChooserOverlayScreen, id) : nullptr;
}

inline VxPlayerBoxTabs *tabs()
{
	return psWScreen ? dynamic_cast<VxPlayerBoxTabs *>(widgGetFromID(psWScreen, MULTIOP_PLAYERS_TABS)) : nullptr;
}

inline bool lobbyUp()
{
	return currentLobbyScreen() != nullptr && currentLobbyScreen() == currentTitleUI && row(0) != nullptr;
}

inline WIDGET *firstComputerPlayerChoice()
{
	WIDGET *form = onOverlay(MULTIOP_AI_FORM);
	for (size_t i = 0; form && i < form->children().size(); ++i)
		if (auto *list = dynamic_cast<ScrollableListWidget *>(form->children()[i].get()))
			return list->numItems() > 0 ? list->item(0).get() : nullptr;
	return nullptr;
}

// The open position chooser, alone or inside the slot swap chooser's frame.
inline VxPositionChooser *positionChooser()
{
	WIDGET *form = onOverlay(MULTIOP_AI_FORM);
	if (auto *chooser = dynamic_cast<VxPositionChooser *>(form))
		return chooser;
	return form && !form->children().empty() ? dynamic_cast<VxPositionChooser *>(form->children()[0].get()) : nullptr;
}

// The position chooser's row over a slot, while the chooser is open.
inline W_BUTTON *positionRowOver(unsigned slot)
{
	VxPositionChooser *chooser = positionChooser();
	for (size_t i = 0; chooser && i < chooser->chooserRows().size(); ++i)
		if (chooser->chooserRows()[i].playerIdx == slot)
			return chooser->chooserRows()[i].row.get();
	return nullptr;
}

inline std::shared_ptr<VxGameBrowserTitleUI> gameBrowser()
{
	return std::dynamic_pointer_cast<VxGameBrowserTitleUI>(currentTitleUI);
}

// From the main menu through Multi Player and Join Game, the host's address typed into the game browser's
// direct-connect field, until the lobby is what `joined` looks for; the program ends with 40 to 43 or 50.
inline void joinFromTheMenus(const std::string &address, const std::function<bool()> &joined)
{
	CHECK_OR_EXIT(waitFor([] { return menuShown(MAINMENU, FRONTEND_MULTIPLAYER); }, 60s), 40);
	CHECK_OR_EXIT(clickUntil([] { return widgGetFromID(psWScreen, FRONTEND_MULTIPLAYER); },
	                         [] { return menuShown(MAINMENU, FRONTEND_MULTIPLAYER); },
	                         [] { return menuShown(MULTIPLAYER, FRONTEND_JOIN); }),
	              41);
	CHECK_OR_EXIT(clickUntil([] { return widgGetFromID(psWScreen, FRONTEND_JOIN); },
	                         [] { return menuShown(MULTIPLAYER, FRONTEND_JOIN); },
	                         [] { return gameBrowser() && gameBrowser()->browser(); }),
	              42);
	clickWidget([] { return gameBrowser() ? gameBrowser()->browser()->connectForm()->inputBox().get() : nullptr; });
	typeText(address);
	CHECK_OR_EXIT(waitFor(
	                  [&address] {
		                  return gameBrowser() &&
		                         gameBrowser()->browser()->connectForm()->inputBox()->getString().toStdString() ==
		                             address;
	                  }),
	              43);
	screenshot(configDir, "game-browser");
	tapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
	CHECK_OR_EXIT(waitFor(joined, 90s), 50);
}

// From the main menu through the button `entry` and then `button` of the menu `menu` until the lobby is what
// `reached` looks for; the program ends with `exitCode`, one more or two more at the step that fails.
inline void lobbyFromTheMenus(uint32_t entry, tMode menu, uint32_t button, const std::function<bool()> &reached,
                              int exitCode)
{
	CHECK_OR_EXIT(waitFor([entry] { return menuShown(MAINMENU, entry); }, 60s), exitCode);
	CHECK_OR_EXIT(clickUntil([entry] { return widgGetFromID(psWScreen, entry); },
	                         [entry] { return menuShown(MAINMENU, entry); },
	                         [menu, button] { return menuShown(menu, button); }),
	              exitCode + 1);
	CHECK_OR_EXIT(clickUntil([button] { return widgGetFromID(psWScreen, button); },
	                         [menu, button] { return menuShown(menu, button); }, reached),
	              exitCode + 2);
}

// Multi Player, Host Game: the program ends with 30, 31 or 32 at the step that fails.
inline void hostLobbyFromTheMenus(const std::function<bool()> &reached)
{
	lobbyFromTheMenus(FRONTEND_MULTIPLAYER, MULTIPLAYER, FRONTEND_HOST, reached, 30);
}

// Single Player, Skirmish: the program ends with 10, 11 or 12 at the step that fails.
inline void skirmishLobbyFromTheMenus(const std::function<bool()> &reached)
{
	lobbyFromTheMenus(FRONTEND_SINGLEPLAYER, SINGLEPLAYER, FRONTEND_SKIRMISH, reached, 10);
}
} // namespace lobbywindow
