// Players' statistics and identities between a host in this process and joiners that speak the wire protocol over
// loopback: who learns whose, what the host refuses, the throw-away identities of a blind game and what its end
// reveals. What a joiner received is then read back the way a client reads it.
#include "lib/framework/crypto.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/netsettings.h"
#include "src/control/launchstate.h"
#include "src/main/frontendstate.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/replayoptions.h"
#include "src/objects/gamemode.h"

#include "tests/framework/log_capture.h"
#include "tests/netplay/joiner.h"
#include "tests/netplay/loopbackhost.h"

#include <cstring>
#include <physfs.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using Payloads = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> keyBytes(const EcKey &key)
{
	return key.toBytes(EcKey::Public);
}

// The wire form of NET_PLAYER_STATS as a client writes it: the slot, the counters in their order, the identity and
// the throw-away identity of a blind game.
std::vector<uint8_t> statsPayload(uint32_t slot, const PLAYERSTATS &s, const std::vector<uint8_t> &identity,
                                  const std::vector<uint8_t> &blind = {})
{
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(0), NET_PLAYER_STATS);
	NETuint32_t(w, slot);
	for (uint32_t v : {s.played, s.wins, s.losses, s.totalKills})
		NETuint32_t(w, v);
	NETint32_t(w, s.totalScore);
	for (uint32_t v : {s.droidsLost, s.structuresLost, s.droidsKilled, s.structuresKilled, s.droidsBuilt,
	                   s.structuresBuilt, s.researchComplete})
		NETuint32_t(w, v);
	NETint32_t(w, s.recentScore);
	NETint32_t(w, s.recentKills);
	for (uint32_t v : {s.recentDroidsKilled, s.recentDroidsLost, s.recentDroidsBuilt, s.recentStructuresKilled,
	                   s.recentStructuresLost, s.recentStructuresBuilt, s.recentResearchComplete})
		NETuint32_t(w, v);
	for (uint64_t v : {s.recentPowerLost, s.recentDroidPowerLost, s.recentStructurePowerLost, s.recentPowerWon,
	                   s.recentResearchPotential, s.recentResearchPerformance})
	{
		uint32_t high = uint32_t(v >> 32), low = uint32_t(v);
		NETuint32_t(w, high);
		NETuint32_t(w, low);
	}
	NETbytes(w, identity, 100000);
	NETbytes(w, blind, 100000);
	const NetMessage m = w.builder.build();
	return {m.payload(), m.payload() + m.payloadSize()};
}

uint32_t slotOf(const std::vector<uint8_t> &payload)
{
	MessageReader r(NETnetQueue(0), payload.data(), payload.size());
	uint32_t slot = 255;
	NETuint32_t(r, slot);
	return slot;
}

// The host's side of the network: its message loop as it runs in a game.
void runHost()
{
	recvNetMessages();
	NETflush();
}

class LobbyStats : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(startLoopbackNetwork());
		// A lobby is hosted from the title screen, whatever game an earlier test left running: in a game a leaving
		// player's seat goes at its tick and the ready marks stay.
		SetGameMode(GS_TITLE_SCREEN);
		game = MULTIPLAYERGAME();
		game.maxPlayers = 4;
		ingame = MULTIPLAYERINGAME();
		clearMultiStats();
		clearPlayerIdentities();
		selectedPlayer = realSelectedPlayer = 0;
		// A game's end reads its music and writes the local player's profile, as in the game, through the file
		// system: these tests bring one up unless an earlier test left it, and play without a profile, whatever
		// name an earlier test gave the local player.
		ownFileSystem = PHYSFS_isInit() == 0;
		if (ownFileSystem)
		{
			ASSERT_NE(PHYSFS_init(nullptr), 0);
		}
		std::memcpy(playerName, sPlayer, sizeof(sPlayer));
		sPlayer[0] = '\0';
	}
	void host(BLIND_MODE blind = BLIND_MODE_NONE)
	{
		game.blindMode = blind;
		if (blind != BLIND_MODE_NONE)
			generateBlindIdentity();
		port = hostOnFreeLoopbackPort();
		ASSERT_NE(port, 0);
		installMultiplayerNetHooks();
		hostStats.played = 7;
		hostStats.wins = 5;
		hostStats.identity = hostKey;
		setMultiStats(0, hostStats, false);
	}
	void TearDown() override
	{
		NETsetCoreHooks(NetCoreHooks());
		SetGameMode(GS_TITLE_SCREEN);
		NetPlay.isHost = true;
		selectedPlayer = realSelectedPlayer = 0;
		NETshutdownAll();
		NetPlay.bComms = false;
		NET_InitPlayers();
		selectedPlayer = realSelectedPlayer = 0;
		game = MULTIPLAYERGAME();
		ingame = MULTIPLAYERINGAME();
		bMultiPlayer = false;
		// A game a test ended is left, as the next level's start would: its game over is not the next game's.
		setPlayerHasWon(false);
		setPlayerHasLost(false);
		clearMultiStats();
		clearPlayerIdentities();
		std::memcpy(sPlayer, playerName, sizeof(sPlayer));
		if (ownFileSystem)
			PHYSFS_deinit();
	}
	char playerName[sizeof(sPlayer)] = {};
	bool ownFileSystem = false;
	static void joinAs(Joiner &j, const char *name, uint8_t expectedSlot)
	{
		j.betweenReads = runHost;
		ASSERT_EQ(j.join(name), 255);
		ASSERT_EQ(j.slot, expectedSlot);
	}
	// Everything of one type the joiner gets within the time, the rest read and let go.
	static Payloads received(Joiner &j, uint8_t type, size_t wanted, std::chrono::milliseconds limit = 3s)
	{
		Payloads got;
		const auto deadline = std::chrono::steady_clock::now() + limit;
		while (got.size() < wanted && std::chrono::steady_clock::now() < deadline)
		{
			const uint8_t t = j.awaitMessage(std::chrono::duration_cast<std::chrono::milliseconds>(
			    std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration(1ms))));
			if (t == 0)
				break;
			std::vector<uint8_t> payload = j.take(t);
			if (t == type)
				got.push_back(std::move(payload));
		}
		return got;
	}
	static void runHostUntil(const std::function<bool()> &done)
	{
		for (int i = 0; i < 600 && !done(); ++i)
		{
			runHost();
			std::this_thread::sleep_for(5ms);
		}
	}
	// This process stops hosting and becomes the client in `slot`, which reads what it was sent as coming from
	// `from`.
	static void readAsClient(uint32_t slot, uint8_t type, const Payloads &payloads, uint32_t from = 0)
	{
		NETsetCoreHooks(NetCoreHooks());
		NetPlay.isHost = false;
		NetPlay.hostPlayer = 0;
		selectedPlayer = realSelectedPlayer = slot;
		clearMultiStats();
		clearPlayerIdentities();
		const NETQUEUE queue = NETnetQueue(from);
		NETcreateQueue(queue);
		while (NETqueueHasMessage(queue))
			NETpopCurrentMessage(queue);
		for (const auto &payload : payloads)
		{
			NetMessageBuilder b(type, payload.size());
			b.append(payload.data(), payload.size());
			const NetMessage m = b.build();
			NETqueueInsertRaw(queue, m.rawData().data(), m.rawData().size());
			ASSERT_TRUE(NETqueueHasMessage(queue));
			if (type == NET_PLAYER_STATS)
				recvMultiStats(queue);
			else
				recvMultiStatsHostVerifiedIdentities(queue);
			NETpopCurrentMessage(queue);
		}
	}
	uint16_t port = 0;
	EcKey hostKey = EcKey::generate();
	PLAYERSTATS hostStats;
};
} // namespace

TEST_F(LobbyStats, AJoinerSeesTheHostsAndAnotherJoinersStatisticsAndIdentity)
{
	host();
	Joiner a(port), b(port);
	joinAs(a, "Alice", 1);
	// The newcomer is told the host's record at once.
	const Payloads toAlice = received(a, NET_PLAYER_STATS, 1);
	ASSERT_EQ(toAlice.size(), 1u);
	EXPECT_EQ(slotOf(toAlice[0]), 0u);

	PLAYERSTATS alice;
	alice.played = 3;
	alice.wins = 2;
	alice.totalScore = -12;
	alice.recentPowerWon = (uint64_t(1) << 40) + 5;
	a.sendFrame(NET_PLAYER_STATS, statsPayload(1, alice, keyBytes(a.identity)));
	runHostUntil([] { return multiStatsOf(1).played == 3; });
	EXPECT_EQ(keyBytes(multiStatsOf(1).identity), keyBytes(a.identity));
	// Alice hears her own record back from the host.
	EXPECT_EQ(received(a, NET_PLAYER_STATS, 1).size(), 1u);

	joinAs(b, "Bob", 2);
	Payloads toBob = received(b, NET_PLAYER_STATS, 2);
	ASSERT_EQ(toBob.size(), 2u);
	PLAYERSTATS bob;
	bob.played = 40;
	b.sendFrame(NET_PLAYER_STATS, statsPayload(2, bob, keyBytes(b.identity)));
	const Payloads bobToAlice = received(a, NET_PLAYER_STATS, 1);
	ASSERT_EQ(bobToAlice.size(), 1u);
	EXPECT_EQ(slotOf(bobToAlice[0]), 2u);

	// Bob, as a client, now knows the host and Alice.
	readAsClient(2, NET_PLAYER_STATS, toBob);
	EXPECT_EQ(multiStatsOf(0).played, 7u);
	EXPECT_EQ(multiStatsOf(0).wins, 5u);
	EXPECT_EQ(keyBytes(multiStatsOf(0).identity), keyBytes(hostKey));
	EXPECT_EQ(multiStatsOf(1).played, 3u);
	EXPECT_EQ(multiStatsOf(1).totalScore, -12);
	EXPECT_EQ(multiStatsOf(1).recentPowerWon, (uint64_t(1) << 40) + 5);
	EXPECT_EQ(keyBytes(multiStatsOf(1).identity), keyBytes(a.identity));
	// and Alice knows Bob.
	readAsClient(1, NET_PLAYER_STATS, bobToAlice);
	EXPECT_EQ(multiStatsOf(2).played, 40u);
	EXPECT_EQ(keyBytes(multiStatsOf(2).identity), keyBytes(b.identity));
}

TEST_F(LobbyStats, AForgedRecordForAnotherSlotOrWithAnotherKeyIsRefused)
{
	host();
	Joiner a(port), b(port);
	joinAs(a, "Alice", 1);
	joinAs(b, "Bob", 2);
	received(a, NET_PLAYER_STATS, 99, 300ms);
	received(b, NET_PLAYER_STATS, 99, 300ms);
	PLAYERSTATS forged;
	forged.played = 999;
	const struct
	{
		const char *what;
		std::vector<uint8_t> payload;
		const char *logged;
	} cases[] = {
	    {"Bob's slot with Bob's key", statsPayload(2, forged, keyBytes(b.identity)), "for player 2 from player 1"},
	    {"the host's slot", statsPayload(0, forged, keyBytes(hostKey)), "for player 0 from player 1"},
	    {"another key", statsPayload(1, forged, keyBytes(EcKey::generate())), "not the identity it proved"},
	    {"no key", statsPayload(1, forged, {}), "not the identity it proved"},
	    {"a key that does not parse", statsPayload(1, forged, {1, 2, 3}), "the identity is no public key"},
	    {"an oversized key", statsPayload(1, forged, std::vector<uint8_t>(300, 4)), "the identity is no public key"},
	    {"a cut message", std::vector<uint8_t>{1, 5}, "cut short"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		LogCapture log;
		a.sendFrame(NET_PLAYER_STATS, c.payload);
		runHostUntil([&] { return log.contains("Refused NET_PLAYER_STATS"); });
		EXPECT_TRUE(log.contains(c.logged));
		EXPECT_EQ(multiStatsOf(0).played, 7u);
		EXPECT_EQ(multiStatsOf(1).played, 0u);
		EXPECT_EQ(multiStatsOf(2).played, 0u);
		EXPECT_EQ(keyBytes(multiStatsOf(1).identity), keyBytes(a.identity));
		EXPECT_EQ(keyBytes(multiStatsOf(2).identity), keyBytes(b.identity));
		EXPECT_TRUE(received(b, NET_PLAYER_STATS, 1, 100ms).empty());
	}
	// Her own record with her own key still goes through.
	PLAYERSTATS own;
	own.played = 4;
	a.sendFrame(NET_PLAYER_STATS, statsPayload(1, own, keyBytes(a.identity)));
	const Payloads toBob = received(b, NET_PLAYER_STATS, 1);
	ASSERT_EQ(toBob.size(), 1u);
	EXPECT_EQ(multiStatsOf(1).played, 4u);

	// A client takes records only from the host, and keeps its own.
	{
		LogCapture log;
		readAsClient(2, NET_PLAYER_STATS, toBob, 1);
		EXPECT_TRUE(log.contains("only the host sends them"));
		EXPECT_EQ(multiStatsOf(1).played, 0u);
	}
	readAsClient(1, NET_PLAYER_STATS, toBob);
	EXPECT_EQ(multiStatsOf(1).played, 0u) << "a client's own record is not overwritten by the host's";
}

TEST_F(LobbyStats, ABlindGameShowsThrowAwayIdentitiesAndItsEndRevealsTheVerifiedOnes)
{
	host(BLIND_GAME);
	const EcKey hostBlind = localBlindIdentity();
	ASSERT_FALSE(hostBlind.empty());
	Joiner a(port), b(port);
	joinAs(a, "Alice", 1);
	const EcKey aliceBlind = EcKey::generate();
	PLAYERSTATS alice;
	alice.played = 3;
	// A client that does not know yet that the game is blind sends no throw-away identity: the host makes one.
	alice.played = 2;
	a.sendFrame(NET_PLAYER_STATS, statsPayload(1, alice, keyBytes(a.identity)));
	runHostUntil([] { return multiStatsOf(1).played == 2; });
	const EcKey madeByHost = multiStatsOf(1).identity;
	ASSERT_FALSE(madeByHost.empty());
	EXPECT_NE(keyBytes(madeByHost), keyBytes(a.identity));
	EXPECT_EQ(keyBytes(playerRealIdentity(1)), keyBytes(a.identity));
	// and keeps it when she announces again.
	alice.played = 1;
	a.sendFrame(NET_PLAYER_STATS, statsPayload(1, alice, keyBytes(a.identity), keyBytes(a.identity)));
	runHostUntil([] { return multiStatsOf(1).played == 1; });
	EXPECT_EQ(keyBytes(multiStatsOf(1).identity), keyBytes(madeByHost));
	alice.played = 3;
	a.sendFrame(NET_PLAYER_STATS, statsPayload(1, alice, keyBytes(a.identity), keyBytes(aliceBlind)));
	runHostUntil([] { return multiStatsOf(1).played == 3; });
	// The host keeps the real key apart and shows the throw-away one.
	EXPECT_EQ(keyBytes(multiStatsOf(1).identity), keyBytes(aliceBlind));
	EXPECT_EQ(keyBytes(playerRealIdentity(1)), keyBytes(a.identity));
	joinAs(b, "Bob", 2);
	const Payloads toBob = received(b, NET_PLAYER_STATS, 2);
	ASSERT_EQ(toBob.size(), 2u);

	// The game ends: every peer hears the identities the host verified.
	bMultiPlayer = true;
	displayGameOver(true, false);
	NETflush();
	const Payloads revealedToBob = received(b, NET_HOST_VERIFIED_IDENTITIES, 3);
	ASSERT_EQ(revealedToBob.size(), 3u);
	EXPECT_EQ(received(a, NET_HOST_VERIFIED_IDENTITIES, 3).size(), 3u);

	// In the lobby Bob saw only throw-away identities.
	readAsClient(2, NET_PLAYER_STATS, toBob);
	EXPECT_EQ(keyBytes(multiStatsOf(0).identity), keyBytes(hostBlind));
	EXPECT_EQ(keyBytes(multiStatsOf(1).identity), keyBytes(aliceBlind));
	EXPECT_EQ(multiStatsOf(1).played, 3u);
	for (const auto &payload : toBob)
	{
		const std::string bytes(payload.begin(), payload.end());
		for (const EcKey *real : {&hostKey, &a.identity})
		{
			const std::vector<uint8_t> key = keyBytes(*real);
			EXPECT_EQ(bytes.find(std::string(key.begin(), key.end())), std::string::npos)
			    << "a real identity was sent in a blind lobby";
		}
	}
	// At the end he learns the real ones.
	readAsClient(2, NET_HOST_VERIFIED_IDENTITIES, revealedToBob);
	EXPECT_EQ(keyBytes(getVerifiedJoinIdentity(0)), keyBytes(hostKey));
	EXPECT_EQ(keyBytes(getVerifiedJoinIdentity(1)), keyBytes(a.identity));
	EXPECT_EQ(keyBytes(getVerifiedJoinIdentity(2)), keyBytes(b.identity));
	// His replay keeps the proved identities in place of the throw-away ones it began with.
	setMultiStats(2, PLAYERSTATS(), true);
	VXGameReplayOptionsHandler replay;
	nlohmann::json options;
	ASSERT_TRUE(replay.saveOptions(options));
	EXPECT_EQ(options["multistats"][1]["identity"], "");
	ASSERT_TRUE(replay.optionsUpdatePlayerInfo(options));
	EXPECT_EQ(options["multistats"][0]["identity"], base64Encode(keyBytes(hostKey)));
	EXPECT_EQ(options["multistats"][1]["identity"], base64Encode(keyBytes(a.identity)));
	EXPECT_EQ(options["multistats"][2]["identity"], base64Encode(keyBytes(b.identity)));
	EXPECT_EQ(options["multistats"][3]["identity"], "");
	{
		LogCapture log;
		nlohmann::json notAnArray = nlohmann::json::object(), tooLong = nlohmann::json::array();
		for (int i = 0; i < 24; ++i)
			tooLong.push_back(nlohmann::json::object());
		EXPECT_FALSE(updateMultiStatsIdentitiesInJSON(notAnArray, true));
		EXPECT_FALSE(updateMultiStatsIdentitiesInJSON(tooLong, true));
		EXPECT_TRUE(log.contains("Expecting an array"));
		EXPECT_TRUE(log.contains("Array size is too large: 24"));
	}
	// Only from the host.
	LogCapture log;
	readAsClient(2, NET_HOST_VERIFIED_IDENTITIES, revealedToBob, 1);
	EXPECT_TRUE(log.contains("Refused NET_HOST_VERIFIED_IDENTITIES"));
	EXPECT_TRUE(getVerifiedJoinIdentity(1).empty());
}

// A slot's chat flood history belongs to whoever sat there: a joiner starts unmuted, and so does every slot when the
// network core sets its slots up again.
TEST_F(LobbyStats, AJoinerAndNewlySetUpSlotsStartWithoutTheSlotsChatFloodHistory)
{
	host();
	const auto flood = [](uint32_t slot)
	{
		for (int i = 0; i < 8; ++i)
			playerSpamMuteRecordMessage(slot);
		return playerSpamMuteCheck(slot).has_value();
	};
	ASSERT_TRUE(flood(1));
	ASSERT_TRUE(flood(2));
	Joiner a(port);
	joinAs(a, "Alice", 1);
	EXPECT_FALSE(playerSpamMuteCheck(1)) << "the joiner's slot";
	EXPECT_TRUE(playerSpamMuteCheck(2)) << "a slot nobody joined";
	ASSERT_TRUE(flood(0));
	NET_InitPlayers();
	for (uint32_t slot : {0u, 2u})
		EXPECT_FALSE(playerSpamMuteCheck(slot)) << slot;
}

// A newcomer is not muted for its slot's last occupant, gets the hosting default, and an emptied slot may not chat
// and shows nobody's statistics.
TEST_F(LobbyStats, AJoinedSlotTakesTheChatDefaultUnmutedAndAReleasedSlotLosesFreeChatItsMuteAndItsStatistics)
{
	host();
	const bool savedDefault = NETgetHostingChatDefault();
	NETsetHostingChatDefault(true);
	ingame.localChatMute[1] = 1;
	ingame.hostChatPermissions[1] = false;
	Joiner a(port);
	joinAs(a, "Alice", 1);
	EXPECT_EQ(ingame.localChatMute[1], 0);
	EXPECT_TRUE(ingame.hostChatPermissions[1]);
	EXPECT_FALSE(isPlayerMuted(1));
	// Muted here, Alice leaves: whoever takes the slot next is not muted for her (a client's lobby releases the
	// slot of a dropped player the same way).
	setPlayerMuted(1, true);
	PLAYERSTATS alice;
	alice.played = 3;
	alice.identity = a.identity;
	setMultiStats(1, alice, true);
	releaseDroppedSlot(1);
	EXPECT_FALSE(ingame.hostChatPermissions[1]);
	EXPECT_EQ(ingame.localChatMute[1], 0);
	// Her identity and games go with her: a newcomer to the slot has none until he announces his own.
	EXPECT_TRUE(multiStatsOf(1).identity.empty());
	EXPECT_EQ(multiStatsOf(1).played, 0u);
	NETsetHostingChatDefault(savedDefault);
}

// The host's controller hears a joiner's identity set and then verified, before the join itself.
TEST_F(LobbyStats, TheHostsControllerHearsAJoinersIdentitySetAndVerified)
{
	host();
	cmdInterfaceConfigure(CmdInterfaceMode::Stdin, "");
	Joiner a(port);
	testing::internal::CaptureStderr();
	joinAs(a, "Alice", 1);
	const std::string out = testing::internal::GetCapturedStderr();
	cmdInterfaceConfigure(CmdInterfaceMode::Disabled, "");
	const std::string pk = base64Encode(keyBytes(a.identity)), hash = a.identity.publicHashString();
	const std::string ip = NetPlay.players[1].IPtextAddress;
	const size_t set = out.find("VXEVENT: player identity UNVERIFIED: 1 " + pk + " " + hash + " ");
	const size_t verified = out.find("VXEVENT: player identity VERIFIED: 1 " + pk + " " + hash + " " + ip + "\n");
	const size_t joined = out.find("VXEVENT: player join: 1 ");
	ASSERT_NE(set, std::string::npos) << out;
	ASSERT_NE(verified, std::string::npos) << out;
	ASSERT_NE(joined, std::string::npos) << out;
	EXPECT_LT(set, verified);
	EXPECT_LT(verified, joined);
}

// What the host's controller reads, step by step, while a joiner finishes joining and then goes: each event line in
// turn, and the room status right after the events that call for it or once at the end of the frame.
TEST_F(LobbyStats, TheHostsControllerHearsAJoinersStepsEachFollowedByItsRoomStatus)
{
	host();
	Joiner a(port), b(port);
	joinAs(a, "Alice", 1);
	joinAs(b, "Bob", 2);
	const auto fields = [](uint32_t slot, const Joiner &j)
	{
		const std::string name = NetPlay.players[slot].name;
		return base64Encode(keyBytes(j.identity)) + " " + j.identity.publicHashString() + " V " +
		       base64Encode(std::vector<uint8_t>(name.begin(), name.end())) + " " + NetPlay.players[slot].IPtextAddress;
	};
	const auto slotMessage = [](uint8_t type, uint32_t slot)
	{
		MessageWriter w = NETbeginEncodePlain(NETnetQueue(0), type);
		NETuint32_t(w, slot);
		const NetMessage m = w.builder.build();
		return std::vector<uint8_t>(m.payload(), m.payload() + m.payloadSize());
	};
	const std::string status = "__VXROOMSTATUS__";
	const std::string alice = fields(1, a), bob = fields(2, b);
	const struct
	{
		const char *step;
		std::function<void()> act;
		std::vector<std::string> lines; // the start of each line the controller reads, in order
	} steps[] = {
	    {"Alice has loaded",
	     [&]
	     {
		     a.sendFrame(NET_PLAYERRESPONDING, slotMessage(NET_PLAYERRESPONDING, 1));
		     runHostUntil([] { return !ingame.joiningInProgress[1]; });
	     },
	     {"VXEVENT: playerResponding: 1 " + alice + "\n", status}},
	    // A second report of a player no longer joining is no news.
	    {"Alice again",
	     [&]
	     {
		     ingame.dataIntegrityOK[1] = true;
		     a.sendFrame(NET_PLAYERRESPONDING, slotMessage(NET_PLAYERRESPONDING, 1));
		     runHostUntil([] { return !ingame.dataIntegrityOK[1]; });
	     },
	     {}},
	    {"Bob says goodbye",
	     [&]
	     {
		     b.sendFrame(NET_PLAYER_LEAVING, slotMessage(NET_PLAYER_LEAVING, 2));
		     runHostUntil([] { return !NetPlay.players[2].allocated; });
	     },
	     {"VXEVENT: playerLeft: 2 " + std::to_string(gameTime) + " " + bob + "\n", "VXEVENT: readyStatus=RESET\n",
	      status}},
	    // In a running game a lost connection changes nothing else the controller is told of: the room status comes
	    // once, at the end of the frame.
	    {"Alice's connection is lost in the game",
	     [&]
	     {
		     SetGameMode(GS_NORMAL);
		     a.disconnect();
		     runHostUntil([] { return !NetPlay.players[1].allocated; });
		     SetGameMode(GS_TITLE_SCREEN);
	     },
	     {status}},
	};
	cmdInterfaceConfigure(CmdInterfaceMode::Stdin, "");
	for (const auto &s : steps)
	{
		SCOPED_TRACE(s.step);
		testing::internal::CaptureStderr();
		s.act();
		cmdInterfaceFrameUpdate();
		const std::string out = testing::internal::GetCapturedStderr();
		std::vector<std::string> lines;
		for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
		{
			const std::string line = out.substr(at, end + 1 - at);
			if (line.starts_with("VX") || line.starts_with("__VX"))
				lines.push_back(line);
		}
		EXPECT_EQ(lines.size(), s.lines.size()) << out;
		for (size_t i = 0; i < std::min(lines.size(), s.lines.size()); ++i)
			EXPECT_TRUE(lines[i].starts_with(s.lines[i])) << lines[i] << " should start with " << s.lines[i];
	}
	cmdInterfaceConfigure(CmdInterfaceMode::Disabled, "");
}

// A chat line one player sends another only passes through the host: a host watching from a spectator slot tells
// its controller of it as a plain chat line, a host that plays does not, and neither does a line that speaks for a
// slot other than its sender's.
TEST_F(LobbyStats, AHostWatchingFromASpectatorSlotTellsItsControllerOfTheChatItPassesOn)
{
	host();
	Joiner a(port), b(port);
	joinAs(a, "Alice", 1);
	joinAs(b, "Bob", 2);
	const auto toBob = [](uint32_t claimedSender, const char *text)
	{
		MessageWriter w = NETbeginEncodePlain(NETnetQueue(2), NET_TEXTMSG);
		int32_t sender = int32_t(claimedSender);
		bool team = false;
		std::string line = text;
		NETint32_t(w, sender);
		NETbool(w, team);
		NETstring(w, line, 255);
		const NetMessage inner = w.builder.build();
		std::vector<uint8_t> payload{1, 2};
		payload.insert(payload.end(), inner.rawData().begin(), inner.rawData().end());
		return payload;
	};
	const std::string name = NetPlay.players[1].name;
	const std::string told = "VXCHAT: 1 " + base64Encode(keyBytes(a.identity)) + " " +
	                         base64Encode(std::vector<uint8_t>(name.begin(), name.end())) + " " +
	                         base64Encode({'s', 'e', 'c', 'r', 'e', 't'}) + " V " + NetPlay.players[1].IPtextAddress +
	                         "\n";
	const struct
	{
		uint32_t hostWatchesFrom;
		uint32_t claimedSender;
		std::string expected;
	} cases[] = {{NET_FIRST_SPECTATOR_ONLY_SLOT, 1, told}, {0, 1, ""}, {NET_FIRST_SPECTATOR_ONLY_SLOT, 0, ""}};
	cmdInterfaceConfigure(CmdInterfaceMode::Stdin, "");
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "host in " << c.hostWatchesFrom << ", line for " << c.claimedSender);
		realSelectedPlayer = c.hostWatchesFrom;
		testing::internal::CaptureStderr();
		a.sendFrame(NET_SEND_TO_PLAYER, toBob(c.claimedSender, "secret"));
		const size_t passedOn = received(b, NET_SEND_TO_PLAYER, 1).size();
		const std::string out = testing::internal::GetCapturedStderr();
		EXPECT_EQ(passedOn, 1u);
		std::string chat;
		for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
			if (out.compare(at, 7, "VXCHAT:") == 0)
				chat += out.substr(at, end + 1 - at);
		EXPECT_EQ(chat, c.expected) << out;
	}
	realSelectedPlayer = 0;
	cmdInterfaceConfigure(CmdInterfaceMode::Disabled, "");
}
