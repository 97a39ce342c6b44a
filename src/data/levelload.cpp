// Level loading: choosing the record, keeping or releasing the base data set, remounting,
// running the stages around the resource lists and recording the level as current.
#include "levelload.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/resource.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/control/commandline.h"
#include "src/control/viewhooks.h"
#include "src/objects/baseobject.h"
#include "src/control/launchstate.h"
#include "src/services/activity.h"
#include "src/services/crashhandling.h"
#include "src/data/init.h"
#include "src/data/searchpath.h"
#include "lib/ivis_opengl/imd.h"
#include "src/mission/mission.h"
#include "src/mission/viewdata.h"
#include "lib/framework/vxstring.h"
#include "src/multiplay/faction.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multiscripts.h"
#include "src/save/gameload.h"
#include "src/save/jsonsave.h"
#include "src/script/scriptmanager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <cstring>
#include <physfs.h>

namespace
{
// Relies on the order of the level type values: those below LDS_NONE count as campaign.
// levLoadData compares this class as well as the base data set, because two levels without a base
// both hold null there and would otherwise match across campaign and multiplayer.
bool isCampaignClass(int type)
{
	return type < LDS_NONE;
}

// Fallback for a name with no data set record: the name itself is loaded as one resource list into
// block 0, between stages one and three. Stage two does not run on this route, and a save passed
// to levLoadData plays no part in it.
bool levLoadSingleVRF(const char *name)
{
	debug(LOG_INFO, "Dataset %s not found - trying to load as VRF", name);
	// Must come before stage one: the old level's stages still have to shut down, and stage one's
	// shutdown would tear down whatever had just been set up.
	if (!levReleaseAll())
	{
		return false;
	}
	LEVEL_DATASET &single = levSingleResourceListRecord();
	single.reset();
	single.name = name;
	if (!stageOneInitialise())
	{
		return false;
	}
	debug(LOG_VX, "Loading %s ...", name);
	if (!resLoad(name, 0))
	{
		return false;
	}
	if (!stageThreeInitialise())
	{
		return false;
	}
	// The shared record becomes the current level only once all steps have succeeded. The pointer
	// outlives this call, so the record must too; the next single load resets it, after
	// levReleaseAll has cleared the pointer.
	psCurrLevel = &single;
	return true;
}

// Gives the text for the log and, through startType, the type handed to startMission. Most types
// pass through unchanged; LDS_COMPLETE becomes LDS_CAMSTART, and so does a multiplayer type in the
// default case. levLoadData compares the default label's text, so the two strings must stay equal.
const char *missionStartLabel(int type, int &startType)
{
	startType = type;
	switch (type)
	{
	case LDS_COMPLETE:
	case LDS_CAMSTART:
		startType = LDS_CAMSTART;
		return "LDS_COMPLETE / LDS_CAMSTART";
	case LDS_CAMCHANGE:
		return "LDS_CAMCHANGE";
	case LDS_EXPAND:
		return "LDS_EXPAND";
	case LDS_BETWEEN:
		return "LDS_BETWEEN";
	case LDS_MKEEP:
		return "LDS_MKEEP";
	case LDS_MCLEAR:
		return "LDS_MCLEAR";
	case LDS_EXPAND_LIMBO:
		return "LDS_LIMBO";
	case LDS_MKEEP_LIMBO:
		return "LDS_MKEEP_LIMBO";
	default:
		ASSERT(type >= LDS_MULTI_TYPE_START, "Unexpected mission type");
		startType = LDS_CAMSTART;
		return "default (MULTIPLAYER)";
	}
}

// Loads the user's saved game into the level; a mid-mission save first restores the mission state.
bool loadSavedGame(const char *saveGameName, GAME_TYPE saveType, int levelType, const char *logFormat)
{
	// The mission state has to be set up before loadGame fills it. A GTYPE_SAVE_START save skips
	// this, as its mission is started by the caller afterwards through startMission.
	if (saveType == GTYPE_SAVE_MIDMISSION)
	{
		debug(LOG_VX, "Init mission stuff");
		if (!startMissionSave(static_cast<LEVEL_TYPE>(levelType)))
		{
			debug(LOG_ERROR, "Failed startMissionSave(%d)!", levelType);
			return false;
		}
		debug(LOG_NEVER, "dataSetSaveFlag");
	}
	// logFormat is used as a printf format, so it must hold exactly one %s, for the save's name.
	debug(LOG_NEVER, logFormat, saveGameName);
	if (!loadGame(GameLoadDetails::makeUserSaveGameLoad(saveGameName), false, true))
	{
		debug(LOG_ERROR, "Failed loadGame(%s)!", saveGameName);
		return false;
	}
	return true;
}

// Releases in reverse of the loading order, so that later lists go before the earlier ones. Base
// files sit in blocks 0 to LEVEL_MAXFILES - 1, under their slot number; the mission's own files
// use the blocks above those.
void releaseBaseBlocks(const LEVEL_DATASET *base)
{
	for (int i = LEVEL_MAXFILES - 1; i >= 0; --i)
	{
		if (!base->apDataFiles[i].empty())
		{
			resReleaseBlockData(i);
		}
	}
}
} // namespace

// Takes down stage three and the level's own resource blocks but leaves the base data and stage
// one up, so that the next mission can reuse them. psCurrLevel stays set; the caller replaces or
// clears it. With no current level only releaseObjectives is set.
bool levUnloadMissionData()
{
	if (psCurrLevel)
	{
		if (!stageThreeShutDown())
		{
			return false;
		}
		resDoLoadCallback();
		for (int i = LEVEL_MAXFILES - 1; i >= 0; --i)
		{
			if (i == psCurrLevel->game)
			{
				// The game file's slot has no block to release; it marks the place where stage two
				// came up during loading. With a base data set stage two stays up for the next
				// mission on that base, and levReleaseAll shuts it down later.
				if (psCurrLevel->psBaseData == nullptr && !stageTwoShutDown())
				{
					return false;
				}
			}
			else
			{
				// The offset matches the one used for loading: slot 2 of the mission is block
				// LEVEL_MAXFILES + 2, while block 2 belongs to the base.
				resReleaseBlockData(i + LEVEL_MAXFILES);
			}
		}
	}
	releaseObjectives = true;
	return true;
}

// Undoes a load in reverse: stage three and the mission blocks, then stage two, the base blocks
// and finally stage one. With neither a level nor a base loaded it clears the effects and
// succeeds, so it can be called before a first load.
bool levReleaseAll()
{
	view::clearAllEffects();
	if (!psCurrLevel && !psBaseData)
	{
		return true;
	}
	if (psCurrLevel)
	{
		resDoLoadCallback();
		if (!levUnloadMissionData())
		{
			debug(LOG_ERROR, "Failed to unload mission data");
			return false;
		}
	}
	resDoLoadCallback();
	// Both pointers are checked because psBaseData is null once a second mission has been loaded
	// on a kept base; the base is then known only through the current level. Without any base,
	// levUnloadMissionData has dealt with stage two already.
	if (psBaseData || (psCurrLevel && psCurrLevel->psBaseData))
	{
		if (!stageTwoShutDown())
		{
			debug(LOG_ERROR, "Failed stage two shutdown");
			return false;
		}
	}
	if (psBaseData)
	{
		releaseBaseBlocks(psBaseData);
	}
	// Reaches the base of a level that was loaded onto a kept base. The comparison with psBaseData
	// stops the same blocks from being released twice.
	if (psCurrLevel && psCurrLevel->psBaseData && psCurrLevel->psBaseData != psBaseData)
	{
		debug(LOG_INFO, "psCurrLevel->psBaseData != psBaseData");
		releaseBaseBlocks(psCurrLevel->psBaseData);
	}
	psCurrLevel = nullptr;
	psBaseData = nullptr;
	if (!stageOneShutDown())
	{
		debug(LOG_ERROR, "Failed stage one shutdown");
		return false;
	}
	return true;
}

namespace
{
// True once at least one of the local player's saved scripts has started. loadSavedAutogameAI and
// the end of levLoadData read it, so that no second computer player takes the same seat.
bool localPlayerHasSavedScripts = false;

// Compared as text with the folder, name and ".js" from the saved script state, so it must be
// spelled the way the save records it.
const char *const autogameAIPath = "multiplay/skirmish/radarudo.js";

// The scripts of the local player whose state the save kept, as (folder, name without ".js") in the order they were
// started.
std::vector<std::pair<std::string, std::string>> savedScriptsOfLocalPlayer(const char *saveGameName)
{
	std::string folder = saveGameName;
	// Drops the four characters of the extension: "saves/one.gam" becomes "saves/one", and the
	// state is read from "saves/one/scriptstate.json". A name shorter than four characters gives
	// an empty folder instead of a wrapped-around size.
	folder.resize(folder.size() >= 4 ? folder.size() - 4 : 0);
	const std::optional<nlohmann::json> state = parseJsonFile((folder + "/scriptstate.json").c_str());
	// Keyed by number because the JSON object's keys are sorted as text, where "globals_10" comes
	// before "globals_2". The map puts 2 before 10 again.
	std::map<unsigned long, std::pair<std::string, std::string>> byPosition;
	if (!state || !state->is_object())
	{
		return {};
	}
	for (const auto &[key, entry] : state->items())
	{
		if (key.rfind("globals_", 0) != 0 || !entry.is_object())
		{
			continue;
		}
		const auto me = entry.find("me"), path = entry.find("scriptPath"), name = entry.find("scriptName");
		// The types are tested before the values are read, as get on a value of another type
		// throws. Entries of other players and incomplete ones are skipped without failing the
		// load.
		if (me == entry.end() || !me->is_number_unsigned() || me->get<uint64_t>() != selectedPlayer ||
		    path == entry.end() || !path->is_string() || name == entry.end() || !name->is_string())
		{
			continue;
		}
		// The number starts after the 8 characters of "globals_". A suffix without digits reads as
		// 0, and a later entry with the same number replaces the earlier one.
		byPosition[std::strtoul(key.c_str() + 8, nullptr, 10)] = {path->get<std::string>(),
		                                                           name->get<std::string>()};
	}
	std::vector<std::pair<std::string, std::string>> scripts;
	for (const auto &[position, script] : byPosition)
	{
		scripts.push_back(script);
	}
	return scripts;
}

// The scripts a settings file of an automatic game gave the local player beside the rules (its "extra" script, which
// plays it in a test launch), as the save's script state names them. Only a plain name in one of the folders such
// settings files take their scripts from is taken.
std::vector<std::string> savedLocalScripts(const char *saveGameName)
{
	std::vector<std::string> scripts;
	for (const auto &[folderName, scriptName] : savedScriptsOfLocalPlayer(saveGameName))
	{
		// Letters, digits, "_" and "-" only, 1 to 63 characters: "../x" is refused for its dots
		// and slash, so the path built below stays directly inside one of the three folders. The
		// cast is needed because isalnum is undefined for negative char values.
		const bool plainName =
		    !scriptName.empty() && scriptName.size() < 64 &&
		    std::all_of(scriptName.begin(), scriptName.end(),
		                [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
		const bool settingsFolder = folderName == "tests" || folderName == "autohost" || folderName == "challenges";
		const std::string file = folderName + "/" + scriptName + ".js";
		if (plainName && settingsFolder && VX_PHYSFS_isRegularFile(file.c_str()))
		{
			scripts.push_back(file);
		}
	}
	return scripts;
}

// Whether the local player's computer player of an automatic game is started at the end of the load, as in a new
// game (not for a skirmish launch, whose rules seat it already, nor for a replay).
bool autogamePlaysLocalPlayer()
{
	return isAutogameEnabled() && getHostLaunch() != HostLaunch::LoadReplay && getHostLaunch() != HostLaunch::Skirmish;
}

// A loaded automatic game starts the local player's scripts that its save names again, where the launch started
// them (before the rules), so that their saved state comes back and the game goes on as it was: without them that
// state would be refused entry by entry and another computer player would play the local player from scratch.
void loadSavedLocalScripts(const char *saveGameName)
{
	localPlayerHasSavedScripts = false;
	if (saveGameName == nullptr || !isAutogameEnabled() || getHostLaunch() == HostLaunch::LoadReplay ||
	    getHostLaunch() == HostLaunch::Skirmish || selectedPlayer >= MAX_PLAYERS ||
	    NetPlay.players[selectedPlayer].isSpectator)
	{
		return;
	}
	for (const std::string &file : savedLocalScripts(saveGameName))
	{
		// A script that fails to start is logged and the load goes on. The flag is raised by any
		// one success, even if the others fail.
		if (loadScriptForSelectedPlayer(VxString::fromUtf8(file)))
		{
			localPlayerHasSavedScripts = true;
		}
		else
		{
			debug(LOG_ERROR, "The saved script %s of the local player could not be started", file.c_str());
		}
	}
}

// The local computer player of an automatic game saved while it played: it is started before the saved script state
// is restored, so that its timers and globals come back with the other players' instead of being refused and
// started afresh; it is told of the game's start no more, as the game it plays has started long ago. A save that
// kept no state of it leaves it to the end of the load, as for a new game.
vxapi::scripting_instance *loadSavedAutogameAI(const char *saveGameName)
{
	if (!autogamePlaysLocalPlayer() || localPlayerHasSavedScripts || selectedPlayer >= MAX_PLAYERS ||
	    NetPlay.players[selectedPlayer].isSpectator)
	{
		return nullptr;
	}
	const auto saved = savedScriptsOfLocalPlayer(saveGameName);
	const bool kept = std::any_of(saved.begin(), saved.end(),
	                              [](const auto &script)
	                              { return script.first + "/" + script.second + ".js" == autogameAIPath; });
	// A null result means that nothing was started here, and levLoadData then decides at its end
	// whether to start the computer player. A non-null one means it is running already and only
	// needs announcing.
	return kept ? loadPlayerScript(VxString::fromUtf8(autogameAIPath), static_cast<int>(selectedPlayer),
	                               AIDifficulty::MEDIUM)
	            : nullptr;
}

// Starts the computer player afresh in the local seat. The range check comes first because
// selectedPlayer indexes NetPlay.players right after it; a spectator gets none.
void loadAutogameAI()
{
	if (selectedPlayer >= MAX_PLAYERS || NetPlay.players[selectedPlayer].isSpectator)
	{
		debug(LOG_INFO, "Skipping autogame auto-AI for selectedPlayer %u", selectedPlayer);
		return;
	}
	loadSelectedAI(VxString::fromUtf8(autogameAIPath), static_cast<int>(selectedPlayer), AIDifficulty::MEDIUM);
}
} // namespace

// Loads a level, new or from a save. It picks the record, keeps or replaces the base data, runs
// the stages around the resource lists, restores the save and starts scripts. A null hash means a
// built-in level, a null saveGameName a new game. Each failure returns false at once, without
// undoing the steps already done.
bool levLoadData(const char *name, const Sha256 *hash, const char *saveGameName, GAME_TYPE saveType)
{
	debug(LOG_VX, "Loading level %s hash %s (%s, type %d)", name, hash ? hash->toString().c_str() : "builtin",
	      saveGameName ? saveGameName : "(null)", static_cast<int>(saveType));
	const bool fromSave = saveType == GTYPE_SAVE_START || saveType == GTYPE_SAVE_MIDMISSION;
	localPlayerHasSavedScripts = false;
	// A save gets a full release, base included, so the base comparison below finds no current
	// level and the record's base, if it has one, is loaded again.
	if (fromSave && !levReleaseAll())
	{
		debug(LOG_ERROR, "Failed to unload old data");
		return false;
	}
	// Passing null only queries the locale. Under one with a decimal comma, strtod would read
	// "1.5" as 1.
	const char *numeric = setlocale(LC_NUMERIC, nullptr);
	ASSERT(numeric && strcmp(numeric, "C") == 0, "The LC_NUMERIC locale is not \"C\" - this may break level-data "
	                                             "parsing depending on the user's system locale settings");
	// Recorded before the lookup, so that the single-list route has it too by the time it reaches
	// stage three.
	levSetCurrentGameType(saveType);

	LEVEL_DATASET *found = levFindDataSet(name, hash);
	if (!found)
	{
		return levLoadSingleVRF(name);
	}
	debug(LOG_VX, "** Data set found is %s type %d", found->name.c_str(), static_cast<int>(found->type));
	levSetCurrentLevelName(found->name);

	// Choose the level actually loaded: a camstart record may be replaced by its camchange record.
	LEVEL_DATASET *newLevel = found;
	// True when a save made at a mission's start belongs to a record with a camchange. The save is
	// then restored ahead of the mission's files, and the slot loop must neither restore it again
	// nor repeat stage two.
	bool camChangeStart = false;
	if (saveGameName && saveType == GTYPE_SAVE_START && found->psCamChange)
	{
		debug(LOG_VX, "** CAMCHANGE FOUND");
		debug(LOG_VX, "Found CAMCHANGE dataset");
		newLevel = found->psCamChange;
		camChangeStart = true;
	}
	else if (found->psCamChange && psCurrLevel)
	{
		debug(LOG_VX, "Found CAMCHANGE dataset");
		// Moving on from a running level takes the camchange record. A mid-mission save does not
		// come here, since the release above cleared psCurrLevel, and so loads the record it
		// names.
		newLevel = found->psCamChange;
	}
	if (newLevel->type == LDS_CAMPAIGN)
	{
		debug(LOG_ERROR, "Cannot load a campaign dataset (%s)", newLevel->name.c_str());
		return false;
	}

	LEVEL_DATASET *baseToLoad = nullptr;
	if (psCurrLevel && psCurrLevel->psBaseData == newLevel->psBaseData &&
	    isCampaignClass(psCurrLevel->type) == isCampaignClass(newLevel->type))
	{
		debug(LOG_VX, "Correct base dataset already loaded.");
		debug(LOG_VX, "No base dataset to load");
	}
	else
	{
		if (psCurrLevel)
		{
			debug(LOG_VX, "Incorrect base dataset loaded (%p != %p, %d - %d)",
			      static_cast<void *>(psCurrLevel->psBaseData), static_cast<void *>(newLevel->psBaseData),
			      static_cast<int>(psCurrLevel->type), static_cast<int>(newLevel->type));
			if (!levReleaseAll())
			{
				debug(LOG_ERROR, "Failed to release old data");
				return false;
			}
		}
		baseToLoad = newLevel->psBaseData;
		if (baseToLoad)
		{
			debug(LOG_VX, "Setting base dataset to load: %s", baseToLoad->name.c_str());
		}
	}
	// Null when the loaded base is kept, not only when the level has none. levReleaseAll allows
	// for this by also looking at the current level's base.
	psBaseData = baseToLoad;

	// Has to follow levReleaseAll, whose stage one shutdown rebuilds the path for multiplayer, and
	// precede the resource loads, which look their files up in it.
	if (!rebuildSearchPath(newLevel->dataDir, true))
	{
		debug(LOG_ERROR, "Failed to rebuild search path");
		return false;
	}
	// Still set only when the base was kept; otherwise levReleaseAll has cleared it and unloaded
	// the mission too.
	if (psCurrLevel)
	{
		debug(LOG_VX, "Resetting old mission data");
		if (!levUnloadMissionData())
		{
			debug(LOG_ERROR, "Failed to unload old mission data");
			return false;
		}
	}
	// Without a new base to load, the objects, map and messages are cleared here, so the save does
	// not load on top of old ones.
	if (!baseToLoad && saveGameName && !saveGameReset())
	{
		debug(LOG_ERROR, "Failed to saveGameReset()!");
		return false;
	}
	// A mission on a kept base skips this, because stage one is still up from the earlier load and
	// running it again would reset the state carried over.
	if (newLevel->type == LDS_COMPLETE || baseToLoad)
	{
		debug(LOG_VX, "Calling stageOneInitialise!");
		if (!stageOneInitialise())
		{
			debug(LOG_ERROR, "Failed stageOneInitialise!");
			return false;
		}
	}
	if (baseToLoad)
	{
		debug(LOG_VX, "Loading base dataset %s", baseToLoad->name.c_str());
		for (int i = 0; i < LEVEL_MAXFILES; ++i)
		{
			const std::string &file = baseToLoad->apDataFiles[i];
			if (file.empty())
			{
				continue;
			}
			const char *realDir = PHYSFS_getRealDir(file.c_str());
			debug(LOG_VX, "Loading [directory: %s] %s ...", realDir ? realDir : "(null)", file.c_str());
			if (!resLoad(file.c_str(), i))
			{
				debug(LOG_ERROR, "Failed resLoad(%s)!", file.c_str());
				return false;
			}
		}
	}

	loadFactionModels();

	if (newLevel->type == LDS_CAMCHANGE && !campaignReset())
	{
		debug(LOG_ERROR, "Failed campaignReset()!");
		return false;
	}
	if (newLevel->game == -1)
	{
		// With game at -1 no slot of the loop below matches, so the save and the mission start are
		// handled here and the loop loads only resource lists. A start save does both steps, a
		// mid-mission save only the first, and a new game only the second.
		ASSERT(newLevel->type == LDS_BETWEEN, "Only BETWEEN missions do not need a .gam file");
		debug(LOG_VX, "No .gam file for level: BETWEEN mission");
		if (saveGameName)
		{
			if (baseToLoad && !stageTwoInitialise())
			{
				debug(LOG_ERROR, "Failed stageTwoInitialise()!");
				return false;
			}
			if (!loadSavedGame(saveGameName, saveType, newLevel->type, "Loading savegame: %s"))
			{
				return false;
			}
		}
		if (!saveGameName || saveType == GTYPE_SAVE_START)
		{
			debug(LOG_NEVER, "Start mission - no .gam");
			if (!startMission(static_cast<LEVEL_TYPE>(newLevel->type), GameLoadDetails::makeLevelFileLoad("")))
			{
				debug(LOG_ERROR, "Failed startMission(%d)!", static_cast<int>(newLevel->type));
				return false;
			}
		}
	}
	if (camChangeStart)
	{
		if (baseToLoad && !stageTwoInitialise())
		{
			debug(LOG_ERROR, "Failed stageTwoInitialise() [camchange]!");
			return false;
		}
		debug(LOG_NEVER, "loading savegame: %s", saveGameName);
		if (!loadGame(GameLoadDetails::makeUserSaveGameLoad(saveGameName), false, true))
		{
			debug(LOG_ERROR, "Failed loadGame(%s)!", saveGameName);
			return false;
		}
		// Drops the map, gateways and terrain that came with the save, so that the new campaign's
		// scenario can load its own, while the restored units are left alone.
		campaignReset();
	}

	debug(LOG_NEVER, "Loading mission dataset: %s", newLevel->name.c_str());
	// Slot order matters: lists before the game slot are loaded before stage two and the scenario,
	// those after it once the mission has started.
	for (int i = 0; i < LEVEL_MAXFILES; ++i)
	{
		const std::string &file = newLevel->apDataFiles[i];
		if (i == newLevel->game)
		{
			// On a kept base stage two is still up, as levUnloadMissionData left it, so only
			// self-contained levels and freshly loaded bases need it here. In the camchange case
			// it has already run.
			if ((newLevel->type == LDS_COMPLETE || newLevel->type >= LDS_MULTI_TYPE_START ||
			     (baseToLoad && !camChangeStart)) &&
			    !stageTwoInitialise())
			{
				debug(LOG_ERROR, "Failed stageTwoInitialise() [newdata]!");
				return false;
			}
			if (saveGameName && !camChangeStart &&
			    !loadSavedGame(saveGameName, saveType, newLevel->type, "Loading save game %s"))
			{
				return false;
			}
			// A mid-mission save brings its own map and objects, so the scenario is skipped. A
			// start save is restored first and then begins the mission from the scenario.
			if (!saveGameName || saveType == GTYPE_SAVE_START)
			{
				debug(LOG_VX, "Loading scenario file %s", file.c_str());
				const GameLoadDetails details = newLevel->realFileName
				                                    ? GameLoadDetails::makeMapPackageLoad(newLevel->realFileName)
				                                    : GameLoadDetails::makeLevelFileLoad(file);
				int startType = 0;
				const char *label = missionStartLabel(newLevel->type, startType);
				debug(LOG_VX, "%s", label);
				if (!startMission(static_cast<LEVEL_TYPE>(startType), details))
				{
					const bool multiplayerRow = strcmp(label, "default (MULTIPLAYER)") == 0;
					debug(LOG_ERROR,
					      multiplayerRow ? "Failed startMission(%d, %s) (default)!" : "Failed startMission(%d, %s)!",
					      startType, file.c_str());
					return false;
				}
			}
		}
		else if (!file.empty())
		{
			debug(LOG_VX, "Loading %s", file.c_str());
			if (!resLoad(file.c_str(), i + LEVEL_MAXFILES))
			{
				debug(LOG_ERROR, "Failed resLoad(%s, %d) (default)!", file.c_str(), i + LEVEL_MAXFILES);
				return false;
			}
		}
	}

	if (bMultiPlayer)
	{
		// These go before the rules scripts, which is the order the launch used, and before the
		// saved script state is restored below.
		loadSavedLocalScripts(saveGameName);
		loadMultiScripts();
	}
	vxapi::scripting_instance *autogameAI = nullptr;
	if (saveGameName)
	{
		// The order counts: the computer player must exist before loadSaveScriptState, which has
		// to finish before stage three sends the scripts their game-loaded event.
		autogameAI = loadSavedAutogameAI(saveGameName);
		if (!loadMissionExtras(saveGameName, static_cast<LEVEL_TYPE>(newLevel->type)))
		{
			debug(LOG_ERROR, "Failed loadMissionExtras(%s, %d)!", saveGameName, static_cast<int>(newLevel->type));
			return false;
		}
		if (saveType == GTYPE_SAVE_MIDMISSION)
		{
			debug(LOG_SAVE, "Loading script system state");
			char scriptStateName[256];
			snprintf(scriptStateName, sizeof(scriptStateName), "%s", saveGameName);
			if (!loadSaveScriptState(scriptStateName, sizeof(scriptStateName)))
			{
				debug(LOG_ERROR, "Failed loadScriptState(%s)!", saveGameName);
				return false;
			}
		}
	}
	if (!stageThreeInitialise())
	{
		debug(LOG_ERROR, "Failed stageThreeInitialise()!");
		return false;
	}
	// The record found by name becomes current, even when its camchange record supplied the files.
	// It is set only after stage three, so a failed load never names the new level as current.
	psCurrLevel = found;
	char crashLine[256];
	snprintf(crashLine, sizeof(crashLine), "Current Level/map is %s", psCurrLevel->name.c_str());
	appendCrashDumpLine(crashLine);

	if (isAutogameEnabled() && getHostLaunch() != HostLaunch::LoadReplay)
	{
		// Must come after stage three, which resets the modifier; set earlier, the 500-fold speed
		// would be lost.
		setGameTimeModifier(GameTimeFraction{500, 1});
		if (autogameAI != nullptr)
		{
			// Started before the script state was restored, so starting it again would put two
			// computer players in one seat.
			announceSelectedAI(VxString::fromUtf8(autogameAIPath));
		}
		else if (getHostLaunch() != HostLaunch::Skirmish && !(saveGameName && localPlayerHasSavedScripts))
		{
			loadAutogameAI();
		}
	}
	if (psCurrLevel)
		ActivityManager::instance().loadedLevel(psCurrLevel->type, mapNameWithoutTechlevel(psCurrLevel->name.c_str()));
	return true;
}
