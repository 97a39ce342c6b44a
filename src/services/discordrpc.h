// Rich presence: what the player is doing, shown by a local presence client when one runs (the rich-presence kit
// finds it and talks to it on a thread of its own), the join codes of hosted games that friends follow, and the join
// requests of other users that the host allows or refuses.
#pragma once

#include "src/services/activitysink.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The rich-presence kit's user record (its header is seen only by the files that talk to the kit).
struct DiscordUser;

// A headless run passes false: it never registers this program as the handler of join links.
void discordRPCInitialize(bool registerJoinLinks);
void discordRPCPerFrame();
void discordRPCShutdown();

// The presence as the sink keeps it; the kit gets it as C strings.
struct DiscordPresence
{
	std::string state;
	std::string details;
	int64_t startTimestamp = 0;
	int64_t endTimestamp = 0;
	std::string largeImageKey;
	std::string largeImageText;
	std::string smallImageKey;
	std::string smallImageText;
	std::string partyId;
	int32_t partySize = 0;
	int32_t partyMax = 0;
	std::string matchSecret;
	std::string joinSecret;
	std::string spectateSecret;
	int8_t instance = 0;
};
// Whether a presence client reported itself ready (and has not disconnected since).
bool discordRPCClientConnected();

class DiscordRPCActivitySink : public ActivitySink, public std::enable_shared_from_this<DiscordRPCActivitySink>
{
public:
	DiscordRPCActivitySink();

	void startedCampaignMission(const std::string &campaign, const std::string &levelName) override;
	void endedCampaignMission(const std::string &campaign, const std::string &levelName, GameEndReason result,
	                          END_GAME_STATS_DATA stats, bool cheatsUsed) override;
	void startedChallenge(const std::string &challengeName) override;
	void endedChallenge(const std::string &challengeName, GameEndReason result, const END_GAME_STATS_DATA &stats,
	                    bool cheatsUsed) override;
	void startedSkirmishGame(const SkirmishGameInfo &info) override;
	void endedSkirmishGame(const SkirmishGameInfo &info, GameEndReason result, const END_GAME_STATS_DATA &stats,
	                       bool cheatsUsed) override;
	void hostingMultiplayerGame(const MultiplayerGameInfo &info) override;
	void joinedMultiplayerGame(const MultiplayerGameInfo &info) override;
	void updateMultiplayerGameInfo(const MultiplayerGameInfo &info) override;
	void quitMultiplayerLobby(bool wasHost, LOBBY_ERROR_TYPES type) override;
	void startedMultiplayerGame(const MultiplayerGameInfo &info) override;
	void endedMultiplayerGame(const MultiplayerGameInfo &info, GameEndReason result, const END_GAME_STATS_DATA &stats,
	                          bool cheatsUsed) override;
	void gameExiting() override;

	// Hands the record to the kit, at most once every 3000 ms of real time; a later change waits as pending.
	void updateDiscordPresence();
	bool isUpdatePending() const { return updatePending; }
	const DiscordPresence &presence() const { return record; }
	void setBaseMultiplayerGameInfo(const MultiplayerGameInfo &info);
	// The join code and party id of a hosted game: at once for a listed game, after the public-address lookup
	// for a game reached directly.
	void setJoinInformation(const MultiplayerGameInfo &info, long long startTimestamp);
	void setJoinSecretAndParty(const std::string &joinSecret, const std::string &partyId);
	static void cancelOrDismissJoinNotifications();

private:
	void resetToMenu();

	DiscordPresence record;
	uint32_t lastSend = 0;
	bool updatePending = false;
};

// The text itself when it is at most `limit` bytes, else its first (limit - suffix length) bytes and the suffix.
std::string truncateWithSuffix(const std::string &text, size_t limit, const std::string &suffix = "...");
// Standard Base64 of the BLAKE2b-256 digest of the text.
std::string makePartyId(const std::string &text);

// Following a join code from the presence client; a null code is ignored.
void handleDiscordJoin(const char *joinSecret);
// A join request of another user while hosting: refused at once, ignored, or shown for the host to answer.
void handleDiscordJoinRequest(const DiscordUser *request);
// The recently refused users (emptied on hosting start, game start and game end).
void clearRecentlyRejectedJoinRequests();
// The host of the avatar images (a build setting).
const char *presenceContentServer();
using AvatarCallback = std::function<void(std::optional<std::vector<unsigned char>> png)>;
void asyncGetDiscordUserAvatar(const DiscordUser *user, AvatarCallback callback);
void asyncGetDiscordDefaultUserAvatar(const std::string &discriminator, AvatarCallback callback);
