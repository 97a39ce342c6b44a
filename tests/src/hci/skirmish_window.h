// The in-game window tests' fixture: the shared skirmish window with the input state and the widgets started, the
// synthetic mouse and keyboard input and frame helpers; their fixtures derive from it and run frames as the game
// loop does.
#pragma once

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "src/hci/hci.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/vexcam.h"
#include "src/titleui/frontendwidgets.h"
#include "tests/src/hci/syntheticinput.h"
#include "tests/src/scene/gamewindow.h"

#include <SDL3/SDL.h>
#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

class SkirmishWindow : public testing::Test, protected GameWindow, protected SyntheticInput
{
protected:
	static inline uint32_t testRealTime = 1000;

	// Opens the window and starts the skirmish; `started` tells whether it did.
	static void startSkirmish(const char *title, const char *tempPrefix, bool textInput)
	{
		if (!openWindow(title, tempPrefix))
			return;
		InputPlatformHooks hooks;
		hooks.gameWidth = [] { return unsigned(W); };
		hooks.gameHeight = [] { return unsigned(H); };
		hooks.realTime = [] { return testRealTime; };
		if (textInput)
			hooks.textInputActive = [] { return true; };
		inputSetPlatformHooks(hooks);
		vxPlatformInit(0, nullptr);
		inputInitialise();
		widgStartup();
		loadSkirmish();
	}

	static void stopSkirmish()
	{
		if (started)
			levReleaseAll();
		started = false;
		widgShutdown();
		inputSetPlatformHooks({});
		frontendIsShuttingDown(); // the options pages loaded the flag pictures
		closeWindow();
	}

	// Pixels (rows from the bottom, RGB).
	static glm::ivec3 pixel(const iV_Image &image, int x, int y)
	{
		x = std::clamp(x, 0, int(image.width()) - 1);
		y = std::clamp(y, 0, int(image.height()) - 1);
		const uint8_t *p = image.bmp() + ((image.height() - 1 - unsigned(y)) * image.width() + unsigned(x)) * 3;
		return {p[0], p[1], p[2]};
	}
	// Pixels of a rectangle whose colour differs between two frames by more than a tolerance.
	static int changedPixels(const iV_Image &a, const iV_Image &b, int x0, int y0, int x1, int y1, int tolerance = 60)
	{
		int n = 0;
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
			{
				const glm::ivec3 d = glm::abs(pixel(a, x, y) - pixel(b, x, y));
				n += d.x + d.y + d.z > tolerance ? 1 : 0;
			}
		return n;
	}
	// Pixels of a rectangle whose channels add up to more than the threshold (text on a dark form).
	static int brightPixels(const iV_Image &image, int x0, int y0, int x1, int y1, int threshold = 450)
	{
		int n = 0;
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
			{
				const glm::ivec3 p = pixel(image, x, y);
				n += p.x + p.y + p.z > threshold ? 1 : 0;
			}
		return n;
	}
	// One frame as the game loop runs the interface and draws the world under it, read back; `afterWidgets` runs
	// after the widget pass and `afterFrame` once the frame is read, for the parts a test also wants to run.
	static std::unique_ptr<iV_Image> interfaceFrame(uint32_t ms, const std::function<void()> &afterWidgets = {},
	                                                const std::function<void()> &afterFrame = {})
	{
		realTime += ms;
		testRealTime += ms;
		gfx_api::context &ctx = gfx_api::context::get();
		ctx.beginRenderPass();
		intDoScreenRefresh();
		intRunWidgets();
		if (afterWidgets)
			afterWidgets();
		draw3DScene();
		intDisplayWidgets();
		std::unique_ptr<iV_Image> shot;
		EXPECT_TRUE(ctx.getScreenshot([&](std::unique_ptr<iV_Image> image) { shot = std::move(image); }));
		ctx.endRenderPass();
		inputNewFrame();
		if (afterFrame)
			afterFrame();
		return shot;
	}
	// Puts the pointer over the middle of the view and lets the camera come to rest. At the window's edge the
	// pointer scrolls the camera by the wall-clock time between frames, and a scroll glides on for a moment after
	// the pointer leaves the edge, so two frames meant to show the same world behind what a test compares would
	// otherwise differ wherever the world shows through.
	static void restCamera()
	{
		move(W / 2, H / 2);
		int still = 0;
		for (int i = 0; i < 100 && still < 3; ++i)
		{
			const Vector3i before = playerCamera.p;
			interfaceFrame(20);
			SDL_Delay(20);
			still = playerCamera.p == before ? still + 1 : 0;
		}
		EXPECT_EQ(still, 3) << "the camera came to rest with the pointer in the middle of the view";
	}

	// Writes the frame into the folder the variable names, when it is set, to look at.
	static void keepFrame(const char *variable, const char *name, const iV_Image *shot)
	{
		if (const char *dir = getenv(variable); dir && name && shot)
		{
			iV_saveImage_PNG(name, *shot);
			std::filesystem::copy_file(files / name, std::filesystem::path(dir) / name,
			                           std::filesystem::copy_options::overwrite_existing);
		}
	}

	void SetUp() override
	{
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
		ASSERT_TRUE(started) << "the skirmish did not start";
		ASSERT_NE(psWScreen, nullptr) << "the level start builds the interface";
		gameTime = graphicsTime = 20000;
		deltaGraphicsTime = 0;
		// A camera slide runs on graphics time, which starts again here: one a test left would hold the camera
		// at its start for the next test's whole run.
		vexCamReset();
	}
};
