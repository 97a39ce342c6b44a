// A game listed on a lobby server of the test's own (HTTPS on loopback, trusted through a test authority made at
// test time): one process hosts and lists it, the test finds it in the lobby's game list, and a second process joins
// it by its lobby game id through the join details and the host's join check; both then play the same game. The
// host shows its presence to a presence client of the test's own: the lobby with its join code, then the game, in
// which a join code and a join request it is handed are refused.
#include "run_program.h"
#include "spawn_program.h"
#include "../netplay/loopback.h"
#include "../online/presenceclient.h"
#include "../online/testlobby.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;


namespace
{
size_t collect(char *data, size_t size, size_t count, void *into)
{
	static_cast<std::string *>(into)->append(data, size * count);
	return size * count;
}

// The lobby's game list as a player's game would fetch it: one JSON value per line over verified HTTPS.
std::vector<nlohmann::json> fetchGameList(const TestLobbyServer &lobby, const std::string &caFile)
{
	std::string body;
	CURL *curl = curl_easy_init();
	const std::string url = "https://" + lobby.address() + "/api/v1/games";
	curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
	curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
	curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
	const CURLcode code = curl_easy_perform(curl);
	curl_easy_cleanup(curl);
	std::vector<nlohmann::json> lines;
	if (code != CURLE_OK)
		return lines;
	std::istringstream in(body);
	std::string line;
	while (std::getline(in, line))
		lines.push_back(nlohmann::json::parse(line, nullptr, false));
	return lines;
}

bool received(TestLobbyServer &lobby, const std::string &method, const std::string &path)
{
	for (const TestHttpRequest &request : lobby.received())
		if (request.method == method && request.path == path)
			return true;
	return false;
}
} // namespace

TEST(LobbyGame, AListedGameIsFoundInTheGameListAndJoinedThroughItsJoinDetails)
{
	TestCertificateAuthority authority;
	ASSERT_TRUE(authority.ok()) << "the openssl tool could not make the test authority";
	TestLobbyServer lobby(authority);
	ASSERT_TRUE(lobby.ok());
	trustTestAuthority(authority);

	const std::string root = makeTempFolder("lobbygame");
	const fs::path data = fs::path(root) / "data";
	writeFile(data / "mp/autohost/lobbygame.json", R"({"locked": {"readybeforefull": false},
		"challenge": {"map": "Duel", "maxPlayers": 2, "scavengers": 0, "alliances": 0, "powerLevel": 2, "bases": 2,
		              "name": "lobbygame"},
		"player_0": {"team": 0, "position": 0},
		"player_1": {"team": 1, "position": 1, "ai": "null"}})");
	const uint16_t port = loopbackFreePort();
	const std::string syncLog = "--debug-verbose-sync-logs-until=4000000000";
	std::vector<RunningProgram> programs;
	auto start = [&](const std::string &name, std::vector<std::string> args)
	{
		const std::string config = (fs::path(root) / name).string();
		writeLoopbackHostSettings(config, lobby.address());
		std::vector<std::string> all = {"--configdir=" + config, "--headless", "--nosound", "--autogame", syncLog};
		all.insert(all.end(), args.begin(), args.end());
		programs.push_back(spawnVexmoor(all, config + ".out"));
	};
	struct Stop
	{
		std::vector<RunningProgram> &programs;
		~Stop()
		{
			for (RunningProgram &p : programs)
				stopVexmoor(p, SIGKILL, 10000);
		}
	} stop{programs};

	TestPresenceClient presence;
	ASSERT_TRUE(presence.ok());
	const char *runtimeDir = getenv("XDG_RUNTIME_DIR");
	const std::string savedRuntimeDir = runtimeDir ? runtimeDir : "";
	setenv("XDG_RUNTIME_DIR", presence.runtimeDir().c_str(), 1); // the host's alone
	start("host", {"--datadir=" + data.string(), "--gameport=" + std::to_string(port),
	               "--autohost=lobbygame.json", "--startplayers=2", "--debug=net"});
	if (runtimeDir)
		setenv("XDG_RUNTIME_DIR", savedRuntimeDir.c_str(), 1);
	else
		unsetenv("XDG_RUNTIME_DIR");
	// The host creates the listing and publishes its connection; once the lobby has checked it, the game is listed.
	nlohmann::json listing;
	const auto listedBy = std::chrono::steady_clock::now() + std::chrono::seconds(90);
	while (listing.is_null() && std::chrono::steady_clock::now() < listedBy)
	{
		for (const nlohmann::json &line : fetchGameList(lobby, authority.caFile()))
			if (line.is_object() && line.value("id", "") == "game/1")
				listing = line;
		if (listing.is_null())
			std::this_thread::sleep_for(std::chrono::milliseconds(250));
	}
	ASSERT_FALSE(listing.is_null()) << tail(readTextFile(root + "/host.out"));
	EXPECT_EQ(listing.value("name", ""), "lobbygame");
	EXPECT_EQ(listing["conn"], nlohmann::json::array({"tcp:ip4"}));
	EXPECT_NE(listing.dump().find("Duel"), std::string::npos) << listing.dump();
	const nlohmann::json &players = listing["players"];
	EXPECT_EQ(players.dump(), R"({"cur":1,"max":2})") << listing.dump();

	// The lobby's presence carries the listed game's join code and party.
	auto presenceWith = [&](const std::string &state)
	{
		for (const nlohmann::json &activity : presence.activities())
			if (activity.is_object() && activity.value("state", "") == state)
				return activity;
		return nlohmann::json();
	};
	ASSERT_TRUE(presence.waitFor([&](const auto &) { return !presenceWith("In Multiplayer Lobby").is_null(); }, 30000))
	    << tail(readTextFile(root + "/host.out"));
	const nlohmann::json lobbyPresence = presenceWith("In Multiplayer Lobby");
	const std::string joinCode = lobbyPresence["secrets"].value("join", "");
	EXPECT_EQ(joinCode.rfind("v2/l/", 0), 0u) << lobbyPresence.dump();
	EXPECT_EQ(joinCode.substr(joinCode.size() - 7), "/game/1") << lobbyPresence.dump();
	EXPECT_FALSE(lobbyPresence["party"].value("id", "").empty()) << lobbyPresence.dump();

	// The joiner knows only the lobby and the game id: the join details give it the host and its join token, and
	// the host has the lobby check that token before it lets the player in.
	start("joiner", {"--lobbyjoin=game/1"});
	const auto playedBy = std::chrono::steady_clock::now() + std::chrono::seconds(150);
	while (tickChecksums(root + "/host").size() < 300 && std::chrono::steady_clock::now() < playedBy)
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	// In the game: the presence says so, and a join code or a join request handed over now is refused.
	EXPECT_TRUE(presence.waitFor([&](const auto &) { return !presenceWith("In Multiplayer Game").is_null(); }, 20000))
	    << tail(readTextFile(root + "/host.out"));
	const nlohmann::json gamePresence = presenceWith("In Multiplayer Game");
	// The lobby came first, then the game: the states in the order the client received them.
	std::vector<std::string> states;
	for (const nlohmann::json &activity : presence.activities())
		if (activity.is_object() && (states.empty() || states.back() != activity.value("state", "")))
			states.push_back(activity.value("state", ""));
	const auto lobbyAt = std::find(states.begin(), states.end(), "In Multiplayer Lobby");
	EXPECT_LT(lobbyAt - states.begin(), std::find(states.begin(), states.end(), "In Multiplayer Game") - states.begin())
	    << nlohmann::json(states).dump();
	EXPECT_TRUE(std::all_of(states.begin(), lobbyAt, [](const std::string &state) { return state == "In Menu"; }))
	    << nlohmann::json(states).dump();
	// The game keeps its party but no longer offers a join code.
	EXPECT_EQ(gamePresence["party"].value("id", ""), lobbyPresence["party"].value("id", "")) << gamePresence.dump();
	EXPECT_FALSE(gamePresence.contains("secrets")) << gamePresence.dump();
	EXPECT_TRUE(presence.sendJoin(joinCode));
	EXPECT_TRUE(presence.sendJoinRequest("77", "visitor", "0", ""));
	EXPECT_TRUE(presence.waitFor(
	    [](const std::vector<nlohmann::json> &commands)
	    {
		    for (const nlohmann::json &c : commands)
			    if (c.value("cmd", "") == "CLOSE_ACTIVITY_JOIN_REQUEST" && c["args"].value("user_id", "") == "77")
				    return true;
		    return false;
	    },
	    20000));
	EXPECT_TRUE(waitForText(programs[0], root + "/host.out", "Discord: join", 10000));
	EXPECT_TRUE(waitForText(programs[0], root + "/host.out",
	                        "Auto-rejecting join request from visitor#0 - no longer in lobby", 10000));
	for (RunningProgram &p : programs)
		stopVexmoor(p, SIGKILL, 10000);

	const std::string joinerOutput = readTextFile(root + "/joiner.out");
	EXPECT_TRUE(received(lobby, "POST", "/api/v1/game/game%2F1/request-join")) << tail(joinerOutput);
	EXPECT_TRUE(received(lobby, "POST", "/api/v1/game/game%2F1/check-join-request"))
	    << tail(readTextFile(root + "/host.out"));
	// The game started: joining stopped, and with it the listing.
	EXPECT_TRUE(received(lobby, "DELETE", "/api/v1/game/game%2F1?started=1"));
	const auto hostSums = tickChecksums(root + "/host");
	const auto joinerSums = tickChecksums(root + "/joiner");
	ASSERT_GE(hostSums.size(), 300u) << tail(readTextFile(root + "/host.out")) << tail(joinerOutput);
	const size_t common = std::min(hostSums.size(), joinerSums.size());
	EXPECT_GE(common, 150u) << tail(joinerOutput);
	EXPECT_TRUE(std::equal(joinerSums.begin(), joinerSums.begin() + common, hostSums.begin()));
	EXPECT_NE(joinerOutput.find("Gathering connection details (lobby gameId: game/1) (ip4 + ip6)"), std::string::npos)
	    << tail(joinerOutput);
}

namespace
{
// A headless joiner of a lobby game whose join details the lobby trickles out at 40 bytes a second (fast enough for
// the transfer's low-speed check, far too slow to end).
struct TrickledLobbyJoin
{
	TestCertificateAuthority authority;
	TestLobbyServer lobby{authority};
	std::string root =
	    makeTempFolder(std::string("lobbytrickle-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
	RunningProgram joiner;

	bool start()
	{
		if (!authority.ok() || !lobby.ok())
			return false;
		trustTestAuthority(authority);
		lobby.joinOverride = std::make_pair(200, std::string(8000, ' '));
		lobby.joinBytesPerSecond = 40;
		const std::string config = (fs::path(root) / "joiner").string();
		writeLoopbackHostSettings(config, lobby.address());
		joiner =
		    spawnVexmoor({"--configdir=" + config, "--headless", "--nosound", "--autogame", "--lobbyjoin=slow-game"},
		                 config + ".out");
		return waitForText(joiner, joiner.outputPath, "Gathering connection details", 60000);
	}
	~TrickledLobbyJoin() { stopVexmoor(joiner, SIGKILL, 10000); }
};
} // namespace

// However slowly the lobby answers, the join's request ends at its deadline: the headless joiner says why it could
// not join and ends.
TEST(LobbyGame, ATrickledJoinEndsAtTheRequestDeadline)
{
	TrickledLobbyJoin join;
	ASSERT_TRUE(join.start()) << tail(readTextFile(join.joiner.outputPath));
	const auto started = std::chrono::steady_clock::now();
	const int code = stopVexmoor(join.joiner, 0, 120000);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
	const std::string output = readTextFile(join.joiner.outputPath);
	EXPECT_EQ(code, 1) << tail(output);
	EXPECT_GE(seconds, 50.0);
	EXPECT_NE(output.find("Failed to join with error: "), std::string::npos) << tail(output);
	EXPECT_NE(output.find("[ip4] Timeout: "), std::string::npos) << tail(output);
	std::printf("[ figures ] a join whose details trickled in at 40 bytes a second ended after %.1f s with code %d\n",
	            seconds, code);
}

// Quitting while the lobby trickles its answer: the request thread gives the join's request (a POST) its bounded
// time to finish at shutdown, 16 s, then cancels it and the program ends.
TEST(LobbyGame, QuittingDuringATrickledJoinEndsWithinTheShutdownBound)
{
	TrickledLobbyJoin join;
	ASSERT_TRUE(join.start()) << tail(readTextFile(join.joiner.outputPath));
	std::this_thread::sleep_for(std::chrono::seconds(2));
	const auto asked = std::chrono::steady_clock::now();
	const int code = stopVexmoor(join.joiner, SIGTERM, 60000);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
	const std::string output = readTextFile(join.joiner.outputPath);
	EXPECT_EQ(code, 0) << tail(output);
	EXPECT_LT(seconds, 25.0) << tail(output);
	EXPECT_NE(output.find("Failed to finish all \"waitOnShutdown\" transfers before timeout: 15"), std::string::npos)
	    << tail(output);
	std::printf("[ figures ] quitting during a trickled join took %.1f s (exit code %d)\n", seconds, code);
}
