// The script manager: loading scripts for their players with their engine globals, readying them for a
// level, the per-tick update, call timing with the performance table, and shutdown.
#include "script/scriptmanager.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/pathinfo.h"
#include "lib/framework/version.h"
#include "lib/framework/vxstring.h"
#include "lib/gamelib/gtime.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "script/api/apiglobals.h"
#include "src/control/viewhooks.h"
#include "src/objects/viewnotify.h"
#include "stats/gameentityrules.h"
#include "script/qjsinstance.h"
#include "script/researchevents.h"
#include "src/data/levels.h"
#include "src/data/modding.h"
#include "src/droid/difficulty.h"
#include "src/map/mapgrid.h"
#include "src/mission/gamestory.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/objectlookup.h"
#include "src/objects/droid.h"
#include "src/stats/research.h"
#include "src/structure/structuredef.h"
#include "lib/netplay/netconstants.h"
#include "src/objects/baseobject.h"
#include "src/control/launchstate.h"
#include "src/data/init.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <cinttypes>
#include <deque>
#include <physfs.h>

namespace
{
// Call times of one script function, in microseconds; worstGameTime is the game time at which the
// slowest call was recorded.
struct FunctionTimingRecord
{
	int32_t worst = 0;
	uint32_t worstGameTime = 0;
	int32_t calls = 0;
	int32_t overLimit = 0;
	int32_t overHalfLimit = 0;
	int64_t totalTime = 0;
};
using FunctionTimings = std::unordered_map<std::string, FunctionTimingRecord>;

// Held by topic index and facility id, not by pointer: a level released before the scripts were readied frees
// both, and the next level's readying must not reach through what is gone.
struct PendingResearch
{
	uint32_t researchIndex;
	uint32_t facilityId;
	bool hasFacility;
	int player;
};

// Owns the instances. Their order is the load order and so the order in which events reach them.
// Other tables hold plain pointers to them and must drop these before the instances go.
std::vector<std::unique_ptr<vxapi::scripting_instance>> scriptInstances;
// An instance gets its entry only once it has loaded successfully, which is how
// logFunctionPerformance() tells calls made during loading from later ones.
std::unordered_map<vxapi::scripting_instance *, std::unique_ptr<FunctionTimings>> functionTimings;
bool scriptsReady = false;
// Research finished before the scripts are ready, kept in order of completion until
// prepareScripts() delivers it.
std::deque<PendingResearch> pendingResearchEvents;

const char *tilesetName(int tileset)
{
	switch (tileset)
	{
	case 0:
		return "ARIZONA";
	case 1:
		return "URBAN";
	case 2:
		return "ROCKIES";
	default:
		return "CUSTOM";
	}
}

nlohmann::json gameSettingGlobals(int difficulty)
{
	nlohmann::json settings = nlohmann::json::object();
	settings["alliancesType"] = static_cast<unsigned>(game.alliance);
	settings["baseType"] = static_cast<unsigned>(game.base);
	settings["challenge"] = challengeActive();
	settings["difficulty"] = difficulty;
	// Minutes become milliseconds: a limit of 30 is handed over as 1800000, and 0 stays 0.
	settings["gameTimeLimit"] = game.gameTimeLimitMinutes * 60000u;
	settings["idleTime"] = game.inactivityMinutes * 60000u;
	settings["isMultiplayer"] = NetPlay.bComms;
	settings["mapHeight"] = mapHeight;
	settings["mapName"] = game.map;
	settings["mapWidth"] = mapWidth;
	settings["maxPlayers"] = static_cast<unsigned>(game.maxPlayers);
	settings["modList"] = getLoadedModNamesForScripts();
	settings["playerLeaveMode"] = static_cast<unsigned>(game.playerLeaveMode);
	settings["powerType"] = game.power;
	settings["scavengerPlayer"] = scavengerSlotIndex();
	settings["scavengers"] = static_cast<unsigned>(game.scavengers);
	settings["selectedPlayer"] = selectedPlayer;
	settings["tilesetType"] = tilesetName(mapTileset);
	settings["tweakOptions"] = getCampaignTweakOptions();
	settings["version"] = vexmoorVersionNumber();
	return settings;
}

// Runs before the instance is readied, so that the script's top level can already read these
// names. Those marked DoNotSave are built anew here on each load; me, scriptName and scriptPath
// are marked read-only alone.
void giveEngineGlobals(vxapi::scripting_instance &instance, int difficulty, const std::string &path)
{
	using vxapi::GlobalVariableFlags;
	const auto readOnlyNotSaved = static_cast<GlobalVariableFlags>(vxapi::ReadOnly | vxapi::DoNotSave);
	instance.setSpecifiedGlobalVariable(
	    "gameTime", gameTime, static_cast<GlobalVariableFlags>(vxapi::ReadOnlyUpdatedFromApp | vxapi::DoNotSave));
	instance.setSpecifiedGlobalVariables(gameSettingGlobals(difficulty), readOnlyNotSaved);
	instance.setSpecifiedGlobalVariable("Stats", vxapi::constructStatsObject(), readOnlyNotSaved);
	instance.setSpecifiedGlobalVariable("MapTiles", vxapi::constructMapTilesArray(), readOnlyNotSaved);
	instance.setSpecifiedGlobalVariables(vxapi::getUsefulConstants(), readOnlyNotSaved);
	// Starts empty; the group functions report each change of size through updateGroupSizes().
	instance.setSpecifiedGlobalVariable("groupSizes", nlohmann::json::object(), readOnlyNotSaved);
	instance.setSpecifiedGlobalVariable("playerData", vxapi::constructStaticPlayerData(), readOnlyNotSaved);
	instance.setSpecifiedGlobalVariable("derrickPositions", scripting_engine::constructDerrickPositions(),
	                                    readOnlyNotSaved);
	instance.setSpecifiedGlobalVariable("startPositions", scripting_engine::constructStartPositions(),
	                                    readOnlyNotSaved);
	const VxPathInfo info = VxPathInfo::fromPlatformIndependentPath(path);
	nlohmann::json own = nlohmann::json::object();
	own["me"] = instance.player();
	own["scriptName"] = info.baseName();
	own["scriptPath"] = info.path();
	instance.setSpecifiedGlobalVariables(own, vxapi::ReadOnly);
}

// Returns a new instance that the caller must take ownership of, or null on failure.
vxapi::scripting_instance *loadPlayerScriptByBackend(const VxString &path, int player, int difficulty)
{
	switch (vex_getJsBackend())
	{
	case JS_BACKEND::quickjs:
		return createQuickJSScriptingInstance(path, player, difficulty);
	case JS_BACKEND::num_backends:
		debug(LOG_ERROR, "Invalid js backend value");
		break;
	}
	return nullptr;
}
} // namespace

// A reference to the live list, not a copy: loading or shutting down scripts in the middle of a
// walk would invalidate that walk.
const std::vector<std::unique_ptr<vxapi::scripting_instance>> &scriptInstancesInOrder()
{
	return scriptInstances;
}

bool scriptsAreReady()
{
	return scriptsReady;
}

namespace
{
// Counts over the whole run of the program: shutdownScripts() does not reset it, so the count for
// one level is the difference of two readings.
uint64_t uncaughtExceptions = 0;
}

uint64_t scriptUncaughtExceptionCount()
{
	return uncaughtExceptions;
}

void countScriptUncaughtException()
{
	++uncaughtExceptions;
}

scripting_engine &scripting_engine::instance()
{
	static scripting_engine engine;
	return engine;
}

// Creates the instance, gives it a group map and its globals, readies it and only then adds it to
// the list. The list keeps ownership, so the returned pointer is valid until shutdownScripts();
// null means that nothing stayed registered.
vxapi::scripting_instance *scripting_engine::loadPlayerScript(const VxString &path, int player, AIDifficulty difficulty)
{
	// The selected player is let through even when its index lies beyond the ordinary player
	// slots.
	ASSERT_OR_RETURN(nullptr, player >= 0 && (player < MAX_PLAYERS || player == static_cast<int>(selectedPlayer)),
	                 "Player index %d out of bounds", player);
	debug(LOG_SCRIPT, "loadPlayerScript[%d]: %s", player, path.toUtf8().c_str());
	// Outside skirmish the game's general difficulty level, not the argument, becomes the script's
	// difficulty global.
	const int effectiveDifficulty =
	    game.type == LEVEL_TYPE::SKIRMISH ? static_cast<int>(difficulty) : getDifficultyLevel();
	std::unique_ptr<vxapi::scripting_instance> instance(
	    loadPlayerScriptByBackend(path, player, static_cast<int>(difficulty)));
	if (!instance)
	{
		debug(LOG_ERROR, "Failed to create new scripting instance: path:\"%s\", player: %d, difficulty: %d",
		      path.toUtf8().c_str(), player, static_cast<int>(difficulty));
		return nullptr;
	}
	// The map has to exist before the script is readied, because code run while loading may
	// already create groups.
	auto inserted = groupMaps.emplace(instance.get(), std::make_unique<GROUPMAP>());
	ASSERT(inserted.second, "Entry for this engine %p already exists in ENGINEMAP!",
	       static_cast<void *>(instance.get()));
	giveEngineGlobals(*instance, effectiveDifficulty, path.toUtf8());
	// Removes an earlier log of this name; instances with the same script name share the path.
	PHYSFS_delete(("logs/" + instance->scriptName() + ".log").c_str());
	if (!instance->readyInstanceForExecution())
	{
		// The map is keyed by the instance's address, so the entry must go before the instance is
		// destroyed on return.
		groupMaps.erase(instance.get());
		debug(LOG_ERROR, "Unable to ready instance for execution: %s", path.toUtf8().c_str());
		return nullptr;
	}
	vxapi::scripting_instance *result = instance.get();
	scriptInstances.push_back(std::move(instance));
	functionTimings[result] = std::make_unique<FunctionTimings>();
	debug(LOG_SAVE, "Created script engine %zu for player %d from %s", scriptInstances.size() - 1, player,
	      path.toUtf8().c_str());
	return result;
}

void scripting_engine::prepareLabels()
{
	// Each instance gets its own copy of every labelled group, whichever player its script runs
	// for, since group maps are kept per instance. Labels of other types are passed over.
	for (auto &entry : groupMaps)
	{
		for (auto &label : labels)
		{
			const LabelRecord &record = label.second;
			if (record.type != SCRIPT_GROUP)
			{
				continue;
			}
			for (uint32_t id : record.members)
			{
				DROID *psObj = IdToDroidIncludingMission(id, static_cast<uint32_t>(record.player));
				// A member that is not found is reported and left out; the rest of its group is
				// still formed.
				ASSERT(psObj, "Unit %d belonging to player %d not found", static_cast<int>(id), record.player);
				if (psObj)
				{
					groupAddObject(psObj, record.id, entry.first);
				}
			}
		}
	}
}

bool scripting_engine::updateScripts()
{
	if (selectionChangedPending())
	{
		for (auto &instance : scriptInstances)
		{
			instance->handle_eventSelectionChanged(vxapi::enumSelected());
		}
		// Cleared after all instances were told, so a change flagged by one of these handlers does
		// not lead to another round at the next update.
		clearSelectionChangedPending();
	}
	for (auto &instance : scriptInstances)
	{
		// Every instance gets the new time before any timer runs, so a timer callback that reads
		// gameTime finds the time of this update.
		instance->updateGameTime(gameTime);
	}
	runTimers();
	return true;
}

bool scripting_engine::shutdownScripts()
{
	// Comes first, so that triggers which test readiness stop reaching the instances while they
	// are taken down.
	scriptsReady = false;
	// Research finished while the level loaded names that level's topics: the next level's scripts never hear it.
	pendingResearchEvents.clear();
	// The debugger's panels hold plain pointers to the instances about to go.
	view::jsDebugClose();
	for (auto &instance : scriptInstances)
	{
		auto it = functionTimings.find(instance.get());
		if (it != functionTimings.end())
		{
			instance->dumpScriptLog("=== PERFORMANCE DATA ===\n");
			instance->dumpScriptLog(
			    "    calls | avg (usec) | worst (usec) | worst call at | >=limit | >=limit/2 | function\n");
			for (const auto &timing : *it->second)
			{
				const FunctionTimingRecord &r = timing.second;
				char line[512];
				// The average is total time divided by calls: 3 calls taking 4500 usec together
				// print 1500. The test for zero calls avoids a division by zero.
				snprintf(line, sizeof(line), "%9d | %10u | %12d | %13u | %7d | %9d | %s\n", r.calls,
				         static_cast<unsigned>(r.calls ? r.totalTime / r.calls : 0), r.worst, r.worstGameTime,
				         r.overLimit, r.overHalfLimit, timing.first.c_str());
				instance->dumpScriptLog(line);
			}
			functionTimings.erase(it);
		}
		unregisterFunctions(instance.get());
	}
	timers.clear();
	lastIssuedTimerID = 0;
	timerIDMap.clear();
	functionTimings.clear();
	// Destroyed one by one in load order, after the group maps, timers and timings are gone; the
	// clear below then only drops null pointers.
	for (auto &instance : scriptInstances)
	{
		instance.reset();
	}
	scriptInstances.clear();
	return true;
}

// Clears the labels of the whole engine, not just those of one script, so it fits only a shutdown
// of all instances. Afterwards getGroupMap() gives null for this instance.
bool scripting_engine::unregisterFunctions(vxapi::scripting_instance *instance)
{
	const size_t num = groupMaps.erase(instance);
	ASSERT(num == 1, "Number of engines removed from group map is %d!", static_cast<int>(num));
	labels.clear();
	return true;
}

// Returns the first loaded match; an empty name matches any script of the player. When none fits,
// an assertion is raised and the result is null.
vxapi::scripting_instance *scripting_engine::findInstanceForPlayer(int player, const VxString &scriptName) const
{
	// Both names are normalized, so an accented letter compares equal whether it is stored as one
	// character or as a letter plus a combining mark.
	const std::string wanted = scriptName.normalized(VxString::NormalizationForm::NFKD).toUtf8();
	for (const auto &instance : scriptInstances)
	{
		if (instance->player() != player)
		{
			continue;
		}
		if (wanted.empty() ||
		    VxString::fromUtf8(instance->scriptName()).normalized(VxString::NormalizationForm::NFKD).toUtf8() == wanted)
		{
			return instance.get();
		}
	}
	ASSERT(false, "Script context for player %d and script name %s not found", player, wanted.c_str());
	return nullptr;
}

void scripting_engine::logFunctionPerformance(vxapi::scripting_instance *instance, const std::string &function,
                                              int ticks)
{
	auto it = functionTimings.find(instance);
	if (it == functionTimings.end())
	{
		return; // not registered yet: the top level and calls made while loading
	}
	FunctionTimingRecord &r = (*it->second)[function];
	r.calls++;
	// The two counters exclude each other: a call of 25000 counts as over the limit, one of 15000
	// as over half of it, and one of exactly 10000 as neither.
	if (ticks > 20000)
	{
		r.overLimit++;
		debug(LOG_SCRIPT, "%s took %dus at time %d", function.c_str(), ticks, static_cast<int>(vxGetTicks()));
	}
	else if (ticks > 10000)
	{
		r.overHalfLimit++;
	}
	if (ticks > r.worst)
	{
		r.worstGameTime = gameTime;
		r.worst = ticks;
	}
	r.totalTime += ticks;
}

// Null for an instance that was not registered or has been unregistered, so callers have to check.
scripting_engine::GROUPMAP *scripting_engine::getGroupMap(vxapi::scripting_instance *instance)
{
	auto it = groupMaps.find(instance);
	return it == groupMaps.end() ? nullptr : it->second.get();
}

// The keys are plain pointers that go stale at shutdownScripts(); the JSON values belong to the
// snapshot.
std::unordered_map<vxapi::scripting_instance *, nlohmann::json> scripting_engine::debug_GetGlobalsSnapshot() const
{
	std::unordered_map<vxapi::scripting_instance *, nlohmann::json> result;
	for (const auto &instance : scriptInstances)
	{
		result[instance.get()] = instance->debugGetAllScriptGlobals();
	}
	return result;
}

std::unordered_map<vxapi::scripting_instance *, nlohmann::json>
scripting_engine::DebugInterface::debug_GetGlobalsSnapshot() const
{
	return scripting_engine::instance().debug_GetGlobalsSnapshot();
}

void jsShowDebug()
{
	const uint32_t player = realSelectedPlayer;
	// The bound is tested first, because an index outside the connected players must not be used
	// to look up the spectator flag.
	const bool readOnly = player < MAX_CONNECTED_PLAYERS && NetPlay.players[player].isSpectator;
	view::jsDebugOpen(readOnly);
}

std::vector<timerNodeSnapshot> scripting_engine::DebugInterface::debug_GetTimersSnapshot() const
{
	return scripting_engine::instance().debug_GetTimersSnapshot();
}

std::vector<scripting_engine::LabelInfo> scripting_engine::DebugInterface::debug_GetLabelInfo() const
{
	return scripting_engine::instance().debug_GetLabelInfo();
}

void scripting_engine::DebugInterface::markAllLabels(bool onlyActive) const
{
	scripting_engine::instance().markAllLabels(onlyActive);
}

void scripting_engine::DebugInterface::showLabel(const std::string &label, bool clearOld, bool jump) const
{
	scripting_engine::instance().showLabel(label, clearOld, jump);
}

// Nothing to set up: scripting_engine::instance() builds the engine on first use.
bool initialiseScriptEngine()
{
	return true;
}

// Belongs after the scripts are loaded: labels are turned into groups only for the instances that
// exist at this point.
bool prepareScripts(bool loadGame)
{
	debug(LOG_VX, "Scripts prepared");
	if (!loadGame)
	{
		scripting_engine::instance().prepareLabels();
	}
	// Also after a saved game, whose labels came with it.
	view::jsDebugNotifyLabelsChanged();
	// Must be set before the queue is emptied: triggerEventResearched() would otherwise put each
	// event back at the end, and the loop would never finish.
	scriptsReady = true;
	while (!pendingResearchEvents.empty())
	{
		const PendingResearch pending = pendingResearchEvents.front();
		pendingResearchEvents.pop_front();
		// The topic table may have changed since the event was queued; with 35 topics, an index of
		// 35 or more is dropped.
		if (pending.researchIndex >= asResearch.size())
		{
			debug(LOG_ERROR, "Research event for topic %u dropped: the topic no longer exists", pending.researchIndex);
			continue;
		}
		STRUCTURE *facility = pending.hasFacility ? IdToStruct(pending.facilityId, ANYPLAYER) : nullptr;
		triggerEventResearched(&asResearch[pending.researchIndex], facility, pending.player);
	}
	return true;
}

// This strong definition takes the place of the weak empty one in researchevents.cpp at link time.
// Before the scripts are ready the event is only queued; statistics and the story log are written
// on delivery, so a queued topic is not counted twice.
void triggerEventResearched(RESEARCH *psResearch, STRUCTURE *psStruct, int player)
{
	if (!scriptsReady)
	{
		ASSERT_OR_RETURN(, psResearch != nullptr, "Research event without a topic");
		pendingResearchEvents.push_back({psResearch->index, psStruct ? psStruct->id : 0u, psStruct != nullptr, player});
		return;
	}
	// A negative player is kept out of the statistics, but the event still goes to instances that
	// receive all events.
	if (player >= 0)
	{
		multiStatsRecordResearched(psResearch, static_cast<unsigned>(player));
	}
	GameStoryLogger::instance().logResearchCompleted(psResearch, psStruct, player);
	for (auto &instance : scriptInstances)
	{
		if (instance->player() == player || instance->isReceivingAllEvents())
		{
			instance->handle_eventResearched(vxapi::researchResult(psResearch, player), psStruct, player);
		}
	}
}

bool updateScripts()
{
	return scripting_engine::instance().updateScripts();
}

bool shutdownScripts()
{
	return scripting_engine::instance().shutdownScripts();
}

vxapi::scripting_instance *loadPlayerScript(const VxString &path, int player, AIDifficulty difficulty)
{
	return scripting_engine::instance().loadPlayerScript(path, player, difficulty);
}

bool loadScriptForSelectedPlayer(const VxString &path)
{
	return loadPlayerScript(path, static_cast<int>(selectedPlayer), AIDifficulty::DISABLED) != nullptr;
}

void announceSelectedAI(const VxString &path)
{
	char message[512];
	snprintf(message, sizeof(message), _("Loaded the %s AI script for current player!"), path.toUtf8().c_str());
	notifyConsoleLine(message, 0, -1);
}

void loadSelectedAI(const VxString &path, int player, AIDifficulty difficulty)
{
	vxapi::scripting_instance *instance = loadPlayerScript(path, player, difficulty);
	if (!instance)
	{
		notifyConsoleLine(_("Failed to load selected AI! Check your logs to see why."), 0, -1);
		return;
	}
	announceSelectedAI(path);
	// Called on the new instance alone, in the order of a game start, so that scripts already
	// running do not get these events again.
	instance->handle_eventGameInit();
	instance->handle_eventStartLevel();
}
