// The script debugger in a running skirmish in a real window (Mesa under Xvfb): the debug-menu key opens it, a click
// on a tab shows a panel, a script context is chosen in its dropdown, its globals are read and a typed command is run
// in it, its timer runs and the Triggers tab shows the calls, a click on a label marks it, and Close closes.
#include "tests/framework/log_capture.h"
#include "tests/src/hci/skirmish_window.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/editbox.h"
#include "lib/widget/jsontable.h"
#include "lib/widget/screen.h"
#include "lib/widget/table.h"
#include "src/debug/debuggerpanels.h"
#include "src/input/keybind.h"
#include "src/map/mapgrid.h"
#include "src/scene/display3d.h"
#include "src/script/scriptmanager.h"

#include <SDL3/SDL.h>

#include <fstream>

using namespace gfx_api;

namespace
{
class ScriptDebuggerGL : public SkirmishWindow
{
protected:
	static void SetUpTestSuite() { startSkirmish("vexmoor script debugger test", "vxdebugger", true); }
	static void TearDownTestSuite()
	{
		jsDebugClose();
		stopSkirmish();
	}

	// One frame as the game loop draws it, read back; VX_DEBUGGER_SHOTS names a folder to keep the named ones.
	static std::unique_ptr<iV_Image> frame(const char *name = nullptr)
	{
		auto shot = interfaceFrame(100);
		keepFrame("VX_DEBUGGER_SHOTS", name, shot.get());
		return shot;
	}

	// Press in one frame, release in the next, then a frame for the deferred work of the click.
	static void click(int x, int y)
	{
		button(x, y, true);
		frame();
		button(x, y, false);
		frame();
		frame();
	}
	static void clickOn(const WIDGET &widget)
	{
		click(widget.absolutePosX() + widget.width() / 2, widget.absolutePosY() + widget.height() / 2);
	}
	static void chooseTab(uint32_t panel)
	{
		auto window = openScriptDebugger();
		ASSERT_NE(window, nullptr);
		auto tab = window->panelTabs->getButtonByValue(int(panel));
		ASSERT_NE(tab, nullptr);
		clickOn(*tab);
		ASSERT_EQ(window->currentPanel, panel);
	}
	// Opens the dropdown and clicks the entry with the text.
	static void chooseEntry(DropdownWidget &dropdown, const std::string &text)
	{
		size_t index = dropdown.numItems();
		for (size_t i = 0; i < dropdown.numItems(); ++i)
			if (dropdown.getItem(i)->getString().toStdString() == text)
				index = i;
		ASSERT_LT(index, dropdown.numItems()) << text;
		clickOn(dropdown);
		ASSERT_TRUE(dropdown.isOpen());
		auto item = dropdown.getItem(index);
		// The entry's wrapper lies in the open list; its place on the screen is where a player clicks.
		auto wrapper = item->parent();
		ASSERT_NE(wrapper, nullptr);
		clickOn(*wrapper);
		EXPECT_EQ(dropdown.getSelectedIndex(), std::optional<size_t>(index));
	}
	static std::vector<std::string> column(ScrollableTableWidget &table, size_t col)
	{
		std::vector<std::string> texts;
		for (const auto &row : table.getRows())
			texts.push_back(row->getWidgetAtColumn(col)->getString().toStdString());
		return texts;
	}
};
} // namespace

TEST_F(ScriptDebuggerGL, AContextsGlobalsAreReadItsCommandRunAndItsTimerAndLabelShown)
{
	LogCapture log;
	debug_enable_switch("console");
	// A script of our own beside the skirmish's, with a global, a label and a timer set up by a command.
	{
		std::ofstream(files / "probe.js") << "var probeCount = 0;\n"
		                                     "function pulse() { probeCount++; }\n"
		                                     "addLabel({type: 5, x: 3, y: 3, x2: 6, y2: 5}, 'probeZone', 0);\n";
	}
	ASSERT_NE(PHYSFS_mount(files.c_str(), nullptr, 0), 0);
	auto *probe = loadPlayerScript(VxString::fromUtf8("probe.js"), 1, AIDifficulty::DISABLED);
	ASSERT_NE(probe, nullptr);
	prepareScripts(false);
	frame();

	kf_ChooseOptions();
	auto window = openScriptDebugger();
	ASSERT_NE(window, nullptr);
	EXPECT_FALSE(window->readOnly);
	const auto mainShot = frame("debugger-main.png");
	ASSERT_NE(mainShot, nullptr);
	// The window's title row and the first row of buttons carry text.
	const int wx = window->absolutePosX(), wy = window->absolutePosY();
	EXPECT_GT(brightPixels(*mainShot, wx + 15, wy + 78, wx + 300, wy + 102), 20);

	chooseTab(VXScriptDebugger::Contexts);
	auto contexts = std::dynamic_pointer_cast<VxScriptContextsPanel>(window->currentPanelWidget);
	ASSERT_NE(contexts, nullptr);
	chooseEntry(*contexts->contextsDropdown, "probe:1");
	EXPECT_EQ(contexts->currentContext, probe);
	const auto globalsShot = frame("debugger-contexts.png");
	EXPECT_NE(contexts->globalsTable->dumpDataAtCurrentPath().find("\"probeCount\": 0"), std::string::npos);
	EXPECT_GT(brightPixels(*globalsShot, contexts->globalsTable->absolutePosX(),
	                       contexts->globalsTable->absolutePosY() + 30, contexts->globalsTable->absolutePosX() + 200,
	                       contexts->globalsTable->absolutePosY() + 120),
	          20);

	// A typed command runs in the chosen context: it starts a timer; the table shows the change after a refresh.
	clickOn(*contexts->commandEditBox);
	typeText("probeCount = 5; setTimer('pulse', 200); 'started'");
	frame();
	clickOn(*contexts->runCommandButton);
	EXPECT_TRUE(log.contains("started"));
	clickOn(contexts->globalsTable->getUpdateButton());
	frame("debugger-command.png");
	EXPECT_NE(contexts->globalsTable->dumpDataAtCurrentPath().find("\"probeCount\": 5"), std::string::npos);

	// The timer runs in the game's ticks; the Triggers tab shows it and, after a refresh, its calls.
	chooseTab(VXScriptDebugger::Triggers);
	auto triggers = std::dynamic_pointer_cast<VxScriptTriggersPanel>(window->currentPanelWidget);
	ASSERT_NE(triggers, nullptr);
	chooseEntry(*triggers->contextsDropdown, "probe:1");
	EXPECT_TRUE(column(*triggers->timersTable, 1).empty()) << "the window's timers are those of its opening";
	clickOn(*triggers->refreshButton);
	ASSERT_EQ(column(*triggers->timersTable, 1), std::vector<std::string>{"pulse"});
	EXPECT_EQ(column(*triggers->timersTable, 6), std::vector<std::string>{"0"});
	for (int i = 1; i <= 3; ++i)
	{
		gameTime += 200;
		updateScripts();
	}
	clickOn(*triggers->refreshButton);
	const auto triggersShot = frame("debugger-triggers.png");
	EXPECT_EQ(column(*triggers->timersTable, 6), std::vector<std::string>{"3"});
	EXPECT_EQ(column(*triggers->timersTable, 5), std::vector<std::string>{"Repeat"});
	EXPECT_GT(brightPixels(*triggersShot, triggers->timersTable->absolutePosX(),
	                       triggers->timersTable->absolutePosY() + 30, triggers->timersTable->absolutePosX() + 300,
	                       triggers->timersTable->absolutePosY() + 60, 250),
	          10)
	    << "the row's text, in the table's cell colour";

	// The Labels tab lists the label; a click on its row marks its tiles.
	chooseTab(VXScriptDebugger::Labels);
	auto labels = std::dynamic_pointer_cast<VxScriptLabelsPanel>(window->currentPanelWidget);
	ASSERT_NE(labels, nullptr);
	const auto names = column(*labels->labelsTable, 0);
	const auto at = std::find(names.begin(), names.end(), "probeZone");
	ASSERT_NE(at, names.end());
	clickOn(*labels->labelsTable->getRows()[size_t(at - names.begin())]);
	frame("debugger-labels.png");
	int marked = 0;
	for (int y = 0; y < mapHeight; ++y)
		for (int x = 0; x < mapWidth; ++x)
			marked += (mapTile(x, y)->tileInfoBits & TILE_HIGHLIGHT) != 0 ? 1 : 0;
	EXPECT_EQ(marked, 3 * 2);
	scriptClearTileMarks();

	// Close closes the window after the click's pass; the game's frame shows no window any more.
	auto close = std::dynamic_pointer_cast<W_BUTTON>(widgFormGetFromID(window, 3001));
	ASSERT_NE(close, nullptr);
	clickOn(*close);
	EXPECT_FALSE(jsDebugIsOpen());
	const auto closedShot = frame("debugger-closed.png");
	EXPECT_LT(brightPixels(*closedShot, wx + 15, wy + 78, wx + 300, wy + 102),
	          brightPixels(*mainShot, wx + 15, wy + 78, wx + 300, wy + 102));
	PHYSFS_unmount(files.c_str());
}

// The Graphics tab rebuilds the ground's and the water's pipelines in place: each button logs its lines, and the
// game's next frames draw the ground beside the window as before.
TEST_F(ScriptDebuggerGL, TheGraphicsTabRebuildsTheGroundAndWaterPipelinesInPlace)
{
	LogCapture log;
	frame();
	if (!jsDebugIsOpen())
		kf_ChooseOptions();
	auto window = openScriptDebugger();
	ASSERT_NE(window, nullptr);
	chooseTab(VXScriptDebugger::Graphics);
	auto panel = std::dynamic_pointer_cast<VxGraphicsPanel>(window->currentPanelWidget);
	ASSERT_NE(panel, nullptr);
	const auto buttonNamed = [&](const std::string &text) -> W_BUTTON *
	{
		for (const auto &child : panel->children())
			if (auto button = std::dynamic_pointer_cast<W_BUTTON>(child);
			    button && button->text == VxString::fromUtf8(text))
				return button.get();
		return nullptr;
	};
	// The ground compared below must not move between the frames.
	restCamera();
	const auto before = frame("debugger-graphics.png");
	// The ground below the window, left of the radar.
	const int top = window->absolutePosY() + window->height() + 2, right = 400;
	ASSERT_LT(top, H - 20) << "the window leaves some of the ground in view";
	for (const char *kind : {"terrainCombined", "water"})
	{
		W_BUTTON *button = buttonNamed(std::string("Recompile ") + kind);
		ASSERT_NE(button, nullptr) << kind;
		log.lines.clear();
		clickOn(*button);
		EXPECT_TRUE(log.contains(std::string("Recompiling ") + kind)) << kind;
		EXPECT_TRUE(log.contains("Done")) << kind;
	}
	frame();
	const auto after = frame("debugger-graphics-recompiled.png");
	ASSERT_NE(after, nullptr);
	// A pipeline rebuilt wrong leaves most of the ground undrawn or garbled; what else changes there between the two
	// frames (up to a twentieth of it, seen now and then) is not the rebuild's.
	EXPECT_LT(changedPixels(*before, *after, 0, top, right, H, 40), right * (H - top) / 5)
	    << "the rebuilt pipelines draw the ground as before";
	jsDebugClose();
	frame();
}
