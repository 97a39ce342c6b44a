// Whether a weapon can reach a target over the terrain (and, when walls block, the buildings) in between.
#pragma once

#include "objects/baseobject.h"

struct WEAPON_STATS;

// Direct: the height of the target left visible above the steepest obstacle; indirect: the launch elevation
// (16-bit angle units) that clears every obstacle. 1000 for a target straight above the origin, -1 for null
// objects. A negative weapon slot measures from the viewer's position.
int checkFireLine(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock,
                  bool direct);
int areaOfFire(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock);
int arcOfFire(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock);
bool lineOfFire(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock);

// lineOfFire of one viewer's weapon slot at target after target, while the viewer stays as it is: the weapon, its
// range and the muzzle are worked out once (the muzzle at the first target in range), each answer as lineOfFire's.
class LineOfFireFrom
{
public:
	LineOfFireFrom(const BASE_OBJECT *psViewer, int weaponSlot, bool wallsBlock);
	bool operator()(const BASE_OBJECT *psTarget);
	// The same, given the ground distance from the viewer to the target as iHypotenuse takes it.
	bool operator()(const BASE_OBJECT *psTarget, int64_t dist);

	// The lowest surface of the tile a line from the muzzle starts in, kept for the tile last asked about: the ground
	// does not change while one viewer's lines are judged.
	struct FirstTileFloor
	{
		bool known = false;
		int32_t x = 0, y = 0, lowest = 0;
	};

private:
	const Vector3i &muzzle();

	const BASE_OBJECT *psViewer;
	int weaponSlot;
	bool wallsBlock;
	const WEAPON_STATS *psStats = nullptr;
	int64_t range = 0;
	bool direct = false;
	bool haveMuzzle = false;
	Vector3i origin{};
	FirstTileFloor firstTile;
};
