// Tile light levels: a reset from illumination, reveal-all and what the selected player has explored.
#include "src/scene/tilelevels.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "src/input/keybind.h"
#include "src/map/mapgrid.h"
#include "src/objects/baseobject.h"

#include <algorithm>

namespace
{
bool revealAll = true;
}

bool revealAllEnabled()
{
	return revealAll;
}

void setRevealStatus(bool on)
{
	debug(LOG_FOG, "avSetRevealStatus: Setting reveal to %s", on ? "ON" : "OFF");
	revealAll = on;
}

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
		tile.level = revealAll ? std::min(45.f, tile.illumination * 0.25f) : 0.f;
		if (godMode || (knowsTiles && (tile.tileExploredBits & (1u << selectedPlayer))))
		{
			tile.level = tile.illumination;
		}
	}
}
