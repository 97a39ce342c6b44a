// Rich presence with a recording kit in place of a presence client: what reaches the kit and when, the texts of a
// multiplayer presence, the join codes a host publishes and what following one does, and how join requests are
// answered.
#include "src/services/discordrpc.h"

#include "lib/framework/crypto.h"
#include "lib/sdl/vxthreads.h"
#include "src/services/activity.h"
#include "tests/src/comms/notificationsfixture.h"

#include <SDL3/SDL.h>

namespace
{
struct RecordingKit : presencekit::Kit
{
	struct Log
	{
		std::vector<presencekit::Presence> sent;
		std::vector<std::pair<std::string, int>> replies;
		int callbackRuns = 0;
		presencekit::Handlers handlers;
	};
	explicit RecordingKit(std::shared_ptr<Log> log) : log(std::move(log)) {}
	void initialise(const std::string &, const presencekit::Handlers &handlers, int, const char *) override
	{
		log->handlers = handlers;
	}
	void updatePresence(const presencekit::Presence &presence) override { log->sent.push_back(presence); }
	void clearPresence() override {}
	void runCallbacks() override { ++log->callbackRuns; }
	void respond(const std::string &userId, int reply) override { log->replies.emplace_back(userId, reply); }
	void shutdown() override {}
	std::shared_ptr<Log> log;
};

class Presence : public NotificationsFixture
{
protected:
	void SetUp() override
	{
		NotificationsFixture::SetUp();
		start();
		ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
		debug_enable_switch("info");
		presencekit::setKit(std::make_unique<RecordingKit>(kit));
		ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::MENUS);
		realTime = 1000;
		discordRPCInitialize();
	}
	void TearDown() override
	{
		discordRPCShutdown();
		presencekit::setKit(nullptr);
		ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::MENUS);
		clearRecentlyRejectedJoinRequests();
		NotificationsFixture::TearDown();
	}
	static void runMainThreadTasks()
	{
		SDL_Event event;
		while (SDL_PollEvent(&event))
			vxRunMainThreadTask(event);
	}
	// A frame of the main loop at the given real time.
	void presenceFrame(uint32_t at)
	{
		realTime = at;
		discordRPCPerFrame();
	}
	std::shared_ptr<RecordingKit::Log> kit = std::make_shared<RecordingKit::Log>();
};
} // namespace

TEST(PresenceTexts, TruncationKeepsTheLimitWithItsSuffix)
{
	EXPECT_EQ(truncateWithSuffix("abcdef", 6), "abcdef");
	EXPECT_EQ(truncateWithSuffix("abcdefg", 6), "abc...");
	EXPECT_EQ(truncateWithSuffix(std::string(100, 'h'), 63), std::string(60, 'h') + "...");
	// The party id is the Base64 of a 32-byte digest, the same for the same text.
	EXPECT_EQ(base64Decode(makePartyId("game/1:127.0.0.1:443")).size(), 32u);
	EXPECT_EQ(makePartyId("a"), makePartyId("a"));
	EXPECT_NE(makePartyId("a"), makePartyId("b"));
}

// Changes within three seconds of a send wait, and only the newest record goes out; the kit's callbacks run no
// more often than every 30 frames and the interval of the mode.
TEST_F(Presence, ChangesReachTheKitAtMostEveryThreeSecondsAndOnlyTheNewest)
{
	EXPECT_TRUE(kit->sent.empty()); // real time below 3000 ms: the start-up presence waits
	presenceFrame(2999);
	EXPECT_TRUE(kit->sent.empty());
	presenceFrame(3000);
	ASSERT_EQ(kit->sent.size(), 1u);
	EXPECT_EQ(kit->sent[0].state, "In Menu");
	EXPECT_EQ(kit->sent[0].largeImageKey, "vx_icon");

	// Two events a second apart: the first goes out at once, the second waits and goes out alone.
	realTime = 7000;
	DiscordRPCActivitySink sink; // its start-up record goes out now
	ASSERT_EQ(kit->sent.size(), 2u);
	realTime = 7500;
	sink.startedChallenge("Ridge");
	EXPECT_TRUE(sink.isUpdatePending());
	realTime = 8500;
	sink.endedChallenge("Ridge", ActivitySink::GameEndReason::QUIT, {}, false);
	realTime = 9999;
	sink.updateDiscordPresence();
	EXPECT_EQ(kit->sent.size(), 2u);
	realTime = 10000;
	sink.updateDiscordPresence();
	ASSERT_EQ(kit->sent.size(), 3u);
	EXPECT_EQ(kit->sent[2].state, "In Menu");
	EXPECT_EQ(kit->sent[2].details, "");
	EXPECT_FALSE(sink.isUpdatePending());

	// Callbacks: at least 30 frames apart, and 500 ms apart while hosting a lobby.
	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::HOSTING_IN_LOBBY);
	const int before = kit->callbackRuns;
	for (int i = 0; i < 40 && kit->callbackRuns == before; ++i)
		presenceFrame(20000);
	ASSERT_EQ(kit->callbackRuns, before + 1);
	for (int i = 0; i < 30; ++i)
		presenceFrame(20100);
	presenceFrame(20499);
	EXPECT_EQ(kit->callbackRuns, before + 1);
	presenceFrame(20500);
	EXPECT_EQ(kit->callbackRuns, before + 2);
}

TEST_F(Presence, AMultiplayerLobbyShowsItsMapHostLimitsAndSettings)
{
	DiscordRPCActivitySink sink;
	ActivitySink::MultiplayerGameInfo info;
	snprintf(info.game.map, sizeof(info.game.map), "%s", "Crossroads");
	snprintf(info.game.name, sizeof(info.game.name), "%s", "Evening");
	info.game.techLevel = 1;
	info.game.power = 400;
	info.game.base = 2;
	info.alliances = 2;
	info.privateGame = true;
	info.limit_no_tanks = info.limit_no_cyborgs = info.limit_no_vtols = info.limit_no_uplink =
	    info.limit_no_lassat = true;
	info.hostName = std::string(100, 'h');
	info.numAIBotPlayers = 2;
	info.maxPlayers = 4;
	info.numAvailableSlots = 1;
	sink.setBaseMultiplayerGameInfo(info);
	const presencekit::Presence &p = sink.presence();
	EXPECT_EQ(p.details, "Map: Crossroads | Bots: 2");
	EXPECT_EQ(p.largeImageKey, "vx_icon_locked");
	EXPECT_EQ(p.largeImageText, "Game Name: \"Evening\" by [" + std::string(60, 'h') + "...]");
	EXPECT_EQ(p.smallImageKey, "in_lobby_sm");
	const std::string expected = "\xF0\x9F\x94\x90 | No: Tanks,Cyborgs,VTOLs,Uplink,Lassat | T1P400B2 | Alliances: "
	                             "\xF0\x9F\x94\x92\xF0\x9F\x94\xAC | VX: ";
	EXPECT_EQ(p.smallImageText.rfind(expected, 0), 0u) << p.smallImageText;
	EXPECT_LE(p.smallImageText.size(), 127u);
	EXPECT_EQ(p.partySize, 3);
	EXPECT_EQ(p.partyMax, 4);
}

// A listed game's code names its lobby and id; following it from the menus asks the player to trust a lobby that is
// not the default one, and malformed or foreign codes end in their notices.
TEST_F(Presence, JoinCodesAreBuiltFromTheListingAndCheckedWhenFollowed)
{
	auto sink = std::make_shared<DiscordRPCActivitySink>();
	ActivitySink::MultiplayerGameInfo info;
	info.isHost = true;
	info.lobbyAddress = "127.0.0.1:4443";
	info.lobbyGameId = "game/1";
	sink->setJoinInformation(info, 1700000000);
	const std::string address = base64ToUrlSafe(base64Encode(std::vector<uint8_t>(info.lobbyAddress.begin(),
	                                                                              info.lobbyAddress.end())));
	EXPECT_EQ(sink->presence().joinSecret, "v2/l/" + address + "/game/1");
	EXPECT_EQ(sink->presence().partyId, makePartyId("game/1:127.0.0.1:4443"));

	// Too long for a code: nothing is published.
	info.lobbyGameId = std::string(120, 'g');
	sink->setJoinInformation(info, 1700000000);
	EXPECT_EQ(sink->presence().joinSecret, "");

	// A lobby code of another lobby waits for the player's trust (the game id holds no slash of its own here).
	handleDiscordJoin(("v2/l/" + address + "/g1").c_str());
	EXPECT_TRUE(isNotificationTagPresent("joinNotify::untrusted_lobby_server_prompt"));

	const std::string loopback = base64ToUrlSafe(base64Encode({127, 0, 0, 1}));
	struct Case
	{
		std::string code;
		const char *tag;
		const char *logged;
	};
	const Case cases[] = {
	    {"v3/l/x/y", "joinNotify::invite_unsupported_version_message", "Unsupported join code version: \"v3\""},
	    {"v2/l", "joinNotify::failedtojoin", "Join code: Invalid format"},
	    {"v2/l/" + address + "/a/b", "joinNotify::failedtojoin", "Join code: Invalid number of components: 5"},
	    {"v2/i/AAAAAAAAAAA=", "joinNotify::failedtojoin", "Join code: Missing connection details"},
	    {"v2/i/AAAAAAAAAAA=/" + loopback + ":0", "joinNotify::failedtojoin", "Join code: Invalid connecting port"},
	    {"v2/i/AAAAAAAAAAA=/" + loopback + ":x1", "joinNotify::failedtojoin", "Join code: Invalid connecting port"},
	    {"v2/i/AAAAAAAAAAA=/" + loopback + ":99999999999", "joinNotify::failedtojoin",
	     "Join code: Invalid connecting port"},
	    {"v2/i/AAAAAAAAAAA=/AAA=:2100", "joinNotify::failedtojoin", "Join code: Invalid connecting IP address"},
	    {"v2/i/AAAAAAAAAAA=/" + loopback, "joinNotify::failedtojoin",
	     "Join code: Invalid format for subcomponent - size: 1"},
	    {"v2/i/AAAAAAAAAAA=/" + loopback + ":2100", "joinNotify::direct_invite_prompt", nullptr},
	};
	for (const Case &c : cases)
	{
		cancelOrDismissNotificationIfTag([](const std::string &) { return true; });
		handleDiscordJoin(c.code.c_str());
		EXPECT_TRUE(isNotificationTagPresent(c.tag)) << c.code;
		if (c.logged)
		{
			EXPECT_TRUE(log.contains(c.logged)) << c.code;
		}
	}

	// Outside the menus nothing is followed.
	cancelOrDismissNotificationIfTag([](const std::string &) { return true; });
	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::SKIRMISH);
	handleDiscordJoin(("v2/i/AAAAAAAAAAA=/" + loopback + ":2100").c_str());
	EXPECT_FALSE(isNotificationTagPresent("joinNotify::direct_invite_prompt"));
}

TEST_F(Presence, JoinRequestsAreRefusedOutsideAHostedLobbyAndShownOnceWhileHosting)
{
	presencekit::User user{"42", "friend", "x12", ""}; // no avatar and no number: no download
	handleDiscordJoinRequest(&user);
	ASSERT_EQ(kit->replies.size(), 1u);
	EXPECT_EQ(kit->replies[0], (std::pair<std::string, int>("42", 0)));

	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::HOSTING_IN_LOBBY);
	handleDiscordJoinRequest(&user);
	runMainThreadTasks();
	EXPECT_TRUE(isNotificationTagPresent("joinNotify::join_request::42"));
	handleDiscordJoinRequest(&user); // pending: ignored without an answer
	EXPECT_EQ(kit->replies.size(), 1u);

	// Closing the shown request refuses it; asking again at once is refused as spam.
	runUntil(shown);
	ASSERT_TRUE(shown());
	cancelOrDismissNotificationsWithTag("joinNotify::join_request::42");
	runUntil([] { return !shown(); });
	ASSERT_EQ(kit->replies.size(), 2u);
	EXPECT_EQ(kit->replies[1], (std::pair<std::string, int>("42", 0)));
	handleDiscordJoinRequest(&user);
	EXPECT_EQ(kit->replies.size(), 3u);
	EXPECT_FALSE(isNotificationTagPresent("joinNotify::join_request::42"));
	handleDiscordJoinRequest(nullptr);
	presencekit::User nobody;
	handleDiscordJoinRequest(&nobody);
}
