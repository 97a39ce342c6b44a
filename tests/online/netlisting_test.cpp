// The network core's listing of a hosted game on a lobby server of the tests' own: what it lists from the slot table
// and the game's settings, the changes it republishes, the joins it has the lobby check, and its removal.
#include "onlinesuite.h"
#include "testlobby.h"

#include "lib/framework/crypto.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netlobby/lobbyrecords.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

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
} // namespace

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
	const nlohmann::json connection = nlohmann::json::parse(sentUntil(lobby, "POST", 2).get<std::string>().substr(
	    std::string("/api/v1/game/game%2F1/connection ").size()));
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
