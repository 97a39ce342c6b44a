// Camera input on the world view: the scroll step's speed curve, the scroll limits, the mouse buttons' rules,
// the screen shake and the zoom clamp.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/hci/camerainput.h"
#include "src/hci/hcisettings.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/viewzoom.h"
#include "src/multiplay/debugmappings.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/multiplay.h"
#include "src/scene/camera.h"

namespace
{
constexpr double S = 1000.0; // top speed in world units per second

TEST(CameraScroll, TheSpeedCurveAcceleratesStopsOnReversalAndReachesFullSpeedAtOnceWithoutAcceleration)
{
	// From rest with acceleration on: half the top acceleration for the whole step.
	ScrollAxisStep step = scrollAxisStep(1, 0.0, S, 0.1, true);
	EXPECT_NEAR(step.velocity, S / 2 * 0.1, 1e-9);
	EXPECT_NEAR(step.distance, S / 2 * 0.1 * 0.1 / 2, 1e-9);
	// Reversing drops the opposite velocity before accelerating the other way.
	step = scrollAxisStep(-1, S, S, 0.1, true);
	EXPECT_NEAR(step.velocity, -S / 2 * 0.1, 1e-9);
	EXPECT_LT(step.distance, 0.0);
	// Letting go brakes at the full rate: 0.05 s from S / 20 to rest.
	step = scrollAxisStep(0, S / 20, S, 0.1, true);
	EXPECT_NEAR(step.velocity, 0.0, 1e-9);
	EXPECT_NEAR(step.distance, S / 20 * 0.05 / 2, 1e-9);
	// Without acceleration the target velocity holds from the first step, and the top speed is halved.
	step = scrollAxisStep(1, 0.0, S, 0.1, false);
	EXPECT_DOUBLE_EQ(step.velocity, S);
	step = scrollAxisStep(1, step.velocity, S, 0.1, false);
	EXPECT_NEAR(step.distance, S * 0.1, 1e-9);
	EXPECT_DOUBLE_EQ(scrollTopSpeed(5000.f, 1000, false), scrollTopSpeed(5000.f, 1000, true) / 2);
	EXPECT_DOUBLE_EQ(scrollTopSpeed(5000.f, 1000, true), 3000.0);
}

TEST(CameraScroll, TheScrollKeysMoveTheCameraWhichNeverLeavesTheScrollLimits)
{
	scrollMinX = scrollMinY = 2;
	scrollMaxX = scrollMaxY = 10;
	intMode = INT_NORMAL;
	setCameraAccel(false);
	vex_setCameraSpeed(5000);
	setViewDistance(5000.f); // 15000 world units a second
	playerCamera.r = {0, 0, 0};
	playerCamera.p = {world_coord(5), 0, world_coord(5)};
	// Only the keys scroll: the pointer rests in the middle of a 640 x 480 screen, away from the scrolling edges,
	// wherever a test before left it and whatever screen size it left.
	const int renderWidth = pie_GetRenderWidth(), renderHeight = pie_GetRenderHeight();
	pie_SetRenderWidth(640);
	pie_SetRenderHeight(480);
	inputInitialise();
	resetScrollState();
	const int32_t startX = playerCamera.p.x;
	for (int i = 0; i < 40; ++i)
	{
		scrollDirLeftRight = -1;
		scrollDirLeftRight += -1; // two held keys still count once
		std::this_thread::sleep_for(std::chrono::milliseconds(6));
		scrollWorldView();
	}
	EXPECT_LT(playerCamera.p.x, startX);
	EXPECT_EQ(playerCamera.p.x, world_coord(2)) << "a fast scroll stops at the left limit";
	EXPECT_EQ(scrollDirLeftRight, 0) << "the direction is consumed by the step";
	EXPECT_TRUE(worldWithinScrollLimits(playerCamera.p.x, playerCamera.p.z));
	EXPECT_FALSE(worldWithinScrollLimits(world_coord(10) - 1, world_coord(5)));

	playerCamera.p = {world_coord(40), 0, -5};
	EXPECT_TRUE(clampCameraToScrollLimits());
	EXPECT_EQ(playerCamera.p.x, world_coord(10) - TILE_UNITS);
	EXPECT_EQ(playerCamera.p.z, world_coord(2));
	EXPECT_FALSE(clampCameraToScrollLimits());

	// The in-game options, the host-quit popup and the overlay of a network game's loading players stop scrolling
	// and zooming.
	const struct
	{
		INTMODE mode;
		bool loading;
	} blocked[] = {{INT_OPTIONS, false}, {INT_HOST_QUIT, false}, {INT_NORMAL, true}};
	for (const auto &c : blocked)
	{
		intMode = c.mode;
		allPlayersLoading = c.loading;
		playerCamera.p = {world_coord(5), 0, world_coord(5)};
		scrollDirLeftRight = 1;
		std::this_thread::sleep_for(std::chrono::milliseconds(6));
		scrollWorldView();
		EXPECT_EQ(playerCamera.p.x, world_coord(5)) << "mode " << int(c.mode) << ", loading " << c.loading;
		const float target = viewZoomIsActive() ? viewZoomTarget() : getViewDistance();
		graphicsTime += 1000;
		zoomViewDistanceBy(-300);
		EXPECT_FLOAT_EQ(viewZoomIsActive() ? viewZoomTarget() : getViewDistance(), target)
		    << "mode " << int(c.mode) << ", loading " << c.loading;
	}
	scrollDirLeftRight = 0;
	allPlayersLoading = false;
	intMode = INT_NORMAL;
	setCameraAccel(true);
	vex_setCameraSpeed(2500);
	pie_SetRenderWidth(renderWidth);
	pie_SetRenderHeight(renderHeight);
}

TEST(CameraButtons, RightClickOrdersAndTheButtonChoicesFollowTheirRules)
{
	setRightClickOrders(false);
	setPanCameraButton(MOUSE_MMB);
	ASSERT_TRUE(setRotateCameraButton(MOUSE_RMB));
	EXPECT_EQ(getPanCameraButton(), MOUSE_MMB) << "different buttons live together";
	setRightClickOrders(true);
	EXPECT_EQ(getRotateCameraButton(), MOUSE_MMB) << "rotation moves to the middle button";
	EXPECT_EQ(getPanCameraButton(), std::nullopt) << "and pushes panning off it";
	EXPECT_FALSE(setRotateCameraButton(MOUSE_RMB)) << "the right button orders now";
	EXPECT_FALSE(setPanCameraButton(MOUSE_LMB));
	EXPECT_FALSE(setRotateCameraButton(MOUSE_LMB));
	EXPECT_TRUE(setPanCameraButton(MOUSE_MMB));
	EXPECT_EQ(getRotateCameraButton(), std::nullopt) << "choosing rotation's button for panning clears rotation";
	EXPECT_TRUE(setRotateCameraButton(std::nullopt));
	setRightClickOrders(false);
	setPanCameraButton(std::nullopt);
	setRotateCameraButton(MOUSE_RMB);
}

TEST(CameraSettings, TheShadowsSettingSwitchesTheRenderersShadows)
{
	setDrawShadows(false);
	EXPECT_FALSE(pie_getShadows());
	setDrawShadows(true);
	EXPECT_TRUE(pie_getShadows());
}

TEST(CameraShake, AShakeRollsTheCameraByTheTableIgnoresASecondShakeAndEnds)
{
	setScreenShakeEnabled(true);
	shakeStop();
	gameTime = 10000;
	startScreenShake(1000);
	ASSERT_TRUE(screenShakeRunning());
	gameTime = 10150;
	startScreenShake(100000); // ignored: one is running
	updateCameraInput();
	EXPECT_EQ(playerCamera.r.z, -1274) << "entry 15 of the table, -7 degrees";
	gameTime = 11000;
	updateCameraInput();
	EXPECT_FALSE(screenShakeRunning()) << "the first shake's duration holds";
	EXPECT_EQ(playerCamera.r.z, 0);
	setScreenShakeEnabled(false);
	startScreenShake(1000);
	EXPECT_FALSE(screenShakeRunning());
	setScreenShakeEnabled(true);
	gameTime = 0;
}

TEST(CameraZoom, ZoomingBeyondTheLimitIsClampedAndStepsComeAtMostEvery20Ms)
{
	// The limit holds while debug mode is off: player 0 is a human who has not asked for it.
	const bool wasAllocated = NetPlay.players[0].allocated;
	NetPlay.players[0].allocated = true;
	debugInputManager().setPlayerWantsDebugMappings(0, false);
	intMode = INT_NORMAL;
	graphicsTime = 100000;
	setViewDistance(4900.f);
	zoomViewDistanceBy(400);
	EXPECT_FLOAT_EQ(viewZoomTarget(), 5000.f);
	zoomViewDistanceBy(-2000); // too soon after the last step
	EXPECT_FLOAT_EQ(viewZoomTarget(), 5000.f);
	graphicsTime += 20;
	zoomViewDistanceBy(-2000);
	EXPECT_FLOAT_EQ(viewZoomTarget(), 3000.f) << "the new target builds on the running animation's end";
	graphicsTime += 100000;
	scrollWorldView();
	EXPECT_NEAR(getViewDistance(), 3000.f, 1.f);
	// A new game starts its clock at zero: the last game's steps do not hold zooming back.
	graphicsTime = 50;
	zoomViewDistanceBy(-500);
	EXPECT_NEAR(viewZoomTarget(), 2500.f, 1.f);
	graphicsTime += 100000;
	scrollWorldView();
	graphicsTime = 0;
	NetPlay.players[0].allocated = wasAllocated;
	debugInputManager().setPlayerWantsDebugMappings(0, false);
}

// A zoom still running as a level ends stops there: the next level's view distance stands, and a zoom there that
// takes no time ends exactly at its target rather than easing out of the old one.
TEST(CameraZoom, AZoomRunningWhenTheLevelChangesStopsThere)
{
	graphicsTime = 100000;
	setViewDistance(1000.f);
	startZoomAnimation(3000.f, 5000.f);
	graphicsTime += 100;
	scrollWorldView();
	ASSERT_TRUE(viewZoomIsActive());
	resetScrollState();
	EXPECT_FALSE(viewZoomIsActive());
	graphicsTime = 50; // the next level's clock starts again
	setViewDistanceAtLevelStart(1500.f);
	scrollWorldView();
	EXPECT_FLOAT_EQ(getViewDistance(), 1500.f);
	startZoomAnimation(2000.f, 0.f);
	EXPECT_FLOAT_EQ(getViewDistance(), 2000.f);
	graphicsTime = 0;
}
} // namespace
