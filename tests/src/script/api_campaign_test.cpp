// Landing zones, transporter exits, units kept in limbo, the safety transport and level requests, from real scripts.
#include "api_world.h"

#include "lib/sdl/displayscale.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/data/levels.h"
#include "src/droid/orderdef.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/reticule.h"
#include "src/hci/transporterforms.h"
#include "src/main/clparse.h"
#include "src/main/frontendstate.h"
#include "src/main/loop.h"
#include "src/mission/message.h"
#include "src/mission/mission.h"
#include "src/hci/missiontimer.h"
#include "src/mission/transporter.h"
#include "src/mission/viewdata.h"
#include "src/objects/missionlists.h"
#include "src/objects/offworld.h"

#include <algorithm>
#include <cstring>

namespace
{
bool holds(const DroidList &list, const DROID *psDroid)
{
	return std::find(list.begin(), list.end(), psDroid) != list.end();
}

nlohmann::json zone(int i)
{
	const LANDING_ZONE *z = getLandingZone(i);
	return {z->x1, z->y1, z->x2, z->y2};
}
} // namespace

class ScriptCampaignTest : public ScriptWorldTest
{
protected:
	void SetUp() override
	{
		ScriptWorldTest::SetUp();
		resetLandingZones();
		clearMissionLists();
	}
	void TearDown() override
	{
		clearMissionLists();
		resetLandingZones();
		setDroidsToSafetyFlag(false);
		mission.type = LDS_NONE;
		ScriptWorldTest::TearDown();
	}
	static void clearMissionLists()
	{
		for (int player = 0; player < MAX_PLAYERS; ++player)
		{
			mission.apsDroidLists[player].clear();
			apsLimboDroids[player].clear();
		}
	}
};

TEST_F(ScriptCampaignTest, LandingZonesAndTransporterExits)
{
	scrollMinX = 2;
	scrollMinY = 0;
	scrollMaxX = scrollMaxY = 16;
	auto *instance = load("z.js", "setNoGoArea(5, 5, 2, 2, 0);\n"
	                              "setNoGoArea(3, 4, 16, 16, 3);\n"
	                              "setTransporterExit(2, 7, 1);\n"
	                              "setTransporterExit(9, 9, 11);\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(zone(0), nlohmann::json::parse("[2, 2, 5, 5]"));
	EXPECT_EQ(zone(3), nlohmann::json::parse("[3, 4, 16, 16]"));
	// An x on the scroll minimum moves one tile inside; the y inside the limits stays.
	int32_t x = -1, y = -1;
	missionGetTransporterExit(1, &x, &y);
	EXPECT_EQ(x, 3 * TILE_UNITS);
	EXPECT_EQ(y, 7 * TILE_UNITS);
	EXPECT_TRUE(log.contains("Invalid player index 11"));

	// Each bad argument is refused with its message and leaves every zone as it was.
	struct Case
	{
		const char *call;
		const char *logged;
	};
	const Case cases[] = {
	    {"setNoGoArea(-1, 0, 4, 4, 0)", "Minimum scroll x value -1 is less than zero - "},
	    {"setNoGoArea(0, -2, 4, 4, 0)", "Minimum scroll y value -2 is less than zero - "},
	    {"setNoGoArea(0, 0, 17, 4, 0)", "Maximum scroll x value 17 is greater than mapWidth 16"},
	    {"setNoGoArea(0, 0, 4, 17, 0)", "Maximum scroll y value 17 is greater than mapHeight 16"},
	    {"setNoGoArea(0, 0, 4, 4, 11)", "Bad player filter value 11"},
	    {"setNoGoArea(0, 0, 4, 4, ALLIES)", "Bad player filter value -2"},
	};
	for (const Case &c : cases)
	{
		log.lines.clear();
		ASSERT_TRUE(instance->debugEvaluateCommand(std::string(c.call) + ";")) << c.call;
		EXPECT_TRUE(log.contains(c.logged)) << c.call;
		EXPECT_EQ(zone(0), nlohmann::json::parse("[2, 2, 5, 5]")) << c.call;
		EXPECT_EQ(zone(LIMBO_LANDING), nlohmann::json::parse("[0, 0, 0, 0]")) << c.call;
	}
}

TEST_F(ScriptCampaignTest, LimboUnitsLandInTheLimboZoneAndKeptUnitsComeBack)
{
	// Two units and a transporter wait in limbo; another unit waits in the mission list.
	DROID *limboA = unit(0), *limboB = unit(0);
	DROID *limboTransporter = makeDroid(0, DROID_SUPERTRANSPORTER);
	for (DROID *d : {limboA, limboB, limboTransporter})
	{
		removeDroid(d, apsDroidLists);
		d->pos = {OFF_MAP_POS, OFF_MAP_POS, 0};
		d->selected = true;
		d->died = 1;
		addDroid(d, apsLimboDroids);
	}
	DROID *kept = unit(0);
	removeDroid(kept, apsDroidLists);
	kept->pos = {5 * TILE_UNITS, 9 * TILE_UNITS, 0};
	kept->order.type = DORDER_MOVE;
	addDroid(kept, mission.apsDroidLists);
	mission.type = LDS_EXPAND_LIMBO;

	auto *instance = load("l.js", "var results = [useSafetyTransport(true), restoreLimboMissionData()];\n"
	                              "setNoGoArea(9, 9, 7, 7, ALL_PLAYERS);\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(globals(instance)["results"], nlohmann::json::parse("[true, true]"));
	EXPECT_TRUE(getDroidsToSafetyFlag());

	// The kept unit is back on the map, stopped, and the level now expands the home map.
	EXPECT_TRUE(holds(apsDroidLists[0], kept));
	EXPECT_TRUE(mission.apsDroidLists[0].empty());
	EXPECT_EQ(kept->order.type, DORDER_NONE);
	EXPECT_EQ(mission.type, LDS_EXPAND);

	// The limbo units stand on the map near the centre of the limbo zone, alive and unselected; the transporter
	// is removed.
	EXPECT_EQ(zone(LIMBO_LANDING), nlohmann::json::parse("[7, 7, 9, 9]"));
	EXPECT_TRUE(apsLimboDroids[0].empty());
	for (DROID *d : {limboA, limboB})
	{
		EXPECT_TRUE(holds(apsDroidLists[0], d));
		EXPECT_EQ(d->died, 0u);
		EXPECT_FALSE(d->selected);
		EXPECT_LE(std::abs(map_coord(d->pos.x) - 8), 1);
		EXPECT_LE(std::abs(map_coord(d->pos.y) - 8), 1);
	}
	EXPECT_NE(limboTransporter->died, 0u);
	EXPECT_FALSE(holds(apsDroidLists[0], limboTransporter));

	ASSERT_TRUE(instance->debugEvaluateCommand("useSafetyTransport(false);"));
	EXPECT_FALSE(getDroidsToSafetyFlag());
}

TEST_F(ScriptCampaignTest, LoadLevelAsksTheGameLoopForTheNextLevel)
{
	auto *level = new LEVEL_DATASET;
	level->name = "sub1-2";
	level->type = LDS_MKEEP;
	levAppendDataSet(level);
	mission.type = LDS_CAMSTART;
	snprintf(aLevelName, sizeof(aLevelName), "%s", "sub1-1");
	loopMissionState = 0;

	auto *instance = load("n.js", "loadLevel('nowhere');\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_TRUE(log.contains("Could not find level data for nowhere"));
	EXPECT_STREQ(aLevelName, "sub1-1");
	EXPECT_EQ(loopMissionState, 0u);

	ASSERT_TRUE(instance->debugEvaluateCommand("loadLevel('sub1-2');"));
	EXPECT_STREQ(aLevelName, "sub1-2");
	EXPECT_EQ(prevMissionType, LDS_CAMSTART);
	EXPECT_EQ(nextMissionType, LDS_MKEEP);
	EXPECT_EQ(loopMissionState, 5u);

	auto &levels = levGetDataSetList();
	levels.erase(std::remove(levels.begin(), levels.end(), level), levels.end());
	delete level;
	loopMissionState = 0;
	nextMissionType = LDS_NONE;
	aLevelName[0] = '\0';
}

TEST_F(ScriptCampaignTest, ReinforcementTimesTransporterEntriesAndTheLaserSatellite)
{
	mission.type = LDS_MKEEP;
	mission.ETA = -1;
	auto *instance = load("r.js", "var seen = [];\n");
	ASSERT_NE(instance, nullptr);
	// Below an hour or the lost landing zone; the interval is kept in milliseconds.
	struct Case
	{
		const char *call;
		int32_t eta;
		const char *logged;
	};
	const Case cases[] = {
	    {"setReinforcementTime(3599)", 3599000, nullptr},
	    {"setReinforcementTime(3600)", 3599000, "The transport timer cannot be set to more than 1 hour!"},
	    {"setReinforcementTime(LZ_COMPROMISED_TIME)", 99999000, nullptr},
	    {"setReinforcementTime(2147483647)", 99999000, nullptr}, // the same log line again is only counted
	    {"setReinforcementTime(-1, false)", -1000, nullptr},
	};
	for (const Case &c : cases)
	{
		log.lines.clear();
		ASSERT_TRUE(instance->debugEvaluateCommand(std::string(c.call) + ";")) << c.call;
		EXPECT_EQ(mission.ETA, c.eta) << c.call;
		if (c.logged)
		{
			EXPECT_TRUE(log.contains(c.logged)) << c.call;
		}
	}

	// A transporter with cargo waits off-world; the entry on the scroll minimum moves one tile inside.
	scrollMinX = 2;
	scrollMinY = 0;
	scrollMaxX = scrollMaxY = 16;
	DROID *transporter = makeDroid(0, DROID_SUPERTRANSPORTER, false);
	DROID *cargo = makeDroid(0, DROID_WEAPON, false);
	DROID_GROUP *group = grpCreate();
	group->add(transporter);
	group->add(cargo);
	addDroid(transporter, mission.apsDroidLists);
	setPlayerNoGoArea(8, 8, 10, 10, 0);
	ASSERT_TRUE(instance->debugEvaluateCommand("startTransporterEntry(1, 1, 11); startTransporterEntry(2, 9, 0);"));
	EXPECT_TRUE(log.contains("Invalid player index 11"));
	EXPECT_TRUE(holds(apsDroidLists[0], transporter));
	EXPECT_FALSE(holds(mission.apsDroidLists[0], transporter));
	EXPECT_EQ(transporter->pos.x, 3 * TILE_UNITS);
	EXPECT_EQ(transporter->pos.y, 9 * TILE_UNITS);
	EXPECT_EQ(transporter->order.type, DORDER_TRANSPORTIN);

	// Without a selected laser satellite nothing is fired, yet the call succeeds.
	STRUCTURE *factory = makeStructure(0, &asStructureStats[0]);
	const std::string structure = "getObject(STRUCTURE, " + std::to_string(factory->id) + ", 0)";
	const DROID *enemy = unit(1);
	const std::string target = "getObject(DROID, " + std::to_string(enemy->id) + ", 1)";
	ASSERT_TRUE(instance->debugEvaluateCommand("seen = [activateStructure(), activateStructure(" + structure +
	                                           "), activateStructure(" + structure + ", " + target + ")];"));
	EXPECT_EQ(globals(instance)["seen"], nlohmann::json::parse("[false, false, true]"));
	EXPECT_TRUE(log.contains("No valid structure provided"));
	EXPECT_TRUE(log.contains("No valid target provided"));
	mission.ETA = -1;
}

TEST_F(ScriptCampaignTest, GameOverLeavesAMissionMessageAndTheResult)
{
	bMultiPlayer = false;
	resetMessageLists();
	// The result screen shows a mission-end backdrop; the game stops without one.
	std::filesystem::create_directories(root / "texpages" / "bdrops");
	std::filesystem::copy_file(VX_TEST_DATA_DIR "/base/texpages/bdrops/missionend00.png",
	                           root / "texpages" / "bdrops" / "missionend00.png");
	const std::string records = "WIN,0,2, 640,640,0,0,0\nEND,0,2, 640,640,0,0,0\n";
	const char *handle = loadViewData(records.c_str(), static_cast<uint32_t>(records.size()));
	ASSERT_NE(handle, nullptr);
	reticuleButtonStates[5].flashing = true; // the intelligence button
	debug_enable_switch("console");
	initConsoleMessages();
	setPendingGameOverResult(0);
	auto *instance = load("w.js", "var results = [gameOverMessage(true)];\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(globals(instance)["results"], nlohmann::json::parse("[true]"));
	EXPECT_TRUE(log.contains("YOU ARE VICTORIOUS!"));
	ASSERT_EQ(apsMessages[0].size(), 1u);
	const MESSAGE *won = apsMessages[0].back();
	EXPECT_EQ(won->type, MSG_MISSION);
	ASSERT_NE(won->pViewData, nullptr);
	EXPECT_EQ(won->pViewData->name, "WIN");
	EXPECT_EQ(getPendingGameOverResult(), 1);
	EXPECT_FALSE(reticuleButtonStates[5].flashing);

	// With the outro the video plays instead of the report: the message shows no view.
	ASSERT_TRUE(instance->debugEvaluateCommand("gameOverMessage(true, true, true);"));
	ASSERT_EQ(apsMessages[0].size(), 2u);
	EXPECT_EQ(apsMessages[0].back()->pViewData, nullptr);

	// In a multiplayer game the message is kept but no campaign result is pending.
	bMultiPlayer = true;
	setPendingGameOverResult(0);
	ASSERT_TRUE(instance->debugEvaluateCommand("gameOverMessage(false);"));
	EXPECT_EQ(apsMessages[0].size(), 3u);
	EXPECT_EQ(getPendingGameOverResult(), 0);

	setPlayerHasWon(false);
	setPlayerHasLost(false);
	resetMessageLists();
	viewDataShutDown(handle);
	free(const_cast<char *>(handle));
}

TEST_F(ScriptCampaignTest, TheCountdownIsShownWhileItRuns)
{
	psWScreen = W_SCREEN::make();
	mission.type = LDS_CAMSTART;
	auto *instance = load("c.js", "setMissionTime(290);\n");
	ASSERT_NE(instance, nullptr);
	WIDGET *label = widgGetFromID(psWScreen, IDTRANS_MISSIONTIMER + 1);
	ASSERT_NE(label, nullptr);
	gameTime += 10000;
	displayMissionTimerLabel(label, 0, 0);
	EXPECT_EQ(label->getString(), "00:04:40");
	// Under five minutes left the display flashes.
	const uint32_t steady = 225 * 1024 + 320;
	EXPECT_NE(widgGetFromID(psWScreen, IDTRANS_MISSIONTIMER)->userData2, steady);

	ASSERT_TRUE(instance->debugEvaluateCommand("setMissionTime(-1);"));
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_MISSIONTIMER), nullptr);
	psWScreen.reset();
	mission.time = -1;
}

// The countdown stands near the top right corner whatever the window's width: the centred 640-wide area is moved
// by twice its offset, an odd remainder dropped.
TEST_F(ScriptCampaignTest, TheCountdownStandsNearTheTopRightOfEveryScreenWidth)
{
	const unsigned savedWidth = vxGetGameWidth(), savedHeight = vxGetGameHeight();
	const struct
	{
		unsigned width;
		int k;
	} cases[] = {{640, 0}, {1280, 640}, {1366, 726}, {1920, 1280}, {1001, 360}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.width);
		vxSetGameSize(c.width, 800);
		psWScreen = W_SCREEN::make();
		intAddMissionTimer();
		const WIDGET *form = widgGetFromID(psWScreen, IDTRANS_MISSIONTIMER);
		ASSERT_NE(form, nullptr);
		EXPECT_EQ(form->x(), c.k + 581 - form->width());
		EXPECT_EQ(form->y(), 22);
		psWScreen.reset();
	}
	vxSetGameSize(savedWidth, savedHeight);
}
