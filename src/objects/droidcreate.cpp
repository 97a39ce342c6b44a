// Every unit enters the world through reallyBuildDroid; recycling stores experience for the next unit;
// gifts recreate a unit for another player or change its owner in place.
#include <algorithm>
#include "objects/controlhooks.h"
#include "src/objects/scoreindex.h"

#include "droid/droidsteps.h"
#include "droid/formationspeed.h"
#include "droid/move.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/strres.h"
#include "lib/gamelib/gtime.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/experience.h"
#include "objects/gamerandom.h"
#include "objects/group.h"
#include "objects/missionlists.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"
#include "objects/selection.h"
#include "objects/unitstats.h"
#include "objects/viewnotify.h"
#include "stats/power.h"
#include "stats/research.h"
#include "stats/stats.h"
#include "stats/template.h"
#include "structure/structuredef.h"
#include "structure/transporter.h"

// Brings units into the world and moves them between owners. Each player has a heap of experience
// values: recycleDroid feeds it through queueRecycledExperience, and reallyBuildDroid takes the
// largest value for the next fighting unit. buildDroid either sends a message or builds at once
// through reallyBuildDroid, which makes no addDroid or adjustDroidCount call of its own;
// giftSingleDroid makes both after building. A gift either rebuilds the unit as a new object or
// keeps the object and changes its owner, so callers must go on with the returned pointer.
static std::vector<int32_t> recycledExperience[MAX_PLAYERS]; // max-heaps

int32_t storedExperienceTop(unsigned player)
{
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS, "Invalid player: %u", player);
	// In a max-heap the front is the largest value; an empty heap gives 0.
	return recycledExperience[player].empty() ? 0 : recycledExperience[player].front();
}

std::vector<int32_t> copyRecycledExperience(unsigned player)
{
	ASSERT_OR_RETURN({}, player < MAX_PLAYERS, "Invalid player: %u", player);
	// Returns a copy in heap order, where just the first value is sure to be in sorted place.
	return recycledExperience[player];
}

void queueRecycledExperience(unsigned player, int32_t experience)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	recycledExperience[player].push_back(experience);
	// push_heap needs all but the last element to form a heap already, so it must follow each
	// push_back directly. Adding 70 to {50, 20} moves 70 to the front.
	std::push_heap(recycledExperience[player].begin(), recycledExperience[player].end());
}

// The heap must not be empty, which reallyBuildDroid checks before calling. pop_heap moves the
// largest value to the back and restores the heap among the rest, so pop_back then removes the
// right one.
static int32_t takeTopExperience(unsigned player)
{
	auto &heap = recycledExperience[player];
	std::pop_heap(heap.begin(), heap.end());
	int32_t value = heap.back();
	heap.pop_back();
	return value;
}

bool droidInit()
{
	// Emptied here so that experience stored in one game doesn't reach units of the next.
	for (auto &heap : recycledExperience)
	{
		heap.clear();
	}
	moveInit();
	return true;
}

const char *droidResourceName(const char *name)
{
	return globalStringTable != nullptr ? strresGetString(globalStringTable, name) : nullptr;
}

static bool takesRecycledExperience(DROID_TYPE type)
{
	// Builders, repairers and transporters get no stored experience; other kinds, commanders
	// included, do.
	switch (type)
	{
	case DROID_CONSTRUCT:
	case DROID_TRANSPORTER:
	case DROID_REPAIR:
	case DROID_CYB_CONSTRUCT:
	case DROID_CYB_REPAIR:
	case DROID_SUPERTRANSPORTER: return false;
	default: return true;
	}
}

static bool worldOnMap(int32_t x, int32_t y)
{
	return x >= 0 && y >= 0 && x < mapWidth * TILE_UNITS && y < mapHeight * TILE_UNITS;
}

// Builds a complete unit under the given id. The steps depend on one another: the type is set
// before isTransporter is asked, the template's parts are applied before body points and model are
// looked up, and the final position is settled before it is copied to prevSpacetime.
DROID *reallyBuildDroid(const DROID_TEMPLATE *pTemplate, Vector3i pos, unsigned player, bool onMission, Rotation rot,
                        uint32_t id)
{
	// This assertion reports a bad place but doesn't stop the build, unlike the player check
	// below, whose value indexes arrays.
	ASSERT(!bMultiPlayer || worldOnMap(pos.x, pos.y), "the build locations are not on the map");
	ASSERT_OR_RETURN(nullptr, player < MAX_PLAYERS, "Invalid player: %u", player);

	DROID &droid = droidStorage().emplace(id, player);
	droidSetName(&droid, pTemplate->name.empty() ? "" : _(pTemplate->name.c_str()));
	droid.droidType = templateDroidType(pTemplate);
	droid.pos = pos;
	droid.rot = rot;
	// A unit on a mission keeps the height it was given; otherwise the ground height replaces
	// pos.z, which is why callers can pass 0.
	if (!onMission)
	{
		droid.pos.z = map_Height(pos.x, pos.y);
	}
	// These kinds start a group of their own: a transporter's holds its cargo, a commander's the
	// units that follow it.
	if (droid.isTransporter() || droid.droidType == DROID_COMMAND)
	{
		DROID_GROUP *psGrp = grpCreate();
		psGrp->add(&droid);
	}
	droid.experience = 0;
	// Nothing is taken from the heap while game time is stopped, so units placed then start with
	// no experience.
	if (!isGameTimeStopped() && takesRecycledExperience(droid.droidType) && !recycledExperience[player].empty())
	{
		droid.experience = uint32_t(takeTopExperience(player));
	}
	droid.kills = 0;
	droid.shieldPoints = -1;
	droidApplyTemplate(pTemplate, &droid);
	droid.weight = templateWeight(pTemplate);
	droid.baseSpeed = templateBaseSpeed(pTemplate, droid.weight, uint8_t(player));
	droid.sMove.asPath.clear();
	droid.sMove.pathIndex = 0;
	// Must follow droidApplyTemplate, because the unit's component indices are all 0 until its
	// parts are set.
	droid.body = droidUpgradedBody(&droid);
	ASSERT(droid.body > 0, "Invalid number of hitpoints");
	// A new unit is undamaged, so the maximum is taken from its current body.
	droid.originalBody = droid.body;
	droid.sDisplay.imd = droid.getBodyStats()->pIMD;
	if (!onMission)
	{
		if (droid.droidType != DROID_PERSON)
		{
			moveAlignDroidToTerrain(&droid);
		}
		visTilesUpdate(&droid);
	}
	if (droid.isTransporter())
	{
		if (player == selectedPlayer && !missionCanReEnforce())
		{
			notifyTransporterLaunchButton(&droid);
		}
		// Raised after the ground height was applied, which would otherwise overwrite it, and
		// before prevSpacetime is filled.
		droid.pos.z += 10;
		secondarySetState(&droid, SECORDER_HALT, SECSTATE_HALT_HOLD, ModeQueue);
	}
	// Units that reach the local player through a rebuilding gift pass here too and count as
	// built.
	if (player == selectedPlayer)
	{
		control::scoreUpdateVar(WD_UNITS_BUILT);
	}
	// With the previous state equal to the current one, the unit's first drawn movement starts at
	// its own place and not at the map's origin.
	droid.prevSpacetime.pos = droid.pos;
	droid.prevSpacetime.rot = droid.rot;
	debug(LOG_LIFE, "created droid for player %d, droid = %p, id=%d (%s): position: x(%d)y(%d)z(%d)", (int)player,
	      static_cast<void *>(&droid), (int)droid.id, droidGetName(&droid), droid.pos.x, droid.pos.y, droid.pos.z);
	return &droid;
}

DROID *reallyBuildDroid(const DROID_TEMPLATE *pTemplate, Vector3i pos, unsigned player, bool onMission, Rotation rot)
{
	return reallyBuildDroid(pTemplate, pos, player, onMission, rot, generateSynchronisedObjectId());
}

DROID *buildDroid(const DROID_TEMPLATE *pTemplate, int32_t x, int32_t y, unsigned player, bool onMission,
                  const INITIAL_DROID_ORDERS *initialOrders, Rotation rot)
{
	ASSERT_OR_RETURN(nullptr, player < MAX_PLAYERS, "invalid player?: %u", player);
	// A null result on this path means that the request was sent, not that it failed.
	// initialOrders goes with the message, while onMission and rot matter just to the direct build
	// below.
	if (bMultiMessages)
	{
		control::SendDroid(pTemplate, uint32_t(x), uint32_t(y), uint8_t(player), newLocalObjectId(), initialOrders);
		return nullptr;
	}
	return reallyBuildDroid(pTemplate, {x, y, 0}, player, onMission, rot, generateSynchronisedObjectId());
}

void recycleDroid(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	// Read before the unit is removed; a unit without experience adds no useless zero to the heap.
	if (psDroid->experience != 0)
	{
		queueRecycledExperience(psDroid->player, int32_t(psDroid->experience));
	}
	// Half the price, scaled by the body points left: price 100 with 50 of 200 points gives 50 *
	// 50 / 200 = 12. The max avoids dividing by 0.
	uint32_t refund = calcPower(psDroid) / 2 * psDroid->body / std::max(psDroid->originalBody, 1u);
	addPower(psDroid->player, int32_t(refund));
	std::fill(std::begin(psDroid->visible), std::end(psDroid->visible), 0);
	if (psDroid->psGroup != nullptr)
	{
		psDroid->psGroup->remove(psDroid);
	}
	// Raised before the removal, so scripts are handed a unit that is still alive.
	control::triggerEvent(TRIGGER_OBJECT_RECYCLED, psDroid);
	removeDroidBase(psDroid);
	// The recycled unit vanishes in a flash where the local player can see it.
	const int32_t tx = map_coord(psDroid->pos.x), ty = map_coord(psDroid->pos.y);
	// The range test comes first because selectedPlayer is used as a shift count at the end; a
	// viewer outside the player range gets the flash anywhere.
	if (selectedPlayer >= MAX_PLAYERS || godMode ||
	    (tileOnMap(tx, ty) && (mapTile(tx, ty)->tileExploredBits & (1u << selectedPlayer)) != 0))
	{
		// Effects take the height as their middle coordinate, hence z before y. The start time
		// lies just inside the current tick: gameTime 1000 with a tick of 100 gives 901.
		notifyEffect({Vector3i{psDroid->pos.x, psDroid->pos.z, psDroid->pos.y}, EFFECT_EXPLOSION, EXPLOSION_VANISH,
		              false, nullptr, 0, gameTime - deltaGameTime + 1});
	}
	CHECK_DROID(psDroid);
}

// Returns null when the gift is refused, psD itself when it already belongs to the receiver or
// changed hands in place, and a different unit when it was rebuilt.
DROID *giftSingleDroid(DROID *psD, unsigned to, bool electronic, Vector2i pos)
{
	CHECK_DROID(psD);
	ASSERT_OR_RETURN(nullptr, psD->died <= OFF_CURRENT_LISTS, "Cannot gift dead unit");
	ASSERT_OR_RETURN(psD, psD->player != to, "Cannot gift to self");
	ASSERT_OR_RETURN(nullptr, to < MAX_PLAYERS, "Cannot gift to = %u", to);

	syncLogLine(__func__, "Limits: %u/%d %u/%d %u/%d", (unsigned)getNumDroids(to), getMaxDroids(to),
	            (unsigned)getNumConstructorDroids(to), getMaxConstructors(to), (unsigned)getNumCommandDroids(to),
	            getMaxCommanders(to));
	// A receiver standing exactly at a limit is refused, since the gift would go past it.
	// Comparing in 64 bits keeps a signed limit and an unsigned count from being converted into
	// each other.
	if (bMultiPlayer &&
	    (int64_t(getNumDroids(to)) >= getMaxDroids(to) ||
	     (psD->isConstructionDroid() && int64_t(getNumConstructorDroids(to)) >= getMaxConstructors(to)) ||
	     (psD->droidType == DROID_COMMAND && int64_t(getNumCommandDroids(to)) >= getMaxCommanders(to))))
	{
		if (to == selectedPlayer || psD->player == selectedPlayer)
		{
			notifyConsoleLine(_("Unit transfer failed -- unit limits exceeded"), CONSOLE_JUSTIFY_LEFT, CONSOLE_INFO);
		}
		return nullptr;
	}

	if (electronic || !bMultiPlayer)
	{
		DROID_TEMPLATE sTemplate;
		templateFromDroid(psD, &sTemplate);
		sTemplate.name = psD->name;
		// Everything the new unit must inherit is copied out now, before removeDroidBase ends the
		// old one.
		uint32_t oldBody = psD->body, oldOriginalBody = psD->originalBody;
		uint32_t experience = psD->experience, kills = psD->kills;
		unsigned oldPlayer = psD->player;
		int32_t x = psD->pos.x, y = psD->pos.y;
		if (electronic)
		{
			x = pos.x;
			y = pos.y;
			int32_t tileX = pos.x / TILE_UNITS, tileY = pos.y / TILE_UNITS;
			// If no suitable tile is found, the position passed in is kept.
			if (pickATileGenThreat(&tileX, &tileY, 20, -1, -1, zonedPAT))
			{
				x = tileX * TILE_UNITS;
				y = tileY * TILE_UNITS;
			}
		}
		// In a campaign a unit given away is a unit the player lost.
		if (oldPlayer == selectedPlayer && to != selectedPlayer && !bMultiPlayer)
		{
			control::scoreUpdateVar(WD_UNITS_LOST);
		}
		Rotation rot = psD->rot;
		// Counted out while the unit still belongs to its old owner; the new one is counted in
		// further down.
		adjustDroidCount(psD, -1);
		removeDroidBase(psD);
		DROID *psNewDroid = reallyBuildDroid(&sTemplate, {x, y, 0}, to, false, rot, generateSynchronisedObjectId());
		ASSERT_OR_RETURN(nullptr, psNewDroid, "Unable to build unit");
		addDroid(psNewDroid, apsDroidLists);
		adjustDroidCount(psNewDroid, 1);
		// In 64 bits: two bodies of more than 65536 points multiply past 32 bits.
		uint64_t body = (uint64_t(oldBody) * psNewDroid->originalBody + oldOriginalBody / 2) /
		                std::max(oldOriginalBody, 1u);
		// The share of body points is kept, rounded to nearest: 1 of 3 points on a 200-point body
		// gives (200 + 1) / 3 = 67. The lower bound of 1 keeps a badly damaged unit from arriving
		// with no points.
		psNewDroid->body = uint32_t(std::clamp<uint64_t>(body, 1, psNewDroid->originalBody));
		psNewDroid->experience = experience;
		psNewDroid->kills = kills;
		if (psNewDroid->droidType != DROID_PERSON && !psNewDroid->isCyborg() && !psNewDroid->isTransporter())
		{
			moveAlignDroidToTerrain(psNewDroid);
		}
		control::triggerEventObjectTransfer(psNewDroid, oldPlayer);
		return psNewDroid;
	}

	// Multiplayer, not electronic: the owner changes in place.
	if (psD->isTransporter() && !transporterIsEmpty(psD))
	{
		return nullptr;
	}
	unsigned oldPlayer = psD->player;
	// Units led by this commander, or giving it fire support, are told to stop, as they would
	// otherwise keep following a unit of another player.
	for (DROID *psOther : apsDroidLists[oldPlayer])
	{
		bool follows = hasCommander(psOther) ? psOther->psGroup->psCommander == psD
		                                     : orderStateTarget(psOther, DORDER_FIRESUPPORT) != nullptr &&
		                                           orderStateTarget(psOther, DORDER_FIRESUPPORT)->id == psD->id;
		if (psOther != psD && follows)
		{
			psOther->selected = false;
			orderDroid(psOther, DORDER_STOP, ModeQueue);
		}
	}
	// From here to droidRemove the steps rely on psD->player still being the old owner, so they
	// must stay ahead of the assignment to player.
	visRemoveVisibility(psD);
	psD->selected = false;
	adjustDroidCount(psD, -1);
	control::scriptRemoveObjectFromGroups(psD);
	if (!droidRemove(psD, apsDroidLists))
	{
		return nullptr;
	}
	psD->player = uint8_t(to);
	gridObjectMarkChanged(psD);
	addDroid(psD, apsDroidLists);
	adjustDroidCount(psD, 1);
	// Built-in parts belong to the owner's defaults, so they are swapped for the receiver's. A
	// part mounted as a turret stays, and location starts as LOC_TURRET so that types without a
	// branch here are left alone.
	auto replaceDefault = [&](COMPONENT_TYPE type, int32_t defaultIndex) {
		const COMPONENT_STATS *stats = componentStats(type, psD->asBits[type]);
		TURRET_LOCATION location = LOC_TURRET;
		if (type == COMP_SENSOR)
		{
			location = static_cast<const SENSOR_STATS *>(stats)->location;
		}
		else if (type == COMP_ECM)
		{
			location = static_cast<const ECM_STATS *>(stats)->location;
		}
		else if (type == COMP_REPAIRUNIT)
		{
			location = static_cast<const REPAIR_STATS *>(stats)->location;
		}
		if (stats != nullptr && location == LOC_DEFAULT && psD->asBits[type] != defaultIndex)
		{
			psD->asBits[type] = uint8_t(defaultIndex);
		}
	};
	replaceDefault(COMP_SENSOR, aDefaultSensor[to]);
	replaceDefault(COMP_ECM, aDefaultECM[to]);
	replaceDefault(COMP_REPAIRUNIT, aDefaultRepair[to]);
	// Sight was withdrawn under the old owner and is worked out afresh under the new one.
	visTilesUpdate(psD);
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		if (alliances[player][to] != ALLIANCE_FORMED)
		{
			continue;
		}
		// The first unit aiming its order at the gift stops; those before it drop the gift from their weapons
		// and queued orders.
		for (DROID *psOther : apsDroidLists[player])
		{
			if (psOther->order.psObj == psD || psOther->psActionTarget[0] == psD)
			{
				orderDroid(psOther, DORDER_STOP, ModeQueue);
				break;
			}
			// The inner break leaves just the weapon loop, so the unit's queued orders are still
			// cleared afterwards.
			for (unsigned i = 0; i < psOther->numWeaps && i < unsigned(MAX_WEAPONS); ++i)
			{
				if (psOther->psActionTarget[i] == psD)
				{
					orderDroid(psOther, DORDER_STOP, ModeImmediate);
					break;
				}
			}
			orderClearTargetFromDroidList(psOther, psD);
		}
		for (STRUCTURE *psStruct : apsStructLists[player])
		{
			// Structures allied with the receiver have their target cleared directly instead of
			// through an order.
			if (psStruct->psTarget[0] == psD)
			{
				psStruct->psTarget[0] = nullptr;
				psStruct->asWeaps[0].origin = 0;
			}
		}
	}
	// Sent last, when lists, parts and targets already match the new owner; the old one is passed
	// along because the unit no longer knows it.
	control::triggerEventObjectTransfer(psD, oldPlayer);
	return psD;
}
