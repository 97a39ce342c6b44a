// Level records: every campaign mission, base data set, built-in map and map package the game can
// load by name, and the list that holds them.
#pragma once

#include "lib/framework/crc.h"
#include "src/data/searchpath.h"
#include "src/objects/leveltype.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define LEVEL_MAXFILES 9

enum GAME_TYPE
{
	GTYPE_NEW_GAME = 0,
	GTYPE_MAP_EXPAND = 1, // a level that extends the map already loaded
	GTYPE_SAVE_START = 3,
	GTYPE_SAVE_MIDMISSION = 4,
};

struct LEVEL_DATASET
{
	LEVEL_DATASET() { realFileHash.setZero(); }
	void reset();

	LEVEL_TYPE type = LDS_COMPLETE;
	int16_t players = 1;
	int16_t game = -1; // position of the scenario file in apDataFiles, -1 for none
	std::string name;
	searchPathMode dataDir = SEARCH_PATH_CLEAN;
	std::string apDataFiles[LEVEL_MAXFILES];
	LEVEL_DATASET *psBaseData = nullptr;
	LEVEL_DATASET *psCamChange = nullptr;
	char *realFileName = nullptr; // owned; null for built-in levels
	Sha256 realFileHash;

	~LEVEL_DATASET();
	LEVEL_DATASET(const LEVEL_DATASET &) = delete;
	LEVEL_DATASET &operator=(const LEVEL_DATASET &) = delete;
	void setRealFileName(const char *fileName);
};

// The level list, in registration order; records keep their address while listed.
std::vector<LEVEL_DATASET *> &levGetDataSetList();
void levAppendDataSet(LEVEL_DATASET *dataset, bool addToFront = false);

LEVEL_DATASET *levFindDataSet(const char *name, const Sha256 *hash = nullptr);
Sha256 levGetFileHash(LEVEL_DATASET *level);
Sha256 levGetMapNameHash(const char *name);
bool levSetFileHashByRealFileName(const char *realFileName, const Sha256 &hash);
bool levRemoveDataSetByRealFileName(const char *realFileName, const Sha256 *hash);
void levFreeAllDataSets();
void levResetDataSetList();
const char *levGetCurrentLevelName();
GAME_TYPE currentLevelGameType();

// State of the loaded level, shared by the list operations and level loading.
extern LEVEL_DATASET *psCurrLevel;
extern LEVEL_DATASET *psBaseData;
void levSetCurrentLevelName(const std::string &name);
void levSetCurrentGameType(GAME_TYPE type);
LEVEL_DATASET &levSingleResourceListRecord();

// Parses level-list text; complete records join the level list. False on the first error.
bool levParse(const char *buffer, size_t size, searchPathMode datadir, bool skipDataFiles, const char *realFileName);
void lev_error(const char *message);

namespace VxMap
{
struct LevelDetails;
}
// Registers the level of one map package (or in-memory archive `realFileName`).
bool levAddVxMap(const VxMap::LevelDetails &levelDetails, searchPathMode pathMode, const char *realFileName,
                 bool addToFront);
std::string mapNameWithoutTechlevel(const char *mapName);
// Skirmish levels of a tech level, then one record of each other map only found at other tech levels.
std::vector<LEVEL_DATASET *> levListSkirmishMaps(int techLevel, int numPlayers);
