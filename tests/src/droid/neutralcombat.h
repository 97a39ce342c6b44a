// Combat tables that change nothing, and a body model that gives every unit a height, for fixtures that fight.
#pragma once

#include "lib/ivis_opengl/imd.h"
#include "stats/propulsiontypes.h"
#include "stats/stats.h"

#include <algorithm>
#include <iterator>

inline void useNeutralCombatTables()
{
	for (auto &row : weaponModifiers)
	{
		std::fill(std::begin(row), std::end(row), 100);
	}
	for (auto &row : weaponBodyModifiers)
	{
		std::fill(std::begin(row), std::end(row), 100);
	}
	static iIMDBaseShape bodyModel{std::make_unique<iIMDShape>(), "", ""}; // units need a height to be seen and shot at
	bodyModel.boundsMax = {40, 40, 40};
	bodyModel.sphereRadius = 40;
	for (auto &body : asBodyStats)
	{
		body.pIMD = &bodyModel;
	}
}
