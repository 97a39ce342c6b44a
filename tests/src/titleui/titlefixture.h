// Title-screen tests without a window: a file system on a temporary folder, the front-end screen at 640 x 480,
// synthetic input, and one title frame at a time through the current title screen.
#pragma once

#include "lib/ivis_opengl/piestate.h"
#include "lib/widget/screen.h"
#include "src/hci/interfacescreen.h"
#include "src/screens/loadsavedialog.h"
#include "src/titleui/challenge.h"
#include "src/titleui/frontend.h"
#include "src/titleui/frontendwidgets.h"
#include "tests/src/hci/formframes.h"
#include "tests/widget/widget_fixture.h"

#include <physfs.h>

#include <filesystem>
#include <string>
#include <utility>

class TitleFixture : public WidgetInputFixture
{
protected:
	void SetUp() override
	{
		WidgetInputFixture::SetUp();
		renderSizeBefore = {pie_GetRenderWidth(), pie_GetRenderHeight()};
		pie_SetRenderWidth(640);
		pie_SetRenderHeight(480);
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		std::string pattern = (std::filesystem::temp_directory_path() / "vxtitleXXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		writeDir = pattern;
		ASSERT_NE(PHYSFS_setWriteDir(writeDir.c_str()), 0);
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
	}
	void TearDown() override
	{
		switchTitleUI(nullptr);
		psWScreen.reset();
		PHYSFS_deinit();
		std::filesystem::remove_all(writeDir);
		// Without a window there is no render surface for later tests of the process to measure text against.
		pie_SetRenderWidth(renderSizeBefore.first);
		pie_SetRenderHeight(renderSizeBefore.second);
		WidgetInputFixture::TearDown();
	}

	// One title frame on the frame clock: the current screen's run() with what it draws, then the next frame of input.
	TITLECODE titleFrame()
	{
		realTimeUpdate();
		auto screen = currentTitleUI;
		const TITLECODE code = screen ? screen->run() : TITLECODE_RUNNING;
		displayAnimatedForms({psWScreen, challengeListUp() ? challengeListScreen() : nullptr, loadSaveDialogScreen()});
		inputNewFrame();
		return code;
	}
	// Moves to a point, presses and releases there, a title frame after each step; the last frame's code.
	TITLECODE clickAt(int x, int y)
	{
		move(x, y);
		titleFrame();
		press(x, y);
		titleFrame();
		release(x, y);
		return titleFrame();
	}
	// Clicks the middle of a widget of the front-end screen and runs frames until the click is delivered.
	TITLECODE clickWidget(uint32_t id, const std::shared_ptr<W_SCREEN> &screen = nullptr)
	{
		WIDGET *widget = widgGetFromID(screen ? screen : psWScreen, id);
		EXPECT_NE(widget, nullptr) << "no widget " << id;
		if (widget == nullptr)
			return TITLECODE_RUNNING;
		return clickAt(widget->absolutePosX() + widget->width() / 2, widget->absolutePosY() + widget->height() / 2);
	}
	// Lets the bottom form finish opening, so its buttons take clicks.
	void settle()
	{
		for (int i = 0; i < 30; ++i)
		{
			titleFrame();
			SDL_Delay(10);
		}
	}
	tMode currentMode()
	{
		auto old = std::dynamic_pointer_cast<VxOldTitleUI>(currentTitleUI);
		return old ? old->getMode() : tMode(-1);
	}

	std::filesystem::path writeDir;
	std::pair<int, int> renderSizeBefore; // the render size the fixture found
};
