// Services other subsystems call reach their owners: the main game status, the lock-step's rule of which slots'
// game time matters, and the unit limits and experience modifier the object code reads.
#include "lib/gamelib/lockstep.h"
#include "lib/netplay/netplayer.h"
#include "src/droid/projectile.h"
#include "src/objects/gamemode.h"
#include "src/multiplay/multiplay.h"
#include "src/structure/construction.h"
#include "src/structure/unitlimits.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(ServicesWiring, MainGameStatusFollowsTheGameMode)
{
	const int before = GetGameMode();
	for (int mode : {GS_TITLE_SCREEN, GS_NORMAL, GS_TITLE_SCREEN})
	{
		SetGameMode(mode);
		EXPECT_EQ(getMainGameStatus(), mode);
	}
	SetGameMode(before);
}

// Once everybody is in the game a spectator's slot no longer holds the lock-step back (the game-time rule); the
// network core must ask that rule rather than count every allocated slot.
TEST(ServicesWiring, LockstepAsksGameTimeWhichSlotsMatter)
{
	installGameTimeRules(); // as start-up does
	NET_InitPlayers();
	NetPlay.hostPlayer = 0;
	selectedPlayer = 4;
	NetPlay.players[4].allocated = true;
	NetPlay.players[4].isSpectator = true;
	ingame.timeEveryoneIsInGame.reset();
	EXPECT_FALSE(NETgameQueuesHoldAtLeast(1)) << "before the game starts, the local slot matters";
	ingame.timeEveryoneIsInGame = std::chrono::steady_clock::now();
	EXPECT_TRUE(NETgameQueuesHoldAtLeast(1)) << "a spectator's own game time does not hold the lock-step";
	ingame.timeEveryoneIsInGame.reset();
	selectedPlayer = 0;
	// The spectator seated by hand goes too: a re-initialisation of the seats keeps their spectator marks.
	NET_InitPlayers(false, true);
}

TEST(ServicesWiring, UnitLimitsAndExperienceModifiersHaveTheirOwnersDefaults)
{
	// The defaults a new game starts from (a script earlier in the process may have changed them).
	structureInitVars();
	ASSERT_TRUE(projInitialise());
	EXPECT_EQ(getMaxDroids(0), 32767);
	EXPECT_EQ(getMaxCommanders(10), 32767);
	EXPECT_EQ(getMaxConstructors(3), 32767);
	setMaxConstructors(3, 15);
	EXPECT_EQ(getMaxConstructors(3), 15);
	setMaxConstructors(3, 32767);
	EXPECT_EQ(getMaxDroids(11), 0);
	EXPECT_EQ(projGetExperienceModifier(2), 100);
	projSetExperienceModifier(2, 150);
	EXPECT_EQ(projGetExperienceModifier(2), 150);
	projSetExperienceModifier(2, 100);
}
