// Chat command words: the words that always work, the debug-mode request words, the cheat table behind the vote,
// and a host that locked cheats.
#include "../multiplay/gamequeue_fixture.h"
#include "tests/framework/log_capture.h"

#include "src/comms/cheatcodes.h"
#include "src/comms/console.h"
#include "src/multiplay/debugmode.h"
#include "src/multiplay/debugmappings.h"
#include "src/mission/scores.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/dispatcher.h"
#include "src/scene/sceneswitches.h"
#include "src/stats/power.h"

namespace
{
// Checks how chat command words switch debug mode and cheats on and off in a one-player skirmish.
// A debug word only queues a request, so a test calls attemptCheatCode or sendDebugModeRequest,
// then runQueued, and only then looks at debugInputManager. The flags involved are globals that
// outlive a test, so SetUp and TearDown both reset them.
class CheatCodes : public LocalGame
{
protected:
	void SetUp() override
	{
		LocalGame::SetUp();
		bMultiPlayer = false; // a skirmish: one wish decides
		// No wish another test left: debug mode starts off.
		for (unsigned p = 0; p < NET_MAX_PLAYERS; ++p)
			debugInputManager().setPlayerWantsDebugMappings(p, false);
		bCheated = false;
		debug_enable_switch("console");
		initConsoleMessages();
	}
	void TearDown() override
	{
		debugInputManager().setPlayerWantsDebugMappings(0, false);
		// The locked-cheats test sets this; left on, it would refuse "cheat on" in a later test.
		currentLockedOptions().cheats = false;
		showFPSEnabled = false;
		bCheated = false;
		LocalGame::TearDown();
	}
	// Handles the messages queued so far. Each slot's game time is set to 0 before recvMessage
	// reads the queues.
	static void runQueued()
	{
		for (unsigned slot = 0; slot < GAMETIME_SLOTS; ++slot)
		{
			gameTimeSetPlayerTime(slot, 0);
		}
		recvMessage();
	}
	LogCapture log;
};
} // namespace

TEST_F(CheatCodes, AlwaysAvailableWordsIgnoreCaseButDebugWordsAndCheatsNeedTheirExactFormAndTheVote)
{
	EXPECT_TRUE(attemptCheatCode("SHOWFPS"));
	EXPECT_TRUE(showFPSEnabled);
	EXPECT_FALSE(attemptCheatCode("Cheat On"));
	EXPECT_FALSE(attemptCheatCode("cheat off")); // debug mode is off: not a command
	EXPECT_FALSE(attemptCheatCode("superpower"));
	// Neither the display toggle nor a refused word may mark the game as cheated.
	EXPECT_FALSE(bCheated);
	EXPECT_FALSE(attemptCheatCode("hello there"));

	EXPECT_TRUE(attemptCheatCode("cheat on"));
	runQueued();
	ASSERT_TRUE(debugInputManager().debugMappingsAllowed()) << "a single skirmish player's wish switches it on";
	EXPECT_TRUE(log.contains("Debug mode now enabled!"));
	EXPECT_TRUE(bCheated);
	// Enabling debug mode has already set the flag; clearing it lets the check below show that the
	// cheat sets it too.
	bCheated = false;

	EXPECT_TRUE(attemptCheatCode("SuperPower"));
	EXPECT_EQ(getPower(0), 100000);
	EXPECT_TRUE(bCheated);
	EXPECT_TRUE(log.contains("Power overwhelming"));

	EXPECT_TRUE(attemptCheatCode("cheat off"));
	runQueued();
	EXPECT_FALSE(debugInputManager().debugMappingsAllowed());
	EXPECT_TRUE(log.contains("Debug mode now disabled!"));
}

TEST_F(CheatCodes, AHostThatLockedCheatsRefusesEveryWishToTurnDebugModeOn)
{
	currentLockedOptions().cheats = true;
	sendDebugModeRequest(true);
	runQueued();
	EXPECT_FALSE(debugInputManager().debugMappingsAllowed());
	// The wish itself is not recorded, so unlocking cheats later finds no old wish waiting.
	EXPECT_FALSE(debugInputManager().getPlayerWantsDebugMappings(0));
	EXPECT_TRUE(log.contains("The host has disabled debug mode / cheats for this game."));
	EXPECT_FALSE(log.contains("wants to enable debug mode"));
}
