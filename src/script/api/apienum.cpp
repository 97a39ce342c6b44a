// Script API lists and counts of game objects. Nothing here changes the game.
#include "script/api/apienum.h"

#include "lib/framework/trig.h"
#include "script/api/scriptcheck.h"
#include "src/control/gameloopstate.h"
#include "src/objects/gamesettings.h"
#include "src/objects/unitcounts.h"
#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/map/objectgrid.h"
#include "src/objects/missionlists.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/structure/structuredef.h"

#include <algorithm>

namespace vxapi
{
namespace
{
// The structure type value that stands for every type.
constexpr int ANY_STRUCTURE_TYPE = NUM_DIFF_BUILDINGS;

// Visibility is kept per player, with 0 meaning not seen. The value indexes the array directly, so
// callers must first check that it is a player number or ALL_PLAYERS.
bool seenBy(const BASE_OBJECT *psObj, int looking)
{
	return looking == ALL_PLAYERS || psObj->visible[looking] != 0;
}

// A caller outside the player range is allied with nobody, which also keeps it from indexing the
// table. The first argument is not checked and must be a valid player.
bool alliedWithCaller(int player, int caller)
{
	return caller >= 0 && caller < MAX_PLAYERS && alliances[player][caller] == ALLIANCE_FORMED;
}

// The kinds a requested unit kind also stands for.
bool droidKindMatches(int wanted, DROID_TYPE actual)
{
	if (wanted == DROID_ANY || wanted == actual)
	{
		return true;
	}
	// The widening goes one way: asking for DROID_CONSTRUCT also yields DROID_CYB_CONSTRUCT, but
	// asking for DROID_CYB_CONSTRUCT yields only that. DROID_CYB_SUPER answers to both
	// DROID_WEAPON and DROID_CYBORG, though those two do not match each other.
	switch (wanted)
	{
	case DROID_WEAPON:
	case DROID_CYBORG:
		return actual == DROID_CYB_SUPER;
	case DROID_CONSTRUCT:
		return actual == DROID_CYB_CONSTRUCT;
	case DROID_REPAIR:
		return actual == DROID_CYB_REPAIR;
	default:
		return false;
	}
}

// Shared by the on-map and off-world listings, which differ only in the lists they pass. The array
// must be indexed by player. Without a player the script's own is used, and without a looking
// player visibility is ignored.
std::vector<const STRUCTURE *> _enumStruct_fromList(const execution_context &context, std::optional<int> optPlayer,
                                                    const std::optional<STRUCTURE_TYPE_or_statsName_string> &kind,
                                                    std::optional<int> looking, const StructureList *lists)
{
	const int player = (optPlayer.has_value() ? *optPlayer : context.player());
	const int playerFilter = looking.value_or(ALL_PLAYERS);
	int type = ANY_STRUCTURE_TYPE;
	std::string statsId;
	if (kind.has_value())
	{
		// A request carries either a stats name or a type, so one of the two filters below always
		// stays at its match-everything value.
		if (kind->isStatsName)
		{
			statsId = kind->statsName;
		}
		else
		{
			type = kind->type;
		}
	}
	std::vector<const STRUCTURE *> matches;
	// Both checks precede the loop because the player indexes the lists and the filter indexes
	// each object's visibility. On failure the still empty result is returned.
	SCRIPT_CHECK_PLAYER(context, matches);
	SCRIPT_CHECK(context, (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS, matches,
	             "Player filter index out of range: %d", playerFilter);
	for (const STRUCTURE *psStruct : lists[player])
	{
		// The missing-type test must stay ahead of the lines below, which read through
		// pStructureType.
		if (!seenBy(psStruct, playerFilter) || psStruct->died != 0 || !psStruct->pStructureType)
		{
			continue;
		}
		if (type != ANY_STRUCTURE_TYPE && type != psStruct->pStructureType->type)
		{
			continue;
		}
		if (statsId.empty() || statsId == psStruct->pStructureType->id)
		{
			matches.push_back(psStruct);
		}
	}
	return matches;
}

// Sums a per-player count over all players that the filter accepts. A plain player number accepts
// just that one, so the same loop serves single players, ALLIES, ENEMIES and ALL_PLAYERS.
int countForFilter(int filter, int caller, const std::function<int(int)> &countOf)
{
	int total = 0;
	for (int p = 0; p < MAX_PLAYERS; ++p)
	{
		if (playerMatchesFilter(p, filter, caller))
		{
			total += countOf(p);
		}
	}
	return total;
}
} // namespace

// Filter is either a player number or one of the special values. The caller matters only for
// ALLIES and ENEMIES.
bool playerMatchesFilter(int player, int filter, int caller)
{
	switch (filter)
	{
	case ALL_PLAYERS:
		return true;
	case ALLIES:
		return alliedWithCaller(player, caller);
	case ENEMIES:
		// Everyone without a formed alliance counts as an enemy. For a caller outside the player
		// range that means every player, while ALLIES matches none.
		return !alliedWithCaller(player, caller);
	default:
		return player == filter;
	}
}

std::vector<const STRUCTURE *> enumStruct(const execution_context &context, std::optional<int> player,
                                          std::optional<STRUCTURE_TYPE_or_statsName_string> kind,
                                          std::optional<int> looking)
{
	return _enumStruct_fromList(context, player, kind, looking, apsStructLists);
}

std::vector<const STRUCTURE *> enumStructOffWorld(const execution_context &context, std::optional<int> player,
                                                  std::optional<STRUCTURE_TYPE_or_statsName_string> kind,
                                                  std::optional<int> looking)
{
	return _enumStruct_fromList(context, player, kind, looking, mission.apsStructLists);
}

std::vector<const DROID *> enumDroid(const execution_context &context, std::optional<int> optPlayer,
                                     std::optional<int> droidType, std::optional<int> looking)
{
	const int player = (optPlayer.has_value() ? *optPlayer : context.player());
	const int kind = droidType.value_or(DROID_ANY);
	const int playerFilter = looking.value_or(ALL_PLAYERS);
	std::vector<const DROID *> matches;
	SCRIPT_CHECK_PLAYER(context, matches);
	SCRIPT_CHECK(context, (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS, matches,
	             "Player filter index out of range: %d", playerFilter);
	for (const DROID *psDroid : apsDroidLists[player])
	{
		// Dead droids can still be in the list, so they are skipped here.
		if (seenBy(psDroid, playerFilter) && psDroid->died == 0 && droidKindMatches(kind, psDroid->droidType))
		{
			matches.push_back(psDroid);
		}
	}
	return matches;
}

// The player filter concerns sight, not ownership: it keeps the features that player can see.
std::vector<const FEATURE *> enumFeature(const execution_context &context, int playerFilter,
                                         std::optional<std::string> statsId)
{
	const std::string wanted = statsId.value_or(std::string());
	std::vector<const FEATURE *> matches;
	SCRIPT_CHECK(context, (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS, matches,
	             "Player filter index out of range: %d", playerFilter);
	for (const FEATURE *psFeature : apsFeatures)
	{
		if (seenBy(psFeature, playerFilter) && psFeature->died == 0 &&
		    (wanted.empty() || (psFeature->psStats && psFeature->psStats->id == wanted)))
		{
			matches.push_back(psFeature);
		}
	}
	return matches;
}

std::vector<scr_position> enumBlips(const execution_context &context, int player)
{
	std::vector<scr_position> matches;
	SCRIPT_CHECK_PLAYER(context, matches);
	for (const BASE_OBJECT *psObj : apsSensorObjects)
	{
		// A blip is a partly visible object: 0 means unseen and UINT8_MAX fully seen, so only the
		// values 1 to 254 qualify.
		if (psObj->visible[player] != 0 && psObj->visible[player] != UINT8_MAX)
		{
			// The shift turns world units into tile coordinates and drops the place within the
			// tile, so two blips on one tile give equal positions.
			matches.push_back({psObj->pos.x >> TILE_SHIFT, psObj->pos.y >> TILE_SHIFT});
		}
	}
	return matches;
}

std::list<const MAP_GATEWAY *> enumGateways(const execution_context &)
{
	std::list<const MAP_GATEWAY *> gateways;
	for (const MAP_GATEWAY &gateway : gwGatewayList())
	{
		// Stores the addresses of the gateway entries, not copies, so the result must not outlive
		// them.
		gateways.push_back(&gateway);
	}
	return gateways;
}

// Takes centre and range in tiles. By default it reports objects of all players, but only those
// the calling player can see.
std::vector<const BASE_OBJECT *> enumRange(const execution_context &context, int x, int y, int range,
                                           std::optional<int> filter, std::optional<bool> seen)
{
	const int playerFilter = filter.value_or(ALL_PLAYERS);
	const bool onlySeen = seen.value_or(true);
	std::vector<const BASE_OBJECT *> matches;
	SCRIPT_CHECK(context,
	             (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS ||
	                 playerFilter == ALLIES || playerFilter == ENEMIES,
	             matches, "Filter player index out of range: %d", playerFilter);
	const int caller = context.player();
	// A centre off the map is pulled to its edge: x = -5 becomes 0, and anything beyond mapWidth
	// becomes mapWidth. A negative range counts as 0.
	const int32_t worldX = world_coord(std::clamp(x, 0, mapWidth));
	const int32_t worldY = world_coord(std::clamp(y, 0, mapHeight));
	const uint32_t radius = static_cast<uint32_t>(world_coord(std::max(range, 0)));
	// The grid reuses its answer buffer; keep our own copy, allocated once, in case a lookup below asks again.
	static GridList found;
	found = gridObjectsInRadius(worldX, worldY, radius);
	for (const BASE_OBJECT *psObj : found)
	{
		// A caller outside the player range sees nothing, so it gets an empty list unless it
		// passes false for seen.
		if (onlySeen && (caller < 0 || caller >= MAX_PLAYERS || psObj->visible[caller] == 0))
		{
			continue;
		}
		if (psObj->died != 0)
		{
			continue;
		}
		// Features belong to nobody's alliance.
		const bool feature = psObj->type == OBJ_FEATURE;
		// Without this test ENEMIES would let features in, as their owner has no alliance with the
		// caller. Testing it first also means the alliance table is never indexed with a feature's
		// player. A plain player number still compares against the feature's own.
		if ((feature && (playerFilter == ALLIES || playerFilter == ENEMIES)) ||
		    !playerMatchesFilter(psObj->player, playerFilter, caller))
		{
			continue;
		}
		matches.push_back(psObj);
	}
	return matches;
}

std::vector<const DROID *> enumCargo(const execution_context &context, const DROID *psDroid)
{
	std::vector<const DROID *> cargo;
	// The order matters, since each later check reads through the droid pointer and the loop reads
	// through its group.
	SCRIPT_CHECK(context, psDroid, cargo, "No valid droid provided");
	SCRIPT_CHECK(context, psDroid->isTransporter(), cargo, "Wrong droid type (expecting: transporter)");
	SCRIPT_CHECK(context, psDroid->psGroup, cargo, "Droid is not assigned to a group");
	for (const DROID *psMember : psDroid->psGroup->psList)
	{
		// The transporter can be a member of its own group and is not cargo.
		if (psMember != psDroid)
		{
			cargo.push_back(psMember);
		}
	}
	return cargo;
}

int distBetweenTwoPoints(const execution_context &, int x1, int y1, int x2, int y2)
{
	// Differences of two ints need 64 bits before squaring.
	const int64_t dx = int64_t(x1) - x2;
	const int64_t dy = int64_t(y1) - y2;
	// Taking magnitudes lets the squaring be done unsigned, where even the largest difference of
	// two ints, 4294967295, has a square that fits in 64 bits. From (0, 0) to (3, 4) the result is
	// the root of 9 + 16, which is 5, in the same units as the input.
	const uint64_t ax = static_cast<uint64_t>(dx < 0 ? -dx : dx);
	const uint64_t ay = static_cast<uint64_t>(dy < 0 ? -dy : dy);
	return static_cast<int>(i64Sqrt(ax * ax + ay * ay));
}

// Counts from per-player tallies instead of walking the droid lists, so neither sight nor the kind
// widening of enumDroid applies. Without a filter it counts the calling player's droids. A
// rejected argument gives -1, which no genuine count can be confused with.
int countDroid(const execution_context &context, std::optional<int> optType, std::optional<int> filter)
{
	const int droidType = optType.value_or(DROID_ANY);
	const int playerFilter = (filter.has_value() ? *filter : context.player());
	SCRIPT_CHECK(context, droidType <= DROID_ANY, -1, "Bad droid type parameter");
	SCRIPT_CHECK(context,
	             (playerFilter >= 0 && playerFilter < MAX_PLAYERS) || playerFilter == ALL_PLAYERS ||
	                 playerFilter == ALLIES || playerFilter == ENEMIES,
	             -1, "Player index out of range: %d", playerFilter);
	return countForFilter(playerFilter, context.player(),
	                      [droidType](int p)
	                      {
		                      const unsigned player = static_cast<unsigned>(p);
		                      switch (droidType)
		                      {
		                      case DROID_ANY:
			                      return static_cast<int>(getNumDroids(player));
		                      case DROID_CONSTRUCT:
			                      return static_cast<int>(getNumConstructorDroids(player));
		                      case DROID_COMMAND:
			                      return static_cast<int>(getNumCommandDroids(player));
		                      // Only the three kinds above have a tally; any other that passes the
		                      // check counts as 0.
		                      default:
			                      return 0;
		                      }
	                      });
}
} // namespace vxapi
