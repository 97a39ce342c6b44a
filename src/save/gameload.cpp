// Load details and the first step of every load: map packages, replays and game files.
#include "src/save/gameload.h"
#include "src/control/viewhooks.h"
#include "src/save/messagefile.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/notbuilt.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/replay.h"
#include "lib/vxmap/map.h"
#include "lib/vxmap/mappackage.h"
#include "lib/vxmap/zipio.h"
#include "lib/vxmap/zipsource.h"
#include "src/data/maplist.h"
#include "src/objects/gamemode.h"
#include "src/map/maplibraryio.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/replayoptions.h"
#include "src/save/gamefile.h"
#include "src/save/jsonsave.h"
#include "src/save/loadstate.h"
#include "src/stats/ruleset.h"
#include "src/script/scriptmanager.h"
#include "src/control/launchstate.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <cstring>

// Starts a load according to what is named: loadGameInit sends a map package to
// loadMapPackageInfo, a ".vxrp" path to startReplay and the rest to gameLoad. The globals here
// hold what the header of the loaded game says, and the package path fills several of them itself.
// A GameLoadDetails carries the kind, path and logger, from which getMap and getMapPackage open
// the map data on request. Script state and mission messages are separate steps that work from the
// save's name.
uint32_t saveGameVersion = 0;
uint32_t savedGameTime = 0;
int32_t savedScrollMinX = 0, savedScrollMinY = 0, savedScrollWidth = 0, savedScrollHeight = 0;
GAME_TYPE savedGameType = GTYPE_NEW_GAME;
bool gameIsScenario = false;
bool saveGameOnMission = false;
uint32_t savedObjId = 0;

namespace
{

bool endsWith(const std::string &text, const char *suffix)
{
	// The length is compared first because text.size() - n would wrap for a text shorter than the
	// suffix.
	const size_t n = strlen(suffix);
	return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

GameLoadDetails makeDetails(GameLoadDetails::GameLoadType type, const std::string &path)
{
	GameLoadDetails details;
	details.loadType = type;
	details.filePath = path;
	details.mapLogger = std::make_shared<VxMapDebugLogger>();
	return details;
}
} // namespace

bool isSaveGameType(GAME_TYPE type)
{
	return type == GTYPE_SAVE_START || type == GTYPE_SAVE_MIDMISSION;
}

GAME_TYPE getSaveGameType()
{
	return savedGameType;
}

GameLoadDetails GameLoadDetails::makeUserSaveGameLoad(const std::string &path)
{
	return makeDetails(GameLoadType::UserSaveGame, path);
}

GameLoadDetails GameLoadDetails::makeLevelFileLoad(const std::string &path)
{
	return makeDetails(GameLoadType::LevelDataFile, path);
}

GameLoadDetails GameLoadDetails::makeMapPackageLoad(const std::string &path)
{
	return makeDetails(GameLoadType::MapPackage, path);
}

std::string GameLoadDetails::getMapFolderPath() const
{
	std::string folder = filePath;
	if (endsWith(folder, ".gam"))
	{
		// "saves/a.gam" becomes "saves/a/", while a path that already ends in a slash, such as
		// "maps/b/", comes back unchanged.
		folder.resize(folder.size() - 4);
	}
	if (folder.empty() || folder.back() != '/')
	{
		folder += '/';
	}
	return folder;
}

std::shared_ptr<VxMap::Map> GameLoadDetails::getMap(uint32_t seed) const
{
	switch (loadType)
	{
	case GameLoadType::UserSaveGame:
	case GameLoadType::LevelDataFile:
	{
		VxMap::MapType type = VxMap::MapType::SAVEGAME;
		if (loadType == GameLoadType::LevelDataFile)
		{
			// The type comes from the global game settings, as does the player count below, so
			// those must be set for the level before this is called.
			type = game.type == CAMPAIGN ? VxMap::MapType::CAMPAIGN : VxMap::MapType::SKIRMISH;
		}
		return VxMap::Map::loadFromPath(getMapFolderPath(), type, game.maxPlayers, seed, mapLogger,
		                                std::make_shared<VxMapPhysFSIO>());
	}
	case GameLoadType::MapPackage:
	{
		auto package = getMapPackage();
		return package ? package->loadMap(seed, nullptr) : nullptr;
	}
	}
	return nullptr;
}

std::shared_ptr<VxMap::MapPackage> GameLoadDetails::getMapPackage() const
{
	if (loadType != GameLoadType::MapPackage)
	{
		ASSERT(false, "Not a map package");
		return nullptr;
	}
	// A failed open leaves mapPackage empty, so the next call tries again; a copy made before the
	// first success opens the package for itself.
	if (mapPackage)
	{
		return mapPackage;
	}
	// An archive registered in memory under this path wins over a file; the file is opened only
	// when there is none.
	std::shared_ptr<VxMap::IOProvider> archive = getSpecialInMemoryMapArchive(filePath);
	if (!archive)
	{
		auto source = VxZipIOPHYSFSSourceReadProvider::make(filePath, vxOpenReadStream(filePath.c_str()));
		if (source)
		{
			archive = VxMapZipIO::openZipArchiveReadIOProvider(source, nullptr);
		}
	}
	if (!archive)
	{
		debug(LOG_ERROR, "Failed to open map package: %s", filePath.c_str());
		return nullptr;
	}
	mapPackage = VxMap::MapPackage::loadPackage("", mapLogger, archive);
	return mapPackage;
}

namespace
{
bool loadMapPackageInfo(const GameLoadDetails &details)
{
	auto package = details.getMapPackage();
	if (!package)
	{
		debug(LOG_ERROR, "Failed to load map package: %s", details.filePath.c_str());
		return false;
	}
	// Only a package that cannot be opened fails: one without its game file gives the all-zero record (game time 0,
	// a scroll area of nothing, which the map's scroll limits widen to the whole map).
	const VxMap::MapPackage::GamInfo &info = package->getGamInfo();
	loadRulesetJson();
	// The package path sets the version to 0 instead of taking one from the package.
	saveGameVersion = 0;
	savedGameTime = info.gameTime;
	savedScrollMinX = info.ScrollMinX;
	savedScrollMinY = info.ScrollMinY;
	// The size is worked out in unsigned arithmetic, so a negative minimum wraps to the right
	// result: a maximum of 64 and a minimum of -2 give 66.
	savedScrollWidth = int32_t(info.ScrollMaxX - uint32_t(info.ScrollMinX));
	savedScrollHeight = int32_t(info.ScrollMaxY - uint32_t(info.ScrollMinY));
	savedGameType = static_cast<GAME_TYPE>(info.GameType);
	if (savedGameType == GTYPE_SAVE_START)
	{
		debug(LOG_FATAL, "Should not be called with gameType GTYPE_SAVE_START");
	}
	gameIsScenario = true;
	return true;
}

bool startReplay(const GameLoadDetails &details)
{
	if (details.loadType != GameLoadDetails::GameLoadType::UserSaveGame)
	{
		ASSERT(false, "Invalid load type");
		return false;
	}
	// The mode changes before the replay is read, so it stays at the title screen when reading
	// fails.
	SetGameMode(GS_TITLE_SCREEN);
	VXGameReplayOptionsHandler handler;
	if (!NETloadReplay(details.filePath, handler))
	{
		return false;
	}
	// Both flags are set only once the replay has loaded, so a failed one leaves them alone.
	bMultiPlayer = true;
	bMultiMessages = true;
	view::switchToTitleMode(STARTGAME);
	return true;
}
} // namespace

bool loadGameInit(const GameLoadDetails &details)
{
	if (details.filePath.empty())
	{
		ASSERT(false, "filePath is empty??");
		return false;
	}
	// The type is tested before the suffix, so a map package is treated as one whatever its file
	// name.
	if (details.loadType == GameLoadDetails::GameLoadType::MapPackage)
	{
		return loadMapPackageInfo(details);
	}
	// This must come before gameLoad, which expects a ".gam" path; startReplay then refuses a
	// replay not marked as a user save.
	if (endsWith(details.filePath, ".vxrp"))
	{
		return startReplay(details);
	}
	if (details.loadType == GameLoadDetails::GameLoadType::UserSaveGame && isSafeSaveName(details.filePath))
	{
		// A save killed between its two renames is put back before it is looked for.
		const size_t slash = details.filePath.rfind('/');
		// "saves/a.gam" gives the folder "saves", and a name without a slash gives empty text. The
		// temporary from substr lives until the call ends, so its c_str() is valid throughout it.
		recoverInterruptedSaves(slash == std::string::npos ? "" : details.filePath.substr(0, slash).c_str());
	}
	if (gameLoad(details.filePath.c_str()))
	{
		return true;
	}
	debug(LOG_ERROR, "Corrupted / unsupported savegame file %s, Unable to load!", details.filePath.c_str());
	resumeGameTime();
	return false;
}

bool loadSaveScriptState(char *saveGameName, size_t bufferSize)
{
	size_t len = strnlen(saveGameName, bufferSize);
	// Four characters are dropped without checking that they are ".gam"; a shorter name becomes
	// empty. "saves/a.gam" goes from length 11 to 7.
	len = len >= 4 ? len - 4 : 0;
	saveGameName[len] = '\0';
	const std::string statePath = std::string(saveGameName) + "/scriptstate.json";
	loadScriptStates(statePath.c_str());
	// Writing starts at the cut, so the buffer ends up as "saves/a/scriptstate.es"; snprintf
	// truncates it if the remaining space is too small.
	snprintf(saveGameName + len, bufferSize - len, "/scriptstate.es");
	// The outcome of loadScriptStates is not passed on: the result is true in every case.
	return true;
}

bool loadMissionExtras(const char *saveGameName, LEVEL_TYPE levelType)
{
	return loadSaveMessage(saveGameName, levelType);
}
