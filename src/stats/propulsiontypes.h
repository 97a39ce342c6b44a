// Propulsion types, terrain speed factors, weapon modifiers and propulsion sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "stats/statsdef.h"

class VxConfig;

enum TRAVEL_MEDIUM : int32_t
{
	GROUND,
	AIR
};

struct PROPULSION_TYPES
{
	TRAVEL_MEDIUM travelMedium = GROUND;
	uint16_t multiplier = 0;
	int16_t soundStart = 0, soundIdle = 0, soundMoveOff = 0, soundMove = 0, soundHiss = 0, soundShutDown = 0;
};

constexpr int TERRAIN_TYPES = 12;

extern std::vector<PROPULSION_TYPES> asPropulsionTypes;
extern std::vector<uint32_t> terrainSpeedTable; // TERRAIN_TYPES x PROPULSION_TYPE_NUM, percent
extern int16_t weaponModifiers[WE_NUMEFFECTS][PROPULSION_TYPE_NUM];
extern int16_t weaponBodyModifiers[WE_NUMEFFECTS][SIZE_NUM];

// Document forms, positioned at the root of an open document.
bool loadPropulsionTypes(VxConfig &ini);
bool loadTerrainTable(VxConfig &ini);
bool loadWeaponModifiers(VxConfig &ini);
// Opens the propulsion-sound file as a required document and loads it.
bool loadPropulsionSounds(const char *fileName);
bool loadPropulsionTypesJson(const nlohmann::json &root);
bool loadTerrainTableJson(const nlohmann::json &root);
bool loadWeaponModifiersJson(const nlohmann::json &root);
bool loadPropulsionSoundsJson(const nlohmann::json &root);

uint32_t getSpeedFactor(uint32_t terrainType, uint32_t propulsionType);

// Empties the propulsion-type table and frees the terrain speed table.
void releasePropulsionTables();
