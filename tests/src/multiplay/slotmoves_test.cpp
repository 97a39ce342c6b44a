// Moves between player and spectator slots as the lobby sees them: whose request to play is remembered and where
// it goes, a client's side of the host's exchange of two slots, and what chat lines keep of a player who left.
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/slotmoves.h"
#include "src/objects/gamemode.h"
#include "src/multiplay/roommessages.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
class SlotMoves : public ::testing::Test
{
protected:
	void SetUp() override
	{
		NET_InitPlayers(true, true);
		NetPlay.hostPlayer = 0;
		game = MULTIPLAYERGAME();
		game.maxPlayers = 4;
		ingame = MULTIPLAYERINGAME();
		ingame.localJoiningInProgress = true;
		resetSlotMoveRequests();
		// No local profile name: taking a new slot then reads no profile, and there is no file system here.
		sPlayer[0] = '\0';
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			NETcreateQueue(NETnetQueue(slot));
		seat(0, false);
		seat(1, false);
		seat(13, true);
	}
	void TearDown() override
	{
		resetSlotMoveRequests();
		NET_InitPlayers(true, true);
		NetPlay.isHost = true;
		selectedPlayer = realSelectedPlayer = 0;
		ingame = MULTIPLAYERINGAME();
		clearMultiStats();
	}
	static void seat(uint32_t slot, bool spectator)
	{
		NetPlay.players[slot].allocated = true;
		NetPlay.players[slot].isSpectator = spectator;
		NetPlay.players[slot].difficulty = AIDifficulty::HUMAN;
	}
	static void beClient(uint32_t slot)
	{
		NetPlay.isHost = false;
		selectedPlayer = realSelectedPlayer = slot;
	}
	// The first message queued for a slot's connection: its type and its two values; the queue is emptied.
	static std::pair<uint8_t, std::vector<uint32_t>> firstSent(uint32_t slot)
	{
		NetQueue *queue = NETsendQueue(NETnetQueue(slot));
		if (!queue || !queue->haveMessageForNet())
			return {0, {}};
		const NetMessage message = queue->getMessageForNet();
		while (queue->haveMessageForNet())
			queue->popMessageForNet();
		MessageReader r(NETnetQueue(slot), message.payload(), message.payloadSize());
		uint32_t first = 0;
		NETuint32_t(r, first);
		std::vector<uint32_t> values{first};
		if (message.type() == NET_PLAYER_SLOTTYPE_REQUEST)
		{
			bool spectator = false;
			NETbool(r, spectator);
			values.push_back(spectator);
		}
		else
		{
			uint32_t second = 0;
			NETuint32_t(r, second);
			values.push_back(second);
		}
		return {message.type(), values};
	}
	// The host's exchange of two slots as it arrives on a client.
	static NETQUEUE swapFrom(uint32_t sender, uint32_t a, uint32_t b)
	{
		MessageWriter w = NETbeginEncodePlain(NETnetQueue(0), NET_PLAYER_SWAP_INDEX);
		NETuint32_t(w, a);
		NETuint32_t(w, b);
		const NetMessage m = w.builder.build();
		const NETQUEUE queue = NETnetQueue(sender);
		NETqueueInsertRaw(queue, m.rawData().data(), m.rawData().size());
		return queue;
	}
};
} // namespace

TEST_F(SlotMoves, ARequestToPlayIsRememberedByItsSenderAndGoesToTheOtherSide)
{
	const struct
	{
		bool host;
		uint32_t slot;
		bool wantSpectator;
		uint32_t sentTo;
		bool hostRemembers, clientRemembers;
	} cases[] = {
	    {true, 13, false, 13, true, false}, // the host asks a spectator to play
	    {true, 1, true, 1, false, false},   // the host asks a player to spectate
	    {true, 13, true, 13, false, false}, // the host tells a spectator to stay one
	    {false, 13, false, 0, false, true}, // a spectator asks the host to play
	    {false, 1, true, 0, false, false},  // a player asks to spectate
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "host " << c.host << ", slot " << c.slot << ", spectate "
		                                << c.wantSpectator);
		resetSlotMoveRequests();
		NetPlay.isHost = c.host;
		selectedPlayer = realSelectedPlayer = c.host ? 0 : c.slot;
		SendPlayerSlotTypeRequest(c.slot, c.wantSpectator);
		EXPECT_EQ(firstSent(c.sentTo),
		          std::make_pair(uint8_t(NET_PLAYER_SLOTTYPE_REQUEST), std::vector<uint32_t>{c.slot, c.wantSpectator}));
		EXPECT_EQ(hostRequestedMoveToPlayer(c.slot), c.hostRemembers);
		EXPECT_EQ(requestedMoveToPlayers(), c.clientRemembers);
	}
	// The host forgets its request when the spectator leaves.
	NetPlay.isHost = true;
	SendPlayerSlotTypeRequest(13, false);
	multiClearHostRequestMoveToPlayer(13);
	EXPECT_FALSE(hostRequestedMoveToPlayer(13));
}

// The host's request to play is answered by the spectator's next slot-type message whatever it says: declined, or
// ignored while the spectators are locked. Left pending, it would count as the host's consent to that spectator's
// own later request to play.
TEST_F(SlotMoves, TheHostForgetsItsRequestToPlayOnceTheSpectatorAnswers)
{
	const struct
	{
		const char *what;
		bool spectatorsLocked, answerSpectate;
	} cases[] = {{"declined", false, true}, {"ignored while locked", true, false}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		resetSlotMoveRequests();
		NetPlay.isHost = true;
		selectedPlayer = realSelectedPlayer = 0;
		SendPlayerSlotTypeRequest(13, false);
		firstSent(13);
		ASSERT_TRUE(hostRequestedMoveToPlayer(13));
		currentLockedOptions().spectators = c.spectatorsLocked;
		MessageWriter w = NETbeginEncodePlain(NETnetQueue(0), NET_PLAYER_SLOTTYPE_REQUEST);
		uint32_t slot = 13;
		bool spectate = c.answerSpectate;
		NETuint32_t(w, slot);
		NETbool(w, spectate);
		const NetMessage m = w.builder.build();
		const NETQUEUE queue = NETnetQueue(13);
		NETqueueInsertRaw(queue, m.rawData().data(), m.rawData().size());
		recvPlayerSlotTypeRequest(queue);
		currentLockedOptions().spectators = false;
		EXPECT_FALSE(hostRequestedMoveToPlayer(13));
		EXPECT_TRUE(NetPlay.players[13].isSpectator);
	}
}

TEST_F(SlotMoves, AClientSwitchesSlotsOnlyWhenTheHostExchangesItsOwn)
{
	beClient(13);
	VxMultiplayerOptionsTitleUI lobby(nullptr);
	PLAYERSTATS mine;
	mine.wins = 7;
	setMultiStats(13, mine, true);
	// Refused exchanges change nothing: from another player, naming the host, no slot or one slot twice, or once the
	// game runs.
	const struct
	{
		uint32_t sender, a, b;
		bool inLobby;
	} refused[] = {{1, 13, 2, true}, {0, 13, 0, true}, {0, 23, 13, true}, {0, 13, 13, true}, {0, 13, 2, false}};
	for (const auto &c : refused)
	{
		SCOPED_TRACE(testing::Message() << c.sender << ": " << c.a << " <-> " << c.b);
		ingame.localJoiningInProgress = c.inLobby;
		bool handled = true;
		const NETQUEUE queue = swapFrom(c.sender, c.a, c.b);
		EXPECT_EQ(recvPlayerSwapIndex(lobby, queue, handled), 0);
		NETpopCurrentMessage(queue);
		EXPECT_FALSE(handled);
		EXPECT_EQ(selectedPlayer, 13u);
		EXPECT_TRUE(NetPlay.players[13].allocated);
	}
	ingame.localJoiningInProgress = true;

	// Two other slots exchange: only their records and statistics move here.
	PLAYERSTATS other;
	other.wins = 3;
	setMultiStats(1, other, true);
	bool handled = false;
	NETQUEUE queue = swapFrom(0, 1, 14);
	EXPECT_EQ(recvPlayerSwapIndex(lobby, queue, handled), 0);
	NETpopCurrentMessage(queue);
	EXPECT_TRUE(handled);
	EXPECT_EQ(multiStatsOf(14).wins, 3u);
	EXPECT_FALSE(NetPlay.players[1].allocated) << "until the host's records arrive";
	EXPECT_EQ(firstSent(0).first, 0) << "nothing to confirm";

	// Our own move, asked for: we take the new slot with our statistics and confirm it to the host.
	SendPlayerSlotTypeRequest(13, false);
	firstSent(0);
	queue = swapFrom(0, 13, 2);
	EXPECT_EQ(recvPlayerSwapIndex(lobby, queue, handled), 0);
	NETpopCurrentMessage(queue);
	EXPECT_TRUE(handled);
	EXPECT_EQ(selectedPlayer, 2u);
	EXPECT_EQ(realSelectedPlayer, 2u);
	EXPECT_TRUE(NetPlay.players[2].allocated);
	EXPECT_EQ(multiStatsOf(2).wins, 7u);
	EXPECT_FALSE(requestedMoveToPlayers());
	EXPECT_EQ(firstSent(0), std::make_pair(uint8_t(NET_PLAYER_SWAP_INDEX_ACK), std::vector<uint32_t>{13, 2}));
}

// A player who leaves takes his chat lines' name with him: they keep showing him after the next joiner takes the
// slot, in the lobby and during a game alike.
TEST_F(SlotMoves, ChatLinesOfAPlayerWhoLeftKeepHisNameWhenTheSlotIsTakenAgain)
{
	for (const int mode : {GS_TITLE_SCREEN, GS_NORMAL})
	{
		SCOPED_TRACE(mode);
		SetGameMode(mode);
		seat(1, false);
		NetPlay.players[1].setName("Ana");
		const RoomMessage line = RoomMessage::makePlayer(1, "gg");
		if (mode == GS_NORMAL)
			MultiPlayerLeave(1);
		else
			releaseDroppedSlot(1);
		seat(1, false);
		NetPlay.players[1].setName("Bo");
		ASSERT_TRUE(line.sender);
		EXPECT_EQ(line.sender->player().name, std::string("Ana"));
		EXPECT_TRUE(line.sender->isDetached()) << "the line's menu offers no mute for a player who left";
		EXPECT_EQ(RoomMessage::makePlayer(1, "hi").sender->player().name, std::string("Bo"));
	}
	SetGameMode(GS_TITLE_SCREEN);
}
