// The mission clock, scroll limits, the sun, spotters, synchronised requests and beacons, from real scripts.
#include "api_world.h"

#include "src/hci/interfaceflags.h"
#include "src/hci/reticule.h"
#include "src/map/lighting.h"
#include "src/objects/missionlists.h"

#include <cmath>

// Drives the mission clock, scroll limits, sun, spotters, beacons, synchronised requests and
// interface switches from scripts, then checks both the script's globals and the game state behind
// them. Most calls take effect while the script loads; a synchronised request arrives after frames
// have run, and some steps are evaluated later in the loaded script. Much of that state is global,
// so the tests set what they depend on first and reset several of the switches and tables before
// they end.
TEST_F(ScriptWorldTest, MissionClockAndScrollLimits)
{
	// The countdown starts at 1000 ms, so 90 seconds run out at 91000 ms. The steps further down
	// are measured against that moment.
	gameTime = 1000;
	mission.type = LDS_CAMSTART;
	scrollMinX = scrollMinY = 0;
	scrollMaxX = scrollMaxY = 16;
	// The first setScrollLimits call is valid and the five after it are each refused for one
	// bound. getScrollLimits must therefore still return 2, 3, 10 and 12, which shows that a
	// refused call does not store part of its arguments.
	auto *instance = load("m.js", "setMissionTime(90);\n"
	                              "var clock = [getMissionType(), getMissionTime()];\n"
	                              "setScrollLimits(2, 3, 10, 12);\n"
	                              "setScrollLimits(-1, 0, 16, 16);\n"
	                              "setScrollLimits(0, 0, 17, 16);\n"
	                              "setScrollLimits(0, 0, 16, 17);\n"
	                              "setScrollLimits(0, 0, -2147483648, -2147483648);\n"
	                              "setScrollLimits(0, 0, -2000000000, 11);\n"
	                              "var limits = getScrollLimits(), keys = Object.keys(limits).join();\n");
	ASSERT_NE(instance, nullptr);
	nlohmann::json g = globals(instance);
	EXPECT_EQ(g["clock"], nlohmann::json::parse("[2, 90]"));
	EXPECT_EQ(g["limits"], nlohmann::json::parse(R"({"type": 5, "x": 2, "y": 3, "x2": 10, "y2": 12})"));
	// Comparing JSON objects ignores the order of their keys, so the order a script sees is
	// checked separately through the joined names.
	EXPECT_EQ(g["keys"], "type,x,y,x2,y2");
	for (const char *message :
	     {"Minimum scroll x value -1 is less than zero", "Maximum scroll x value 17 is greater than mapWidth 16",
	      "Maximum scroll y value 17 is greater than mapHeight 16",
	      "Maximum scroll x value -2147483648 is less than the minimum 0",
	      "Maximum scroll x value -2000000000 is less than the minimum 0"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}

	// Whole seconds left; nothing left once it has run out; -1 without a countdown.
	struct Step
	{
		uint32_t time;
		const char *command;
		int left;
	};
	// At 31500 ms there are 59500 ms left, which is reported as 59 and not rounded up. The last
	// step removes the countdown after it has already run out, so the answer changes from 0 to -1.
	const Step steps[] = {{31500, "", 59}, {200000, "", 0}, {200000, "setMissionTime(-1);", -1}};
	for (const Step &step : steps)
	{
		gameTime = step.time;
		// The command runs in the script that is already loaded and redefines its global, so each
		// round reads a fresh value of left.
		ASSERT_TRUE(instance->debugEvaluateCommand(std::string(step.command) + "var left = getMissionTime();"));
		EXPECT_EQ(globals(instance)["left"], step.left) << step.time << step.command;
	}
	// The mission is global state; without this, later tests would start with this one's type and
	// countdown.
	mission.type = LDS_NONE;
	mission.time = -1;
}

TEST_F(ScriptWorldTest, SunSpottersRequestsAndBeacons)
{
	resetAlliances();
	// Player 2 is the one ally of player 0, so a beacon sent to ALLIES must reach 2 and leave out
	// 1. Both log lines are checked below.
	alliances[0][2] = alliances[2][0] = ALLIANCE_FORMED;
	debug_enable_switch("message");
	auto *instance = load("e.js", "var requests = [];\n"
	                              "function eventSyncRequest(from, id, x, y, a, b) {\n"
	                              "  requests.push([from, id, x, y, a ? a.id : null, b]);\n"
	                              "}\n"
	                              "var sun = [setSunPosition(0, 3, 4), setSunPosition(NaN, 1, 1), setSunPosition(Infinity, 0, 0),\n"
	                              "  setSunPosition(0, -Infinity, 1), setSunPosition(1e300, 1, 1)];\n"
	                              "var spot = addSpotter(3, 3, 1, 256, false, 0);\n"
	                              "var removed = [removeSpotter(spot), removeSpotter(spot)];\n"
	                              "var sent = syncRequest(7, 5, 5);\n"
	                              "var beacons = [addBeacon(3, 3, me), addBeacon(3, 3, ALLIES, 'here'),\n"
	                              "  addBeacon(3, 3, ALL_PLAYERS), addBeacon(17, 3, 1)];\n");
	ASSERT_NE(instance, nullptr);
	nlohmann::json g = globals(instance);
	// NaN and the infinities are refused. So is 1e300, which is finite as a script number but far
	// beyond the range of a float.
	EXPECT_EQ(g["sun"], nlohmann::json::parse("[true, false, false, false, false]"));
	const glm::vec3 sun = getTheSun();
	EXPECT_NEAR(sun.y / sun.z, 0.75, 0.01); // the direction given, normalised, and kept over the refused ones
	EXPECT_GT(g["spot"].get<uint32_t>(), 0u);
	// An id is good for one removal; the second call with the same id finds nothing and answers
	// false.
	EXPECT_EQ(g["removed"], nlohmann::json::parse("[true, false]"));
	EXPECT_EQ(g["sent"], true);
	// A beacon takes a single player or ALLIES. ALL_PLAYERS is refused as filter -1, and tile 17
	// lies outside the map, which is 16 tiles wide.
	EXPECT_EQ(g["beacons"], nlohmann::json::parse("[true, true, false, false]"));
	EXPECT_TRUE(log.contains("Inputs must not be nan"));
	EXPECT_TRUE(log.contains("Inputs must be finite"));
	for (const char *message : {"Message to invalid player filter -1",
	                            "Beacon x value 17 is greater than mapWidth 16", "adding script beacon to 2 from 0"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}
	EXPECT_FALSE(log.contains("adding script beacon to 1"));

	// The request reaches the scripts when its message runs, in world coordinates.
	EXPECT_EQ(globals(instance)["requests"], nlohmann::json::array());
	runFrames(5);
	// Sender 0 and request 7 come first, then tile 5 as 5 * 128 = 640 for x and y. The request
	// named no objects: the handler itself writes null for the first, while the second is stored
	// just as it arrived.
	EXPECT_EQ(globals(instance)["requests"], nlohmann::json::parse("[[0, 7, 640, 640, null, null]]"));
	resetAlliances();
}

// Different spotter ranges are bounded among the spotters a script has at a time: one that removes its spotters
// can go on using new ranges.
TEST_F(ScriptWorldTest, SpotterRangesAreCountedAmongTheSpottersThatExist)
{
	// The loop fills the 32 allowed ranges with 64 to 2048, so 2100 is one too many and gives 0.
	// Removing the 2048 spotter frees its place and 2100 is then accepted. That spotter stays
	// while the last loop tries 40 further ranges, one at a time, so at most two ranges exist
	// together there.
	auto *instance = load("s.js", "var live = [], refused, again, kept = 0;\n"
	                              "for (var r = 1; r <= 32; r++) live.push(addSpotter(3, 3, 0, r * 64, false, 0));\n"
	                              "refused = addSpotter(3, 3, 0, 2100, false, 0);\n"
	                              "removeSpotter(live.pop());\n"
	                              "again = addSpotter(3, 3, 0, 2100, false, 0);\n"
	                              "live.forEach(function (id) { removeSpotter(id); });\n"
	                              "for (var r = 0; r < 40; r++) { var id = addSpotter(3, 3, 0, 2200 + r, false, 0);\n"
	                              "  if (id) kept++; removeSpotter(id); }\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["refused"], 0);
	EXPECT_GT(g["again"].get<uint32_t>(), 0u);
	EXPECT_EQ(g["kept"], 40);
	EXPECT_TRUE(log.contains("Too many different spotter ranges: 32"));
}

TEST_F(ScriptWorldTest, InterfaceSwitchesAndReticuleFlashing)
{
	// A counter already under way is set for both buttons, so a restart shows as a drop to 0 on
	// button 2.
	reticuleButtonStates[2].flashCounter = 40;
	reticuleButtonStates[3].flashCounter = 40;
	auto *instance = load("i.js", "setTutorialMode(true);\n"
	                              "setMiniMap(false);\n"
	                              "setReticuleFlash(2, true);\n"
	                              "setReticuleFlash(7, true);\n"
	                              "var pressed = -1;\n"
	                              "function onPress(player) { pressed = player; }\n"
	                              "setReticuleButton(1, 'Build', 'a.png', 'b.png', 'onPress');\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_TRUE(bInTutorial);
	EXPECT_FALSE(radarPermitted);
	EXPECT_TRUE(reticuleButtonStates[2].flashing);
	EXPECT_EQ(reticuleButtonStates[2].flashCounter, 0u); // the flash starts over
	EXPECT_TRUE(log.contains("Invalid button 7"));

	// While the mission result screen is up nothing changes.
	missionResultScreenUp = true;
	// The call itself still succeeds; it just leaves the button's flashing state alone. The flag
	// is global and is cleared again right after the check.
	ASSERT_TRUE(instance->debugEvaluateCommand("setReticuleFlash(3, true);"));
	EXPECT_FALSE(reticuleButtonStates[3].flashing);
	missionResultScreenUp = false;

	// The button keeps its script's callback; pressed once the script has ended (a later game), it does nothing.
	ASSERT_TRUE(reticuleButtonStates[1].callback);
	// The argument is the player who pressed, and it is handed on to the script function named in
	// setReticuleButton.
	reticuleButtonStates[1].callback(4);
	EXPECT_EQ(globals(instance)["pressed"], 4);
	shutdownScripts();
	reticuleButtonStates[1].callback(0);

	bInTutorial = false;
	radarPermitted = true;
	// Fresh states also drop the callback, which would otherwise stay on the button for later
	// tests.
	reticuleButtonStates[1] = reticuleButtonStates[2] = reticuleButtonStates[3] = RETBUTSTATS();
}
