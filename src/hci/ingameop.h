// The in-game options menu (resume, options, load, save, quit with its confirmation; the host's quit choice) and the
// popup a client sees when the host has left. The menu pauses the game while it is open.
#pragma once

#include <cstdint>
#include <string>

enum : uint32_t
{
	INTINGAMEOP = 10500,
	INTINGAMEPOPUP = 10501,
	INTINGAMEOP_HOSTQUIT = 10502,
	INTINGAMEOP_QUIT = 10503,
	INTINGAMEOP_QUIT_CONFIRM = 10504,
	INTINGAMEOP_RESUME = 10505,
	INTINGAMEOP_GO_BACK = 10506,
	INTINGAMEOP_LOAD_MISSION = 10507,
	INTINGAMEOP_LOAD_SKIRMISH = 10508,
	INTINGAMEOP_SAVE_MISSION = 10509,
	INTINGAMEOP_SAVE_SKIRMISH = 10510,
	INTINGAMEOP_OPTIONS = 10511,
	INTINGAMEOP_POPUP_QUIT = 10515,
	INTINGAMEOP_POPUP_MSG2 = 10516,
	INTINGAMEOP_POPUP_MSG3 = 10517,
	INTINGAMEOP_OPEN_GAMEGUIDE = 10518,
};

extern bool InGameOpUp;
extern bool isInGamePopupUp;

// Opens the menu, or closes it when it is open. Always true.
bool _intAddInGameOptions();
void intProcessInGameOptions(uint32_t id);
bool closeInGameOptions(bool deleteAtOnce, bool rebuildMissionTimers);
void removeInGameOptions();
// Opens the menu again after the load/save dialog was left.
void reopenInGameOptions();
void intAddInGamePopup();
void addIGTextButton(uint32_t id, int x, int y, int width, const std::string &text);
