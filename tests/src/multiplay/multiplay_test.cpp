// Responsibility of slots, the scavenger slot, alliance defaults, generic names, the message switch, and the host's
// automatic kicks of players out of step or silent.
#include "src/multiplay/multiplay.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netstatus.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/multiplay/multioptions.h"
#include "tests/src/multiplay/hostlobby_fixture.h"
#include "tests/framework/log_capture.h"
#include "tests/netplay/joiner.h"
#include "tests/netplay/loopbackhost.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class MultiplayRules : public ::testing::Test
{
protected:
	void SetUp() override
	{
		NET_InitPlayers();
		selectedPlayer = realSelectedPlayer = 0;
		NetPlay.hostPlayer = 0;
		game = MULTIPLAYERGAME();
	}
	void TearDown() override
	{
		NET_InitPlayers();
		selectedPlayer = realSelectedPlayer = 0;
		bMultiPlayer = false;
		bMultiMessages = false;
	}
};
} // namespace

TEST_F(MultiplayRules, ResponsibilityOfSlots)
{
	// This machine is the client in slot 2; the host sits in slot 0; slot 3 is another human, slot 5 a computer.
	NetPlay.hostPlayer = 0;
	selectedPlayer = realSelectedPlayer = 2;
	NetPlay.players[0].allocated = true;
	NetPlay.players[2].allocated = true;
	NetPlay.players[3].allocated = true;
	struct Case
	{
		uint32_t slot;
		bool human;
		uint32_t responsible;
		bool mine;
	};
	for (const Case &c :
	     {Case{0, true, 0, false}, Case{2, true, 2, true}, Case{3, true, 3, false}, Case{5, false, 0, false},
	      Case{22, false, 0, false}, Case{23, false, 0, false}, Case{99, false, 0, false}})
	{
		EXPECT_EQ(isHumanPlayer(c.slot), c.human) << c.slot;
		EXPECT_EQ(whosResponsible(c.slot), c.responsible) << c.slot;
		EXPECT_EQ(myResponsibility(c.slot), c.mine) << c.slot;
	}
	// On the host, computer slots are its own; slots past the table only when they are the local slot.
	selectedPlayer = realSelectedPlayer = 0;
	EXPECT_TRUE(myResponsibility(5));
	EXPECT_FALSE(myResponsibility(23));
	selectedPlayer = realSelectedPlayer = 23;
	EXPECT_TRUE(myResponsibility(23));
}

TEST_F(MultiplayRules, GameTimeReadsTheInstalledRules)
{
	static uint64_t now = 1000;
	gameTimeSetClock([] { return now; });
	installGameTimeRules();
	resetGameTimeState();

	// A spectator that is not the host counts for the lock-step only until everyone is in the game.
	NetPlay.players[1].allocated = true;
	NetPlay.players[1].isSpectator = true;
	ingame.timeEveryoneIsInGame.reset();
	EXPECT_TRUE(playerGameTimeMatters(1));
	ingame.timeEveryoneIsInGame = std::chrono::steady_clock::now();
	EXPECT_FALSE(playerGameTimeMatters(1));
	ingame.timeEveryoneIsInGame.reset();

	// A player whose position is past game.maxPlayers does not set the latency.
	NetPlay.players[1].isSpectator = false;
	NetPlay.players[1].position = 4;
	gameTimeSetPlayerWantedLatency(1, 1000);
	gameTimeSetPlayerTime(1, 1u << 30);
	game.maxPlayers = 4;
	now += 100;
	gameTimeUpdate(true, false);
	EXPECT_EQ(gameTimeSmoothedLatency(), 195);
	game.maxPlayers = 5;
	now += 100;
	gameTimeUpdate(true, false);
	EXPECT_EQ(gameTimeSmoothedLatency(), 255);

	gameTimeSetClock(nullptr);
	gameTimeSetRules(GameTimeRules());
}

TEST_F(MultiplayRules, ScavengerSlot)
{
	for (auto [maxPlayers, slot] : {std::pair{2, 7u}, std::pair{7, 7u}, std::pair{8, 8u}, std::pair{10, 10u}})
	{
		game.maxPlayers = uint8_t(maxPlayers);
		EXPECT_EQ(scavengerSlotIndex(), slot);
		game.scavengers = 0;
		EXPECT_EQ(scavengerPlayer(), -1);
		game.scavengers = 2;
		EXPECT_EQ(scavengerPlayer(), int(slot));
	}
}

TEST_F(MultiplayRules, EveryPlayerStartsAlliedOnlyWithItself)
{
	alliances[1][2] = ALLIANCE_FORMED;
	alliancebits[1] |= 1u << 2;
	resetAlliances();
	// The slots above the players (a spectator's view, the features) are allied with no one, themselves included.
	for (uint32_t a = 0; a < MAX_PLAYER_SLOTS; ++a)
	{
		const bool player = a < uint32_t(MAX_PLAYERS);
		for (uint32_t b = 0; b < MAX_PLAYER_SLOTS; ++b)
		{
			EXPECT_EQ(allianceStates[a][b], a == b && player ? ALLIANCE_FORMED : ALLIANCE_BROKEN);
		}
		EXPECT_EQ(allyMask[a], player ? PlayerMask(1u << a) : PlayerMask(0));
	}
}

TEST_F(MultiplayRules, GenericNames)
{
	LogCapture log;
	EXPECT_STREQ(getPlayerGenericName(0), "Alpha");
	EXPECT_STREQ(getPlayerGenericName(6), "Omega");
	EXPECT_STREQ(getPlayerGenericName(12), "Pi");
	EXPECT_STREQ(getPlayerGenericName(13), "Spectator");
	EXPECT_STREQ(getPlayerGenericName(15), "Spectator");
	EXPECT_FALSE(log.contains("exceeds maximum"));
	EXPECT_STREQ(getPlayerGenericName(16), "Spectator");
	EXPECT_TRUE(log.contains("player number (16) exceeds maximum (15)"));
}

TEST_F(MultiplayRules, MessageSwitchOnlyMovesInMultiplayerGames)
{
	bMultiPlayer = false;
	bMultiMessages = false;
	suppressMultiMessages(false);
	EXPECT_FALSE(multiMessagesOn);
	bMultiPlayer = true;
	suppressMultiMessages(false);
	EXPECT_TRUE(multiMessagesOn);
	suppressMultiMessages(true);
	EXPECT_FALSE(bMultiMessages);
	EXPECT_EQ(&localPlayerName[0], &sPlayer[0]);
}

TEST_F(MultiplayRules, PlayerNamesAreCutToTheSlotAndCleared)
{
	LogCapture log;
	const std::string longName(100, 'n');
	setPlayerName(4, longName.c_str());
	EXPECT_EQ(std::string(NetPlay.players[4].name), std::string(NET_PLAYER_NAME_SIZE - 1, 'n'));
	clearPlayerName(4);
	EXPECT_STREQ(NetPlay.players[4].name, "");
	setPlayerName(40, "nobody");
	EXPECT_TRUE(log.contains("Invalid player 40"));
}

TEST_F(MultiplayRules, DisplayNamesFollowBlindModes)
{
	setPlayerName(2, "Ada");
	ingame = MULTIPLAYERINGAME();
	EXPECT_STREQ(getPlayerName(2), "Ada");
	EXPECT_STREQ(getPlayerName(3), "Commander") << "empty name";
	EXPECT_STREQ(getPlayerName(23), "Commander") << "past the slot table";

	struct Case
	{
		BLIND_MODE mode;
		bool started, ended;
		const char *shown;
	};
	for (const Case &c : {Case{BLIND_LOBBY, false, false, "Gamma"}, Case{BLIND_LOBBY, true, false, "Ada"},
	                      Case{BLIND_LOBBY_SIMPLE_LOBBY, false, false, "Gamma"}, Case{BLIND_GAME, true, false, "Gamma"},
	                      Case{BLIND_GAME_SIMPLE_LOBBY, true, false, "Gamma"}, Case{BLIND_GAME, true, true, "Ada"},
	                      Case{BLIND_MODE_NONE, false, false, "Ada"}})
	{
		game.blindMode = c.mode;
		ingame.startTime.reset();
		ingame.endTime.reset();
		if (c.started)
		{
			ingame.startTime = std::chrono::steady_clock::now();
		}
		if (c.ended)
		{
			ingame.endTime = std::chrono::steady_clock::now();
		}
		EXPECT_STREQ(getPlayerName(2), c.shown) << blindModeName(c.mode) << c.started << c.ended;
	}

	// A host in a spectator-only slot sees the real names, unless it asks for what the others see.
	game.blindMode = BLIND_GAME;
	ingame = MULTIPLAYERINGAME();
	NetPlay.isHost = true;
	NetPlay.hostPlayer = 13;
	EXPECT_STREQ(getPlayerName(2), "Ada");
	EXPECT_STREQ(getPlayerName(2, true), "Gamma");
	NetPlay.hostPlayer = 0;
	EXPECT_STREQ(getPlayerName(2), "Gamma");
	EXPECT_STREQ(getPlayerName(20), "Spectator");
	game.blindMode = BLIND_MODE_NONE;
}

// The host kicks a player whose game has parted from its own for the set time; when every one of two or more
// players differs from the host, it is the host that is out of step, and nobody is kicked.
TEST(DesyncKicks, AnOutOfStepPlayerIsKickedUnlessEveryPlayerDiffersFromTheHost)
{
	const struct
	{
		std::vector<uint32_t> desynced;
		bool keptOne, keptTwo;
	} cases[] = {{{1}, false, true}, {{1, 2}, true, true}};
	for (const auto &c : cases)
	{
		resetHostLobby(4);
		NetPlay.bComms = true;
		for (uint32_t slot : {0u, 1u, 2u})
			NetPlay.players[slot].allocated = true;
		NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_NORMAL, NET_ALL_PLAYERS);
		for (uint32_t slot : c.desynced)
			NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_DESYNC, slot);
		const auto start = std::chrono::steady_clock::now();
		autoDesyncKickRoutine(start);
		autoDesyncKickRoutine(start + std::chrono::seconds(vex_getHostAutoDesyncKickSeconds() + 1));
		EXPECT_EQ(NetPlay.players[1].allocated, c.keptOne) << c.desynced.size();
		EXPECT_EQ(NetPlay.players[2].allocated, c.keptTwo) << c.desynced.size();
	}
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_NORMAL, NET_ALL_PLAYERS);
	NET_InitPlayers();
	NetPlay.isHost = false;
	NetPlay.bComms = false;
}

// A client still loading the level says nothing until it has loaded: the host gives it longer than the lag-kick time
// (here the least, 15 s) before it drops it for holding up the start, and says for how long it waited.
TEST(SilentKicks, AClientStillLoadingHasItsOwnLongerBound)
{
	ASSERT_TRUE(startLoopbackNetwork());
	const uint16_t port = hostOnFreeLoopbackPort();
	ASSERT_NE(port, 0);
	const int lagKick = vex_getHostAutoLagKickSeconds();
	vex_setHostAutoLagKickSeconds(15);
	Joiner joiner(port);
	ASSERT_EQ(joiner.join("Loader"), 255);
	const uint32_t slot = joiner.slot;
	ingame = MULTIPLAYERINGAME();
	ingame.joiningInProgress[slot] = true;
	allPlayersLoading = true;
	LogCapture log;
	const auto start = std::chrono::steady_clock::now();
	const struct
	{
		int after;
		bool kept;
	} steps[] = {{0, true}, {16, true}, {SILENT_LOADING_PLAYER_LIMIT_SECONDS - 1, true},
	             {SILENT_LOADING_PLAYER_LIMIT_SECONDS + 1, false}};
	for (const auto &step : steps)
	{
		autoSilentPlayerKickRoutine(start + std::chrono::seconds(step.after));
		EXPECT_EQ(NetPlay.players[slot].allocated, step.kept) << step.after << " s";
	}
	EXPECT_TRUE(log.contains("held up the game for " + std::to_string(SILENT_LOADING_PLAYER_LIMIT_SECONDS) + " seconds"));
	allPlayersLoading = false;
	ingame = MULTIPLAYERINGAME();
	vex_setHostAutoLagKickSeconds(lagKick);
	joiner.disconnect();
	stopLoopbackNetwork();
}

// Whatever a loading client sends while it holds up the start, a byte now and then or whole game messages that
// nothing runs before the game does, it is dropped once it has held the start for its bound: what arrives is no
// progress. (The hold is dated back to just short of the bound; what the client sends then arrives at once.)
TEST(SilentKicks, ALoadingClientThatSendsWithoutLoadingIsDroppedAtTheBound)
{
	const auto frame = [](uint8_t type, const std::vector<uint8_t> &payload)
	{
		NetMessageBuilder b(type, payload.size());
		b.append(payload.data(), payload.size());
		const NetMessage m = b.build();
		return std::vector<uint8_t>(m.rawData().begin(), m.rawData().end());
	};
	const struct
	{
		const char *what;
		bool wholeMessages;
	} cases[] = {{"a byte", false}, {"a whole game message", true}};
	const int lagKick = vex_getHostAutoLagKickSeconds();
	vex_setHostAutoLagKickSeconds(15);
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(startLoopbackNetwork());
		const uint16_t port = hostOnFreeLoopbackPort();
		ASSERT_NE(port, 0);
		Joiner joiner(port);
		joiner.asSpectator = true;
		NetPlay.players[13].ai = AI_OPEN;
		NetPlay.players[13].isSpectator = true;
		ASSERT_EQ(joiner.join("Loader"), 255);
		const uint32_t slot = joiner.slot;
		std::vector<uint8_t> bytes = {NET_PING};
		if (c.wholeMessages)
		{
			std::vector<uint8_t> shared = {uint8_t(slot)};
			const std::vector<uint8_t> order = frame(GAME_DEBUG_MODE, {1});
			shared.insert(shared.end(), order.begin(), order.end());
			bytes = frame(NET_SHARE_GAME_QUEUE, shared);
		}
		ingame = MULTIPLAYERINGAME();
		ingame.joiningInProgress[slot] = true;
		allPlayersLoading = true;
		const auto began = std::chrono::steady_clock::now() - std::chrono::seconds(SILENT_LOADING_PLAYER_LIMIT_SECONDS - 5);
		autoSilentPlayerKickRoutine(began);
		for (int i = 0; i < 3; ++i)
		{
			joiner.sendRaw(bytes.data(), bytes.size());
			for (int j = 0; j < 20; ++j)
			{
				pumpHost();
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
			}
			autoSilentPlayerKickRoutine(std::chrono::steady_clock::now() + std::chrono::seconds(3 * i));
		}
		EXPECT_FALSE(NetPlay.players[slot].allocated);
		allPlayersLoading = false;
		ingame = MULTIPLAYERINGAME();
		joiner.disconnect();
		stopLoopbackNetwork();
	}
	vex_setHostAutoLagKickSeconds(lagKick);
}
