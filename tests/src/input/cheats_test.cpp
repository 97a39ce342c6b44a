// Debug key functions and chat cheats acting on the game: god mode and the minimap, weather, the level editor,
// tracing, damage, experience, power, difficulty, the mission clock, clones and the refusal in networked games.
#include "../objects/objects_fixture.h"
#include "../stats/ruleset_fixture.h"

#include "src/comms/console.h"
#include "src/hci/hcisettings.h"
#include "tests/framework/log_capture.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/droid/difficulty.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/worldmouse.h"
#include "src/map/mapgrid.h"
#include "src/scene/sceneswitches.h"
#include "src/services/activity.h"
#include "src/input/cheats.h"
#include "src/input/context.h"
#include "src/input/inputmanager.h"
#include "src/input/keybind.h"
#include "src/main/loop.h"
#include "src/objects/controlhooks.h"
#include "src/objects/missionlists.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/onlookers.h"
#include "src/screens/onlookerwidgets.h"
#include "src/scene/atmos.h"
#include "src/scene/tilelevels.h"
#include "src/stats/power.h"
#include "src/stats/research.h"

namespace
{
class Cheats : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		debug_enable_switch("console");
		initConsoleMessages();
		found = {radarPermitted, godMode, revealAllEnabled()};
	}
	void TearDown() override
	{
		ObjectWorld::TearDown();
		bMultiPlayer = false;
		NetPlay.bComms = false;
		// God mode taken back without a headquarters hides the minimap: a later window test's radar would not show.
		radarPermitted = found.radar;
		godMode = found.god;
		setRevealStatus(found.reveal);
	}
	struct
	{
		bool radar, god, reveal;
	} found{};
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

	STRUCTURE_STATS stats;
	STRUCTURE *building = makeStructure(0, &stats);
	building->selected = true;
	DROID *droid = makeDroid(0);
	droid->selected = true;
	kf_TraceObject();
	EXPECT_EQ(tracedObjectId, int32_t(droid->id)) << "a selected unit before a selected building";
	droid->selected = false;
	kf_TraceObject();
	EXPECT_EQ(tracedObjectId, int32_t(building->id));
	EXPECT_TRUE(log.contains("Tracing structure " + std::to_string(building->id)));
	building->selected = false;
	kf_TraceObject();
	EXPECT_EQ(tracedObjectId, -1);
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
// Every research facility at work finishes its topic, selected or not, each announced by name; a topic the player
// has already is logged and the facility after it still finishes.
TEST_F(Cheats, FinishResearchCompletesTheTopicOfEveryWorkingFacility)
{
	loadTestRuleset();
	researchReleaseAll();
	ASSERT_TRUE(researchInitVars());
	ASSERT_TRUE(loadResearch(nlohmann::json::parse(R"({"A": {"name": "A", "researchPoints": 10},
		"B": {"name": "B", "researchPoints": 20}})"),
	                         "research.json"));
	STRUCTURE_STATS labStats;
	labStats.type = REF_RESEARCH;
	FUNCTIONALITY work[3];
	STRUCTURE *labs[3];
	for (int i = 0; i < 3; ++i)
	{
		labs[i] = makeStructure(0, &labStats);
		labs[i]->pFunctionality = &work[i];
	}
	work[0].researchFacility.psSubject = getResearch("A");
	work[2].researchFacility.psSubject = getResearch("B");
	kf_FinishResearch();
	EXPECT_TRUE(IsResearchCompleted(&playerResearchLists[0][getResearch("A")->index]));
	EXPECT_TRUE(IsResearchCompleted(&playerResearchLists[0][getResearch("B")->index]));
	EXPECT_TRUE(log.contains("is using cheat :Researched A") && log.contains("is using cheat :Researched B"));

	work[0].researchFacility.psSubject = getResearch("A");
	work[2].researchFacility.psSubject = nullptr;
	kf_FinishResearch();
	EXPECT_TRUE(log.contains("Research already completed for player 0?: A"));
	for (STRUCTURE *lab : labs)
	{
		lab->pFunctionality = nullptr;
	}
	researchReleaseAll();
}

// The cheat completes the topics as the rules' own road does, but tells the scripts nothing: a campaign's rules
// would otherwise react to every topic at once.
TEST_F(Cheats, ResearchAllCompletesEveryTopicNotExcludedAndFiresNoResearchEvent)
{
	loadTestRuleset();
	researchReleaseAll();
	ASSERT_TRUE(researchInitVars());
	ASSERT_TRUE(loadResearch(nlohmann::json::parse(R"({"A": {"name": "A", "researchPoints": 10},
		"B": {"name": "B", "researchPoints": 20, "excludeFromCheats": 1}, "C": {"name": "C", "researchPoints": 5}})"),
	                         "research.json"));
	int events = 0;
	auto &hook = controlHooks().triggerEventResearched;
	const auto saved = hook;
	hook = [&](RESEARCH *, STRUCTURE *, int) { ++events; };
	kf_ResearchAll();
	hook = saved;
	EXPECT_TRUE(IsResearchCompleted(&playerResearchLists[0][getResearch("A")->index]));
	EXPECT_FALSE(IsResearchCompleted(&playerResearchLists[0][getResearch("B")->index])) << "excluded from cheats";
	EXPECT_TRUE(IsResearchCompleted(&playerResearchLists[0][getResearch("C")->index]));
	EXPECT_EQ(events, 0);
	EXPECT_TRUE(log.contains("Researched EVERYTHING for you!"));
	researchReleaseAll();
}

// The player guard comes before the refusal: a spectator of a networked game is turned away silently by the key,
// yet a player who becomes a spectator is shown everything; a playing slot of such a game is refused.
TEST_F(Cheats, InANetworkedGameOnlyASpectatorIsGivenGodMode)
{
	bMultiPlayer = true;
	NetPlay.bComms = true;
	ASSERT_LT(selectedPlayer, NetPlay.players.size());
	godMode = false;
	radarPermitted = false;
	revealAllForSpectator();
	EXPECT_FALSE(godMode);
	EXPECT_TRUE(log.contains("Sorry, that cheat is disabled in multiplayer games."));
	log.lines.clear();

	ASSERT_TRUE(makePlayerSpectator(selectedPlayer, false, false));
	EXPECT_TRUE(godMode);
	EXPECT_TRUE(revealAllEnabled());
	EXPECT_TRUE(radarPermitted);
	godMode = false;
	kf_ToggleGodMode();
	EXPECT_FALSE(godMode);
	EXPECT_FALSE(log.contains("Sorry, that cheat is disabled in multiplayer games."));
	specLayerRemove();
	NetPlay.players[selectedPlayer].isSpectator = false;
}

TEST_F(Cheats, MapToolsActOnTheTileUnderTheMouse)
{
	mapWidth = mapHeight = 4;
	psMapTiles = std::make_unique<TERRAIN_TILE[]>(16);
	TERRAIN_TILE &tile = psMapTiles[1 * 4 + 2];
	tile.texture = 0x1005;
	tile.height = 96;
	tile.illumination = 200;
	// The terrain of texture 5 as this test's tile set says (a tile set loaded earlier in the process may say another).
	const uint8_t terrainBefore = tileTerrainTypes[5];
	tileTerrainTypes[5] = 2;
	setMouseWorldLookup([](int32_t, int32_t) { return Vector2i(2 * TILE_UNITS + 10, TILE_UNITS + 100); });
	kf_TriFlip();
	EXPECT_EQ(tile.texture, 0x1805);
	kf_TriFlip();
	EXPECT_EQ(tile.texture, 0x1005);
	kf_TileInfo();
	EXPECT_TRUE(log.contains("Tile position=(2, 1) Terrain=2 Texture=5 Height=96 Illumination=200"));
	EXPECT_TRUE(log.contains("Tile info dumped into log"));
	setMouseWorldLookup(nullptr);
	tileTerrainTypes[5] = terrainBefore;
	psMapTiles.reset();
	mapWidth = mapHeight = 0;
}

TEST_F(Cheats, DisplayTogglesAndThePauseLinesOfEachGameMode)
{
	showFPSEnabled = showUnitCountEnabled = false;
	kf_ToggleFPS();
	kf_ToggleUnitCount();
	EXPECT_TRUE(showFPSEnabled && showUnitCountEnabled);
	EXPECT_TRUE(log.contains("FPS display is enabled.") && log.contains("Unit count display is enabled."));
	kf_ToggleFPS();
	EXPECT_FALSE(showFPSEnabled);
	EXPECT_TRUE(log.contains("FPS display is disabled."));
	showUnitCountEnabled = false;

	// The radar's terrain mode cycles 0 → 1 → 2 → 3 → 0, each step named.
	radarTerrainMode = 2;
	kf_ToggleRadarTerrain();
	EXPECT_EQ(radarTerrainMode, 3);
	EXPECT_TRUE(log.contains("Radar showing only objects"));
	kf_ToggleRadarTerrain();
	EXPECT_EQ(radarTerrainMode, 0);
	EXPECT_TRUE(log.contains("Radar showing terrain"));

	// The friend-foe key switches the kept setting itself, so the choice outlives the run.
	radarObjectMode = false;
	kf_ToggleRadarAllyEnemy();
	EXPECT_TRUE(radarObjectMode);
	EXPECT_TRUE(log.contains("Radar showing friend-foe colors"));
	kf_ToggleRadarAllyEnemy();
	EXPECT_FALSE(radarObjectMode);
	EXPECT_TRUE(log.contains("Radar showing player colors"));

	ActivityManager &activity = ActivityManager::instance();
	const auto before = activity.getCurrentGameMode();
	const int difficulty = getDifficultyLevel();
	setDifficultyLevel(DL_HARD);
	struct Case
	{
		ActivityManager::GameMode mode;
		const char *line;
	};
	for (const Case c : {Case{ActivityManager::GameMode::CAMPAIGN, "DIFFICULTY: HARD"},
	                     Case{ActivityManager::GameMode::SKIRMISH, "SKIRMISH"},
	                     Case{ActivityManager::GameMode::CHALLENGE, "CHALLENGE"}})
	{
		activity.setCurrentGameMode(c.mode);
		log.lines.clear();
		togglePauseMode();
		ASSERT_TRUE(isGamePaused());
		EXPECT_TRUE(log.contains("PAUSED"));
		EXPECT_TRUE(log.contains(c.line)) << c.line;
		togglePauseMode();
	}
	activity.setCurrentGameMode(ActivityManager::GameMode::MENUS);
	log.lines.clear();
	togglePauseMode();
	EXPECT_FALSE(log.contains("DIFFICULTY") || log.contains("SKIRMISH")) << "other modes show only the level";
	togglePauseMode();
	activity.setCurrentGameMode(before);
	setDifficultyLevel(difficulty);
}
} // namespace
