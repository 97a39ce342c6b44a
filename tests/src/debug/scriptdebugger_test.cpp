// The script debugger over real scripts: opening and closing, the script contexts with their globals and command
// line, the timers, the live label list, the refusals of a read-only window, and the documents it builds from the
// game's objects.
#include "tests/src/script/script_fixture.h"

#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/editbox.h"
#include "lib/widget/screen.h"
#include "lib/widget/table.h"
#include "src/debug/debuggerpanels.h"
#include "src/map/mapgrid.h"
#include "src/mission/message.h"
#include "src/multiplay/faction.h"
#include "src/stats/stats.h"

#include <algorithm>

namespace
{
// Nearly every test loads its scripts, calls prepareScripts, opens a window with open() and
// reaches a tab with show(). The helpers then read tables, dropdowns and buttons straight from the
// widgets, so nothing has to be drawn.
class ScriptDebuggerTest : public ScriptTest
{
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		widgStartup();
	}
	void TearDown() override
	{
		// A test may leave its window open. It is closed here while the script fixture still
		// stands, because the window's snapshots are keyed by pointers to the script contexts.
		// Closing when nothing is open does no harm.
		jsDebugClose();
		ScriptTest::TearDown();
	}

	// Opens a fresh window with an empty close callback. jsDebugCreate closes a window that is
	// already open, so a test can call this in a loop without closing in between.
	static std::shared_ptr<VXScriptDebugger> open(bool readOnly = false)
	{
		jsDebugCreate(
		    std::make_shared<scripting_engine::DebugInterface>(), [] {}, readOnly);
		return openScriptDebugger();
	}

	// Switches to a tab and returns its widget as Panel. The cast yields null when the tab holds a
	// widget of another type, so callers assert on the result before using it.
	template <typename Panel> static std::shared_ptr<Panel> show(VXScriptDebugger &window, uint32_t panel)
	{
		window.switchPanel(VXScriptDebugger::ScriptDebuggerPanel(panel));
		return std::dynamic_pointer_cast<Panel>(window.currentPanelWidget);
	}

	// Reads one column of the table from top to bottom. Columns count from 0, and the column must
	// exist in each row. An empty table gives an empty vector.
	static std::vector<std::string> rowTexts(ScrollableTableWidget &table, size_t column)
	{
		std::vector<std::string> texts;
		for (const auto &row : table.getRows())
		{
			texts.push_back(row->getWidgetAtColumn(column)->getString().toStdString());
		}
		return texts;
	}

	// Lists the dropdown's entries in their own order, so an index into the result is also a valid
	// index for setSelectedIndex.
	static std::vector<std::string> itemTexts(DropdownWidget &dropdown)
	{
		std::vector<std::string> texts;
		for (size_t i = 0; i < dropdown.numItems(); ++i)
		{
			texts.push_back(dropdown.getItem(i)->getString().toStdString());
		}
		return texts;
	}

	// The panel's buttons in attach order (the action buttons first), as the player sees them.
	static std::vector<std::shared_ptr<W_BUTTON>> buttonsOf(WIDGET &panel)
	{
		// Only direct children are looked at, and other kinds of widget are skipped. A button
		// nested in a deeper widget would not be in the list.
		std::vector<std::shared_ptr<W_BUTTON>> buttons;
		for (const auto &child : panel.children())
		{
			if (auto button = std::dynamic_pointer_cast<W_BUTTON>(child))
				buttons.push_back(button);
		}
		return buttons;
	}

	// Press and release go directly to the button, with no hit test on the screen, so a button can
	// be clicked whatever its position. A disabled button receives the calls too, which the
	// read-only test relies on.
	static void click(W_BUTTON &button)
	{
		W_CONTEXT context;
		button.clicked(&context, WKEY_PRIMARY);
		button.released(&context, WKEY_PRIMARY);
	}

	// Counts the highlighted tiles of the whole map. A tile covered by two labels counts once, and
	// a map of size 0 gives 0.
	static int markedTiles()
	{
		int n = 0;
		for (int y = 0; y < mapHeight; ++y)
			for (int x = 0; x < mapWidth; ++x)
				n += (mapTile(x, y)->tileInfoBits & TILE_HIGHLIGHT) != 0 ? 1 : 0;
		return n;
	}
};
} // namespace

TEST_F(ScriptDebuggerTest, OpeningAgainClosesTheOpenWindowAndEachCloseCallbackRunsOnce)
{
	load("rules.js", "var answer = 42;");
	prepareScripts(false);
	// The callbacks capture these counters by reference, so each window has to be closed before
	// the test returns.
	int firstClosed = 0, secondClosed = 0;
	// The hooks do nothing while no window is open.
	jsDebugNotifyMessagesChanged();
	jsDebugNotifySelected(nullptr);
	jsDebugNotifyLabelsChanged();
	EXPECT_FALSE(jsDebugIsOpen());

	jsDebugCreate(
	    std::make_shared<scripting_engine::DebugInterface>(), [&] { ++firstClosed; }, false);
	auto first = openScriptDebugger();
	ASSERT_NE(first, nullptr);
	EXPECT_TRUE(widgIsRegisteredOverlayScreen(scriptDebuggerScreen()));
	EXPECT_EQ(first->currentPanel, VXScriptDebugger::Main);
	EXPECT_NE(std::dynamic_pointer_cast<VxMainPanel>(first->currentPanelWidget), nullptr);
	// modelMap holds one snapshot of globals for each script context, and a single script was
	// loaded.
	ASSERT_EQ(first->modelMap.size(), 1u);
	EXPECT_EQ(first->modelMap.begin()->second["answer"], 42);
	EXPECT_EQ(first->panelTabs->numButtons(), 8u);

	// Creating the second window closes the first, so firstClosed rises inside this call and not
	// at a later close.
	jsDebugCreate(
	    std::make_shared<scripting_engine::DebugInterface>(), [&] { ++secondClosed; }, false);
	EXPECT_EQ(firstClosed, 1);
	// The test still holds the first window, so its address cannot be reused and the comparison
	// proves that a new window was made.
	EXPECT_NE(openScriptDebugger(), first);
	jsDebugClose();
	// The second close finds neither a window nor a callback, so secondClosed stays at 1.
	jsDebugClose();
	EXPECT_EQ(secondClosed, 1);
	EXPECT_FALSE(jsDebugIsOpen());

	// Without an interface nothing opens, but the callback is kept for the next close.
	int thirdClosed = 0;
	jsDebugCreate(
	    nullptr, [&] { ++thirdClosed; }, false);
	EXPECT_FALSE(jsDebugIsOpen());
	EXPECT_TRUE(log.contains("debugInterface is null"));
	jsDebugClose();
	EXPECT_EQ(thirdClosed, 1);
}

// A close callback that reopens the debugger runs once, and the callback of the window it opened survives it.
TEST_F(ScriptDebuggerTest, ACloseCallbackThatReopensTheDebuggerRunsOnceAndKeepsTheNewCallback)
{
	int firstClosed = 0, secondClosed = 0;
	// The first window's callback opens a second window while jsDebugClose is still running. The
	// close has to let go of the old callback before it calls it, or the callback would run again
	// from the inner jsDebugCreate or replace the new one.
	jsDebugCreate(
	    std::make_shared<scripting_engine::DebugInterface>(),
	    [&]
	    {
		    ++firstClosed;
		    jsDebugCreate(
		        std::make_shared<scripting_engine::DebugInterface>(), [&] { ++secondClosed; }, false);
	    },
	    false);
	jsDebugClose();
	EXPECT_EQ(firstClosed, 1);
	// The outer close must not go on to run the callback that was installed while it was under
	// way.
	EXPECT_EQ(secondClosed, 0);
	EXPECT_TRUE(jsDebugIsOpen());
	const auto reopened = scriptDebuggerScreen();
	ASSERT_NE(reopened, nullptr);
	// The reopened screen must still be registered after the outer close has returned; otherwise
	// the debugger would count as open with no overlay on show.
	EXPECT_TRUE(widgIsRegisteredOverlayScreen(reopened));
	EXPECT_EQ(openScriptDebugger()->screenPointer(), reopened);
	jsDebugClose();
	EXPECT_EQ(firstClosed, 1);
	EXPECT_EQ(secondClosed, 1);
	EXPECT_FALSE(jsDebugIsOpen());
}

TEST_F(ScriptDebuggerTest, TheWindowIsAsHighAsTheScreenAllowsAndFollowsAShrinkingScreenOnlyAsFarAsItMust)
{
	load("rules.js", "");
	prepareScripts(false);
	// The render size is global to the test program, so it is saved here and put back at the end
	// for the tests that follow.
	const int oldW = pie_GetRenderWidth(), oldH = pie_GetRenderHeight();
	struct Screen
	{
		int w, h, windowHeight;
	};
	// The window leaves 50 pixels of the screen's height free and is at most 700 high: 700 - 50 =
	// 650, 750 - 50 = 700, and 1080 is capped at 700. It is 588 wide and centred, so on a width of
	// 1024 it runs from (1024 - 588) / 2 = 218 to 806.
	for (const Screen screen : {Screen{1024, 700, 650}, Screen{1280, 750, 700}, Screen{1920, 1080, 700}})
	{
		pie_SetRenderWidth(screen.w);
		pie_SetRenderHeight(screen.h);
		auto window = open();
		ASSERT_NE(window, nullptr);
		EXPECT_EQ(window->geometry(),
		          (VxRect{(screen.w - 588) / 2, 10, (screen.w - 588) / 2 + 588, 10 + screen.windowHeight}))
		    << screen.w << "x" << screen.h;
	}

	// From 1920x1080 down to 1280x700: a window that would leave the screen moves back just far enough.
	struct Move
	{
		int x, y, expectedX, expectedY;
	};
	// The first window would reach x = 1588 on a screen 1280 wide, so it moves to 1280 - 588 =
	// 692. Its height drops to 650, so its top can be no lower than 700 - 650 = 50. The second
	// ends at x = 688 and y = 670, which fits, so it keeps its place and only loses height.
	for (const Move move : {Move{1000, 300, 1280 - 588, 50}, Move{100, 20, 100, 20}})
	{
		pie_SetRenderWidth(1920);
		pie_SetRenderHeight(1080);
		auto window = open();
		// The window is placed by hand, as if the player had dragged it, while the large screen
		// size is still set.
		window->setGeometry(VxRect{move.x, move.y, move.x + 588, move.y + 700});
		pie_SetRenderWidth(1280);
		pie_SetRenderHeight(700);
		widgOverlaysScreenSizeDidChange(1920, 1080, 1280, 700);
		EXPECT_EQ(window->geometry(),
		          (VxRect{move.expectedX, move.expectedY, move.expectedX + 588, move.expectedY + 650}))
		    << "from (" << move.x << ", " << move.y << ")";
	}
	pie_SetRenderWidth(oldW);
	pie_SetRenderHeight(oldH);
}

TEST_F(ScriptDebuggerTest, TheScriptsShutdownClosesTheWindow)
{
	load("rules.js", "var a = 1;");
	prepareScripts(false);
	int closed = 0;
	jsDebugCreate(
	    std::make_shared<scripting_engine::DebugInterface>(), [&] { ++closed; }, false);
	// No jsDebugClose is called here. The shutdown itself has to close the window, since the
	// contexts it shows are about to go, and the callback runs as for any other close.
	shutdownScripts();
	EXPECT_FALSE(jsDebugIsOpen());
	EXPECT_EQ(closed, 1);
}

TEST_F(ScriptDebuggerTest, ContextsPanelShowsEachContextsGlobalsAndRunsCommandsInTheChosenOne)
{
	auto *rules = load("rules.js", "var who = 'rules';");
	// Both scripts define the same global with different values, and only this one has a counter,
	// so a mix-up of contexts would show. The 3 is the player, which appears after the colon in
	// the dropdown's "ai:3"; the other script gets 0.
	auto *ai = load("ai.js", "var who = 'ai'; var counter = 1;", 3);
	prepareScripts(false);
	auto window = open();
	auto panel = show<VxScriptContextsPanel>(*window, VXScriptDebugger::Contexts);
	ASSERT_NE(panel, nullptr);
	auto items = itemTexts(*panel->contextsDropdown);
	// The order of the contexts is not what is tested, so the names are sorted before the
	// comparison.
	std::sort(items.begin(), items.end());
	EXPECT_EQ(items, (std::vector<std::string>{"ai:3", "rules:0"}));
	// The panel picks a context by itself when it is opened, before the player has chosen one.
	ASSERT_NE(panel->currentContext, nullptr);

	// Choosing a context shows its snapshot; the command runs there, and the globals change only on refresh.
	for (size_t i = 0; i < panel->contextsDropdown->numItems(); ++i)
	{
		// The entry is found by its text because its index is not fixed. Selecting it also runs
		// the panel's own handler, which sets currentContext.
		if (panel->contextsDropdown->getItem(i)->getString() == "ai:3")
			panel->contextsDropdown->setSelectedIndex(i);
	}
	EXPECT_EQ(panel->currentContext, ai);
	// The counter goes from 1 to 1 + 41 = 42 in the live script, while the snapshot taken when the
	// window opened still says 1.
	panel->commandEditBox->setString("counter = counter + 41; who");
	click(*panel->runCommandButton);
	EXPECT_EQ(globals(ai)["counter"], 42);
	// The other script never had a counter; had the command run there, this global would now
	// exist.
	EXPECT_EQ(globals(rules).count("counter"), 0u);
	EXPECT_EQ(window->modelMap.at(ai)["counter"], 1) << "running a command does not refresh the snapshot";
	window->updateModelMap();
	EXPECT_EQ(window->modelMap.at(ai)["counter"], 42);

	// An empty command line runs nothing; a broken command is the script's error, not the debugger's.
	panel->commandEditBox->setString("");
	click(*panel->runCommandButton);
	panel->commandEditBox->setString("this is not javascript(");
	click(*panel->runCommandButton);
	EXPECT_TRUE(log.contains("Syntax error"));
}

TEST_F(ScriptDebuggerTest, WithoutScriptContextsTheChoosersAreEmptyAndNothingRuns)
{
	// No script was loaded, so there is no context to take a snapshot of.
	prepareScripts(false);
	auto window = open();
	ASSERT_TRUE(window->modelMap.empty());
	auto contexts = show<VxScriptContextsPanel>(*window, VXScriptDebugger::Contexts);
	ASSERT_NE(contexts, nullptr);
	EXPECT_EQ(contexts->contextsDropdown->numItems(), 0u);
	EXPECT_FALSE(contexts->contextsDropdown->getSelectedIndex().has_value());
	// The command is not empty, so the refusal logged below comes from the missing context and not
	// from an empty command line.
	contexts->commandEditBox->setString("1 + 1");
	click(*contexts->runCommandButton);
	EXPECT_TRUE(log.contains("currentContext is null"));

	// A timer table laid out before it ever had rows keeps its header widths and reports nothing.
	log.lines.clear();
	auto triggers = show<VxScriptTriggersPanel>(*window, VXScriptDebugger::Triggers);
	ASSERT_NE(triggers, nullptr);
	EXPECT_GT(triggers->timersTable->width(), 0);
	EXPECT_EQ(triggers->timersTable->numRows(), 0u);
	EXPECT_EQ(triggers->currentContext, nullptr);
	// The log was cleared before the tab was opened, so a match here could only come from laying
	// out the timer table.
	EXPECT_FALSE(log.contains("does not match")) << "no column-count mismatch for a table without rows";
}

TEST_F(ScriptDebuggerTest, AReadOnlyWindowRefusesCommandsPowerAttachingAndThePlayerChooser)
{
	// This global is the witness: it stays 0 unless a command gets through.
	auto *rules = load("rules.js", "var touched = 0;");
	prepareScripts(false);
	selectedPlayer = 0;
	game.maxPlayers = 4;
	auto window = open(true);
	auto main = std::dynamic_pointer_cast<VxMainPanel>(window->currentPanelWidget);
	ASSERT_NE(main, nullptr);
	// The entries follow the order in which the panel attaches its buttons, since the loop
	// compares them by index. Buttons that add objects, research or reveal are disabled; the ones
	// that stay enabled switch things such as shadows, fog and weather.
	const std::pair<const char *, bool> expectDisabled[] = {
	    {"Add droids", true},    {"Add structures", true}, {"Add features", true}, {"Research all", true},
	    {"Show sensors", false}, {"Shadows", false},       {"Fog", false},         {"Show gateways", false},
	    {"Reveal all", true},    {"Weather", false},       {"Reveal mode", true},
	};
	const auto buttons = buttonsOf(*main);
	// The list covers only the leading buttons, so the panel may have more. The assertion keeps
	// the loop below inside the vector.
	ASSERT_GE(buttons.size(), std::size(expectDisabled));
	for (size_t i = 0; i < std::size(expectDisabled); ++i)
	{
		EXPECT_EQ(buttons[i]->getString(), expectDisabled[i].first);
		EXPECT_EQ((buttons[i]->getState() & WBUT_DISABLED) != 0, expectDisabled[i].second) << expectDisabled[i].first;
	}
	EXPECT_NE(main->setPowerButton->getState() & WBUT_DISABLED, 0u);
	EXPECT_NE(main->attachButton->getState() & WBUT_DISABLED, 0u);
	EXPECT_NE(main->powerEditBox->editState() & WEDB_DISABLED, 0);

	// The choice is refused after the fact: selectedPlayer stays 0 and the dropdown is set back to
	// entry 0, so it does not show a player who was not selected.
	main->playerDropdown->setSelectedIndex(3);
	EXPECT_EQ(selectedPlayer, 0u);
	EXPECT_EQ(main->playerDropdown->getSelectedIndex(), std::optional<size_t>(0));
	EXPECT_TRUE(log.contains("Unable to change selectedPlayer - readOnly mode"));

	auto contexts = show<VxScriptContextsPanel>(*window, VXScriptDebugger::Contexts);
	ASSERT_NE(contexts, nullptr);
	EXPECT_NE(contexts->runCommandButton->getState() & WBUT_DISABLED, 0u);
	contexts->commandEditBox->setString("touched = 1");
	// The click reaches the button although it is disabled, so this checks that the command is
	// refused and not merely that the button looks disabled.
	click(*contexts->runCommandButton);
	EXPECT_EQ(globals(rules)["touched"], 0);
}

TEST_F(ScriptDebuggerTest, APlayerChoiceOfAWritableWindowChangesTheSelectedPlayer)
{
	load("rules.js", "");
	prepareScripts(false);
	selectedPlayer = 0;
	auto window = open();
	auto main = std::dynamic_pointer_cast<VxMainPanel>(window->currentPanelWidget);
	ASSERT_NE(main, nullptr);
	// The first button is "Add droids", which the read-only window disables.
	EXPECT_EQ(buttonsOf(*main).front()->getState() & WBUT_DISABLED, 0u);
	main->playerDropdown->setSelectedIndex(3);
	EXPECT_EQ(selectedPlayer, 3u);
	// selectedPlayer is a global, so the change is undone for later tests.
	selectedPlayer = 0;
}

TEST_F(ScriptDebuggerTest, PowerTextIsReadAsItsLeadingNumber)
{
	// Leading blanks are skipped, a sign is accepted and text after the digits is ignored. Text
	// without a leading number gives no value. A number outside 32 bits also gives no value
	// instead of being clamped, while 2147483647, the largest that fits, is still read.
	const std::pair<const char *, std::optional<int32_t>> cases[] = {
	    {"250", 250},
	    {" 42abc", 42},
	    {"-5", -5},
	    {"+7", 7},
	    {"abc", std::nullopt},
	    {"", std::nullopt},
	    {"99999999999", std::nullopt},
	    {"2147483647", 2147483647},
	};
	for (const auto &[text, expected] : cases)
	{
		EXPECT_EQ(parseLeadingInt32(text), expected) << '"' << text << '"';
	}
}

TEST_F(ScriptDebuggerTest, TriggersPanelListsTheChosenContextsTimersFromTheSnapshot)
{
	// The clock is set before the scripts load because their timers count from it: 'later', queued
	// with a delay of 200, falls due at 1200.
	gameTime = 1000;
	auto *ai = load("ai.js",
	                "function tick() {} function later() {}\n"
	                "setTimer('tick', 500); queue('later', 200);",
	                3);
	// This timer belongs to another context and must not turn up in the table of "ai:3".
	load("rules.js", "function other() {} setTimer('other', 100);");
	prepareScripts(false);
	auto window = open();
	auto panel = show<VxScriptTriggersPanel>(*window, VXScriptDebugger::Triggers);
	ASSERT_NE(panel, nullptr);
	for (size_t i = 0; i < panel->contextsDropdown->numItems(); ++i)
	{
		if (panel->contextsDropdown->getItem(i)->getString() == "ai:3")
			panel->contextsDropdown->setSelectedIndex(i);
	}
	ASSERT_EQ(panel->currentContext, ai);
	EXPECT_EQ(rowTexts(*panel->timersTable, 1), (std::vector<std::string>{"tick", "later"}));
	// A dash stands for a timer that is not bound to an object; a bound one shows the object's id,
	// as checked further down.
	EXPECT_EQ(rowTexts(*panel->timersTable, 2), (std::vector<std::string>{"-", "-"}));
	EXPECT_EQ(rowTexts(*panel->timersTable, 4), (std::vector<std::string>{"500", "200"}));
	EXPECT_EQ(rowTexts(*panel->timersTable, 5), (std::vector<std::string>{"Repeat", "Oneshot"}));

	// The table shows the snapshot until a refresh takes a new one.
	tickAt(1250);
	// At 1250 'later' has already fired, yet drawing the table again changes nothing, because
	// viewContext reads the old snapshot.
	panel->viewContext(ai);
	EXPECT_EQ(rowTexts(*panel->timersTable, 5), (std::vector<std::string>{"Repeat", "Oneshot"}));
	window->updateTriggerSnapshot();
	// Taking a snapshot and filling the table are separate steps here, so the context is viewed
	// again after the refresh.
	panel->viewContext(ai);
	EXPECT_EQ(rowTexts(*panel->timersTable, 5), (std::vector<std::string>{"Repeat", "Done"}));
	EXPECT_EQ(rowTexts(*panel->timersTable, 6)[1], "1");

	// Each kind of timer and a bound object, as their cells.
	const std::pair<timerType, const char *> kinds[] = {{TIMER_KIND_REPEATING, "Repeat"},
	                                                    {TIMER_KIND_ONCE, "Oneshot"},
	                                                    {TIMER_KIND_ONCE_FIRED, "Done"},
	                                                    {TIMER_KIND_REMOVED, "Repeat"}};
	// Only the two one-shot kinds have words of their own; a removed timer still reads "Repeat".
	// The cells are built from a bare snapshot, so no script or window is needed.
	for (const auto &[kind, text] : kinds)
	{
		timerNodeSnapshot timer;
		timer.type = kind;
		timer.baseobj = 77;
		EXPECT_EQ(VxScriptTriggersPanel::timerCells(timer)[5], text);
		EXPECT_EQ(VxScriptTriggersPanel::timerCells(timer)[2], "77");
	}
}

TEST_F(ScriptDebuggerTest, LabelsPanelFollowsTheEngineAndMarksLabelsOnTheMap)
{
	// The labels use tile coordinates and their marks are kept on the tiles, so the map has to
	// exist before the script adds labels.
	mapGridCreate(16, 16);
	load("rules.js", "addLabel({type: 5, x: 2, y: 2, x2: 4, y2: 4}, 'zone', 0);\n"
	                 "addLabel({type: 4, x: 6, y: 7}, 'spot');\n"
	                 "function drop() { removeLabel('spot'); }\n"
	                 "function more() { addLabel({type: 5, x: 8, y: 8, x2: 9, y2: 9}, 'late', 0); }");
	prepareScripts(false);
	auto window = open();
	auto panel = show<VxScriptLabelsPanel>(*window, VXScriptDebugger::Labels);
	ASSERT_NE(panel, nullptr);
	// The rows are sorted by name: 'zone' was added first but comes second.
	EXPECT_EQ(rowTexts(*panel->labelsTable, 0), (std::vector<std::string>{"spot", "zone"}));
	EXPECT_EQ(rowTexts(*panel->labelsTable, 1), (std::vector<std::string>{"POSITION", "AREA"}));
	EXPECT_EQ(rowTexts(*panel->labelsTable, 2), (std::vector<std::string>{"N/A", "Active"}));
	// The button is disabled but carries a progress border, which shows that the tab refreshes by
	// itself.
	EXPECT_NE(panel->liveRefreshButton->getState() & WBUT_DISABLED, 0u);
	EXPECT_TRUE(panel->liveRefreshButton->getProgressBorder().has_value());

	// A label the script adds or removes shows at once while the tab is shown.
	auto *rules = scriptInstancesInOrder().front().get();
	// The command adds 'late' and removes 'spot'. Nothing refreshes the panel between this call
	// and the next check.
	rules->debugEvaluateCommand("more(); drop();");
	EXPECT_EQ(rowTexts(*panel->labelsTable, 0), (std::vector<std::string>{"late", "zone"}));

	// Marks: all labels, only the active ones, none; a triggered label is no longer active.
	VxScriptLabelsPanel::labelClickedAll();
	// The far corner of an area is not included: 'zone' from (2, 2) to (4, 4) covers 2 x 2 = 4
	// tiles, and 'late' from (8, 8) to (9, 9) covers 1. The position label 'spot' is already gone.
	EXPECT_EQ(markedTiles(), 4 + 1);
	scripting_engine::instance().labels["zone"].triggered = 5;
	VxScriptLabelsPanel::labelClickedActive();
	// With 'zone' triggered only the one tile of 'late' is left, so the earlier marks must have
	// been cleared before the new ones were set.
	EXPECT_EQ(markedTiles(), 1);
	scripting_engine::instance().labels["late"].triggered = 5;
	VxScriptLabelsPanel::labelClickedActive();
	EXPECT_EQ(markedTiles(), 0);
	window->debugInterface->showLabel("zone", true, false);
	window->debugInterface->showLabel("late", true, false);
	EXPECT_EQ(markedTiles(), 1) << "a second label shown replaces the first one's marks";
	VxScriptLabelsPanel::labelClear();
	EXPECT_EQ(markedTiles(), 0);

	// Marks stay after the window closes; the label actions do nothing without a window.
	VxScriptLabelsPanel::labelClickedAll();
	// The marks are bits on the map tiles and not part of the window, so closing it leaves them in
	// place.
	jsDebugClose();
	EXPECT_GT(markedTiles(), 0);
	VxScriptLabelsPanel::labelClear();
	EXPECT_GT(markedTiles(), 0);
	// The map is dropped at the end, and the marks that could not be cleared go with it.
	mapGridCreate(0, 0);
}

TEST_F(ScriptDebuggerTest, SelectingShowsTheObjectInTheSelectedTabAtOnceOrWhenItIsNextOpened)
{
	load("rules.js", "");
	prepareScripts(false);
	auto window = open();
	DROID *unit = makeDroid(1);
	// The main tab is showing at this point. The model is filled all the same, so the Selected tab
	// has its data when it is opened afterwards.
	jsDebugNotifySelected(unit);
	EXPECT_EQ(window->selectedObjectModel["Id"], unit->id);
	auto table = show<JSONTableWidget>(*window, VXScriptDebugger::Selected);
	ASSERT_NE(table, nullptr);
	EXPECT_NE(table->dumpDataAtCurrentPath().find("\"Droid\""), std::string::npos);
	// This time the tab is already open, and deselecting has to empty the table without switching
	// tabs.
	jsDebugNotifySelected(nullptr);
	EXPECT_TRUE(window->selectedObjectModel.empty());
	EXPECT_EQ(table->dumpDataAtCurrentPath().find("\"Droid\""), std::string::npos);
}

TEST_F(ScriptDebuggerTest, TheObjectModelListsTheUsedWeaponSlotsWithTheOwnersUpgradedValues)
{
	asWeaponStats.resize(3);
	for (auto &weapon : asWeaponStats)
	{
		weapon.compType = COMP_WEAPON;
	}
	asWeaponStats[1].id = "Cannon";
	// Upgraded values are kept per player. The unit belongs to player 1 and must show 40; the 55
	// of player 2 is there to expose a wrong index.
	asWeaponStats[1].upgrade[1].damage = 40;
	asWeaponStats[1].upgrade[2].damage = 55;
	asWeaponStats[2].id = "Mortar";
	DROID *unit = makeDroid(1);
	unit->numWeaps = 3;
	unit->asWeaps[0].nStat = 1;
	// A slot whose nStat is 0 holds no weapon and is left out. Three slots therefore give two
	// entries, and the mortar of slot 2 becomes entry 1.
	unit->asWeaps[1].nStat = 0;
	unit->asWeaps[2].nStat = 2;
	unit->asWeaps[2].ammo = 9;
	unit->visible[1] = 255;
	unit->actionPos = {1024, 2048};
	nlohmann::ordered_json model = fillSelectedObjectModel(unit);
	ASSERT_EQ(model["Weapons"].size(), 2u);
	EXPECT_EQ(model["Weapons"][0]["^Id"], "Cannon");
	EXPECT_EQ(model["Weapons"][0]["Damage"], 40);
	EXPECT_EQ(model["Weapons"][1]["^Id"], "Mortar");
	EXPECT_EQ(model["Weapons"][1]["Ammo"], 9);
	EXPECT_EQ(model["Visible"], "0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0");
	EXPECT_EQ(model["Action position"], "ivec2(1024, 2048)");
	EXPECT_EQ(model["Move bump pos"], "ivec3(0, 0, 0)");
	// The value must come out as an unsigned 32-bit number, not as -1.
	EXPECT_EQ(model["Last hit"], 4294967295u);
	const char *firstKeys[] = {"Name", "Type", "Id", "Player", "Born", "Died", "Group", "Watched tiles", "Last hit"};
	// An ordered_json keeps the order in which keys were added, so walking it from the start gives
	// the order of the model's first rows.
	auto it = model.begin();
	for (const char *key : firstKeys)
	{
		EXPECT_EQ(it.key(), key);
		++it;
	}
	// The same weapon asked for on behalf of player 2 gives that player's value, with no unit
	// involved.
	EXPECT_EQ(componentStatsModel(asWeaponStats[1], 2)["Damage"], 55);
	EXPECT_TRUE(fillSelectedObjectModel(nullptr).empty());
}

TEST_F(ScriptDebuggerTest, TheMainModelNamesTheGameTypeAndCountsObjects)
{
	game.type = LEVEL_TYPE::SKIRMISH;
	makeDroid(0);
	// The two droids belong to different players, so the count of 2 shows that the model adds up
	// the droids of more than one player.
	makeDroid(2);
	nlohmann::ordered_json model = fillMainModel();
	EXPECT_EQ(model.begin().key(), "game.type");
	EXPECT_EQ(model["game.type"], "SKIRMISH");
	EXPECT_EQ(model["No. droids"], 2);
	EXPECT_EQ(model.size(), 22u);
}

TEST_F(ScriptDebuggerTest, PlayersPanelShowsASlotsFifteenValuesInOrderAndRefusesABadIndex)
{
	load("rules.js", "");
	prepareScripts(false);
	auto window = open();
	auto panel = show<VxScriptPlayersPanel>(*window, VXScriptDebugger::Players);
	ASSERT_NE(panel, nullptr);
	// The slots run from 0 to 10, which makes 11 the first index that has to be refused below.
	EXPECT_EQ(panel->playersDropdown->numItems(), 11u);
	EXPECT_EQ(panel->playersDropdown->getItem(10)->getString(), "Player 10");
	nlohmann::ordered_json model = VxScriptPlayersPanel::playerModel(7);
	ASSERT_EQ(model.size(), 15u);
	EXPECT_EQ(model.begin().key(), "playerStats score");
	EXPECT_EQ((--model.end()).key(), "Wasted power");
	panel->viewPlayerModel(11);
	EXPECT_TRUE(log.contains("Invalid player index: 11"));
}

TEST_F(ScriptDebuggerTest, MessagesPanelListsEveryPlayersMessagesLive)
{
	load("rules.js", "");
	prepareScripts(false);
	auto window = open();
	auto panel = show<VxScriptMessagesPanel>(*window, VXScriptDebugger::Messages);
	ASSERT_NE(panel, nullptr);
	EXPECT_TRUE(panel->refreshButton->visible());
	// The campaign message is added first but belongs to player 2. The rows go by player, so
	// player 0's mission message comes out on top.
	MESSAGE *first = addMessage(MSG_CAMPAIGN, false, 2);
	MESSAGE *second = addMessage(MSG_MISSION, false, 0);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	jsDebugNotifyMessagesChanged();
	EXPECT_EQ(rowTexts(*panel->tables[0], 1), (std::vector<std::string>{"MISSION", "CAMPAIGN"}));
	EXPECT_EQ(rowTexts(*panel->tables[0], 3), (std::vector<std::string>{"0", "2"}));
	EXPECT_EQ(rowTexts(*panel->tables[0], 4), (std::vector<std::string>{"", ""}));
	// Table 1 is now in front, yet the check after the removals reads table 0: the hidden table
	// has to follow the changes as well.
	panel->switchTable(1);
	EXPECT_FALSE(panel->refreshButton->visible());
	removeMessage(first, 2);
	removeMessage(second, 0);
	jsDebugNotifyMessagesChanged();
	EXPECT_EQ(panel->tables[0]->numRows(), 0u);
}

TEST_F(ScriptDebuggerTest, WithoutInstancedRenderingTheShadowChoicesAreDisabledAndRefused)
{
	load("rules.js", "");
	prepareScripts(false);
	auto window = open();
	auto panel = show<VxGraphicsPanel>(*window, VXScriptDebugger::Graphics);
	ASSERT_NE(panel, nullptr);
	std::vector<std::shared_ptr<DropdownWidget>> dropdowns;
	for (const auto &child : panel->children())
	{
		if (auto dropdown = std::dynamic_pointer_cast<DropdownWidget>(child))
			dropdowns.push_back(dropdown);
	}
	// The dropdowns are told apart only by their attach order, so the count is asserted before
	// entries 1 and 4 are used.
	ASSERT_EQ(dropdowns.size(), 5u); // terrain quality, filter size, resolution, cascades, shadow mode
	auto &filter = *dropdowns[1];
	EXPECT_EQ(itemTexts(filter).back(), "(Custom: 0)") << "no renderer: the current size is none of the list's";
	for (size_t i = 0; i < filter.numItems(); ++i)
		EXPECT_NE(filter.getItem(i)->getState() & WBUT_DISABLED, 0u);
	const auto before = filter.getSelectedIndex();
	// The selection is set by code, which a disabled entry does not prevent by itself. The panel
	// has to refuse it and keep the former choice.
	filter.setSelectedIndex(0);
	EXPECT_EQ(filter.getSelectedIndex(), before);
	auto &mode = *dropdowns[4];
	EXPECT_EQ(mode.getItem(0)->getState() & WBUT_DISABLED, 0u);
	EXPECT_NE(mode.getItem(1)->getState() & WBUT_DISABLED, 0u);
}

TEST_F(ScriptDebuggerTest, RotatingTheSunTwentyTimesComesBackToTheStart)
{
	const glm::vec3 start(225.f, -600.f, 450.f);
	glm::vec3 sun = start;
	// The steps have to add up to full turns about the vertical axis. The height therefore stays
	// the same, while x and z get a tolerance for the rounding that builds up over twenty steps.
	for (int i = 0; i < 20; ++i)
		sun = rotatedSun(sun);
	EXPECT_NEAR(sun.x, start.x, 0.1f);
	EXPECT_FLOAT_EQ(sun.y, start.y);
	EXPECT_NEAR(sun.z, start.z, 0.1f);
}

// Reloading a selected building reloads its model and base plate and, for a player of a faction that draws its own
// buildings, the faction's models standing in for them; a defence has no base plate to reload.
TEST_F(ScriptDebuggerTest, ReloadingASelectedBuildingTakesTheModelsItsOwnersFactionDrawsInstead)
{
	// Registers an empty model under a name and returns the registered shape. The faction models
	// below need no pointer, because they are found by their names.
	const auto model = [](const char *name)
	{
		auto level = std::make_unique<iIMDShape>();
		level->modelName = name;
		return modelRegister(std::move(level));
	};
	iIMDBaseShape *building = model("blhq.pie");
	iIMDBaseShape *plate = model("blbhq.pie");
	model("blhq_nex.pie");
	model("blbhq_nex.pie");
	STRUCTURE_STATS stats;
	stats.pBaseIMD = plate;
	STRUCTURE *hq = makeStructure(0, &stats);
	hq->sDisplay.imd = building;
	hq->selected = true;
	const uint8_t savedFaction = NetPlay.players[0].faction;
	struct Case
	{
		STRUCTURE_TYPE type;
		FactionID faction;
		std::set<std::string> reloaded;
	};
	const Case cases[] = {
	    {REF_HQ, FACTION_NORMAL, {"blhq.pie", "blbhq.pie"}},
	    {REF_HQ, FACTION_NEXUS, {"blhq.pie", "blbhq.pie", "blhq_nex.pie", "blbhq_nex.pie"}},
	    {REF_HQ, FACTION_COLLECTIVE, {"blhq.pie", "blbhq.pie"}}, // its own models are not loaded
	    {REF_DEFENSE, FACTION_NEXUS, {"blhq.pie", "blhq_nex.pie"}},
	};
	for (const Case &c : cases)
	{
		// The building was made from these stats, so changing them in place turns the same
		// building into another kind for the next case.
		stats.type = c.type;
		NetPlay.players[0].faction = c.faction;
		// Each case gets its own capture, so the names logged for one case cannot count for the
		// next.
		LogCapture capture;
		debugReloadSelectedObjectDisplayModels();
		std::set<std::string> reloaded;
		for (const auto &line : capture.lines)
		{
			const auto at = line.text.find("Reloading: ");
			if (at != std::string::npos)
			{
				// "Reloading: " is 11 characters long, so the name starts 11 after the match. It
				// is cut at the line end, or kept whole if there is none. The set ignores order
				// and repeats.
				std::string name = line.text.substr(at + 11);
				reloaded.insert(name.substr(0, name.find_first_of("\r\n")));
			}
		}
		EXPECT_EQ(reloaded, c.reloaded) << "faction " << int(c.faction) << ", kind " << int(c.type);
	}
	// The player's faction is global state and is put back for the tests that follow.
	NetPlay.players[0].faction = savedFaction;
	hq->selected = false;
}
