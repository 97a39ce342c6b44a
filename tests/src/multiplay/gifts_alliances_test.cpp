// Alliances and gifts travel as game messages and change the game only when the message is run; a sender that may
// not act for the giver or the asker changes nothing, and a power gift never gives more than the giver has.
#include "gamequeue_fixture.h"

#include "src/multiplay/alliances.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/gifts.h"
#include "stats/power.h"
#include "tests/framework/log_capture.h"

namespace
{
class GiftsAndAlliances : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		powerInitPlayers();
	}
	// Runs what is on the local queue, as the next tick would.
	static void runQueued()
	{
		for (unsigned slot = 0; slot < GAMETIME_SLOTS; ++slot)
		{
			gameTimeSetPlayerTime(slot, 0);
		}
		recvMessage();
	}
};
} // namespace

TEST_F(GiftsAndAlliances, AllianceIsAskedFormedAndBrokenWhenTheMessagesRun)
{
	requestAlliance(0, 1, true, false);
	EXPECT_EQ(alliances[0][1], ALLIANCE_BROKEN); // nothing happens before the message comes back
	runQueued();
	EXPECT_EQ(alliances[0][1], ALLIANCE_REQUESTED);
	EXPECT_EQ(alliances[1][0], ALLIANCE_INVITATION);

	formAlliance(1, 0, true, false, true); // slot 1 is a computer player this host runs
	runQueued();
	EXPECT_EQ(alliances[0][1], ALLIANCE_FORMED);
	EXPECT_EQ(alliances[1][0], ALLIANCE_FORMED);
	EXPECT_EQ(alliancebits[0], 0b11);
	EXPECT_EQ(alliancebits[1], 0b11);

	breakAlliance(0, 1, true, false);
	runQueued();
	EXPECT_EQ(alliances[0][1], ALLIANCE_BROKEN);
	EXPECT_EQ(alliancebits[1], 0b10);
}

TEST_F(GiftsAndAlliances, MessagesForPlayersTheSenderDoesNotRunAreRefused)
{
	NetPlay.players[1].allocated = true; // a human in slot 1 speaks for itself
	setPower(1, 500);
	LogCapture log;
	debugPartEnabled[LOG_WARNING] = true;
	formAlliance(1, 0, true, false, true);
	giftPower(1, 0, 400, true);
	runQueued();
	EXPECT_EQ(alliances[0][1], ALLIANCE_BROKEN);
	EXPECT_EQ(getPower(1), 500);
	EXPECT_TRUE(log.contains("Alliance change (by 0) for wrong player (1)."));
	EXPECT_TRUE(log.contains("Gift (by 0) for wrong player (1)."));
}

TEST_F(GiftsAndAlliances, PowerGiftNeverGivesMoreThanTheGiverHas)
{
	struct Case
	{
		int32_t has;
		uint32_t asked;
		int32_t given;
	};
	const Case cases[] = {{300, 0, 100}, {300, 50, 50}, {300, 300, 300}, {300, 1000, 300}, {0, 0, 0}, {2, 0, 0}};
	for (const Case &c : cases)
	{
		setPower(0, c.has);
		setPower(2, 10);
		giftPower(0, 2, c.asked, true);
		EXPECT_EQ(getPower(0), c.has) << "the gift waits for its message";
		runQueued();
		EXPECT_EQ(getPower(0), c.has - c.given) << c.has << " asked " << c.asked;
		EXPECT_EQ(getPower(2), 10 + c.given) << c.has << " asked " << c.asked;
	}
}

TEST_F(GiftsAndAlliances, BrokenGiftAndAllianceMessagesAreRefused)
{
	struct Case
	{
		const char *what;
		uint8_t type;
		std::vector<uint8_t> payload;
		const char *logged;
	};
	const Case cases[] = {
	    {"cut gift", GAME_GIFT, {POWER_GIFT, 0}, "GAME_GIFT from 0 is cut"},
	    {"unit that does not exist", GAME_GIFT, {DROID_GIFT, 0, 2, 0x7F}, "unit 127 of player 0 does not exist"},
	    {"structure that does not exist",
	     GAME_GIFT,
	     {STRUCTURE_GIFT, 0, 2, 0x7F},
	     "structure 127 of player 0 does not exist"},
	    {"receiver out of range", GAME_GIFT, {POWER_GIFT, 0, 40, 5}, "invalid receiver 40"},
	    {"unknown gift kind", GAME_GIFT, {77, 0, 2, 5}, "invalid kind 77"},
	    {"cut alliance", GAME_ALLIANCE, {0}, "GAME_ALLIANCE from 0 is cut"},
	    {"alliance with itself", GAME_ALLIANCE, {0, 0, 3}, "invalid players 0, 0"},
	    {"unknown alliance state", GAME_ALLIANCE, {0, 1, 9}, "invalid state 9"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		LogCapture log;
		debugPartEnabled[LOG_WARNING] = true;
		deliver(0, c.type, c.payload);
		runQueued();
		EXPECT_TRUE(log.contains(c.logged));
		EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(0)));
	}
	EXPECT_EQ(alliances[0][1], ALLIANCE_BROKEN);
}
