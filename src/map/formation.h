// Formations: the units of one player sent to one destination together, travelling at the pace of the slowest.
#pragma once

#include <cstdint>

struct DROID;

struct UNIT_FORMATION
{
	int16_t refCount = 0;
	uint16_t dir = 0;
	int32_t x = 0, y = 0;
	uint32_t speedLimit = 100000;
	int player = 0;
};

enum FORMATION_SHAPE
{
	FS_LINE = 0,
	FS_COLUMN = 1,
};

bool formationClearAll();
void formationShutDown();
bool formationNew(UNIT_FORMATION **ppsFormation, unsigned player, FORMATION_SHAPE type, int32_t x, int32_t y,
                  uint16_t dir);
// The newest formation of the player strictly closer than 64 units to the point, or null.
UNIT_FORMATION *formationFind(unsigned player, int32_t x, int32_t y);
void formationJoin(UNIT_FORMATION *psFormation, const DROID *psDroid);
// Frees the formation when its last unit leaves; the caller clears its pointer.
void formationLeave(UNIT_FORMATION *psFormation, const DROID *psDroid);
// Takes the unit out of its formation, if it is in one, and clears its pointer.
void formationLeaveAny(DROID *psDroid);
void formationUpdateSpeed(UNIT_FORMATION *psFormation, const DROID *psDroid);
