// The game file reader: finds the document or the binary header, checks the version and applies the record.
#include "src/save/gamefile.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/netplayer.h"
#include "lib/vxmap/mappackage.h"
#include "lib/ivis_opengl/piepalette.h"
#include "src/control/viewhooks.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/searchpath.h"
#include "src/data/modding.h"
#include "src/map/mapgrid.h"
#include "src/mission/mission.h"
#include "src/multiplay/playercolour.h"
#include "src/stats/templatevalidation.h"
#include "src/control/commandline.h"
#include "src/control/launchstate.h"
#include "src/map/maplibraryio.h"
#include "src/objects/missionlists.h"
#include "src/objects/offworld.h"
#include "src/mission/transporter.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/objects/droidlife.h"
#include "src/objects/objmem.h"
#include "src/save/gamedata.h"
#include "src/save/jsonsave.h"
#include "src/save/legacygame.h"
#include "src/save/loadstate.h"
#include "src/save/mainfile.h"
#include "src/save/playerslots.h"
#include "src/stats/ruleset.h"
#include "src/save/savecheck.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"

#include "src/data/init.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <nlohmann/json.hpp>

#include <physfs.h>

#include <cstring>
#include <optional>
#include <string>

namespace
{
constexpr uint32_t CURRENT_GAME_VERSION = 39;

struct GamePaths
{
	std::string saveFolder;
	std::string lastTried;
};

// The game data document beside a ".gam" name: "gam.json" in its folder, else "<segment>.json" there.
std::optional<nlohmann::json> readGamJson(const std::string &fileName, GamePaths &paths)
{
	if (fileName.size() < 4 || fileName.compare(fileName.size() - 4, 4, ".gam") != 0)
	{
		ASSERT(false, "hmm... not .gam?");
	}
	size_t slash = fileName.rfind('/');
	if (slash == 0)
	{
		ASSERT(false, "unexpected filename format: '%s'", fileName.c_str());
	}
	const std::string common = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
	const std::string rest = fileName.substr(common.size());
	const std::string segment = rest.size() >= 4 ? rest.substr(0, rest.size() - 4) : std::string();
	paths.saveFolder = common + segment + "/";
	paths.lastTried = paths.saveFolder + "gam.json";
	auto doc = parseJsonFile(paths.lastTried.c_str());
	if (!doc)
	{
		paths.lastTried = paths.saveFolder + segment + ".json";
		doc = parseJsonFile(paths.lastTried.c_str());
	}
	debug(LOG_SAVEGAME, "last segment was %s, common path %s, save-info %s", segment.c_str(), common.c_str(),
	      paths.lastTried.c_str());
	return doc;
}

void applyScrollLimits(VxMap::MapPackage::GamInfo &info)
{
	if (info.ScrollMinX >= 0 && uint32_t(info.ScrollMinX) > info.ScrollMaxX)
	{
		debug(LOG_ERROR, "ScrollMinX (%i) exceeds ScrollMaxX %u", info.ScrollMinX, info.ScrollMaxX);
		std::swap(reinterpret_cast<uint32_t &>(info.ScrollMinX), info.ScrollMaxX);
	}
	if (info.ScrollMinY >= 0 && uint32_t(info.ScrollMinY) > info.ScrollMaxY)
	{
		debug(LOG_ERROR, "ScrollMinY (%i) exceeds ScrollMaxY %u", info.ScrollMinY, info.ScrollMaxY);
		std::swap(reinterpret_cast<uint32_t &>(info.ScrollMinY), info.ScrollMaxY);
	}
	savedScrollMinX = info.ScrollMinX;
	savedScrollMinY = info.ScrollMinY;
	savedScrollWidth = int32_t(info.ScrollMaxX - uint32_t(info.ScrollMinX));
	savedScrollHeight = int32_t(info.ScrollMaxY - uint32_t(info.ScrollMinY));
}

// Versions 7 and 8: a level's starting state, from the document's keys or the 44 bytes after the header.
bool gameLoadV7(const std::string &fileName, const GamePaths &paths, bool fromDocument)
{
	VxMapPhysFSIO io;
	VxMapDebugLogger logger;
	std::optional<VxMap::MapPackage::GamInfo> info =
	    fromDocument ? VxMap::MapPackage::loadGamFile_JSON(paths.lastTried, io, &logger)
	                 : VxMap::MapPackage::loadGamFile_BIN(fileName, io);
	if (!info)
	{
		debug(LOG_ERROR, "gameLoadV7: error while reading file: %s",
		      fromDocument ? "the document lacks a member of the record" : "unexpected end of file");
		return false;
	}
	savedGameTime = info->gameTime;
	savedGameType = static_cast<GAME_TYPE>(info->GameType);
	applyScrollLimits(*info);
	if (savedGameType == GTYPE_SAVE_START)
	{
		debug(LOG_FATAL, "Should not be called with gameType GTYPE_SAVE_START");
	}
	gameIsScenario = true;
	return true;
}

// Each player's current power and extra value of the last save read; players 0 and 1 carry the radar and design flags.
SaveGamePlayerPower savedPlayerPower[SAVE_PLAYER_SLOTS];

// The scroll limits of the record, exchanged where a minimum exceeds its maximum.
void applyRecordScrollLimits(SAVE_GAME &r)
{
	VxMap::MapPackage::GamInfo info;
	info.ScrollMinX = r.ScrollMinX;
	info.ScrollMinY = r.ScrollMinY;
	info.ScrollMaxX = r.ScrollMaxX;
	info.ScrollMaxY = r.ScrollMaxY;
	applyScrollLimits(info);
	r.ScrollMinX = info.ScrollMinX;
	r.ScrollMinY = info.ScrollMinY;
	r.ScrollMaxX = info.ScrollMaxX;
	r.ScrollMaxY = info.ScrollMaxY;
	savedGameType = static_cast<GAME_TYPE>(r.GameType);
}

// The record's game settings, except the scavenger setting, which keeps its value.
void applyGameSettings(const SAVE_GAME &r)
{
	game.type = static_cast<LEVEL_TYPE>(r.multiType);
	snprintf(game.map, sizeof(game.map), "%s", r.multiMapName.c_str());
	game.maxPlayers = r.multiMaxPlayers;
	snprintf(game.name, sizeof(game.name), "%s", r.multiGameName.c_str());
	game.hash = r.multiHash;
	game.power = r.multiPower;
	game.base = r.multiBase;
	game.alliance = r.multiAlliance;
}

// Each player's default sensor, ECM and repair component of the record. An index past its table would have every
// design of that player take a component that does not exist, which no factory accepts; such an entry gets the
// first record of the table, the game's own default, and the key is reported once. While the tables are not loaded
// (the first pass of a save's load, before its level's data) there is nothing to check against: the values are
// taken as they are and the second pass, with the tables loaded, checks them.
void applyDefaultComponents(const SAVE_GAME &r)
{
	struct Kind
	{
		const char *key;
		const char *what;
		uint32_t SaveGamePlayerData::*saved;
		int32_t *defaults;
		size_t tableSize;
	};
	const Kind kinds[] = {
	    {"aDefaultSensor", "sensor", &SaveGamePlayerData::aDefaultSensor, aDefaultSensor, asSensorStats.size()},
	    {"aDefaultECM", "ECM", &SaveGamePlayerData::aDefaultECM, aDefaultECM, asECMStats.size()},
	    {"aDefaultRepair", "repair", &SaveGamePlayerData::aDefaultRepair, aDefaultRepair, asRepairStats.size()},
	};
	for (const Kind &kind : kinds)
	{
		uint32_t bad = 0, firstBadPlayer = 0, firstBadIndex = 0;
		for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
		{
			const uint32_t index = r.data[i].*kind.saved;
			if (index == 0 || kind.tableSize == 0 || index < kind.tableSize)
			{
				kind.defaults[i] = int32_t(index);
				continue;
			}
			if (bad++ == 0)
			{
				firstBadPlayer = i;
				firstBadIndex = index;
			}
			kind.defaults[i] = 0;
		}
		if (bad != 0)
		{
			debug(LOG_ERROR, "%s %u of player %u names no %s component (there are %zu); %u player(s) keep the default %s",
			      kind.key, firstBadIndex, firstBadPlayer, kind.what, kind.tableSize, bad, kind.what);
		}
	}
}

// The mission, campaign and default-component values of the record, each only from the version that holds it; both
// passes of a load apply them. Countdown, won and lost only where the saved value is a flag (0 or 1).
void applyMissionValues(const SAVE_GAME &r, uint32_t version)
{
	if (version >= 14)
	{
		mission.time = r.missionOffTime;
		mission.ETA = r.missionETA;
		mission.homeLZ_X = r.missionHomeLZ_X;
		mission.homeLZ_Y = r.missionHomeLZ_Y;
		mission.playerX = r.missionPlayerX;
		mission.playerY = r.missionPlayerY;
		for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
		{
			mission.iTranspEntryTileX[i] = r.data[i].iTranspEntryTileX;
			mission.iTranspEntryTileY[i] = r.data[i].iTranspEntryTileY;
			mission.iTranspExitTileX[i] = r.data[i].iTranspExitTileX;
			mission.iTranspExitTileY[i] = r.data[i].iTranspExitTileY;
		}
		applyDefaultComponents(r);
	}
	if (version >= 15)
	{
		offWorldKeepLists = r.offWorldKeepLists != 0;
		setRubbleTile(r.RubbleTile);
		setWaterTile(r.WaterTile);
	}
	if (version >= 20)
	{
		setDroidsToSafetyFlag(r.bDroidsToSafetyFlag != 0);
	}
	if (version >= 24)
	{
		setReinforceStartTime(r.reinforceTime);
		if (r.bPlayCountDown <= 1)
		{
			setPlayCountDown(r.bPlayCountDown != 0);
		}
		if (r.bPlayerHasWon <= 1)
		{
			setPlayerHasWon(r.bPlayerHasWon != 0);
		}
		if (r.bPlayerHasLost <= 1)
		{
			setPlayerHasLost(r.bPlayerHasLost != 0);
		}
	}
	if (version >= 31)
	{
		mission.cheatTime = uint32_t(r.missionCheatTime);
	}
}

// A campaign save made with other mods than those loaded: the levels and maps are read again with the save's mods.
void rebuildLevelListWithOverrideMods()
{
	debug(LOG_SAVE, "Rebuilding level list with override mods loaded");
	levFreeAllDataSets();
	levResetDataSetList();
	rebuildSearchPath(SEARCH_PATH_CAMPAIGN, true);
	pal_Init();
	if (!buildMapList(false))
	{
		debug(LOG_FATAL, "Failed to build map / level list?");
	}
}

// Applies the game data of a user save to the running game, each value only from the version that holds it, and
// loads its level.
bool applySaveGameData(const std::string &fileName)
{
	SAVE_GAME &r = savedGameData;
	const uint32_t version = saveGameVersion;
	debug(LOG_SAVE, "Savegame is of type: %u", unsigned(r.multiType));
	game.type = static_cast<LEVEL_TYPE>(r.multiType);
	if (version >= 38)
	{
		setOverrideMods(r.modList);
	}
	if (game.type == CAMPAIGN && hasOverrideMods())
	{
		rebuildLevelListWithOverrideMods();
	}
	savedGameTime = r.gameTime;
	saveGameOnMission = false;
	if (version >= 12)
	{
		mission.startTime = int32_t(r.missionTime);
		saveGameOnMission = (r.saveKey & 0x100) != 0;
	}
	applyRecordScrollLimits(r);
	if (version >= 11)
	{
		view::setCameraState({Vector3i{r.viewDataP.x, r.viewDataP.y, r.viewDataP.z},
		                      Vector3i{r.viewDataR.x, r.viewDataR.y, r.viewDataR.z}});
	}
	else
	{
		view::resetCameraDefaults();
	}
	applyMissionValues(r, version);
	if (version >= 17)
	{
		objIdCountersFromSave(r.objId);
		savedObjId = r.objId;
	}
	if (version >= 19)
	{
		for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
		{
			for (uint32_t j = 0; j < SAVE_PLAYER_SLOTS; ++j)
			{
				alliances[i][j] = r.alliances[i][j];
			}
			setPlayerColour(i, r.colours[i]);
		}
	}
	if (version >= 29)
	{
		mission.scrollMinX = r.missionScrollMinX;
		mission.scrollMinY = r.missionScrollMinY;
		mission.scrollMaxX = r.missionScrollMaxX;
		mission.scrollMaxY = r.missionScrollMaxY;
	}
	droidInit();

	if (isSaveGameType(savedGameType))
	{
		for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
		{
			savedPlayerPower[i].currentPower = r.power[i].currentPower;
		}
		savedPlayerPower[0].extractedPower = r.power[0].extractedPower;
		savedPlayerPower[1].extractedPower = r.power[1].extractedPower;
		restoreSavedPlayerSlots();
		gameIsScenario = false;
		snprintf(aLevelName, sizeof(aLevelName), "%s", r.levelName.c_str());
		if (!levLoadData(aLevelName, &r.multiHash, fileName.c_str(), savedGameType))
		{
			return false;
		}
		if (version >= 33)
		{
			bMultiPlayer = r.multiPlayer != 0;
			bMultiMessages = bMultiPlayer;
			productionPlayer = selectedPlayer;
			applyGameSettings(r);
			NetPlay.bComms = r.netbComms;
			if (bMultiPlayer)
			{
				// A profile that cannot be read leaves the record as it starts, with an empty identity.
				PLAYERSTATS stats;
				loadMultiStats(r.sPname.c_str(), &stats);
				setMultiStats(selectedPlayer, stats, false);
				setMultiStats(selectedPlayer, stats, true);
			}
		}
	}
	else
	{
		gameIsScenario = true;
	}
	restoreSavedPlayerNames();
	powerResetPlayers();
	if (savedGameType != 0)
	{
		for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
		{
			if (savedGameType == GTYPE_SAVE_MIDMISSION || i == selectedPlayer)
			{
				setPower(i, int32_t(savedPlayerPower[i].currentPower));
			}
		}
	}
	radarPermitted = savedPlayerPower[0].extractedPower != 0;
	allowDesign = savedPlayerPower[1].extractedPower != 0;
	return true;
}

// Versions 9 to 39: the game data of a user save.
bool gameLoadV(const std::string &fileName, const GamePaths &paths, uint32_t version,
               const std::optional<nlohmann::json> &doc)
{
	if (!levReleaseAll())
	{
		debug(LOG_ERROR, "Failed to unload old data. Attempting to load anyway");
	}
	setChallengeFileName(std::string());
	const std::string mainPath = paths.saveFolder + "main.json";
	loadMainFile(mainPath.c_str());
	debug(LOG_VX, "gameLoadV: version %u", version);
	bool result = false;
	if (version <= 34)
	{
		result = readGameBinaryData(fileName.c_str(), version, savedGameData, true) && applySaveGameData(fileName);
	}
	else if (version < CURRENT_GAME_VERSION)
	{
		debug(LOG_ERROR, "Unsupported savegame version");
	}
	else if (!doc)
	{
		debug(LOG_SAVEGAME, "no gam json found, falling back to .gam");
		result = readGameBinaryData(fileName.c_str(), version, savedGameData, true) && applySaveGameData(fileName);
	}
	else
	{
		debug(LOG_SAVEGAME, "gam json found, loading that.");
		if (!deserializeSaveGameData_json(*doc))
		{
			debug(LOG_ERROR, "failed to load gamjson");
		}
		else
		{
			result = applySaveGameData(fileName);
		}
	}
	loadMainFileFinal(mainPath.c_str());
	return result;
}

bool deserializeSaveGameHeader(const std::string &fileName, char letters[4], uint32_t &version)
{
	uint8_t data[8] = {};
	PHYSFS_File *file = PHYSFS_openRead(fileName.c_str());
	const bool whole = file != nullptr && PHYSFS_readBytes(file, data, 4) == 4 && PHYSFS_readBytes(file, data + 4, 4) == 4;
	if (!whole)
	{
		debug(LOG_ERROR, "gameLoad: error while reading header from file (%s): %s", fileName.c_str(),
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
	}
	if (file != nullptr)
	{
		PHYSFS_close(file);
	}
	if (!whole)
	{
		return false;
	}
	memcpy(letters, data, 4);
	const uint8_t *b = data + 4;
	version = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
	if (version > 34)
	{
		version = uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
		debug(LOG_SAVE, "Version %u = (big-endian)", version);
	}
	else
	{
		debug(LOG_SAVE, "Version = %u (little-endian)", version);
	}
	return true;
}
} // namespace

void reapplySaveGameData()
{
	SAVE_GAME &r = savedGameData;
	const uint32_t version = saveGameVersion;
	if (version >= 33)
	{
		bMultiPlayer = r.multiPlayer != 0;
	}
	if (version >= 12)
	{
		mission.startTime = int32_t(r.missionTime);
	}
	applyRecordScrollLimits(r);
	if (version < 14)
	{
		return;
	}
	applyMissionValues(r, version);
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		if (aDefaultRepair[i] > 0 && size_t(aDefaultRepair[i]) < asRepairStats.size() &&
		    asRepairStats[size_t(aDefaultRepair[i])].location == LOC_DEFAULT)
		{
			enableSelfRepair(uint8_t(i));
		}
	}
	const bool teamBits = bMultiPlayer && (game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED);
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS && version >= 19; ++i)
	{
		for (uint32_t j = 0; j < SAVE_PLAYER_SLOTS; ++j)
		{
			alliances[i][j] = i == j ? uint8_t(ALLIANCE_FORMED) : uint8_t(r.alliances[i][j]);
			if (teamBits && alliances[i][j] == ALLIANCE_FORMED)
			{
				alliancebits[i] = PlayerMask(alliancebits[i] | (1u << j));
			}
		}
		setPlayerColour(i, r.colours[i]);
	}
	if (version >= 19)
	{
		view::SetRadarZoom(uint8_t(r.radarZoom));
	}
	if (version < 33)
	{
		return;
	}
	applyGameSettings(r);
	productionPlayer = selectedPlayer;
	bMultiMessages = bMultiPlayer;
	NetPlay.bComms = r.netbComms;
	restoreSavedPlayerSlots();
	if (bMultiPlayer)
	{
		PLAYERSTATS stats;
		if (loadMultiStats(r.sPname.c_str(), &stats))
		{
			setMultiStats(selectedPlayer, stats, false);
			setMultiStats(selectedPlayer, stats, true);
		}
	}
}

namespace
{
// The header or the document: the letters and the version. Touches nothing the running game uses.
bool readGameVersion(const std::string &name, GamePaths &paths, std::optional<nlohmann::json> &doc, uint32_t &version)
{
	doc = readGamJson(name, paths);
	debug(LOG_INFO, "loading: %s", name.c_str());
	const bool haveGam = PHYSFS_exists(name.c_str()) != 0;
	char letters[4] = {'g', 'a', 'm', 'e'};
	version = 0;
	if (doc)
	{
		const auto it = doc->find("version");
		if (it == doc->end() || !it->is_number_unsigned())
		{
			debug(LOG_ERROR, "gameLoad: %s has no valid \"version\"", paths.lastTried.c_str());
			return false;
		}
		version = it->get<uint32_t>();
	}
	else if (!haveGam)
	{
		return false;
	}
	else if (!deserializeSaveGameHeader(name, letters, version))
	{
		return false;
	}
	debug(LOG_VX, "gameLoad");
	if (memcmp(letters, "game", 4) != 0)
	{
		debug(LOG_ERROR,
		      "gameLoad: Weird file type found? Has header letters - '%c' '%c' '%c' '%c' (should be 'g' 'a' 'm' 'e')",
		      letters[0], letters[1], letters[2], letters[3]);
		return false;
	}
	debug(LOG_NEVER, "gl .gam file is version %u\n", version);
	return true;
}

// Versions no reader takes: 0 to 6 and from 40 on.
bool versionIsRefused(uint32_t version)
{
	if (version <= 6)
	{
		debug(LOG_ERROR, "gameLoad: unsupported save format version %d", int(version));
		return true;
	}
	if (version > CURRENT_GAME_VERSION)
	{
		debug(LOG_ERROR, "Unsupported main save format version %u", version);
		return true;
	}
	return false;
}

bool isUnreadVersion(uint32_t version)
{
	return version > 34 && version < CURRENT_GAME_VERSION;
}

// Every check of a save folder that needs no game state: its files, its map and its game data. A save its load
// would refuse anyway is refused before the level it would replace is released and before any of its values is
// applied, because the main file and the readers of the game data set player and game settings as they go and
// those would outlast the failed load; the final pass over the main file does not run for it either, as that would
// give the running game the refused save's statistics. A save its load goes on with is not refused here.
bool saveFolderLooksLoadable(const std::string &name, const GamePaths &paths, const std::optional<nlohmann::json> &doc,
                             uint32_t version)
{
	if (!saveFolderIsWhole(paths.saveFolder, version, doc ? &*doc : nullptr))
	{
		return false;
	}
	if (doc && version == CURRENT_GAME_VERSION && !checkSaveGameData_json(*doc))
	{
		debug(LOG_ERROR, "failed to load gamjson");
		return false;
	}
	if (!doc || version <= 34)
	{
		SAVE_GAME scratch;
		if (!readGameBinaryData(name.c_str(), version, scratch, false))
		{
			return false;
		}
	}
	return true;
}
} // namespace

bool gameLooksLoadable(const char *fileName)
{
	const std::string name = fileName ? std::string(fileName).substr(0, 1023) : std::string();
	GamePaths paths;
	std::optional<nlohmann::json> doc;
	uint32_t version = 0;
	if (!readGameVersion(name, paths, doc, version) || versionIsRefused(version))
	{
		return false;
	}
	if (version <= 8)
	{
		return true;
	}
	if (isUnreadVersion(version))
	{
		debug(LOG_ERROR, "Unsupported savegame version");
		return false;
	}
	return saveFolderLooksLoadable(name, paths, doc, version);
}

bool gameLoad(const char *fileName)
{
	const std::string name = fileName ? std::string(fileName).substr(0, 1023) : std::string();
	GamePaths paths;
	std::optional<nlohmann::json> doc;
	uint32_t version = 0;
	if (!readGameVersion(name, paths, doc, version))
	{
		return false;
	}
	// The version is kept for every file whose letters are right, also for one refused below.
	loadRulesetJson();
	saveGameVersion = version;
	debug(LOG_SAVE, "file version is %u, (%s)", version, name.c_str());
	if (versionIsRefused(version))
	{
		return false;
	}
	if (version <= 8)
	{
		return gameLoadV7(name, paths, doc.has_value());
	}
	if (!isUnreadVersion(version) && !saveFolderLooksLoadable(name, paths, doc, version))
	{
		return false;
	}
	return gameLoadV(name, paths, version, doc);
}
