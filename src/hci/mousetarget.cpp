// The selection class, the mouse target under the pointer and the world cursor they choose.
#include "src/hci/mousetarget.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/inputstate.h"
#include "src/stats/availability.h"
#include "src/droid/combat.h"
#include "src/hci/buildplacement.h"
#include "src/hci/hci.h"
#include "src/hci/worldmouse.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/objects/droidwork.h"
#include "src/objects/experience.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/stats/stats.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"
#include "src/structure/structurestats.h"
#include "src/structure/transporter.h"
#include "src/objects/gamesettings.h"

#include <optional>

namespace
{
// Set by establishSelection and not owned. It may dangle once the unit is gone, so read it only
// right after that call, as chooseWorldCursor does.
DROID *dominantSelected = nullptr;
// Set by vtolDroidSelected; it holds a unit only when that call returned true.
DROID *selectedVtol = nullptr;

// Target and selection values index the table directly, with no range test, so the two enums and
// the table must be changed together.
constexpr int kTableRows = 23;
constexpr int kTableColumns = 14;
constexpr int N = CURSOR_NOTPOS, M = CURSOR_MOVE, B = CURSOR_BUILD, F = CURSOR_FIX, G = CURSOR_GUARD, D = CURSOR_DEST,
              R = CURSOR_REPAIR, A = CURSOR_ATTACK, L = CURSOR_LOCKON, E = CURSOR_ECM, K = CURSOR_EMBARK,
              S = CURSOR_SELECT, T = CURSOR_ATTACH, P = CURSOR_PICKUP;
// Rows: mouse targets; columns: selection classes (3, 6, 7, 9 and 11 are never read, nor rows 3, 4, 19).
constexpr int cursorTable[kTableRows][kTableColumns] = {
    /* 0 terrain */ {M, M, M, N, M, M, N, N, M, N, M, N, M, M},
    /* 1 resource */ {B, M, M, N, M, M, N, N, M, N, N, N, N, N},
    /* 2 blocked */ {N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    /* 3 */ {N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    /* 4 */ {N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    /* 5 own struct damaged */ {F, G, G, N, G, G, N, N, G, N, N, N, D, M},
    /* 6 own struct */ {N, G, G, N, G, G, N, N, G, N, N, N, D, M},
    /* 7 own struct incomplete */ {B, G, G, N, G, G, N, N, G, N, N, N, D, M},
    /* 8 repair facility */ {R, R, R, N, R, R, N, N, R, N, R, N, D, R},
    /* 9 repair facility damaged */ {F, R, R, N, R, R, N, N, R, N, R, N, D, R},
    /* 10 enemy struct */ {M, A, A, N, L, E, N, N, A, N, N, N, N, M},
    /* 11 transporter */ {K, K, K, N, K, K, N, N, K, N, N, N, N, K},
    /* 12 own droid */ {S, S, S, N, S, S, N, N, S, N, N, N, N, S},
    /* 13 own droid damaged */ {S, S, S, N, S, S, N, N, S, N, N, N, N, F},
    /* 14 enemy droid */ {M, A, A, N, L, E, N, N, A, N, N, N, N, M},
    /* 15 commander */ {S, T, T, N, T, T, N, N, S, N, N, N, N, T},
    /* 16 pickup */ {P, P, P, N, P, P, N, N, P, N, N, N, P, P},
    /* 17 damageable feature */ {N, A, A, N, L, N, N, N, A, N, N, N, N, N},
    /* 18 own sensor */ {S, G, L, N, S, S, N, N, S, N, N, N, N, F},
    /* 19 */ {N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    /* 20 friendly droid */ {S, G, S, N, S, S, N, N, S, N, N, N, N, F},
    /* 21 sensor struct */ {N, G, L, N, G, G, N, N, G, N, N, N, D, M},
    /* 22 sensor struct damaged */ {F, G, L, N, G, G, N, N, G, N, N, N, D, M},
};

// Indexed by droid type; the lowest weight among the selected units decides the selection class.
// Type 7 with weight 0 beats all others, and type 13 with weight 10 wins only when nothing else is
// selected.
constexpr int kDroidWeights[] = {3, 1, 2, 4, 3, 3, 9, 0, 4, 5, 4, 4, 3, 10};
constexpr size_t NUM_DROID_WEIGHTS = sizeof(kDroidWeights) / sizeof(kDroidWeights[0]);

// Only the first weapon is looked at, and a weapon number outside the loaded stats counts as no.
bool isLasSatStructure(const BASE_OBJECT *object)
{
	if (object == nullptr || object->type != OBJ_STRUCTURE || object->numWeaps == 0)
	{
		return false;
	}
	const unsigned weapon = object->asWeaps[0].nStat;
	return weapon < asWeaponStats.size() && asWeaponStats[weapon].weaponSubClass == WSC_LAS_SAT;
}

// A unit without a weapon, or with a number outside the stats, counts as direct and so gets the
// SEL_DIRECT column.
bool firstWeaponDirect(const DROID *droid)
{
	if (droid->numWeaps == 0 || droid->asWeaps[0].nStat >= asWeaponStats.size())
	{
		return true;
	}
	return proj_Direct(&asWeaponStats[droid->asWeaps[0].nStat]);
}

// Whether the owner of an object still plays: a human slot of a multiplayer game counts only while someone holds it.
bool ownerPresent(unsigned player)
{
	// Single-player games, owners beyond the player list and slots run by an AI all count as
	// present; only a slot marked AI_OPEN goes on to the allocated test.
	if (!bMultiPlayer || player >= NetPlay.players.size() || NetPlay.players[player].ai != AI_OPEN)
	{
		return true;
	}
	return NetPlay.players[player].allocated;
}

// The first in list order, which need not be the unit establishSelection picks by weight.
DROID *firstSelectedUnit(unsigned player)
{
	for (DROID *droid : apsDroidLists[player])
	{
		if (droid->selected)
		{
			return droid;
		}
	}
	return nullptr;
}

bool resourceExtractorAvailable()
{
	// With no structure stats loaded the answer is yes, so the cursor over a resource is not
	// blocked for lack of data.
	return asStructureStats.empty() || availableResourceExtractor() != nullptr;
}

// Allied structures get the same targets as the player's own; chooseWorldCursor tells them apart
// afterwards. The order of the tests matters: an unfinished repair facility is incomplete first,
// and a damaged sensor tower is a sensor structure rather than just a damaged one.
MouseTarget classifyStructure(const STRUCTURE *structure)
{
	if (!objectAlliedWith(structure, selectedPlayer))
	{
		return TARGET_ENEMY_STRUCT;
	}
	if (structure->status != STATUS_BUILT || structure->isBlueprint())
	{
		return TARGET_OWN_STRUCT_INCOMPLETE;
	}
	const bool damaged = structure->body < structure->structureBody();
	const STRUCTURE_STATS *stats = structure->pStructureType;
	if (stats && stats->type == REF_REPAIR_FACILITY)
	{
		return damaged ? TARGET_REPAIR_FACILITY_DAMAGED : TARGET_REPAIR_FACILITY;
	}
	if (stats && stats->pSensor && stats->pSensor->location == LOC_TURRET)
	{
		return damaged ? TARGET_SENSOR_STRUCT_DAMAGED : TARGET_SENSOR_STRUCT;
	}
	if (damaged)
	{
		return TARGET_OWN_STRUCT_DAMAGED;
	}
	// A whole, finished structure that can still take a module is reported as incomplete, so that
	// builders are offered the build cursor. Damage is tested earlier and hides this until it is
	// repaired.
	return nextModuleToBuild(structure, -1) >= 0 ? TARGET_OWN_STRUCT_INCOMPLETE : TARGET_OWN_STRUCT;
}

MouseTarget classifyDroid(const DROID *droid)
{
	const bool own = droid->player == selectedPlayer;
	if (!objectAlliedWith(droid, selectedPlayer))
	{
		return TARGET_ENEMY_DROID;
	}
	// These types return before the damage test, so a damaged sensor, builder or commander is not
	// reported as damaged. Builders are TARGET_FRIENDLY_DROID even when they are the player's own.
	switch (droid->droidType)
	{
	case DROID_SENSOR:
		return own ? TARGET_OWN_SENSOR : TARGET_FRIENDLY_DROID;
	case DROID_CONSTRUCT:
	case DROID_CYB_CONSTRUCT:
		return TARGET_FRIENDLY_DROID;
	case DROID_COMMAND:
		return own ? TARGET_COMMANDER : TARGET_FRIENDLY_DROID;
	default:
		break;
	}
	if (own && droid->isTransporter())
	{
		// A full transporter is blocked, since no unit could board it.
		return calcRemainingCapacity(droid) > 0 ? TARGET_TRANSPORTER : TARGET_BLOCKED;
	}
	// Allied units of the remaining types also end here and share the targets of the player's own.
	return droid->isDamaged() ? TARGET_OWN_DROID_DAMAGED : TARGET_OWN_DROID;
}
} // namespace

// The first extractor in the stats decides alone: if it is not available the result is null, even
// if a later one were. The pointer leads into asStructureStats and holds only while that vector is
// not resized.
STRUCTURE_STATS *availableResourceExtractor()
{
	for (size_t i = 0; i < asStructureStats.size(); ++i)
	{
		if (asStructureStats[i].type == REF_RESOURCE_EXTRACTOR)
		{
			const bool available = selectedPlayer < MAX_PLAYERS && structureAvailability[selectedPlayer] != nullptr &&
			                       i < structureAvailabilityCount &&
			                       structureAvailability[selectedPlayer][i] == ITEM_AVAILABLE;
			return available ? &asStructureStats[i] : nullptr;
		}
	}
	return nullptr;
}

// Players are always allied with themselves. An owner beyond the player slots has no row in the
// alliance table, so such objects are allied with nobody else.
bool objectAlliedWith(const BASE_OBJECT *object, unsigned player)
{
	if (object == nullptr || player >= MAX_PLAYERS)
	{
		return false;
	}
	return object->player == player ||
	       (object->player < MAX_PLAYER_SLOTS && alliances[object->player][player] == ALLIANCE_FORMED);
}

SelectionClass establishSelection(unsigned player)
{
	dominantSelected = nullptr;
	if (player >= MAX_PLAYERS)
	{
		return SEL_NONE;
	}
	// Larger than any weight, so the first selected unit is always taken.
	int best = 1 << 30;
	for (DROID *droid : apsDroidLists[player])
	{
		if (!droid->selected)
		{
			continue;
		}
		if (static_cast<size_t>(droid->droidType) >= NUM_DROID_WEIGHTS)
		{
			debug(LOG_ERROR, "droidType exceeds NUM_DROID_WEIGHTS");
			return SEL_NONE;
		}
		// The strict comparison keeps the earlier unit in the list when weights tie. With types 0,
		// 1 and 4 selected the weights are 3, 1 and 3, so the unit of type 1 is chosen.
		if (kDroidWeights[droid->droidType] < best)
		{
			best = kDroidWeights[droid->droidType];
			dominantSelected = droid;
		}
	}
	if (dominantSelected == nullptr)
	{
		return SEL_NONE;
	}
	switch (dominantSelected->droidType)
	{
	case DROID_CONSTRUCT:
	case DROID_CYB_CONSTRUCT:
		// The same builders get another table column while the interface is in demolish mode.
		return intDemolishSelectMode() ? SEL_DEMOLISH : SEL_CONSTRUCT;
	case DROID_WEAPON:
		return firstWeaponDirect(dominantSelected) ? SEL_DIRECT : SEL_INDIRECT;
	case DROID_PERSON:
	case DROID_CYBORG:
	case DROID_CYB_SUPER:
		return SEL_DIRECT;
	case DROID_SENSOR:
		return SEL_SENSOR;
	case DROID_ECM:
		return SEL_ECM;
	case DROID_COMMAND:
		return SEL_COMMAND;
	case DROID_TRANSPORTER:
	case DROID_SUPERTRANSPORTER:
		return SEL_TRANSPORTER;
	case DROID_REPAIR:
	case DROID_CYB_REPAIR:
		return SEL_REPAIR;
	default:
		debug(LOG_ERROR, "Weirdy droid type on what you've clicked on!!!");
		return SEL_NONE;
	}
}

// Finds a VTOL anywhere in the selection, because the dominant unit may be a ground unit even when
// VTOLs are selected with it.
bool vtolDroidSelected(unsigned player)
{
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "player: %u", player);
	selectedVtol = nullptr;
	for (DROID *droid : apsDroidLists[player])
	{
		if (droid->selected && droid->isVtol())
		{
			selectedVtol = droid;
			return true;
		}
	}
	return false;
}

// Sorts what lies under the pointer into a row of the cursor table. The object is also handed
// back, and is null off the map or over bare ground, so callers must test it before use.
MouseTarget classifyMouseTarget(BASE_OBJECT **object)
{
	*object = nullptr;
	const Vector2i world = mouseWorldPosition();
	const int32_t tileX = map_coord(world.x), tileY = map_coord(world.y);
	if (!tileOnMap(tileX, tileY))
	{
		return TARGET_BLOCKED;
	}
	BASE_OBJECT *found = objectUnderMouse();
	if (found == nullptr)
	{
		return TARGET_TERRAIN;
	}
	*object = found;
	if (!found->visibleForLocalDisplay())
	{
		return TARGET_TERRAIN;
	}
	switch (found->type)
	{
	case OBJ_DROID:
		return classifyDroid(static_cast<DROID *>(found));
	case OBJ_STRUCTURE:
		return classifyStructure(static_cast<STRUCTURE *>(found));
	case OBJ_FEATURE:
	{
		const FEATURE_STATS *stats = static_cast<FEATURE *>(found)->psStats;
		if (stats == nullptr)
		{
			return TARGET_BLOCKED;
		}
		// Tested before damageable, so that an artefact or oil drum is offered for pickup rather
		// than attack.
		if (stats->subType == FEAT_GEN_ARTE || stats->subType == FEAT_OIL_DRUM)
		{
			return TARGET_PICKUP;
		}
		if (stats->damageable)
		{
			return TARGET_DAMAGEABLE_FEATURE;
		}
		// An oil resource is a building site; any other feature that cannot be damaged is just in
		// the way.
		return stats->subType == FEAT_OIL_RESOURCE ? TARGET_RESOURCE : TARGET_BLOCKED;
	}
	default:
		return TARGET_TERRAIN;
	}
}

void chooseWorldCursor()
{
	// A replay's viewer, beyond the player slots, owns and selects nothing: no row of the table would change its
	// cursor.
	if (selectedPlayer >= MAX_PLAYERS && intSelectedPlayerIsSpectator())
	{
		return;
	}
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "selectedPlayer is too high: %u", selectedPlayer);
	// Besides the class, this sets dominantSelected, which the sensor tests below rely on; it is
	// not null whenever the class is not SEL_NONE.
	const SelectionClass selection = establishSelection(selectedPlayer);
	// Without a choice the cursor stays as the frame left it: the default the loop sets while the interface has
	// the mouse, or an edge-scroll arrow.
	std::optional<int> cursor;
	if (isGamePaused())
	{
		cursor = CURSOR_DEFAULT;
	}
	// While a building is being placed, the placement state alone decides and the selection is
	// ignored.
	if (placementState == BUILD3D_BLOCKED || placementState == BUILD3D_PLACEABLE)
	{
		cursor = placementState == BUILD3D_BLOCKED ? CURSOR_NOTPOS : CURSOR_BUILD;
	}
	else if (selection == SEL_NONE)
	{
		// With nothing selected, only things that a click could select get a cursor of their own,
		// unless a laser satellite is waiting for a target.
		BASE_OBJECT *object = nullptr;
		const MouseTarget target = classifyMouseTarget(&object);
		const bool own = object && object->player == selectedPlayer;
		if (bMultiPlayer && lasSatIsSelected())
		{
			// A laser satellite waits for its target.
			if (target == TARGET_ENEMY_STRUCT || target == TARGET_ENEMY_DROID || target == TARGET_DAMAGEABLE_FEATURE)
			{
				cursor = CURSOR_ATTACK;
			}
			else if (own && object->type == OBJ_DROID)
			{
				cursor = CURSOR_SELECT;
			}
			else if (own && object->type == OBJ_STRUCTURE)
			{
				cursor = structIsSelectedLasSat(static_cast<STRUCTURE *>(object)) ? CURSOR_SELECT : CURSOR_DEFAULT;
			}
			else
			{
				cursor = CURSOR_NOTPOS;
			}
		}
		else if (own && object->type == OBJ_DROID)
		{
			cursor = CURSOR_SELECT;
		}
		else if (own && isLasSatStructure(object))
		{
			cursor = CURSOR_SELECT;
		}
	}
	else
	{
		BASE_OBJECT *object = nullptr;
		// Row and column start as the plain target and selection class. The steps below adjust
		// them in order, later ones overriding earlier ones, until the table is read; what the
		// table cannot express is corrected after that.
		int row = classifyMouseTarget(&object);
		int col = selection;
		const bool own = object && object->player == selectedPlayer;
		const bool objAllied = object && !own && objectAlliedWith(object, selectedPlayer);
		const bool present = object == nullptr || ownerPresent(object->player);
		const bool shift = keyDown(KEY_LSHIFT) || keyDown(KEY_RSHIFT);
		// With Ctrl or Shift held, any of the player's units is treated as a plain one, so a
		// transporter or commander no longer shows the boarding or attaching cursor.
		if (own && object->type == OBJ_DROID && isCtrlOrShiftDown())
		{
			row = TARGET_OWN_DROID;
		}
		// Alt turns the player's own object into a target: repair units treat it as damaged, all
		// others as an enemy. It comes after the Ctrl and Shift step and so wins when both are
		// held.
		if (own && isAltOrderDown())
		{
			row = col == SEL_REPAIR ? TARGET_OWN_DROID_DAMAGED : TARGET_ENEMY_DROID;
		}
		// Demolishing is refused for units and features, for planned blueprints and for the
		// structures of an ally who is still playing. An ally's structure whose owner has left
		// stays allowed.
		if (col == SEL_DEMOLISH && object &&
		    ((objAllied && present) || object->type != OBJ_STRUCTURE ||
		     static_cast<STRUCTURE *>(object)->status == STATUS_BLUEPRINT_PLANNED))
		{
			row = TARGET_BLOCKED;
		}
		if (col == SEL_REPAIR && object != nullptr && object == firstSelectedUnit(selectedPlayer))
		{
			row = TARGET_BLOCKED; // a unit cannot repair itself
		}
		if (bMultiPlayer && row == TARGET_TRANSPORTER)
		{
			row = own ? TARGET_TRANSPORTER : TARGET_OWN_DROID;
		}
		if (col == SEL_CONSTRUCT && row == TARGET_RESOURCE)
		{
			row = resourceExtractorAvailable() ? TARGET_RESOURCE : TARGET_BLOCKED;
		}
		// Must come before the next test, which would also match this row and ask whether the
		// weapon can be assigned to the sensor.
		if (col == SEL_INDIRECT && row == TARGET_OWN_SENSOR && shift)
		{
			col = SEL_SENSOR;
		}
		else if (col == SEL_INDIRECT &&
		         (row == TARGET_OWN_SENSOR || row == TARGET_SENSOR_STRUCT || row == TARGET_SENSOR_STRUCT_DAMAGED))
		{
			// The sensor's row is kept only if the dominant unit can be assigned to it.
			row = droidSensorDroidWeapon(object, dominantSelected) ? row : TARGET_BLOCKED;
		}
		else if (col == SEL_DIRECT &&
		         (row == TARGET_OWN_SENSOR || row == TARGET_SENSOR_STRUCT || row == TARGET_SENSOR_STRUCT_DAMAGED) &&
		         vtolDroidSelected(selectedPlayer))
		{
			// A VTOL in a direct-fire selection can be assigned to a sensor, so the column for
			// indirect weapons is borrowed to get the matching cursor.
			if (droidSensorDroidWeapon(object, selectedVtol))
			{
				col = SEL_INDIRECT;
			}
			else
			{
				row = TARGET_BLOCKED;
			}
		}
		else if (col == SEL_DIRECT && row == TARGET_PICKUP && vtolDroidSelected(selectedPlayer))
		{
			// A selection that includes a VTOL is not offered the pickup.
			row = TARGET_BLOCKED;
		}
		if (row == TARGET_TERRAIN)
		{
			// The tile lookup needs a position on the map, and the row guarantees it: off the map
			// the target was already blocked.
			const Vector2i world = mouseWorldPosition();
			const TERRAIN_TILE *tile = mapTile(map_coord(world.x), map_coord(world.y));
			row = tile && terrainType(tile) == TER_CLIFFFACE ? TARGET_BLOCKED : TARGET_TERRAIN;
		}
		cursor = cursorTable[row][col];
		// The rows for own sensors and friendly droids hold the fix cursor in their last column
		// whatever the unit's health. For an undamaged unit of the player the plain droid row is
		// read instead, which gives the select cursor there.
		if (cursor == CURSOR_FIX && own && object->type == OBJ_DROID && !static_cast<DROID *>(object)->isDamaged())
		{
			cursor = cursorTable[TARGET_OWN_DROID][col];
		}
		// Allied objects share rows with the player's own, so cursors for orders that only work on
		// one's own objects are turned into a refusal here. Demolishing for an absent ally is left
		// alone.
		if (objAllied && !(col == SEL_DEMOLISH && !present) &&
		    (cursor == CURSOR_DEST || cursor == CURSOR_ATTACH || cursor == CURSOR_EMBARK || cursor == CURSOR_LOCKON ||
		     cursor == CURSOR_SELECT))
		{
			cursor = CURSOR_NOTPOS;
		}
		// Alt over open ground means unloading for a transporter, but only outside multiplayer
		// games.
		if (col == SEL_TRANSPORTER && isAltOrderDown() && !bMultiPlayer && cursor == CURSOR_MOVE)
		{
			cursor = CURSOR_DISEMBARK;
		}
		if (col == SEL_DIRECT && isAltOrderDown() && cursor == CURSOR_MOVE)
		{
			cursor = CURSOR_SCOUT;
		}
		// Comes last so that the player's own laser satellite can still be picked when the
		// selected units have no use for it.
		if (cursor == CURSOR_NOTPOS && own && isLasSatStructure(object))
		{
			cursor = CURSOR_SELECT;
		}
	}
	// No choice means no call, which leaves the present cursor in place.
	if (cursor)
	{
		vxSetCursor(static_cast<CURSOR>(*cursor));
	}
}
