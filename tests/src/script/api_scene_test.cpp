// Light, fog, weather, sky, reveal, camera, sound, guide, campaign number, reticule and interface functions, from
// real scripts.
#include "api_world.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/hci/camerainput.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/reticule.h"
#include "src/hci/viewzoom.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/objects/selection.h"
#include "src/scene/atmos.h"
#include "src/scene/camera.h"
#include "src/scene/skybox.h"
#include "src/scene/tilelevels.h"
#include "src/scene/vexcam.h"
#include "src/mission/campaigninfo.h"

#include "lib/framework/trig.h"

#include <cmath>

// Runs short scripts and compares three things: the values left in the script's globals, the
// engine state that the calls changed, and the text collected in log. A test sets up the engine
// state, loads a script whose top level runs at once, and reads its variables back as JSON.
// Further lines run in the same instance through debugEvaluateCommand, so they meet whatever the
// test has changed in between. The state lies in globals that outlive a test, which is why values
// such as lighting, scroll limits and reticule buttons are put back at the end.
TEST_F(ScriptWorldTest, LightFogWeatherSkyAndReveal)
{
	pie_InitLighting();
	// The three tiles separate the cases of the reveal rule: 200 / 4 = 50 is cut to 45, 100 / 4 =
	// 25 stays below that, and the explored tile keeps its full 100.
	psMapTiles[0].illumination = 200;
	psMapTiles[1].illumination = 100;
	psMapTiles[2].illumination = 100;
	psMapTiles[2].tileExploredBits = 1; // explored by player 0, the selected player
	// The NaN stands in the last of the nine arguments, so a call that stored the first colours
	// before checking the rest would show up as a change to 1.
	auto *instance = load("l.js", "var sun = [setSunIntensity(0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9),\n"
	                              "  setSunIntensity(1, 1, 1, 1, 1, 1, 1, 1, NaN)];\n"
	                              "setFogColour(300, 2, 3);\n"
	                              "var weather = [setWeather(WEATHER_SNOW), setWeather(3), setWeather(-1)];\n"
	                              "var sky = [setSky('sky.png', 1.5, 2), setSky('x', NaN, 1), setSky('x', 1, NaN)];\n"
	                              "var reveal = [setRevealStatus(false), getRevealStatus()];\n");
	ASSERT_NE(instance, nullptr);
	nlohmann::json g = globals(instance);
	EXPECT_EQ(g["sun"], nlohmann::json::parse("[true, false]"));
	// The failed call leaves all three colours as the first call set them.
	const glm::vec4 expected[] = {{0.1f, 0.2f, 0.3f, 1.f}, {0.4f, 0.5f, 0.6f, 1.f}, {0.7f, 0.8f, 0.9f, 1.f}};
	// The colours are numbered from 1, the expected table from 0. The script gives three numbers
	// per colour, and the fourth component is expected to be 1.
	for (int i = 1; i <= 3; ++i)
	{
		const glm::vec4 colour = pie_GetLighting(i);
		for (int c = 0; c < 4; ++c)
		{
			EXPECT_FLOAT_EQ(colour[c], expected[i - 1][c]) << i << " " << c;
		}
	}
	// The red value 300 keeps its low 8 bits, 300 - 256 = 44. The script gives no alpha, which
	// comes out as 255.
	const PIELIGHT fog = pie_CopyRenderState().fogColour;
	EXPECT_EQ((std::vector<int>{fog.r, fog.g, fog.b, fog.a}), (std::vector<int>{44, 2, 3, 255}));
	// The refused values come after the accepted one, so the weather still being snow also shows
	// that a refused call changes nothing.
	EXPECT_EQ(g["weather"], nlohmann::json::parse("[true, false, false]"));
	EXPECT_EQ(atmosGetWeatherType(), WT_SNOW);
	EXPECT_TRUE(atmosHasParticlePool());
	EXPECT_EQ(g["sky"], nlohmann::json::parse("[true, false, false]"));
	// The refused calls name another texture and pass 1 for their valid number, so a partly stored
	// call would be seen in one of these three values.
	EXPECT_EQ(skyBoxState().texture, "sky.png");
	EXPECT_FLOAT_EQ(skyBoxState().windSpeed, 1.5f);
	EXPECT_FLOAT_EQ(skyBoxState().scale, 2.f);
	for (const char *message :
	     {"specular inputs must not be nan", "Bad weather type", "windSpeed must not be nan", "scale must not be nan"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}

	// Reveal off: unexplored tiles go dark, explored ones show their full light; reveal on: unexplored tiles show a
	// quarter of their light, at most 45.
	EXPECT_EQ(g["reveal"], nlohmann::json::parse("[true, false]"));
	EXPECT_EQ((std::vector<float>{psMapTiles[0].level, psMapTiles[1].level, psMapTiles[2].level}),
	          (std::vector<float>{0, 0, 100}));
	// The test calls nothing between this command and the checks, so the tile levels must be
	// recomputed by setRevealStatus itself, and the particles of the snow dropped by setWeather.
	ASSERT_TRUE(instance->debugEvaluateCommand("setRevealStatus(true); setWeather(WEATHER_CLEAR);"));
	EXPECT_TRUE(revealAllEnabled());
	EXPECT_EQ((std::vector<float>{psMapTiles[0].level, psMapTiles[1].level, psMapTiles[2].level}),
	          (std::vector<float>{45, 25, 100}));
	EXPECT_FALSE(atmosHasParticlePool());
	pie_InitLighting();
}

TEST_F(ScriptWorldTest, CameraSlidesZoomsTracksAndCentres)
{
	trigInitialise();
	DROID *a = unit(0);
	DROID *b = unit(0);
	// The unit that will not be tracked starts out selected, so that tracking the other one has to
	// move the selection.
	droidSelect(b);
	// The camera of a level start, whose scroll reset also ends a zoom an earlier level left running.
	resetScrollState();
	playerCamera = CameraView{};
	playerCamera.p = Vector3i{0, 500, 0};
	setViewDistance(1000.f);
	// The slide is timed by graphicsTime. The test moves that clock by hand and calls
	// vexCamUpdate, so no real time has to pass.
	graphicsTime = 5000;
	// The slide ends 1000 units away at the slide height of the flat map (500): ln(1000) x 100 ms.
	auto *instance = load("c.js", "var slide = [cameraSlide(NaN, 0), cameraSlide(1000, 0)];\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(globals(instance)["slide"], nlohmann::json::parse("[false, true]"));
	EXPECT_TRUE(vexCamIsSliding());
	// ln(1000) is about 6.908, which gives 690.8 ms; the fraction is dropped.
	EXPECT_EQ(camSlideDuration(), 690u);
	graphicsTime = 5000 + 345;
	vexCamUpdate();
	EXPECT_NEAR(playerCamera.p.x, 500, 2); // half way at half time
	// At the full duration the end point is compared exactly, where half way a difference of 2 is
	// allowed, and the slide has ended itself without a further call.
	graphicsTime = 5000 + 690;
	vexCamUpdate();
	EXPECT_EQ(playerCamera.p.x, 1000);
	EXPECT_EQ(vexCamState(), TRACK_OFF);

	ASSERT_TRUE(
	    instance->debugEvaluateCommand("var zoom = [cameraZoom(NaN, 1), cameraZoom(1, NaN), cameraZoom(2000, 0)];\n"
	                                   "var track = [cameraTrack(getObject(DROID, " +
	                                   std::to_string(a->id) + ", 0)), cameraTrack(null)];\n"));
	nlohmann::json g = globals(instance);
	EXPECT_EQ(g["zoom"], nlohmann::json::parse("[false, false, true]"));
	EXPECT_FLOAT_EQ(getViewDistance(), 2000.f); // speed 0 jumps at once
	// The null call comes second and is refused, so it must not disturb the tracking the first
	// call began: the camera is still looking for its unit.
	EXPECT_EQ(g["track"], nlohmann::json::parse("[true, false]"));
	EXPECT_TRUE(a->selected);
	EXPECT_FALSE(b->selected);
	EXPECT_EQ(vexCamState(), TRACK_FIND);
	// Leaving the argument out ends the tracking, unlike null, which is refused. The state becomes
	// TRACK_LOST at once, and the update below lets the camera act on it before the next part
	// begins.
	ASSERT_TRUE(instance->debugEvaluateCommand("cameraTrack();"));
	EXPECT_EQ(vexCamState(), TRACK_LOST);
	vexCamUpdate();

	// A unit followed into the map's corner draws the camera up to the scroll limits and no further, though the
	// place behind it lies beyond them.
	const int32_t limits[4] = {scrollMinX, scrollMinY, scrollMaxX, scrollMaxY};
	// The limits count tiles, and 0 to 16 spans the whole map. The old values were saved above
	// because the limits are shared globals.
	scrollMinX = scrollMinY = 0;
	scrollMaxX = scrollMaxY = 16;
	a->pos = {16 * 128 - 8, 16 * 128 - 8, 0};
	a->rot.direction = 32768; // heading south: the camera wants to stand 400 further south
	playerCamera.p = Vector3i{1700, 500, 1700};
	setVexCamActive(true);
	// Following is paced by deltaRealTime, unlike the slide. Forty updates of 100 give the camera
	// 4000 in all to reach its resting place.
	deltaRealTime = 100;
	for (int i = 0; i < 40; ++i)
		vexCamUpdate();
	EXPECT_EQ(vexCamState(), TRACK_FOLLOW);
	// The unit stands at 16 * 128 - 8 = 2040, and 400 further south is 2440. Both axes are held at
	// 15 * 128 = 1920, one tile inside the limit of 16.
	EXPECT_EQ(playerCamera.p.x, 15 * 128);
	EXPECT_EQ(playerCamera.p.z, 15 * 128);
	setVexCamActive(false);
	vexCamUpdate();
	deltaRealTime = 0;
	scrollMinX = limits[0], scrollMinY = limits[1], scrollMaxX = limits[2], scrollMaxY = limits[3];

	// Tiles up to the map's size are accepted.
	struct Case
	{
		int x, y;
		bool accepted;
		const char *message;
	};
	// 16 is accepted although the tiles run from 0 to 15, so 17 is the first value refused. Each
	// refused row has one bad coordinate and 0 for the other, so its message can come from the bad
	// one alone.
	const Case cases[] = {{16, 0, true, nullptr},
	                      {-1, 0, false, "x value -1 is less than zero"},
	                      {0, -2, false, "y value -2 is less than zero"},
	                      {17, 0, false, "x value 17 is greater than mapWidth 16"},
	                      {0, 17, false, "y value 17 is greater than mapHeight 16"}};
	for (const Case &c : cases)
	{
		// The camera is put back before each case. 7 is not a multiple of 128, so a camera that
		// moved to a tile cannot be mistaken for one left alone.
		playerCamera.p = Vector3i{7, 900, 7};
		// A var may be declared again in the same instance, so each round overwrites the answer of
		// the one before.
		ASSERT_TRUE(instance->debugEvaluateCommand("var centred = centreView(" + std::to_string(c.x) + ", " +
		                                           std::to_string(c.y) + ");"));
		EXPECT_EQ(globals(instance)["centred"], c.accepted) << c.x << ", " << c.y;
		if (c.accepted)
		{
			EXPECT_EQ((std::vector<int>{playerCamera.p.x, playerCamera.p.z}), (std::vector<int>{c.x * 128, c.y * 128}));
		}
		else
		{
			EXPECT_EQ(playerCamera.p.x, 7);
			EXPECT_TRUE(log.contains(c.message)) << c.message;
		}
	}
	// A camera below the ground around it is lifted.
	playerCamera.p.y = -100;
	ASSERT_TRUE(instance->debugEvaluateCommand("centreView(3, 3);"));
	// The new height is built from the ground at cameraTile as it is after the call, so the old
	// value of -100 plays no part in it.
	EXPECT_EQ(playerCamera.p.y, cameraFollowHeight(cameraTile.x, cameraTile.y) + 450);
	playerCamera = CameraView{};
}

TEST_F(ScriptWorldTest, SoundsMusicGuideAndCampaignNumber)
{
	debug_enable_switch("sound");
	// Sound is off here: every play answers false, but the selected player's scripts may ask.
	auto *mine = load("s0.js", "var played = [playSound('beep.ogg'), playSound('beep.ogg', 1, 2, 3),\n"
	                           "  emitSound('beep.ogg', 3, 3), emitSound('beep.ogg', 17, 3)];\n"
	                           "hackPlayIngameAudio(); hackStopIngameAudio();\n"
	                           "var guide = addGuideTopic('vexmoor::units', SHOWTOPIC_FIRSTADD);\n"
	                           "var campaign = setCampaignNumber(2);\n");
	ASSERT_NE(mine, nullptr);
	nlohmann::json g = globals(mine);
	// The two false answers have different causes: (3, 3) is on the map and fails because sound is
	// off, while 17 lies beyond the map, which the log line checked below tells apart.
	EXPECT_EQ(g["played"], nlohmann::json::parse("[true, true, false, false]"));
	EXPECT_EQ(g["guide"], true);
	EXPECT_EQ(g["campaign"], true);
	EXPECT_EQ(getCampaignNumber(), 2u);
	for (const char *message :
	     {"x value 17 is greater than mapWidth 16", "Script wanted music to start", "Script wanted music to stop"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}
	// The third argument loads the script for player 1, who is not the selected player, so the
	// same call that answered true above is refused.
	auto *theirs = load("s1.js", "var played = playSound('beep.ogg');\n", 1);
	ASSERT_NE(theirs, nullptr);
	EXPECT_EQ(globals(theirs)["played"], false);
	// The campaign number does not belong to a script instance, so it has to be set back for later
	// tests.
	setCampaignNumber(1);
}

TEST_F(ScriptWorldTest, ReticuleButtonsAndInterface)
{
	auto *instance = load("r.js", "var pressed = [];\n"
	                              "function onPress(player) { pressed.push(player); }\n"
	                              "setReticuleButton(1, 'Build', 'b.png', 'bd.png', 'onPress');\n"
	                              "setReticuleButton(2, 'Research', 'r.png', 'rd.png');\n"
	                              "setReticuleButton(7, 'x', 'x.png', 'x.png');\n"
	                              "showReticuleWidget(1); showReticuleWidget(2); showReticuleWidget(-1);\n"
	                              "hideInterface();\n");
	ASSERT_NE(instance, nullptr);
	// Three calls of showReticuleWidget leave one entry: button 1 runs onPress, found by its name,
	// with player 0; button 2 was set without a function; -1 is refused.
	EXPECT_EQ(globals(instance)["pressed"], nlohmann::json::parse("[0]"));
	EXPECT_EQ(reticuleButtonStates[1].tip, "Build");
	EXPECT_EQ(reticuleButtonStates[1].filenameDown, "bd.png");
	EXPECT_FALSE(reticuleButtonStates[2].callback);
	// 7 was passed to setReticuleButton and -1 to showReticuleWidget, so both functions check the
	// button number.
	EXPECT_TRUE(log.contains("Invalid button 7"));
	EXPECT_TRUE(log.contains("Invalid button -1"));
	EXPECT_FALSE(reticuleUp);
	psWScreen = W_SCREEN::make(); // the reticule is built on the interface screen
	ASSERT_TRUE(instance->debugEvaluateCommand("showInterface();"));
	EXPECT_TRUE(reticuleUp);

	// While the mission result screen is up the buttons keep what they show.
	missionResultScreenUp = true;
	// The command itself still succeeds, so the script is not told that its new tip and pictures
	// were passed over.
	ASSERT_TRUE(instance->debugEvaluateCommand("setReticuleButton(1, 'Other', 'o.png', 'od.png');"));
	EXPECT_EQ(reticuleButtonStates[1].tip, "Build");
	missionResultScreenUp = false;
	// The reticule is taken down while the screen it was built on still exists; the screen is
	// released after it.
	intRemoveReticule();
	psWScreen.reset();
	// Button 1 holds a callback into this test's script, so the states are set back to their
	// defaults before another test uses them.
	for (RETBUTSTATS &button : reticuleButtonStates)
	{
		button = RETBUTSTATS();
	}
}

TEST_F(ScriptWorldTest, MessagesAddedAndRemovedByViewName)
{
	resetMessageLists();
	for (size_t i = 0; i < 16 * 16; ++i)
	{
		// The record gives 0 as its height. With all tiles at 100, the ground at (640, 640), the
		// corner of tile (5, 5), lies higher, so the marker has to be raised.
		psMapTiles[i].height = 100;
	}
	// A proximity view data below the ground it marks.
	const std::string record = "PROXTEST,0,2, 640,640,0,0,0\n";
	const char *handle = loadViewData(record.c_str(), static_cast<uint32_t>(record.size()));
	ASSERT_NE(handle, nullptr);
	auto *instance = load("m.js", "hackAddMessage('PROXTEST', PROX_MSG, 1, false);\n"
	                              "hackAddMessage('PROXTEST', PROX_MSG, 11, false);\n"
	                              "hackAddMessage('NOSUCHVIEW', CAMP_MSG, 2, false);\n"
	                              "hackRemoveMessage('PROXTEST', MISS_MSG, 1);\n"
	                              "hackRemoveMessage('NOSUCHVIEW', MISS_MSG, 1);\n");
	ASSERT_NE(instance, nullptr);
	// Removal goes by message type as well as view name: PROXTEST was added as PROX_MSG, so
	// removing it as MISS_MSG found nothing and the message is still here.
	ASSERT_EQ(apsMessages[1].size(), 1u);
	const MESSAGE *added = apsMessages[1].front();
	EXPECT_EQ(added->type, MSG_PROXIMITY);
	ASSERT_NE(added->pViewData, nullptr);
	EXPECT_EQ(added->pViewData->name, "PROXTEST");
	const auto *proximity = dynamic_cast<const VIEW_PROXIMITY *>(added->pViewData->pData.get());
	ASSERT_NE(proximity, nullptr);
	EXPECT_EQ(proximity->z, static_cast<uint32_t>(map_Height(640, 640)));
	// On ground of height 0 the equality above would hold without any raising, so the ground
	// itself must be shown to be higher.
	EXPECT_GT(proximity->z, 0u);
	// An unknown view stays unshown in a message without view data.
	ASSERT_EQ(apsMessages[2].size(), 1u);
	EXPECT_EQ(apsMessages[2].front()->pViewData, nullptr);
	for (const char *message : {"Invalid player index 11", "Viewdata not found", "cannot find message - PROXTEST"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}

	ASSERT_TRUE(instance->debugEvaluateCommand("hackRemoveMessage('PROXTEST', PROX_MSG, 1);"));
	EXPECT_TRUE(apsMessages[1].empty());
	// The messages go first because they point into the view data. The handle is still needed by
	// viewDataShutDown, and the caller frees it afterwards.
	resetMessageLists();
	viewDataShutDown(handle);
	free(const_cast<char *>(handle));
}
