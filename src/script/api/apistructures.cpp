// Script API structure placement, availability and limits. pickStructLocation is the computer players' search for
// a building site.
#include "script/api/apistructures.h"

#include "script/api/scriptcheck.h"
#include "src/stats/availability.h"
#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/map/pathfinding.h"
#include "src/multiplay/limits.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/structure/construction.h"
#include "src/structure/placement.h"
#include "src/structure/structurestats.h"

#include <cmath>

namespace vxapi
{
namespace
{
// Answers script questions about buildings and changes the per-player tables behind them. Most
// operations follow one path: turn the stats name into an index, check index and player, then
// touch the table entry, so a bad name or slot ends the call before an array is read. Availability
// lives in structureAvailability and is reached through a helper that returns null for a missing
// entry, while limits and counts live in asStructureStats. The site search joins reachability,
// placement rules and a count of blocked sides; placing a structure or feature directly skips that
// search.
uint8_t *structureAvailabilityEntry(int player, int structureIndex)
{
	// The player is tested before it indexes the table, and a player without a table is caught
	// here too. A negative structure index becomes a huge size_t in the cast, so the single
	// comparison rejects both ends.
	if (player < 0 || player >= MAX_PLAYERS || !structureAvailability[player] ||
	    static_cast<size_t>(structureIndex) >= structureAvailabilityCount)
	{
		return nullptr;
	}
	return &structureAvailability[player][structureIndex];
}

// The number of sides of the ring around the footprint that hold a tile blocking the propulsion, or -1 when the
// footprint (extended by one tile to the right and below) touches a gateway.
int blockedSides(int x, int y, int w, int b, PROPULSION_TYPE propulsion)
{
	for (const MAP_GATEWAY &gateway : gwGatewayList())
	{
		// A gateway's two ends may be stored in either order, so they are sorted before the
		// overlap test.
		const int gx1 = std::min(gateway.x1, gateway.x2), gx2 = std::max(gateway.x1, gateway.x2);
		const int gy1 = std::min(gateway.y1, gateway.y2), gy2 = std::max(gateway.y1, gateway.y2);
		// The bounds are inclusive, which gives the extra tile on the right and below. With x = 10
		// and w = 2 the footprint covers columns 10 and 11, yet a gateway in column 12 still
		// rejects the site, while one in column 9 does not.
		if (gx1 <= x + w && gx2 >= x && gy1 <= y + b && gy2 >= y)
		{
			return -1;
		}
	}
	const auto rowBlocked = [&](int row)
	{
		// Rows include the corners of the ring and columns leave them out, so a blocked corner
		// tile counts for one side, not two.
		for (int i = x - 1; i <= x + w; ++i)
		{
			if (fpathIsTileBlocking(i, row, propulsion))
			{
				return true;
			}
		}
		return false;
	};
	const auto columnBlocked = [&](int column)
	{
		for (int j = y; j <= y + b - 1; ++j)
		{
			if (fpathIsTileBlocking(column, j, propulsion))
			{
				return true;
			}
		}
		return false;
	};
	// The sum runs from 0 to 4. However many tiles block a side, it adds one: a wall along the
	// whole top plus one blocked tile on the left gives 2.
	return int(rowBlocked(y - 1)) + int(rowBlocked(y + b)) + int(columnBlocked(x - 1)) + int(columnBlocked(x + w));
}

uint16_t placementAngleFromDegrees(std::optional<float> degrees)
{
	// Converting NaN, infinity or a value too large for int64_t to an integer is undefined, so
	// such angles fall back to 0 before the cast.
	if (!degrees.has_value() || !std::isfinite(*degrees) || std::fabs(*degrees) > 1e6f)
	{
		return 0;
	}
	// A full turn is 65536 units, so 90 degrees gives 16384. The mask wraps negative angles and
	// extra turns: -90 gives -16384, which becomes 49152.
	return static_cast<uint16_t>(static_cast<int64_t>(static_cast<double>(*degrees) * 8192.0 / 45.0) & 0xffff);
}
} // namespace

// Tries the start tile, then square rings of growing radius around it, and returns the first site
// accepted. Candidates are the top left tile of the footprint, but the result is its middle tile.
std::optional<scr_position> pickStructLocation(const execution_context &context, const DROID *psDroid,
                                               const std::string &statsName, int startX, int startY,
                                               std::optional<int> maxBlockingTilesArg)
{
	SCRIPT_CHECK(context, psDroid, std::nullopt, "No valid droid provided");
	// The site is judged for the droid's owner, which need not be the calling script's player.
	const int player = psDroid->player;
	SCRIPT_CHECK_PLAYER(context, std::nullopt);
	const int structureIndex = structStatsIndexByName(statsName.c_str());
	const int numStructureStats = static_cast<int>(asStructureStats.size());
	SCRIPT_CHECK(context, structureIndex >= 0 && structureIndex < numStructureStats, std::nullopt,
	             "Structure %s not found", statsName.c_str());
	STRUCTURE_STATS *psStat = &asStructureStats[static_cast<size_t>(structureIndex)];
	SCRIPT_CHECK(context, startX >= 0 && startX < mapWidth && startY >= 0 && startY < mapHeight, std::nullopt,
	             "Bad position (%d, %d)", startX, startY);
	// Compared with the number of blocked sides, so the useful range is 0 to 4. Absent means 0,
	// where no side may be blocked; -1 lifts the limit, though a site touching a gateway is still
	// refused.
	const int maxBlockingTiles = maxBlockingTilesArg.value_or(0);
	const int w = psStat->baseWidth;
	const int b = psStat->baseBreadth;
	const PROPULSION_STATS *psPropulsion = psDroid->getPropulsionStats();
	const PROPULSION_TYPE propulsion = psPropulsion ? psPropulsion->propulsionType : PROPULSION_TYPE_WHEELED;

	const auto accepted = [&](int cx, int cy)
	{
		// The map test comes first because the rings run past the map edges and the later checks
		// need a real tile. The droid must be able to reach the top left tile, while validLocation
		// gets the footprint's centre: a width of 3 at tile 10 is centred at 11.5 tiles.
		if (!tileOnMap(cx, cy) ||
		    !fpathCheck(psDroid->pos, Vector3i{world_coord(cx), world_coord(cy), 0}, propulsion) ||
		    !validLocation(psStat, Vector2i{world_coord(cx) + w * TILE_UNITS / 2, world_coord(cy) + b * TILE_UNITS / 2},
		                   0, static_cast<unsigned>(player), false))
		{
			return false;
		}
		const int sides = blockedSides(cx, cy, w, b, propulsion);
		return sides >= 0 && (maxBlockingTiles == -1 || sides <= maxBlockingTiles);
	};
	// Integer division picks the middle tile: from cx = 10, a width of 3 gives 11, and so does a
	// width of 2.
	const auto found = [&](int cx, int cy) { return scr_position{cx + w / 2, cy + b / 2}; };

	if (accepted(startX, startY))
	{
		return found(startX, startY);
	}
	// Each ring is walked clockwise from its top left corner in four runs that stop short of the
	// next corner, so no tile is tried twice. Ring 1 around (10, 10) visits 8 tiles, starting at
	// (9, 9) and ending at (9, 10). The search gives up after radius 29.
	for (int r = 1; r < 30; ++r)
	{
		const int top = startY - r, bottom = startY + r, left = startX - r, right = startX + r;
		if (top >= 0)
		{
			for (int x = left; x < right; ++x)
			{
				if (accepted(x, top))
				{
					return found(x, top);
				}
			}
		}
		for (int y = top; y < bottom; ++y)
		{
			if (accepted(right, y))
			{
				return found(right, y);
			}
		}
		for (int x = right; x > left; --x)
		{
			if (accepted(x, bottom))
			{
				return found(x, bottom);
			}
		}
		if (left >= 0)
		{
			for (int y = bottom; y > top; --y)
			{
				if (accepted(left, y))
				{
					return found(left, y);
				}
			}
		}
	}
	debug(LOG_SCRIPT, "Did not find valid positioning for %s", psStat->name.c_str());
	return std::nullopt;
}

bool structureCanFit(const execution_context &context, const std::string &statsName, int x, int y,
                     std::optional<float> direction)
{
	// There is no player argument here: the placement is judged for the calling script's own
	// player.
	const int player = context.player();
	SCRIPT_CHECK_PLAYER(context, false);
	const int structureIndex = structStatsIndexByName(statsName.c_str());
	const int numStructureStats = static_cast<int>(asStructureStats.size());
	SCRIPT_CHECK(context, structureIndex >= 0 && structureIndex < numStructureStats, false, "Structure %s not found",
	             statsName.c_str());
	const STRUCTURE_STATS *psStat = &asStructureStats[static_cast<size_t>(structureIndex)];
	// A tile off the map is an ordinary "no", not a script error.
	if (!tileOnMap(x, y))
	{
		return false;
	}
	// The position passed on is that of the tile itself, without the half-footprint shift that
	// pickStructLocation adds.
	return validLocation(psStat, Vector2i{world_coord(x), world_coord(y)}, placementAngleFromDegrees(direction),
	                     static_cast<unsigned>(player), false);
}

bool isStructureAvailable(const execution_context &context, const std::string &statsName, std::optional<int> optPlayer)
{
	const int structureIndex = structStatsIndexByName(statsName.c_str());
	const int numStructureStats = static_cast<int>(asStructureStats.size());
	SCRIPT_CHECK(context, structureIndex >= 0 && structureIndex < numStructureStats, false, "Structure %s not found",
	             statsName.c_str());
	const int player = playerOr(context, optPlayer);
	// Outside the slots the per-player tables would be read past their end.
	SCRIPT_CHECK_PLAYER(context, false);
	// A missing entry counts as not available, and a superseded structure can still be built. A
	// negative count is raised to 0 first, since as unsigned it would look like a huge number over
	// the limit. With a limit of 5, a count of 4 passes and 5 does not.
	const uint8_t *entry = structureAvailabilityEntry(player, structureIndex);
	const STRUCTURE_STATS &stats = asStructureStats[static_cast<size_t>(structureIndex)];
	return entry && (*entry == ITEM_AVAILABLE || *entry == ITEM_SUPERSEDED) &&
	       static_cast<uint32_t>(std::max(stats.curCount[player], 0)) < stats.upgrade[player].limit;
}

void enableStructure(const execution_context &context, const std::string &statsName, std::optional<int> optPlayer)
{
	const int player = playerOr(context, optPlayer);
	SCRIPT_CHECK_PLAYER(context, );
	const int structureIndex = structStatsIndexByName(statsName.c_str());
	const int numStructureStats = static_cast<int>(asStructureStats.size());
	SCRIPT_CHECK(context, structureIndex >= 0 && structureIndex < numStructureStats, , "Structure %s not found",
	             statsName.c_str());
	// Only availability changes. A structure whose limit is 0 stays unavailable to
	// isStructureAvailable even after this call.
	if (uint8_t *entry = structureAvailabilityEntry(player, structureIndex))
	{
		*entry = ITEM_AVAILABLE;
	}
}

bool setStructureLimits(const execution_context &context, const std::string &statsName, int requestedLimit,
                        std::optional<int> optPlayer)
{
	const int player = playerOr(context, optPlayer);
	SCRIPT_CHECK_PLAYER(context, false);
	// The "lots of" value, 2^32 - 1, stands for no limit. The limit is checked as a 64-bit value, where the check
	// against it is a real comparison rather than one the compiler knows to hold for every int.
	constexpr int64_t LOTS_OF = UINT32_MAX;
	const int64_t limit = requestedLimit;
	SCRIPT_CHECK(context, limit < LOTS_OF && limit >= 0, false, "Invalid limit");
	const int structureIndex = structStatsIndexByName(statsName.c_str());
	const int numStructureStats = static_cast<int>(asStructureStats.size());
	SCRIPT_CHECK(context, structureIndex >= 0 && structureIndex < numStructureStats, false, "Structure %s not found",
	             statsName.c_str());
	// Existing structures are not touched. A limit below the current count only makes
	// isStructureAvailable answer false until the count drops under it.
	asStructureStats[static_cast<size_t>(structureIndex)].upgrade[player].limit = static_cast<uint32_t>(limit);
	return true;
}

unsigned int getStructureLimit(const execution_context &context, const std::string &statsName,
                               std::optional<int> optPlayer)
{
	const int structureIndex = structStatsIndexByName(statsName.c_str());
	const int numStructureStats = static_cast<int>(asStructureStats.size());
	SCRIPT_CHECK(context, structureIndex >= 0 && structureIndex < numStructureStats, 0, "Structure %s not found",
	             statsName.c_str());
	const int player = playerOr(context, optPlayer);
	SCRIPT_CHECK_PLAYER(context, 0);
	// A failed check above also returns 0, so the value alone does not tell an error from a limit
	// of 0.
	return asStructureStats[static_cast<size_t>(structureIndex)].upgrade[player].limit;
}

bool applyLimitSet(const execution_context &)
{
	// The leading :: is needed to reach the game's function; without it the name would find this
	// wrapper, which takes a context.
	return ::applyLimitSet();
}

const STRUCTURE *addStructure(const execution_context &context, const std::string &statsName, int player, int x, int y,
                              std::optional<int> direction)
{
	const int structureIndex = structStatsIndexByName(statsName.c_str());
	const int numStructureStats = static_cast<int>(asStructureStats.size());
	SCRIPT_CHECK(context, structureIndex >= 0 && structureIndex < numStructureStats, nullptr, "Structure %s not found",
	             statsName.c_str());
	SCRIPT_CHECK_PLAYER(context, nullptr);
	// Widened to 64 bits because the multiplication by 8192 would overflow an int from 262144
	// degrees upwards.
	const int64_t degrees = direction.value_or(0);
	const uint16_t angle = static_cast<uint16_t>((degrees * 8192 / 45) & 0xffff);
	// x and y go on as given, whereas addFeature converts its tile numbers to world units.
	STRUCTURE *psStruct = buildStructureDirNewId(&asStructureStats[static_cast<size_t>(structureIndex)], x, y, angle,
	                                             static_cast<unsigned>(player), false);
	if (psStruct)
	{
		// The structure is marked as built before the completion step runs, so it never passes
		// through a construction phase by droids.
		psStruct->status = STATUS_BUILT;
		buildingComplete(psStruct);
	}
	return psStruct;
}

const FEATURE *addFeature(const execution_context &context, const std::string &featureName, int x, int y)
{
	const int feature = featureStatsIndexById(featureName.c_str());
	// Scripts read the condition's text in their error reports, so it is written as they know it; the index is
	// known not to be negative where it meets the unsigned size.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
	SCRIPT_CHECK(context, feature >= 0 && feature < asFeatureStats.size(), nullptr, "Unknown feature name: %s",
	             featureName.c_str());
#pragma GCC diagnostic pop
	// Only features are compared, by the tile of their position; a structure on the tile is not
	// noticed by this loop.
	for (const FEATURE *psFeat : apsFeatures)
	{
		SCRIPT_CHECK(context, map_coord(psFeat->pos.x) != x || map_coord(psFeat->pos.y) != y, nullptr,
		             "Building feature on tile already occupied");
	}
	return buildFeatureNewId(&asFeatureStats[static_cast<size_t>(feature)], world_coord(x), world_coord(y), false);
}

int countStruct(const execution_context &context, const std::string &statsName, std::optional<int> filter)
{
	const int structureIndex = structStatsIndexByName(statsName.c_str());
	const int numStructureStats = static_cast<int>(asStructureStats.size());
	SCRIPT_CHECK(context, structureIndex >= 0 && structureIndex < numStructureStats, -1, "Structure %s not found",
	             statsName.c_str());
	// Without a filter the script counts its own structures. The negative group filters must be
	// let through by name below, as a plain range test would reject them.
	const int playerFilter = filter.has_value() ? *filter : context.player();
	SCRIPT_CHECK(context,
	             (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS ||
	                 playerFilter == ALLIES || playerFilter == ENEMIES,
	             -1, "Player filter index out of range: %d", playerFilter);
	const STRUCTURE_STATS &stats = asStructureStats[static_cast<size_t>(structureIndex)];
	// Only the ally and enemy filters are relative to somebody, so the caller is passed just for
	// them.
	const int caller = playerFilter == ALLIES || playerFilter == ENEMIES ? context.player() : -1;
	int total = 0;
	for (int p = 0; p < MAX_PLAYERS; ++p)
	{
		if (playerMatchesFilter(p, playerFilter, caller))
		{
			total += stats.curCount[p];
		}
	}
	return total;
}

bool structureIdle(const execution_context &context, const STRUCTURE *psStruct)
{
	SCRIPT_CHECK(context, psStruct, false, "No valid structure provided");
	return psStruct->isIdle();
}
} // namespace vxapi
