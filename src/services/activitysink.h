// What the activity tracker tells its sinks: the game mode, the records of the current game and one
// virtual operation per event, each with an empty default so a sink overrides only what it needs.
#pragma once

#include "lib/framework/crc.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "src/mission/scores.h"
#include "src/objects/multiplaydefs.h"

#include <cstdint>
#include <string>
#include <vector>

class ActivitySink
{
public:
	enum class GameMode : uint32_t
	{
		MENUS = 0,
		TUTORIAL = 1,
		CAMPAIGN = 2,
		CHALLENGE = 3,
		SKIRMISH = 4,
		HOSTING_IN_LOBBY = 5,
		JOINING_IN_PROGRESS = 6,
		JOINING_IN_LOBBY = 7,
		MULTIPLAYER = 8
	};

	enum class GameEndReason : uint32_t
	{
		WON = 0,
		LOST = 1,
		QUIT = 2
	};

	struct ListeningInterfaces
	{
		struct ExternalAddress
		{
			std::string address;
			int32_t port = 0;
			int32_t kind = 0;
		};
		bool ipv4 = false;
		bool ipv6 = false;
		uint32_t ipv4Port = 0;
		uint32_t ipv6Port = 0;
		std::vector<ExternalAddress> externalAddresses;
	};

	struct SkirmishGameInfo
	{
		virtual ~SkirmishGameInfo() = default;
		// The local player and the computer players.
		virtual uint8_t numPlayers() const { return static_cast<uint8_t>(numAIBotPlayers + 1); }

		MULTIPLAYERGAME game;
		uint8_t numAIBotPlayers = 0;
		uint64_t currentPlayerIdx = 0;
		std::vector<PLAYER> players; // cut or padded to game.maxPlayers
		bool limit_no_tanks = false;
		bool limit_no_cyborgs = false;
		bool limit_no_vtols = false;
		bool limit_no_uplink = false;
		bool limit_no_lassat = false;
		bool force_limits = false;
		std::vector<StructureLimitEntry> structureLimits;
		int32_t alliances = 0;
		bool isReplay = false;
	};

	struct MultiplayerGameInfo : SkirmishGameInfo
	{
		std::string hostName;
		ListeningInterfaces listeningInterfaces;
		std::string lobbyAddress;
		std::string lobbyGameId; // empty when the game is not listed
		uint32_t hostPlayer = 0;
		bool isHost = false;
		bool privateGame = false;
		uint8_t maxPlayers = 0; // usable slots: neither closed nor for spectators
		uint8_t numHumanPlayers = 0;
		uint8_t numAvailableSlots = 0;
		uint8_t numSpectators = 0;
		uint8_t numOpenSpectatorSlots = 0;
	};

	virtual ~ActivitySink() = default;
	virtual void navigatedToMenu(const std::string & /*menuName*/) {}
	virtual void startedCampaignMission(const std::string & /*campaign*/, const std::string & /*levelName*/) {}
	virtual void endedCampaignMission(const std::string & /*campaign*/, const std::string & /*levelName*/,
	                                  GameEndReason /*result*/, END_GAME_STATS_DATA /*stats*/, bool /*cheatsUsed*/)
	{
	}
	virtual void startedChallenge(const std::string & /*challengeName*/) {}
	virtual void endedChallenge(const std::string & /*challengeName*/, GameEndReason /*result*/,
	                            const END_GAME_STATS_DATA & /*stats*/, bool /*cheatsUsed*/)
	{
	}
	virtual void startedSkirmishGame(const SkirmishGameInfo & /*info*/) {}
	virtual void endedSkirmishGame(const SkirmishGameInfo & /*info*/, GameEndReason /*result*/,
	                               const END_GAME_STATS_DATA & /*stats*/, bool /*cheatsUsed*/)
	{
	}
	virtual void hostingMultiplayerGame(const MultiplayerGameInfo & /*info*/) {}
	virtual void joinedMultiplayerGame(const MultiplayerGameInfo & /*info*/) {}
	virtual void updateMultiplayerGameInfo(const MultiplayerGameInfo & /*info*/) {}
	virtual void quitMultiplayerLobby(bool /*wasHost*/, LOBBY_ERROR_TYPES /*type*/) {}
	virtual void startedMultiplayerGame(const MultiplayerGameInfo & /*info*/) {}
	virtual void endedMultiplayerGame(const MultiplayerGameInfo & /*info*/, GameEndReason /*result*/,
	                                  const END_GAME_STATS_DATA & /*stats*/, bool /*cheatsUsed*/)
	{
	}
	virtual void changedSetting(const std::string & /*setting*/, const std::string & /*newValue*/) {}
	virtual void cheatUsed(const std::string & /*cheatName*/) {}
	virtual void loadedModsChanged(const std::vector<Sha256> & /*modHashes*/) {}
	virtual void gameExiting() {}

	// The team sizes of a team game ("2v2", "3v1v2"); empty without teams or with fewer than two.
	static std::string getTeamDescription(const SkirmishGameInfo &info);
};

// "Menus", "Campaign", ...; empty for a value outside the enumeration.
std::string to_string(ActivitySink::GameMode mode);
// "numUnits: %u, missionStartedTime: %u, unitsBuilt: %u, unitsLost: %u, unitsKilled: %u"
std::string to_string(const END_GAME_STATS_DATA &stats);
