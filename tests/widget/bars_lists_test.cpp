// Bar graphs (values by id, percentages, the boxes of each style and where the text goes) and the scrollable
// list's snapping of the view to its items' snap points.
#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/slider.h"
#include "lib/widget/widget_local.h"

namespace
{
using widget_local::BarGraphBox;

// The fixed id 7 is what the setters by id look up, and the layout cases depend on the rectangle
// of 100 x 30 at (10, 20). The sizes are percentages, not pixels.
W_BARINIT barInit(uint32_t style, int32_t orientation, uint16_t size, uint16_t minorSize = 0)
{
	W_BARINIT init;
	init.id = 7;
	init.style = style;
	init.orientation = orientation;
	init.x = 10;
	init.y = 20;
	init.width = 100;
	init.height = 30;
	init.size = size;
	init.minorSize = minorSize;
	return init;
}

TEST(BarGraph, ValuesSetByIdBecomePercentagesOfTheRangeOnTheNextRun)
{
	auto screen = W_SCREEN::make();
	const W_BARINIT init = barInit(WBAR_WITH_MINOR, BAR_GROW_RIGHT, 0);
	W_BARGRAPH *bar = widgAddBarGraph(screen, &init);
	ASSERT_NE(bar, nullptr);
	struct Case
	{
		uint16_t range, value, minor;
		// Expected percentages, worked out as value * 100 / range and capped at 100: 50 of 200
		// gives 25.
		uint16_t major, minorPercent;
	};
	const Case cases[] = {
	    {200, 50, 100, 25, 50},    // plain percentages
	    {200, 500, 900, 100, 100}, // above the range: full bars
	    {0, 30, 30, 0, 100},       // range 0: an empty major bar, a minor one capped at 100
	    {3, 2, 1, 66, 33},         // rounded down
	};
	for (const Case &c : cases)
	{
		widgSetBarGraphRange(screen, 7, c.range);
		widgSetBarGraphValue(screen, 7, c.value);
		widgSetBarGraphMinorValue(screen, 7, c.minor);
		// The setters mark the bar as changed; run then works out the percentages and clears the
		// mark.
		EXPECT_TRUE(bar->valueChanged);
		bar->run(nullptr);
		EXPECT_EQ(bar->majorSize, c.major) << c.range << " " << c.value;
		EXPECT_EQ(bar->minorSize, c.minorPercent) << c.range << " " << c.minor;
		EXPECT_FALSE(bar->valueChanged);
	}

	LogCapture log;
	widgSetBarGraphValue(screen, 99, 1);
	EXPECT_TRUE(log.contains("Could not find widget from ID"));
	// Id 8 exists but belongs to a label, so it reaches the type check, whereas id 99 fails at the
	// lookup.
	W_LABINIT label;
	label.id = 8;
	widgAddLabel(screen, &label);
	widgSetBarGraphValue(screen, 8, 1);
	EXPECT_TRUE(log.contains("Wrong widget type"));
	// The flag was cleared by the last run, so it would show if either failed call had touched bar
	// 7.
	EXPECT_FALSE(bar->valueChanged) << "nothing changed";
}

TEST(BarGraph, ABadInitRecordIsReportedAndBuiltAsGiven)
{
	LogCapture log;
	// 120 lies above the percentage range; it is reported but kept unclamped, as the check on
	// majorSize shows.
	const W_BARINIT tooBig = barInit(0, BAR_GROW_RIGHT, 120);
	W_BARGRAPH bar(&tooBig);
	EXPECT_TRUE(log.contains("Bar size out of range"));
	EXPECT_EQ(bar.majorSize, 120);
	const W_BARINIT unknownStyle = barInit(0x10, BAR_GROW_RIGHT, 10);
	W_BARGRAPH other(&unknownStyle);
	EXPECT_TRUE(log.contains("Unknown bar graph style"));
}

TEST(BarGraph, EachStyleAndOrientationDrawsItsBoxesAndPlacesItsText)
{
	// The bar is 100 x 30 at (10, 20), drawn at offset (5, 5): x0 15, y0 25, x1 115, y1 55.
	struct Case
	{
		const char *what;
		uint32_t style;
		int32_t orientation;
		// Percentages of the bar's length, which is its width for left and right and its height
		// for up and down.
		uint16_t size, minor;
		// Listed in drawing order: with two bars the minor one comes first, and the major one is
		// drawn over it where they overlap.
		std::vector<std::pair<BarGraphBox::Kind, VxRect>> boxes;
		int32_t textLeft, textRight, baseline;
	};
	// Plain right at 40% fills 40 of 100 pixels, 15 to 55; plain up at 50% fills 15 of 30, 40 to
	// 55. In the double style each bar takes two thirds of the thickness, 20 of 30 or 66 of 100,
	// and the text follows the major bar. A trough starts one pixel past the filled end, so 40%
	// fills to 55 and the trough begins at 56; at 0% it still begins at 16. Leftwards at 25%, the
	// text bounds 90 and 89 meet at the boundary between the two boxes.
	const Case cases[] = {
	    {"plain right", 0, BAR_GROW_RIGHT, 40, 0, {{BarGraphBox::Bevelled, {15, 25, 55, 55}}}, 15, 55, 55},
	    {"plain up", 0, BAR_GROW_UP, 50, 0, {{BarGraphBox::Bevelled, {15, 40, 115, 55}}}, 15, 115, 55},
	    {"double left",
	     WBAR_WITH_MINOR,
	     BAR_GROW_LEFT,
	     30,
	     60,
	     {{BarGraphBox::Bevelled, {55, 35, 115, 55}}, {BarGraphBox::Bevelled, {85, 25, 115, 45}}},
	     85,
	     115,
	     45},
	    {"double down without a minor bar",
	     WBAR_WITH_MINOR,
	     BAR_GROW_DOWN,
	     50,
	     0,
	     {{BarGraphBox::Bevelled, {15, 25, 81, 40}}},
	     15,
	     81,
	     40},
	    {"trough right",
	     WBAR_WITH_TROUGH,
	     BAR_GROW_RIGHT,
	     40,
	     0,
	     {{BarGraphBox::Filled, {15, 25, 55, 55}}, {BarGraphBox::Trough, {56, 25, 115, 55}}},
	     15,
	     115,
	     55},
	    {"trough at 0% is only the trough",
	     WBAR_WITH_TROUGH,
	     BAR_GROW_RIGHT,
	     0,
	     0,
	     {{BarGraphBox::Trough, {16, 25, 115, 55}}},
	     15,
	     115,
	     55},
	    {"trough at 100% is only the bar",
	     WBAR_WITH_TROUGH,
	     BAR_GROW_RIGHT,
	     100,
	     0,
	     {{BarGraphBox::Filled, {15, 25, 115, 55}}},
	     15,
	     115,
	     55},
	    {"trough left centres its text on the edge",
	     WBAR_WITH_TROUGH,
	     BAR_GROW_LEFT,
	     25,
	     0,
	     {{BarGraphBox::Filled, {90, 25, 115, 55}}, {BarGraphBox::Trough, {15, 25, 89, 55}}},
	     90,
	     89,
	     55},
	    {"trough up puts the baseline above the bar",
	     WBAR_WITH_TROUGH,
	     BAR_GROW_UP,
	     50,
	     0,
	     {{BarGraphBox::Filled, {15, 40, 115, 55}}, {BarGraphBox::Trough, {15, 25, 115, 39}}},
	     15,
	     115,
	     39},
	    {"the trough wins over the minor bar",
	     WBAR_WITH_TROUGH | WBAR_WITH_MINOR,
	     BAR_GROW_DOWN,
	     10,
	     90,
	     {{BarGraphBox::Filled, {15, 25, 115, 28}}, {BarGraphBox::Trough, {15, 29, 115, 55}}},
	     15,
	     115,
	     55},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		const W_BARINIT init = barInit(c.style, c.orientation, c.size, c.minor);
		W_BARGRAPH bar(&init);
		const auto layout = widget_local::barGraphLayout(bar, 5, 5);
		// Fatal on a mismatch because the loop below indexes the layout's boxes by the expected
		// count.
		ASSERT_EQ(layout.boxes.size(), c.boxes.size());
		for (size_t i = 0; i < c.boxes.size(); ++i)
		{
			EXPECT_EQ(layout.boxes[i].kind, c.boxes[i].first) << i;
			EXPECT_EQ(layout.boxes[i].rect, c.boxes[i].second) << i;
		}
		EXPECT_EQ(layout.textLeft, c.textLeft);
		EXPECT_EQ(layout.textRight, c.textRight);
		EXPECT_EQ(layout.textBaseline, c.baseline);
	}
}

// An item of a fixed height that announces the snap points it is given.
class SnapItem : public WIDGET
{
public:
	SnapItem(int h, std::optional<std::vector<uint32_t>> points) : h(h), points(std::move(points))
	{
		setGeometry(0, 0, 1, h); // the list stacks items at their own heights
	}
	int32_t idealHeight() override { return h; }
	// No value and an empty list differ: without a value the list snaps to the item's top, while
	// an empty list gives the item no snap point at all.
	std::optional<std::vector<uint32_t>> getScrollSnapOffsets() override { return points; }

private:
	int h;
	std::optional<std::vector<uint32_t>> points;
};

// The view is 200 wide and 100 high; the expected positions in the tests that use this helper are
// worked out from that height.
std::shared_ptr<ScrollableListWidget> listOf(const std::vector<std::shared_ptr<WIDGET>> &items)
{
	auto list = ScrollableListWidget::make();
	list->setGeometry(0, 0, 200, 100);
	for (const auto &item : items)
	{
		list->addItem(item);
	}
	return list;
}

TEST(ScrollableList, TheViewSnapsToTheFirstSnapPointAtOrBelowTheScrollPosition)
{
	std::vector<std::shared_ptr<WIDGET>> rows;
	for (int i = 0; i < 20; ++i)
	{
		rows.push_back(std::make_shared<SnapItem>(20, std::nullopt));
	}
	auto list = listOf(rows);
	struct Case
	{
		uint32_t position, offset;
	};
	// Twenty rows of 20 put a snap point at each multiple of 20. Position 21 therefore shows from
	// 40, and 299 from 300, which is also the last position: 400 less the view of 100.
	for (const Case c : {Case{21, 40}, Case{40, 40}, Case{0, 0}, Case{299, 300}})
	{
		list->setScrollPosition(c.position);
		EXPECT_EQ(list->getScrollPosition(), c.position) << "snapping never moves the position";
		EXPECT_EQ(list->getTopOffset(), c.offset) << c.position;
	}
	list->setScrollPosition(21);
	// Item 2 starts at 2 * 20 = 40 and the view has snapped to 40, so the difference is 0.
	EXPECT_EQ(list->getCurrentYPosOfItem(2), 0) << "item 2 lies at the top of the view";
	list->setSnapOffset(false);
	// With snapping off, the same position is shown as it stands instead of moving on to 40.
	list->setScrollPosition(21);
	EXPECT_EQ(list->getTopOffset(), 21u);

	list->clear();
	EXPECT_EQ(list->numItems(), 0u);
	EXPECT_EQ(list->getScrollPosition(), 0u);
	EXPECT_EQ(list->getTopOffset(), 0u);
}

TEST(ScrollableList, TheItemUnderAHeightIsFoundWithinTheViewAndABadIndexIsReported)
{
	// Rows of 20 with 5 between them, in a view of 100: scrolled to row 2, rows 2 to 5 show and row 6 starts at
	// the view's foot.
	std::vector<std::shared_ptr<WIDGET>> rows;
	for (int i = 0; i < 10; ++i)
	{
		rows.push_back(std::make_shared<SnapItem>(20, std::nullopt));
	}
	auto list = listOf(rows);
	list->setItemSpacing(5);
	// Each row takes 25 with its gap, so 50 is exactly the top of row 2 and snapping changes
	// nothing.
	list->setScrollPosition(50);
	struct Case
	{
		int y;
		std::optional<size_t> index;
	};
	// Heights count from the top of the view. 22 is content height 72, in the gap between row 2
	// (50 to 70) and row 3 (from 75); 80 is 130, inside row 5; 99 is 149, in the gap before row 6.
	// -1 and 101 lie outside the view.
	for (const Case c : {Case{0, 2}, Case{19, 2}, Case{22, std::nullopt}, Case{25, 3}, Case{80, 5},
	                     Case{99, std::nullopt}, Case{-1, std::nullopt}, Case{101, std::nullopt}})
	{
		EXPECT_EQ(list->getItemIdxAtYPos(c.y), c.index) << c.y;
		EXPECT_EQ(list->getItemAtYPos(c.y), c.index ? list->item(*c.index) : nullptr) << c.y;
	}
	EXPECT_EQ(list->getItemAtIdx(9), list->item(9));

	LogCapture log;
	EXPECT_EQ(list->getItemAtIdx(10), nullptr);
	EXPECT_TRUE(log.contains("itemNum out of bounds - number of items: 10"));
	// A bad index yields position 0, the same value as for the first item, so the log is what
	// tells them apart.
	EXPECT_EQ(list->getScrollPositionForItem(10), 0);
	EXPECT_TRUE(log.contains("Invalid itemNum: 10"));
}

TEST(ScrollableList, ItemsChooseTheirSnapPointsAndATallLastItemSendsTheViewHome)
{
	// Item 0: 100 high, snaps at 0 and 50; item 1: 100 high, snaps nowhere; item 2: 300 high (taller than the view).
	auto list = listOf({std::make_shared<SnapItem>(100, std::vector<uint32_t>{0, 50}),
	                    std::make_shared<SnapItem>(100, std::vector<uint32_t>{}),
	                    std::make_shared<SnapItem>(300, std::nullopt)});
	struct Case
	{
		uint32_t position, offset;
	};
	// The snap points are 0, 50 and 200, as item 1 offers none. Position 51 therefore skips item 1
	// and lands on 200. Past 200 there is no point left, so 201 shows the list from 0.
	for (const Case c : {Case{30, 50}, Case{50, 50}, Case{51, 200}, Case{150, 200}, Case{201, 0}})
	{
		list->setScrollPosition(c.position);
		EXPECT_EQ(list->getTopOffset(), c.offset) << c.position;
	}
	EXPECT_EQ(list->getScrollPositionForItem(0), 0);
	EXPECT_EQ(list->getScrollPositionForItem(1), 100) << "no snap points: its top";
	// The two items before it are 100 high each, which puts its top at 200.
	list->scrollToItem(2);
	EXPECT_EQ(list->getScrollPosition(), 200u);
	EXPECT_EQ(list->getTopOffset(), 200u);
}
TEST(ScrollableList, EnsuringAnItemIsVisibleScrollsJustFarEnoughAndOnlyWhenItIsNotWhollyShown)
{
	// Ten rows of 30 in a view of 100, snapping off so that the view stands exactly at the position.
	std::vector<std::shared_ptr<WIDGET>> rows;
	for (int i = 0; i < 10; ++i)
	{
		rows.push_back(std::make_shared<SnapItem>(30, std::nullopt));
	}
	auto list = listOf(rows);
	list->setSnapOffset(false);
	list->setScrollPosition(0);
	EXPECT_TRUE(list->isItemVisible(2));
	EXPECT_FALSE(list->isItemVisible(3)) << "rows 90 to 120 are cut by the view's bottom at 100";

	struct Case
	{
		uint32_t from;
		size_t item;
		uint32_t to;
	};
	// A row below the view is brought to its foot: row 3 ends at 120, so 120 - 100 = 20, and row 9
	// gives 300 - 100 = 200. A row above is brought to the top: row 2 starts at 60. Rows 5 (150 to
	// 180) and 6 (180 to 210) already fit in 150 to 250, so nothing moves.
	for (const Case c : {Case{0, 3, 20}, Case{0, 9, 200}, Case{150, 2, 60}, Case{150, 6, 150}, Case{150, 5, 150}})
	{
		list->setScrollPosition(c.from);
		list->scrollEnsureItemVisible(c.item);
		EXPECT_EQ(list->getScrollPosition(), c.to) << "item " << c.item << " from " << c.from;
		EXPECT_TRUE(list->isItemVisible(c.item));
	}

	// A hidden list does not scroll; an index past the end is reported and sends the view home.
	list->setScrollPosition(150);
	list->hide();
	list->scrollEnsureItemVisible(0);
	EXPECT_EQ(list->getScrollPosition(), 150u);
	// Shown again first, as a hidden list ignores the request and the bad index would have no
	// effect on the position.
	list->show();
	{
		const LogCapture log;
		list->scrollEnsureItemVisible(10);
		EXPECT_TRUE(log.contains("Invalid itemNum: 10"));
	}
	EXPECT_EQ(list->getScrollPosition(), 0u);
}

TEST(ScrollableList, TheScrollBarStepsByPixelsWithinItsEndsAndNotWhileDisabled)
{
	auto bar = ScrollBarWidget::make();
	bar->setGeometry(0, 0, 15, 100);
	bar->setViewSize(100);
	bar->setScrollableSize(300);
	// Moving back from 0 stops at 0 instead of wrapping the unsigned position.
	bar->incrementPosition(-20);
	EXPECT_EQ(bar->position(), 0u);
	bar->incrementPosition(150);
	EXPECT_EQ(bar->position(), 150u);
	bar->incrementPosition(500);
	EXPECT_EQ(bar->position(), 200u) << "the content less the view is the last position";
	// Disabling the slider also blocks movement by code: the step of -100 would otherwise lead to
	// 100.
	bar->slider().disable();
	bar->incrementPosition(-100);
	EXPECT_EQ(bar->position(), 200u);
}
TEST(ScrollableList, ItemsStackAtTheirOwnHeightsAndHiddenOnesTakeNoSpace)
{
	auto list = ScrollableListWidget::make();
	list->setGeometry(0, 0, 200, 100);
	// The width of 1 is a placeholder that makes it visible when the list stretches a row; the
	// height is what the list stacks by.
	const auto row = [](int h)
	{
		auto w = std::make_shared<WIDGET>();
		w->setGeometry(0, 0, 1, h);
		return w;
	};
	auto first = row(30), hidden = row(40), third = row(50);
	hidden->hide();
	for (const auto &w : {first, hidden, third})
	{
		list->addItem(w);
	}
	list->setItemSpacing(5);
	list->updateLayout();
	EXPECT_EQ(first->geometry(), (VxRect{0, 0, 200, 30})) << "fitting items span the full width";
	EXPECT_EQ(hidden->geometry(), (VxRect{0, 0, 1, 40})) << "a hidden item keeps its rectangle";
	// Its top is 30 + 5: the hidden row adds neither its 40 nor a second gap.
	EXPECT_EQ(third->geometry(), (VxRect{0, 35, 200, 85}));
	EXPECT_EQ(list->idealHeight(), 85);

	struct Case
	{
		const char *what;
		bool expand;
		uint32_t rightPadding;
		int itemWidth;
	};
	// The rows total 85 and fit the view, so no bar shows. Without expanding, its strip of 15 is
	// still kept free: 200 - 15 = 185. A right padding of 20 already covers that strip, so 180
	// remain and not 165. Expanding gives the items the full 200.
	for (const Case c : {Case{"no bar, not expanding", false, 0, 185}, Case{"bar strip in the padding", false, 20, 180},
	                     Case{"expanding", true, 0, 200}})
	{
		list->setExpandWhenScrollbarInvisible(c.expand);
		list->setPadding(Padding{0, c.rightPadding, 0, 0});
		list->updateLayout();
		EXPECT_EQ(first->width(), c.itemWidth) << c.what;
	}
	// The last case left expanding switched on, so the narrower items below come from the bar
	// being shown, not from that setting.
	list->setPadding(Padding{});
	list->addItem(row(20)); // 85 + 5 + 20 = 110 no longer fits 100
	list->updateLayout();
	EXPECT_EQ(first->width(), 185) << "with the bar shown items leave its strip free";
	EXPECT_EQ(list->getScrollbarWidth(), 15);
	// Positions past the end are cut back to 110 - 100 = 10.
	list->setScrollPosition(1000);
	EXPECT_EQ(list->getScrollPosition(), 10u) << "the last position is the items less the view";
}

TEST(ScrollableList, AListThatSticksToTheBottomFollowsNewItemsOnlyWhileAtTheEnd)
{
	auto list = ScrollableListWidget::make();
	list->setGeometry(0, 0, 200, 100);
	list->setStickToBottom(true);
	// The layout is updated after each addition, so whether the list follows is settled row by row
	// and not once for a batch.
	const auto add = [&]
	{
		auto w = std::make_shared<WIDGET>();
		w->setGeometry(0, 0, 1, 20);
		list->addItem(w);
		list->updateLayout();
	};
	for (int i = 0; i < 8; ++i)
	{
		add();
	}
	EXPECT_EQ(list->getScrollPosition(), 60u) << "8 rows of 20 in a view of 100";
	list->setScrollPosition(20);
	add();
	EXPECT_EQ(list->getScrollPosition(), 20u) << "scrolled up by the user: stays";
	// Nine rows of 20 make 180, so 80 is exactly the end, and the next row moves it to 200 - 100 =
	// 100.
	list->setScrollPosition(80);
	add();
	EXPECT_EQ(list->getScrollPosition(), 100u) << "back at the end: follows again";
	// Halving the view moves the end from 100 to 200 - 50 = 150. The position stays at 100, which
	// no longer counts as the end, so the next row does not pull the view along.
	list->setGeometry(0, 0, 200, 50);
	list->updateLayout();
	add();
	EXPECT_EQ(list->getScrollPosition(), 100u) << "made shorter, it stands above the new end and stops following";
}
} // namespace
