// The four places saved games live in, and a save's file path within them.
#pragma once

#include <string>

enum SAVEGAME_LOC
{
	SAVEGAME_LOC_CAMPAIGN = 0,
	SAVEGAME_LOC_CAMPAIGN_AUTO = 1,
	SAVEGAME_LOC_SKIRMISH = 2,
	SAVEGAME_LOC_SKIRMISH_AUTO = 3
};

struct SaveGamePath_t
{
	SAVEGAME_LOC loc = SAVEGAME_LOC_CAMPAIGN;
	std::string gameName;
	enum Extension
	{
		GAM = 0,
		JSON = 1
	};
	std::string toPath(int extension) const;
};
