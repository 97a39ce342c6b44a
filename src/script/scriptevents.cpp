// The trigger functions: each checks readiness and its own guards, then calls the handler of every script
// instance that receives the event, in load order.
#include "script/scriptevents.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/sdl/vxwindow.h"
#include "script/scriptmanager.h"
#include "src/control/commandline.h"
#include "src/map/visibility.h"
#include "src/mission/gamestory.h"
#include "src/multiplay/multistats.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/save/savegame.h"
#include "src/structure/structuredef.h"

namespace
{
// Set by triggerEventSelected() and consumed by the script update, so several selection changes
// between two updates become one event per instance.
bool selectionChanged = false;

// Reports a trigger that comes too early but does not stop it: the callers here go on to the
// dispatch. Triggers that have to be dropped quietly before readiness test scriptsAreReady()
// themselves.
bool assertReady()
{
	const bool scriptsReady = scriptsAreReady();
	return debugAssert(scriptsReady, "Scripts not initialized yet");
}

// Every instance of the object's player, and every instance that receives all events.
template <typename Call> void forOwner(int player, const Call &call)
{
	// The list is walked in place, so no handler reached from here may load or unload a script
	// instance. The single test gives an instance one call even when both conditions hold.
	for (const auto &instance : scriptInstancesInOrder())
	{
		if (instance->player() == player || instance->isReceivingAllEvents())
		{
			call(*instance);
		}
	}
}

// For events that concern the whole game: neither the instance's player nor its receives-all
// setting is looked at.
template <typename Call> void forEvery(const Call &call)
{
	for (const auto &instance : scriptInstancesInOrder())
	{
		call(*instance);
	}
}

// Maps a trigger to the handlers of one instance; a trigger without a case here does nothing. The
// object is handed on as it came, so a handler that takes one gets null when the trigger was
// raised without it.
void dispatchTrigger(vxapi::scripting_instance &instance, SCRIPT_TRIGGER trigger, const BASE_OBJECT *psObj)
{
	switch (trigger)
	{
	case TRIGGER_GAME_INIT:
		instance.handle_eventGameInit();
		break;
	case TRIGGER_START_LEVEL:
		instance.handle_eventStartLevel();
		break;
	case TRIGGER_TRANSPORTER_ARRIVED:
		// One trigger, two handlers: the one without an object runs first, then the one given the
		// transporter. The launch trigger is split in the same way.
		instance.handle_eventReinforcementsArrived();
		instance.handle_eventTransporterArrived(psObj);
		break;
	case TRIGGER_TRANSPORTER_EMBARKED:
		instance.handle_eventTransporterEmbarked(psObj);
		break;
	case TRIGGER_TRANSPORTER_DISEMBARKED:
		instance.handle_eventTransporterDisembarked(psObj);
		break;
	case TRIGGER_TRANSPORTER_LANDED:
		instance.handle_eventTransporterLanded(psObj);
		break;
	case TRIGGER_TRANSPORTER_LAUNCH:
		instance.handle_eventLaunchTransporter();
		instance.handle_eventTransporterLaunch(psObj);
		break;
	case TRIGGER_TRANSPORTER_EXIT:
		instance.handle_eventTransporterExit(psObj);
		break;
	case TRIGGER_TRANSPORTER_DONE:
		instance.handle_eventTransporterDone(psObj);
		break;
	case TRIGGER_DELIVERY_POINT_MOVING:
		instance.handle_eventDeliveryPointMoving(psObj);
		break;
	case TRIGGER_DELIVERY_POINT_MOVED:
		instance.handle_eventDeliveryPointMoved(psObj);
		break;
	case TRIGGER_VIDEO_QUIT:
		instance.handle_eventVideoDone();
		break;
	case TRIGGER_MISSION_TIMEOUT:
		instance.handle_eventMissionTimeout();
		break;
	case TRIGGER_GAME_LOADED:
		instance.handle_eventGameLoaded();
		break;
	case TRIGGER_GAME_SAVING:
		instance.handle_eventGameSaving();
		break;
	case TRIGGER_GAME_SAVED:
		instance.handle_eventGameSaved();
		break;
	case TRIGGER_DESIGN_BODY:
		instance.handle_eventDesignBody();
		break;
	case TRIGGER_DESIGN_WEAPON:
		instance.handle_eventDesignWeapon();
		break;
	case TRIGGER_DESIGN_COMMAND:
		instance.handle_eventDesignCommand();
		break;
	case TRIGGER_DESIGN_SYSTEM:
		instance.handle_eventDesignSystem();
		break;
	case TRIGGER_DESIGN_PROPULSION:
		instance.handle_eventDesignPropulsion();
		break;
	case TRIGGER_DESIGN_QUIT:
		instance.handle_eventDesignQuit();
		break;
	case TRIGGER_MENU_DESIGN:
		instance.handle_eventMenuDesign();
		break;
	case TRIGGER_MENU_BUILD:
		instance.handle_eventMenuBuild();
		break;
	case TRIGGER_MENU_BUILD_SELECTED:
		instance.handle_eventMenuBuildSelected();
		break;
	case TRIGGER_MENU_MANUFACTURE:
		instance.handle_eventMenuManufacture();
		break;
	case TRIGGER_MENU_RESEARCH:
		instance.handle_eventMenuResearch();
		break;
	case TRIGGER_MENU_RESEARCH_SELECTED:
		instance.handle_eventMenuResearchSelected();
		break;
	case TRIGGER_OBJECT_RECYCLED:
		instance.handle_eventObjectRecycled(psObj);
		break;
	}
}
} // namespace

bool selectionChangedPending()
{
	return selectionChanged;
}

void clearSelectionChangedPending()
{
	selectionChanged = false;
}

bool triggerEvent(SCRIPT_TRIGGER trigger, BASE_OBJECT *psObj)
{
	const bool scriptsReady = scriptsAreReady();
	// The end of a video may be reported before the scripts are ready; for the other triggers that
	// is an error.
	ASSERT(scriptsReady || trigger == TRIGGER_VIDEO_QUIT, "Scripts not initialized yet");
	for (const auto &instance : scriptInstancesInOrder())
	{
		// With an object, only its owner's instances and those receiving all events go on; without
		// one, every instance does. For an object of player 3, an instance of player 0 is skipped
		// unless it receives all events.
		if (psObj && instance->player() != psObj->player && !instance->isReceivingAllEvents())
		{
			continue;
		}
		if (trigger == TRIGGER_START_LEVEL)
		{
			visibilityTick(); // the script sees the map as it starts, not as it was before the level
		}
		dispatchTrigger(*instance, trigger, psObj);
	}
	// A loaded game is saved once its load has ended (saveAndQuitIfAsked): the load restores power, statistics and
	// the random generator after this event, and a save taken here would miss them.
	if (trigger == TRIGGER_START_LEVEL)
	{
		// Placed after the loop, so that each instance has handled the start of the level before
		// the state is saved.
		saveAndQuitIfAsked();
	}
	return true;
}

void saveAndQuitIfAsked()
{
	if (saveAndQuitTarget().empty())
	{
		return;
	}
	// A save that fails must not end the run as if it had worked.
	const bool saved = saveGame(saveAndQuitTarget().c_str(), GTYPE_SAVE_MIDMISSION, false);
	if (!saved)
	{
		debug(LOG_ERROR, "Could not save the game to %s", saveAndQuitTarget().c_str());
	}
	vxQuit(saved ? 0 : 1);
}

bool triggerEventPlayerLeft(int player)
{
	assertReady();
	forEvery([&](vxapi::scripting_instance &i) { i.handle_eventPlayerLeft(player); });
	return true;
}

bool triggerEventCheatMode(bool cheatMode)
{
	assertReady();
	GameStoryLogger::instance().logDebugModeChange(cheatMode);
	forEvery([&](vxapi::scripting_instance &i) { i.handle_eventCheatMode(cheatMode); });
	return true;
}

// Goes to the owner's instances alone: unlike with forOwner(), an instance that receives all
// events but belongs to another player is not called.
bool triggerEventDroidIdle(DROID *psDroid)
{
	assertReady();
	for (const auto &instance : scriptInstancesInOrder())
	{
		if (instance->player() == psDroid->player)
		{
			instance->handle_eventDroidIdle(psDroid);
		}
	}
	return true;
}

bool triggerEventDroidBuilt(DROID *psDroid, STRUCTURE *psFactory)
{
	assertReady();
	// Without a factory the droid is not counted in the statistics, and the handler gets an empty
	// optional rather than a null pointer.
	std::optional<const STRUCTURE *> factory;
	if (psFactory)
	{
		multiStatsRecordBuilt(psDroid);
		factory = psFactory;
	}
	forOwner(psDroid->player, [&](vxapi::scripting_instance &i) { i.handle_eventDroidBuilt(psDroid, factory); });
	return true;
}

bool triggerEventStructBuilt(STRUCTURE *psStruct, DROID *psDroid)
{
	assertReady();
	// The same rule as for droids: a structure enters the statistics only when a builder is given.
	std::optional<const DROID *> builder;
	if (psDroid)
	{
		multiStatsRecordBuilt(psStruct);
		builder = psDroid;
	}
	forOwner(psStruct->player, [&](vxapi::scripting_instance &i) { i.handle_eventStructureBuilt(psStruct, builder); });
	return true;
}

bool triggerEventStructDemolish(STRUCTURE *psStruct, DROID *psDroid)
{
	assertReady();
	std::optional<const DROID *> builder;
	if (psDroid)
	{
		builder = psDroid;
	}
	forOwner(psStruct->player,
	         [&](vxapi::scripting_instance &i) { i.handle_eventStructureDemolish(psStruct, builder); });
	return true;
}

bool triggerEventStructureReady(STRUCTURE *psStruct)
{
	assertReady();
	forOwner(psStruct->player, [&](vxapi::scripting_instance &i) { i.handle_eventStructureReady(psStruct); });
	return true;
}

bool triggerEventStructureUpgradeStarted(STRUCTURE *psStruct)
{
	assertReady();
	forOwner(psStruct->player, [&](vxapi::scripting_instance &i) { i.handle_eventStructureUpgradeStarted(psStruct); });
	return true;
}

bool triggerEventDroidRankGained(DROID *psDroid, int rankNum)
{
	assertReady();
	// A null droid is passed over quietly, as its owner is needed to choose the instances.
	if (psDroid)
	{
		forOwner(psDroid->player,
		         [&](vxapi::scripting_instance &i) { i.handle_eventDroidRankGained(psDroid, rankNum); });
	}
	return true;
}

bool triggerEventAttacked(BASE_OBJECT *psVictim, BASE_OBJECT *psAttacker, int lastHit)
{
	assertReady();
	// With gameTime at 5000, a lastHit of 4500 gives 500 and no event, while 4000 gives 1000 and
	// the event goes out. The subtraction is unsigned, so a lastHit later than gameTime wraps to a
	// large number and passes the test.
	if (!psAttacker || gameTime - static_cast<uint32_t>(lastHit) < 1000)
	{
		return false;
	}
	forOwner(psVictim->player, [&](vxapi::scripting_instance &i) { i.handle_eventAttacked(psVictim, psAttacker); });
	return true;
}

bool triggerEventDestroyed(BASE_OBJECT *psVictim)
{
	assertReady();
	if (psVictim)
	{
		// Scripts of all players hear of a destroyed object, not just those of its owner.
		forEvery([&](vxapi::scripting_instance &i) { i.handle_eventDestroyed(psVictim); });
	}
	return true;
}

bool triggerEventPickup(FEATURE *psFeat, DROID *psDroid)
{
	assertReady();
	forEvery([&](vxapi::scripting_instance &i) { i.handle_eventPickup(psFeat, psDroid); });
	return true;
}

bool triggerEventObjectTransfer(BASE_OBJECT *psObj, int oldPlayer)
{
	assertReady();
	if (!psObj)
	{
		return true;
	}
	// The object is expected to carry its new owner already, so the old one is passed along. Both
	// sides are told, and the single test for all three cases keeps an instance from being called
	// twice.
	for (const auto &instance : scriptInstancesInOrder())
	{
		if (instance->player() == oldPlayer || instance->player() == psObj->player || instance->isReceivingAllEvents())
		{
			instance->handle_eventObjectTransfer(psObj, oldPlayer);
		}
	}
	return true;
}

bool triggerEventChat(int from, int to, const char *message)
{
	// Chat that comes before the scripts are ready is dropped without an assertion; it is not
	// queued.
	if (!scriptsAreReady())
	{
		return false;
	}
	ASSERT_OR_RETURN(false, message, "No message provided");
	for (const auto &instance : scriptInstancesInOrder())
	{
		// An instance that receives all events hears, besides messages to its own player, only
		// those a sender addresses to itself. With from 2 and to 5, only instances of player 5 are
		// called; with from 2 and to 2, those of player 2 and the receives-all ones.
		if (instance->player() == to || (instance->isReceivingAllEvents() && from == to))
		{
			instance->handle_eventChat(from, to, message);
		}
	}
	return true;
}

bool triggerEventQuickChat(int from, int to, int messageEnum, bool teamSpecific)
{
	if (!scriptsAreReady())
	{
		return false;
	}
	for (const auto &instance : scriptInstancesInOrder())
	{
		// The same choice of instances as for typed chat.
		if (instance->player() == to || (instance->isReceivingAllEvents() && from == to))
		{
			instance->handle_eventQuickChat(from, to, messageEnum, teamSpecific);
		}
	}
	return true;
}

bool triggerEventBeacon(int from, int to, const char *message, int x, int y)
{
	assertReady();
	std::optional<const char *> text;
	if (message)
	{
		text = message;
	}
	// World coordinates become tile coordinates: the shift divides by 128, so an x of 300 gives
	// tile 2. A beacon without text reaches the handler as an empty optional.
	forOwner(to, [&](vxapi::scripting_instance &i) { i.handle_eventBeacon(x >> 7, y >> 7, from, to, text); });
	return true;
}

bool triggerEventBeaconRemoved(int from, int to)
{
	assertReady();
	forOwner(to, [&](vxapi::scripting_instance &i) { i.handle_eventBeaconRemoved(from, to); });
	return true;
}

bool triggerEventSelected()
{
	assertReady();
	// Only notes the change; scripting_engine::updateScripts() sends the event and clears the
	// note.
	selectionChanged = true;
	return true;
}

bool triggerEventDesignCreated(DROID_TEMPLATE *psTemplate)
{
	assertReady();
	forEvery([&](vxapi::scripting_instance &i) { i.handle_eventDesignCreated(psTemplate); });
	return true;
}

bool triggerEventAllianceOffer(uint8_t from, uint8_t to)
{
	assertReady();
	forEvery([&](vxapi::scripting_instance &i) { i.handle_eventAllianceOffer(from, to); });
	return true;
}

bool triggerEventAllianceAccepted(uint8_t from, uint8_t to)
{
	// Unlike an offer, an accepted or broken alliance is dropped without an assertion when the
	// scripts are not ready, and the caller gets false.
	if (!scriptsAreReady())
	{
		return false;
	}
	forEvery([&](vxapi::scripting_instance &i) { i.handle_eventAllianceAccepted(from, to); });
	return true;
}

bool triggerEventAllianceBroken(uint8_t from, uint8_t to)
{
	if (!scriptsAreReady())
	{
		return false;
	}
	forEvery([&](vxapi::scripting_instance &i) { i.handle_eventAllianceBroken(from, to); });
	return true;
}

bool triggerEventSyncRequest(int from, int reqId, int x, int y, BASE_OBJECT *psObj, BASE_OBJECT *psObj2)
{
	assertReady();
	forEvery([&](vxapi::scripting_instance &i) { i.handle_eventSyncRequest(from, reqId, x, y, psObj, psObj2); });
	return true;
}
