// Game messages that change per-player options: formation speed limiting and the debug-mode vote.
#include "gamequeue_fixture.h"

#include "src/multiplay/debugmode.h"
#include "src/droid/formationspeed.h"
#include "src/multiplay/debugmappings.h"
#include "src/multiplay/dispatcher.h"
#include "tests/framework/log_capture.h"

namespace
{
// Sets up movement on top of the local game, and clears the debug wishes of slots 0 and 1
// afterwards, the two slots whose votes these tests count.
class OptionMessages : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		moveInit();
	}
	void TearDown() override
	{
		for (unsigned p = 0; p < 2; ++p)
		{
			debugInputManager().setPlayerWantsDebugMappings(p, false);
		}
		LocalGame::TearDown();
	}
};
} // namespace

TEST_F(OptionMessages, FormationSpeedLimitingChangesWhenItsMessageRuns)
{
	// True here means only that the change was queued; the option keeps its old value until
	// runQueued() runs the message.
	ASSERT_TRUE(moveSetFormationSpeedLimiting(0, true));
	EXPECT_FALSE(moveFormationSpeedLimited(0));
	runQueued();
	EXPECT_TRUE(moveFormationSpeedLimited(0));
	// Starts as true so that the false below must have been written by the toggle, which reports
	// the coming value before its message runs.
	bool now = true;
	ASSERT_TRUE(moveToggleFormationSpeedLimiting(0, &now));
	EXPECT_FALSE(now);
	runQueued();
	EXPECT_FALSE(moveFormationSpeedLimited(0));

	// The host changes a computer player's option, and the change runs.
	ASSERT_TRUE(moveSetFormationSpeedLimiting(2, true));
	runQueued();
	EXPECT_TRUE(moveFormationSpeedLimited(2));

	NetPlay.players[1].allocated = true; // another human: this machine may not change its option
	EXPECT_FALSE(moveSetFormationSpeedLimiting(1, true));
	LogCapture log;
	debugPartEnabled[LOG_WARNING] = true;
	// The first payload byte is the player and the second the option type. Slot 0 first names
	// player 1, then itself with the unknown type 7; both changes are dropped when they run, so
	// neither option turns on.
	deliver(0, GAME_SYNC_OPT_CHANGE, {1, 1, 1});
	deliver(0, GAME_SYNC_OPT_CHANGE, {0, 7, 1});
	runQueued();
	EXPECT_FALSE(moveFormationSpeedLimited(1));
	EXPECT_FALSE(moveFormationSpeedLimited(0));
	EXPECT_TRUE(log.contains("Sync opt change (by 0) for wrong player (1)."));
	EXPECT_TRUE(log.contains("Sync opt change for player: 0, invalid sync opt type: 7"));
}

TEST_F(OptionMessages, DebugModeNeedsEveryHumanAndThenLetsASenderActForOthers)
{
	NetPlay.players[1].allocated = true;
	NetPlay.players[1].position = 1;
	EXPECT_FALSE(mayActForPlayer(0, 1));
	sendDebugModeRequest(true);
	runQueued();
	EXPECT_FALSE(debugInputManager().debugMappingsAllowed());
	// Slot 1 has sent nothing yet and is listed with those who do not want the mode, so silence
	// holds it back.
	EXPECT_EQ(formatDebugModePositions(true), "0");
	EXPECT_EQ(formatDebugModePositions(false), "1");

	deliver(1, GAME_DEBUG_MODE, {1});
	runQueued();
	EXPECT_TRUE(debugInputManager().debugMappingsAllowed());
	EXPECT_TRUE(mayActForPlayer(0, 1));
	EXPECT_FALSE(mayActForPlayer(0, 11)); // never beyond the player slots

	// One withdrawn wish ends the mode, and with it slot 0's right to act for slot 1.
	deliver(1, GAME_DEBUG_MODE, {0});
	runQueued();
	EXPECT_FALSE(debugInputManager().debugMappingsAllowed());
	EXPECT_FALSE(mayActForPlayer(0, 1));
}

TEST_F(OptionMessages, AWishFromASpectatorSlotIsDroppedWithoutAVoteLine)
{
	LogCapture log;
	debugPartEnabled[LOG_WARNING] = true;
	NetPlay.players[12].allocated = true;
	NetPlay.players[12].isSpectator = true;
	sendDebugModeRequest(true);
	runQueued();
	ASSERT_TRUE(debugInputManager().debugMappingsAllowed()) << "the local player is the only one who counts";
	// Counted as a vote, this 0 would end the mode, as slot 1's does in the test above.
	deliver(12, GAME_DEBUG_MODE, {0});
	runQueued();
	EXPECT_TRUE(log.contains("GAME_DEBUG_MODE from 12, who is no player"));
	EXPECT_FALSE(log.contains("playerIndex is invalid"));
	EXPECT_FALSE(log.contains("wants to disable debug mode"));
	EXPECT_TRUE(debugInputManager().debugMappingsAllowed());
}
