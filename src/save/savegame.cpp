// The save sequence: stops game time, lets the scripts react, and writes the files of the save folder in order.
#include "src/save/savegame.h"
#include "src/control/viewhooks.h"
#include "src/map/objectgrid.h"
#include "src/save/messagefile.h"
#include "src/save/researchfile.h"
#include "src/save/savecheck.h"
#include "src/save/structfile.h"
#include "src/save/templatefile.h"

#include "lib/framework/debug.h"
#include "lib/framework/version.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "src/data/modding.h"
#include "src/droid/action.h"
#include "src/droid/order.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/mission.h"
#include "src/objects/missionlists.h"
#include "src/mission/scores.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/save/droidfile.h"
#include "src/save/featurefile.h"
#include "src/save/gamedata.h"
#include "src/save/gameinfo.h"
#include "src/save/guidetopicsfile.h"
#include "src/save/jsonsave.h"
#include "src/save/loadstate.h"
#include "src/save/mainfile.h"
#include "src/save/mapfiles.h"
#include "src/script/api/apiremoval.h"
#include "src/script/scriptevents.h"
#include "src/script/scriptmanager.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <cstring>
#include <ctime>
#include <string>

namespace
{
char saveNameBuffer[1024];
char displayNameBuffer[256];

// Scripts see the save coming; objects they delete are gone before anything is written.
void announceSave()
{
	executeFnAndProcessScriptQueuedRemovals([] { triggerEvent(TRIGGER_GAME_SAVING); });
}

nlohmann::json latestTagArray()
{
	const auto parsed = parseVersionString(getVersionNumberString());
	if (!parsed)
	{
		ASSERT(false, "No extractable latest tag?? - Please try re-downloading the latest official source bundle");
		return nlohmann::json::array({0, 0, 0});
	}
	return nlohmann::json::array({parsed->major, parsed->minor, parsed->revision});
}

// "gam.json" and "save-info.json".
bool writeGameFile(const std::string &name, const std::string &staging, GAME_TYPE saveType)
{
	debug(LOG_SAVE, "fileversion is %u, (%s) ", CURRENT_SAVE_VERSION, name.c_str());
	ASSERT(isSaveGameType(saveType), "invalid save type");
	saveGameOnMission = missionIsOffworld();
	SAVE_GAME record;
	if (!fillSaveGameData(record))
	{
		return false;
	}
	record.GameType = uint32_t(saveType);
	record.ScrollMinX = scrollMinX;
	record.ScrollMinY = scrollMinY;
	record.ScrollMaxX = uint32_t(scrollMaxX);
	record.ScrollMaxY = uint32_t(scrollMaxY);
	if (name.size() < 4 || name.compare(name.size() - 4, 4, ".gam") != 0)
	{
		ASSERT(false, "hmm... not .gam?");
	}
	const size_t slash = name.rfind('/');
	const std::string directory = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
	const std::string shortName = name.substr(directory.size(), name.size() - directory.size() - 4);
	const std::string folder = directory + shortName + "/";
	// What an interrupted save left in the work folder must not slip into this one.
	removeWriteDirTree(staging.c_str());
	PHYSFS_mkdir(staging.c_str());
	// The new save takes the old folder's place whole, so what the sequence does not write (files and sub-folders a
	// player put there, and the members of "gameinfo.json" that its writer does not set) is carried over from the old
	// folder first; what cannot be carried over fails the save, and the old folder stays as it was.
	if (!copyFolderContents(folder.c_str(), staging.c_str()))
	{
		return false;
	}
	// The labels and the script state are documents their writers fill key by key: the old save's copies would
	// bring back labels and timers the scripts have removed since, so they start empty.
	for (const char *whole : {"labels.json", "scriptstate.json"})
	{
		const std::string copied = staging + "/" + whole;
		if (PHYSFS_exists(copied.c_str()) && !PHYSFS_delete(copied.c_str()))
		{
			debug(LOG_ERROR, "Could not remove the old %s from the save being written: %s", whole,
			      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
			return false;
		}
	}

	const std::string infoPath = folder + "save-info.json";
	nlohmann::json info = nlohmann::json::object();
	if (PHYSFS_exists(infoPath.c_str()))
	{
		auto old = parseJsonFile(infoPath.c_str());
		if (old && old->is_object())
		{
			info = std::move(*old);
		}
		else
		{
			ASSERT(false, "save-info.json looks broken, wanted an object");
		}
	}

	nlohmann::json gam = nlohmann::json::object();
	serializeSaveGameData_json(gam, record);
	gam["modList"] = getLoadedModListString().substr(0, 254);
	gam["version"] = CURRENT_SAVE_VERSION;

	info["latestTagArray"] = latestTagArray();
	const std::time_t now = std::time(nullptr);
	info["epoch"] = int64_t(now);
	info.erase(shortName);
	char timeText[20] = {};
	std::tm local{};
	localtime_r(&now, &local);
	strftime(timeText, sizeof(timeText), "%F %T", &local);
	info["time"] = timeText;

	const std::string gamPath = staging + "/gam.json";
	if (!saveJSONToFile(gam, gamPath.c_str()))
	{
		debug(LOG_ERROR, "Failed to save: %s", gamPath.c_str());
		return false;
	}
	const std::string newInfoPath = staging + "/save-info.json";
	if (!saveJSONToFile(info, newInfoPath.c_str()))
	{
		debug(LOG_ERROR, "Failed to save: %s", newInfoPath.c_str());
		return false;
	}
	debug(LOG_SAVEGAME, "saved game into %s", gamPath.c_str());
	return true;
}

// Saves of old games: the selected player's limbo units wait off the map with no orders.
void resetOldLimboUnits()
{
	if (saveGameVersion > 24)
	{
		return;
	}
	if (!debugAssert(selectedPlayer < MAX_PLAYERS, "selectedPlayer is out of bounds: %u", selectedPlayer))
	{
		return;
	}
	for (DROID *psDroid : apsLimboDroids[selectedPlayer])
	{
		psDroid->pos.x = OFF_MAP_POS;
		psDroid->pos.y = OFF_MAP_POS;
		gridObjectMoved(psDroid);
		psDroid->psBaseStruct = nullptr;
		orderDroid(psDroid, DORDER_STOP, ModeImmediate);
	}
}

// Puts the sync log's register back as it was when the save began.
class KeptSyncRegister
{
public:
	KeptSyncRegister() : crc(syncLogGetCrc()) {}
	~KeptSyncRegister() { restore(); }
	KeptSyncRegister(const KeptSyncRegister &) = delete;
	KeptSyncRegister &operator=(const KeptSyncRegister &) = delete;
	void restore() const { syncLogSetCrc(crc); }

private:
	uint32_t crc;
};

// The files of a save are written into a work folder beside it (saveWorkFolder) and take the place of the old folder only once all of them
// are there, so a save that fails part-way leaves the last good save whole.
std::string stagingFolder;

bool abortSave(const std::string &message)
{
	debug(LOG_ERROR, "%s", message.c_str());
	removeWriteDirTree(stagingFolder.c_str());
	resumeGameTime();
	return false;
}

// Off-world, the home base waits in the mission record: its files are written with the two exchanged, and the
// exchange is undone whatever happens.
template <typename Path> bool writeHomeBase(const Path &path)
{
	swapMissionPointers();
	if (!writeMapFile(path("mission.map").c_str()))
	{
		swapMissionPointers();
		return abortSave("saveGame: writeMapFile(\"" + path("mission.map") + "\") failed");
	}
	if (!writeFileReplacing(path("misvis.bjo").c_str(), writeVisibilityData))
	{
		swapMissionPointers();
		return abortSave("saveGame: writeVisibilityData(\"" + path("misvis.bjo") + "\") failed");
	}
	writeStructFile(path("mstruct.json").c_str());
	writeFeatureFile(path("mfeature.json").c_str());
	swapMissionPointers();
	return true;
}
} // namespace

bool saveGame(const char *name, GAME_TYPE saveType, bool isAutoSave)
{
	(void)isAutoSave; // an automatic save writes the same files
	memset(saveNameBuffer, 0, sizeof(saveNameBuffer));
	// What the save itself logs stays out of the tick's checksum: a peer that saves goes on agreeing with those
	// that do not, and the register the save keeps is the one the game goes on from.
	const KeptSyncRegister keptRegister;
	announceSave();
	if (name == nullptr || strlen(name) <= 4)
	{
		ASSERT(false, "Bad savegame filename");
		return false;
	}
	// A longer name would be cut short and lose its extension.
	const std::string saveName = std::string(name);
	if (saveName.size() >= sizeof(saveNameBuffer) || !isSafeSaveName(saveName))
	{
		debug(LOG_ERROR, "Bad savegame filename: %s", saveName.c_str());
		return false;
	}
	memcpy(saveNameBuffer, saveName.data(), saveName.size());
	debug(LOG_VX, "saveGame: %s", saveNameBuffer);
	stopGameTime();

	for (uint32_t player = 0; player < game.maxPlayers && player < MAX_PLAYERS; ++player)
	{
		for (DROID *psDroid : apsDroidLists[player])
		{
			orderCheckList(psDroid);
			actionSanity(psDroid);
		}
	}
	keptRegister.restore();

	const uint32_t failedWritesBefore = failedSaveFileWrites();
	const std::string folder = saveName.substr(0, saveName.size() - 4);
	stagingFolder = saveWorkFolder(folder, "part");
	if (!writeGameFile(saveName, stagingFolder, saveType))
	{
		return abortSave("writeGameFile(\"" + saveName + "\") failed");
	}
	const auto path = [](const char *file) { return stagingFolder + "/" + file; };
	writeMainFile(path("main.json").c_str(), saveType);
	if (!writeMapFile(path("game.map").c_str()))
	{
		return abortSave("saveGame: writeMapFile(\"" + path("game.map") + "\") failed");
	}
	if (!writeGameInfo(path("gameinfo.json").c_str()))
	{
		return abortSave("saveGame: writeGameInfo(\"" + path("gameinfo.json") + "\") failed");
	}
	if (!writeLabels(path("labels.json").c_str()))
	{
		return abortSave("saveGame: writeLabels(\"" + path("labels.json") + "\") failed");
	}
	if (!writeDroidFile(path("droid.json").c_str(), apsDroidLists))
	{
		return abortSave("writeDroidFile(\"" + path("droid.json") + "\") failed");
	}
	if (!writeStructFile(path("struct.json").c_str()))
	{
		return abortSave("saveGame: writeStructFile(\"" + path("struct.json") + "\") failed");
	}
	if (!writeTemplateFile(path("templates.json").c_str()))
	{
		return abortSave("saveGame: writeTemplateFile(\"" + path("templates.json") + "\") failed");
	}
	if (!writeFeatureFile(path("feature.json").c_str()))
	{
		return abortSave("saveGame: writeFeatureFile(\"" + path("feature.json") + "\") failed");
	}
	if (!writeTerrainTypeMapFile(path("ttypes.ttp").c_str()))
	{
		return abortSave("saveGame: writeTerrainTypeMapFile(\"" + path("ttypes.ttp") + "\") failed");
	}
	if (!writeLimitsFile(path("limits.json").c_str()))
	{
		return abortSave("saveGame: writeLimitsFile(\"" + path("limits.json") + "\") failed");
	}
	if (!writeCompListFile(path("complist.json").c_str()))
	{
		return abortSave("saveGame: writeCompListFile(\"" + path("complist.json") + "\") failed");
	}
	if (!writeStructTypeListFile(path("strtype.json").c_str()))
	{
		return abortSave("saveGame: writeStructTypeListFile(\"" + path("strtype.json") + "\") failed");
	}
	if (!writeResearchFile(path("resstate.json").c_str()))
	{
		return abortSave("saveGame: writeResearchFile(\"" + path("resstate.json") + "\") failed");
	}
	writeMessageFile(path("messtate.json").c_str());
	if (!writeFileReplacing(path("visstate.bjo").c_str(), writeVisibilityData))
	{
		return abortSave("saveGame: writeVisibilityData(\"" + path("visstate.bjo") + "\") failed");
	}
	if (!view::writeFXData(path("fxstate.json").c_str()))
	{
		return abortSave("saveGame: writeFXData(\"" + path("fxstate.json") + "\") failed");
	}
	if (!writeScoreData(path("score.json").c_str()))
	{
		return abortSave("saveGame: writeScoreData(\"" + path("score.json") + "\") failed");
	}
	if (!writeFireSupportFile(path("firesupport.json").c_str()))
	{
		return abortSave("saveGame: writeFireSupportFile(\"" + path("firesupport.json") + "\") failed");
	}
	if (saveType == GTYPE_SAVE_MIDMISSION)
	{
		if (!saveScriptStatesBesideSave((stagingFolder + "/scriptstate.es").c_str()))
		{
			return abortSave("saveGame: saveScriptStates(\"" + path("scriptstate.json") + "\") failed");
		}
	}
	writeGuideTopics(path("guidetopics.json").c_str());
	if (!writeDroidFile(path("mdroid.json").c_str(), mission.apsDroidLists))
	{
		return abortSave("writeDroidFile(\"" + path("mdroid.json") + "\") failed");
	}
	resetOldLimboUnits();
	if (!writeDroidFile(path("limbo.json").c_str(), apsLimboDroids))
	{
		return abortSave("saveGame: writeDroidFile(\"" + path("limbo.json") + "\") failed");
	}
	if (saveGameOnMission && !writeHomeBase(path))
	{
		return false;
	}
	// Some writers go on past a failed write; what they left out would be lost with the good save.
	if (failedSaveFileWrites() != failedWritesBefore || !saveFolderHasItsFiles(stagingFolder + "/"))
	{
		return abortSave("saveGame: \"" + stagingFolder + "\" is missing files");
	}
	if (!replaceFolderWithTemporary(folder.c_str(), stagingFolder.c_str()))
	{
		return abortSave("saveGame: could not put \"" + stagingFolder + "\" in place of \"" + folder + "\"");
	}

	triggerEvent(TRIGGER_GAME_SAVED);
	resumeGameTime();
	return true;
}

const char *saveGameDisplayName(const char *path)
{
	const size_t length = strnlen(path, sizeof(displayNameBuffer) - 1);
	memcpy(displayNameBuffer, path, length);
	displayNameBuffer[length] = '\0';
	displayNameBuffer[length >= 5 ? length - 4 : 0] = '\0';
	return displayNameBuffer;
}
