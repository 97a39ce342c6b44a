// Placement rules, spacing between planned structures and the build menu's list.
#include "structure/placement.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/pathfinding.h"
#include "src/objects/multiplaystate.h"
#include "objects/controlhooks.h"
#include "objects/droidwork.h"
#include "objects/feature.h"
#include "objects/gamesettings.h"
#include "objects/missionlists.h"
#include "objects/objmem.h"
#include "objects/offworld.h"
#include "objects/viewnotify.h"
#include "stats/availability.h"
#include "stats/template.h"
#include "structure/construction.h"
#include "structure/linebuild.h"
#include "structure/structurestats.h"

namespace
{
// Two structures whose packability adds up to more than this need a free tile between them. A wall
// (1) may touch a factory (2), but two factories (2 + 2) may not touch.
constexpr int PACKABILITY_LIMIT = 3;
// Tiles kept free along each edge of the scroll area.
constexpr int32_t SCROLL_GAP = 3;

bool allied(unsigned a, unsigned b)
{
	// Both numbers are checked before they index the alliance table, so an out-of-range player is
	// simply not allied.
	return a < unsigned(MAX_PLAYERS) && b < unsigned(MAX_PLAYERS) && alliances[a][b] == ALLIANCE_FORMED;
}

BASE_OBJECT *objectOnTile(int32_t tx, int32_t ty)
{
	const TERRAIN_TILE *psTile = tileOnMap(tx, ty) ? mapTile(tx, ty) : nullptr;
	return psTile != nullptr ? psTile->psObject : nullptr;
}

// How close a neighbouring tile's occupant may come; -1 when the tile does not count.
int neighbourValue(int32_t tx, int32_t ty, unsigned player)
{
	BASE_OBJECT *psObj = objectOnTile(tx, ty);
	if (psObj == nullptr)
	{
		return 0;
	}
	// An oil resource counts like an ordinary structure, so structures of packability 2 or more
	// cannot stand right beside it. Other features never hinder spacing.
	if (psObj->type == OBJ_FEATURE)
	{
		const FEATURE_STATS *psStats = static_cast<FEATURE *>(psObj)->psStats;
		return psStats != nullptr && psStats->subType == FEAT_OIL_RESOURCE ? 2 : 0;
	}
	if (psObj->type != OBJ_STRUCTURE)
	{
		return 0;
	}
	const auto *psStruct = static_cast<STRUCTURE *>(psObj);
	// A structure that the player neither sees nor is allied with is left out of the spacing test,
	// so a refusal does not give away its presence.
	if (psStruct->pStructureType == nullptr || (psStruct->visible[player] == 0 && !allied(psStruct->player, player)))
	{
		return -1;
	}
	return structurePackability(psStruct->pStructureType->type);
}

bool moduleSiteValid(const STRUCTURE_STATS *psStats, Vector2i pos, unsigned player)
{
	// Only the tile under pos is examined, since a module goes onto an existing structure rather
	// than onto free ground.
	BASE_OBJECT *psObj = objectOnTile(map_coord(pos.x), map_coord(pos.y));
	if (psObj == nullptr || psObj->type != OBJ_STRUCTURE)
	{
		return false;
	}
	const auto *psStruct = static_cast<STRUCTURE *>(psObj);
	const STRUCTURE_TYPE base = psStruct->pStructureType != nullptr ? psStruct->pStructureType->type : REF_GENERIC;
	const bool fits = (psStats->type == REF_FACTORY_MODULE && (base == REF_FACTORY || base == REF_VTOL_FACTORY)) ||
	                  (psStats->type == REF_POWER_MODULE && base == REF_POWER_GEN) ||
	                  (psStats->type == REF_RESEARCH_MODULE && base == REF_RESEARCH);
	// The base must be finished and allied, and must still have a module to come.
	return fits && psStruct->status == STATUS_BUILT && allied(psStruct->player, player) &&
	       nextModuleToBuild(psStruct, -1) > 0;
}

// The ground rules for ordinary structures.
bool groundValid(const STRUCTURE_STATS *psStats, const StructureBounds &b, unsigned player)
{
	// Three passes follow: terrain under the footprint, spacing in the ring around it, then what
	// already occupies it. The tiles are read without a map check, so the caller must have
	// verified that the whole footprint lies on the map, as validLocation does.
	const STRUCTURE_TYPE kind = psStats->type;
	for (int32_t ty = b.map.y; ty < b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x; tx < b.map.x + b.size.x; ++tx)
		{
			const uint8_t terrain = terrainType(mapTile(tx, ty));
			if (terrain == TER_WATER || terrain == TER_CLIFFFACE || withinLandingZone(uint32_t(tx), uint32_t(ty)))
			{
				return false;
			}
			// Defences, walls, gates and repair facilities may stand on a slope of any steepness.
			// For the rest, a height difference of 50 within one tile is still accepted and 51 is
			// not.
			if (kind != REF_DEFENSE && kind != REF_WALL && kind != REF_REPAIR_FACILITY && kind != REF_GATE)
			{
				int32_t hi = 0, lo = 0;
				mapTileHeightRange(tx, ty, &hi, &lo);
				if (hi - lo > 50)
				{
					return false;
				}
			}
		}
	}
	int own = structurePackability(kind);
	// In skirmish, computer players space ordinary structures more widely: with 3 instead of 2,
	// even a neighbouring wall (3 + 1 = 4) exceeds the limit, so they keep a free tile around
	// them.
	if (own == 2 && bMultiPlayer && game.type == SKIRMISH && !isHumanPlayer(player))
	{
		own = 3;
	}
	bool connected = false;
	for (int32_t ty = b.map.y - 1; ty <= b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x - 1; tx <= b.map.x + b.size.x; ++tx)
		{
			// The loops cover the footprint plus one tile on each side, and only that outer ring
			// is tested, corners included. A diagonal neighbour therefore counts like an adjacent
			// one.
			const bool ring =
			    ty == b.map.y - 1 || ty == b.map.y + b.size.y || tx == b.map.x - 1 || tx == b.map.x + b.size.x;
			if (!ring)
			{
				continue;
			}
			const int v = neighbourValue(tx, ty, player);
			// The -1 of an uncounted tile must be dropped before the sum, as it is a marker and
			// not a packability.
			if (v >= 0 && own + v > PACKABILITY_LIMIT)
			{
				return false;
			}
			BASE_OBJECT *psObj = objectOnTile(tx, ty);
			// Only the player's own finished structures connect. An ally's structure or a building
			// site next door does not satisfy the flag tested below.
			connected = connected || (psObj != nullptr && psObj->type == OBJ_STRUCTURE && psObj->player == player &&
			                          static_cast<STRUCTURE *>(psObj)->status == STATUS_BUILT);
		}
	}
	if ((psStats->flags & STRUCTURE_FLAG_CONNECTED) != 0 && !connected)
	{
		return false;
	}
	// An occupied tile refuses the structure, with two exceptions: a structure hidden from the
	// player, and the player's own wall or gate that a defence, wall or gate takes over.
	for (int32_t ty = b.map.y; ty < b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x; tx < b.map.x + b.size.x; ++tx)
		{
			BASE_OBJECT *psObj = objectOnTile(tx, ty);
			if (psObj == nullptr)
			{
				continue;
			}
			if (psObj->type != OBJ_STRUCTURE)
			{
				return false;
			}
			const auto *psStruct = static_cast<STRUCTURE *>(psObj);
			// Skipping a hidden structure lets the placement pass, in line with the spacing test
			// above, where it is ignored as well.
			if (psStruct->visible[player] == 0 && !allied(psStruct->player, player))
			{
				continue;
			}
			const STRUCTURE_TYPE there =
			    psStruct->pStructureType != nullptr ? psStruct->pStructureType->type : REF_GENERIC;
			const bool replacesWall = (isWallType(there) || there == REF_GATE) &&
			                          (kind == REF_DEFENSE || kind == REF_WALL || kind == REF_GATE) &&
			                          psStruct->player == player;
			if (!replacesWall)
			{
				return false;
			}
		}
	}
	return true;
}
// The rules of the stats' kind.
bool kindRulesHold(const STRUCTURE_STATS *psStructStats, const StructureBounds &b, Vector2i pos, unsigned player)
{
	// Modules, derricks and demolition have rules of their own and never reach groundValid, so
	// slope, spacing and landing zone limits do not apply to them.
	switch (psStructStats->type)
	{
	case REF_FACTORY_MODULE:
	case REF_POWER_MODULE:
	case REF_RESEARCH_MODULE:
		return moduleSiteValid(psStructStats, pos, player);
	case REF_RESOURCE_EXTRACTOR:
	{
		// A derrick needs the oil resource itself on its tile. Once a structure occupies the tile
		// the test fails, because the object found there is no longer a feature.
		BASE_OBJECT *psObj = objectOnTile(map_coord(pos.x), map_coord(pos.y));
		return psObj != nullptr && psObj->type == OBJ_FEATURE && static_cast<FEATURE *>(psObj)->psStats != nullptr &&
		       static_cast<FEATURE *>(psObj)->psStats->subType == FEAT_OIL_RESOURCE;
	}
	case REF_DEMOLISH:
		return true;
	default:
		if (int(psStructStats->type) == 14 || psStructStats->type >= NUM_DIFF_BUILDINGS)
		{
			ASSERT(false, "Bad structure type %u", unsigned(psStructStats->type));
			return true;
		}
		return groundValid(psStructStats, b, player);
	}
}
} // namespace

int structurePackability(STRUCTURE_TYPE type)
{
	switch (type)
	{
	case REF_DEFENSE:
	case REF_WALL:
	case REF_CORNER_WALL:
	case REF_REARM_PAD:
	case REF_MISSILE_SILO:
	case REF_GATE:
		return 1;
	case REF_REPAIR_FACILITY:
		return 3;
	default:
		return 2;
	}
}

bool validLocation(const BASE_STATS *psStats, Vector2i pos, uint16_t direction, unsigned player, bool checkQueue)
{
	ASSERT_OR_RETURN(false, player < unsigned(MAX_PLAYERS), "player (%u) >= MAX_PLAYERS", player);
	// The bounds are in tiles, with map the first tile and map + size one past the last. The steps
	// below go from the scroll border to flags, then to droids and bare tiles, and finally to
	// structures.
	const StructureBounds b = objectStatsBounds(psStats, pos.x, pos.y, direction);
	// With a scroll area from 0 to 64, a structure two tiles wide may start at tiles 3 to 59,
	// since 59 + 2 = 61 still keeps the gap of 3.
	if (b.map.x < scrollMinX + SCROLL_GAP || b.map.x + b.size.x > scrollMaxX - SCROLL_GAP ||
	    b.map.y < scrollMinY + SCROLL_GAP || b.map.y + b.size.y > scrollMaxY - SCROLL_GAP)
	{
		return false;
	}
	// The flags are those of selectedPlayer, whichever player the placement is for. A flag
	// anywhere within the footprint refuses it.
	if (checkQueue && selectedPlayer < unsigned(MAX_PLAYERS))
	{
		for (const FLAG_POSITION *psFlag : apsFlagPositions[selectedPlayer])
		{
			ASSERT_OR_RETURN(false, psFlag->coords.x != ~0, "flag has invalid position");
			const int32_t fx = map_coord(psFlag->coords.x), fy = map_coord(psFlag->coords.y);
			if (fx >= b.map.x && fx < b.map.x + b.size.x && fy >= b.map.y && fy < b.map.y + b.size.y)
			{
				return false;
			}
		}
	}
	// Without structure or template stats this is a plain test of whether a wheeled unit could
	// stand on the first tile of the bounds.
	if (psStats == nullptr || (!psStats->hasType(STAT_STRUCTURE) && !psStats->hasType(STAT_TEMPLATE)))
	{
		return !fpathIsTileBlocking(b.map.x, b.map.y, PROPULSION_TYPE_WHEELED);
	}
	if (psStats->hasType(STAT_TEMPLATE))
	{
		// A template is tested with its own propulsion, so a tile closed to wheels may still be
		// open to it. Wheels stand in when it has no propulsion stats.
		const PROPULSION_STATS *psProp = static_cast<const DROID_TEMPLATE *>(psStats)->getPropulsionStats();
		return !fpathIsTileBlocking(b.map.x, b.map.y,
		                            psProp != nullptr ? psProp->propulsionType : PROPULSION_TYPE_WHEELED);
	}
	const auto *psStructStats = static_cast<const STRUCTURE_STATS *>(psStats);
	// The complete footprint must pass here before kindRulesHold, whose ground rules read each
	// tile without checking that it is on the map.
	for (int32_t ty = b.map.y; ty < b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x; tx < b.map.x + b.size.x; ++tx)
		{
			if (!tileOnMap(tx, ty))
			{
				return false;
			}
			// Outside multiplayer every tile must have been explored by the player, unless debug
			// mappings are allowed. Each player has one bit in tileExploredBits.
			if (!bMultiPlayer && !control::debugMappingsAllowed() &&
			    (mapTile(tx, ty)->tileExploredBits & (1u << player)) == 0)
			{
				return false;
			}
		}
	}
	if (!kindRulesHold(psStructStats, b, pos, player))
	{
		return false;
	}
	// Spacing to queued builds comes last and applies only to the selected player.
	return !(player == selectedPlayer && checkQueue && queuedBuildTooClose(psStructStats, pos, direction));
}

bool blueprintsConflict(const STRUCTURE_STATS *a, Vector2i posA, uint16_t dirA, const STRUCTURE_STATS *b, Vector2i posB,
                        uint16_t dirB)
{
	// A blueprint compared with itself is no conflict, so a caller may test it against a list that
	// already contains it.
	if (a == b && posA == posB && dirA == dirB)
	{
		return false;
	}
	const int packA = structurePackability(a->type);
	const int packB = structurePackability(b->type);
	const StructureBounds ba = structureStatsBounds(a, posA.x, posA.y, dirA);
	const StructureBounds bb = structureStatsBounds(b, posB.x, posB.y, dirB);
	// On each axis the value is the number of free tiles between the two, 0 when their edges touch
	// and negative when their spans overlap. A covering x 0 to 1 and B starting at 3 give 3 - 2 =
	// 1.
	const int32_t gapX = std::max(ba.map.x - (bb.map.x + bb.size.x), bb.map.x - (ba.map.x + ba.size.x));
	const int32_t gapY = std::max(ba.map.y - (bb.map.y + bb.size.y), bb.map.y - (ba.map.y + ba.size.y));
	// Rectangles overlap only when both axes do, so the larger value decides.
	const int32_t gap = std::max(gapX, gapY);
	// Two factories (2 + 2) need a gap of at least 1, which also forbids touching at the corners.
	// A wall and a factory (1 + 2) may touch but not overlap.
	return packA + packB > PACKABILITY_LIMIT ? gap < 1 : gap < 0;
}

std::vector<STRUCTURE_STATS *> fillStructureList(unsigned player, unsigned limit, bool showFavorites)
{
	std::vector<STRUCTURE_STATS *> list;
	ASSERT_OR_RETURN(list, player < unsigned(MAX_PLAYERS), "_selectedPlayer = %u", player);
	// Modules already fitted, summed from the capacity of finished structures. Off world the sums
	// stay 0, as the scan is skipped.
	int8_t factoryModules = 0, powerModules = 0, researchModules = 0;
	if (!missionIsOffworld())
	{
		for (const STRUCTURE *psStruct : apsStructLists[player])
		{
			if (psStruct->status != STATUS_BUILT || psStruct->pStructureType == nullptr)
			{
				continue;
			}
			switch (psStruct->pStructureType->type)
			{
			case REF_FACTORY:
			case REF_VTOL_FACTORY:
				factoryModules = int8_t(factoryModules + psStruct->capacity);
				break;
			case REF_POWER_GEN:
				powerModules = int8_t(powerModules + psStruct->capacity);
				break;
			case REF_RESEARCH:
				researchModules = int8_t(researchModules + psStruct->capacity);
				break;
			default:
				break;
			}
		}
	}
	const bool showObsolete = showObsoleteItems();
	auto availabilityOf = [&](size_t i) -> uint8_t
	{
		// Without an availability table or an entry for the index, the result is 0 instead of a
		// read out of range.
		return i < structureAvailabilityCount && structureAvailability[player] != nullptr
		           ? structureAvailability[player][i]
		           : 0;
	};
	auto offered = [&](size_t i)
	{
		const uint8_t availability = availabilityOf(i);
		return availability == ITEM_AVAILABLE || (availability == ITEM_SUPERSEDED && showObsolete);
	};
	int8_t count[NUM_DIFF_BUILDINGS] = {}, lim[NUM_DIFF_BUILDINGS] = {};
	// The figures are kept by kind, not by stats entry: where several offered stats share a kind,
	// the last one stands. A kind that is not offered stays at 0, which also hides the modules
	// that depend on it.
	for (size_t i = 0; i < asStructureStats.size(); ++i)
	{
		const STRUCTURE_STATS &stats = asStructureStats[i];
		if (offered(i))
		{
			count[stats.type] = int8_t(stats.curCount[player]);
			lim[stats.type] = int8_t(stats.upgrade[player].limit);
		}
	}
	debug(LOG_NEVER, "structures: RL %i/%i (%i), F %i/%i (%i), VF %i/%i, PG %i/%i (%i)", count[REF_RESEARCH],
	      lim[REF_RESEARCH], researchModules, count[REF_FACTORY], lim[REF_FACTORY], factoryModules,
	      count[REF_VTOL_FACTORY], lim[REF_VTOL_FACTORY], count[REF_POWER_GEN], lim[REF_POWER_GEN], powerModules);
	for (size_t i = 0; i < asStructureStats.size() && list.size() < limit; ++i)
	{
		STRUCTURE_STATS &stats = asStructureStats[i];
		// Entries at their structure limit are dropped, so a limit of 0 removes one entirely.
		if (!offered(i) || uint32_t(stats.curCount[player]) >= stats.upgrade[player].limit)
		{
			continue;
		}
		const STRUCTURE_TYPE kind = stats.type;
		// Corner walls are never offered as an item of their own, and demolition is left out
		// during the tutorial.
		if (kind == REF_CORNER_WALL || (kind == REF_DEMOLISH && bInTutorial))
		{
			continue;
		}
		if (missionIsOffworld() &&
		    (kind == REF_HQ || kind == REF_FACTORY || kind == REF_POWER_GEN || kind == REF_RESOURCE_EXTRACTOR ||
		     kind == REF_RESEARCH || kind == REF_COMMAND_RELAY || kind == REF_CYBORG_FACTORY ||
		     kind == REF_VTOL_FACTORY))
		{
			continue;
		}
		// Each permitted factory has room for two modules: limits of 5 factories and 5 VTOL
		// factories allow 20 in all. At least one ordinary factory must exist, as VTOL factories
		// alone do not bring up the module.
		if (kind == REF_FACTORY_MODULE &&
		    !(factoryModules < 2 * (lim[REF_FACTORY] + lim[REF_VTOL_FACTORY]) && count[REF_FACTORY] != 0))
		{
			continue;
		}
		// Generators take one module each, so their limit is also the module limit; research
		// facilities below follow the same rule.
		if (kind == REF_POWER_MODULE && !(powerModules < lim[REF_POWER_GEN] && count[REF_POWER_GEN] != 0))
		{
			continue;
		}
		if (kind == REF_RESEARCH_MODULE && !(researchModules < lim[REF_RESEARCH] && count[REF_RESEARCH] != 0))
		{
			continue;
		}
		if (showFavorites && !stats.isFavorite)
		{
			continue;
		}
		debug(LOG_NEVER, "adding %s (%x)", stats.name.c_str(), unsigned(availabilityOf(i)));
		// The list points at the entries of asStructureStats itself, so it must not outlive them
		// or a reload of the stats.
		list.push_back(&stats);
	}
	return list;
}
