// Script API unit orders and single-object actions. Orders never act at once: they go through the queued order
// entry points, so every machine starts them in the same tick.
#include "script/api/apiorders.h"

#include "lib/framework/notbuilt.h"
#include "script/api/scriptcheck.h"
#include "src/droid/order.h"
#include "src/droid/orderdef.h"
#include "src/droid/projectile.h"
#include "src/control/gameloopstate.h"
#include "src/objects/gamesettings.h"
#include "src/objects/unitcounts.h"
#include "src/map/mapgrid.h"
#include "src/map/pathfinding.h"
#include "src/multiplay/gifts.h"
#include "src/objects/multiplaydefs.h"
#include "src/multiplay/structuremessages.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/stats/stats.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/rearmpad.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"
#include "src/structure/unitlimits.h"

#include <cmath>

namespace vxapi
{
namespace
{
// Degrees to the engine's 65536 units per turn, kept to 16 bits; 0 when absent or not a number.
uint16_t angleFromDegrees(std::optional<float> degrees)
{
	// The isfinite test has to come before the arithmetic, because infinity and NaN have no
	// integer value to convert to.
	if (!degrees.has_value() || !std::isfinite(*degrees))
	{
		return 0;
	}
	// 65536 units over 360 degrees reduce to 8192 over 45, so 90 degrees gives 16384. The double
	// keeps the range test below exact, which starts to refuse at 11796480 degrees.
	const double units = static_cast<double>(*degrees) * 8192.0 / 45.0;
	// Far outside one turn the integer part no longer fits; such directions are nonsense anyway.
	if (!(units > -2147483648.0 && units < 2147483648.0))
	{
		return 0;
	}
	// The cast drops the fraction and the mask folds whole turns and negative angles into one
	// turn: 450 degrees is 81920 units and becomes 16384, and -90 degrees is -16384 and becomes
	// 49152.
	return static_cast<uint16_t>(static_cast<int64_t>(units) & 0xffff);
}

bool worldOnMap(int32_t x, int32_t y)
{
	return tileOnMap(map_coord(x), map_coord(y));
}
} // namespace

// Takes the six orders that need neither a place nor a target from the script. A true result means
// the order was queued or is already the current one, not that it has been carried out.
bool orderDroid(const execution_context &context, DROID *psDroid, int order)
{
	SCRIPT_CHECK(context, psDroid, false, "No valid droid provided");
	SCRIPT_CHECK(context,
	             order == DORDER_STOP || order == DORDER_RTB || order == DORDER_RTR || order == DORDER_RECYCLE ||
	                 order == DORDER_REARM || order == DORDER_HOLD,
	             false, "Invalid order: %s", getDroidOrderName(static_cast<DroidOrderType>(order)));
	// Skipping an order the droid already has keeps a script that repeats itself every tick from
	// filling the queue. The test sees the droid's current order, not one still waiting in the
	// queue.
	if (psDroid->order.type == order)
	{
		return true;
	}
	if (order == DORDER_REARM)
	{
		// Rearming needs a pad as its target, so this order leaves through the object entry point
		// instead of the plain one at the end.
		if (STRUCTURE *psPad = findNearestReArmPad(psDroid, psDroid->psBaseStruct, false))
		{
			orderDroidObj(psDroid, DORDER_REARM, psPad, ModeQueue);
			return true;
		}
		// With no pad found the droid is sent back to base instead, and the caller still gets
		// true. The repeat test above compared against the rearm order, so it does not hold back
		// this replacement.
		order = DORDER_RTB;
	}
	::orderDroid(psDroid, static_cast<DroidOrderType>(order), ModeQueue);
	return true;
}

// The script gives tile coordinates and the engine order takes world coordinates. The leading ::
// on the final call picks the engine function; without it the name would refer to this namespace's
// own wrapper.
bool orderDroidLoc(const execution_context &context, DROID *psDroid, int order, int x, int y)
{
	SCRIPT_CHECK(context, psDroid, false, "No valid droid provided");
	SCRIPT_CHECK(context, validOrderForLoc(static_cast<DroidOrderType>(order)), false,
	             "Invalid location based order: %s", getDroidOrderName(static_cast<DroidOrderType>(order)));
	SCRIPT_CHECK(context, tileOnMap(x, y), false, "Outside map bounds (%d, %d)", x, y);
	// This is the world position of the tile's corner, with no half-tile offset. The repeat test
	// and the queued order share it, so a second call for the same tile compares equal.
	const Vector2i target{world_coord(x), world_coord(y)};
	// Type and position must both match: a move order to a new tile has the same type but still
	// has to be queued.
	if (psDroid->order.type == order && psDroid->order.pos == target)
	{
		return true;
	}
	::orderDroidLoc(psDroid, static_cast<DroidOrderType>(order), target.x, target.y, ModeQueue);
	return true;
}

bool orderDroidObj(const execution_context &context, DROID *psDroid, int order, BASE_OBJECT *psObj)
{
	SCRIPT_CHECK(context, psDroid, false, "No valid droid provided");
	SCRIPT_CHECK(context, psObj, false, "No valid object provided");
	SCRIPT_CHECK(context, validOrderForObj(static_cast<DroidOrderType>(order)), false, "Invalid order: %s",
	             getDroidOrderName(static_cast<DroidOrderType>(order)));
	// The target is compared by pointer, so the same kind of order against another object goes
	// through.
	if (psDroid->order.type == order && psDroid->order.psObj == psObj)
	{
		return true;
	}
	::orderDroidObj(psDroid, static_cast<DroidOrderType>(order), psObj, ModeQueue);
	return true;
}

// Queues the building of a structure, named by its stats id, on a tile. The name is resolved
// first, so an unknown structure is reported before a wrong order is.
bool orderDroidBuild(const execution_context &context, DROID *psDroid, int order, const std::string &statsName, int x,
                     int y, std::optional<float> direction)
{
	SCRIPT_CHECK(context, psDroid, false, "No valid droid provided");
	const int structureIndex = structStatsIndexByName(statsName.c_str());
	const int numStructureStats = static_cast<int>(asStructureStats.size());
	// The index must be proved in range before the next line takes an element's address; a failed
	// lookup would otherwise reach outside the stats table.
	SCRIPT_CHECK(context, structureIndex >= 0 && structureIndex < numStructureStats, false, "Structure %s not found",
	             statsName.c_str());
	const STRUCTURE_STATS *psStats = &asStructureStats[static_cast<size_t>(structureIndex)];
	SCRIPT_CHECK(context, order == DORDER_BUILD, false, "Invalid order");
	// Demolition has its own entry among the structure stats and would pass the name lookup, so it
	// is turned away by id.
	SCRIPT_CHECK(context, psStats->id.compare("A0ADemolishStructure") != 0, false, "Cannot build demolition");
	const uint16_t angle = angleFromDegrees(direction);
	if (psDroid->order.type == DORDER_BUILD && psDroid->order.pos == Vector2i{world_coord(x), world_coord(y)})
	{
		return true;
	}
	// Half a tile on each axis moves the position from the tile's corner to its centre.
	orderDroidStatsLocDir(psDroid, DORDER_BUILD, psStats, world_coord(x) + TILE_UNITS / 2,
	                      world_coord(y) + TILE_UNITS / 2, angle, ModeQueue);
	return true;
}

// Health is a percentage of the object's full body points, and the change is made directly on the
// object, not through the order queue. The lower bound is 1 and there is no upper one, so 150 sets
// one and a half times the full body.
bool setHealth(const execution_context &context, BASE_OBJECT *psObject, int health)
{
	SCRIPT_CHECK(context, psObject, false, "No valid object provided");
	SCRIPT_CHECK(context, health >= 1, false, "Bad health value %d", health);
	const int objectType = psObject->type;
	// This check leaves three types, so the default branch of the switch below can cast to FEATURE
	// without testing again.
	SCRIPT_CHECK(context, objectType == OBJ_DROID || objectType == OBJ_STRUCTURE || objectType == OBJ_FEATURE, false,
	             "Bad object type");
	const uint32_t percent = static_cast<uint32_t>(health);
	switch (objectType)
	{
	case OBJ_DROID:
	{
		const auto *psDroid = static_cast<const DROID *>(psObject);
		// The result is rounded down: 33 percent of 250 is 82.5 and is stored as 82.
		psObject->body = static_cast<uint32_t>(static_cast<double>(psDroid->originalBody) * health / 100.0);
		break;
	}
	case OBJ_STRUCTURE:
	{
		const uint32_t full = static_cast<const STRUCTURE *>(psObject)->structureBody();
		// A full body of 0 counts as 1, so 100 percent still gives 1 point. The product is formed
		// before the division, since 33 / 100 in integers would be 0.
		psObject->body = percent * (full ? full : 1) / 100;
		break;
	}
	default:
	{
		const auto *psFeature = static_cast<const FEATURE *>(psObject);
		// A feature without stats has no hitpoints to take a share of and ends with a body of 0.
		psObject->body = percent * (psFeature->psStats ? psFeature->psStats->hitpoints : 0) / 100;
		break;
	}
	}
	return true;
}

void setDroidExperience(const execution_context &context, DROID *psDroid, double experience)
{
	SCRIPT_CHECK(context, psDroid, , "No valid droid provided");
	// Experience is stored with 16 fraction bits, so 1.5 becomes 98304. From 65536 upwards it
	// sticks at UINT32_MAX. Negative values give 0, and so does NaN, as it fails both comparisons.
	const double fixed = experience * 65536.0;
	// Outside the unsigned 32-bit range the conversion would be undefined.
	psDroid->experience = fixed >= 0 && fixed < 4294967296.0 ? static_cast<uint32_t>(fixed)
	                      : fixed >= 4294967296.0            ? UINT32_MAX
	                                                         : 0;
}

void setObjectFlag(const execution_context &context, BASE_OBJECT *psObj, int flag, bool value)
{
	SCRIPT_CHECK(context, psObj, , "No valid object provided");
	SCRIPT_CHECK(context, psObj->type == OBJ_DROID || psObj->type == OBJ_STRUCTURE || psObj->type == OBJ_FEATURE, ,
	             "Bad object type");
	// The flag is an index below OBJECT_FLAG_COUNT, not a bit mask, so several flags take several
	// calls.
	SCRIPT_CHECK(context, flag >= 0 && flag < OBJECT_FLAG_COUNT, , "Bad flag value %d", flag);
	psObj->setFlag(flag, value);
}

// Asks the path finder whether the droid's own propulsion can get from where it stands now to the
// tile. No order is given. The saturating conversion keeps a huge tile number from overflowing on
// its way to world units.
bool droidCanReach(const execution_context &context, const DROID *psDroid, int x, int y)
{
	SCRIPT_CHECK(context, psDroid, false, "No valid droid provided");
	return fpathCheck(psDroid->pos, Vector3i{world_coord_saturated(x), world_coord_saturated(y), 0},
	                  droidPropulsionType(psDroid));
}

bool propulsionCanReach(const execution_context &context, const std::string &propulsion, int x1, int y1, int x2, int y2)
{
	const int propulsionIndex = getCompIndexByName(COMP_PROPULSION, propulsion);
	// Index 0 is refused together with the negative ones, so the first entry of the propulsion
	// table cannot be queried by name.
	SCRIPT_CHECK(context, propulsionIndex > 0, false, "No such propulsion: %s", propulsion.c_str());
	const PROPULSION_TYPE type = asPropulsionStats[static_cast<size_t>(propulsionIndex)].propulsionType;
	return fpathCheck(Vector3i{world_coord_saturated(x1), world_coord_saturated(y1), 0},
	                  Vector3i{world_coord_saturated(x2), world_coord_saturated(y2), 0}, type);
}

bool isVTOL(const execution_context &context, const DROID *psDroid)
{
	SCRIPT_CHECK(context, psDroid, false, "No valid droid provided");
	return psDroid->isVtol();
}

bool safeDest(const execution_context &context, int player, int x, int y)
{
	SCRIPT_CHECK_PLAYER(context, false);
	// Player and tile together select the auxiliary map entry read below, so both are checked
	// before the lookup.
	SCRIPT_CHECK(context, tileOnMap(x, y), false, "Out of bounds coordinates(%d, %d)", x, y);
	return !(auxTile(x, y, player) & AUXBITS_DANGER);
}

// Without a loaded map this quietly returns 0, whereas tileIsBurning reports a script error in
// that case.
int terrainType(const execution_context &, int x, int y)
{
	const TERRAIN_TILE *psTile = psMapTiles ? mapTile(x, y) : nullptr;
	return psTile ? ::terrainType(psTile) : 0;
}

bool tileIsBurning(const execution_context &context, int x, int y)
{
	const TERRAIN_TILE *psTile = psMapTiles ? mapTile(x, y) : nullptr;
	SCRIPT_CHECK(context, psTile, false, "Checking fire on tile outside the map (%d, %d)", x, y);
	return (psTile->tileInfoBits & TILEINFO_BURNING) != 0;
}

// Lists the waypoints still ahead as tile positions, in travel order. A droid without a path gives
// an empty list.
std::vector<scr_position> getDroidPath(const execution_context &context, const DROID *psDroid)
{
	std::vector<scr_position> points;
	SCRIPT_CHECK(context, psDroid, points, "No valid droid provided");
	const auto &path = psDroid->sMove.asPath;
	// The list starts one waypoint before pathIndex, held at 0. With five waypoints and a
	// pathIndex of 3 it returns entries 2, 3 and 4; with 0 it returns all five.
	for (size_t i = static_cast<size_t>(std::max(psDroid->sMove.pathIndex - 1, 0)); i < path.size(); ++i)
	{
		const Vector2i pathCoords = path[i];
		ASSERT(worldOnMap(pathCoords.x, pathCoords.y), "Path off map!");
		points.push_back({map_coord(pathCoords.x), map_coord(pathCoords.y)});
	}
	return points;
}
} // namespace vxapi

namespace vxapi
{
// Unlike the order functions, x and y are handed on here without conversion, so they must already
// be world units.
bool setAssemblyPoint(const execution_context &context, const STRUCTURE *psStruct, int x, int y)
{
	SCRIPT_CHECK(context, psStruct, false, "No valid structure provided");
	// The type is settled first because the factory part of the functionality data is meaningful
	// just for these three kinds.
	SCRIPT_CHECK(context,
	             psStruct->pStructureType && (psStruct->pStructureType->type == REF_FACTORY ||
	                                          psStruct->pStructureType->type == REF_CYBORG_FACTORY ||
	                                          psStruct->pStructureType->type == REF_VTOL_FACTORY),
	             false, "Structure not a factory");
	// A factory still being set up has no delivery point yet.
	FLAG_POSITION *psPoint = psStruct->pFunctionality ? psStruct->pFunctionality->factory.psAssemblyPoint : nullptr;
	if (!psPoint)
	{
		debug(LOG_ERROR, "Factory %s has no delivery point", objDescription(psStruct));
		return false;
	}
	::setAssemblyPoint(psPoint, x, y, psStruct->player, true);
	return true;
}

namespace
{
// One shot of the weapon kind with no one firing it, fired in the previous tick.
void fireWeapon(int weaponIndex, int player, Vector3i target, BASE_OBJECT *psTarget)
{
	// A temporary weapon that names its stats entry is enough here. With no firing object, the
	// player number is what ties the shot to a side.
	WEAPON weapon;
	weapon.nStat = static_cast<uint32_t>(weaponIndex);
	projLaunch(&weapon, nullptr, static_cast<unsigned>(player), target, psTarget, true, 0);
}
} // namespace

void fireWeaponAtLoc(const execution_context &context, const std::string &weaponName, int x, int y,
                     std::optional<int> targetPlayer, std::optional<bool> aimAtTileCentre)
{
	const int weaponIndex = getCompIndexByName(COMP_WEAPON, weaponName);
	SCRIPT_CHECK(context, weaponIndex > 0, , "No such weapon: %s", weaponName.c_str());
	// Without a player argument the shot belongs to the script's own player. The check comes after
	// this choice, so it covers the default too.
	const int player = targetPlayer.value_or(context.player());
	SCRIPT_CHECK_PLAYER(context, );
	// The offset is added to both axes; without the flag the shot lands on the tile's corner. The
	// height comes from the tile itself.
	const int centre = aimAtTileCentre.value_or(false) ? TILE_UNITS / 2 : 0;
	fireWeapon(weaponIndex, player, Vector3i{world_coord(x) + centre, world_coord(y) + centre, mapTile(x, y)->height},
	           nullptr);
}

void fireWeaponAtObj(const execution_context &context, const std::string &weaponName, BASE_OBJECT *psObj,
                     std::optional<int> targetPlayer)
{
	const int weaponIndex = getCompIndexByName(COMP_WEAPON, weaponName);
	SCRIPT_CHECK(context, weaponIndex > 0, , "No such weapon: %s", weaponName.c_str());
	SCRIPT_CHECK(context, psObj, , "No valid object provided");
	const int player = targetPlayer.value_or(context.player());
	SCRIPT_CHECK_PLAYER(context, );
	// The object's position at the time of the call is the aim point, and the object goes along as
	// the target.
	fireWeapon(weaponIndex, player, psObj->pos, psObj);
}
} // namespace vxapi

namespace vxapi
{
// Tests the receiver's limits and then sends a message. The object's owner is not changed here, so
// a script must not count on the new owner straight after a true result.
bool donateObject(const execution_context &context, BASE_OBJECT *psObject, int player)
{
	SCRIPT_CHECK(context, psObject, false, "No valid object provided");
	SCRIPT_CHECK_PLAYER(context, false);
	const unsigned receiver = static_cast<unsigned>(player);
	uint8_t kind = 0;
	if (psObject->type == OBJ_STRUCTURE)
	{
		const auto *psStruct = static_cast<const STRUCTURE *>(psObject);
		// The distance from the start of the stats array is the structure's index, which holds as
		// long as pStructureType points into that array.
		const size_t statsIndex = static_cast<size_t>(psStruct->pStructureType - asStructureStats.data());
		if (structureLimitReached(statsIndex, receiver))
		{
			return false;
		}
		kind = STRUCTURE_GIFT;
	}
	else if (psObject->type == OBJ_DROID)
	{
		const auto *psDroid = static_cast<const DROID *>(psObject);
		// The gift is counted in advance: with a limit of 5, a receiver with 4 commanders passes
		// and one with 5 is refused. Clamping at 0 keeps a negative limit from turning into a huge
		// unsigned number.
		if (psDroid->droidType == DROID_COMMAND &&
		    getNumCommandDroids(receiver) + 1 > static_cast<uint32_t>(std::max(getMaxCommanders(receiver), 0)))
		{
			return false;
		}
		if (psDroid->droidType == DROID_CONSTRUCT &&
		    getNumConstructorDroids(receiver) + 1 > static_cast<uint32_t>(std::max(getMaxConstructors(receiver), 0)))
		{
			return false;
		}
		// Commanders and construction droids also count as ordinary units, so they must pass this
		// limit as well as their own.
		if (getNumDroids(receiver) + 1 > static_cast<uint32_t>(std::max(getMaxDroids(receiver), 0)))
		{
			return false;
		}
		kind = DROID_GIFT;
	}
	else
	{
		// Features and other object types cannot be given away; the refusal is silent, without a
		// script error.
		return false;
	}
	sendGiftMessage(kind, static_cast<uint8_t>(psObject->player), static_cast<uint8_t>(receiver), psObject->id);
	return true;
}

bool activateStructure(const execution_context &context, STRUCTURE *psStruct, BASE_OBJECT *psTarget)
{
	SCRIPT_CHECK(context, psStruct, false, "No valid structure provided");
	SCRIPT_CHECK(context, psTarget, false, "No valid target provided");
	orderStructureObj(psStruct->player, psTarget);
	return true;
}
} // namespace vxapi
