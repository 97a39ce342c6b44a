// Numbers shared by the network core and the game rules: slot counts, protocol version, enumerations.
#pragma once

#include <cstdint>

// Player slots of a game. The game's own MAX_PLAYERS (objects) must equal this; lib code cannot see src/.
constexpr uint32_t NET_MAX_PLAYERS = 11;
// Player slots plus the two extra slots that take part in alliances and ally masks.
constexpr uint32_t MAX_PLAYER_SLOTS = 13;
// Every connection slot: 11 player slots, then extra and spectator slots up to 22.
constexpr uint32_t MAX_CONNECTED_PLAYERS = 23;
// Addresses everybody in selectors and events.
constexpr uint32_t NET_ALL_PLAYERS = 255;
// First slot that only ever holds a spectator.
constexpr uint32_t NET_FIRST_SPECTATOR_ONLY_SLOT = 13;
// Object lookups: search every player.
constexpr uint32_t ANYPLAYER = 99;

// Netcode and replay format version.
constexpr uint32_t NETreplayFormatMajor = 0x4000;
constexpr uint32_t NETreplayFormatMinor = 104;

bool NETisCurrentReplayFormat(uint32_t major, uint32_t minor);
bool NETisNewerNetcodeVersion(uint32_t major, uint32_t minor);

// Why a join failed or a player was sent away.
enum LOBBY_ERROR_TYPES : uint32_t
{
	ERROR_NOERROR = 0,
	ERROR_CONNECTION = 1,
	ERROR_FULL = 2,
	ERROR_CHEAT = 3,
	ERROR_KICKED = 4,
	ERROR_WRONGVERSION = 5,
	ERROR_WRONGPASSWORD = 6,
	ERROR_HOSTDROPPED = 7,
	ERROR_WRONGDATA = 8,
	ERROR_UNKNOWNFILEISSUE = 9,
	ERROR_REDIRECT = 10,
};

enum class AIDifficulty : int8_t
{
	DISABLED = -1,
	HUMAN = -2,
	SUPEREASY = 0,
	EASY = 1,
	MEDIUM = 2,
	HARD = 3,
	INSANE = 4,
};

// Values of PLAYER::ai below zero.
constexpr int8_t AI_CLOSED = -1;
constexpr int8_t AI_OPEN = -2;

// Connection-status events of a player, as the interface shows them.
enum ConnectionStatus : uint32_t
{
	CONNECTIONSTATUS_PLAYER_DROPPED = 0,
	CONNECTIONSTATUS_PLAYER_LEAVING = 1, // kicked
	CONNECTIONSTATUS_DESYNC = 2,
	CONNECTIONSTATUS_WAITING_FOR_PLAYER = 3,
	CONNECTIONSTATUS_NORMAL = 4, // clears the other four
};
constexpr uint32_t CONNECTIONSTATUS_KINDS = 4;

// Counters of NETgetStatistic.
enum NetStatisticType : uint32_t
{
	NetStatisticRawBytes = 0,
	NetStatisticUncompressedBytes = 1,
	NetStatisticPackets = 2,
};
constexpr uint32_t NET_STATISTIC_KINDS = 3;

// Maximum payload of one message.
constexpr uint32_t NET_MAX_PAYLOAD = 65535;
// Type byte plus the 16-bit length.
constexpr uint32_t NET_MESSAGE_HEADER_SIZE = 3;
// Longest player name, terminator included.
constexpr uint32_t NET_PLAYER_NAME_SIZE = 64;
// Longest game password, terminator included.
constexpr uint32_t NET_PASSWORD_SIZE = 64;
