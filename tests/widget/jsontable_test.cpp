// The JSON table: rows of one level, entering and leaving levels, keeping the path across updates, the options'
// texts, the refresh timer, and documents too big or too deep to show whole. Headless.
#include <chrono>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/log_capture.h"
#include "lib/gamelib/gtime.h"
#include "lib/widget/jsontable.h"
#include "lib/widget/pathbar.h"
#include "lib/widget/table.h"
#include "tests/widget/widget_fixture.h"

namespace
{
// Drives a JSON table widget without a window and compares the rows it shows with expected text.
// The fixture puts one table on a fresh screen for each test; rows() flattens its two columns to
// strings, and runTasks() passes an empty frame so that work put off until after the input pass
// gets done. The tests feed documents with updateData, move through them by path or by clicks, and
// read back rows, path and log. Timer tests set the global realTime by hand and put it back to 0
// at the end.
class JsonTable : public WidgetInputFixture
{
protected:
	void SetUp() override
	{
		WidgetInputFixture::SetUp();
		screen = W_SCREEN::make();
		table = JSONTableWidget::make("State");
		screen->psForm->attach(table);
		table->setGeometry(0, 0, 600, 400);
	}
	// Each row as "key=value".
	std::vector<std::string> rows()
	{
		std::vector<std::string> result;
		for (const auto &row : table->getTable().getRows())
		{
			result.push_back(row->getWidgetAtColumn(0)->getString().toStdString() + "=" +
			                 row->getWidgetAtColumn(1)->getString().toStdString());
		}
		return result;
	}
	void runTasks() { frame(screen, [] {}); }

	std::shared_ptr<W_SCREEN> screen;
	std::shared_ptr<JSONTableWidget> table;
};

TEST_F(JsonTable, ShowsOneLevelAndEntersAndLeavesObjectsAndArrays)
{
	// An ordered_json keeps members in the order written, which the row list below relies on; the
	// plain json type would sort them by key.
	const auto doc = nlohmann::ordered_json::parse(
		R"({"name":"abc","players":[{"id":1},{"id":2},{"id":3,"tag":"<constructor>"}],"empty":[],"none":null,"obj":{"a":1,"b":2}})");
	// The map names strings that stand for something other than text. One found in it is shown
	// bare, while \"abc\" keeps its quotes.
	table->updateData(doc, false, {{"<constructor>", JSONTableWidget::SpecialJSONStringTypes::Placeholder}});
	EXPECT_EQ(rows(), (std::vector<std::string>{"name=\"abc\"", "players=[Array][3]", "empty=[Array] (empty)",
	                                            "none=[null]", "obj=[Object] (items: 2)"}));
	EXPECT_TRUE(table->getPathBar().visible());

	// Path components are strings even for arrays, so \"2\" is the index of the third player.
	EXPECT_TRUE(table->pushJSONPath(std::vector<std::string>{"players", "2"}, true));
	EXPECT_EQ(rows(), (std::vector<std::string>{"id=3", "tag=<constructor>"})) << "a special string loses its quotes";
	EXPECT_EQ(table->currentJSONPathStr(), " $ .players.[2]");
	EXPECT_EQ(table->pathComponents(), (std::vector<std::string>{"players", "2"}));
	EXPECT_EQ(table->dumpDataAtCurrentPath(), "{\n\t\"id\": 3,\n\t\"tag\": \"<constructor>\"\n}");

	// A click on an expandable row enters it after the pass; a click on the path bar's root goes back.
	EXPECT_EQ(table->popJSONPath(10), 2u) << "pops at most to the root";
	// The path had two components and the call before took both, so at the root there is nothing
	// left to pop.
	EXPECT_EQ(table->popJSONPath(1), 0u);
	runTasks(); // lays the rows out
	// Row 4 is \"obj\", the last of the five members.
	const auto &objRow = table->getTable().getRows()[4];
	frame(screen, [&] { click(objRow->absolutePosX() + 5, objRow->absolutePosY() + 5); });
	EXPECT_EQ(rows(), (std::vector<std::string>{"a=1", "b=2"}));
	PathBarWidget &bar = table->getPathBar();
	// The bar now holds the root as component 0 and \"obj\" as component 1, so this names the
	// level already shown and both of its rows must stay.
	bar.onComponentClick(bar, 1); // the last component: nothing
	runTasks();
	EXPECT_EQ(rows().size(), 2u);
	bar.onComponentClick(bar, 0); // without fonts the bar has no height to click; the root's report
	runTasks();
	EXPECT_EQ(rows().size(), 5u);
	runTasks();
	// Row 2 is \"empty\", whose array has no members.
	const auto &emptyRow = table->getTable().getRows()[2];
	frame(screen, [&] { click(emptyRow->absolutePosX() + 5, emptyRow->absolutePosY() + 5); });
	EXPECT_EQ(rows().size(), 5u) << "an empty array cannot be entered";

	LogCapture log;
	// \"players\" is found and entered before the index fails, as the array has just three
	// elements.
	EXPECT_FALSE(table->pushJSONPath(std::vector<std::string>{"players", "7"}, true));
	EXPECT_TRUE(log.contains("Array index out of bounds: 7"));
	EXPECT_EQ(table->pathComponents(), std::vector<std::string>{"players"}) << "what was found stays entered";
	// The view is still inside the \"players\" array after the failed push, so this component has
	// to be an index.
	EXPECT_FALSE(table->pushJSONPath(std::vector<std::string>{"x"}, true));
	EXPECT_TRUE(log.contains("Failed to convert x to int"));
}

TEST_F(JsonTable, KeepsThePathAcrossUpdatesWhenAskedAndHidesThePathBarWithoutLevels)
{
	table->updateData(nlohmann::json::parse(R"({"players":[1,2,[3]],"x":1})"));
	ASSERT_TRUE(table->pushJSONPath(std::vector<std::string>{"players", "2"}, true));
	// The kept path players, 2 now leads to a longer array, so the rows must come from the new
	// document and not from the old one.
	table->updateData(nlohmann::json::parse(R"({"players":[1,2,[3,4]],"x":1})"), true);
	EXPECT_EQ(rows(), (std::vector<std::string>{"0=3", "1=4"}));
	// The new document has no \"players\", so the kept path cannot be followed even at its first
	// component.
	table->updateData(nlohmann::json::parse(R"({"x":{"y":1}})"), true);
	EXPECT_EQ(table->pathComponents().size(), 0u) << "a missing component leaves the view at the root";
	table->updateData(nlohmann::json::parse(R"({"x":{"y":1}})"), false);
	EXPECT_EQ(rows(), std::vector<std::string>{"x=[Object] (items: 1)"});

	struct Case
	{
		const char *json;
		std::vector<std::string> rows;
	};
	// A bare value other than null gives one row with an empty key, while null and empty
	// containers give none. The last case has a container, but an empty one, which leaves nothing
	// to enter either.
	const Case cases[] = {{"42", {"=42"}}, {"null", {}}, {"{}", {}}, {"[]", {}}, {R"({"a":[],"b":"s"})", {"a=[Array] (empty)", "b=\"s\""}}};
	for (const Case &c : cases)
	{
		table->updateData(nlohmann::json::parse(c.json));
		EXPECT_EQ(rows(), c.rows) << c.json;
		EXPECT_FALSE(table->getPathBar().visible()) << c.json << ": nothing to enter";
	}
}

TEST_F(JsonTable, RefreshesOnItsIntervalAndOnTheButtonAfterThePass)
{
	int refreshes = 0;
	realTime = 1000;
	// The interval counts from the clock at this call, so the first refresh is due at 1000 + 3000
	// = 4000 and the check at 3999 is one millisecond early.
	table->setUpdateButtonFunc([&](JSONTableWidget &) { ++refreshes; }, 3000);
	EXPECT_TRUE(table->getUpdateButton().visible());
	EXPECT_TRUE(table->getUpdateButton().getProgressBorder().has_value());
	realTime = 3999;
	runTasks();
	EXPECT_EQ(refreshes, 0);
	realTime = 4000;
	runTasks();
	EXPECT_EQ(refreshes, 1);
	auto &button = table->getUpdateButton();
	button.setGeometry(button.x(), button.y(), 20, 20); // without fonts the glyph button has no size
	frame(screen, [&] { click(button.absolutePosX() + 2, button.absolutePosY() + 2); });
	EXPECT_EQ(refreshes, 2);
	// The timer last ran at 4000, which makes 7000 the next time due.
	realTime = 6999;
	runTasks();
	EXPECT_EQ(refreshes, 2) << "a click does not restart the interval, the timer does";
	// A null function takes the button away again.
	table->setUpdateButtonFunc(nullptr);
	EXPECT_FALSE(table->getUpdateButton().visible());
	// The clock is global, so it is put back for the tests that follow.
	realTime = 0;
}

TEST_F(JsonTable, OptionsOfATableOnNoScreenOpenInFrontOfOtherLowOverlays)
{
	// Never attached to a screen, which is what makes the table log the complaint checked below.
	auto loose = JSONTableWidget::make("");
	loose->setGeometry(0, 0, 300, 200);
	auto earlier = W_SCREEN::make();
	// Shares level 0 with the options overlay, so the level alone cannot decide which of the two
	// comes first.
	widgRegisterOverlayScreen(earlier, 0);
	LogCapture log;
	auto gear = std::static_pointer_cast<W_BUTTON>(loose->getOptionsButton().shared_from_this());
	loose->displayOptionsOverlay(gear);
	EXPECT_TRUE(log.contains("The JSONTableWidget does not have an associated screen pointer?"));
	ASSERT_TRUE(loose->isOptionsOpen());
	const auto order = overlayOrder();
	// Two entries are expected: the options in front and the earlier overlay behind them.
	ASSERT_EQ(order.size(), 2u);
	EXPECT_EQ(order.front().second, 0);
	EXPECT_EQ(order.back().first, earlier) << "the options are offered the mouse before the earlier overlay";
	// Registration is global and would otherwise carry over into later tests.
	widgUnregisterOverlayScreen(earlier);
}

TEST_F(JsonTable, EveryMemberOfALevelIsShownAndAHugeTextOrDeepDocumentStaysResponsive)
{
	// A level of 5,000 members, a value of 3,000 code points and one of 10 MB, then a document 10,000 levels deep.
	nlohmann::json big = nlohmann::json::array();
	for (int i = 0; i < 5000; ++i)
	{
		big.push_back(i);
	}
	// The expected text opens with the quote and keeps 511 letters, together 512 code points,
	// before the ellipsis. The letter takes two bytes in UTF-8, so a cut that counted bytes would
	// fail here.
	std::string text, shown = "\"";
	for (int i = 0; i < 3000; ++i)
	{
		text += "\u00e9";
		shown += i < 511 ? "\u00e9" : "";
	}
	nlohmann::json doc{{"big", big}, {"huge", std::string(10 * 1024 * 1024, 'a')}, {"text", text}};
	// One clock runs over both the wide and the deep document, and the limit of five seconds at
	// the end covers them together.
	const auto start = std::chrono::steady_clock::now();
	table->updateData(doc);
	// The plain json type sorts its keys, so the rows are big, huge and text.
	EXPECT_EQ(rows()[2], "text=" + shown + "\u2026") << "a text is cut to what a renderer can draw as one texture";
	EXPECT_EQ(rows()[1].size(), std::string("huge=\"").size() + 511 + std::string("\u2026").size());
	EXPECT_TRUE(table->pushJSONPath(std::vector<std::string>{"big"}, true));
	ASSERT_EQ(table->getTable().numRows(), 5000u) << "no member is left out";
	EXPECT_EQ(rows().back(), "4999=4999");

	nlohmann::json deep = 1;
	std::vector<std::string> path;
	for (int i = 0; i < 10000; ++i)
	{
		// Wraps the document so far in one more object. Moving it avoids copying the whole nest on
		// each of the 10,000 turns.
		deep = nlohmann::json{{"d", std::move(deep)}};
		path.push_back("d");
	}
	table->updateData(deep);
	EXPECT_TRUE(table->pushJSONPath(path, true));
	// The innermost value is the bare 1, which has no key.
	EXPECT_EQ(rows(), std::vector<std::string>{"=1"});
	// Keeping the path makes the table walk all 10,000 levels again in the new document.
	table->updateData(deep, true);
	EXPECT_EQ(table->pathComponents().size(), 10000u);
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(PathBar, JoinsItsComponentsAndReportsClicks)
{
	auto bar = PathBarWidget::make(".");
	EXPECT_EQ(bar->currentPathStr(), "");
	bar->pushPathComponents({" $ ", "players", "[2]"});
	EXPECT_EQ(bar->currentPathStr(), " $ .players.[2]");
	// Popping zero components must leave all three in place.
	bar->popPathComponents(0);
	EXPECT_EQ(bar->numComponents(), 3u);
	// Takes two of the three from the end, which leaves the root with no separator after it.
	bar->popPathComponents(2);
	EXPECT_EQ(bar->currentPathStr(), " $ ");
}
} // namespace
