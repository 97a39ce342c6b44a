// Records of the multiplayer game rules: the game settings every peer shares, the local in-game state and the
// per-player statistics, with the enumerations they use.
#pragma once

#include "lib/framework/crc.h"
#include "lib/framework/crypto.h"
#include "lib/netplay/netconstants.h"
#include "src/objects/leveltype.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

enum AllianceType : uint8_t
{
	NO_ALLIANCES = 0,
	ALLIANCES = 1,
	ALLIANCES_TEAMS = 2,
	ALLIANCES_UNSHARED = 3,
};

// Values of the other lobby options that players can prefer.
enum ScavType : uint8_t
{
	NO_SCAVENGERS = 0,
	SCAVENGERS = 1,
	ULTIMATE_SCAVENGERS = 2,
};

enum PowerSetting : uint8_t
{
	POWER_LOW = 0,
	POWER_MEDIUM = 1,
	POWER_HIGH = 2,
};

enum CampType : uint8_t
{
	CAMP_CLEAN = 0,
	CAMP_BASE = 1,
	CAMP_WALLS = 2,
};

enum TechLevel : uint8_t
{
	TECH_1 = 1,
	TECH_2 = 2,
	TECH_3 = 3,
	TECH_4 = 4,
};

// States of alliances[a][b].
enum AllianceState : uint8_t
{
	ALLIANCE_BROKEN = 0,
	ALLIANCE_REQUESTED = 1,  // a asked b
	ALLIANCE_INVITATION = 2, // b asked a
	ALLIANCE_FORMED = 3,
};

enum BLIND_MODE : uint8_t
{
	BLIND_MODE_NONE = 0,
	BLIND_LOBBY = 1,
	BLIND_LOBBY_SIMPLE_LOBBY = 2,
	BLIND_GAME = 3,
	BLIND_GAME_SIMPLE_LOBBY = 4,
};
// "none", "blind_lobby", … as settings and the command interface write them; null when out of range.
const char *blindModeName(BLIND_MODE mode);

enum class PLAYER_LEAVE_MODE : uint8_t
{
	DESTROY_RESOURCES_AND_UNITS = 0,
	SPLIT_WITH_TEAM = 1,
};

enum class InGameSide : uint8_t
{
	MULTIPLAYER_CLIENT = 0,
	HOST_OR_SINGLEPLAYER = 1,
};

// Bits of ingame.flags: the unit and structure limit switches.
enum : uint32_t
{
	MPFLAGS_NO_TANKS = 1 << 0,
	MPFLAGS_NO_CYBORGS = 1 << 1,
	MPFLAGS_NO_VTOLS = 1 << 2,
	MPFLAGS_NO_UPLINK = 1 << 3,
	MPFLAGS_NO_LASSAT = 1 << 4,
	MPFLAGS_FORCELIMITS = 1 << 5,
	MPFLAGS_MAX = MPFLAGS_FORCELIMITS,
};

// Kinds of GAME_GIFT.
enum GiftType : uint8_t
{
	RADAR_GIFT = 1,
	DROID_GIFT = 2,
	RESEARCH_GIFT = 3,
	POWER_GIFT = 4,
	STRUCTURE_GIFT = 5,
	AUTOGAME_GIFT = 6,
};

// Actions of the structure-info message.
enum StructureInfoAction : uint8_t
{
	STRUCTUREINFO_MANUFACTURE = 0,
	STRUCTUREINFO_CANCELPRODUCTION = 1,
	STRUCTUREINFO_HOLDPRODUCTION = 2,
	STRUCTUREINFO_RELEASEPRODUCTION = 3,
	STRUCTUREINFO_HOLDRESEARCH = 4,
	STRUCTUREINFO_RELEASERESEARCH = 5,
};

struct StructureLimitEntry
{
	uint32_t id = 0; // index into the structure stats
	uint32_t limit = 0;
};

constexpr size_t MULTIPLAY_NAME_SIZE = 128;

// The settings of the current multiplayer game; the host's copy is sent to every client.
struct MULTIPLAYERGAME
{
	LEVEL_TYPE type = LDS_NONE;
	uint8_t scavengers = 0; // 0 none, 1 on, 2 ultimate
	char map[MULTIPLAY_NAME_SIZE] = {};
	uint8_t maxPlayers = 0;
	char name[MULTIPLAY_NAME_SIZE] = {};
	Sha256 hash;
	std::vector<Sha256> modHashes;
	uint32_t power = 0;
	uint8_t base = 0;
	uint8_t alliance = NO_ALLIANCES;
	bool mapHasScavengers = true;
	bool isMapMod = false;
	bool isRandom = false;
	uint32_t techLevel = 1;
	uint32_t inactivityMinutes = 4;
	uint32_t gameTimeLimitMinutes = 0;
	PLAYER_LEAVE_MODE playerLeaveMode = PLAYER_LEAVE_MODE::DESTROY_RESOURCES_AND_UNITS;
	BLIND_MODE blindMode = BLIND_MODE_NONE;
	std::vector<StructureLimitEntry> structureLimits;
};

// Ping of a slot whose answer has not come back.
constexpr uint32_t PING_UNKNOWN_MS = 4000;

// This process's multiplayer state.
struct MULTIPLAYERINGAME
{
	using TimePoint = std::chrono::steady_clock::time_point;
	template <typename T> using PerSlot = std::array<T, MAX_CONNECTED_PLAYERS>;

	InGameSide side = InGameSide::HOST_OR_SINGLEPLAYER;
	bool localOptionsReceived = false;
	bool hostConfigReceived = false; // a client has been told the host's chat permissions and locks
	bool localJoiningInProgress = false;
	bool inLobby = false; // from hosting or joining until the game starts
	uint32_t flags = 0;
	std::vector<StructureLimitEntry> structureLimits;
	std::vector<StructureLimitEntry> lastAppliedStructureLimits;
	std::optional<TimePoint> startTime;
	std::optional<TimePoint> endTime;
	std::optional<TimePoint> timeEveryoneIsInGame;
	bool dataIntegrityCheckDone = false;

	PerSlot<bool> joiningInProgress = {};
	PerSlot<bool> dropped = {};
	PerSlot<bool> pendingLeave = {};
	PerSlot<bool> verifiedIdentity = {};
	PerSlot<std::optional<TimePoint>> joinTimes = {};
	PerSlot<std::optional<TimePoint>> lastReadyTimes = {};
	PerSlot<std::optional<TimePoint>> lastNotReadyTimes = {};
	PerSlot<int64_t> secondsNotReady = {};
	PerSlot<uint32_t> pingTimes = {};
	PerSlot<bool> hostChatPermissions = {};
	PerSlot<uint8_t> localChatMute = {};
	PerSlot<bool> dataIntegrityOK = {};
	PerSlot<std::optional<uint32_t>> playerLeftGameTime = {}; // game time at which the player left
};

// A player's statistics; the identity the player presented is the last member.
struct PLAYERSTATS
{
	uint32_t played = 0;
	uint32_t wins = 0;
	uint32_t losses = 0;
	uint32_t totalKills = 0;
	int32_t totalScore = 0;

	uint32_t droidsLost = 0;
	uint32_t structuresLost = 0;
	uint32_t droidsKilled = 0;
	uint32_t structuresKilled = 0;
	uint32_t droidsBuilt = 0;
	uint32_t structuresBuilt = 0;
	uint32_t researchComplete = 0;

	int32_t recentScore = 0;
	int32_t recentKills = 0;
	uint32_t recentDroidsKilled = 0;
	uint32_t recentDroidsLost = 0;
	uint32_t recentDroidsBuilt = 0;
	uint32_t recentStructuresKilled = 0;
	uint32_t recentStructuresLost = 0;
	uint32_t recentStructuresBuilt = 0;
	uint32_t recentResearchComplete = 0;
	uint64_t recentPowerLost = 0;
	uint64_t recentDroidPowerLost = 0;
	uint64_t recentStructurePowerLost = 0;
	uint64_t recentPowerWon = 0;
	uint64_t recentResearchPotential = 0;
	uint64_t recentResearchPerformance = 0;

	EcKey identity;
};
