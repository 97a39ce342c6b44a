// Transporter cargo and flight: places, loading, unloading, launching and arrival.
#include "structure/transporter.h"
#include "map/objectgrid.h"
#include "objects/controlhooks.h"

#include <algorithm>


#include "droid/action.h"
#include "droid/move.h"
#include "droid/order.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/mapgrid.h"
#include "map/pathfinding.h"
#include "map/visibility.h"
#include "objects/missionlists.h"
#include "objects/offworld.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/group.h"
#include "objects/objmem.h"
#include "objects/selection.h"
#include "stats/stats.h"
#include "objects/viewnotify.h"

namespace
{
// Position of units unloaded off world. transporterRemoveDroid also tests for it, to skip placing
// such a unit on the ground.
constexpr int32_t OFF_MAP_POSITION = 0xFE00;
constexpr uint32_t NO_ROOM_MESSAGE_INTERVAL = 20000;

// Set as a pair with the flag below, which decides the droid list that unloading fills and whether
// launchTransporter flies in or out.
DROID *psCurrTransporter = nullptr;
bool transporterOffWorld = false;
uint32_t transporterLaunchTime = 0;
// Makes updateTransporter end the next finished flight without the reinforcement messages, and is
// cleared there.
bool firstTransporterLanding = false;
uint32_t lastNoRoomMessageTime = 0;

// Places left: 10 less the cost of every member before the transporter itself (it is the last member).
int placesLeft(const DROID *psTransporter)
{
	// In multiplayer, members costing 2, 3 and 1 leave 10 - 6 = 4 places. The result can drop
	// below 0, which calcRemainingCapacity cuts off.
	int remaining = TRANSPORTER_CAPACITY;
	for (const DROID *psMember : psTransporter->psGroup->psList)
	{
		if (psMember == psTransporter)
		{
			break;
		}
		remaining -= transporterSpaceRequired(psMember);
	}
	return remaining;
}
// Whether a unit being loaded is taken from the off-world list: a unit embarking on the map stays a map unit even
// while the panels show a transporter waiting off world.
bool waitsOffWorld(const DROID *psDroid)
{
	// The player test also protects the index into the droid lists below.
	if (!transporterOffWorld || psDroid->player >= MAX_PLAYERS)
	{
		return transporterOffWorld;
	}
	const DroidList &onMap = apsDroidLists[psDroid->player];
	return std::find(onMap.begin(), onMap.end(), psDroid) == onMap.end();
}
} // namespace

void transporterReset()
{
	psCurrTransporter = nullptr;
	transporterOffWorld = false;
	// The time is the game clock's, which starts again with each game: a late hour of the game before would keep
	// the next game's player from hearing that his transporter is full.
	lastNoRoomMessageTime = 0;
}

DROID *currentTransporter()
{
	return psCurrTransporter;
}

bool currentTransporterOffWorld()
{
	return transporterOffWorld;
}

void setCurrentTransporter(DROID *psTransporter, bool offWorld)
{
	psCurrTransporter = psTransporter;
	transporterOffWorld = offWorld;
}

// In single player, and for a null unit, the cost is one place. In multiplayer it is the body size
// plus one, so size 2 takes 3 places; a missing body or a size out of range takes one.
int transporterSpaceRequired(const DROID *psDroid)
{
	if (!bMultiPlayer || psDroid == nullptr)
	{
		return 1;
	}
	const BODY_STATS *psBody = psDroid->getBodyStats();
	const int size = psBody != nullptr && psBody->size < SIZE_NUM ? int(psBody->size) : 0;
	ASSERT(size >= 0, "Invalid space required for %s", objDescription(psDroid));
	return size + 1;
}

int calcRemainingCapacity(const DROID *psTransporter)
{
	// An unusable transporter reports 0 as well, so callers cannot tell it from a full one.
	if (psTransporter == nullptr || psTransporter->died >= 2 || psTransporter->psGroup == nullptr)
	{
		return 0;
	}
	return std::max(placesLeft(psTransporter), 0);
}

bool checkTransporterSpace(const DROID *psTransporter, const DROID *psAssigned, bool mayFlash)
{
	ASSERT_OR_RETURN(false, psTransporter != nullptr && psAssigned != nullptr, "Invalid droid pointer");
	ASSERT_OR_RETURN(false, psTransporter->isTransporter(), "Droid is not a Transporter");
	ASSERT_OR_RETURN(false, psTransporter->psGroup != nullptr, "transporter doesn't have a group");
	const int remaining = placesLeft(psTransporter), need = transporterSpaceRequired(psAssigned);
	// The notice goes out from the check itself, before the unit is loaded, when it would take
	// exactly the last places, such as 3 left and 3 needed. With mayFlash false this is a plain
	// query.
	if (mayFlash && remaining == need)
	{
		notifyTransporterFull(true); // this unit fills it
	}
	return remaining >= need;
}

// The transporter is the last member of its own group, so finding it at the front means that there
// is no cargo. Null or unusable input also counts as empty.
bool transporterIsEmpty(const DROID *psTransporter)
{
	ASSERT(psTransporter != nullptr && psTransporter->isTransporter(), "Non-transporter droid given");
	return psTransporter == nullptr || psTransporter->died >= 2 || !psTransporter->isTransporter() ||
	       psTransporter->psGroup == nullptr || psTransporter->psGroup->psList.empty() ||
	       psTransporter->psGroup->psList.front() == psTransporter;
}

bool transporterFlying(const DROID *psTransporter)
{
	ASSERT_OR_RETURN(false, psTransporter != nullptr, "Invalid droid pointer");
	ASSERT_OR_RETURN(false, psTransporter->isTransporter(), "Droid is not a Transporter");
	const DroidOrderType order = psTransporter->order.type;
	if (order == DORDER_TRANSPORTOUT || order == DORDER_TRANSPORTIN || order == DORDER_TRANSPORTRETURN)
	{
		return true;
	}
	// In multiplayer, transporters also fly under ordinary orders. With no order left, a vertical
	// speed other than 0 shows that it is still rising or sinking.
	return bMultiPlayer && (order == DORDER_MOVE || order == DORDER_DISEMBARK ||
	                        (order == DORDER_NONE && psTransporter->sMove.vertSpeed != 0));
}

// Loads the unit if there is room; otherwise a multiplayer game looks for another transporter of
// the same player, and failing that the local player is told. Loading moves the unit from its
// droid list into the transporter's group.
void transporterAddDroid(DROID *psTransporter, DROID *psDroidToAdd)
{
	ASSERT_OR_RETURN(, psTransporter != nullptr, "Was passed a NULL transporter");
	if (psDroidToAdd == nullptr)
	{
		ASSERT(false, "Was passed a NULL droid, can't add to transporter");
		debug(LOG_ERROR, "We can't add the unit to the transporter!");
		return;
	}
	if (checkTransporterSpace(psTransporter, psDroidToAdd, true))
	{
		resetObjectAnimationState(psDroidToAdd);
		// Must be asked before droidRemove, because the answer comes from searching the map list
		// that the removal changes.
		const bool offWorld = waitsOffWorld(psDroidToAdd);
		const bool removed = droidRemove(psDroidToAdd, offWorld ? mission.apsDroidLists : apsDroidLists);
		if (removed)
		{
			psTransporter->psGroup->add(psDroidToAdd);
			psDroidToAdd->selected = false;
		}
		else
		{
			debug(LOG_ERROR, "droid %d not found, so nothing added to transporter!", int(psDroidToAdd->id));
		}
		if (offWorld)
		{
			clearWatchedTiles(psDroidToAdd);
		}
		else
		{
			visRemoveVisibility(psDroidToAdd);
		}
		fpathForgetDroid(psDroidToAdd->id);
		notifyRefreshPanels();
		return;
	}
	if (bMultiPlayer)
	{
		for (DROID *psCandidate : apsDroidLists[psTransporter->player])
		{
			// The first transporter that passes is taken: it needs room and must be within reach,
			// and a DROID_TRANSPORTER accepts cyborgs only.
			if (psCandidate == psTransporter || !psCandidate->isTransporter() ||
			    !checkTransporterSpace(psCandidate, psDroidToAdd, true) ||
			    droidMoveDistanceTo(psCandidate, psTransporter) >= 4194303 ||
			    (psCandidate->droidType == DROID_TRANSPORTER && !psDroidToAdd->isCyborg()))
			{
				continue;
			}
			// The unit is not loaded here, only given a queued order to embark on the other
			// transporter.
			orderDroidObj(psDroidToAdd, DORDER_EMBARK, psCandidate, ModeQueue);
			return;
		}
	}
	if (!transporterOffWorld && psDroidToAdd->isVtol())
	{
		moveStopDroid(psDroidToAdd);
	}
	if (psTransporter->player != selectedPlayer)
	{
		return;
	}
	audio_PlayErrorBeepThrottled();
	// The beep is tried at each refusal, but the text waits more than 20 seconds: after one at
	// 50000, the next needs a gameTime above 70000.
	if (gameTime > lastNoRoomMessageTime + NO_ROOM_MESSAGE_INTERVAL)
	{
		notifyConsoleLine(_("There is not enough room in the Transport!"), 0, int(selectedPlayer));
		lastNoRoomMessageTime = gameTime;
	}
}

// With ModeQueue and multiplayer messages on, this sends a message and leaves the cargo as it is;
// otherwise the unit is unloaded at once. The unit must be a member of the transporter's group.
void transporterRemoveDroid(DROID *psTransporter, DROID *psDroid, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, psTransporter != nullptr && psDroid != nullptr && psTransporter != psDroid,
	                 "Something NULL or unloading transporter from itself");
	if (mode == ModeQueue && bMultiMessages)
	{
		// Every peer unloads the unit when the disembark message comes back.
		control::sendDroidDisembarkMessage(psTransporter, psDroid);
		psDroid->selected = true;
		return;
	}
	int32_t x = OFF_MAP_POSITION, y = OFF_MAP_POSITION;
	if (!transporterOffWorld)
	{
		int32_t tx = map_coord(psTransporter->pos.x), ty = map_coord(psTransporter->pos.y);
		// Single player unloads around landing zone 0 instead of the transporter's own position.
		if (!bMultiPlayer)
		{
			tx = map_coord(int32_t(getLandingX(0)));
			ty = map_coord(int32_t(getLandingY(0)));
		}
		if (!pickATileNear(&tx, &ty, 20, zonedPAT))
		{
			ASSERT(false, "Unable to find a valid location");
		}
		// Tile numbers become world units at 128 to a tile: tile 10 gives 1280.
		x = tx * 128;
		y = ty * 128;
	}
	// The new position must be in place before gridObjectMoved, which is told of the move.
	psDroid->pos.x = x;
	psDroid->pos.y = y;
	gridObjectMoved(psDroid);
	// The unit leaves the group before it joins a droid list, the reverse of loading.
	psTransporter->psGroup->remove(psDroid);
	addDroid(psDroid, transporterOffWorld ? mission.apsDroidLists : apsDroidLists);
	if (x != OFF_MAP_POSITION)
	{
		droidPlaceAt(psDroid, x, y);
		moveAlignDroidToTerrain(psDroid); // it stands on the ground there, tilted with it
	}
	// Drops the path and order that the unit may still hold from before it boarded, so it stands
	// still.
	droidClearPath(psDroid);
	orderDroid(psDroid, DORDER_STOP, ModeImmediate);
	// Leaving the transporter left it without a group, so a command droid gets a new one.
	if (psDroid->droidType == DROID_COMMAND)
	{
		grpCreate()->add(psDroid);
	}
	psDroid->selected = true;
	if (calcRemainingCapacity(psTransporter) != 0)
	{
		notifyTransporterFull(false);
	}
	control::triggerEvent(TRIGGER_TRANSPORTER_DISEMBARKED, psTransporter);
}

bool launchTransporter(DROID *psTransporter)
{
	notifyTransporterLaunching();
	// A transporter waiting off world is sent in and the reinforcement clock starts now. One on
	// the map gets a queued order to the player's exit, and its launch time is noted for
	// updateTransporter.
	if (transporterOffWorld)
	{
		ASSERT_OR_RETURN(false, psTransporter != nullptr && psTransporter->isTransporter(),
		                 "Invalid Transporter Droid");
		orderDroid(psTransporter, DORDER_TRANSPORTIN, ModeImmediate);
		actionDroid(psTransporter, DACTION_TRANSPORTWAITTOFLYIN);
		setReinforceStartTime(gameTime);
		return true;
	}
	int32_t x = 0, y = 0;
	missionGetTransporterExit(psTransporter->player, &x, &y);
	orderDroidLoc(psTransporter, DORDER_TRANSPORTOUT, x, y, ModeQueue);
	transporterLaunchTime = gameTime;
	return true;
}

// Returns false only while a flight is under way. True means that it has finished or that the
// transporter was not flying in or out.
bool updateTransporter(DROID *psTransporter)
{
	ASSERT_OR_RETURN(true, psTransporter != nullptr, "Invalid droid pointer");
	ASSERT_OR_RETURN(true, psTransporter->isTransporter(), "Invalid droid type");
	if (psTransporter->action != DACTION_TRANSPORTOUT && psTransporter->action != DACTION_TRANSPORTIN)
	{
		return true;
	}
	const bool flyingIn = psTransporter->action == DACTION_TRANSPORTIN;
	bool arrived = psTransporter->sMove.Status == MOVEINACTIVE || psTransporter->sMove.Status == MOVEHOVER;
	// Outside off-world missions, a departing transporter counts as gone after 4 seconds even if
	// still moving: launched at 10000, it has arrived from 14001 on. The getDroidsToSafety flag
	// switches this limit off.
	if (!flyingIn && !missionIsOffworld() && gameTime > transporterLaunchTime + 4000 && !control::getDroidsToSafetyFlag())
	{
		arrived = true;
	}
	if (!arrived)
	{
		return false;
	}
	audio_StopObjTrack(psTransporter, ID_SOUND_BLIMP_FLIGHT);
	if (flyingIn)
	{
		audio_PlayTrackOnObject(psTransporter, ID_SOUND_BLIMP_TAKE_OFF, nullptr);
	}
	if (firstTransporterLanding || !missionForReInforcements())
	{
		// On departure the transporter must stop revealing the map; one that has just landed keeps
		// its visibility.
		if (!flyingIn)
		{
			visRemoveVisibility(psTransporter);
		}
		psTransporter->action = DACTION_NONE;
		firstTransporterLanding = false;
		return true;
	}
	// Only the local player gets the landing sound and message; other players' arrivals end below.
	if (flyingIn && psTransporter->player == selectedPlayer)
	{
		audio_EnqueueTrackAt(ID_SOUND_TRANSPORT_LANDING, psTransporter->pos.x, psTransporter->pos.y,
		                     psTransporter->pos.z);
		notifyConsoleLine(_("Reinforcements landing"), 0, -1);
		notifyReinforcementsLanding();
		return true;
	}
	if (!flyingIn)
	{
		visRemoveVisibility(psTransporter);
	}
	psTransporter->action = DACTION_NONE;
	return true;
}

uint32_t transporterGetLaunchTime()
{
	return transporterLaunchTime;
}

void transporterSetLaunchTime(uint32_t time)
{
	transporterLaunchTime = time;
}

void transporterMarkFirstLanding()
{
	firstTransporterLanding = true;
}

// Depends on the game clock alone, so all transporters bob in step and hold still when the clock
// stops.
int transporterBobOffset()
{
	return iSineFraction(int32_t(gameTime), 4320, 10);
}
