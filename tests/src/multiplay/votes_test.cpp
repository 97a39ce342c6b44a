// The host's counting of the players' votes (a lobby change, a kick) and its check of a player's data hash: a voter
// speaks only for its own slot and once per kick vote, and a data check that claims another slot or differs kicks.
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/data/datahash.h"
#include "src/multiplay/datacheck.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/votes.h"
#include "tests/src/multiplay/hostlobby_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class HostVotes : public ::testing::Test
{
protected:
	void SetUp() override
	{
		resetHostLobby(8);
		ingame.localJoiningInProgress = true;
		resetAllVotes();
	}
	void TearDown() override
	{
		resetAllVotes();
		NET_InitPlayers(true, true);
		game = MULTIPLAYERGAME();
		ingame = MULTIPLAYERINGAME();
	}
	static void humans(uint32_t count)
	{
		for (uint32_t slot = 0; slot < count; ++slot)
			NetPlay.players[slot].allocated = true;
	}
	// A message as it arrives from the sender on the host: type, 16-bit length, payload.
	static NETQUEUE arrive(uint32_t sender, uint8_t type, const std::vector<uint8_t> &payload)
	{
		std::vector<uint8_t> frame = {type, uint8_t(payload.size() >> 8), uint8_t(payload.size())};
		frame.insert(frame.end(), payload.begin(), payload.end());
		const NETQUEUE queue = NETnetQueue(sender);
		NETqueueInsertRaw(queue, frame.data(), frame.size());
		return queue;
	}
	static bool vote(uint32_t sender, uint8_t claimedSlot, VoteKind kind, bool yes, uint8_t target = 0,
	                 bool allowed = true)
	{
		const NETQUEUE queue = arrive(sender, NET_VOTE, {claimedSlot, uint8_t(kind), uint8_t(yes), target});
		const bool counted = recvVote(queue, allowed);
		NETpopCurrentMessage(queue);
		return counted;
	}
};
} // namespace

TEST_F(HostVotes, AKickVoteCountsEachVoterOnceAndOnlyForItsOwnSlot)
{
	humans(6); // the host and five players; slot 5 is put to the vote
	ASSERT_TRUE(startKickVote(5));
	EXPECT_FALSE(startKickVote(4)) << "one kick vote at a time";
	EXPECT_EQ(openKickVoteTarget(), std::optional<uint32_t>(5));

	const struct
	{
		uint32_t sender;
		uint8_t claimed;
		uint8_t target;
		bool counted;
		bool senderStays;
		const char *what;
	} steps[] = {
	    {1, 1, 5, true, true, "a first yes"},
	    {1, 1, 5, false, true, "the same voter again"},
	    {2, 3, 5, false, false, "a vote for another slot kicks its sender"},
	    {3, 3, 4, false, true, "a vote on a kick nobody asked for"},
	    {5, 5, 5, false, true, "the target votes on itself"},
	};
	for (const auto &step : steps)
	{
		EXPECT_EQ(vote(step.sender, step.claimed, VoteKind::Kick, true, step.target), step.counted) << step.what;
		EXPECT_EQ(NetPlay.players[step.sender].allocated, step.senderStays) << step.what;
		EXPECT_TRUE(NetPlay.players[5].allocated) << step.what;
	}
	// Voters are now 0, 1, 3 and 4 (slot 2 was kicked): the host's and slot 1's yes are two of four, not more than
	// half; a third yes kicks.
	EXPECT_TRUE(vote(3, 3, VoteKind::Kick, true, 5));
	EXPECT_FALSE(NetPlay.players[5].allocated);
	EXPECT_FALSE(openKickVoteTarget().has_value());
}

TEST_F(HostVotes, AKickVoteEndsWhenItCanNoLongerPass)
{
	humans(4);
	ASSERT_TRUE(startKickVote(3));
	EXPECT_TRUE(vote(1, 1, VoteKind::Kick, false, 3));
	EXPECT_TRUE(openKickVoteTarget().has_value()) << "one yes, one no and one open of three";
	EXPECT_TRUE(vote(2, 2, VoteKind::Kick, false, 3));
	EXPECT_FALSE(openKickVoteTarget().has_value());
	EXPECT_TRUE(NetPlay.players[3].allocated);
	EXPECT_TRUE(startKickVote(3)) << "a new vote may start once the last one ended";
	NetPlay.players[3].isSpectator = true;
	EXPECT_FALSE(vote(3, 3, VoteKind::Kick, true, 3)) << "spectators do not vote";
}

TEST_F(HostVotes, TheMapChangesOnlyWithMoreThanHalfOfThePlayers)
{
	const struct
	{
		uint32_t humans;
		std::vector<uint32_t> yesVoters; // clients that vote before the host asks
		bool allowed;
	} cases[] = {
	    {1, {}, true},         {4, {1, 2}, false}, // two of four is not more than half
	    {4, {1, 2, 3}, true},  {2, {1}, false},    // the host's own yes comes only with a vote it started
	    {0, {}, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.humans << " humans, " << c.yesVoters.size() << " votes");
		NET_InitPlayers(true, true);
		resetAllVotes();
		humans(c.humans);
		for (uint32_t voter : c.yesVoters)
			EXPECT_TRUE(vote(voter, uint8_t(voter), VoteKind::LobbyChange, true));
		EXPECT_EQ(canChangeMapOrRandomize(), c.allowed);
		// Every call uses the votes up; a refusal starts a new vote in which the host has said yes.
		EXPECT_EQ(getLobbyChangeVoteTotal(), c.allowed ? 0u : 1u);
	}
	// With the host's yes from the refused call, slot 1's yes makes two of two.
	NET_InitPlayers(true, true);
	resetAllVotes();
	humans(2);
	EXPECT_FALSE(canChangeMapOrRandomize());
	EXPECT_TRUE(vote(1, 1, VoteKind::LobbyChange, true));
	EXPECT_FALSE(vote(1, 1, VoteKind::LobbyChange, true)) << "a second yes changes nothing";
	EXPECT_TRUE(canChangeMapOrRandomize());
	// A vote outside the lobby, and a leaving player's no, take nothing away or add nothing.
	EXPECT_FALSE(vote(1, 1, VoteKind::LobbyChange, true, 0, false));
	EXPECT_EQ(getLobbyChangeVoteTotal(), 0u);
}

TEST_F(HostVotes, ADataCheckPassesOnlyWithTheHostsHashFromTheSlotItself)
{
	humans(3);
	for (uint32_t slot = 0; slot < DATA_MAXDATA; ++slot)
		DataHash[slot] = 0x01020304u * (slot + 1);
	// The host keeps its hash of the moment its data was loaded; its own player's script adds to it later.
	sendDataCheck();
	const std::vector<uint32_t> loaded(std::begin(DataHash), std::end(DataHash));
	DataHash[DATA_SCRIPT] ^= 0xFFu;
	const struct
	{
		uint32_t sender;
		uint8_t claimed;
		int changedSlot; // -1: the host's hash
		bool passes;
		bool senderStays;
	} cases[] = {
	    {1, 1, -1, true, true},
	    {2, 1, -1, false, false}, // claims slot 1
	    {1, 1, DATA_SCRIPT, false, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "sender " << c.sender << " claims " << int(c.claimed) << ", changed slot "
		                                << c.changedSlot);
		humans(3);
		ingame.dataIntegrityOK.fill(false);
		std::vector<uint8_t> payload = {c.claimed};
		for (int slot = 0; slot < DATA_MAXDATA; ++slot)
		{
			uint8_t bytes[5];
			const uint32_t hash = loaded[size_t(slot)] + (slot == c.changedSlot ? 1 : 0);
			payload.insert(payload.end(), bytes, bytes + NETencodeVarUint32(hash, bytes));
		}
		const NETQUEUE queue = arrive(c.sender, NET_DATA_CHECK, payload);
		EXPECT_EQ(recvDataCheck(queue), c.passes);
		NETpopCurrentMessage(queue);
		EXPECT_EQ(ingame.dataIntegrityOK[c.claimed], c.passes);
		EXPECT_EQ(NetPlay.players[c.sender].allocated, c.senderStays);
	}
	// A cut message is refused without kicking anybody.
	humans(3);
	const NETQUEUE cut = arrive(1, NET_DATA_CHECK, {1, 4, 3});
	EXPECT_FALSE(recvDataCheck(cut));
	NETpopCurrentMessage(cut);
	EXPECT_TRUE(NetPlay.players[1].allocated);
}
