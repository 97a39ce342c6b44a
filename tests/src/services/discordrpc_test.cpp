// Rich presence on the kit, with the tests' own presence client at the other end of its socket: what reaches the
// client and when, the texts of a multiplayer presence, the join codes a host publishes and what following one does,
// and how join requests are answered.
#include "src/services/discordrpc.h"

#include <discord_rpc.h>

#include "lib/framework/crypto.h"
#include "lib/netplay/netlobby/lobbyrecords.h"
#include "lib/netplay/netsettings.h"
#include "lib/online/publicaddress.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"
#include "src/services/activity.h"
#include "tests/online/httpsserver.h"
#include "tests/online/presenceclient.h"
#include "tests/src/comms/notificationsfixture.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr int kWaitMs = 10000;

bool subscribed(const std::vector<nlohmann::json> &commands)
{
	for (const nlohmann::json &c : commands)
		if (c.value("cmd", "") == "SUBSCRIBE" && c.value("evt", "") == "ACTIVITY_JOIN_REQUEST")
			return true;
	return false;
}

// The kit's answers to join requests, as (user id, allowed).
std::vector<std::pair<std::string, bool>> answers(const std::vector<nlohmann::json> &commands)
{
	std::vector<std::pair<std::string, bool>> result;
	for (const nlohmann::json &c : commands)
	{
		const std::string cmd = c.value("cmd", "");
		if (cmd == "SEND_ACTIVITY_JOIN_INVITE" || cmd == "CLOSE_ACTIVITY_JOIN_REQUEST")
			result.emplace_back(c["args"].value("user_id", ""), cmd == "SEND_ACTIVITY_JOIN_INVITE");
	}
	return result;
}

class Presence : public NotificationsFixture
{
protected:
	explicit Presence(bool holdReady = false) : client(holdReady) {}
	void SetUp() override
	{
		NotificationsFixture::SetUp();
		start();
		ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
		ASSERT_TRUE(client.ok());
		// The kit finds the client in the runtime folder; the game registers itself as a link handler in the data
		// folder's application list and tells xdg-mime, which writes the configuration folder: all of them are the
		// test's own, and the xdg-mime found first on the path only notes what it was asked.
		for (auto &[name, saved] : savedEnvironment)
		{
			const char *value = getenv(name);
			saved = value ? std::optional<std::string>(value) : std::nullopt;
		}
		std::filesystem::create_directories(client.runtimeDir() + "/home");
		std::filesystem::create_directories(client.runtimeDir() + "/bin");
		std::filesystem::create_directories(runtimeDir());
		std::ofstream(client.runtimeDir() + "/bin/xdg-mime")
		    << "#!/bin/sh\necho \"$*\" >> '" << client.runtimeDir() << "/bin/xdg-mime-calls'\n";
		std::filesystem::permissions(client.runtimeDir() + "/bin/xdg-mime", std::filesystem::perms::owner_all);
		setenv("XDG_RUNTIME_DIR", runtimeDir().c_str(), 1);
		setenv("HOME", (client.runtimeDir() + "/home").c_str(), 1);
		setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
		setenv("XDG_CONFIG_HOME", (client.runtimeDir() + "/config").c_str(), 1);
		const std::string path = savedEnvironment.back().second.value_or("/usr/bin:/bin");
		setenv("PATH", (client.runtimeDir() + "/bin:" + path).c_str(), 1);
		ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::MENUS);
		realTime = 1000;
		discordRPCInitialize(registersJoinLinks());
	}
	void TearDown() override
	{
		discordRPCShutdown();
		for (const auto &[name, saved] : savedEnvironment)
		{
			if (saved)
				setenv(name, saved->c_str(), 1);
			else
				unsetenv(name);
		}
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
	// Main-loop frames far enough apart that the kit's callbacks run, until the test holds.
	bool framesUntil(const std::function<bool()> &test)
	{
		const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
		while (!test() && std::chrono::steady_clock::now() < until)
		{
			for (int i = 0; i < 31; ++i)
				presenceFrame(realTime + 100);
			runMainThreadTasks();
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return test();
	}
	// The kit has read the client's ready message once it subscribes to the join events.
	void waitForConnection() { ASSERT_TRUE(client.waitFor(subscribed, kWaitMs)); }
	// The folder the kit looks for a client's socket in.
	virtual std::string runtimeDir() const { return client.runtimeDir(); }
	// A windowed run registers the game as the handler of join links, a headless one does not.
	virtual bool registersJoinLinks() const { return false; }
	// The data folder the environment names.
	std::string dataHome() const { return client.runtimeDir() + "/data"; }
	std::string applicationsFolder() const { return dataHome() + "/applications"; }
	// What xdg-mime was asked, one call a line.
	std::vector<std::string> xdgMimeCalls() const
	{
		std::ifstream in(client.runtimeDir() + "/bin/xdg-mime-calls");
		std::vector<std::string> calls;
		for (std::string line; std::getline(in, line);)
			calls.push_back(line);
		return calls;
	}
	// Nothing of a link handler anywhere the game could have put one.
	void expectNoLinkHandler() const
	{
		EXPECT_FALSE(std::filesystem::exists(applicationsFolder()));
		EXPECT_FALSE(std::filesystem::exists(client.runtimeDir() + "/home/.local/share/applications"));
		EXPECT_EQ(xdgMimeCalls(), std::vector<std::string>());
	}

	TestPresenceClient client;
	// PATH stays last.
	std::vector<std::pair<const char *, std::optional<std::string>>> savedEnvironment = {
	    {"XDG_RUNTIME_DIR", {}}, {"HOME", {}}, {"XDG_DATA_HOME", {}}, {"XDG_CONFIG_HOME", {}}, {"PATH", {}}};
};

class PresenceReadyLater : public Presence
{
protected:
	PresenceReadyLater() : Presence(true) {}
};

// The kit looks in a runtime folder without any client's socket.
class PresenceWithoutClient : public Presence
{
protected:
	std::string runtimeDir() const override { return client.runtimeDir() + "/empty"; }
	bool registersJoinLinks() const override { return true; }
};

class PresenceInAWindow : public Presence
{
protected:
	bool registersJoinLinks() const override { return true; }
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

// Changes within three seconds of a send wait, and only the newest record reaches the client.
TEST_F(Presence, ChangesReachTheClientAtMostEveryThreeSecondsAndOnlyTheNewest)
{
	waitForConnection();
	EXPECT_EQ(client.clientId().size(), 18u);
	presenceFrame(2999); // real time below 3000 ms: the start-up presence waits
	presenceFrame(3000);
	ASSERT_TRUE(client.waitFor([&](const auto &) { return client.activities().size() == 1; }, kWaitMs));
	nlohmann::json first = client.activities()[0];
	EXPECT_EQ(first.value("state", ""), "In Menu");
	EXPECT_EQ(first["assets"].value("large_image", ""), "vx_icon");

	// Two events a second apart: the first goes out at once, the second waits and goes out alone. The client reads
	// the kit's stream in order, so a record sent too early would stand before the last one.
	realTime = 7000;
	DiscordRPCActivitySink sink; // its start-up record goes out now
	ASSERT_TRUE(client.waitFor([&](const auto &) { return client.activities().size() == 2; }, kWaitMs));
	realTime = 7500;
	sink.startedChallenge("Ridge");
	EXPECT_TRUE(sink.isUpdatePending());
	realTime = 8500;
	sink.endedChallenge("Ridge", ActivitySink::GameEndReason::QUIT, {}, false);
	realTime = 9999;
	sink.updateDiscordPresence();
	realTime = 10000;
	sink.updateDiscordPresence();
	EXPECT_FALSE(sink.isUpdatePending());
	ASSERT_TRUE(client.waitFor([&](const auto &) { return client.activities().size() >= 3; }, kWaitMs));
	const std::vector<nlohmann::json> sent = client.activities();
	ASSERT_EQ(sent.size(), 3u);
	EXPECT_EQ(sent[2].value("state", ""), "In Menu");
	EXPECT_FALSE(sent[2].contains("details"));
}

// The kit's callbacks (here: the client's ready message) run at least 30 frames apart and no sooner than the
// interval of the mode, 500 ms while hosting a lobby.
TEST_F(PresenceReadyLater, CallbacksRunThirtyFramesAndTheModesIntervalApart)
{
	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::HOSTING_IN_LOBBY);
	for (int i = 0; i < 31; ++i)
		presenceFrame(1000); // the first run, before the client is ready
	client.releaseReady();
	waitForConnection();
	for (int i = 0; i < 31; ++i)
		presenceFrame(1499);
	EXPECT_FALSE(discordRPCClientConnected());
	presenceFrame(1500);
	EXPECT_TRUE(discordRPCClientConnected());
	EXPECT_TRUE(log.contains("Discord: connected to user host#7 - 1001"));
}

// A mission after a won one keeps the first one's start; after a quit the next one starts anew. Challenges and
// skirmishes describe themselves.
TEST_F(Presence, EventsDescribeTheActivityAndCampaignMissionsKeepTheirStart)
{
	DiscordRPCActivitySink sink;
	sink.startedCampaignMission("Alpha", "Ridge");
	const DiscordPresence first = sink.presence();
	EXPECT_EQ(first.state, "Playing: Campaign");
	EXPECT_EQ(first.details, "Alpha - Ridge");
	EXPECT_EQ(first.smallImageKey, "campaign_sm");
	EXPECT_NE(first.startTimestamp, 0);
	sink.endedCampaignMission("Alpha", "Ridge", ActivitySink::GameEndReason::WON, {}, false);
	EXPECT_NE(sink.presence().endTimestamp, 0);
	EXPECT_EQ(sink.presence().state, "Playing: Campaign");
	std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // "now" moves on by a second
	sink.startedCampaignMission("Alpha", "Pass");
	EXPECT_EQ(sink.presence().startTimestamp, first.startTimestamp);
	EXPECT_EQ(sink.presence().endTimestamp, 0);
	sink.endedCampaignMission("Alpha", "Pass", ActivitySink::GameEndReason::QUIT, {}, false);
	EXPECT_EQ(sink.presence().state, "In Menu");
	sink.startedCampaignMission("Alpha", "Pass");
	EXPECT_GT(sink.presence().startTimestamp, first.startTimestamp);

	sink.startedChallenge("Ridge");
	EXPECT_EQ(sink.presence().state, "Playing: Challenge");
	EXPECT_EQ(sink.presence().details, "\"Ridge\"");
	ActivitySink::SkirmishGameInfo skirmish;
	snprintf(skirmish.game.map, sizeof(skirmish.game.map), "%s", "Crossroads");
	sink.startedSkirmishGame(skirmish);
	EXPECT_EQ(sink.presence().state, "Playing: Skirmish"); // no fixed teams: no team description
	EXPECT_EQ(sink.presence().details, "Map: Crossroads");
	EXPECT_EQ(sink.presence().smallImageKey, "skirmish_sm");
	skirmish.numAIBotPlayers = 3;
	sink.startedSkirmishGame(skirmish);
	EXPECT_EQ(sink.presence().details, "Map: Crossroads | Bots: 3");
	sink.endedSkirmishGame(skirmish, ActivitySink::GameEndReason::LOST, {}, false);
	EXPECT_EQ(sink.presence().state, "In Menu");
	EXPECT_EQ(sink.presence().details, "");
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
	info.limit_no_tanks = info.limit_no_cyborgs = info.limit_no_vtols = info.limit_no_uplink = info.limit_no_lassat =
	    true;
	info.hostName = std::string(100, 'h');
	info.numAIBotPlayers = 2;
	info.maxPlayers = 4;
	info.numAvailableSlots = 1;
	sink.setBaseMultiplayerGameInfo(info);
	const DiscordPresence &p = sink.presence();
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
	const std::string address =
	    base64ToUrlSafe(base64Encode(std::vector<uint8_t>(info.lobbyAddress.begin(), info.lobbyAddress.end())));
	EXPECT_EQ(sink->presence().joinSecret, "v2/l/" + address + "/game/1");
	EXPECT_EQ(sink->presence().partyId, makePartyId("game/1:127.0.0.1:4443"));

	// Too long for a code: nothing is published.
	info.lobbyGameId = std::string(120, 'g');
	sink->setJoinInformation(info, 1700000000);
	EXPECT_EQ(sink->presence().joinSecret, "");

	// A lobby code of another lobby waits for the player's trust (the game id holds no slash of its own here).
	handleDiscordJoin(("v2/l/" + address + "/g1").c_str());
	EXPECT_TRUE(isNotificationTagPresent("joinNotify::untrusted_lobby_server_prompt"));
	// Only the default lobby's own address, or its host name bare or after "https://", is trusted without asking.
	const std::string host = netlobby::defaultLobbyServerHost();
	const std::string defaultLobby = NETgetDefaultLobbyServerName();
	const auto lobbyCode = [](const std::string &lobby)
	{ return "v2/l/" + base64ToUrlSafe(base64Encode(std::vector<uint8_t>(lobby.begin(), lobby.end()))) + "/g1"; };
	const std::pair<std::string, bool> lobbies[] = {{defaultLobby, true},
	                                                {host, true},
	                                                {"https://" + host, true},
	                                                {"https://" + host + ":8443", false},
	                                                {host + "/games", false},
	                                                {"http://" + host, false},
	                                                {"https://" + host + ".example", false},
	                                                {defaultLobby + "/x", false}};
	for (const auto &[lobby, trusted] : lobbies)
	{
		cancelOrDismissNotificationIfTag([](const std::string &) { return true; });
		handleDiscordJoin(lobbyCode(lobby).c_str());
		EXPECT_EQ(isNotificationTagPresent("joinNotify::untrusted_lobby_server_prompt"), !trusted) << lobby;
	}
	// The trusted codes' joining tasks find the player in a game by now: refused, nothing is joined.
	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::SKIRMISH);
	runMainThreadTasks();
	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::MENUS);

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
	    // Past any number's range it is still "too large", not a library's message.
	    {"v2/i/AAAAAAAAAAA=/" + loopback + ":99999999999999999999999", "joinNotify::failedtojoin",
	     "'99999999999999999999999' to unsigned int because of error: value is > std::numeric_limits<unsigned "
	     "int>::max()"},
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

	// A code the client hands over is followed the same way.
	waitForConnection();
	cancelOrDismissNotificationIfTag([](const std::string &) { return true; });
	ASSERT_TRUE(client.sendJoin("v2/i/AAAAAAAAAAA=/" + loopback + ":2100"));
	EXPECT_TRUE(framesUntil([] { return isNotificationTagPresent("joinNotify::direct_invite_prompt"); }));

	// Outside the menus nothing is followed.
	cancelOrDismissNotificationIfTag([](const std::string &) { return true; });
	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::SKIRMISH);
	handleDiscordJoin(("v2/i/AAAAAAAAAAA=/" + loopback + ":2100").c_str());
	EXPECT_FALSE(isNotificationTagPresent("joinNotify::direct_invite_prompt"));
}

// A host that is not listed publishes its address once the lookup has answered, whether or not a client runs: the
// mapped external address and port stand for IPv4, not the looked-up address. Followed, the code asks the player to
// trust the direct connection. (The IPv6 lookup asks over IPv6, which the tests' server does not listen on.)
TEST_F(PresenceWithoutClient, AnUnlistedHostPublishesItsMappedAddress)
{
	TestCertificateAuthority authority;
	ASSERT_TRUE(authority.ok());
	trustTestAuthority(authority);
	urlRequestInit();
	TestHttpsServer echo(authority,
	                     [](const TestHttpRequest &)
	                     {
		                     TestHttpResponse response;
		                     response.headers = {{"Content-Type", "application/json"}};
		                     response.body = R"({"ip":"198.51.100.7"})";
		                     return response;
	                     });
	ASSERT_TRUE(echo.ok());
	const std::string v4Url = getPublicIPv4LookupServiceUrl(), v4Key = getPublicIPv4LookupServiceJSONKey();
	setPublicIPv4LookupService(echo.url("/"), "ip");

	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::HOSTING_IN_LOBBY);
	auto sink = std::make_shared<DiscordRPCActivitySink>();
	ActivitySink::MultiplayerGameInfo info;
	info.isHost = true;
	info.listeningInterfaces.ipv4 = true;
	info.listeningInterfaces.ipv4Port = 2100;
	info.listeningInterfaces.ipv6Port = 2101;
	info.listeningInterfaces.externalAddresses = {{"203.0.113.9", 5000, 0}};
	const int64_t started = 1700000000;
	sink->setJoinInformation(info, started);
	EXPECT_TRUE(framesUntil([&] { return !sink->presence().joinSecret.empty(); }));
	EXPECT_EQ(echo.requestCount(), 1);

	std::vector<uint8_t> stampBytes;
	for (int i = 0; i < 8; ++i)
		stampBytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(started) >> (8 * i)));
	const auto urlSafe = [](const std::vector<uint8_t> &bytes) { return base64ToUrlSafe(base64Encode(bytes)); };
	const std::string stamp = urlSafe(stampBytes);
	EXPECT_EQ(sink->presence().joinSecret, "v2/i/" + stamp + "/" + urlSafe({203, 0, 113, 9}) + ":5000");
	EXPECT_EQ(sink->presence().partyId, makePartyId("direct_connection:" + stamp + ":203.0.113.9:5000::2101"));

	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::MENUS);
	handleDiscordJoin(sink->presence().joinSecret.c_str());
	EXPECT_TRUE(isNotificationTagPresent("joinNotify::direct_invite_prompt"));

	setPublicIPv4LookupService(v4Url, v4Key);
	stopUrlRequestThread();
}

TEST_F(Presence, JoinRequestsAreRefusedOutsideAHostedLobbyAndShownOnceWhileHosting)
{
	waitForConnection();
	// From the client while in the menus: refused at once.
	ASSERT_TRUE(client.sendJoinRequest("42", "friend", "x12", "")); // no avatar and no number: no download
	EXPECT_TRUE(framesUntil([&] { return !answers(client.commands()).empty(); }));
	EXPECT_EQ(answers(client.commands()), (std::vector<std::pair<std::string, bool>>{{"42", false}}));

	// From the client while hosting: shown for the host to answer; asked again while pending: ignored without an
	// answer.
	ActivityManager::instance().setCurrentGameMode(ActivitySink::GameMode::HOSTING_IN_LOBBY);
	const DiscordUser user{"42", "friend", "x12", nullptr};
	ASSERT_TRUE(client.sendJoinRequest("42", "friend", "x12", ""));
	EXPECT_TRUE(framesUntil([] { return isNotificationTagPresent("joinNotify::join_request::42"); }));
	ASSERT_TRUE(client.sendJoinRequest("42", "friend", "x12", ""));
	EXPECT_TRUE(framesUntil([&] { return log.contains("Duplicate join request received for user pending approval"); }));
	EXPECT_EQ(answers(client.commands()).size(), 1u);

	// Closing the shown request refuses it; asking again at once is refused as spam.
	runUntil(shown);
	ASSERT_TRUE(shown());
	cancelOrDismissNotificationsWithTag("joinNotify::join_request::42");
	runUntil([] { return !shown(); });
	handleDiscordJoinRequest(&user);
	EXPECT_FALSE(isNotificationTagPresent("joinNotify::join_request::42"));
	ASSERT_TRUE(client.waitFor([](const auto &commands) { return answers(commands).size() >= 3; }, kWaitMs));
	EXPECT_EQ(answers(client.commands()),
	          (std::vector<std::pair<std::string, bool>>{{"42", false}, {"42", false}, {"42", false}}));

	// Allowing another user answers yes once, and closing the allowed request adds no refusal.
	const DiscordUser other{"43", "ally", nullptr, nullptr};
	handleDiscordJoinRequest(&other);
	runMainThreadTasks();
	runUntil(shown);
	auto panel = currentNotificationWidget();
	ASSERT_NE(panel, nullptr);
	runUntil([&] { return panel->getRequest()->state == VX_Notification_State::shown; });
	auto allow = std::dynamic_pointer_cast<W_BUTTON>(widgFormGetFromID(panel, 2));
	ASSERT_NE(allow, nullptr);
	W_CONTEXT context;
	allow->clicked(&context, WKEY_PRIMARY);
	allow->released(&context, WKEY_PRIMARY);
	runUntil([] { return !shown(); });
	ASSERT_TRUE(client.waitFor([](const auto &commands) { return answers(commands).size() >= 4; }, kWaitMs));
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	const auto all = answers(client.commands());
	ASSERT_EQ(all.size(), 4u);
	EXPECT_EQ(all[3], (std::pair<std::string, bool>("43", true)));
	handleDiscordJoinRequest(nullptr);
	const DiscordUser nobody{nullptr, nullptr, nullptr, nullptr};
	handleDiscordJoinRequest(&nobody);
}

// A frame longer than the kit's reading buffer (64 KiB) ends that connection, not the game: the kit says why, and
// connects again.
TEST_F(Presence, AFrameLongerThanTheKitReadsEndsOnlyTheConnection)
{
	waitForConnection();
	ASSERT_TRUE(framesUntil([&] { return discordRPCClientConnected(); }));
	ASSERT_TRUE(client.sendPaddedDispatch(120000));
	EXPECT_TRUE(framesUntil([&] { return !discordRPCClientConnected(); }));
	EXPECT_TRUE(log.contains("Discord: disconnected"));
	EXPECT_TRUE(framesUntil([&] { return discordRPCClientConnected(); }));
}

// Without a client the game goes on: the presence is kept as if one ran and the kit's callbacks keep running.
TEST_F(PresenceWithoutClient, TheGameRunsOn)
{
	DiscordRPCActivitySink sink;
	// The twenty fast callback runs and twenty more at the menus' interval, 31 frames 100 ms apart each.
	for (int run = 0; run < 40; ++run)
	{
		for (int i = 0; i < 31; ++i)
			presenceFrame(realTime + 100);
		if (run == 10)
			sink.startedChallenge("Ridge");
	}
	EXPECT_EQ(sink.presence().state, "Playing: Challenge");
	EXPECT_FALSE(sink.isUpdatePending());
	EXPECT_FALSE(discordRPCClientConnected());
	for (const CapturedLine &line : log.lines)
		EXPECT_NE(line.part, LOG_ERROR) << line.text;
	EXPECT_TRUE(client.commands().empty());
	expectNoLinkHandler(); // no client: no link handler
}

// Once a client is there, a windowed run's desktop entry, in the data folder the environment names, starts this very
// program with the link as one argument, and it is made the links' handler.
TEST_F(PresenceInAWindow, TheJoinLinksHandlerIsRegisteredOnceAClientIsReady)
{
	waitForConnection();
	ASSERT_TRUE(framesUntil([&] { return discordRPCClientConnected(); }));
	std::vector<std::filesystem::path> files;
	for (const auto &file : std::filesystem::directory_iterator(applicationsFolder()))
		files.push_back(file.path());
	ASSERT_EQ(files.size(), 1u) << "one entry, and no temporary file left";
	const std::string name = files[0].filename().string();
	ASSERT_EQ(name.rfind("discord-", 0), 0u) << name;
	std::ifstream in(files[0]);
	const std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
	const std::string scheme = name.substr(0, name.size() - 8);
	EXPECT_NE(entry.find("\nExec=\"" + program + "\" %u\n"), std::string::npos) << entry;
	EXPECT_NE(entry.find("MimeType=x-scheme-handler/" + scheme + ";"), std::string::npos) << entry;
	EXPECT_EQ(xdgMimeCalls(), std::vector<std::string>{"default " + name + " x-scheme-handler/" + scheme});
	EXPECT_FALSE(std::filesystem::exists(client.runtimeDir() + "/home/.local/share/applications"));
}

TEST_F(Presence, AHeadlessRunRegistersNoLinkHandler)
{
	waitForConnection();
	ASSERT_TRUE(framesUntil([&] { return discordRPCClientConnected(); }));
	expectNoLinkHandler();
}
