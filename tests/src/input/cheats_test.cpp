// Debug key functions and chat cheats acting on the game: god mode and the minimap, weather, the level editor,
// tracing, damage, experience, power, difficulty, the mission clock, clones and the refusal in networked games.
#include "../objects/objects_fixture.h"

#include "tests/framework/log_capture.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/droid/difficulty.h"
#include "src/hci/interfaceflags.h"
#include "src/input/cheats.h"
#include "src/input/context.h"
#include "src/input/inputmanager.h"
#include "src/input/keybind.h"
#include "src/mission/missionlists.h"
#include "src/multiplay/multiplay.h"
#include "src/scene/atmos.h"
#include "src/scene/tilelevels.h"
#include "src/stats/power.h"

namespace
{
class Cheats : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		debug_enable_switch("console");
	}
	void TearDown() override
	{
		ObjectWorld::TearDown();
		bMultiPlayer = false;
		NetPlay.bComms = false;
	}
	LogCapture log;
};

TEST_F(Cheats, GodModeRevealsEverythingAndTakingItBackHidesTheMinimapWithoutAnHq)
{
	radarPermitted = false;
	setRevealStatus(false);
	kf_ToggleGodMode();
	EXPECT_TRUE(godMode);
	EXPECT_TRUE(revealAllEnabled());
	EXPECT_TRUE(radarPermitted);
	EXPECT_TRUE(log.contains("is using cheat :God Mode ON"));
	kf_ToggleGodMode();
	EXPECT_FALSE(godMode);
	EXPECT_FALSE(revealAllEnabled()) << "the reveal state from before comes back";
	EXPECT_FALSE(radarPermitted) << "no HQ: no minimap";
	EXPECT_TRUE(log.contains("God Mode OFF"));
}

TEST_F(Cheats, DebugTogglesCycleWeatherTheLevelEditorAndTracing)
{
	atmosChangeWeatherType(WT_NONE);
	const WT_CLASS expected[] = {WT_SNOW, WT_RAIN, WT_NONE};
	for (WT_CLASS weather : expected)
	{
		kf_ToggleWeather();
		EXPECT_EQ(atmosGetWeatherType(), weather);
	}
	EXPECT_TRUE(log.contains("... SNOW") && log.contains("... RAIN") && log.contains("NO WEATHER"));

	ContextManager &contexts = gInputManager().contexts();
	contexts.resetStates(); // as the front end's key-binding reset does
	kf_ToggleLevelEditor();
	EXPECT_TRUE(contexts.isActive(InputContext::DEBUG_LEVEL_EDITOR));
	kf_ToggleLevelEditor();
	EXPECT_FALSE(contexts.isActive(InputContext::DEBUG_LEVEL_EDITOR));
	EXPECT_TRUE(log.contains("Enabling level editor") && log.contains("Disabling level editor"));

	DROID *droid = makeDroid(0);
	droid->selected = true;
	kf_TraceObject();
	EXPECT_EQ(traceObjectId, int32_t(droid->id));
	droid->selected = false;
	kf_TraceObject();
	EXPECT_EQ(traceObjectId, -1);
	EXPECT_TRUE(log.contains("No longer tracing anything."));
}

TEST_F(Cheats, SelectedDroidsTakeDamageAndExperience)
{
	DROID *hurt = makeDroid(0), *weak = makeDroid(0), *commander = makeDroid(0, DROID_COMMAND);
	DROID *truck = makeDroid(0, DROID_CONSTRUCT), *unselected = makeDroid(0);
	for (DROID *d : {hurt, weak, commander, truck})
	{
		d->selected = true;
	}
	hurt->originalBody = weak->originalBody = unselected->originalBody = 100;
	hurt->body = unselected->body = 100;
	weak->body = 10;
	kf_DamageSelected();
	EXPECT_EQ(hurt->body, 80u);
	EXPECT_EQ(weak->body, 0u) << "10 - 20 is not above 0";
	EXPECT_EQ(unselected->body, 100u);

	kf_MakeMeHero();
	EXPECT_EQ(commander->experience, 2048u << 16);
	EXPECT_EQ(truck->experience, 512u << 16);
	kf_TeachSelected();
	EXPECT_EQ(truck->experience, 516u << 16);
}

TEST_F(Cheats, PowerDifficultyAndTheMissionClockAndTheRefusalInNetworkedGames)
{
	setPower(0, 50);
	kf_MorePower();
	EXPECT_EQ(getPower(0), 1050);
	kf_SuperPower();
	EXPECT_EQ(getPower(0), 100000);

	ASSERT_TRUE(powerCalcIsOn());
	kf_ToggleInfinitePower();
	EXPECT_FALSE(powerCalcIsOn());
	kf_ToggleInfinitePower();
	EXPECT_TRUE(powerCalcIsOn());
	EXPECT_TRUE(log.contains("Infinite power disabled"));

	// The clock stops and resumes where it stopped: the remaining time is unchanged after 30 s.
	mission.startTime = 1000;
	mission.cheatTime = 0;
	gameTime = 5000;
	kf_ToggleMissionTimer();
	gameTime = 35000;
	kf_ToggleMissionTimer();
	EXPECT_EQ(mission.startTime, 31000);
	EXPECT_EQ(mission.cheatTime, 0u);
	gameTime = 0;

	cheatSetDifficulty(4);
	EXPECT_TRUE(log.contains("In a nightmare!"));
	const int before = getDifficultyLevel();
	bMultiPlayer = true;
	NetPlay.bComms = true;
	cheatSetDifficulty(1);
	EXPECT_EQ(getDifficultyLevel(), before);
	EXPECT_TRUE(log.contains("Sorry, that cheat is disabled in multiplayer games."));
	kf_MorePower();
	EXPECT_EQ(getPower(0), 100000);
}
} // namespace
