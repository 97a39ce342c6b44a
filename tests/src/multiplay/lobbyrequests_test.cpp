// The host's handling of slot requests in the lobby: who may ask for which slot, colour and position swaps, teams
// only in the team alliance modes, and when players may be ready.
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/baseobject.h"
#include "tests/framework/log_capture.h"
#include "tests/src/multiplay/hostlobby_fixture.h"

#include <gtest/gtest.h>

namespace
{
class LobbyRequests : public ::testing::Test
{
protected:
	void SetUp() override
	{
		resetHostLobby(4);
		game.alliance = ALLIANCES_TEAMS;
		for (uint32_t slot = 0; slot < 4; ++slot)
		{
			NetPlay.players[slot].position = static_cast<int32_t>(slot);
			NetPlay.players[slot].team = static_cast<int32_t>(slot);
			NetPlay.players[slot].ai = AI_OPEN;
			setPlayerColour(slot, slot);
		}
		human(0);
		human(1);
		NetPlay.players[2].ai = 0; // a computer player
	}
	void TearDown() override
	{
		// The lobby's network closes, as after every lobby: the refusals it counted against its slots go with it.
		NETclose();
		NET_InitPlayers(true, true);
		NetPlay.isHost = true;
		game = MULTIPLAYERGAME();
	}
	static void human(uint32_t slot)
	{
		NetPlay.players[slot].allocated = true;
		NetPlay.players[slot].difficulty = AIDifficulty::HUMAN;
	}
	// A two-byte request as it arrives from the sender on the host.
	static NETQUEUE request(uint32_t sender, uint8_t type, uint8_t player, uint8_t value)
	{
		const uint8_t frame[] = {type, 0, 2, player, value};
		const NETQUEUE queue = NETnetQueue(sender);
		NETqueueInsertRaw(queue, frame, sizeof(frame));
		return queue;
	}
	template <typename F> static bool handle(NETQUEUE queue, F &&receiver)
	{
		const bool result = receiver(queue);
		NETpopCurrentMessage(queue);
		return result;
	}
};
} // namespace

TEST_F(LobbyRequests, ColoursSwapWithComputersAndOnlyTheHostTakesAHumansColour)
{
	// Player 1 wants the computer's colour: the two swap.
	EXPECT_TRUE(handle(request(1, NET_COLOURREQUEST, 1, 2), recvColourRequest));
	EXPECT_EQ(playerColourIndex(1), 2u);
	EXPECT_EQ(playerColourIndex(2), 1u);
	// Player 1 wants the host's colour: refused; the host takes player 1's: allowed.
	EXPECT_FALSE(handle(request(1, NET_COLOURREQUEST, 1, 0), recvColourRequest));
	EXPECT_EQ(playerColourIndex(1), 2u);
	EXPECT_TRUE(changeColour(0, 2, 0));
	EXPECT_EQ(playerColourIndex(0), 2u);
	EXPECT_EQ(playerColourIndex(1), 0u);
	EXPECT_FALSE(changeColour(0, 10, 0)) << "colours stop at 9";
}

TEST_F(LobbyRequests, APositionSwapWithAComputerExchangesTeamsAndUnreadiesAJoiningHuman)
{
	NetPlay.players[1].ready = true;
	ingame.joiningInProgress[1] = true;
	EXPECT_TRUE(handle(request(1, NET_POSITIONREQUEST, 1, 2), recvPositionRequest));
	EXPECT_EQ(NetPlay.players[1].position, 2);
	EXPECT_EQ(NetPlay.players[2].position, 1);
	EXPECT_EQ(NetPlay.players[1].team, 2);
	EXPECT_EQ(NetPlay.players[2].team, 1);
	EXPECT_FALSE(NetPlay.players[1].ready);
	// A human's position is the host's or an admin's to take.
	EXPECT_FALSE(handle(request(1, NET_POSITIONREQUEST, 1, 0), recvPositionRequest));
	NetPlay.players[1].isAdmin = true;
	EXPECT_TRUE(handle(request(1, NET_POSITIONREQUEST, 1, 0), recvPositionRequest));
	EXPECT_EQ(NetPlay.players[0].position, 2);
}

TEST_F(LobbyRequests, TeamsChangeOnlyInTeamModesAndNotWhenLocked)
{
	game.alliance = ALLIANCES;
	EXPECT_FALSE(handle(request(1, NET_TEAMREQUEST, 1, 3), recvTeamRequest));
	EXPECT_EQ(NetPlay.players[1].team, 1);
	game.alliance = ALLIANCES_TEAMS;
	EXPECT_TRUE(handle(request(1, NET_TEAMREQUEST, 1, 3), recvTeamRequest));
	EXPECT_EQ(NetPlay.players[1].team, 3);
	EXPECT_FALSE(handle(request(1, NET_TEAMREQUEST, 1, 3), recvTeamRequest)) << "the same team changes nothing";
	currentLockedOptions().teams = true;
	EXPECT_FALSE(handle(request(1, NET_TEAMREQUEST, 1, 0), recvTeamRequest));
	EXPECT_EQ(NetPlay.players[1].team, 3);
}

// A peer may ask only for its own slot: a request for another human's slot kicks the sender and changes nothing.
TEST_F(LobbyRequests, ARequestForAnotherSlotKicksTheSender)
{
	human(3);
	const struct
	{
		uint8_t type;
		uint8_t value;
	} cases[] = {{NET_COLOURREQUEST, 5}, {NET_TEAMREQUEST, 0}, {NET_POSITIONREQUEST, 0}, {NET_FACTIONREQUEST, 1}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(NETmessageTypeName(c.type));
		human(1);
		const auto before = NetPlay.players[3];
		const NETQUEUE queue = request(1, c.type, 3, c.value);
		switch (c.type)
		{
		case NET_COLOURREQUEST:
			handle(queue, recvColourRequest);
			break;
		case NET_TEAMREQUEST:
			handle(queue, recvTeamRequest);
			break;
		case NET_POSITIONREQUEST:
			handle(queue, recvPositionRequest);
			break;
		default:
			handle(queue, recvFactionRequest);
			break;
		}
		EXPECT_FALSE(NetPlay.players[1].allocated) << "the sender is kicked";
		EXPECT_EQ(NetPlay.players[3].team, before.team);
		EXPECT_EQ(NetPlay.players[3].position, before.position);
		EXPECT_EQ(NetPlay.players[3].faction, before.faction);
	}
	EXPECT_EQ(playerColourIndex(3), 3u);
}

TEST_F(LobbyRequests, PlayersMayBeReadyOnlyWithTwoSides)
{
	NetPlay.players[2].ai = AI_OPEN;
	NetPlay.players[0].team = NetPlay.players[1].team = 1;
	EXPECT_FALSE(playersCanCheckReady());
	NetPlay.players[1].team = 0;
	EXPECT_TRUE(playersCanCheckReady());
	EXPECT_FALSE(playersShouldCheckReadyNow()) << "slots 2 and 3 are still open";
	NetPlay.players[2].ai = NetPlay.players[3].ai = 0;
	EXPECT_TRUE(playersShouldCheckReadyNow());
	currentLockedOptions().readybeforefull = true;
	NetPlay.players[3].ai = AI_OPEN;
	EXPECT_FALSE(playersCanCheckReady());

	// The ready flag of a slot whose ping is still unknown marks the ping as answered.
	ingame.pingTimes[1] = PING_UNKNOWN_MS;
	EXPECT_TRUE(setReadyStatus(1, true));
	EXPECT_EQ(ingame.pingTimes[1], 1u);
	EXPECT_FALSE(setReadyStatus(1, true));
}

TEST_F(LobbyRequests, APlayerLeavingAFullRoomStopsTheNotReadyTime)
{
	NetPlay.players[3].ai = 0;
	ASSERT_TRUE(playersShouldCheckReadyNow());
	handlePossiblePlayersShouldCheckReadyChange(false);
	ASSERT_TRUE(ingame.lastNotReadyTimes[0].has_value()) << "the full room expects ready";
	ingame.secondsNotReady[0] = 30;
	installMultiplayerNetHooks();

	NETplayerDropped(1);

	ASSERT_FALSE(NetPlay.players[1].allocated);
	EXPECT_FALSE(playersShouldCheckReadyNow()) << "the seat left is open";
	EXPECT_EQ(ingame.secondsNotReady[0], 0) << "outside the simple lobby the waiting time is forgotten";
	EXPECT_FALSE(ingame.lastNotReadyTimes[0].has_value());
}

TEST_F(LobbyRequests, OnlyTheHostsOrAnAdminsChangeOfAnotherHumansSlotIsAnnounced)
{
	// Slot 0 is the host, 1 a human, 2 a computer player, 3 open.
	const struct
	{
		unsigned target, responsible;
		bool responsibleIsAdmin, announced;
	} cases[] = {{1, 0, false, true},   {2, 0, false, false}, {3, 0, false, false}, {0, 0, false, false},
	             {0, 1, false, false},  {0, 1, true, true},   {1, 1, true, false},  {2, 1, true, false},
	             {23, 0, false, false}, {1, 23, false, false}};
	for (const auto &c : cases)
	{
		NetPlay.players[1].isAdmin = c.responsibleIsAdmin;
		EXPECT_EQ(shouldInformOfAdminAction(c.target, c.responsible), c.announced)
		    << c.target << " by " << c.responsible << (c.responsibleIsAdmin ? " (admin)" : "");
	}
}

TEST_F(LobbyRequests, ColoursLiveInTheSlotsSpectatorSlotsShareOneAndSwapsGoBothWays)
{
	EXPECT_TRUE(setPlayerColour(3, 7));
	EXPECT_EQ(NetPlay.players[3].colour, 7) << "the slot's own record holds the colour";
	EXPECT_FALSE(setPlayerColour(3, 16)) << "16 team colours";
	EXPECT_EQ(playerColourIndex(3), 7u);
	EXPECT_TRUE(setPlayerColour(12, 5));
	EXPECT_EQ(NetPlay.players[12].colour, 11) << "every spectator slot shows colour 11";
	EXPECT_EQ(playerColourIndex(12), 0u) << "drawing asks only for the player slots";

	swapPlayerColours(2, 3);
	EXPECT_EQ(playerColourIndex(2), 7u);
	EXPECT_EQ(playerColourIndex(3), 2u);
	swapPlayerColours(2, 3);
	EXPECT_EQ(playerColourIndex(2), 2u);
	EXPECT_EQ(playerColourIndex(3), 7u);
	{
		const LogCapture log;
		swapPlayerColours(2, 11);
		EXPECT_TRUE(log.contains("must be < MAX_PLAYERS"));
	}
	EXPECT_EQ(playerColourIndex(2), 2u);
}

TEST_F(LobbyRequests, TheSoleTeamOfTheOccupiedSlotsLeavesOutTheExcludedOne)
{
	// Slots 0 and 1 are human, 2 a computer, 3 open.
	NetPlay.players[0].team = NetPlay.players[1].team = NetPlay.players[2].team = 1;
	EXPECT_EQ(soleTeamExcept(unsigned(-1)), 1);
	NetPlay.players[2].team = 0;
	EXPECT_EQ(soleTeamExcept(unsigned(-1)), -1);
	EXPECT_EQ(soleTeamExcept(2), 1);
	// Sides are compared as the smallest against the largest, the largest starting at 0: slots that share a team
	// below 0 share no side.
	NetPlay.players[0].team = NetPlay.players[1].team = NetPlay.players[2].team = -2;
	EXPECT_EQ(soleTeamExcept(unsigned(-1)), -1);
	game.alliance = NO_ALLIANCES;
	NetPlay.players[0].allocated = NetPlay.players[1].allocated = false;
	NetPlay.players[0].ai = NetPlay.players[1].ai = AI_OPEN;
	EXPECT_EQ(soleTeamExcept(unsigned(-1)), 2) << "one occupied slot is its own side";
	EXPECT_EQ(soleTeamExcept(2), MAX_PLAYERS) << "no occupied slot";
}

// A request cut short after its slot number is refused whole: the missing value is not taken as 0 (which an admin
// could otherwise have applied to another player's team, colour or position).
TEST_F(LobbyRequests, ARequestCutShortChangesNothing)
{
	human(3);
	NetPlay.players[1].isAdmin = true;
	using Receiver = bool (*)(NETQUEUE);
	const struct
	{
		uint8_t type;
		Receiver receive;
	} cases[] = {{NET_COLOURREQUEST, recvColourRequest},
	             {NET_TEAMREQUEST, recvTeamRequest},
	             {NET_POSITIONREQUEST, recvPositionRequest},
	             {NET_FACTIONREQUEST, recvFactionRequest}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(NETmessageTypeName(c.type));
		const uint8_t frame[] = {c.type, 0, 1, 3};
		const NETQUEUE queue = NETnetQueue(1);
		ASSERT_TRUE(NETqueueInsertRaw(queue, frame, sizeof(frame)));
		EXPECT_FALSE(handle(queue, c.receive));
		EXPECT_EQ(NetPlay.players[3].team, 3);
		EXPECT_EQ(NetPlay.players[3].position, 3);
		EXPECT_EQ(playerColourIndex(3), 3u);
		EXPECT_TRUE(NetPlay.players[1].allocated) << "an admin's broken request only logs";
	}
}

// A start position the map does not have is refused like any value out of range (on a map for four, position 9
// would be swapped with the closed slot 9 and leave whoever takes the seat next without a start), and every
// refused request counts against its sender, so that one who keeps sending them is dropped.
TEST_F(LobbyRequests, PositionsOffTheMapAndOtherRefusedRequestsCountAgainstTheSender)
{
	const struct
	{
		uint8_t type;
		uint8_t player, value;
		bool (*receive)(NETQUEUE);
	} cases[] = {
	    {NET_POSITIONREQUEST, 1, 4, recvPositionRequest},   {NET_POSITIONREQUEST, 1, 9, recvPositionRequest},
	    {NET_POSITIONREQUEST, 1, 10, recvPositionRequest},  {NET_POSITIONREQUEST, 1, 11, recvPositionRequest},
	    {NET_TEAMREQUEST, 1, 11, recvTeamRequest},          {NET_TEAMREQUEST, 11, 1, recvTeamRequest},
	    {NET_TEAMREQUEST, 1, 1, recvTeamRequest},           {NET_COLOURREQUEST, 11, 1, recvColourRequest},
	    {NET_COLOURREQUEST, 1, 0, recvColourRequest},       {NET_FACTIONREQUEST, 11, 1, recvFactionRequest},
	    {NET_FACTIONREQUEST, 1, 0, recvFactionRequest},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(std::string(NETmessageTypeName(c.type)) + " " + std::to_string(c.player) + " " +
		             std::to_string(c.value));
		const uint32_t before = NETgetInvalidClaims(1);
		EXPECT_FALSE(handle(request(1, c.type, c.player, c.value), c.receive));
		EXPECT_EQ(NETgetInvalidClaims(1), before + 1);
		EXPECT_EQ(NetPlay.players[1].position, 1);
		EXPECT_EQ(NetPlay.players[9].position, 9);
		EXPECT_EQ(NetPlay.players[1].team, 1);
	}
	// The host's own choosers cannot set one either; a position on the map still swaps.
	EXPECT_FALSE(changePosition(1, 5, 0));
	const uint32_t before = NETgetInvalidClaims(1);
	EXPECT_TRUE(handle(request(1, NET_POSITIONREQUEST, 1, 3), recvPositionRequest));
	EXPECT_EQ(NetPlay.players[1].position, 3);
	EXPECT_EQ(NETgetInvalidClaims(1), before) << "an accepted request is not counted";
}
