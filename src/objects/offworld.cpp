// Off-world: landing zones, the transporter entry and exit points, and units made straight into the off-world list.
#include "objects/offworld.h"
#include "map/objectgrid.h"

#include <algorithm>
#include <array>

#include "lib/framework/debug.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "objects/missionlists.h"
#include "objects/baseobject.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/objmem.h"
#include "objects/viewnotify.h"

namespace
{
std::array<LANDING_ZONE, MAX_NOGO_AREAS> landingZones;
uint32_t reinforceStartTime = 0;

// Halving rounds down, so corners 10 and 13 give tile 11, and the result is the lower edge of that
// tile in world units, not its middle. Expects a <= b, which setPlayerNoGoArea ensures by sorting.
uint16_t zoneCentre(uint8_t a, uint8_t b)
{
	return uint16_t((a + (b - a) / 2) * TILE_UNITS);
}

// A point strictly inside the scroll limits; one just inside the lower limit otherwise.
int32_t insideScroll(int32_t v, int32_t lo, int32_t hi, const char *function, char axis)
{
	// Both limits are exclusive. With limits 0 and 64, a v of 0, 64 or 90 is logged and becomes 1,
	// so a point past the upper limit lands at the lower end, not at the nearest edge.
	if (v > lo && v < hi)
	{
		return v;
	}
	debug(LOG_SAVE, "%s: entry point %c %i outside scroll limits %i->%i", function, axis, v, lo, hi);
	return lo + 1;
}
} // namespace

// Hands out a pointer into the fixed array, so it stays valid after resetLandingZones, and writes
// through it change the zone directly without the corner sorting done in setPlayerNoGoArea.
LANDING_ZONE *getLandingZone(int i)
{
	ASSERT_OR_RETURN(nullptr, i >= 0 && i < MAX_NOGO_AREAS, "getLandingZone out of range.");
	return &landingZones[size_t(i)];
}

uint16_t getLandingX(int iPlayer)
{
	ASSERT_OR_RETURN(0, iPlayer >= 0 && iPlayer < MAX_NOGO_AREAS, "getLandingX: player %d out of range", iPlayer);
	const LANDING_ZONE &zone = landingZones[size_t(iPlayer)];
	return zoneCentre(zone.x1, zone.x2);
}

uint16_t getLandingY(int iPlayer)
{
	ASSERT_OR_RETURN(0, iPlayer >= 0 && iPlayer < MAX_NOGO_AREAS, "getLandingY: player %d out of range", iPlayer);
	const LANDING_ZONE &zone = landingZones[size_t(iPlayer)];
	return zoneCentre(zone.y1, zone.y2);
}

void setPlayerNoGoArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t area)
{
	ASSERT_OR_RETURN(, area < MAX_NOGO_AREAS, "Bad landing zone %u", unsigned(area));
	LANDING_ZONE &zone = landingZones[area];
	// Corners may come in either order: 20 and 12 are stored as 12 and 20. withinLandingZone would
	// match nothing on an axis whose corners were swapped.
	zone.x1 = std::min(x1, x2);
	zone.x2 = std::max(x1, x2);
	zone.y1 = std::min(y1, y2);
	zone.y2 = std::max(y1, y2);
	// Only area 0 gets lights, and not when its zone touches the first column or row. The zone
	// itself is already stored by then.
	if (area != 0 || zone.x1 == 0 || zone.y1 == 0)
	{
		return;
	}
	// Nine blinking landing lights around the centre of the player's landing zone, each 16 units above the ground.
	const int cx = zoneCentre(zone.x1, zone.x2), cy = zoneCentre(zone.y1, zone.y2);
	struct Light
	{
		int dx, dy, phase;
		bool shown;
	};
	// The offsets form a pattern centred on (64, 64), not on (0, 0). The phase grows outwards: 0
	// in the middle, 1 for the four lights 64 units away on both axes, 2 for the four 128 units
	// away, such as (192, -64).
	const Light lights[] = {{64, 64, 0, true},
	                        {192, 192, 2, true},
	                        {192, -64, 2, cy != 0},
	                        {-64, 192, 2, cx != 0},
	                        {-64, -64, 2, cx - 64 >= 0 && cy - 64 >= 0},
	                        {128, 128, 1, true},
	                        {128, 0, 1, true},
	                        {0, 128, 1, true},
	                        {0, 0, 1, true}};
	for (const Light &light : lights)
	{
		if (!light.shown)
		{
			continue;
		}
		const int x = cx + light.dx, y = cy + light.dy;
		// The height goes in the middle of the position, between x and y, and is sampled under
		// each light, so the markers follow sloping ground.
		SimEffect marker({x, map_Height(x, y) + 16, y}, EFFECT_EXPLOSION, EXPLOSION_BOUNDARY_MARKER, false, nullptr, 1);
		marker.specific = light.phase;
		notifyEffect(marker);
	}
}

void resetLandingZones()
{
	landingZones.fill(LANDING_ZONE{});
}

bool withinLandingZone(uint32_t x, uint32_t y)
{
	ASSERT(x < uint32_t(mapWidth), "withinLandingZone: x coord bigger than mapWidth");
	ASSERT(y < uint32_t(mapHeight), "withinLandingZone: y coord bigger than mapHeight");
	return std::any_of(landingZones.begin(), landingZones.end(),
	                   [&](const LANDING_ZONE &zone)
	                   { return x >= zone.x1 && x <= zone.x2 && y >= zone.y1 && y <= zone.y2; });
}

void missionSetTransporterEntry(int iPlayer, int32_t x, int32_t y)
{
	ASSERT_OR_RETURN(, iPlayer >= 0 && iPlayer < MAX_PLAYERS, "missionSetTransporterEntry: player %i too high",
	                 iPlayer);
	// Each axis is corrected on its own, so a bad x does not disturb a good y.
	mission.iTranspEntryTileX[iPlayer] = uint16_t(insideScroll(x, scrollMinX, scrollMaxX, __func__, 'x'));
	mission.iTranspEntryTileY[iPlayer] = uint16_t(insideScroll(y, scrollMinY, scrollMaxY, __func__, 'y'));
}

void missionSetTransporterExit(int iPlayer, int32_t x, int32_t y)
{
	ASSERT_OR_RETURN(, iPlayer >= 0 && iPlayer < MAX_PLAYERS, "missionSetTransporterExit: player %i too high", iPlayer);
	mission.iTranspExitTileX[iPlayer] = uint16_t(insideScroll(x, scrollMinX, scrollMaxX, __func__, 'x'));
	mission.iTranspExitTileY[iPlayer] = uint16_t(insideScroll(y, scrollMinY, scrollMaxY, __func__, 'y'));
}

void missionGetTransporterEntry(int iPlayer, int32_t *pX, int32_t *pY)
{
	ASSERT_OR_RETURN(, iPlayer >= 0 && iPlayer < MAX_PLAYERS, "missionGetTransporterEntry: player %i too high",
	                 iPlayer);
	*pX = mission.iTranspEntryTileX[iPlayer];
	*pY = mission.iTranspEntryTileY[iPlayer];
}

// The exit is stored in tiles and scaled here: a stored 10 comes back as 10 * TILE_UNITS. Divide
// it again before passing it to missionSetTransporterExit.
void missionGetTransporterExit(int iPlayer, int32_t *pX, int32_t *pY)
{
	ASSERT_OR_RETURN(, iPlayer >= 0 && iPlayer < MAX_PLAYERS, "missionGetTransporterExit: player %i too high", iPlayer);
	*pX = int32_t(mission.iTranspExitTileX[iPlayer]) * TILE_UNITS;
	*pY = int32_t(mission.iTranspExitTileY[iPlayer]) * TILE_UNITS;
}

void setReinforceStartTime(uint32_t time)
{
	reinforceStartTime = time;
}

uint32_t getReinforceStartTime()
{
	return reinforceStartTime;
}

// Takes x and y in tiles. They serve only the build call, as the finished unit is moved to the
// off-map position.
DROID *buildMissionDroid(const DROID_TEMPLATE *psTempl, int32_t x, int32_t y, unsigned player)
{
	DROID *psDroid = buildDroid(psTempl, world_coord(x), world_coord(y), player, true, nullptr);
	if (psDroid == nullptr)
	{
		return nullptr;
	}
	addDroid(psDroid, mission.apsDroidLists);
	// Both coordinates are replaced before gridObjectMoved, so that the grid files the unit under
	// its final position, not the one it was built at.
	psDroid->pos.x = OFF_MAP_POS;
	psDroid->pos.y = OFF_MAP_POS;
	gridObjectMoved(psDroid);
	if (droidIsSelectable(psDroid))
	{
		psDroid->selected = true;
	}
	psDroid->died = 1; // kept in a list other than the map's
	return psDroid;
}
