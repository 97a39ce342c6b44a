// The off-world object lists of the mission record and the units kept between missions.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "objects/leveltype.h"
#include "map/gateway.h"
#include "map/mapgrid.h"
#include "objects/baseobject.h"
#include "objects/objectlist.h"

struct DROID;
struct STRUCTURE;
struct FEATURE;
struct FLAG_POSITION;

// Position of a unit kept in a list other than the current map's.
constexpr int32_t OFF_MAP_POS = 65024;

// What is not in play: the home base while an off-world map runs, or units kept for the next campaign phase.
struct MISSION_LISTS
{
	LEVEL_TYPE type = LDS_NONE; // of the running mission; LDS_NONE when none
	// The map that is not in play.
	std::unique_ptr<TERRAIN_TILE[]> psMapTiles;
	int32_t mapWidth = 0, mapHeight = 0;
	std::unique_ptr<uint8_t[]> psBlockMap[BLOCK_MAP_COUNT];
	std::unique_ptr<uint8_t[]> psAuxMap[AUX_MAP_COUNT];
	std::list<MAP_GATEWAY> psGateways;
	int32_t scrollMinX = 0, scrollMinY = 0, scrollMaxX = 0, scrollMaxY = 0;
	// Its objects.
	ObjectList<STRUCTURE> apsStructLists[MAX_PLAYERS];
	ObjectList<STRUCTURE> apsExtractorLists[MAX_PLAYERS];
	ObjectList<DROID> apsDroidLists[MAX_PLAYERS];
	ObjectList<FEATURE> apsFeatureLists;
	std::list<BASE_OBJECT *> apsSensorList;
	std::list<BASE_OBJECT *> apsOilList;
	std::list<FLAG_POSITION *> apsFlagPosLists[MAX_PLAYERS];
	int32_t power[MAX_PLAYERS] = {};
	int32_t startTime = 0;               // ms of game time when the mission clock started
	int32_t time = -1;                   // time limit, ms; -1 none
	int32_t ETA = -1;                    // reinforcement interval, ms; -1 none
	uint32_t cheatTime = 0;              // game time when the clock was stopped; 0 running
	uint16_t homeLZ_X = 0, homeLZ_Y = 0; // centre of the selected player's landing zone at home, world units
	int32_t playerX = 0, playerY = 0;    // camera position on the home map
	// Tiles where each player's transporters enter and leave the map.
	uint16_t iTranspEntryTileX[MAX_PLAYERS] = {}, iTranspEntryTileY[MAX_PLAYERS] = {};
	uint16_t iTranspExitTileX[MAX_PLAYERS] = {}, iTranspExitTileY[MAX_PLAYERS] = {};
};

extern MISSION_LISTS mission;
extern ObjectList<DROID> apsLimboDroids[MAX_PLAYERS];
// During an off-world mission the home base's structures stay in the mission lists and keep producing power.
extern bool offWorldKeepLists;
// The type of the mission at the time a script asked for the next level.
extern LEVEL_TYPE prevMissionType;

bool missionIsOffworld();
bool missionForReInforcements();
bool missionCanReEnforce();
bool missionIsLimboExpand();
