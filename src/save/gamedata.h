// The game data record of a save ("gam.json"): game-wide values that a load applies before the level is loaded.
#pragma once

#include "lib/framework/crc.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>

constexpr uint32_t SAVE_PLAYER_SLOTS = 11;
constexpr uint32_t SAVE_LANDING_ZONES = 12;
// Level names of this length or longer cannot be saved.
constexpr size_t MAX_LEVEL_SIZE = 20;

struct SaveGameCoords
{
	int32_t x = 0, y = 0, z = 0;

	bool operator==(const SaveGameCoords &) const = default;
};

struct SaveGamePlayerPower
{
	uint32_t currentPower = 0;
	uint32_t extractedPower = 0; // players 0 and 1 carry the radar and design flags here

	bool operator==(const SaveGamePlayerPower &) const = default;
};

struct SaveGamePlayerData
{
	uint16_t iTranspEntryTileX = 0, iTranspEntryTileY = 0, iTranspExitTileX = 0, iTranspExitTileY = 0;
	uint32_t aDefaultSensor = 0, aDefaultECM = 0, aDefaultRepair = 0;

	bool operator==(const SaveGamePlayerData &) const = default;
};

struct SaveGameLandingZone
{
	uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;

	bool operator==(const SaveGameLandingZone &) const = default;
};

struct SaveGameRunData
{
	int32_t x = 0, y = 0;
	uint8_t forceLevel = 0, healthLevel = 0, leadership = 0;

	bool operator==(const SaveGameRunData &) const = default;
};

struct SaveGameNetSlot
{
	int32_t position = 0;
	std::string name;
	int8_t difficulty = 0;
	bool allocated = false;
	int8_t ai = -1;
	int32_t colour = 0;
	int32_t team = 0;

	bool operator==(const SaveGameNetSlot &) const = default;
};

struct SAVE_GAME
{
	uint32_t gameTime = 0;
	uint32_t GameType = 0;
	int32_t ScrollMinX = 0, ScrollMinY = 0;
	uint32_t ScrollMaxX = 0, ScrollMaxY = 0;
	std::string levelName;
	std::array<SaveGamePlayerPower, SAVE_PLAYER_SLOTS> power{};
	SaveGameCoords viewDataP, viewDataR;
	uint32_t missionTime = 0;
	uint32_t saveKey = 0; // bit 8: saved on an off-world map
	int32_t missionOffTime = 0, missionETA = 0;
	uint16_t missionHomeLZ_X = 0, missionHomeLZ_Y = 0;
	int32_t missionPlayerX = 0, missionPlayerY = 0;
	std::array<SaveGamePlayerData, SAVE_PLAYER_SLOTS> data{};
	int32_t offWorldKeepLists = 0;
	uint32_t RubbleTile = 0, WaterTile = 0;
	// Two words after the tiles that no reader uses; older binary forms still carry them.
	std::array<uint32_t, 2> unusedWords{};
	std::array<SaveGameLandingZone, SAVE_LANDING_ZONES> landingZones{};
	uint32_t objId = 0;
	std::string buildDate;
	uint32_t oldestVersion = 0, validityKey = 0;
	std::array<std::array<uint8_t, SAVE_PLAYER_SLOTS>, SAVE_PLAYER_SLOTS> alliances{};
	std::array<uint8_t, SAVE_PLAYER_SLOTS> colours{};
	uint32_t radarZoom = 0;
	uint32_t bDroidsToSafetyFlag = 0;
	std::array<SaveGameCoords, SAVE_PLAYER_SLOTS> VTOLReturnPos{};
	std::array<SaveGameRunData, SAVE_PLAYER_SLOTS> runData{};
	uint32_t reinforceTime = 0;
	uint8_t bPlayCountDown = 0, bPlayerHasWon = 0, bPlayerHasLost = 0;
	uint8_t outcomePadding = 0; // the byte after the outcome flags, kept as the binary forms hold it
	uint16_t missionScrollMinX = 0, missionScrollMinY = 0, missionScrollMaxX = 0, missionScrollMaxY = 0;
	int32_t scrGameLevel = 0;
	uint8_t bExtraVictoryFlag = 0, bExtraFailFlag = 0, bTrackTransporter = 0;
	int32_t missionCheatTime = 0;
	// Game settings.
	int32_t multiType = 0;
	std::string multiMapName;
	uint8_t multiMaxPlayers = 0;
	std::string multiGameName;
	uint32_t multiPower = 0;
	uint8_t multiBase = 0, multiAlliance = 0;
	Sha256 multiHash;
	// Network state.
	std::array<SaveGameNetSlot, SAVE_PLAYER_SLOTS> netPlayers{};
	uint32_t netPlayerCount = 0, netHostPlayer = 0;
	bool netbComms = false;
	uint32_t savePlayer = 0;
	std::string sPname;
	int32_t multiPlayer = 0;
	std::array<uint32_t, SAVE_PLAYER_SLOTS> sPlayerIndices{};
	std::array<std::string, SAVE_PLAYER_SLOTS> playerNames{};
	std::string modList;

	bool operator==(const SAVE_GAME &) const = default;
};

// The record of the game file read last.
extern SAVE_GAME savedGameData;

// The running game's record; false (with the message) when the level name is too long to save.
bool fillSaveGameData(SAVE_GAME &record);
// Only the game settings, network state and local player of the running game.
void fillSaveGameSettings(SAVE_GAME &record);
void serializeSaveGameData_json(nlohmann::json &document, const SAVE_GAME &record);
// Fills savedGameData; false with the JSON error logged when a member is missing or of the wrong kind.
bool deserializeSaveGameData_json(const nlohmann::json &document);
// Reads the document into a scratch record, changing nothing else: whether deserializeSaveGameData_json would
// succeed, with the same error logged.
bool checkSaveGameData_json(const nlohmann::json &document);
