// Game time against a controlled clock: ticks, graphics time, pauses, speed, lock-step and latency.
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"

#include "../framework/log_capture.h"

#include "lib/netplay/netplayer.h"

#include <gtest/gtest.h>

namespace
{
uint64_t fakeNow = 10000;
uint64_t fakeClock()
{
	return fakeNow;
}

// The multiplayer facts the lock-step reads, as the game above would hand them down.
bool everyoneInGame = false;
int32_t maxPlayers = 4;

class GameTime : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fakeNow = 10000;
		gameTimeSetClock(fakeClock);
		GameTimeRules rules;
		rules.everyoneInGame = [] { return everyoneInGame; };
		rules.maxPlayers = [] { return maxPlayers; };
		gameTimeSetRules(rules);
		for (auto &p : NetPlay.players)
			p = PLAYER();
		NetPlay.hostPlayer = 0;
		NetPlay.isHost = true;
		everyoneInGame = false;
		maxPlayers = 4;
		resetGameTimeState();
	}
	void TearDown() override
	{
		gameTimeSetClock(nullptr);
		gameTimeSetRules(GameTimeRules());
	}

	// Runs one frame's tries; returns how many ticks were granted.
	int frame(bool mayAdvance = true)
	{
		gameTimeUpdateBegin();
		int ticks = 0;
		while (gameTimeUpdate(mayAdvance, false) != 0)
		{
			++ticks;
			gameTimeUpdateEnd();
		}
		return ticks;
	}
};
}

TEST_F(GameTime, TicksFollowRealTimeAndGraphicsTimeNeverPassesGameTime)
{
	EXPECT_EQ(gameTime, 2u);
	fakeNow += 50;
	EXPECT_EQ(frame(), 1); // graphics time moved past game time: one tick is due
	EXPECT_EQ(gameTime, 102u);
	EXPECT_EQ(graphicsTime, 2u + 50u);
	fakeNow += 450;
	EXPECT_EQ(frame(), 4);
	EXPECT_EQ(gameTime, 502u);
	EXPECT_LE(graphicsTime, gameTime);
	EXPECT_EQ(graphicsTime, 502u);

	// Without leave to advance, graphics time stops at game time and no tick becomes due.
	fakeNow += 1000;
	EXPECT_EQ(frame(false), 0);
	EXPECT_EQ(graphicsTime, gameTime);
}

TEST_F(GameTime, StoppedTimeChangesNothingAndResumesWhereItStood)
{
	frame();
	stopGameTime();
	const uint32_t g = gameTime, gr = graphicsTime;
	fakeNow += 5000;
	EXPECT_EQ(gameTimeUpdate(true, false), 0);
	EXPECT_EQ(gameTime, g);
	EXPECT_EQ(graphicsTime, gr);
	resumeGameTime();
	EXPECT_FALSE(isGameTimeStopped());
	fakeNow += 150;
	frame();
	EXPECT_EQ(graphicsTime, gr + 150);

	resumeGameTime(); // without a matching stop
	EXPECT_FALSE(isGameTimeStopped());
	stopGameTime();
	EXPECT_TRUE(isGameTimeStopped());
}

TEST_F(GameTime, HalfSpeedHalvesGraphicsTimeWithoutAJump)
{
	fakeNow += 1000;
	frame();
	const uint32_t before = graphicsTime;
	fakeNow += 777; // time passed before the change must not count at the new speed
	setGameTimeModifier({1, 2});
	fakeNow += 400;
	frame();
	EXPECT_EQ(graphicsTime, before + 200);
}

TEST_F(GameTime, SpeedWithZeroDenominatorIsRefusedAndChangesNothing)
{
	setGameTimeModifier({3, 2});
	fakeNow += 100;
	const uint32_t before = graphicsTime;
	LogCapture log;
	setGameTimeModifier({5, 0});
	EXPECT_TRUE(log.contains("denominator must not be 0"));
	EXPECT_EQ(getGameTimeModifier().numerator, 3);
	EXPECT_EQ(getGameTimeModifier().denominator, 2);
	// Time base not rebased either: the 100 ms before the refused call still count at 3/2.
	frame();
	EXPECT_EQ(graphicsTime, before + 150);
}

TEST_F(GameTime, RealTimeDeltaIsCappedAndClockGoingBackIsAbsorbed)
{
	realTimeUpdate();
	fakeNow += 5000;
	realTimeUpdate();
	EXPECT_EQ(deltaRealTime, 166u);
	frame();
	const uint32_t shown = graphicsTime;
	fakeNow -= 100; // the clock went back: logged and absorbed, no tick and no jump
	EXPECT_EQ(gameTimeUpdate(true, false), 0);
	EXPECT_EQ(graphicsTime, shown);
	fakeNow += 30; // measured from the absorbed point, not from the old one
	gameTimeUpdate(false, false);
	EXPECT_EQ(graphicsTime, shown);
}

TEST_F(GameTime, LockStepWaitsForRelevantPlayersOnly)
{
	NetPlay.players[0].allocated = true;
	NetPlay.players[1].allocated = true;
	NetPlay.players[5].allocated = false;
	gameTimeSetPlayerTime(5, 0); // not allocated: never holds a tick back
	// A peer announcing latency 3 at checkTime 1002 lets the game run while gameTime <= 1302.
	for (unsigned slot : {0u, 1u})
		gameTimeSetPlayerTime(slot, 1002 + 3 * 100);
	fakeNow += 5000;
	int ticks = 0;
	for (int i = 0; i < 100; ++i)
		ticks += frame();
	EXPECT_EQ(gameTime, 1402u); // the tick at 1302 ran; the next one waits
	EXPECT_EQ(ticks, 14);
	EXPECT_FALSE(checkPlayerGameTime(NET_ALL_PLAYERS));
	EXPECT_TRUE(checkPlayerGameTime(5));

	// Once everyone is in the game, a spectator that is not the host no longer counts.
	NetPlay.players[1].isSpectator = true;
	everyoneInGame = true;
	gameTimeSetPlayerTime(0, 100000);
	EXPECT_FALSE(playerGameTimeMatters(1));
	EXPECT_TRUE(checkPlayerGameTime(NET_ALL_PLAYERS));
}

// A peer that has not heard of a leave yet runs every tick the leaver's last game time allows, the slot still seated:
// the peers that heard first let it go only at the tick after those, the first one nobody runs without hearing.
TEST_F(GameTime, ALeavingSlotGoesAtTheFirstTickNoPeerRunsWithoutHearingOfIt)
{
	everyoneInGame = true;
	for (unsigned slot : {0u, 1u})
		NetPlay.players[slot].allocated = true;
	gameTimeSetPlayerTime(0, 100000);
	gameTimeSetPlayerTime(1, 1302); // its last word lets the game move on from 1302
	fakeNow += 5000;
	for (int i = 0; i < 100; ++i)
		frame();
	ASSERT_EQ(gameTime, 1402u); // what a peer that has not heard runs, with the slot seated
	gameTimeSlotLeaving(1);
	EXPECT_FALSE(gameTimeTakeGoneSlot(1)) << "let go at a tick a peer ran with it seated";
	EXPECT_TRUE(gameTimeSlotIsLeaving(1));
	// The leaving slot no longer holds the game back: the next tick is the first that needs the leave.
	EXPECT_FALSE(playerGameTimeMatters(1));
	fakeNow += 100;
	ASSERT_EQ(frame(), 1);
	EXPECT_EQ(gameTime, 1502u);
	EXPECT_TRUE(gameTimeTakeGoneSlot(1));
	EXPECT_FALSE(gameTimeSlotIsLeaving(1));
}

TEST_F(GameTime, LatencyMovesSlowlyAndStaysInRange)
{
	NetPlay.players[0].allocated = true;
	NetPlay.players[0].position = 0;
	gameTimeSetPlayerWantedLatency(0, 1000);
	gameTimeSetPlayerTime(0, 1u << 30); // its own messages keep the slot ahead
	int ticksToReach = 0;
	for (int i = 0; i < 40 && gameTimeSmoothedLatency() < 1000; ++i)
	{
		fakeNow += 100;
		ticksToReach += frame();
	}
	EXPECT_EQ(ticksToReach, 14);
	EXPECT_EQ(gameTimeDiscreteLatency(), 1000);
	gameTimeSetPlayerWantedLatency(0, 0);
	fakeNow += 100;
	frame();
	EXPECT_EQ(gameTimeSmoothedLatency(), 995);
	for (int i = 0; i < 400; ++i)
	{
		fakeNow += 100;
		frame();
	}
	EXPECT_EQ(gameTimeDiscreteLatency(), 100);
	EXPECT_LE(gameTimeWantedLatency(), 65535);
}

TEST(GameTimeHelpers, SplitAndCyclicPhases)
{
	uint32_t h, m, s, ms;
	splitTimeMs(3723004, h, m, s, ms);
	EXPECT_EQ(h, 1u);
	EXPECT_EQ(m, 2u);
	EXPECT_EQ(s, 3u);
	EXPECT_EQ(ms, 4u);
	EXPECT_EQ(graphicsTimeModScaled(0, 1000), 0u);
}

TEST(GameTimeSync, NextDebugSyncLabelsWithTheGameTime)
{
	resetSyncDebug();
	gameTime = 4002;
	syncLogLine("f", "x");
	const uint16_t crc = nextDebugSync();
	EXPECT_TRUE(checkDebugSync(4002, crc));
	EXPECT_FALSE(checkDebugSync(4002, uint16_t(crc + 1)));
	gameTime = 0;
	resetSyncDebug();
}
