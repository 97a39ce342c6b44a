// The world view of a skirmish on a real driver (Mesa under Xvfb): the bundled four-player map started in a
// window, frames drawn by the scene frame and read back from the backend, on OpenGL and on Vulkan.
#include "tests/framework/log_capture.h"
#include "tests/src/scene/gamewindow.h"
#include "tests/src/stats/ruleset_fixture.h"

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/gfx_api_vk.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/pielighting.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netstatus.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget.h"
#include "src/comms/console.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/miscimd.h"
#include "src/data/searchpath.h"
#include "src/display/effects.h"
#include "src/droid/droidsteps.h"
#include "src/droid/orderdef.h"
#include "src/droid/projectile.h"
#include "src/hci/buildplacement.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/objects_stats.h"
#include "src/hci/transporterforms.h"
#include "src/hci/worldmouse.h"
#include "src/input/keybind.h"
#include "src/map/groundtypes.h"
#include "src/map/lighting.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/message.h"
#include "src/hci/missiontimer.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/feature.h"
#include "src/objects/gamemode.h"
#include "src/objects/missionlists.h"
#include "src/objects/objgeometry.h"
#include "src/objects/objmem.h"
#include "src/scene/atmos.h"
#include "src/scene/blueprints.h"
#include "src/scene/camera.h"
#include "src/scene/connectionform.h"
#include "src/scene/display3d.h"
#include "src/scene/sceneswitches.h"
#include "src/scene/screenpos.h"
#include "src/scene/terrain.h"
#include "src/scene/terrainquality.h"
#include "src/scene/tilelevels.h"
#include "src/stats/stats.h"
#include "src/structure/construction.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"
#include "src/structure/structureupdate.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>

using namespace gfx_api;

namespace
{
constexpr int W = GameWindow::W, H = GameWindow::H;

// One started skirmish in a window on either backend; the suites below start it once and the backend comparison
// starts it once per backend.
class WorldView : public GameWindow
{
public:
	static void start(backend_type backend, int antialiasing = 0)
	{
		const bool logged = getenv("VX_SCENE_LOG") != nullptr;
		if (logged)
		{
			debug_init();
			debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
			debug_enable_switch("all");
		}
		if (!openWindow("vexmoor world view test", "vxworld", backend, antialiasing, logged))
			return;
		// A running game, as the game loop sets before it loads a level: weapons then take their effect models.
		SetGameMode(GS_NORMAL);
		// A sun an earlier level's script turned; the level start sets its own.
		setTheSun({0.f, 1.f, 1.f});
		if (!loadSkirmish())
			return;
		// The interface sheet for the marks over the world, as the in-game interface takes it.
		IntImages = static_cast<IMAGEFILE *>(resGetData("IMG", "intfac.img"));
	}

	static void stop()
	{
		IntImages = nullptr;
		if (started)
			levReleaseAll();
		// The level list the start-up read goes too: a later test in the process would find its maps listed.
		levFreeAllDataSets();
		started = false;
		SetGameMode(GS_TITLE_SCREEN);
		// What the system's shutdown would release of the renderer's: the radar's textures, made with the level.
		if (context::isInitialized())
			pie_ShutdownRadarTextures();
		// The console's lines hold text drawn with this renderer (an error an earlier test logged shows there).
		clearConsoleMessageLists();
		clearConsoleInfoNotices();
		closeWindow();
	}

	// No button held and the pointer in the top-left corner, over no unit: a window test run before in the same
	// process may have left it over the middle of the view, where a hovered unit shows its bars in every mode.
	static void parkPointer()
	{
		inputInitialise();
		SDL_MouseMotionEvent motion{};
		motion.type = SDL_EVENT_MOUSE_MOTION;
		inputHandleMouseMotionEvent(motion);
	}

	// Frozen time: tile levels and effects stand still between frames unless a test moves the clock.
	static void freezeTime()
	{
		gameTime = graphicsTime = 20000;
		deltaGraphicsTime = 0;
		realTime += 100; // the lightmap refreshes at most every 80 ms of real time
		godMode = false;
	}

	static void lookAt(int tileX, int tileY)
	{
		playerCamera.p = {tileX * 128, 0, tileY * 128};
		playerCamera.r = {58254 - 65536, 0, 0};
		cameraTile = {tileX, tileY};
		playerCamera.p.y = cameraTargetHeight(tileX, tileY);
		setViewDistance(1500.f);
	}

	// Draws one world frame and reads it back (rows from the bottom, RGB).
	static std::unique_ptr<iV_Image> frame(const char *name = nullptr, const std::function<void()> &over = {})
	{
		realTime += 100;
		context &ctx = context::get();
		ctx.beginRenderPass();
		draw3DScene();
		if (over)
			over();
		std::unique_ptr<iV_Image> shot;
		EXPECT_TRUE(ctx.getScreenshot([&](std::unique_ptr<iV_Image> image) { shot = std::move(image); }));
		ctx.endRenderPass();
		// Set VX_SCENE_SHOTS to a folder to look at the frames.
		if (const char *dir = getenv("VX_SCENE_SHOTS"); dir && name && shot)
		{
			iV_saveImage_PNG(name, *shot);
			std::filesystem::copy_file(files / name, std::filesystem::path(dir) / name,
			                           std::filesystem::copy_options::overwrite_existing);
		}
		return shot;
	}

	// Draws frames with the graphics clock moving on by the step each time, so effects age and move; the clock
	// stands still again afterwards.
	static void playFrames(int count, uint32_t stepMs)
	{
		for (int step = 0; step < count; ++step)
		{
			graphicsTime += stepMs;
			deltaGraphicsTime = stepMs;
			frame();
		}
		deltaGraphicsTime = 0;
	}

	static glm::ivec3 pixel(const iV_Image &image, int x, int y)
	{
		x = std::clamp(x, 0, int(image.width()) - 1);
		y = std::clamp(y, 0, int(image.height()) - 1);
		const uint8_t *p = image.bmp() + ((image.height() - 1 - unsigned(y)) * image.width() + unsigned(x)) * 3;
		return {p[0], p[1], p[2]};
	}

	static int brightness(const iV_Image &image, int x, int y, int r = 4)
	{
		int sum = 0, n = 0;
		for (int dy = -r; dy <= r; ++dy)
			for (int dx = -r; dx <= r; ++dx, ++n)
			{
				const glm::ivec3 p = pixel(image, x + dx, y + dy);
				sum += p.x + p.y + p.z;
			}
		return sum / n;
	}

	// Pixels of a box around (x, y) whose colour differs by more than a small tolerance.
	static int changed(const iV_Image &a, const iV_Image &b, int x, int y, int r)
	{
		int count = 0;
		for (int dy = -r; dy <= r; ++dy)
			for (int dx = -r; dx <= r; ++dx)
			{
				const glm::ivec3 d = glm::abs(pixel(a, x + dx, y + dy) - pixel(b, x + dx, y + dy));
				count += (d.x + d.y + d.z) > 24;
			}
		return count;
	}

	// The largest channel difference between a pixel and a colour.
	static int colourDistance(const glm::ivec3 &p, PIELIGHT c)
	{
		return std::max({std::abs(p.x - c.r), std::abs(p.y - c.g), std::abs(p.z - c.b)});
	}

	static DROID *firstDroid(unsigned player)
	{
		for (DROID *d : apsDroidLists[player])
			return d;
		return nullptr;
	}

	static STRUCTURE *firstStructure(unsigned player, STRUCTURE_TYPE type)
	{
		for (STRUCTURE *s : apsStructLists[player])
			if (s->pStructureType && s->pStructureType->type == type)
				return s;
		return nullptr;
	}

	// Every object of the map seen or hidden for the local player.
	static void setAllVisible(uint8_t v)
	{
		for (int p = 0; p < MAX_PLAYERS; ++p)
		{
			for (DROID *d : apsDroidLists[p])
				d->visible[selectedPlayer] = v;
			for (STRUCTURE *s : apsStructLists[p])
				s->visible[selectedPlayer] = v;
		}
		for (FEATURE *f : apsFeatures)
			f->visible[selectedPlayer] = v;
	}
};

class WorldViewGL : public testing::Test, protected WorldView
{
protected:
	static void SetUpTestSuite() { start(backend_type::backend_gl); }
	static void TearDownTestSuite() { stop(); }

	void SetUp() override
	{
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
		ASSERT_TRUE(started) << "the skirmish did not start";
		freezeTime();
		lookAt(10, 10);
		parkPointer();
	}
};

TEST_F(WorldViewGL, TerrainFillsTheViewAndFollowsTheLightmap)
{
	setAllVisible(0);
	auto shot = frame("terrain.png");
	ASSERT_NE(shot, nullptr);
	// The lower two thirds of the view are ground: never the black of an empty frame.
	for (int y = H / 3; y < H; y += H / 8)
		for (int x = 10; x < W; x += W / 10)
			EXPECT_GT(brightness(*shot, x, y, 1), 30) << x << "," << y;

	// Darken a block of tiles in front of the camera: the same pixels come out darker, the rest stay.
	for (int y = 5; y < 9; ++y)
		for (int x = 7; x < 14; ++x)
			mapTile(x, y)->level = 20.f;
	auto dark = frame("terrain-dark.png");
	ASSERT_NE(dark, nullptr);
	int darker = 0, same = 0;
	for (int y = 0; y < H; y += 8)
		for (int x = 0; x < W; x += 8)
		{
			const int before = brightness(*shot, x, y, 0), after = brightness(*dark, x, y, 0);
			darker += after < before - 30;
			same += std::abs(after - before) <= 6;
		}
	EXPECT_GT(darker, 100);
	EXPECT_GT(same, 1000);
	avResetTileLevels();
}

// A mission's map swapped under the view (off-world and home again) leaves the light map at the other map's size.
TEST_F(WorldViewGL, TheLightMapTakesTheSizeOfTheMapDrawnAfterAMapSwap)
{
	setAllVisible(0);
	pie_CurrentLightMap().reset(8, 8);
	ASSERT_NE(frame(), nullptr);
	EXPECT_EQ(pie_CurrentLightMap().width(), mapWidth);
	EXPECT_EQ(pie_CurrentLightMap().height(), mapHeight);
}

TEST_F(WorldViewGL, GatewayTilesShowGreenOnlyWhileTheGatewayDisplayIsOn)
{
	setAllVisible(0);
	ASSERT_FALSE(showGateways);
	for (int y = 5; y < 9; ++y)
		for (int x = 7; x < 14; ++x)
			mapTile(x, y)->tileInfoBits |= TILEINFO_GATEWAY;
	auto plain = frame("gateways-off.png");
	kf_ToggleShowGateways();
	EXPECT_TRUE(showGateways);
	auto shown = frame("gateways-on.png");
	kf_ToggleShowGateways();
	EXPECT_FALSE(showGateways);
	auto hiddenAgain = frame();
	for (int y = 5; y < 9; ++y)
		for (int x = 7; x < 14; ++x)
			mapTile(x, y)->tileInfoBits &= uint8_t(~TILEINFO_GATEWAY);
	ASSERT_TRUE(plain && shown && hiddenAgain);
	int greener = 0, elsewhere = 0;
	for (int y = 0; y < H; y += 8)
		for (int x = 0; x < W; x += 8)
		{
			const glm::ivec3 before = pixel(*plain, x, y), after = pixel(*shown, x, y);
			const int gain = after.y - before.y;
			greener += gain > 30 && gain > 2 * std::abs(after.x - before.x);
			elsewhere += gain > 30 ? 0 : 1;
		}
	EXPECT_GT(greener, 100) << "the block of gateway tiles turns green";
	EXPECT_GT(elsewhere, 2000) << "the other tiles keep their colour";
	int changedBack = 0;
	for (int y = 0; y < H; y += 8)
		for (int x = 0; x < W; x += 8)
			changedBack += changed(*plain, *hiddenAgain, x, y, 0);
	EXPECT_EQ(changedBack, 0) << "switched off, the display is gone";
}

TEST_F(WorldViewGL, TheSelectedUnitsOrderLineShowsAtTheBottomLeftWhileTheOrderDisplayIsOn)
{
	DROID *truck = firstDroid(0);
	ASSERT_NE(truck, nullptr);
	setAllVisible(0); // no unit on screen: only the line can change the frame's corner
	clearPlayerSelection();
	EXPECT_STREQ(unitStatusText(), "");
	truck->selected = false;
	orderUpdateDroid(truck);
	EXPECT_STREQ(unitStatusText(), "") << "an unselected unit writes no line";
	truck->selected = true;
	orderUpdateDroid(truck);
	char expected[64];
	snprintf(expected, sizeof(expected), "%.12s,id(%d) order(%d):", truck->name, int(truck->id),
	         int(truck->order.type));
	const std::string line = unitStatusText();
	EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
	EXPECT_NE(line.find(" action("), std::string::npos) << line;
	EXPECT_NE(line.find(" move:"), std::string::npos) << line;

	auto corner = [](const iV_Image &a, const iV_Image &b)
	{
		int count = 0;
		for (int y = H - 14; y < H; ++y)
			for (int x = 0; x < 120; ++x)
				count += changed(a, b, x, y, 0);
		return count;
	};
	showOrderAction = false;
	auto off = frame();
	showOrderAction = true;
	auto on = frame("order-line.png");
	EXPECT_GT(corner(*off, *on), 40) << "the text of the line";
	clearPlayerSelection();
	EXPECT_STREQ(unitStatusText(), "") << "clearing the selection empties the line";
	auto cleared = frame();
	showOrderAction = false;
	EXPECT_EQ(corner(*off, *cleared), 0);
}

TEST_F(WorldViewGL, AUnitStandsWhereTheGamePlacesItInItsTeamColour)
{
	DROID *truck = firstDroid(0);
	ASSERT_NE(truck, nullptr);
	lookAt(map_coord(truck->pos.x), map_coord(truck->pos.y));
	setAllVisible(0);
	auto bare = frame("unit-bare.png");
	truck->visible[0] = UINT8_MAX;
	setPlayerColour(0, 0);
	auto shown = frame("unit.png");
	ASSERT_NE(bare, nullptr);
	ASSERT_NE(shown, nullptr);
	EXPECT_EQ(truck->sDisplay.frameNumber, sceneFrameNumber);
	// The frames here are drawn without the main loop's count moving on, as the loading screen's are: the on-screen
	// check still sees the unit as drawn in this frame.
	EXPECT_TRUE(objVisibleOnScreen(truck, 0)) << "stamped " << truck->sDisplay.frameNumber;
	const int x = truck->sDisplay.screenX, y = truck->sDisplay.screenY;
	EXPECT_GT(x, 0);
	EXPECT_LT(x, W);
	EXPECT_GT(y, 0);
	EXPECT_LT(y, H);
	EXPECT_GT(changed(*bare, *shown, x, y, 12), 40) << "nothing drawn at the unit's screen position";
	// Another team colour changes the unit's own pixels and nothing else.
	setPlayerColour(0, 5);
	auto recoloured = frame("unit-colour5.png");
	EXPECT_GT(changed(*shown, *recoloured, x, y, 16), 10);
	EXPECT_EQ(changed(*shown, *recoloured, x + 150, y + 100, 10), 0);
	setPlayerColour(0, 0);
	// The brightness a unit is drawn with moves on in the game loop and the unit's update, never by drawing it.
	const uint8_t brightness = truck->illumination = 30;
	playFrames(3, 200);
	EXPECT_EQ(truck->illumination, brightness);
	EXPECT_EQ(truck->sDisplay.frameNumber, sceneFrameNumber) << "the unit was drawn in those frames";
}

TEST_F(WorldViewGL, AStructureUnderConstructionGrowsAndEffectsFade)
{
	STRUCTURE *factory = firstStructure(0, REF_FACTORY);
	ASSERT_NE(factory, nullptr);
	lookAt(map_coord(factory->pos.x), map_coord(factory->pos.y) + 2);
	setAllVisible(0);
	auto bare = frame("build-bare.png");
	factory->visible[0] = UINT8_MAX;
	const STRUCT_STATUS status = factory->status;
	const uint32_t points = factory->currentBuildPts;
	factory->status = STATUS_BEING_BUILT;
	factory->currentBuildPts = 0;
	auto early = frame("build-early.png");
	const int x = factory->sDisplay.screenX, y = factory->sDisplay.screenY;
	factory->currentBuildPts = factory->pStructureType->buildPoints * 9 / 10;
	auto late = frame("build-late.png");
	EXPECT_GT(changed(*bare, *late, x, y - 40, 60), changed(*bare, *early, x, y - 40, 60) + 200);
	factory->status = status;
	factory->currentBuildPts = points;

	// Explosions and smoke at the factory are on screen, then gone once their time has passed.
	setAllVisible(0);
	for (int i = 0; i < 4; ++i)
	{
		addEffect(Vector3i{factory->pos.x + 40 * i, factory->pos.z + 40, factory->pos.y}, EFFECT_EXPLOSION,
		          EXPLOSION_LARGE, false, nullptr, 0);
		addEffect(Vector3i{factory->pos.x, factory->pos.z + 40, factory->pos.y}, EFFECT_SMOKE, SMOKE_DRIFTING, false,
		          nullptr, 0);
	}
	auto burning = frame("effects.png");
	EXPECT_GT(changed(*bare, *burning, x, y - 40, 80), 200);
	playFrames(40, 250);
	auto after = frame("effects-after.png");
	EXPECT_EQ(effectPoolLiveCount(), 0u);
	EXPECT_LT(changed(*bare, *after, x, y - 40, 80), 50);
}

// A mortar shell fired across the base leaves smoke behind it and bursts where it lands; a badly damaged factory
// puffs smoke; both have faded once their time has passed.
TEST_F(WorldViewGL, AShellBurstsWhereItLandsAndADamagedFactorySmokes)
{
	STRUCTURE *factory = firstStructure(0, REF_FACTORY);
	DROID *truck = firstDroid(0);
	ASSERT_NE(factory, nullptr);
	ASSERT_NE(truck, nullptr);
	WEAPON mortar;
	for (uint32_t i = 0; i < asWeaponStats.size(); ++i)
		if (asWeaponStats[i].id == "MortarLob")
			mortar.nStat = i;
	WEAPON_STATS &stats = asWeaponStats[mortar.nStat];
	// Effect models are taken only while a game runs; the message tells a level loaded in the wrong mode from a
	// model that cannot be read.
	ASSERT_EQ(stats.id, "MortarLob");
	ASSERT_NE(stats.hitGfx, nullptr) << "the weapon names its burst (game mode " << GetGameMode() << " now; "
	                                 << (modelGet("fxlexp.pie") ? "the model reads" : "the model does not read") << ")";
	// Harmless here: the skirmish goes on in the tests after this one.
	const WeaponUpgrade upgrade = stats.upgrade[0];
	stats.upgrade[0].damage = stats.upgrade[0].radiusDamage = stats.upgrade[0].periodicalDamage = 0;
	lookAt(map_coord(factory->pos.x), map_coord(factory->pos.y) + 2);
	setAllVisible(UINT8_MAX);
	clearAllEffects();
	auto bare = frame("shell-bare.png");
	const int fx = factory->sDisplay.screenX, fy = factory->sDisplay.screenY;

	// The shell lands three tiles beside the factory.
	const Vector3i spot{factory->pos.x + 3 * 128, factory->pos.y, map_Height(factory->pos.x + 3 * 128, factory->pos.y)};
	ASSERT_TRUE(projLaunch(&mortar, truck, 0, spot, nullptr, true, -1));
	size_t trail = 0;
	for (int t = 0; t < 100 && projActiveCount() > 0; ++t)
	{
		projUpdateAll();
		gameTime += 100;
		trail = std::max(trail, effectPoolLiveCount());
	}
	graphicsTime = gameTime;
	auto burst = frame("shell-burst.png");
	EXPECT_GT(trail, 5u) << "smoke along the flight";
	int burstPixels = 0;
	for (int y = 20; y < 480; y += 41)
		for (int x = 20; x < 640; x += 41)
			burstPixels += changed(*bare, *burst, x, y, 20);
	EXPECT_GT(burstPixels, 1500) << "a burst of fire and smoke where the shell lands";

	// A factory at a fifth of its body smokes every 1200 ms.
	const uint32_t body = factory->body;
	factory->body = uint16_t(factory->structureBody() / 5);
	clearAllEffects();
	const uint32_t tick = deltaGameTime;
	deltaGameTime = 100;
	for (int t = 0; t < 30; ++t)
	{
		gameTime += deltaGameTime;
		structureUpdate(factory, false);
	}
	deltaGameTime = tick;
	graphicsTime = gameTime - 1000;
	playFrames(4, 250);
	auto smoking = frame("factory-smoke.png");
	EXPECT_GE(effectPoolLiveCount(), 2u);
	EXPECT_GT(changed(*bare, *smoking, fx, fy - 60, 60), 100);
	factory->body = body;
	factory->lastEmission = 0;
	stats.upgrade[0] = upgrade;

	playFrames(60, 250);
	EXPECT_EQ(effectPoolLiveCount(), 0u);
	freezeTime();
	setAllVisible(0);
}

TEST_F(WorldViewGL, AConstructionUnitsPlannedBuildingShowsAsABlueprint)
{
	DROID *truck = firstDroid(0);
	STRUCTURE *factory = firstStructure(0, REF_FACTORY);
	ASSERT_NE(truck, nullptr);
	ASSERT_NE(factory, nullptr);
	ASSERT_TRUE(truck->droidType == DROID_CONSTRUCT || truck->droidType == DROID_CYB_CONSTRUCT);
	const int tx = map_coord(truck->pos.x), ty = map_coord(truck->pos.y) - 4;
	lookAt(tx, ty + 2);
	setAllVisible(0);
	const DroidOrderInfo order = truck->order;
	auto bare = frame("blueprint-bare.png");
	truck->order.type = DORDER_BUILD;
	truck->order.pos = {world_coord(tx) + 128, world_coord(ty) + 128};
	truck->order.direction = 0;
	truck->order.psStats = factory->pStructureType;
	auto planned = frame("blueprint.png");
	truck->order = order;
	ASSERT_EQ(blueprintList().size(), 1u);
	EXPECT_EQ(blueprintList()[0].state, STATUS_BLUEPRINT_PLANNED);
	int changedPixels = 0;
	for (int y = 0; y < H; y += 4)
		for (int x = 0; x < W; x += 4)
			changedPixels += changed(*bare, *planned, x, y, 0);
	EXPECT_GT(changedPixels, 300) << "no blueprint drawn";
	frame();
	EXPECT_TRUE(blueprintList().empty()) << "the list follows the orders of each frame";
}

TEST_F(WorldViewGL, AShadowDarkensTheGroundBesideATallStructure)
{
	STRUCTURE *hq = firstStructure(0, REF_HQ);
	ASSERT_NE(hq, nullptr);
	lookAt(map_coord(hq->pos.x), map_coord(hq->pos.y) + 2);
	setAllVisible(0);
	hq->visible[0] = UINT8_MAX;
	pie_setShadows(false);
	auto plain = frame("shadow-off.png");
	pie_setShadows(true);
	pie_setShadowMode(1);
	auto shadowed = frame("shadow-on.png");
	pie_setShadows(false);
	// Ground beside the headquarters darkens; ground far from it keeps its shade.
	const int hx = hq->sDisplay.screenX, hy = hq->sDisplay.screenY;
	int near = 0, far = 0;
	for (int y = 0; y < H; y += 4)
		for (int x = 0; x < W; x += 4)
		{
			const bool darker = brightness(*shadowed, x, y, 0) < brightness(*plain, x, y, 0) - 20;
			(std::abs(x - hx) < 160 && std::abs(y - hy) < 160 ? near : far) += darker;
		}
	EXPECT_GT(near, 50) << "no ground darkened by the shadow";
	EXPECT_LT(far, 20) << "surfaces far from the structure shadow themselves";
}

// The suite's level starts after the sun was turned (see `start`), as a script or the graphics panel may turn it
// during a game: the level starts under the default sun.
TEST_F(WorldViewGL, ALevelStartsUnderTheDefaultSunWhateverTheLevelBeforeChose)
{
	EXPECT_EQ(getTheSun(), glm::normalize(pie_DefaultLightPosition()) * 4096.f);
}

// Looking north over the map's first rows, the top of the view lies beyond the map's edge: the land around the
// map shows there in its own colour through a haze that thickens towards the horizon, not as one flat plane of
// the fog's colour.
TEST_F(WorldViewGL, BeyondTheMapsEdgeLiesLandFadingIntoTheHaze)
{
	// The fog option switched on, as a player does in the options.
	const bool fogOption = pie_IsFogEnabled();
	pie_EnableFog(true);
	godMode = true;
	avResetTileLevels();
	lookAt(mapWidth / 2, 3);
	auto shot = frame("beyond-edge.png");
	pie_SetFogActive(false);
	pie_EnableFog(fogOption);
	godMode = false;
	avResetTileLevels();
	ASSERT_NE(shot, nullptr);
	const PIELIGHT fog = pie_CopyRenderState().fogColour;
	int samples = 0, fogColoured = 0;
	for (int y = 2; y < H / 10; y += 4)
		for (int x = 2; x < W; x += 8, ++samples)
			fogColoured += colourDistance(pixel(*shot, x, y), fog) <= 12;
	EXPECT_LT(fogColoured, samples / 10) << "of " << samples << " pixels beyond the edge";
	// It is land with stretches of its own (grass, earth, rock), not one plain: along each row beyond the edge the
	// brightness varies as much as the map's own ground does.
	double spread = 0.0;
	int rows = 0;
	for (int y = 4; y < H / 4; y += 8, ++rows)
	{
		double sum = 0.0, squares = 0.0;
		int n = 0;
		for (int x = 2; x < W; x += 4, ++n)
		{
			const double b = brightness(*shot, x, y, 0);
			sum += b;
			squares += b * b;
		}
		spread += std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
	}
	EXPECT_GT(spread / rows, 8.0) << "the land beyond the edge is one plain";
	// Nearer the horizon (higher in the view) the land lies further off and hazier.
	EXPECT_LT(colourDistance(pixel(*shot, W / 2, 2), fog), colourDistance(pixel(*shot, W / 2, H / 2), fog) - 10);
}

// Looking north over ground the player has not explored, with fog off as a game starts, the land beyond the map's
// edge lies in about the same dim light as that ground: the map does not sit as a dark hole in land lit by the sun.
TEST_F(WorldViewGL, TheLandBeyondTheEdgeIsAsDimAsTheUnexploredGroundBeforeIt)
{
	std::vector<uint16_t> explored;
	for (int i = 0; i < mapWidth * mapHeight; ++i)
	{
		explored.push_back(psMapTiles[i].tileExploredBits);
		psMapTiles[i].tileExploredBits = 0;
	}
	avResetTileLevels();
	const bool fog = pie_IsFogEnabled();
	pie_EnableFog(false);
	lookAt(mapWidth / 2, 8);
	auto shot = frame("beyond-unexplored.png");
	pie_EnableFog(fog);
	for (int i = 0; i < mapWidth * mapHeight; ++i)
		psMapTiles[i].tileExploredBits = explored[size_t(i)];
	avResetTileLevels();
	ASSERT_NE(shot, nullptr);
	// The top rows of the view lie beyond the edge; its middle rows show ground some tiles in from the edge.
	const auto meanBrightness = [&](int fromY, int toY)
	{
		double sum = 0.0;
		int n = 0;
		for (int y = fromY; y < toY; y += 4)
			for (int x = 2; x < W; x += 8, ++n)
				sum += brightness(*shot, x, y, 0);
		return sum / n;
	};
	const double beyond = meanBrightness(2, H / 10), ground = meanBrightness(H / 2, 3 * H / 4);
	EXPECT_LT(beyond, 2.5 * ground) << "beyond the edge " << beyond << ", the unexplored ground " << ground;
}

// A pond reads as water: bluer than the land around it and lit like it, not a dark hole.
TEST_F(WorldViewGL, APondIsBlueWaterLitLikeTheLandAroundIt)
{
	// The map's widest water: the tile with the most water tiles within two of it.
	const auto water = [](int x, int y)
	{ return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight && terrainType(mapTile(x, y)) == TER_WATER; };
	int best = 0, px = 0, py = 0;
	for (int y = 2; y < mapHeight - 2; ++y)
		for (int x = 2; x < mapWidth - 2; ++x)
		{
			int n = 0;
			for (int dy = -2; dy <= 2; ++dy)
				for (int dx = -2; dx <= 2; ++dx)
					n += water(x + dx, y + dy);
			if (n > best)
				best = n, px = x, py = y;
		}
	ASSERT_GE(best, 20) << "the map has no pond";
	godMode = true;
	avResetTileLevels();
	lookAt(px, py + 4);
	auto shot = frame("pond.png");
	godMode = false;
	avResetTileLevels();
	ASSERT_NE(shot, nullptr);
	// Each sampled pixel by the tile under it: open water (all its neighbours water), the water along the shore,
	// and the land.
	glm::ivec3 sum[3] = {};
	int count[3] = {};
	for (int y = H / 4; y < H; y += 6)
		for (int x = 4; x < W; x += 6)
		{
			Vector2i world;
			int tx = -1, ty = -1;
			findTileUnderScreenPoint({x, y}, world, tx, ty);
			if (tx < 0 || ty < 0)
				continue;
			int near = 0;
			for (int dy = -1; dy <= 1; ++dy)
				for (int dx = -1; dx <= 1; ++dx)
					near += water(tx + dx, ty + dy);
			const int kind = water(tx, ty) ? (near == 9 ? 0 : 1) : 2;
			sum[kind] += pixel(*shot, x, y);
			++count[kind];
		}
	const char *names[3] = {"open water", "the water along the shore", "land"};
	glm::ivec3 mean[3];
	for (int k = 0; k < 3; ++k)
	{
		ASSERT_GT(count[k], 20) << names[k];
		mean[k] = sum[k] / count[k];
	}
	const auto grey = [](glm::ivec3 c) { return (c.x + c.y + c.z) / 3; };
	for (int k = 0; k < 2; ++k)
	{
		EXPECT_GT(grey(mean[k]), grey(mean[2]) / 2) << names[k] << " is a dark hole in the land";
		EXPECT_GT(mean[k].z - mean[k].x, mean[2].z - mean[2].x + 10) << names[k] << " is no bluer than the land";
	}
}

TEST_F(WorldViewGL, ASelectionBoxIsDrawnWhileDraggedAndSelectsTheOwnUnitsInsideOnRelease)
{
	DROID *truck = firstDroid(0);
	ASSERT_NE(truck, nullptr);
	lookAt(map_coord(truck->pos.x), map_coord(truck->pos.y));
	setAllVisible(0);
	truck->visible[0] = UINT8_MAX;
	truck->selected = false;
	auto bare = frame("box-bare.png");
	const int x = truck->sDisplay.screenX, y = truck->sDisplay.screenY;
	dragBox = {x - 80, y - 60, x + 80, y + 60, DRAG_ACTIVE, 0.f};
	auto dragged = frame("box-dragged.png");
	EXPECT_GT(changed(*bare, *dragged, x - 80, y, 2), 3) << "no outline at the box's left edge";
	EXPECT_GT(changed(*bare, *dragged, x, y + 30, 4), 20) << "no fill inside the box";
	EXPECT_EQ(changed(*bare, *dragged, x + 200, y + 150, 4), 0) << "drawn outside the box";
	EXPECT_FALSE(truck->selected);

	// Released elsewhere the box takes nothing; around the unit it selects it; either way it is then done.
	struct Case
	{
		int dx;
		bool selected;
	};
	for (const Case &c : {Case{300, false}, Case{0, true}})
	{
		truck->selected = false;
		dragBox = {x - 40 + c.dx, y - 40, x + 40 + c.dx, y + 40, DRAG_RELEASED, 0.f};
		frame();
		EXPECT_EQ(truck->selected, c.selected) << c.dx;
		EXPECT_EQ(dragBox.status, DRAG_NONE);
	}
	truck->selected = false;
}

TEST_F(WorldViewGL, HealthBarsTakeTheColourOfTheUnitsHealthAndShowWhenTheModeSaysSo)
{
	DROID *truck = firstDroid(0);
	ASSERT_NE(truck, nullptr);
	lookAt(map_coord(truck->pos.x), map_coord(truck->pos.y));
	setAllVisible(0);
	truck->visible[0] = UINT8_MAX;
	const uint32_t body = truck->body;
	truck->selected = false;
	auto unselected = frame("bars-none.png");
	struct Case
	{
		int percent;
		int fill, line;
	};
	truck->selected = true;
	for (const Case &c : {Case{50, 6, 49}, Case{51, 5, 48}, Case{76, 4, 47}, Case{100, 4, 47}})
	{
		truck->body = (truck->originalBody * uint32_t(c.percent) + 99) / 100; // the bar rounds down
		auto shot = frame(c.percent == 50 ? "bars-50.png" : nullptr);
		const SCREEN_DISP_DATA &d = truck->sDisplay;
		ASSERT_GT(d.screenR, 4);
		const glm::ivec3 fill = pixel(*shot, d.screenX - d.screenR + 1, d.screenY + d.screenR + 3);
		const glm::ivec3 line = pixel(*shot, d.screenX - d.screenR + 1, d.screenY + d.screenR + 4);
		EXPECT_LE(colourDistance(fill, pal_Colours[c.fill]), 8) << c.percent << "%";
		EXPECT_LE(colourDistance(line, pal_Colours[c.line]), 8) << c.percent << "%";
		// The selection corner at the bottom left.
		EXPECT_LE(colourDistance(pixel(*shot, d.screenX - d.screenR, d.screenY + d.screenR - 3), pal_Colours[1]), 8);
	}
	truck->body = body;
	// Unselected in the first mode no bar shows; in the second every unit shows one.
	truck->selected = false;
	const SCREEN_DISP_DATA &d = truck->sDisplay;
	auto modeOne = [&]
	{
		cycleEnergyBarMode();
		auto shot = frame("bars-mode1.png");
		cycleEnergyBarMode();
		cycleEnergyBarMode();
		return shot;
	};
	ASSERT_EQ(getEnergyBarMode(), 0);
	auto again = frame();
	EXPECT_EQ(changed(*unselected, *again, d.screenX, d.screenY + d.screenR + 4, 3), 0);
	auto all = modeOne();
	EXPECT_GT(changed(*unselected, *all, d.screenX, d.screenY + d.screenR + 4, 3), 10);
	EXPECT_EQ(getEnergyBarMode(), 0);
}

TEST_F(WorldViewGL, TheBuildingBeingPlacedGlidesAfterThePointerInItsPlacementColour)
{
	STRUCTURE *factory = firstStructure(0, REF_FACTORY);
	ASSERT_NE(factory, nullptr);
	const int tx = 12, ty = 8;
	lookAt(tx + 1, ty + 3);
	setAllVisible(0);
	auto bare = frame("placing-bare.png");
	placementDetails.stats = factory->pStructureType;
	placementDetails.x = tx;
	placementDetails.y = ty;
	placementState = BUILD3D_PLACEABLE;
	auto valid = frame("placing-valid.png");
	ASSERT_EQ(blueprintList().size(), 1u);
	EXPECT_EQ(blueprintList()[0].state, STATUS_BLUEPRINT_VALID);
	const int32_t centreX = blueprintList()[0].pos.x;
	placementState = BUILD3D_BLOCKED;
	auto blocked = frame("placing-blocked.png");
	ASSERT_EQ(blueprintList().size(), 1u);
	EXPECT_EQ(blueprintList()[0].state, STATUS_BLUEPRINT_INVALID);
	int shown = 0, recoloured = 0;
	for (int y = 0; y < H; y += 4)
		for (int x = 0; x < W; x += 4)
		{
			shown += changed(*bare, *valid, x, y, 0);
			recoloured += changed(*valid, *blocked, x, y, 0);
		}
	EXPECT_GT(shown, 300) << "no placement blueprint drawn";
	EXPECT_GT(recoloured, 200) << "valid and blocked look alike";

	// A move of the pointer by three tiles: the preview travels part of the way in one frame, then arrives.
	placementDetails.x = tx + 3;
	realTimeFraction = 0.02f;
	frame();
	ASSERT_EQ(blueprintList().size(), 1u);
	EXPECT_GT(blueprintList()[0].pos.x, centreX);
	EXPECT_LT(blueprintList()[0].pos.x, centreX + 3 * 128);
	realTimeFraction = 1.f;
	frame();
	frame();
	EXPECT_EQ(blueprintList()[0].pos.x, centreX + 3 * 128);
	realTimeFraction = 0.f;

	// Nothing on the outermost tile column, nor once the placement ends.
	placementDetails.x = 0;
	frame();
	EXPECT_TRUE(blueprintList().empty());
	placementState = BUILD3D_IDLE;
	placementDetails = {};
	frame();
	EXPECT_TRUE(blueprintList().empty());
}

TEST_F(WorldViewGL, RainFallsInFrontOfTheCamera)
{
	lookAt(20, 20);
	setAllVisible(0);
	auto dry = frame("rain-none.png");
	srand(3);
	atmosChangeWeatherType(WT_RAIN);
	graphicsTimeFraction = 0.01f; // drops fall about 7 units a frame: none lands in these frames
	for (int i = 0; i < 40; ++i)
		atmosUpdateParticles();
	graphicsTimeFraction = 0.f;
	const size_t drops = atmosLiveParticleCount();
	auto wet = frame("rain.png");
	atmosChangeWeatherType(WT_NONE);
	EXPECT_GT(drops, 50u); // 180 spawned, those off the map dropped
	int changedPixels = 0;
	for (int y = 0; y < H; y += 2)
		for (int x = 0; x < W; x += 2)
			changedPixels += changed(*dry, *wet, x, y, 0);
	EXPECT_GT(changedPixels, 50) << "no raindrops drawn";
	auto after = frame();
	EXPECT_EQ(changed(*dry, *after, W / 2, H / 2, 100), 0) << "drops stay without weather";
}

TEST_F(WorldViewGL, DeliveryFlagsAndProximityBlipsAreDrawnWhereAClickFindsThem)
{
	STRUCTURE *factory = firstStructure(0, REF_FACTORY);
	ASSERT_NE(factory, nullptr);
	FLAG_POSITION *flag = factory->pFunctionality ? factory->pFunctionality->factory.psAssemblyPoint : nullptr;
	ASSERT_NE(flag, nullptr);
	const Vector3i home = flag->coords;
	flag->coords = {factory->pos.x + 3 * 128, factory->pos.y + 2 * 128, 0};
	flag->coords.z = map_Height(flag->coords.x, flag->coords.y);
	lookAt(map_coord(flag->coords.x), map_coord(flag->coords.y));
	setAllVisible(0);
	const Vector3i placed = flag->coords;
	flag->coords = {factory->pos.x + 40 * 128, factory->pos.y, 0};
	auto bare = frame("flag-bare.png");
	flag->coords = placed;
	auto shown = frame("flag.png");
	EXPECT_EQ(flag->frameNumber, sceneFrameNumber);
	EXPECT_EQ(flag->screenR, 22);
	EXPECT_GT(changed(*bare, *shown, flag->screenX, flag->screenY - 10, 16), 15) << "no flag at its screen position";
	// A flag of no kind the game has, and a blip over what is not a feature, are reported by what was wrong.
	{
		LogCapture log;
		const uint8_t inc = flag->factoryInc;
		flag->factoryInc = MAX_FACTORY_FLAG_IMDS;
		frame();
		flag->factoryInc = inc;
		EXPECT_TRUE(log.contains("psPosition && psPosition->factoryType < NUM_FLAG_TYPES && "
		                         "psPosition->factoryInc < MAX_FACTORY_FLAG_IMDS"));
		MESSAGE *onFactory = addMessage(MSG_PROXIMITY, true, 0);
		ASSERT_NE(onFactory, nullptr);
		onFactory->psObj = factory;
		lookAt(map_coord(factory->pos.x), map_coord(factory->pos.y));
		frame();
		removeMessage(onFactory, 0);
		EXPECT_TRUE(log.contains("psProxDisp->psMessage->psObj->type == OBJ_FEATURE"));
	}
	flag->coords = home;

	// A blip over an oil resource.
	FEATURE *oil = nullptr;
	for (FEATURE *f : apsFeatures)
		if (f->psStats && f->psStats->subType == FEAT_OIL_RESOURCE)
			oil = f;
	ASSERT_NE(oil, nullptr);
	lookAt(map_coord(oil->pos.x), map_coord(oil->pos.y));
	auto noBlip = frame("blip-bare.png");
	MESSAGE *msg = addMessage(MSG_PROXIMITY, true, 0);
	ASSERT_NE(msg, nullptr);
	msg->psObj = oil;
	ASSERT_FALSE(apsProxDisp[0].empty());
	PROXIMITY_DISPLAY *blip = apsProxDisp[0].back();
	auto withBlip = frame("blip.png");
	EXPECT_EQ(blip->frameNumber, sceneFrameNumber);
	EXPECT_EQ(blip->screenRadius, 22u);
	EXPECT_GT(changed(*noBlip, *withBlip, int(blip->screenX), int(blip->screenY), 16), 15);
	removeMessage(msg, 0);
}

TEST_F(WorldViewGL, ConnectionWarningsShowOneBlinkingButtonPerKindWithThePlayersConcerned)
{
	const bool hadScreen = psWScreen != nullptr;
	if (!hadScreen)
		psWScreen = W_SCREEN::make();
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_NORMAL, NET_ALL_PLAYERS);
	frame();
	EXPECT_EQ(widgGetFromID(psWScreen, IDCONNECTION_FORM), nullptr) << "a form without warnings";
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_DESYNC, 2);
	frame();
	WIDGET *form = widgGetFromID(psWScreen, IDCONNECTION_FORM);
	ASSERT_NE(form, nullptr);
	EXPECT_EQ(form->height(), 24);
	EXPECT_NE(widgGetFromID(psWScreen, IDCONNECTION_FIRST_BUTTON + CONNECTIONSTATUS_DESYNC), nullptr);
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_PLAYER_DROPPED, 10);
	frame();
	form = widgGetFromID(psWScreen, IDCONNECTION_FORM);
	ASSERT_NE(form, nullptr);
	EXPECT_EQ(form->height(), 51);
	EXPECT_NE(widgGetFromID(psWScreen, IDCONNECTION_FIRST_BUTTON + CONNECTIONSTATUS_PLAYER_DROPPED), nullptr);
	// Drawn at the right edge: the icon, then after 250 ms the other icon.
	auto drawWidgets = [] { widgDisplayScreen(psWScreen); };
	realTime = (realTime / 500 + 1) * 500 + 10 - 100; // frame() moves the clock on by 100 ms
	auto first = frame("connection-a.png", drawWidgets);
	realTime += 150;
	auto second = frame("connection-b.png", drawWidgets);
	const int iconX = W - 52 + 18, iconY = 80 + 12;
	EXPECT_GT(changed(*first, *second, iconX, iconY, 8), 20) << "the icon does not blink";
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_NORMAL, NET_ALL_PLAYERS);
	frame();
	EXPECT_EQ(widgGetFromID(psWScreen, IDCONNECTION_FORM), nullptr);
	if (!hadScreen)
		psWScreen.reset();
}

TEST_F(WorldViewGL, TheMissionTimerShowsItsPictureAndTheTimeLeftFromItsFirstFrame)
{
	const bool hadScreen = psWScreen != nullptr;
	if (!hadScreen)
		psWScreen = W_SCREEN::make();
	const int32_t savedTime = mission.time, savedStart = mission.startTime;
	mission.startTime = int32_t(gameTime);
	mission.time = 400000; // over five minutes: the picture does not flash
	intAddMissionTimer();
	WIDGET *form = widgGetFromID(psWScreen, IDTRANS_MISSIONTIMER);
	WIDGET *label = widgGetFromID(psWScreen, IDTRANS_MISSIONTIMER + 1);
	ASSERT_NE(form, nullptr);
	ASSERT_NE(label, nullptr);
	const int x = form->x(), y = form->y();
	auto drawWidgets = [] { widgDisplayScreen(psWScreen); };
	auto first = frame("missiontimer-first.png", drawWidgets);
	auto picture = frame(nullptr, [&] { drawInterfaceImage(225, x, y); });
	auto world = frame();
	EXPECT_TRUE(label->visible()) << "the time stays hidden";
	EXPECT_EQ(label->getString(), "00:06:40");
	// Left of the time the frame shows the timer's picture; over the rest its digits are drawn.
	const int pictureX = x + 7, textX = x + 15 + 20, middleY = y + form->height() / 2;
	ASSERT_GT(changed(*picture, *world, pictureX, middleY, 6), 40) << "the picture is not unlike the world";
	EXPECT_LT(changed(*first, *picture, pictureX, middleY, 6), 4) << "the picture is not drawn";
	EXPECT_GT(changed(*first, *picture, textX, middleY, 8), 20) << "no digits over the picture";
	// The next frames count down.
	gameTime += 61000;
	auto later = frame("missiontimer-later.png", drawWidgets);
	EXPECT_EQ(label->getString(), "00:05:39");
	EXPECT_GT(changed(*first, *later, textX, middleY, 8), 4) << "the digits shown did not change";
	gameTime -= 61000;
	intRemoveMissionTimer();
	mission.time = savedTime;
	mission.startTime = savedStart;
	if (!hadScreen)
		psWScreen.reset();
}
} // namespace

// The same world frame on Vulkan (lavapipe, validation layers on) and OpenGL: terrain with its water, shadows, units
// and structures, compared pixel by pixel. (The test data holds the ground textures of the normal terrain quality
// only.)
class WorldViewBackends : public testing::Test, protected WorldView
{
protected:
	struct Frames
	{
		std::unique_ptr<iV_Image> shot;
	};

	static Frames draw(backend_type backend, const char *prefix, int antialiasing = 0)
	{
		Frames frames;
		start(backend, antialiasing);
		EXPECT_TRUE(started) << "the skirmish did not start on " << prefix;
		if (started)
		{
			freezeTime();
			lookAt(10, 10);
			parkPointer();
			setAllVisible(UINT8_MAX);
			pie_setShadows(true);
			pie_setShadowMode(1);
			// The first frames upload and fill the shadow map on both backends.
			frame();
			frame();
			frames.shot = frame((std::string(prefix) + ".png").c_str());
		}
		stop();
		return frames;
	}
};

// Rasterisers differ by a pixel at edges and in filtering: most pixels agree closely, the frame as a whole has a
// high signal-to-noise ratio, and the terrain is there at all. The backends are held to a per-channel difference of
// at most 8 on 99.5 % of the pixels and 35 dB; a multisampled frame against a single-sampled one differs along
// every edge, so it gets more room.
struct Tolerance
{
	int channel = 8;
	double share = 0.995;
	double psnr = 35.0;
};

void expectSameWorld(const iV_Image &expected, const iV_Image &actual, const std::string &what,
                     Tolerance tolerance = {})
{
	ASSERT_EQ(expected.width(), actual.width()) << what;
	ASSERT_EQ(expected.height(), actual.height()) << what;
	size_t close = 0, total = 0, lit = 0;
	double squared = 0;
	for (int y = 0; y < H; ++y)
		for (int x = 0; x < W; ++x, ++total)
		{
			const glm::ivec3 d = glm::abs(WorldView::pixel(expected, x, y) - WorldView::pixel(actual, x, y));
			close += std::max({d.x, d.y, d.z}) <= tolerance.channel;
			squared += double(d.x * d.x + d.y * d.y + d.z * d.z);
			lit += WorldView::brightness(actual, x, y, 0) > 30;
		}
	const double mse = squared / (3.0 * double(total));
	const double psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
	EXPECT_GE(double(close) / double(total), tolerance.share)
	    << what << ": " << close << " of " << total << " pixels close";
	EXPECT_GE(psnr, tolerance.psnr) << what;
	EXPECT_GT(lit, total / 2) << what << ": the frame is mostly dark";
}

// Every terrain quality, with a shell burst, rain and the selected unit's marks, on one backend. The test data has
// the normal quality's ground textures only: the packs for Classic and Remastered are folders without textures
// of their own, so the base pages fill the ground and what differs is the quality's terrain and water programs.
std::vector<std::unique_ptr<iV_Image>> drawQualities(backend_type backend, const char *prefix)
{
	std::vector<std::unique_ptr<iV_Image>> shots;
	const std::filesystem::path packs = std::filesystem::temp_directory_path() / (std::string(prefix) + "-packs");
	for (const char *quality : {"classic", "high"})
		std::filesystem::create_directories(packs / "terrain_overrides" / quality / "texpages");
	registerSearchPath(packs.string(), 2);
	WorldView::start(backend);
	EXPECT_TRUE(WorldView::started) << "the skirmish did not start on " << prefix;
	if (WorldView::started)
	{
		WorldView::freezeTime();
		WorldView::lookAt(10, 10);
		WorldView::parkPointer();
		WorldView::setAllVisible(UINT8_MAX);
		pie_setShadows(true);
		pie_setShadowMode(1);
		if (DROID *unit = WorldView::firstDroid(0))
			unit->selected = true;
		srand(7);
		addEffect(Vector3i{world_coord(10), 60, world_coord(12)}, EFFECT_EXPLOSION, EXPLOSION_MEDIUM, false, nullptr,
		          0);
		atmosChangeWeatherType(WT_RAIN);
		graphicsTimeFraction = 0.01f;
		for (int i = 0; i < 40; ++i)
			atmosUpdateParticles();
		graphicsTimeFraction = 0.f;
		for (TerrainShaderQuality quality : {CLASSIC, MEDIUM, HIGH_QUALITY})
		{
			EXPECT_TRUE(setTerrainShaderQuality(quality, true, true)) << terrainQualityDisplayName(quality);
			EXPECT_EQ(currentTerrainShaderQuality(), quality);
			// The first frames upload and fill the shadow map on both backends.
			WorldView::frame();
			WorldView::frame();
			shots.push_back(
			    WorldView::frame((std::string(prefix) + "-" + std::to_string(int(quality)) + ".png").c_str()));
		}
		atmosChangeWeatherType(WT_NONE);
		setTerrainShaderQuality(MEDIUM, true, false);
	}
	WorldView::stop();
	clearSearchPathRegistry();
	std::filesystem::remove_all(packs);
	return shots;
}

TEST_F(WorldViewBackends, EveryTerrainQualityWithEffectsWeatherAndMarksLooksTheSameOnVulkan)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	LogCapture log;
	const size_t validationErrors = vkValidationErrorCount(), messages = vkDebugMessageCount();
	const auto gl = drawQualities(backend_type::backend_gl, "quality-gl");
	const auto vk = drawQualities(backend_type::backend_vk, "quality-vk");
	EXPECT_EQ(vkValidationErrorCount(), validationErrors) << "the validation layers reported errors";
	EXPECT_EQ(vkDebugMessageCount(), messages) << "the validation layers reported warnings";
	for (const auto &line : log.lines)
		EXPECT_EQ(line.text.find("VXDebug"), std::string::npos) << line.text;
	ASSERT_EQ(gl.size(), 3u);
	ASSERT_EQ(vk.size(), 3u);
	for (size_t i = 0; i < 3; ++i)
	{
		ASSERT_NE(gl[i], nullptr);
		ASSERT_NE(vk[i], nullptr);
		expectSameWorld(*gl[i], *vk[i], terrainQualityDisplayName(int(i)));
	}
}

TEST_F(WorldViewBackends, VulkanDrawsTheWorldAsOpenGLDoes)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	LogCapture log;
	const size_t validationErrors = vkValidationErrorCount(), messages = vkDebugMessageCount();
	const Frames gl = draw(backend_type::backend_gl, "world-gl");
	const Frames vk = draw(backend_type::backend_vk, "world-vk");
	// The scene pass multisampled: resolved into the same picture, edges smoothed.
	debugPartEnabled[LOG_3D] = true;
	const Frames msaa = draw(backend_type::backend_vk, "world-vk-msaa", 4);
	debugPartEnabled[LOG_3D] = false;
	EXPECT_TRUE(log.contains("Using sample count: 4"));
	EXPECT_EQ(vkValidationErrorCount(), validationErrors) << "the validation layers reported errors";
	EXPECT_EQ(vkDebugMessageCount(), messages) << "the validation layers reported warnings";
	for (const auto &line : log.lines)
		EXPECT_EQ(line.text.find("VXDebug"), std::string::npos) << line.text;
	ASSERT_NE(gl.shot, nullptr);
	ASSERT_NE(vk.shot, nullptr);
	ASSERT_NE(msaa.shot, nullptr);
	expectSameWorld(*gl.shot, *vk.shot, "Vulkan");
	expectSameWorld(*vk.shot, *msaa.shot, "multisampled", Tolerance{12, 0.97, 30.0});
}

// A truck building a tower, seen low over the ground, first in the open, then with a factory standing in front of
// both: the factory hides the truck's construction beams, which the open frames show in the beam colour. Drawn on
// each backend: the beams are lines in the world, tested against the depth of the terrain and models before them.
struct BeamFrames
{
	std::unique_ptr<iV_Image> openIdle, openBuilding, coveredIdle, coveredBuilding;
};

BeamFrames drawBeams(backend_type backend, const char *prefix)
{
	BeamFrames frames;
	WorldView::start(backend);
	EXPECT_TRUE(WorldView::started) << "the skirmish did not start on " << prefix;
	STRUCTURE_STATS *factoryStats = nullptr, *towerStats = nullptr;
	for (STRUCTURE_STATS &stats : asStructureStats)
	{
		if (!factoryStats && stats.type == REF_FACTORY && stats.baseWidth == 3)
			factoryStats = &stats;
		if (!towerStats && stats.type == REF_DEFENSE && stats.baseWidth == 1 && stats.baseBreadth == 1)
			towerStats = &stats;
	}
	DROID *truck = WorldView::started ? WorldView::firstDroid(0) : nullptr;
	EXPECT_TRUE(factoryStats && towerStats && truck) << prefix;
	// An open stretch of the map; the camera looks north over the factory's place, the tower a tile behind it.
	const int tx = 22, ty = 22;
	STRUCTURE *tower = truck && towerStats
	                       ? buildStructureNewId(towerStats, world_coord(tx) + 64, world_coord(ty - 2) + 64, 0, true)
	                       : nullptr;
	if (tower && factoryStats)
	{
		WorldView::freezeTime();
		WorldView::parkPointer();
		WorldView::setAllVisible(0);
		// Everything in full light, so that the factory stands out from the ground behind it.
		godMode = true;
		avResetTileLevels();
		tower->status = STATUS_BEING_BUILT;
		tower->currentBuildPts = 0;
		tower->visible[0] = UINT8_MAX;
		// Beside the tower, both within the factory's width as seen from the camera.
		truck->pos = {tower->pos.x - 150, tower->pos.y, 0};
		truck->pos.z = map_Height(truck->pos.x, truck->pos.y);
		truck->visible[0] = UINT8_MAX;
		truck->selected = false;
		truck->actionStarted = graphicsTime - 3000;
		WorldView::lookAt(tx, ty + 1);
		playerCamera.r.x = -3600; // about 20 degrees down
		const auto building = [&](bool on)
		{
			truck->action = on ? DACTION_BUILD : DACTION_NONE;
			truck->order.psObj = on ? tower : nullptr;
		};
		const std::string name = prefix;
		building(false);
		frames.openIdle = WorldView::frame((name + "-open-idle.png").c_str());
		building(true);
		frames.openBuilding = WorldView::frame((name + "-open.png").c_str());
		STRUCTURE *factory = buildStructureNewId(factoryStats, world_coord(tx) + 64, world_coord(ty) + 64, 0, true);
		EXPECT_NE(factory, nullptr) << prefix;
		if (factory)
		{
			buildingComplete(factory);
			factory->visible[0] = UINT8_MAX;
			building(false);
			frames.coveredIdle = WorldView::frame((name + "-covered-idle.png").c_str());
			building(true);
			frames.coveredBuilding = WorldView::frame((name + "-covered.png").c_str());
		}
		building(false);
		godMode = false;
	}
	WorldView::stop();
	return frames;
}

TEST_F(WorldViewBackends, ABuildingTrucksBeamsAreSeenInTheOpenAndHiddenBehindAStructureInFront)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	LogCapture log;
	const size_t validationErrors = vkValidationErrorCount(), messages = vkDebugMessageCount();
	BeamFrames backends[2] = {drawBeams(backend_type::backend_gl, "beams-gl"),
	                          drawBeams(backend_type::backend_vk, "beams-vk")};
	EXPECT_EQ(vkValidationErrorCount(), validationErrors) << "the validation layers reported errors";
	EXPECT_EQ(vkDebugMessageCount(), messages) << "the validation layers reported warnings";
	for (const auto &line : log.lines)
		EXPECT_EQ(line.text.find("VXDebug"), std::string::npos) << line.text;
	const PIELIGHT beam = pal_Colours[89];
	for (const BeamFrames &f : backends)
	{
		const char *what = &f == &backends[0] ? "OpenGL" : "Vulkan";
		ASSERT_TRUE(f.coveredIdle && f.coveredBuilding && f.openIdle && f.openBuilding) << what;
		// The beams in the open: pixels the beams change, and of those how many the factory covers.
		int open = 0, inBeamColour = 0, underTheFactory = 0, covered = 0;
		for (int y = 0; y < H; ++y)
			for (int x = 0; x < W; ++x)
			{
				covered += WorldView::changed(*f.coveredIdle, *f.coveredBuilding, x, y, 0);
				if (!WorldView::changed(*f.openIdle, *f.openBuilding, x, y, 0))
					continue;
				++open;
				inBeamColour += WorldView::colourDistance(WorldView::pixel(*f.openBuilding, x, y), beam) <= 24;
				underTheFactory += WorldView::changed(*f.openIdle, *f.coveredIdle, x, y, 0);
			}
		EXPECT_GT(open, 40) << what << ": the beams in the open are drawn";
		EXPECT_GT(inBeamColour, open * 3 / 4) << what << ": in the beam colour";
		// Where the beams would be drawn over the factory if nothing hid them. The factory's grey rim is close to
		// the grey road it stands at, so a few of its pixels look like the ground it covers.
		EXPECT_GT(underTheFactory, open * 17 / 20) << what << ": the factory stands in front of the beams";
		EXPECT_LE(covered, open / 20) << what << ": the factory in front hides the beams";
	}
	expectSameWorld(*backends[0].openBuilding, *backends[1].openBuilding, "beams on Vulkan");
}

// The gallery: every body on every propulsion, every weapon and turret, every structure and feature. Each is drawn
// alone at the same place under the same camera, and must look unlike every other of its group; the overview
// frames then show each group side by side in two team colours, with a battle's effects (tools/gallery.sh keeps
// them as pictures).
class Gallery : public WorldViewGL
{
protected:
	void SetUp() override
	{
		WorldViewGL::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		setAllVisible(0);
		// Everything in full light, wherever it stands.
		godMode = true;
		avResetTileLevels();
	}

	void TearDown() override
	{
		godMode = false;
		avResetTileLevels();
		for (DROID *d : units)
			removeDroidBase(d);
		for (STRUCTURE *s : buildings)
			takeAway(s);
		for (FEATURE *f : features)
			removeFeature(f);
		objmemProcessDestroyedList();
		units.clear();
		buildings.clear();
		features.clear();
	}

	// The tiles of a square about the spot, reshaped for one frame and put back afterwards, the ground, tile
	// lighting and light levels refreshed each way.
	class ReshapedGround
	{
	public:
		ReshapedGround(int x0, int y0, int x1, int y1, const std::function<void(int, int, TERRAIN_TILE &)> &shape)
		    : x0(x0), y0(y0), x1(x1), y1(y1)
		{
			for (int y = y0; y <= y1; ++y)
				for (int x = x0; x <= x1; ++x)
				{
					TERRAIN_TILE *tile = mapTile(x, y);
					kept.push_back({tile, tile->height, tile->waterLevel, tile->texture});
					shape(x, y, *tile);
				}
			refresh();
		}
		~ReshapedGround()
		{
			for (const Kept &k : kept)
			{
				k.tile->height = k.height;
				k.tile->waterLevel = k.waterLevel;
				k.tile->texture = k.texture;
			}
			refresh();
		}
		ReshapedGround(const ReshapedGround &) = delete;
		ReshapedGround &operator=(const ReshapedGround &) = delete;

	private:
		struct Kept
		{
			TERRAIN_TILE *tile;
			int32_t height, waterLevel;
			uint16_t texture;
		};
		void refresh() const
		{
			groundFromMapTile();
			for (int y = y0; y <= y1; ++y)
				for (int x = x0; x <= x1; ++x)
					terrainMarkTileChanged(x, y);
			initLighting(x0 - 1, y0 - 1, x1 + 2, y1 + 2);
			avResetTileLevels();
		}
		int x0, y0, x1, y1;
		std::vector<Kept> kept;
	};

	// An open stretch of the map to put things on, and where the camera looks at it from.
	static constexpr int SPOT_X = 22, SPOT_Y = 22;

	DROID *unit(const std::string &body, const std::string &propulsion, const std::string &turret, int x, int y,
	            unsigned player = 0)
	{
		std::string json = R"({"type": "WEAPON", "body": ")" + body + R"(", "propulsion": ")" + propulsion + "\"";
		if (turret.rfind("Sensor", 0) == 0)
			json = R"({"type": "SENSOR", "body": ")" + body + R"(", "propulsion": ")" + propulsion +
			       R"(", "sensor": ")" + turret + "\"";
		else if (turret == "BuilderArm")
			json = R"({"type": "CONSTRUCT", "body": ")" + body + R"(", "propulsion": ")" + propulsion +
			       R"(", "construct": ")" + turret + "\"";
		else if (turret.rfind("Repair", 0) == 0)
			json = R"({"type": "REPAIR", "body": ")" + body + R"(", "propulsion": ")" + propulsion +
			       R"(", "repair": ")" + turret + "\"";
		else if (turret.rfind("ECM", 0) == 0 || turret.rfind("Jammer", 0) == 0)
			json = R"({"type": "ECM", "body": ")" + body + R"(", "propulsion": ")" + propulsion + R"(", "ecm": ")" +
			       turret + "\"";
		else if (turret.empty() && body == "BodyTransporter")
			json = R"({"type": "SUPERTRANSPORTER", "body": ")" + body + R"(", "propulsion": ")" + propulsion + "\"";
		else if (!turret.empty())
			json += R"(, "weapons": [")" + turret + "\"]";
		json += "}";
		designs.push_back(makeTemplate(json.c_str()));
		DROID *d = reallyBuildDroid(&designs.back(), {x, y, 0}, player, false);
		if (!d)
			return nullptr;
		addDroid(d, apsDroidLists);
		d->visible[selectedPlayer] = UINT8_MAX;
		units.push_back(d);
		return d;
	}

	STRUCTURE *building(STRUCTURE_STATS &stats, int x, int y, unsigned player = 0)
	{
		STRUCTURE *s = buildStructureNewId(&stats, x, y, player, true);
		if (!s)
			return nullptr;
		buildingComplete(s);
		s->visible[selectedPlayer] = UINT8_MAX;
		buildings.push_back(s);
		return s;
	}

	FEATURE *feature(FEATURE_STATS &stats, int x, int y)
	{
		FEATURE *f = buildFeatureNewId(&stats, x, y, true);
		if (!f)
			return nullptr;
		f->visible[selectedPlayer] = UINT8_MAX;
		features.push_back(f);
		return f;
	}

	// A derrick taken away puts its oil resource back; whatever is shown on the spot next would stand in that pool.
	static void takeAway(STRUCTURE *s)
	{
		const Vector2i at{map_coord(s->pos.x), map_coord(s->pos.y)};
		const bool derrick = s->pStructureType && s->pStructureType->type == REF_RESOURCE_EXTRACTOR;
		removeStruct(s, true);
		BASE_OBJECT *left = derrick ? mapTile(at.x, at.y)->psObject : nullptr;
		if (left && left->type == OBJ_FEATURE)
			removeFeature(static_cast<FEATURE *>(left));
	}

	// Takes a placed thing away again (under god mode everything is seen, so hiding it is not enough).
	void removeObject(BASE_OBJECT *object)
	{
		if (object->type == OBJ_DROID)
		{
			units.erase(std::find(units.begin(), units.end(), object));
			removeDroidBase(static_cast<DROID *>(object));
		}
		else if (object->type == OBJ_STRUCTURE)
		{
			buildings.erase(std::find(buildings.begin(), buildings.end(), object));
			takeAway(static_cast<STRUCTURE *>(object));
		}
		else
		{
			features.erase(std::find(features.begin(), features.end(), object));
			removeFeature(static_cast<FEATURE *>(object));
		}
		objmemProcessDestroyedList();
	}

	// The picture of a square of the frame around a point, to tell things apart by.
	static std::vector<glm::ivec3> crop(const iV_Image &image, int cx, int cy, int r)
	{
		std::vector<glm::ivec3> out;
		for (int y = cy - r; y <= cy + r; ++y)
			for (int x = cx - r; x <= cx + r; ++x)
				out.push_back(pixel(image, x, y));
		return out;
	}

	// How many of the frame's pixels, taken every fourth pixel of every fourth row, two frames differ in.
	static int changedSamples(const iV_Image &a, const iV_Image &b)
	{
		int count = 0;
		for (int y = 0; y < H; y += 4)
			for (int x = 0; x < W; x += 4)
				count += changed(a, b, x, y, 0);
		return count;
	}

	static int differing(const std::vector<glm::ivec3> &a, const std::vector<glm::ivec3> &b)
	{
		int count = 0;
		for (size_t i = 0; i < a.size(); ++i)
		{
			const glm::ivec3 d = glm::abs(a[i] - b[i]);
			count += std::max({d.x, d.y, d.z}) > 24;
		}
		return count;
	}

	// Where the camera looks at the spot from: its pitch (16-bit angle, negative looks down), its distance, how
	// many tiles south of the spot it aims, the half size of the square of the frame compared, and the heading
	// each unit is turned to (16-bit angle).
	struct View
	{
		int pitch;
		float distance;
		int aheadTiles;
		int radius;
		const char *name;
		uint16_t heading;
	};
	// Close, south of what it looks at.
	static constexpr View CLOSE{58254 - 65536, 700.f, 2, 90, "", 0};
	// Straight down, as a player who zooms out and looks at a group from over it.
	static constexpr View ABOVE{-16384, 1100.f, 0, 60, "above-", 0};
	// The camera a game starts with, on a unit that drives across the view and away from it.
	static constexpr View DEFAULT_CAMERA{58254 - 65536, 2600.f, 2, 40, "default-", 8192};

	// Draws each entry alone at the spot and checks that every pair looks different.
	void expectAllDifferent(const std::vector<std::string> &names,
	                        const std::function<BASE_OBJECT *(int, int, int)> &make, const char *group, int minimum,
	                        const View &view = CLOSE)
	{
		const int x = world_coord(SPOT_X) + 64, y = world_coord(SPOT_Y) + 64;
		lookAt(SPOT_X, SPOT_Y + view.aheadTiles);
		playerCamera.r.x = view.pitch;
		setViewDistance(view.distance);
		auto empty = frame();
		ASSERT_NE(empty, nullptr);
		std::vector<std::vector<glm::ivec3>> pictures;
		for (size_t i = 0; i < names.size(); ++i)
		{
			BASE_OBJECT *object = make(int(i), x, y);
			ASSERT_NE(object, nullptr) << group << " " << names[i];
			if (view.heading && object->type == OBJ_DROID)
				object->rot.direction = static_cast<DROID *>(object)->prevSpacetime.rot.direction = view.heading;
			const std::string file = std::string("kind-") + view.name + group + "-" + std::to_string(i) + ".png";
			auto shot = frame(file.c_str());
			ASSERT_NE(shot, nullptr);
			ASSERT_EQ(object->sDisplay.frameNumber, sceneFrameNumber) << group << " " << names[i] << " not drawn";
			// From the side the crop is centred a little over the object's foot, where its height shows.
			const int sx = object->sDisplay.screenX,
			          sy = object->sDisplay.screenY - (view.pitch == CLOSE.pitch ? view.radius / 3 : 0);
			pictures.push_back(crop(*shot, sx, sy, view.radius));
			EXPECT_GT(differing(crop(*empty, sx, sy, view.radius), pictures.back()), minimum)
			    << group << " " << names[i] << " is not seen at all";
			removeObject(object);
		}
		for (size_t i = 0; i < names.size(); ++i)
			for (size_t j = i + 1; j < names.size(); ++j)
				EXPECT_GT(differing(pictures[i], pictures[j]), minimum)
				    << group << ": " << names[i] << " and " << names[j] << " look alike";
	}

	std::list<DROID_TEMPLATE> designs;
	std::vector<DROID *> units;
	std::vector<STRUCTURE *> buildings;
	std::vector<FEATURE *> features;
};

const std::vector<std::string> BODIES = {"BodyScout", "BodyStrider", "BodyWarden", "BodyBastion"};
const std::vector<std::string> PROPULSIONS = {"WheelsBasic", "TracksBasic", "HalfTracksBasic", "HoverBasic",
                                              "VtolLift"};
// The sensor turret a sensor unit carries is the tower sensor: the mast sensor is the sensor built into every
// unit, which shows no turret of its own.
const std::vector<std::string> TURRETS = {"GunRivet",      "CannonSlug",    "GunScrap",        "MortarLob",
                                          "HowitzerField", "MissileSeeker", "MissileSkyLance", "NexusBeam",
                                          "FlameTorch",    "RocketDart",    "SensorTower",     "SensorCB",
                                          "BuilderArm",    "RepairKit",     "JammerBasic"};

TEST_F(Gallery, EveryBodyPropulsionAndTurretLooksUnlikeTheOthersOfItsKind)
{
	expectAllDifferent(
	    BODIES, [&](int i, int x, int y) { return unit(BODIES[size_t(i)], "WheelsBasic", "GunRivet", x, y); }, "body",
	    150);
	expectAllDifferent(
	    PROPULSIONS,
	    [&](int i, int x, int y) { return unit("BodyWarden", PROPULSIONS[size_t(i)], "CannonSlug", x, y); },
	    "propulsion", 120);
	expectAllDifferent(
	    TURRETS, [&](int i, int x, int y) { return unit("BodyWarden", "TracksBasic", TURRETS[size_t(i)], x, y); },
	    "turret", 60);
}

// What a unit runs on shows beside and around its body also where the body hides most of it: straight from
// above (wheels with ground between them, a track's links, a skirt round the hull, fans on wings) and from the
// camera a game starts with, on a light and on a heavy body. The counts are of pixels that differ between two
// kinds: when each kind was only a strip along the hull, wheels and half-tracks differed in 860 pixels (scout)
// and 716 (bastion) from above, and on the bastion from the starting camera in 14; now they differ in 1094 (scout)
// from above and in 45 from the starting camera.
TEST_F(Gallery, EveryPropulsionLooksUnlikeTheOthersFromAboveAndFromTheStartingCamera)
{
	const struct
	{
		const char *body, *group;
		int above, start;
	} bodies[] = {{"BodyScout", "propulsion-scout", 1000, 150}, {"BodyBastion", "propulsion-bastion", 1000, 30}};
	for (const auto &b : bodies)
	{
		SCOPED_TRACE(b.body);
		const auto make = [&](int i, int x, int y) { return unit(b.body, PROPULSIONS[size_t(i)], "GunRivet", x, y); };
		expectAllDifferent(PROPULSIONS, make, b.group, b.above, ABOVE);
		expectAllDifferent(PROPULSIONS, make, b.group, b.start, DEFAULT_CAMERA);
	}
}

// A unit on the move rolls: seen side-on, the faces of its front wheels (a tracked unit's front hubs) turn from
// frame to frame, where a standing unit's stay as they are. The dust thrown up behind is left out of the look.
TEST_F(Gallery, WheelsAndTrackHubsTurnWhileTheUnitMoves)
{
	const int x = world_coord(SPOT_X) + 64, y = world_coord(SPOT_Y) + 64;
	lookAt(SPOT_X, SPOT_Y + 3);
	setViewDistance(700.f);
	for (const char *propulsion : {"WheelsBasic", "HalfTracksBasic", "TracksBasic"})
	{
		DROID *d = unit("BodyWarden", propulsion, "CannonSlug", x, y);
		ASSERT_NE(d, nullptr) << propulsion;
		// Turned a quarter, its front to the left of the view and the dust to the right.
		d->rot.direction = d->prevSpacetime.rot.direction = 16384;
		const std::string name = std::string("rolling-") + propulsion;
		auto standing = frame((name + "-standing.png").c_str());
		graphicsTime += 30;
		auto standingLater = frame();
		d->sMove.Status = MOVENAVIGATE;
		auto moving = frame((name + ".png").c_str());
		graphicsTime += 30;
		auto movingLater = frame((name + "-later.png").c_str());
		d->sMove.Status = MOVEINACTIVE;
		ASSERT_TRUE(standing && standingLater && moving && movingLater);
		// The front half of the unit's lower part, where its front wheels or hubs are.
		const int frontX = d->sDisplay.screenX - 45, lowY = d->sDisplay.screenY + 60;
		EXPECT_LE(changed(*standing, *standingLater, frontX, lowY, 40), 4) << propulsion;
		EXPECT_GT(changed(*moving, *movingLater, frontX, lowY, 40), 40) << propulsion << " does not roll";
		removeObject(d);
	}
}

// Seen from straight above, where a wheel's face and the dust behind stand edge-on, a moving unit's track links
// run and its fans turn from frame to frame; a standing unit's stay as they are.
TEST_F(Gallery, TrackLinksRunAndFansTurnWhileTheUnitMoves)
{
	const int x = world_coord(SPOT_X) + 64, y = world_coord(SPOT_Y) + 64;
	lookAt(SPOT_X, SPOT_Y);
	playerCamera.r.x = ABOVE.pitch;
	setViewDistance(ABOVE.distance);
	for (const char *propulsion : {"TracksBasic", "HalfTracksBasic", "HoverBasic", "VtolLift"})
	{
		DROID *d = unit("BodyWarden", propulsion, "CannonSlug", x, y);
		ASSERT_NE(d, nullptr) << propulsion;
		auto standing = frame();
		graphicsTime += 30;
		auto standingLater = frame();
		d->sMove.Status = MOVENAVIGATE;
		auto moving = frame((std::string("running-") + propulsion + ".png").c_str());
		graphicsTime += 30;
		auto movingLater = frame((std::string("running-") + propulsion + "-later.png").c_str());
		d->sMove.Status = MOVEINACTIVE;
		ASSERT_TRUE(standing && standingLater && moving && movingLater);
		// The unit and what stands out beside it, but not its turret, which does not move.
		const int sx = d->sDisplay.screenX, sy = d->sDisplay.screenY;
		const int r = std::string(propulsion) == "VtolLift" ? 110 : 60;
		EXPECT_LE(changed(*standing, *standingLater, sx, sy, r), 4) << propulsion;
		EXPECT_GT(changed(*moving, *movingLater, sx, sy, r), 40) << propulsion << " shows nothing running";
		removeObject(d);
	}
}

// A derrick pumps while it extracts: once a power generator takes its oil its pump nods from frame to frame, where
// a derrick that gives no oil stands still.
TEST_F(Gallery, ADerrickPumpsOnlyWhileAPowerGeneratorTakesItsOil)
{
	STRUCTURE_STATS *derrickStats = nullptr, *generatorStats = nullptr;
	for (STRUCTURE_STATS &stats : asStructureStats)
	{
		if (stats.type == REF_RESOURCE_EXTRACTOR)
			derrickStats = &stats;
		else if (stats.type == REF_POWER_GEN)
			generatorStats = &stats;
	}
	ASSERT_TRUE(derrickStats && generatorStats);
	const int x = world_coord(SPOT_X) + 64, y = world_coord(SPOT_Y) + 64;
	lookAt(SPOT_X, SPOT_Y + 2);
	setViewDistance(700.f);
	STRUCTURE *derrick = building(*derrickStats, x, y, 5);
	ASSERT_NE(derrick, nullptr);
	// The most pixels around the derrick that differ between three frames an eighth of a pump stroke apart, after a
	// whole stroke has passed (a derrick starts pumping at a moment of its own within the first stroke). Two poses a
	// quarter stroke apart may mirror each other about the top of the stroke; of three, two always differ.
	const auto pumping = [&](const char *name)
	{
		structureUpdate(derrick, false);
		graphicsTime += 1500;
		std::vector<std::unique_ptr<iV_Image>> poses;
		for (int i = 0; i < 3; ++i, graphicsTime += 180)
			poses.push_back(frame(i == 0 ? name : nullptr));
		int most = 0;
		for (int i = 0; i < 3; ++i)
		{
			EXPECT_TRUE(poses[size_t(i)]);
			for (int j = i + 1; j < 3 && poses[size_t(i)]; ++j)
				if (poses[size_t(j)])
					most = std::max(most, changed(*poses[size_t(i)], *poses[size_t(j)], derrick->sDisplay.screenX,
					                              derrick->sDisplay.screenY - 30, 40));
		}
		return most;
	};
	EXPECT_LE(pumping("derrick-idle.png"), 4) << "a derrick without a power generator pumps";
	ASSERT_NE(building(*generatorStats, x + world_coord(3), y, 5), nullptr);
	ASSERT_NE(derrick->pFunctionality->resourceExtractor.psPowerGen, nullptr);
	EXPECT_GT(pumping("derrick-pumping.png"), 40) << "a derrick that gives its oil stands still";
}

// A building without weapons whose model carries lights (at its connectors after the first) shows them blinking;
// a factory, whose model has them too, shows none.
TEST_F(Gallery, AResearchFacilitysLightsBlinkAndAFactoryShowsNone)
{
	const auto blinking = [&](STRUCTURE_TYPE type, const char *name)
	{
		STRUCTURE_STATS *stats = nullptr;
		for (STRUCTURE_STATS &s : asStructureStats)
			if (s.type == type && !stats)
				stats = &s;
		EXPECT_NE(stats, nullptr);
		if (!stats)
			return -1;
		STRUCTURE *structure = building(*stats, world_coord(SPOT_X) + 128, world_coord(SPOT_Y) + 128, 0);
		EXPECT_NE(structure, nullptr);
		if (!structure)
			return -1;
		int most = 0;
		auto first = frame(name);
		// Half a blink (the light's strip runs eight frames of 120 ms) and more, in steps.
		for (int step = 0; step < 4 && first; ++step)
		{
			graphicsTime += 240;
			auto later = frame();
			if (later)
				most = std::max(
				    most, changed(*first, *later, structure->sDisplay.screenX, structure->sDisplay.screenY - 40, 70));
		}
		removeObject(structure);
		return most;
	};
	lookAt(SPOT_X, SPOT_Y + 3);
	setViewDistance(900.f);
	EXPECT_GT(blinking(REF_RESEARCH, "lab-lights.png"), 6) << "no light blinks on the research facility";
	EXPECT_LE(blinking(REF_FACTORY, "factory-no-lights.png"), 2) << "something blinks on the factory";
}

// A boulder on ground the player has not seen yet is drawn (it is seen from the start), at least nearly as bright as
// that dim ground: not a black lump on it. In full light it is about as bright as the ground beside it.
TEST_F(Gallery, ABoulderOnUnseenGroundIsNoDarkLumpOnIt)
{
	FEATURE_STATS *boulderStats = nullptr;
	for (FEATURE_STATS &stats : asFeatureStats)
		if (stats.subType == FEAT_BOULDER)
			boulderStats = &stats;
	ASSERT_NE(boulderStats, nullptr);
	ASSERT_TRUE(boulderStats->startVisible);
	lookAt(SPOT_X, SPOT_Y + 2);
	setViewDistance(700.f);
	FEATURE *boulder = feature(*boulderStats, world_coord(SPOT_X) + 64, world_coord(SPOT_Y) + 64);
	ASSERT_NE(boulder, nullptr);
	// Its body a little above where it stands, against the ground beside it.
	const auto contrast = [&](const char *name)
	{
		auto shot = frame(name);
		EXPECT_NE(shot, nullptr);
		if (!shot)
			return 0.0;
		const int x = boulder->sDisplay.screenX, y = boulder->sDisplay.screenY - 8;
		const int ground = (brightness(*shot, x - 90, y, 6) + brightness(*shot, x + 90, y, 6)) / 2;
		return double(brightness(*shot, x, y, 3)) / std::max(ground, 1);
	};
	const double lit = contrast("boulder-seen.png");
	// Ground about it that the player has never seen (a test before may have explored it), kept to put back.
	std::vector<std::pair<TERRAIN_TILE *, uint16_t>> explored;
	for (int y = SPOT_Y - 12; y <= SPOT_Y + 12; ++y)
		for (int x = SPOT_X - 12; x <= SPOT_X + 12; ++x)
		{
			TERRAIN_TILE *tile = mapTile(x, y);
			explored.emplace_back(tile, tile->tileExploredBits);
			tile->tileExploredBits = 0;
		}
	godMode = false;
	avResetTileLevels();
	boulder->visible[selectedPlayer] = 0;
	const double unseen = contrast("boulder-unseen.png");
	for (const auto &[tile, bits] : explored)
		tile->tileExploredBits = bits;
	EXPECT_GT(lit, 0.75) << "a boulder in full light";
	EXPECT_GT(unseen, 0.6) << "a boulder on ground not yet seen, against that ground";
}

// A bank of cliff tiles turned from the sun is shaded, not black: its tiles' light level already holds the sun on
// their slope, and the sun and ambient light must not darken it a second time.
TEST_F(Gallery, ACliffTurnedFromTheSunIsShadedNotBlack)
{
	// Flat ground, then a bank rising southwards (turned from the sun, which stands in the south-west) at the
	// slope the tile lighting lights least, then a plateau; cliff tiles all over, so that the bank and the flat
	// ground beside it are the same rock. Kept to put back.
	constexpr int X0 = SPOT_X - 8, X1 = SPOT_X + 8, Y0 = SPOT_Y - 8, Y1 = SPOT_Y + 8, BANK = SPOT_Y;
	bool allCliff = true;
	std::unique_ptr<iV_Image> shot;
	{
		const ReshapedGround bank(X0, Y0, X1, Y1,
		                          [&](int, int y, TERRAIN_TILE &tile)
		                          {
			                          tile.height = 100 + 96 * std::clamp(y - BANK, 0, 3);
			                          tile.waterLevel = tile.height - 42;
			                          tile.texture = uint16_t((tile.texture & ~TILE_NUMBER_MASK) | 7);
			                          allCliff = allCliff && terrainType(&tile) == TER_CLIFFFACE;
		                          });
		ASSERT_TRUE(allCliff);
		// Looking south at the bank's face.
		lookAt(SPOT_X, BANK + 1);
		playerCamera.r.y = 32768;
		shot = frame("cliff-turned-from-the-sun.png");
	}
	ASSERT_NE(shot, nullptr);
	// The bank's tiles against the flat plateau above it.
	glm::ivec3 sum[2] = {};
	int count[2] = {};
	for (int y = 4; y < H; y += 6)
		for (int x = 4; x < W; x += 6)
		{
			Vector2i world;
			int tx = -1, ty = -1;
			findTileUnderScreenPoint({x, y}, world, tx, ty);
			if (tx < X0 + 2 || tx > X1 - 2 || ty < BANK || ty > Y1 - 2 || ty == BANK + 3)
				continue;
			const int kind = ty < BANK + 3 ? 0 : 1;
			sum[kind] += pixel(*shot, x, y);
			++count[kind];
		}
	ASSERT_GT(count[0], 20) << "the bank is not in view";
	ASSERT_GT(count[1], 20) << "the plateau is not in view";
	const auto grey = [](glm::ivec3 c) { return double(c.x + c.y + c.z) / 3; };
	const double bank = grey(sum[0] / count[0]), flat = grey(sum[1] / count[1]);
	EXPECT_GT(bank, 0.4 * flat) << "the bank " << bank << ", the plateau " << flat;
	EXPECT_LT(bank, 0.95 * flat) << "the bank is lit as if it faced the sun";
}

// A ground's texture spans the tiles its ground type says (the bundled grass six), so that a meadow does not show
// the same patches at the same place of every tile, a pattern a player reads as a carpet. Flat grass all about:
// the same place of two tiles side by side looks alike only where the texture repeats with every tile.
TEST_F(Gallery, AGroundsTextureSpansItsTilesRatherThanRepeatingOnEachTile)
{
	constexpr int X0 = SPOT_X - 8, X1 = SPOT_X + 8, Y0 = SPOT_Y - 8, Y1 = SPOT_Y + 8;
	std::unique_ptr<iV_Image> shot;
	{
		const ReshapedGround meadow(X0, Y0, X1, Y1,
		                            [](int, int, TERRAIN_TILE &tile)
		                            {
			                            tile.height = 100;
			                            tile.waterLevel = 58;
			                            tile.texture = uint16_t((tile.texture & ~TILE_NUMBER_MASK) | 1);
		                            });
		lookAt(SPOT_X, SPOT_Y + 2);
		setViewDistance(1200.f);
		shot = frame("ground-spans-its-tiles.png");
	}
	ASSERT_NE(shot, nullptr);
	// The mean colour of each eighth by eighth of each tile well inside the grass.
	constexpr int PARTS = 8;
	std::map<std::tuple<int, int, int, int>, std::pair<glm::ivec3, int>> cells;
	for (int y = 0; y < H; y += 2)
		for (int x = 0; x < W; x += 2)
		{
			Vector2i world;
			int tx = -1, ty = -1;
			findTileUnderScreenPoint({x, y}, world, tx, ty);
			if (tx < X0 + 2 || tx > X1 - 2 || ty < Y0 + 2 || ty > Y1 - 2)
				continue;
			auto &cell = cells[{tx, ty, (world.x % TILE_UNITS) * PARTS / TILE_UNITS,
			                    (world.y % TILE_UNITS) * PARTS / TILE_UNITS}];
			cell.first += pixel(*shot, x, y);
			++cell.second;
		}
	// How far the same part of a tile and of its eastern neighbour lie apart in colour, on average.
	double apart = 0;
	int pairs = 0;
	for (const auto &[key, cell] : cells)
	{
		const auto &[tx, ty, px, py] = key;
		const auto east = cells.find({tx + 1, ty, px, py});
		if (east == cells.end())
			continue;
		const glm::ivec3 d = glm::abs(cell.first / cell.second - east->second.first / east->second.second);
		apart += std::max({d.x, d.y, d.z});
		++pairs;
	}
	ASSERT_GT(pairs, 200) << "the grass is not in view";
	EXPECT_GT(apart / pairs, 12.0) << "each tile shows the same picture of the ground";
}

// Side by side: the overview frames that tools/gallery.sh keeps (only then: the kinds are checked above).
TEST_F(Gallery, OverviewFramesShowEachGroupSideBySideInABattle)
{
	if (!getenv("VX_SCENE_SHOTS"))
		GTEST_SKIP() << "drawn for tools/gallery.sh, which keeps the frames";
	const int x0 = world_coord(SPOT_X - 6), y0 = world_coord(SPOT_Y - 4);
	for (size_t b = 0; b < BODIES.size(); ++b)
		for (size_t p = 0; p < PROPULSIONS.size(); ++p)
			unit(BODIES[b], PROPULSIONS[p], TURRETS[(b * 5 + p) % TURRETS.size()], x0 + int(p) * 230 + 64,
			     y0 + int(b) * 230 + 64, unsigned(b % 2));
	for (size_t t = 0; t < TURRETS.size(); ++t)
		unit("BodyWarden", "TracksBasic", TURRETS[t], x0 + int(t % 7) * 200 + 64, y0 + 1100 + int(t / 7) * 220,
		     unsigned(t % 2));
	// The transporter and a bomber, in the last row.
	unit("BodyTransporter", "VtolLift", "", x0 + 5 * 230 + 64, y0 + 2 * 230 + 64, 0);
	unit("BodyWarden", "VtolLift", "BombCluster", x0 + 5 * 230 + 64, y0 + 3 * 230 + 64, 1);
	setPlayerColour(1, 5);
	lookAt(SPOT_X - 2, SPOT_Y);
	setViewDistance(2400.f);
	auto units = frame("gallery-units.png");
	ASSERT_NE(units, nullptr);
	const auto above = [](int x, int y, int h) { return Vector3i{x, map_Height(x, y) + h, y}; };
	for (int i = 0; i < 6; ++i)
	{
		addEffect(above(x0 + 200 * i, y0 + 500, 80), EFFECT_EXPLOSION, EXPLOSION_LARGE, false, nullptr, 0);
		addEffect(above(x0 + 200 * i + 100, y0 + 700, 60), EFFECT_SMOKE, SMOKE_DRIFTING, false, nullptr, 0);
		addEffect(above(x0 + 200 * i + 50, y0 + 300, 40), EFFECT_EXPLOSION, EXPLOSION_SMALL, false, nullptr, 0);
	}
	auto battle = frame("gallery-battle.png");
	ASSERT_NE(battle, nullptr);
	EXPECT_GT(changedSamples(*units, *battle), 200) << "the explosions and smoke show over the units";
	playFrames(40, 250);
	while (!this->units.empty())
		removeObject(this->units.back());

	// Every body on every propulsion with every turret: a frame per body and turret, the five propulsions in a
	// row, each turned half way to the camera so that its side and its turret show.
	for (const std::string &body : BODIES)
		for (const std::string &turret : TURRETS)
		{
			for (size_t p = 0; p < PROPULSIONS.size(); ++p)
				if (DROID *d = unit(body, PROPULSIONS[p], turret, world_coord(SPOT_X - 3) + 64 + (int(p) - 2) * 240,
				                    world_coord(SPOT_Y) + 64, unsigned(p % 2)))
					d->rot.direction = d->prevSpacetime.rot.direction = 8192;
			lookAt(SPOT_X - 2, SPOT_Y + 3);
			setViewDistance(1650.f);
			EXPECT_NE(frame(("gallery-units-" + body + "-" + turret + ".png").c_str()), nullptr);
			while (!this->units.empty())
				removeObject(this->units.back());
		}

	int col = 0;
	for (STRUCTURE_STATS &stats : asStructureStats)
	{
		if (stats.type == REF_DEMOLISH)
			continue;
		const int tiles = std::max(stats.baseWidth, stats.baseBreadth);
		building(stats, x0 + (col % 8) * 420 + 64 * tiles, y0 + (col / 8) * 460 + 64 * tiles, 5 + unsigned(col % 2));
		++col;
	}
	lookAt(SPOT_X + 6, SPOT_Y + 2);
	setViewDistance(3600.f);
	EXPECT_NE(frame("gallery-structures.png"), nullptr);
	while (!buildings.empty())
		removeObject(buildings.back());
	for (size_t i = 0; i < asFeatureStats.size(); ++i)
		feature(asFeatureStats[i], x0 + int(i) * 260 + 128, y0 + 256);
	lookAt(SPOT_X - 3, SPOT_Y - 1);
	setViewDistance(1800.f);
	EXPECT_NE(frame("gallery-features.png"), nullptr);
	setPlayerColour(1, 1);
}

// A building that is destroyed bursts, burns for a while with debris thrown about, and leaves its footprint
// scorched darker than the ground around it once the fire is out.
TEST_F(Gallery, ADestroyedBuildingBurnsAndLeavesScorchedGround)
{
	STRUCTURE_STATS *factoryStats = nullptr;
	for (STRUCTURE_STATS &stats : asStructureStats)
		if (stats.type == REF_FACTORY)
			factoryStats = &stats;
	ASSERT_NE(factoryStats, nullptr);
	const int x = world_coord(SPOT_X) + 64, y = world_coord(SPOT_Y) + 64;
	lookAt(SPOT_X, SPOT_Y + 3);
	setViewDistance(1200.f);
	clearAllEffects();
	auto bare = frame("destroyed-0-bare.png");
	STRUCTURE *factory = building(*factoryStats, x, y, 0);
	ASSERT_NE(factory, nullptr);
	auto standing = frame("destroyed-1-standing.png");
	const int sx = factory->sDisplay.screenX, sy = factory->sDisplay.screenY;
	buildings.erase(std::find(buildings.begin(), buildings.end(), factory));
	destroyStruct(factory, gameTime);
	objmemProcessDestroyedList();
	playFrames(6, 50);
	auto bursting = frame("destroyed-2-bursting.png");
	playFrames(40, 50);
	auto burning = frame("destroyed-3-burning.png");
	playFrames(300, 50);
	auto after = frame("destroyed-4-after.png");
	clearAllEffects();
	// The scorch stays in the tiles' light until it is worked out again.
	initLighting(SPOT_X - 3, SPOT_Y - 3, SPOT_X + 4, SPOT_Y + 4);
	avResetTileLevels();
	ASSERT_TRUE(bare && standing && bursting && burning && after);
	// Out of a box of 81 by 81 pixels (6,561) about the building's foot: the burst's flashes and light, then the fire.
	EXPECT_GT(changed(*bare, *bursting, sx, sy - 20, 40), 1000) << "no burst where it stood";
	EXPECT_GT(changed(*bare, *burning, sx, sy - 20, 40), 2000) << "no fire where it stood";
	// Once it is out, the ground it stood on is half as bright, and two tiles away it is as it was.
	EXPECT_LT(brightness(*after, sx, sy, 8) * 10, brightness(*bare, sx, sy, 8) * 7) << "the ground is not scorched";
	EXPECT_NEAR(brightness(*after, sx - 250, sy + 60, 8), brightness(*bare, sx - 250, sy + 60, 8), 12)
	    << "the scorch spreads far past the footprint";
}

// The snow and the fireworks' longest-lived stars draw with one model, turned to face the camera: a flake. Drawn
// large as an effect it is a six-armed star that covers well under half of the square round it (a square covers
// all of it, a disc some four fifths), light in the middle and with ground between its arms.
TEST_F(Gallery, TheSnowflakeTheWeatherAndTheFireworksShowIsAStarNotASquare)
{
	iIMDBaseShape *flake = modelGet("misnow.pie");
	ASSERT_TRUE(flake && flake->displayModel());
	const int x = world_coord(SPOT_X) + 64, y = world_coord(SPOT_Y) + 64;
	lookAt(SPOT_X, SPOT_Y + 2);
	setViewDistance(700.f);
	clearAllEffects();
	auto empty = frame();
	effectSetNextScale(1200);
	addEffect(Vector3i{x, map_Height(x, y) + 150, y}, EFFECT_EXPLOSION, EXPLOSION_SMALL, true, flake->displayModel(),
	          0);
	auto shot = frame("snowflake.png");
	clearAllEffects();
	ASSERT_TRUE(empty && shot);
	int x0 = W, y0 = H, x1 = -1, y1 = -1;
	for (int py = 0; py < H; ++py)
		for (int px = 0; px < W; ++px)
			if (changed(*empty, *shot, px, py, 0))
			{
				x0 = std::min(x0, px), y0 = std::min(y0, py);
				x1 = std::max(x1, px), y1 = std::max(y1, py);
			}
	ASSERT_GT(x1 - x0, 40) << "the flake is not drawn large";
	ASSERT_GT(y1 - y0, 40);
	int covered = 0;
	for (int py = y0; py <= y1; ++py)
		for (int px = x0; px <= x1; ++px)
			covered += changed(*empty, *shot, px, py, 0);
	const double share = double(covered) / ((x1 - x0 + 1) * (y1 - y0 + 1));
	EXPECT_LT(share, 0.5) << "the flake fills its square like a box";
	EXPECT_GT(share, 0.1) << "the flake's arms are too thin to be seen";
	EXPECT_TRUE(changed(*empty, *shot, (x0 + x1) / 2, (y0 + y1) / 2, 1)) << "no flake in the middle";
}

// The effects of a battle, each alone at the spot and then side by side, and a shot of every weapon in flight
// with its muzzle flash: each must be seen where it is made.
TEST_F(Gallery, EveryEffectAndEveryWeaponsShotIsSeen)
{
	struct Kind
	{
		const char *name;
		EFFECT_GROUP group;
		EFFECT_TYPE type;
		int aux;    // the next auxiliary value (a fire's radius, a flame's size); 0 for none
		int playMs; // how long it runs before the frame
	};
	const Kind kinds[] = {
	    {"explosion-small", EFFECT_EXPLOSION, EXPLOSION_SMALL, 0, 100},
	    {"explosion-medium", EFFECT_EXPLOSION, EXPLOSION_MEDIUM, 0, 100},
	    {"explosion-large", EFFECT_EXPLOSION, EXPLOSION_LARGE, 0, 150},
	    {"flame", EFFECT_EXPLOSION, EXPLOSION_FLAME, 100, 200},
	    {"sparks", EFFECT_EXPLOSION, EXPLOSION_PLASMA, 100, 250},
	    {"smoke", EFFECT_SMOKE, SMOKE_DRIFTING, 0, 1000},
	    {"burning", EFFECT_SMOKE, SMOKE_BURNING, 0, 1000},
	    {"fire", EFFECT_FIRE, FIRE_OIL, 120, 800},
	    {"debris", EFFECT_GRAVITON, GRAVITON_DEBRIS, 0, 100},
	    {"dust", EFFECT_DUST_PUFF, DUST_PUFF_PLACEMENT, 0, 1200},
	    {"fireworks", EFFECT_FIREWORK, FIREWORK_ROCKET, 0, 1800},
	};
	const int x = world_coord(SPOT_X) + 64, y = world_coord(SPOT_Y) + 64;
	const auto above = [](int px, int py, int h) { return Vector3i{px, map_Height(px, py) + h, py}; };
	const auto make = [&](const Kind &k, int px, int py)
	{
		if (k.aux)
			effectSetNextAuxValue(k.aux);
		if (k.group == EFFECT_FIRE)
			effectSetNextLifeSpan(5000);
		// Debris flies as the model its maker names: the destruction of a unit or building names its fragments.
		iIMDBaseShape *fragment = getDisplayImdFromIndex(MI_DEBRIS0);
		const bool named = k.group == EFFECT_GRAVITON && fragment && fragment->displayModel();
		addEffect(above(px, py, k.group == EFFECT_FIRE || k.group == EFFECT_FIREWORK ? 0 : 40), k.group, k.type, named,
		          named ? fragment->displayModel() : nullptr, 0);
	};
	lookAt(SPOT_X, SPOT_Y + 3);
	setViewDistance(1200.f);
	clearAllEffects();
	auto empty = frame();
	ASSERT_NE(empty, nullptr);
	for (const Kind &k : kinds)
	{
		clearAllEffects();
		make(k, x, y);
		playFrames(k.playMs / 50, 50);
		auto shot = frame((std::string("effect-") + k.name + ".png").c_str());
		ASSERT_NE(shot, nullptr);
		// Counted on every fourth pixel of every fourth row: 4 is a patch of some 8 by 8 pixels.
		EXPECT_GT(changedSamples(*empty, *shot), 4) << k.name << " is not seen";
	}

	// Side by side, in a row across the view, with the fireworks given their head start.
	clearAllEffects();
	const int n = int(std::size(kinds));
	for (int i = 0; i < n; ++i)
		if (kinds[i].group == EFFECT_FIREWORK)
			make(kinds[i], x + (i - n / 2) * 150, y);
	playFrames(30, 50);
	for (int i = 0; i < n; ++i)
		if (kinds[i].group != EFFECT_FIREWORK)
			make(kinds[i], x + (i - n / 2) * 150, y);
	playFrames(4, 50);
	EXPECT_NE(frame("gallery-effects.png"), nullptr);
	clearAllEffects();

	// Every weapon fires at a spot ahead of it; the frame catches the shots in flight and the flashes.
	std::vector<DROID *> shooters;
	const std::vector<std::string> weapons(TURRETS.begin(), TURRETS.begin() + 10);
	for (size_t i = 0; i < weapons.size(); ++i)
		shooters.push_back(unit("BodyWarden", "TracksBasic", weapons[i], x + (int(i) - 5) * 160, y - 384));
	clearAllEffects();
	lookAt(SPOT_X, SPOT_Y + 2);
	setViewDistance(1500.f);
	auto still = frame();
	ASSERT_NE(still, nullptr);
	for (DROID *d : shooters)
	{
		ASSERT_NE(d, nullptr);
		const Vector3i spot{d->pos.x, d->pos.y - 1500, map_Height(d->pos.x, d->pos.y - 1500)};
		EXPECT_TRUE(projLaunch(&d->asWeaps[0], d, 0, spot, nullptr, true, 0)) << asWeaponStats[d->asWeaps[0].nStat].id;
	}
	for (int t = 0; t < 2; ++t)
	{
		projUpdateAll();
		gameTime += 100;
	}
	graphicsTime = gameTime;
	for (DROID *d : shooters)
		d->asWeaps[0].lastFired = graphicsTime - 30;
	auto shots = frame("gallery-shots.png");
	ASSERT_NE(shots, nullptr);
	EXPECT_GT(changedSamples(*still, *shots), 100) << "the shots and flashes show";
	projFreeAll();
	clearAllEffects();
}
