// Starting an order: which orders a unit may take and the first action each one starts.
#include "droid/action.h"
#include "droid/cmddroid.h"
#include "droid/move.h"
#include "droid/order.h"
#include "droid/orderlist.h"
#include "droid/repair.h"
#include "droid/secondary.h"
#include "droid/transport.h"
#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/formation.h"
#include "map/mapgrid.h"
#include "map/pathfinding.h"
#include "objects/droid.h"
#include "objects/droidwork.h"
#include "objects/experience.h"
#include "objects/group.h"
#include "objects/multiplaystate.h"
#include "objects/objmem.h"
#include "objects/selection.h"
#include "objects/viewnotify.h"
#include "src/objects/offworld.h"
#include "src/map/startpositions.h"
#include "structure/construction.h"
#include "structure/structuredef.h"
#include "structure/structurequeries.h"

namespace
{
// Orders to a location that must be reachable before they are taken.
bool needsReachableLocation(const DroidOrderInfo &order)
{
	// With a target object the location is not tested, even for the kinds listed below.
	if (order.psObj != nullptr || order.type == DORDER_TRANSPORTIN)
	{
		return false;
	}
	switch (order.type)
	{
	case DORDER_NONE:
	case DORDER_MOVE:
	case DORDER_BUILD:
	case DORDER_DISEMBARK:
	case DORDER_TRANSPORTOUT:
	case DORDER_TRANSPORTRETURN:
	case DORDER_GUARD:
	case DORDER_SCOUT:
	case DORDER_PATROL:
	case DORDER_CIRCLE:
		return true;
	// Orders such as RTB, RTR and RECYCLE work out their own destination, so there is no given
	// location to test.
	default:
		return false;
	}
}

bool isSkirmish()
{
	return game.type == LEVEL_TYPE::SKIRMISH;
}

void startAttackOrder(DROID *psDroid, const DroidOrderInfo &order)
{
	// A refusal here leaves the unit's earlier order and action running.
	if (psDroid->numWeaps == 0 || psDroid->asWeaps[0].nStat == 0 || psDroid->isTransporter())
	{
		return;
	}
	// A guarding unit keeps GUARD as its recorded order and only its action changes; a plain
	// ATTACK goes on below and replaces the order.
	if (psDroid->order.type == DORDER_GUARD && order.type == DORDER_ATTACKTARGET)
	{
		actionDroid(psDroid, DACTION_ATTACK, order.psObj);
		return;
	}
	// Nor a target taken off the map: the attack would end again in the same tick (see the order update).
	if (order.psObj == nullptr || order.psObj->died != 0)
	{
		return;
	}
	if (isSkirmish() && electronicDroid(psDroid) && order.psObj->type == OBJ_DROID &&
	    static_cast<const DROID *>(order.psObj)->isTransporter())
	{
		return; // transporters cannot be taken over
	}
	psDroid->order = order;
	// A unit set to hold must not drive off, so it gets the attack action where it stands, even if
	// the target is out of range.
	const bool hold = secondaryQueryState(psDroid, SECORDER_HALT, ModeImmediate) == SECSTATE_HALT_HOLD;
	if (psDroid->isVtol() || actionInRange(psDroid, order.psObj, 0, true) || hold)
	{
		actionDroid(psDroid, DACTION_ATTACK, order.psObj);
	}
	else
	{
		// Out of range, the unit first moves to where the target is now. The recorded order still
		// holds the target, while the move gets only coordinates.
		actionDroid(psDroid, DACTION_MOVE, uint32_t(order.psObj->pos.x), uint32_t(order.psObj->pos.y));
	}
}
// The type is tested before the cast because static_cast checks nothing at run time; null and
// other kinds of stats both give null.
const STRUCTURE_STATS *structureStats(const BASE_STATS *psStats)
{
	return psStats && psStats->hasType(STAT_STRUCTURE) ? static_cast<const STRUCTURE_STATS *>(psStats) : nullptr;
}

bool isDemolishStats(const BASE_STATS *psStats)
{
	const STRUCTURE_STATS *psStructStats = structureStats(psStats);
	return psStructStats && psStructStats->type == REF_DEMOLISH;
}

// Records the order and, unless it names the demolish pseudo-stats, drives to the site.
void startBuild(DROID *psDroid, const DroidOrderInfo &order, const char *trace)
{
	psDroid->order = order;
	if (isDemolishStats(psDroid->order.psStats))
	{
		// The order stays recorded; only the action is refused.
		debug_log(__LINE__, LOG_INFO, __func__, "Cannot build demolition");
		debug_assertFailed(__LINE__, __func__, __FILE__ ":" VX_DEBUG_STRINGIFY(__LINE__),
		                   "!psDroid->order.psStats || psDroid->order.psStats->type != REF_DEMOLISH");
		return;
	}
	// The call passes only a position, while stats and direction are in psDroid->order, which is
	// why the order is recorded first.
	actionDroid(psDroid, DACTION_BUILD, uint32_t(psDroid->order.pos.x), uint32_t(psDroid->order.pos.y));
	debug_logWithId(int(psDroid->id), __func__, trace,
	                psDroid->order.psStats ? psDroid->order.psStats->name.c_str() : "NULL");
}

// Tries a headquarters, then the landing zone, then in multiplayer the start position. If none is
// usable, the unit keeps its earlier order.
void returnToBase(DROID *psDroid, const DroidOrderInfo &order)
{
	// The player number indexes apsStructLists, so it must be checked before the loop.
	if (psDroid->player < MAX_PLAYERS)
	{
		for (STRUCTURE *psStruct : apsStructLists[psDroid->player])
		{
			// Takes the first headquarters in the list that lies inside the scroll area, not the
			// nearest one.
			if (psStruct->pStructureType == nullptr || psStruct->pStructureType->type != REF_HQ ||
			    !onScrollArea(psStruct->pos.x, psStruct->pos.y))
			{
				continue;
			}
			psDroid->order = order;
			Vector2i dest{psStruct->pos.x, psStruct->pos.y};
			if (psDroid->isVtol() || (isSkirmish() && psDroid->isTransporter()))
			{
				// The destination goes in by address so that the landing search can move it; the
				// move below then uses the adjusted point.
				actionVTOLLandingPos(psDroid, &dest);
			}
			actionDroid(psDroid, DACTION_MOVE, uint32_t(dest.x), uint32_t(dest.y));
			formationLeaveAny(psDroid);
			return;
		}
	}
	// Without a headquarters, a unit already returning is not sent off again.
	if (psDroid->order.type == DORDER_RTB || psDroid->player >= MAX_PLAYERS)
	{
		return; // keeps its current movement
	}
	// No headquarters: the landing zone, else in a multiplayer game the start position.
	Vector2i dest{getLandingX(int(psDroid->player)), getLandingY(int(psDroid->player))};
	// A zero in either coordinate counts as no position. In a campaign without a landing zone dest
	// becomes {0, 0}, fails the second test as well, and nothing changes.
	if (dest.x == 0 || dest.y == 0 || !onScrollArea(dest.x, dest.y))
	{
		dest = bMultiPlayer ? scriptGetStartPos(int(psDroid->player)) : Vector2i{0, 0};
		if (dest.x == 0 || dest.y == 0 || !onScrollArea(dest.x, dest.y))
		{
			return;
		}
	}
	psDroid->order = order;
	actionDroid(psDroid, DACTION_MOVE, uint32_t(dest.x), uint32_t(dest.y));
}

// Shared by RTR and RTR_SPECIFIED. The facility must not be null, as its position is read without
// a test.
void goToRepairFacility(DROID *psDroid, DroidOrderType type, BASE_OBJECT *psFacility, const char *trace)
{
	// Starting from an empty record keeps stats, index or second position of the previous order
	// from leaking into this one.
	psDroid->order = DroidOrderInfo();
	psDroid->order.type = type;
	psDroid->order.rtrType = RTR_TYPE_FACILITY;
	psDroid->order.psObj = psFacility;
	psDroid->order.pos = {psFacility->pos.x, psFacility->pos.y};
	if (isSkirmish() && psDroid->isTransporter())
	{
		debug_logWithId(int(psDroid->id), __func__, "Repair transport");
		// Works on a copy, so the order still records the facility's own position while the
		// transporter flies to the landing spot.
		Vector2i dest = psDroid->order.pos;
		actionVTOLLandingPos(psDroid, &dest);
		actionDroid(psDroid, DACTION_MOVE, uint32_t(dest.x), uint32_t(dest.y));
		return;
	}
	debug_logWithId(int(psDroid->id), __func__, trace, psDroid->order.pos.x, psDroid->order.pos.y);
	actionDroid(psDroid, DACTION_MOVE, psFacility, uint32_t(psDroid->order.pos.x), uint32_t(psDroid->order.pos.y));
}

// Uses the repair point named in the order or looks for one, then heads for a facility or a repair
// unit. With neither, only a campaign game falls back to returning to base.
void returnForRepair(DROID *psDroid, const DroidOrderInfo &order)
{
	// A unit already on RTR ignores a repeated order that names a living target, so its trip is
	// not restarted.
	if (psDroid->order.type == DORDER_RTR && order.psObj && !isDead(order.psObj))
	{
		debug_logWithId(int(psDroid->id), __func__, "DONE FOR NOW");
		return;
	}
	RtrChoice choice;
	// A named target is final: if it turns out to be a factory, for example, choice stays NONE and
	// no other repair point is looked for.
	if (order.rtrType != RTR_TYPE_NONE && order.psObj != nullptr)
	{
		if (order.psObj->type == OBJ_STRUCTURE)
		{
			const STRUCTURE *psStruct = static_cast<const STRUCTURE *>(order.psObj);
			if (psStruct->pStructureType && psStruct->pStructureType->type == REF_REPAIR_FACILITY)
			{
				choice = {RTR_TYPE_FACILITY, order.psObj};
			}
		}
		else if (order.psObj->type == OBJ_DROID)
		{
			choice = {RTR_TYPE_DROID, order.psObj};
		}
	}
	else
	{
		choice = chooseRepairPoint(psDroid);
		// A headquarters answer is thrown away here; the RTB fallback below does its own search
		// for one.
		if (choice.type != RTR_TYPE_FACILITY && choice.type != RTR_TYPE_DROID)
		{
			choice = {};
		}
	}
	// Transporters use facilities only, never a repair unit.
	if (choice.type == RTR_TYPE_DROID && psDroid->isTransporter())
	{
		choice = {};
	}
	if (choice.type == RTR_TYPE_FACILITY)
	{
		goToRepairFacility(psDroid, DORDER_RTR, choice.psObj, "Go to repair facility at (%d, %d)!");
	}
	else if (choice.type == RTR_TYPE_DROID)
	{
		psDroid->order = DroidOrderInfo();
		psDroid->order.type = DORDER_RTR;
		psDroid->order.rtrType = RTR_TYPE_DROID;
		psDroid->order.psObj = choice.psObj;
		// This is where the repair unit stands now; the move below gets these coordinates and not
		// the unit itself.
		psDroid->order.pos = {choice.psObj->pos.x, choice.psObj->pos.y};
		debug_logWithId(int(psDroid->id), __func__, "Go to repair at (%d, %d) using (%d, %d), time %i!",
		                choice.psObj->pos.x, choice.psObj->pos.y, psDroid->order.pos.x, psDroid->order.pos.y,
		                int(gameTime));
		actionDroid(psDroid, DACTION_MOVE, uint32_t(psDroid->order.pos.x), uint32_t(psDroid->order.pos.y));
	}
	else if (!bMultiPlayer && selectedPlayer == 0)
	{
		debug_logWithId(int(psDroid->id), __func__, "could not RTR, doing RTL instead");
		// Goes back through the normal entry point, so the unit's queue is cleared and
		// orderDroidBase runs again with RTB before this call ends.
		orderDroid(psDroid, DORDER_RTB, ModeImmediate);
	}
}

// The nearest completely built factory or repair facility the unit can reach.
STRUCTURE *recycleSite(const DROID *psDroid)
{
	STRUCTURE *psBest = nullptr;
	int64_t bestDist = INT64_MAX;
	if (psDroid->player >= MAX_PLAYERS)
	{
		return nullptr;
	}
	for (STRUCTURE *psStruct : apsStructLists[psDroid->player])
	{
		// A structure without a type is treated as generic, which the test below skips.
		const STRUCTURE_TYPE kind = psStruct->pStructureType ? psStruct->pStructureType->type : REF_GENERIC;
		if ((kind != REF_FACTORY && kind != REF_CYBORG_FACTORY && kind != REF_VTOL_FACTORY &&
		     kind != REF_REPAIR_FACILITY) ||
		    psStruct->status != STATUS_BUILT)
		{
			continue;
		}
		const int32_t dist = droidMoveDistanceTo(psDroid, psStruct);
		// Distances of zero or less do not count as reachable. The strict comparison keeps the
		// first of equals: with 900, 0, 700 and 700, the first structure at 700 wins.
		if (dist > 0 && int64_t(dist) < bestDist)
		{
			bestDist = dist;
			psBest = psStruct;
		}
	}
	return psBest;
}
// The commander's own order goes to its group first; the order it keeps for itself may change.
void handOrderToGroup(DROID *psCommander, DroidOrderInfo &order)
{
	switch (order.type)
	{
	case DORDER_ATTACK:
	{
		DroidOrderInfo groupOrder = order;
		// ATTACKTARGET rather than ATTACK, because startAttackOrder lets a guarding unit attack
		// under it without losing its GUARD order.
		groupOrder.type = DORDER_ATTACKTARGET;
		orderCmdGroupBase(psCommander->psGroup, &groupOrder);
		break;
	}
	// These concern the commander alone and are not passed to the group.
	case DORDER_RTR:
	case DORDER_RECYCLE:
	case DORDER_GUARD:
		break;
	default:
		orderCmdGroupBase(psCommander->psGroup, &order);
		if (order.type == DORDER_RECOVER && psCommander->psGroup->getNumMembers() > 0)
		{
			// The order becomes NONE, so the switch in orderDroidBase does nothing and the
			// commander carries on as before. With a member count of 0 the commander keeps the
			// order and recovers the object itself.
			order = DroidOrderInfo(); // the group recovers, the commander does not
		}
		break;
	}
}

// Does not record the order itself: membership is left to cmdDroidAddDroid, whose result decides
// only which sound is played.
void joinCommander(DROID *psDroid, const DroidOrderInfo &order)
{
	if (psDroid->isTransporter())
	{
		debug(LOG_ERROR, "Sorry, transports cannot be assigned to commanders.");
		psDroid->order = DroidOrderInfo();
		return;
	}
	ASSERT_OR_RETURN(, order.psObj != nullptr, "Can't command a NULL");
	// An order from the network may name any object; cmdDroidAddDroid refuses units that are not commanders.
	ASSERT_OR_RETURN(, order.psObj->type == OBJ_DROID && order.psObj->died == 0, "Can only join a live commander");
	const bool joined = cmdDroidAddDroid(static_cast<DROID *>(order.psObj), psDroid);
	// selectedPlayer differs from peer to peer, so only local feedback may depend on it, never the
	// state of the unit.
	if (psDroid->player == selectedPlayer)
	{
		if (joined)
		{
			orderPlayFireSupportAudio(order.psObj);
		}
		else
		{
			audio_PlayErrorBeepThrottled();
		}
	}
}
} // namespace

void orderPlayFireSupportAudio(BASE_OBJECT *psObj)
{
	ASSERT_OR_RETURN(, psObj != nullptr, "Invalid pointer");
	int trackId = NO_SOUND;
	if (psObj->type == OBJ_STRUCTURE)
	{
		const auto *psStruct = static_cast<const STRUCTURE *>(psObj);
		// The standard and intercept sensors are tested first, so a structure that also has a
		// counter-battery sensor gets the plain sensor voice.
		if (structHasStandardSensor(psStruct) || structHasVtolInterceptSensor(psStruct))
		{
			trackId = ID_SOUND_ASSIGNED_TO_SENSOR;
		}
		else if (structHasCBSensor(psStruct) || structHasVtolCBSensor(psStruct))
		{
			trackId = ID_SOUND_ASSIGNED_TO_COUNTER_RADAR;
		}
	}
	else if (psObj->type == OBJ_DROID)
	{
		const DROID_TYPE kind = static_cast<const DROID *>(psObj)->droidType;
		trackId = kind == DROID_COMMAND ? ID_SOUND_ASSIGNED_TO_COMMANDER
		          : kind == DROID_SENSOR ? ID_SOUND_ASSIGNED_TO_SENSOR
		                                 : NO_SOUND;
	}
	if (trackId != NO_SOUND)
	{
		audio_EnqueueTrackMinDelay(trackId, 3000);
	}
}

// Works in stages: reachability, reset of secondary orders, hand-over to a commander's group, then
// the case for the order's type. A case that refuses usually just breaks, leaving the previous
// order in place; STOP, and failed EMBARK or support orders for transporters, reset it.
void orderDroidBase(DROID *psDroid, const DroidOrderInfo *psOrder)
{
	ASSERT_OR_RETURN(, psDroid != nullptr && psOrder != nullptr, "Invalid unit or order pointer");
	// A copy is needed because handOrderToGroup may change it, and because it stays valid if the
	// caller's pointer leads to the unit's own order, which the cases overwrite.
	DroidOrderInfo order = *psOrder;
	syncDebugDroid(psDroid, '-');
	syncLogLine(__func__, "%d ordered %s", int(psDroid->id), getDroidOrderName(order.type));
	debug_logWithId(int(psDroid->id), __func__, "base set order to %s (was %s)", getDroidOrderName(order.type),
	                getDroidOrderName(psDroid->order.type));

	// Runs before anything on the unit changes, so an unreachable order leaves its secondary
	// orders alone and never reaches a commander's group.
	if (needsReachableLocation(order) &&
	    !fpathCheck(psDroid->pos, Vector3i{order.pos.x, order.pos.y, 0}, droidPropulsionType(psDroid)))
	{
		if (!isHumanPlayer(psDroid->player))
		{
			debug(LOG_SCRIPT, "Invalid order %s given to player %d's %s for position (%d, %d) - ignoring",
			      getDroidOrderName(order.type), int(psDroid->player), droidGetName(psDroid), order.pos.x, order.pos.y);
		}
		debug_logWithId(int(psDroid->id), __func__, "Invalid order %s for position (%d, %d) - ignoring",
		                getDroidOrderName(order.type), order.pos.x, order.pos.y);
		syncDebugDroid(psDroid, '?');
		return;
	}

	// NONE, STOP and GUARD leave the secondary orders standing, and a transporter's are never
	// reset here.
	if (!psDroid->isTransporter() && order.type != DORDER_NONE && order.type != DORDER_STOP &&
	    order.type != DORDER_GUARD)
	{
		const uint32_t before = psDroid->secondaryOrder;
		// 0x780000 covers the three return bits (0x80000, 0x100000, 0x200000) and patrol
		// (0x400000). Circle is patrol plus recycle, so it goes too. Range, repair, attack and
		// halt settings stay: 0x100062 becomes 0x62.
		psDroid->secondaryOrder &= ~(SECSTATE_RECYCLE | 0x780000u);
		// The pending word is cleared alike, so it does not go on showing a state that the new
		// order has ended.
		psDroid->secondaryOrderPending &= ~(SECSTATE_RECYCLE | 0x780000u);
		debug_logWithId(int(psDroid->id), __func__, "secondary order reset due to primary order set");
		// The panels need a refresh only if a bit really changed on a unit of the local player.
		if (psDroid->secondaryOrder != before && psDroid->player == selectedPlayer)
		{
			notifyRefreshPanels();
		}
	}
	// Must come before the switch, since the group's share of the order can change what the
	// commander itself does.
	if (psDroid->droidType == DROID_COMMAND && psDroid->psGroup != nullptr && psDroid->psGroup->type == GT_COMMANDER)
	{
		handOrderToGroup(psDroid, order);
	}
	// In a campaign the player flies a selected transporter through its own buttons only.
	if (!bMultiPlayer && psDroid->isTransporter() && psDroid->selected && order.type != DORDER_TRANSPORTOUT &&
	    order.type != DORDER_TRANSPORTIN && order.type != DORDER_TRANSPORTRETURN)
	{
		return;
	}

	switch (order.type)
	{
	// Changes nothing: the unit keeps its order and action. STOP is the order that ends them.
	case DORDER_NONE:
		break;
	case DORDER_STOP:
		actionDroid(psDroid, DACTION_NONE);
		psDroid->order = DroidOrderInfo();
		break;
	case DORDER_MOVE:
	case DORDER_SCOUT:
	{
		// Positions are turned into tiles of 128 units by whole-number division, so x 300 and y
		// 640 give tile 2, 5.
		const bool blocked = fpathIsTileBlocking(order.pos.x / 128, order.pos.y / 128, droidPropulsionType(psDroid));
		// A blocked tile refuses the order only for VTOLs and, in skirmish, transporters.
		if (blocked && (psDroid->isVtol() || (isSkirmish() && psDroid->isTransporter())))
		{
			break;
		}
		psDroid->order = order;
		actionDroid(psDroid, DACTION_MOVE, uint32_t(order.pos.x), uint32_t(order.pos.y));
		break;
	}
	case DORDER_ATTACK:
	case DORDER_ATTACKTARGET:
		startAttackOrder(psDroid, order);
		break;
	case DORDER_OBSERVE:
		if (order.psObj == nullptr)
		{
			break;
		}
		psDroid->order = order;
		actionDroid(psDroid, DACTION_OBSERVE, order.psObj);
		break;
	case DORDER_FIRESUPPORT:
		if (psDroid->isTransporter())
		{
			debug(LOG_ERROR, "Sorry, transports cannot be assigned to commanders.");
			psDroid->order = DroidOrderInfo();
			break;
		}
		// A unit without a first weapon cannot give fire support and keeps its earlier order.
		if (psDroid->asWeaps[0].nStat == 0 || order.psObj == nullptr)
		{
			break;
		}
		psDroid->order = order;
		// A VTOL records the support order but starts no action here.
		if (!psDroid->isVtol())
		{
			actionDroid(psDroid, DACTION_FIRESUPPORT, order.psObj);
		}
		if (psDroid->player == selectedPlayer)
		{
			orderPlayFireSupportAudio(order.psObj);
		}
		break;
	case DORDER_TRANSPORTOUT:
	case DORDER_TRANSPORTRETURN:
		psDroid->order = order;
		actionDroid(psDroid, DACTION_TRANSPORTOUT, uint32_t(order.pos.x), uint32_t(order.pos.y));
		break;
	case DORDER_TRANSPORTIN:
		psDroid->order = order;
		actionDroid(psDroid, DACTION_TRANSPORTIN, uint32_t(order.pos.x), uint32_t(order.pos.y));
		break;
	case DORDER_GUARD:
		psDroid->order = order;
		if (order.psObj)
		{
			// The target's place replaces the one in the order. It is a snapshot and does not
			// follow a target that moves later.
			psDroid->order.pos = {order.psObj->pos.x, order.psObj->pos.y};
		}
		actionDroid(psDroid, DACTION_NONE);
		break;
	case DORDER_DROIDREPAIR:
		if ((psDroid->droidType != DROID_REPAIR && psDroid->droidType != DROID_CYB_REPAIR) || order.psObj == nullptr)
		{
			break;
		}
		psDroid->order = order;
		actionDroid(psDroid, DACTION_DROIDREPAIR, order.psObj);
		break;
	case DORDER_PATROL:
		psDroid->order = order;
		// The second end of the patrol is where the unit stands now. It must be set after the
		// whole order is copied, or the copy would overwrite it.
		psDroid->order.pos2 = {psDroid->pos.x, psDroid->pos.y};
		actionDroid(psDroid, DACTION_MOVE, uint32_t(order.pos.x), uint32_t(order.pos.y));
		break;
	case DORDER_RECOVER:
		if (order.psObj == nullptr)
		{
			break;
		}
		psDroid->order = order;
		actionDroid(psDroid, DACTION_MOVE, uint32_t(order.psObj->pos.x), uint32_t(order.psObj->pos.y));
		break;
	case DORDER_CIRCLE:
		// Any other unit ignores the order and carries on.
		if (psDroid->isVtol())
		{
			psDroid->order = order;
			actionDroid(psDroid, DACTION_MOVE, uint32_t(order.pos.x), uint32_t(order.pos.y));
		}
		break;
	case DORDER_HOLD:
		actionDroid(psDroid, DACTION_NONE);
		psDroid->order = order;
		break;
	case DORDER_BUILD:
	case DORDER_LINEBUILD:
		// Breaks instead of returning, so the closing sync line is still written for a refused
		// order.
		if (!(psDroid->isConstructionDroid()))
		{
			ASSERT(false, "%s cannot construct things!", droidGetName(psDroid));
			break;
		}
		if (!(order.psStats != nullptr))
		{
			ASSERT(false, "invalid structure stats pointer");
			break;
		}
		startBuild(psDroid, order, "Starting new construction effort of %s");
		break;
	case DORDER_HELPBUILD:
	{
		if (!(psDroid->isConstructionDroid()))
		{
			ASSERT(false, "Not a constructor droid");
			break;
		}
		if (!(order.psObj != nullptr && order.psObj->type == OBJ_STRUCTURE))
		{
			ASSERT(false, "Help to build a NULL pointer?");
			break;
		}
		// Helping with the structure already being built would only restart the work. A unit on a
		// line build is let through, and the help order then replaces its line.
		if (psDroid->action == DACTION_BUILD && order.psObj == psDroid->psActionTarget[0] &&
		    psDroid->order.type != DORDER_LINEBUILD)
		{
			debug_logWithId(int(psDroid->id), __func__, "Ignoring DORDER_HELPBUILD because already buildig object %i",
			                int(order.psObj->id));
			break;
		}
		// The position and stats are taken from the structure, so startBuild can treat help like
		// any other build order.
		DroidOrderInfo help = order;
		help.pos = {order.psObj->pos.x, order.psObj->pos.y};
		help.psStats = static_cast<STRUCTURE *>(order.psObj)->pStructureType;
		startBuild(psDroid, help, "Helping construction of %s");
		break;
	}
	case DORDER_DEMOLISH:
	case DORDER_REPAIR:
		if (!psDroid->isConstructionDroid() || order.psObj == nullptr)
		{
			break;
		}
		psDroid->order = order;
		// The place comes from the target, whatever location the order carried.
		psDroid->order.pos = {order.psObj->pos.x, order.psObj->pos.y};
		actionDroid(psDroid, order.type == DORDER_DEMOLISH ? DACTION_DEMOLISH : DACTION_REPAIR, order.psObj);
		break;
	case DORDER_BUILDMODULE:
	{
		if (!psDroid->isConstructionDroid() || order.psObj == nullptr || order.psObj->type != OBJ_STRUCTURE)
		{
			break;
		}
		auto *psStruct = static_cast<STRUCTURE *>(order.psObj);
		// An order for a module number below the next one to build is ignored: with index 1 and
		// next module 2, nothing happens.
		if (int64_t(order.index) < nextModuleToBuild(psStruct, -1))
		{
			break;
		}
		STRUCTURE_STATS *psModule = getModuleStat(psStruct);
		if (psModule == nullptr)
		{
			ASSERT(false, "should have found a module stats");
			break;
		}
		// The unit ends up with a plain BUILD order at the structure's position, with no target
		// object; BUILDMODULE itself is never recorded.
		DroidOrderInfo build;
		build.type = DORDER_BUILD;
		build.pos = {psStruct->pos.x, psStruct->pos.y};
		build.direction = 0;
		build.psStats = psModule;
		startBuild(psDroid, build, "Starting new upgrade of %s");
		break;
	}
	case DORDER_RECYCLE:
	{
		STRUCTURE *psSite = recycleSite(psDroid);
		// With no reachable site the unit keeps its earlier order, although its recycle bit was
		// already cleared above unless it is a transporter.
		if (psSite == nullptr)
		{
			break;
		}
		// A fresh record is used, so nothing from the incoming order is kept. The site goes to
		// _setDroidTarget and the move, while order.psObj stays empty.
		psDroid->order = DroidOrderInfo();
		psDroid->order.type = DORDER_RECYCLE;
		psDroid->order.pos = {psSite->pos.x, psSite->pos.y};
		_setDroidTarget(psDroid, psSite);
		actionDroid(psDroid, DACTION_MOVE, psSite, uint32_t(psSite->pos.x), uint32_t(psSite->pos.y));
		break;
	}
	case DORDER_RESTORE:
		// Only electronic-warfare units can restore, and the target must be a structure.
		if (!electronicDroid(psDroid) || order.psObj == nullptr)
		{
			break;
		}
		if (!(order.psObj->type == OBJ_STRUCTURE))
		{
			ASSERT(false, "orderDroidBase: invalid object type for Restore order");
			break;
		}
		psDroid->order = order;
		psDroid->order.pos = {order.psObj->pos.x, order.psObj->pos.y};
		actionDroid(psDroid, DACTION_RESTORE, order.psObj);
		break;
	case DORDER_RTB:
		returnToBase(psDroid, order);
		break;
	case DORDER_EMBARK:
		// The type is checked before the cast to DROID. The target must be a transporter and the
		// passenger must not be one.
		if (order.psObj && order.psObj->type == OBJ_DROID && static_cast<DROID *>(order.psObj)->isTransporter() &&
		    !psDroid->isTransporter())
		{
			psDroid->order = order;
			psDroid->order.pos = {order.psObj->pos.x, order.psObj->pos.y};
			actionDroid(psDroid, DACTION_MOVE, uint32_t(order.psObj->pos.x), uint32_t(order.psObj->pos.y));
		}
		else
		{
			debug(LOG_ERROR, "Sorry, can only load things that aren't transporters into things that are.");
			// A failed embark also wipes the order the unit had, unlike most refusals here; its
			// action is not touched.
			psDroid->order = DroidOrderInfo();
		}
		break;
	case DORDER_RTR:
		// A VTOL goes to rearm instead of looking for a repair point, for both kinds of repair
		// order.
		if (psDroid->isVtol())
		{
			moveToRearm(psDroid);
		}
		else
		{
			returnForRepair(psDroid, order);
		}
		break;
	case DORDER_RTR_SPECIFIED:
		if (psDroid->isVtol())
		{
			moveToRearm(psDroid);
		}
		else if (psDroid->order.type == DORDER_RTR_SPECIFIED && order.psObj && !isDead(order.psObj))
		{
			debug_logWithId(int(psDroid->id), __func__, "DONE FOR NOW");
		}
		else if (order.psObj != nullptr)
		{
			goToRepairFacility(psDroid, DORDER_RTR_SPECIFIED, order.psObj,
			                   "RTR_SPECIFIED: Go to repair facility at (%d, %d)!");
		}
		break;
	case DORDER_REARM:
		// Only a VTOL rearms, and only on a rearm pad: the order for any other unit or building (a hostile peer's, or
		// a replay record played at another tick) is refused; a ground unit sent to a pad waited there for good.
		if (psDroid->isVtol() && !psDroid->isVtolRearming() && order.psObj != nullptr &&
		    order.psObj->type == OBJ_STRUCTURE && static_cast<STRUCTURE *>(order.psObj)->pStructureType != nullptr &&
		    static_cast<STRUCTURE *>(order.psObj)->pStructureType->type == REF_REARM_PAD)
		{
			psDroid->order = order;
			actionDroid(psDroid, DACTION_MOVETOREARM, order.psObj);
			assignVTOLPad(psDroid, static_cast<STRUCTURE *>(order.psObj));
		}
		break;
	case DORDER_COMMANDERSUPPORT:
		joinCommander(psDroid, order);
		break;
	case DORDER_DISEMBARK:
		orderStartDisembark(psDroid, order);
		break;
	// Unused numbers and any unknown value end here, with the unit's order and action left as they
	// were.
	default:
		ASSERT(false, "orderUnitBase: unknown order");
		break;
	}
	syncDebugDroid(psDroid, '+');
}
