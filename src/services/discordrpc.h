// Rich presence: what the player is doing, shown by a local presence client when one runs (none does on this
// platform: the presence kit reports that no client is running), the join codes of hosted games that friends follow,
// and the join requests of other users that the host allows or refuses.
#pragma once

#include "lib/online/presencekit.h"
#include "src/services/activitysink.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

void discordRPCInitialize();
void discordRPCPerFrame();
void discordRPCShutdown();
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
	const presencekit::Presence &presence() const { return record; }
	void setBaseMultiplayerGameInfo(const MultiplayerGameInfo &info);
	// The join code and party id of a hosted game: at once for a listed game, after the public-address lookup
	// for a game reached directly.
	void setJoinInformation(const MultiplayerGameInfo &info, long long startTimestamp);
	void setJoinSecretAndParty(const std::string &joinSecret, const std::string &partyId);
	static void cancelOrDismissJoinNotifications();

private:
	void resetToMenu();

	presencekit::Presence record;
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
void handleDiscordJoinRequest(const presencekit::User *request);
// The recently refused users (emptied on hosting start, game start and game end).
void clearRecentlyRejectedJoinRequests();
// The host of the avatar images (a build setting).
const char *presenceContentServer();
using AvatarCallback = std::function<void(std::optional<std::vector<unsigned char>> png)>;
void asyncGetDiscordUserAvatar(const presencekit::User &user, AvatarCallback callback);
void asyncGetDiscordDefaultUserAvatar(const std::string &discriminator, AvatarCallback callback);
