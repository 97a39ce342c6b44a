// Quick chat between machines: the copies a message makes, and which arriving copies are shown or refused.
#include "../multiplay/gamequeue_fixture.h"
#include "tests/framework/log_capture.h"

#include "lib/netplay/netmessage.h"
#include "src/comms/console.h"
#include "src/comms/chatspam.h"
#include "src/comms/quickchat.h"
#include "src/main/gamemode.h"

#include <vector>

class QuickChat : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		for (const PLAYER &player : NetPlay.players)
		{
			computerPlayers.emplace_back(player.ai, player.difficulty);
		}
		SetGameMode(GS_TITLE_SCREEN); // in the lobby
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			playerSpamMuteReset(slot);
			NETcreateQueue(NETnetQueue(slot));
		}
		debug_enable_switch("console");
		initConsoleMessages();
	}
	void TearDown() override
	{
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			playerSpamMuteReset(slot);
		}
		SetGameMode(GS_TITLE_SCREEN);
		game.alliance = NO_ALLIANCES;
		NET_InitPlayers(true, true);
		for (uint32_t slot = 0; slot < computerPlayers.size(); ++slot)
		{
			// A slot's computer player is not reset with the rest of the slot.
			NetPlay.players[slot].ai = computerPlayers[slot].first;
			NetPlay.players[slot].difficulty = computerPlayers[slot].second;
		}
		LocalGame::TearDown();
	}
	std::vector<std::pair<int8_t, AIDifficulty>> computerPlayers;
	LogCapture log;

	size_t linesWith(const std::string &fragment) const
	{
		size_t n = 0;
		for (const auto &line : log.lines)
		{
			n += line.part == LOG_CONSOLE && line.text.find(fragment) != std::string::npos ? 1 : 0;
		}
		return n;
	}

	// The copies waiting to be sent to a slot, each as its payload.
	static std::vector<std::vector<uint8_t>> copiesFor(uint32_t slot)
	{
		std::vector<std::vector<uint8_t>> copies;
		NetQueue *q = NETsendQueue(NETnetQueue(slot));
		while (q && q->haveMessageForNet())
		{
			const NetMessage &m = q->getMessageForNet();
			if (m.type() == NET_QUICK_CHAT_MSG)
			{
				copies.emplace_back(m.payload(), m.payload() + m.payloadSize());
			}
			q->popMessageForNet();
		}
		return copies;
	}

	// A copy as it arrives from a slot; every field here fits one byte of the variable-length coding.
	bool arrive(uint32_t from, const std::vector<uint8_t> &payload)
	{
		std::vector<uint8_t> frame = {NET_QUICK_CHAT_MSG, static_cast<uint8_t>(payload.size() >> 8),
		                              static_cast<uint8_t>(payload.size() & 0xFF)};
		frame.insert(frame.end(), payload.begin(), payload.end());
		const NETQUEUE queue = NETnetQueue(from);
		NETqueueInsertRaw(queue, frame.data(), frame.size());
		const bool accepted = recvQuickChat(queue);
		NETpopCurrentMessage(queue);
		return accepted;
	}
};

TEST_F(QuickChat, EveryOtherHumanGetsOneCopyAndTheSenderSeesItOnce)
{
	for (uint32_t slot : {1u, 2u, 3u})
	{
		NetPlay.players[slot].allocated = true;
	}
	NetPlay.players[5].ai = 0; // a computer slot is never a recipient in the lobby
	NetPlay.players[5].difficulty = AIDifficulty::MEDIUM;
	sendQuickChat(VxQuickChatMessage::REACTIONS_WELL_PLAYED, 0, VxQuickChatTargeting::targetAll());
	for (uint32_t slot : {1u, 2u, 3u})
	{
		// sender, recipient, message, all, human teammates, computer teammates, no chosen players
		EXPECT_EQ(copiesFor(slot), (std::vector<std::vector<uint8_t>>{{0, uint8_t(slot), 19, 1, 0, 0, 0}})) << slot;
	}
	EXPECT_TRUE(copiesFor(5).empty());
	EXPECT_EQ(linesWith("Well-played"), 1u);

	// Eight player messages within the flood window are sent, the ninth is held back; a notice of the game
	// itself is not.
	for (int i = 0; i < 7; ++i)
	{
		sendQuickChat(VxQuickChatMessage::REACTIONS_YES, 0, VxQuickChatTargeting::targetAll());
	}
	for (uint32_t slot : {1u, 2u, 3u})
	{
		EXPECT_EQ(copiesFor(slot).size(), 7u) << slot;
	}
	sendQuickChat(VxQuickChatMessage::REACTIONS_NO, 0, VxQuickChatTargeting::targetAll());
	EXPECT_TRUE(copiesFor(1).empty());
	EXPECT_TRUE(log.contains("You have sent too many messages in the last few seconds."));
	sendQuickChat(VxQuickChatMessage::INTERNAL_LOBBY_NOTICE_MAP_DOWNLOADED, 0, VxQuickChatTargeting::targetAll());
	for (uint32_t slot : {1u, 2u, 3u})
	{
		EXPECT_EQ(copiesFor(slot).size(), 1u) << slot;
	}

	// A message to nobody but the sender reaches nobody; the lobby still echoes it.
	playerSpamMuteReset(0);
	VxQuickChatTargeting self;
	self.specificPlayers = {0};
	sendQuickChat(VxQuickChatMessage::REACTIONS_MAYBE, 0, self);
	for (uint32_t slot : {1u, 2u, 3u})
	{
		EXPECT_TRUE(copiesFor(slot).empty());
	}
	EXPECT_EQ(linesWith("Maybe"), 1u);

	// Data and message must match; nothing is sent otherwise.
	sendQuickChat(VxQuickChatMessage::REACTIONS_YES, 0, VxQuickChatTargeting::targetAll(), VxQuickChatMessageData{});
	sendQuickChat(VxQuickChatMessage::INTERNAL_ADMIN_ACTION_NOTICE, 0, VxQuickChatTargeting::targetAll());
	EXPECT_TRUE(copiesFor(1).empty());
	EXPECT_TRUE(log.contains("Message [12] unexpectedly has message data"));
	EXPECT_TRUE(log.contains("Message [59] unexpectedly lacks message data"));
}

TEST_F(QuickChat, ArrivingCopiesAreCheckedBeforeTheyAreShown)
{
	NetPlay.players[2].allocated = true;
	NetPlay.players[4].allocated = true;
	struct Case
	{
		const char *what;
		uint32_t from;
		std::vector<uint8_t> payload;
		bool accepted;
	};
	const Case cases[] = {
	    {"a copy from the sender's own machine", 2, {2, 0, 12, 1, 0, 0, 0}, true},
	    {"chosen players 23 and 40 are dropped, a count past the end is not read",
	     2,
	     {2, 0, 13, 0, 0, 0, 9, 23, 40},
	     true},
	    {"a sender run by another machine", 2, {1, 0, 12, 1, 0, 0, 0}, false},
	    {"a message number past the catalogue", 2, {2, 0, 61, 1, 0, 0, 0}, false},
	    {"a recipient this machine does not run", 2, {2, 4, 12, 1, 0, 0, 0}, false},
	    {"a slot number past the slots", 2, {30, 0, 12, 1, 0, 0, 0}, false},
	    {"a notice with data from a machine that is not the host", 2, {2, 0, 59, 1, 0, 0, 0, 1, 2, 0}, false},
	    {"a copy cut short", 2, {2, 0}, false},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(arrive(c.from, c.payload), c.accepted) << c.what;
	}
	EXPECT_TRUE(log.contains("Yes"));
	EXPECT_TRUE(log.contains("No"));
}

TEST_F(QuickChat, AudienceTextsNameTheChosenPlayers)
{
	SetGameMode(GS_NORMAL);
	game.alliance = ALLIANCES_TEAMS;
	NetPlay.players[1].allocated = true; // a human teammate
	NetPlay.players[2].ai = 0;           // and a computer teammate
	NetPlay.players[2].difficulty = AIDifficulty::MEDIUM;
	for (uint32_t slot : {1u, 2u, 3u})
	{
		NetPlay.players[slot].setName(("P" + std::to_string(slot)).c_str());
	}
	for (uint32_t slot : {0u, 1u, 2u})
	{
		NetPlay.players[slot].team = 0;
	}
	NetPlay.players[3].team = 1;
	VxQuickChatTargeting chosen;
	chosen.specificPlayers = {1, 2, 3};
	displayQuickChatInGame(VxQuickChatMessage::REACTIONS_YES, 0, chosen, std::nullopt);
	VxQuickChatTargeting humans;
	humans.humanTeammates = true;
	humans.specificPlayers = {3};
	displayQuickChatInGame(VxQuickChatMessage::TEAM_REQUEST_TRANSFER_UNITS, 0, humans, std::nullopt);
	EXPECT_TRUE(playerHasHumanAndAITeammates(0));
	EXPECT_TRUE(log.contains("private to "));
	EXPECT_TRUE(log.contains("(Human Allies & P3): Can someone please transfer me some units?"));
}
