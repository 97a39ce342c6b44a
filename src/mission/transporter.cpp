// Transporters between the map and the off-world list: flying in, unloading, leaving, units moved to safety and
// the reinforcement interval.
#include "mission/transporter.h"
#include "map/objectgrid.h"

#include <algorithm>
#include <vector>

#include "droid/action.h"
#include "droid/droidsteps.h"
#include "droid/move.h"
#include "droid/order.h"
#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "lib/widget/screen.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "objects/missionlists.h"
#include "objects/offworld.h"
#include "multiplay/multiplay.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/group.h"
#include "objects/objmem.h"
#include "objects/selection.h"
#include "objects/viewnotify.h"
#include "script/api/apiremoval.h"
#include "script/scriptevents.h"
#include "structure/factory.h"
#include "structure/transporter.h"
#include "src/control/viewhooks.h"

namespace
{
// Moves transporters and their cargo between the map's lists and those of the mission record. A
// loaded transporter leaves the record, appears at the entry point and flies to the landing zone,
// where unloadTransporter puts its cargo on the map. In single player it is then ordered to the
// exit, and missionMoveTransporterOffWorld returns it to the record. There missionDroidUpdate
// advances its transport orders, and missionSendWaitingTransporter calls for the next flight near
// the end of the interval. A transporter joins its new list only after its removal from the old
// one succeeded.
bool droidsToSafety = false;

// The cargo: the members of the transporter's group before the transporter itself.
std::vector<DROID *> cargoOf(const DROID *psTransporter)
{
	// A copy, because callers take members out of the group while they walk the cargo.
	std::vector<DROID *> cargo;
	if (psTransporter->psGroup == nullptr)
	{
		return cargo;
	}
	for (DROID *psMember : psTransporter->psGroup->psList)
	{
		// Group order matters: a member listed after the transporter is not returned as cargo.
		if (psMember == psTransporter)
		{
			break;
		}
		cargo.push_back(psMember);
	}
	return cargo;
}
} // namespace

void moveTransporterCargo(DROID *psTransporter, PerPlayerDroidLists &lists, bool offMap)
{
	for (DROID *psDroid : cargoOf(psTransporter))
	{
		psTransporter->psGroup->remove(psDroid);
		if (offMap)
		{
			psDroid->pos.x = OFF_MAP_POS;
			psDroid->pos.y = OFF_MAP_POS;
			// The grid is told after the position changes; otherwise searches by place could still
			// find the unit at its old spot.
			gridObjectMoved(psDroid);
		}
		addDroid(psDroid, lists);
	}
}

void setDroidsToSafetyFlag(bool set)
{
	droidsToSafety = set;
}

bool getDroidsToSafetyFlag()
{
	return droidsToSafety;
}

bool missionDroidsRemaining(unsigned player)
{
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "invalid player: %u", player);
	// Transporters do not count, so a player with nothing else on the map gets false, as does one
	// with an empty list.
	return std::any_of(apsDroidLists[player].begin(), apsDroidLists[player].end(),
	                   [](const DROID *psDroid) { return !psDroid->isTransporter(); });
}

void moveDroidsToSafety(DROID *psTransporter)
{
	ASSERT_OR_RETURN(, psTransporter != nullptr && psTransporter->isTransporter(), "unit not a Transporter");
	// The cargo goes first and each unit gets its own entry in the record, so the transporter
	// arrives there without it.
	moveTransporterCargo(psTransporter, mission.apsDroidLists, true);
	if (droidRemove(psTransporter, apsDroidLists))
	{
		addDroid(psTransporter, mission.apsDroidLists);
	}
}

void missionFlyTransportersIn(int iPlayer, bool bTrack)
{
	ASSERT_OR_RETURN(, iPlayer >= 0 && iPlayer < MAX_PLAYERS, "Flying nonexistent player %d's transporters in",
	                 iPlayer);
	int32_t entryTileX = 0, entryTileY = 0;
	missionGetTransporterEntry(iPlayer, &entryTileX, &entryTileY);
	// The mask keeps tile numbers within 0 to 511: 520 becomes 8.
	const int32_t entryX = world_coord(entryTileX & 511), entryY = world_coord(entryTileY & 511);
	const int32_t targetX = world_coord(map_coord(int32_t(getLandingX(iPlayer))) & 511);
	const int32_t targetY = world_coord(map_coord(int32_t(getLandingY(iPlayer))) & 511);
	const int32_t height = map_Height(entryX, entryY);

	ObjectList<DROID> &waiting = mission.apsDroidLists[iPlayer];
	const auto found = std::find_if(waiting.begin(), waiting.end(),
	                                [](const DROID *psDroid)
	                                {
		                                // The transporter counts as a member of its group, so more
		                                // than one means there is cargo; an empty one stays in the
		                                // record.
		                                return psDroid->droidType == DROID_SUPERTRANSPORTER &&
		                                       psDroid->psGroup != nullptr && psDroid->psGroup->getNumMembers() > 1;
	                                });
	if (found == waiting.end())
	{
		return;
	}
	DROID *psTransporter = *found;
	if (!droidRemove(psTransporter, mission.apsDroidLists))
	{
		ASSERT(false, "Unable to remove transporter from mission list");
		return;
	}
	addDroid(psTransporter, apsDroidLists);
	// It starts 600 units above the ground at the entry point, and the direction below is taken
	// from that same point to the landing zone.
	psTransporter->pos = {entryX, entryY, height + 600};
	gridObjectMoved(psTransporter);
	psTransporter->rot.direction = directionBetween(entryX, entryY, targetX, targetY);
	if (bTrack && unsigned(iPlayer) == selectedPlayer)
	{
		// The old selection is cleared first so that the transporter ends up as the only selected
		// unit.
		for (DROID *psDroid : apsDroidLists[iPlayer])
		{
			droidDeselect(psDroid);
		}
		droidSelect(psTransporter);
		notifyTransporterFlyingIn(psTransporter);
	}
	psTransporter->body = psTransporter->originalBody;
	orderDroidLoc(psTransporter, DORDER_TRANSPORTIN, targetX, targetY, ModeImmediate);
	// The flight is heard from the entry point on, for as long as the transporter moves and is seen.
	if (audio_PlayTrackOnObject(psTransporter, ID_SOUND_BLIMP_FLIGHT, moveCheckDroidMovingAndVisible))
	{
		psTransporter->activeAudioId = ID_SOUND_BLIMP_FLIGHT;
	}
}

void missionSendWaitingTransporter()
{
	// A negative ETA means no interval and LZ_COMPROMISED_TIME is a marker, so neither may reach
	// the arithmetic below.
	if (selectedPlayer >= MAX_PLAYERS || mission.ETA < 0 || mission.ETA == LZ_COMPROMISED_TIME)
	{
		return;
	}
	const ObjectList<DROID> &waiting = mission.apsDroidLists[selectedPlayer];
	const auto found =
	    std::find_if(waiting.begin(), waiting.end(),
	                 [](const DROID *psDroid)
	                 { return psDroid->isTransporter() && psDroid->action == DACTION_TRANSPORTWAITTOFLYIN; });
	if (found == waiting.end())
	{
		return;
	}
	DROID *psTransporter = *found;
	// Worked out in 64 bits so that the result can go below zero once the interval has passed.
	// With an ETA of 300000 and a start at 100000, game time 390000 leaves exactly 10000 and
	// waits, while 391000 leaves 9000 and goes on.
	const int64_t left = int64_t(mission.ETA) + getReinforceStartTime() - int64_t(gameTime);
	if (left >= 10000)
	{
		return;
	}
	missionFlyTransportersIn(int(selectedPlayer), false);
	executeFnAndProcessScriptQueuedRemovals([&] { triggerEvent(TRIGGER_TRANSPORTER_ARRIVED, psTransporter); });
}

void unloadTransporter(DROID *psTransporter, int32_t x, int32_t y)
{
	ASSERT_OR_RETURN(, psTransporter != nullptr, "Invalid transporter");
	std::vector<DROID *> unloaded;
	if (psTransporter->isTransporter())
	{
		// A null group is only logged: cargoOf then returns nothing and the loop below does not
		// run.
		if (psTransporter->psGroup == nullptr)
		{
			debug(LOG_ERROR, "psTransporter->psGroup is null??");
		}
		int32_t lastX = 0, lastY = 0;
		for (DROID *psDroid : cargoOf(psTransporter))
		{
			// Each unit's search starts again from the landing point, not from the tile given to
			// the unit before it.
			int32_t tx = map_coord(x), ty = map_coord(y);
			if (!pickATileNear(&tx, &ty, 20, zonedPAT))
			{
				// Without a free tile, multiplayer leaves the remaining units aboard, while single
				// player puts them on the last tile used. With ten units and room for six, four
				// stay aboard or share the sixth unit's tile. If even the first unit finds no
				// tile, nothing is unloaded.
				if (bMultiPlayer)
				{
					debug(LOG_INFO, "unloadTransporter: Only room to unload %zu units", unloaded.size());
					break;
				}
				if (unloaded.empty())
				{
					ASSERT(false, "unloadTransporter: Unable to find a valid location");
					break;
				}
				debug(LOG_INFO, "unloadTransporter: Stacking units due to lack of space");
				tx = lastX;
				ty = lastY;
			}
			lastX = tx;
			lastY = ty;
			addDroid(psDroid, apsDroidLists);
			droidPlaceAt(psDroid, world_coord(tx), world_coord(ty));
			moveAlignDroidToTerrain(psDroid);
			orderDroid(psDroid, DORDER_STOP, ModeImmediate);
			droidDeselect(psDroid);
			if (!bMultiPlayer)
			{
				psDroid->psBaseStruct = nullptr;
			}
			unloaded.push_back(psDroid);
		}
	}
	// The event comes before the loop that takes the units out of the transporter's group. A
	// multiplayer landing that unloads nothing raises no event.
	if (!bMultiPlayer || !unloaded.empty())
	{
		triggerEvent(TRIGGER_TRANSPORTER_LANDED, psTransporter);
	}
	for (DROID *psDroid : unloaded)
	{
		// A commander is put into a new group, where other units are just removed from the
		// transporter's.
		if (psDroid->droidType == DROID_COMMAND)
		{
			grpCreate()->add(psDroid);
			clearCommandDroidFactory(psDroid);
		}
		else
		{
			psTransporter->psGroup->remove(psDroid);
		}
	}
	// In single player the transporter leaves at once, even if nothing was unloaded; in
	// multiplayer it gets no order here.
	if (!bMultiPlayer)
	{
		droidDeselect(psTransporter);
		int32_t exitX = 0, exitY = 0;
		missionGetTransporterExit(int(psTransporter->player), &exitX, &exitY);
		orderDroidLoc(psTransporter, DORDER_TRANSPORTRETURN, exitX, exitY, ModeImmediate);
		transporterSetLaunchTime(gameTime);
	}
}

void missionMoveTransporterOffWorld(DROID *psTransporter)
{
	ASSERT_OR_RETURN(, psTransporter != nullptr, "Invalid transporter");
	if (psTransporter->droidType != DROID_SUPERTRANSPORTER)
	{
		debug(LOG_SAVE, "droid type not transporter!");
		return;
	}
	// Raised while the transporter is still in the map's list, before the move to the record.
	triggerEvent(TRIGGER_TRANSPORTER_EXIT, psTransporter);
	if (droidRemove(psTransporter, apsDroidLists))
	{
		addDroid(psTransporter, mission.apsDroidLists);
	}
	// Movement and targets are dropped so that the transporter does not keep pointing at objects
	// of the map it has left.
	moveReallyStopDroid(psTransporter);
	psTransporter->order.psObj = nullptr;
	for (uint16_t slot = 0; slot < MAX_WEAPONS; ++slot)
	{
		setDroidActionTarget(psTransporter, nullptr, slot);
	}
	if (missionCanReEnforce() && psTransporter->player == selectedPlayer)
	{
		view::intAddTransporterTimer();
		view::intResetTransporterTimer(psTransporter);
	}
	if (psTransporter->player == selectedPlayer)
	{
		ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "selectedPlayer %u >= MAX_PLAYERS", selectedPlayer);
		const ObjectList<DROID> &waiting = mission.apsDroidLists[selectedPlayer];
		// Done means that no unit other than transporters waits in the record; the transporter
		// just added does not prevent it.
		if (std::all_of(waiting.begin(), waiting.end(), [](const DROID *psDroid) { return psDroid->isTransporter(); }))
		{
			triggerEvent(TRIGGER_TRANSPORTER_DONE, psTransporter);
		}
	}
}

void missionDroidUpdate(DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	if (!psDroid->isTransporter())
	{
		return;
	}
	// Set again on each call, before the order update, so a waiting transporter stays at the
	// off-map position.
	psDroid->pos.x = OFF_MAP_POS;
	psDroid->pos.y = OFF_MAP_POS;
	gridObjectMoved(psDroid);
	const DroidOrderType order = psDroid->order.type;
	// Only the three transport orders are advanced off the map; with another order the transporter
	// just keeps its place.
	if (order != DORDER_TRANSPORTOUT && order != DORDER_TRANSPORTIN && order != DORDER_TRANSPORTRETURN)
	{
		return;
	}
	if (!orderUpdateDroid(psDroid))
	{
		ASSERT(false, "orderUpdateDroid returned false?");
		return;
	}
	actionUpdateDroid(psDroid);
}

void missionSetReinforcementTime(int32_t time)
{
	// Only the interval changes, not its start. Lowering 300000 to 120000 when 115000 ms have
	// passed leaves 5000, which is under the limit in missionSendWaitingTransporter.
	mission.ETA = time;
}
