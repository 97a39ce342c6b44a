// The network core's listing of a hosted game on a lobby server of the tests' own: what it lists from the slot table
// and the game's settings, the changes it republishes, the joins it has the lobby check, and its removal.
#include "onlinesuite.h"
#include "testlobby.h"

#include "lib/framework/crypto.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netlobby/lobbyrecords.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "tests/framework/log_capture.h"
#include "tests/netplay/joiner.h"
#include "tests/netplay/loopback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
class NetListing : public OnlineSuite
{
protected:
	void SetUp() override
	{
		OnlineSuite::SetUp();
		savedPlayers = NetPlay.players;
		savedLobby = NETgetLobbyServerName();
		NetPlay.players.assign(MAX_CONNECTED_PLAYERS, PLAYER());
		NetPlay.hostPlayer = 0;
		NetPlay.players[0].allocated = true;
		NetPlay.players[0].setName("Host");
		NetPlay.players[1].ai = AI_OPEN;
		NetPlay.players[13].ai = AI_OPEN;
		NetPlay.players[13].isSpectator = true;
		NetPlay.isHost = true;
		NETsetHostIdentity(EcKey::generate());
		NetLobbyListingHooks hooks;
		hooks.eventLine = [this](const std::string &line) { lines.push_back(line); };
		hooks.gameLockChanged = [this](bool locked) { lockReports.push_back(locked); };
		NETsetLobbyListingHooks(hooks);
	}
	void TearDown() override
	{
		NETremoveLobbyListing(false);
		NETsetLobbyListingHooks({});
		NETresetGamePassword();
		NetPlay.players = savedPlayers;
		NetPlay.isHost = false;
		NETsetLobbyServerName(savedLobby);
	}
	// Runs the listing from the network loop until the lobby received the request.
	static nlohmann::json sentUntil(TestLobbyServer &lobby, const std::string &method, size_t count)
	{
		std::vector<TestHttpRequest> found;
		pumpMainThreadTasksUntil(
		    [&]
		    {
			    NETrunLobbyListing();
			    found.clear();
			    for (const auto &request : lobby.received())
				    if (request.method == method)
					    found.push_back(request);
			    return found.size() >= count;
		    },
		    20);
		if (found.size() < count)
			return nullptr;
		return found[count - 1].path + " " + found[count - 1].body;
	}

	std::vector<PLAYER> savedPlayers;
	std::string savedLobby;
	std::vector<std::string> lines;
	std::vector<bool> lockReports;
};

// What reaches the game port from outside: the lobby's connection check in the game port's framing, or a joiner's
// version words. Runs on a thread of its own, as the lobby would on its own machine, with blocking reads that give up
// after half a minute.
class GamePortPeer
{
public:
	explicit GamePortPeer(uint16_t port) : fd(socket(AF_INET, SOCK_STREAM, 0))
	{
		timeval limit{30, 0};
		setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_port = htons(port);
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		connected = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
	}
	~GamePortPeer() { close(fd); }
	// The check's marker and announced length, then the text in a write of its own.
	std::optional<std::string> presentCheck(const std::string &text, uint32_t announced)
	{
		uint8_t head[8];
		memcpy(head, NET_LOBBY_CHECK_MARKER, 4);
		const uint32_t length = htonl(announced);
		memcpy(head + 4, &length, 4);
		if (!connected || !sendAll(head, sizeof(head)) || !sendAll(text.data(), text.size()))
			return std::nullopt;
		std::string answerLength = readExactly(4);
		if (answerLength.size() < 4)
			return std::nullopt; // closed without an answer
		uint32_t size = 0;
		memcpy(&size, answerLength.data(), 4);
		std::string answer = readExactly(ntohl(size));
		return readExactly(1).empty() ? std::optional<std::string>(answer) : std::nullopt; // then the host closes
	}
	// A joiner's version words; the host's 4-byte answer code, or -1.
	int64_t presentVersion()
	{
		const uint32_t words[2] = {htonl(NETreplayFormatMajor), htonl(NETreplayFormatMinor)};
		if (!connected || !sendAll(words, sizeof(words)))
			return -1;
		const std::string code = readExactly(4);
		uint32_t value = 0;
		memcpy(&value, code.data(), std::min<size_t>(code.size(), 4));
		return code.size() == 4 ? int64_t(ntohl(value)) : -1;
	}

private:
	bool sendAll(const void *data, size_t size) { return send(fd, data, size, MSG_NOSIGNAL) == ssize_t(size); }
	std::string readExactly(size_t size)
	{
		std::string out;
		char buffer[4096];
		while (out.size() < size)
		{
			const ssize_t got = recv(fd, buffer, std::min(sizeof(buffer), size - out.size()), 0);
			if (got <= 0)
				break;
			out.append(buffer, size_t(got));
		}
		return out;
	}
	int fd;
	bool connected = false;
};

// A hosted game listening on loopback, whose network loop runs while `peer` talks to its game port.
class NetListingHost : public NetListing
{
protected:
	void SetUp() override
	{
		NetListing::SetUp();
		ASSERT_TRUE(NETinit(ConnectionProviderType::TCP));
		port = loopbackFreePort();
		ASSERT_TRUE(NEThostGame("Evening", "Host", 0, port));
		for (uint32_t slot = 1; slot <= 4; ++slot)
			NetPlay.players[slot].ai = AI_OPEN;
	}
	void TearDown() override
	{
		NETshutdownAll();
		NetListing::TearDown();
		lobby.reset();
	}
	// Lists the hosted game on a lobby of the tests' own, which gives it the id "game/1".
	void listOnTestLobby()
	{
		lobby = std::make_unique<TestLobbyServer>(*authority);
		ASSERT_TRUE(lobby->ok());
		NETsetLobbyServerName(lobby->address());
		ASSERT_TRUE(NETcreateLobbyListing(NetLobbyListingSetup()));
		ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return !NETgetLobbyGameId().empty(); }));
	}
	template <typename Result> Result whileHosting(const std::function<Result()> &peer)
	{
		std::atomic<bool> done{false};
		Result result{};
		std::thread lobbySide(
		    [&]
		    {
			    result = peer();
			    done = true;
		    });
		pumpMainThreadTasksUntil(
		    [&]
		    {
			    NETQUEUE queue;
			    uint8_t type = 0;
			    while (NETrecvNet(&queue, &type))
				    NETpopCurrentMessage(queue);
			    return done.load();
		    },
		    60);
		lobbySide.join();
		return result;
	}
	uint16_t port = 0;
	std::unique_ptr<TestLobbyServer> lobby;
};
} // namespace

TEST_F(NetListingHost, TheGamePortAnswersTheConnectionCheckOfTheListingsLobbyOnly)
{
	ASSERT_NO_FATAL_FAILURE(listOnTestLobby());
	ASSERT_EQ(NETgetLobbyGameId(), "game/1");

	auto check = [](const std::string &token, size_t challengeLength) {
		return nlohmann::json{{"lobbyToken", token}, {"challenge", std::string(challengeLength, 'c')}}.dump();
	};
	const std::string valid = check("lt1", 32);
	struct
	{
		const char *what;
		std::string text;
		uint32_t announced;
		std::optional<std::string> answer;
	} cases[] = {
	    {"the listing's lobby", valid, uint32_t(valid.size()), R"({"gid":"game/1"})"},
	    {"the longest challenge", check("lt1", 88), uint32_t(check("lt1", 88).size()), R"({"gid":"game/1"})"},
	    {"another lobby's token", check("lt7", 32), uint32_t(valid.size()), std::nullopt},
	    {"a challenge too long", check("lt1", 89), uint32_t(check("lt1", 89).size()), std::nullopt},
	    {"no JSON", "lobbyToken=lt1", 14, std::nullopt},
	    {"an empty check", "", 0, std::nullopt},
	    {"more than a check may hold", valid, NET_LOBBY_CHECK_MAX_BYTES + 1, std::nullopt},
	};
	for (const auto &c : cases)
	{
		LogCapture log;
		const auto answer = whileHosting<std::optional<std::string>>(
		    [&] { return GamePortPeer(port).presentCheck(c.text, c.announced); });
		EXPECT_EQ(answer, c.answer) << c.what;
		if (std::string(c.what) == "another lobby's token")
		{
			EXPECT_TRUE(log.contains("Refused a lobby connection check from 127.0.0.1"));
		}
	}
	// A joiner still gets the game's answer to its version.
	EXPECT_EQ(whileHosting<int64_t>([&] { return GamePortPeer(port).presentVersion(); }), 0);

	// Once the game is no longer listed there is nothing to answer for.
	NETremoveLobbyListing(false);
	EXPECT_EQ(
	    whileHosting<std::optional<std::string>>([&] { return GamePortPeer(port).presentCheck(valid, valid.size()); }),
	    std::nullopt);
}

TEST_F(NetListingHost, DirectJoinsFollowTheHostsPolicyWhileListedAndLobbyJoinsTheLobbysVerdict)
{
	ASSERT_NO_FATAL_FAILURE(listOnTestLobby());

	using O = LobbyHostDirectJoinOption;
	struct
	{
		O policy;
		const char *token; // the lobby's join token for this game is "jt1"
		uint8_t result;    // 255: accepted
		const char *reason;
	} cases[] = {
	    {O::Off, "", ERROR_CONNECTION, ""}, {O::Local, "", 255, ""}, // loopback counts as local
	    {O::Off, "jt1", 255, ""},           {O::Off, "forged", ERROR_CONNECTION, "Unknown join token"},
	    {O::AllowAll, "", 255, ""},
	};
	for (const auto &c : cases)
	{
		NETsetLobbyHostDirectJoinOption(c.policy);
		Joiner joiner(port);
		ASSERT_TRUE(joiner.connected());
		joiner.answerLimit = std::chrono::seconds(30); // the lobby's verdict comes over HTTPS
		joiner.betweenReads = []
		{
			pumpHost();
			runMainThreadTasks();
		};
		EXPECT_EQ(joiner.join("Guest", "", c.token), c.result) << int(c.policy) << " " << c.token;
		EXPECT_EQ(joiner.rejectionText, c.reason);
	}
	// A game that is not listed takes direct joins whatever the policy.
	NETremoveLobbyListing(false);
	NETsetLobbyHostDirectJoinOption(O::Off);
	Joiner unlisted(port);
	EXPECT_EQ(unlisted.join("Friend"), 255);
	NETsetLobbyHostDirectJoinOption(O::Local);
}

TEST_F(NetListing, AHostedGameIsListedKeptCurrentCheckedAndRemoved)
{
	TestLobbyServer lobby(*authority);
	ASSERT_TRUE(lobby.ok());
	NETsetLobbyServerName(lobby.address());
	NetLobbyListingSetup setup;
	setup.gameName = "Evening";
	setup.mapName = "Ridge (T1 2P)";
	setup.mods = {{"tracks", std::string(64, 'a')}};
	setup.alliance = 2;
	setup.limits = 0x2F; // only the low three bits are listed
	ASSERT_TRUE(NETcreateLobbyListing(setup));
	ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return !NETgetLobbyGameId().empty(); }));
	EXPECT_EQ(NETgetLobbyGameId(), "game/1");
	EXPECT_EQ(lines, (std::vector<std::string>{"VXEVENT: lobbyid: game/1\n"}));
	const nlohmann::json created = lobby.listingOf("game/1");
	EXPECT_EQ(created["name"], "Evening");
	EXPECT_EQ(created["host"]["name"], "Host");
	EXPECT_FALSE(created["host"]["pk"].get<std::string>().empty());
	EXPECT_NE(created["map"].dump().find("Ridge (T1 2P)"), std::string::npos);
	EXPECT_NE(created["mods"].dump().find("tracks"), std::string::npos) << created.dump();
	EXPECT_EQ(created["players"], (nlohmann::json{{"cur", 1}, {"max", 2}}));
	EXPECT_EQ(created["specs"], (nlohmann::json{{"cur", 0}, {"max", 1}}));
	EXPECT_EQ(created["ally"], 2);
	EXPECT_EQ(created["lim"], 7);
	// A lobby on this machine is told the loopback address.
	const nlohmann::json connection = nlohmann::json::parse(
	    sentUntil(lobby, "POST", 2).get<std::string>().substr(std::string("/api/v1/game/game%2F1/connection ").size()));
	EXPECT_EQ(connection["type"], "tcp:ip4");
	EXPECT_EQ(connection["host"], "127.0.0.1");

	// A player takes the open seat and the game is renamed: the next update carries both.
	NetPlay.players[1].allocated = true;
	NETsetLobbyOptField("Late evening", 1);
	{
		LogCapture log;
		NETsetLobbyOptField("x", 4);
		EXPECT_TRUE(log.contains("Invalid field specified for NETsetGameOptField()"));
	}
	const std::string update = sentUntil(lobby, "PATCH", 1).get<std::string>();
	EXPECT_NE(update.find(R"("name":"Late evening")"), std::string::npos) << update;
	EXPECT_NE(update.find(R"("players":{"cur":2,"max":2})"), std::string::npos) << update;

	// Locking the game lists it as private and tells activity tracking once.
	NETsetGamePassword("secret");
	NETsetGamePassword("other");
	EXPECT_EQ(lockReports, (std::vector<bool>{true}));
	EXPECT_TRUE(NETisGamePasswordLocked());
	EXPECT_EQ(std::string(NetPlay.gamePassword), "other");

	// Joins that came through the lobby: its token passes, another is refused with the lobby's reason.
	std::vector<std::pair<bool, std::string>> verdicts;
	ASSERT_TRUE(NETcheckLobbyJoin("jt1", "127.0.0.1", "Joiner", "cGs=", false,
	                              [&](bool pass, const std::string &reason) { verdicts.emplace_back(pass, reason); }));
	ASSERT_TRUE(NETcheckLobbyJoin("forged", "127.0.0.1", "Joiner", "cGs=", false,
	                              [&](bool pass, const std::string &reason) { verdicts.emplace_back(pass, reason); }));
	ASSERT_TRUE(pumpMainThreadTasksUntil([&] { return verdicts.size() == 2; }));
	std::sort(verdicts.begin(), verdicts.end());
	EXPECT_EQ(verdicts[0], (std::pair<bool, std::string>(false, "Unknown join token")));
	EXPECT_EQ(verdicts[1], (std::pair<bool, std::string>(true, "")));

	// The game starts: the listing is deleted as started and nothing is asked any more.
	NETremoveLobbyListing(true);
	EXPECT_EQ(NETgetLobbyGameId(), "");
	EXPECT_EQ(sentUntil(lobby, "DELETE", 1), "/api/v1/game/game%2F1?started=1 ");
	EXPECT_FALSE(NETcheckLobbyJoin("jt1", "127.0.0.1", "Joiner", "cGs=", false, [](bool, const std::string &) {}));
}

TEST_F(NetListing, WithoutALobbyServerNothingIsListed)
{
	NETsetLobbyServerName("");
	EXPECT_FALSE(NETcreateLobbyListing(NetLobbyListingSetup()));
	EXPECT_EQ(lines, (std::vector<std::string>{"VXEVENT: lobbyerror: Client support disabled / unavailable\n"}));
	EXPECT_EQ(NETisLobbyHostJoinOptionSupported(netlobby::HostJoinOptionType::BotProtection), std::nullopt);
	NETrunLobbyListing(); // nothing to run
}

// A lobby server that cannot be reached, as on a network without the internet: the listing ends with the event line
// of an unknown lobby error, and the host's log has no error line, which the game would show over the lobby and the
// game that goes on without the listing.
TEST_F(NetListing, AnUnreachableLobbyEndsTheListingWithoutAnError)
{
	uint16_t closedPort = 0;
	{
		const int fd = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
		socklen_t size = sizeof(addr);
		getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &size);
		closedPort = ntohs(addr.sin_port);
		close(fd);
	}
	NETsetLobbyServerName("127.0.0.1:" + std::to_string(closedPort));
	LogCapture log;
	const bool warnings = debugPartEnabled[LOG_WARNING];
	debugPartEnabled[LOG_WARNING] = true;
	NetLobbyListingSetup setup;
	setup.gameName = "Offline";
	setup.mapName = "Ridge (T1 2P)";
	ASSERT_TRUE(NETcreateLobbyListing(setup));
	const std::string gone = "VXEVENT: lobbyerror (UNKNOWN): No details\n";
	ASSERT_TRUE(pumpMainThreadTasksUntil(
	    [&]
	    {
		    NETrunLobbyListing();
		    return std::find(lines.begin(), lines.end(), gone) != lines.end();
	    },
	    20));
	debugPartEnabled[LOG_WARNING] = warnings;
	EXPECT_TRUE(log.contains("The game is no longer listed on the lobby server"));
	for (const CapturedLine &line : log.lines)
		EXPECT_NE(line.part, LOG_ERROR) << line.text;
	EXPECT_EQ(NETgetLobbyGameId(), "");
}
