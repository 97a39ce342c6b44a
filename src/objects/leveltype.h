// The kinds of level: campaign steps, base data sets and the multiplayer types a game is set up with.
#pragma once

#include <cstdint>

enum LEVEL_TYPE : uint8_t
{
	LDS_COMPLETE = 0,
	LDS_CAMPAIGN = 1,
	LDS_CAMSTART = 2,
	LDS_CAMCHANGE = 3,
	LDS_EXPAND = 4,
	LDS_BETWEEN = 5,
	LDS_MKEEP = 6,
	LDS_MCLEAR = 7,
	LDS_EXPAND_LIMBO = 8,
	LDS_MKEEP_LIMBO = 9,
	LDS_NONE = 10,
	LDS_MULTI_TYPE_START = 11,
	CAMPAIGN = 12,
	SKIRMISH = 14,
	MULTI_SKIRMISH2 = 18,
	MULTI_SKIRMISH3 = 19,
	MULTI_SKIRMISH4 = 20,
};
