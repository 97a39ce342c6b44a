// Tile light levels: a reset from illumination, reveal-all and what the selected player has explored.
#include "src/scene/tilelevels.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/input/keybind.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"
#include "src/structure/structurequeries.h"

#include <algorithm>

// Writes a display level into the map's own tiles, first in one go and then in small steps per
// frame. The reset gives explored tiles their full illumination and, under reveal-all, the others
// a quarter of it up to 45; the step then moves levels towards a target.
void avResetTileLevels()
{
	if (!psMapTiles)
	{
		return;
	}
	const bool knowsTiles = selectedPlayer < MAX_PLAYERS;
	for (size_t i = 0, n = static_cast<size_t>(mapWidth) * mapHeight; i < n; ++i)
	{
		TERRAIN_TILE &tile = psMapTiles[i];
		tile.level = revealAllEnabled() ? std::min(45.f, tile.illumination * 0.25f) : 0.f;
		if (godMode || (knowsTiles && (tile.tileExploredBits & (1u << selectedPlayer))))
		{
			tile.level = tile.illumination;
		}
	}
}

void avStepTileLevels()
{
	if (!psMapTiles)
		return;
	const float step = float(deltaGraphicsTime) / 1000.f * 100.f;
	const bool realPlayer = selectedPlayer < MAX_PLAYER_SLOTS;
	const uint32_t allies = realPlayer ? uint32_t(alliancebits[selectedPlayer]) : 0u;
	const uint32_t satuplinkbits = satelliteUplinkBits();
	for (size_t i = 0, n = static_cast<size_t>(mapWidth) * mapHeight; i < n; ++i)
	{
		TERRAIN_TILE &tile = psMapTiles[i];
		const bool explored = selectedPlayer < MAX_PLAYERS && (tile.tileExploredBits & (1u << selectedPlayer));
		// Unexplored tiles at 45 or below are left alone, so the dim reveal-all levels from the
		// reset do not creep up.
		if (!(tile.level > 45.f) && !explored)
			continue;
		float target = tile.illumination;
		if (!godMode && (allies & (uint32_t(tile.sensorBits) | uint32_t(satuplinkbits))) == 0)
			target /= 2.f;
		// The clamp stops a step from passing the target and flickering around it; a 16 ms frame
		// moves 1.6.
		if (tile.level > target)
			tile.level = std::max(target, tile.level - step);
		else if (tile.level < target)
			tile.level = std::min(target, tile.level + step);
	}
}

unsigned objectLightLevel(const BASE_OBJECT *psObj, unsigned base)
{
	// Multiplied before dividing, or the whole-number division would lose the fraction.
	const unsigned level = base * psObj->visibleForLocalDisplay() / 255;
	return std::max(level, base / 8);
}

bool shutdownTileLevels()
{
	return true;
}
