// Container and layout widgets: alignment and clip-rect viewports, the grid allocator, margin and resize wrappers,
// paged lists with their tabs, and choosers. Headless; the mouse goes through the input state.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "lib/widget/alignment.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/gridlayout.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/multibutton.h"
#include "lib/widget/popover.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/wrappers.h"
#include "tests/widget/widget_fixture.h"

namespace
{
// A widget of a fixed ideal size (the base's ideal size is the size it first had).
std::shared_ptr<WIDGET> sized(int w, int h)
{
	auto widget = std::make_shared<WIDGET>();
	widget->setGeometry(0, 0, w, h);
	return widget;
}

std::shared_ptr<W_BUTTON> makeButton(int w, int h)
{
	auto b = std::make_shared<W_BUTTON>();
	b->setGeometry(0, 0, w, h);
	return b;
}

TEST(AlignmentWidget, PlacesItsChildByModeAndAlignment)
{
	struct Case
	{
		Alignment alignment;
		int W, H, idealW, idealH;
		VxRect expected;
	};
	// In the first case Fit scales 50 by 50 by min(200 / 50, 100 / 50) = 2 to 100 by 100 and
	// centres it from x = 50. Shrink cuts just the side that is too long: 300 becomes 100 while
	// the height stays 10 and sits at the bottom, 30 to 40. An odd remainder rounds down, (17 -
	// 10) / 2 = 3. An ideal width of 0 cannot be scaled to fit and gives an empty rectangle.
	const Case cases[] = {
		{{Alignment::Top, Alignment::Middle, Alignment::Fit}, 200, 100, 50, 50, {50, 0, 150, 100}},
		{{Alignment::Bottom, Alignment::Right, Alignment::Shrink}, 100, 40, 300, 10, {0, 30, 100, 40}},
		{{Alignment::Center, Alignment::Middle, Alignment::Shrink}, 17, 10, 10, 10, {3, 0, 13, 10}},
		{{Alignment::Top, Alignment::Left, Alignment::Fit}, 100, 100, 0, 10, {0, 0, 0, 0}},
	};
	for (const Case &c : cases)
	{
		auto child = sized(c.idealW, c.idealH);
		auto wrapper = c.alignment.wrap(child);
		wrapper->setGeometry(0, 0, c.W, c.H);
		EXPECT_EQ(child->geometry(), c.expected) << c.W << "x" << c.H << " around " << c.idealW << "x" << c.idealH;
		// The wrapper passes on its child's wish, whatever size it was given itself.
		EXPECT_EQ(wrapper->idealWidth(), c.idealW);
	}
	auto empty = std::make_shared<AlignmentWidget>(Alignment{});
	empty->setGeometry(0, 0, 30, 20);
	EXPECT_EQ(empty->idealWidth(), 30) << "without a child: the base's ideal size";
}

TEST(ClipRectWidget, TellsWhichChildrenAreWhollyVisible)
{
	auto clip = std::make_shared<ClipRectWidget>();
	clip->setGeometry(0, 0, 100, 50);
	auto child = sized(20, 20);
	child->setGeometry(VxRect{0, 100, 20, 120});
	clip->attach(child);
	// The child fills content rows 100 to 120 and the view shows 50 rows from the offset. At 71 it
	// shows 71 to 121 and holds the child; at 69 it ends at 119 and cuts the last row, and at 101
	// it begins one row too late. At 100 the child sits exactly at the top edge.
	const std::pair<uint16_t, bool> cases[] = {{71, true}, {69, false}, {101, false}, {100, true}};
	for (const auto &[offset, visible] : cases)
	{
		clip->setTopOffset(offset);
		EXPECT_EQ(clip->isChildVisible(child), visible) << "top offset " << offset;
	}
	EXPECT_FALSE(clip->setTopOffset(100)) << "the same offset again changes nothing";
	// The return value tells whether the offset moved, so a caller can skip work when it did not.
	EXPECT_TRUE(clip->setTopOffset(0));

	LogCapture log;
	// A widget that was never attached is answered with false and a log entry.
	EXPECT_FALSE(clip->isChildVisible(sized(5, 5)));
	EXPECT_TRUE(log.contains("Not a child of this widget?"));
}

// Adds nothing to the input fixture; it gives the tests here that need a mouse or keyboard a suite
// of their own.
class Layouts : public WidgetInputFixture
{
};

TEST_F(Layouts, TheMouseReachesClipRectChildrenInContentCoordinatesAndPassesThroughWrappers)
{
	auto screen = W_SCREEN::make();
	auto clip = std::make_shared<ClipRectWidget>();
	clip->setGeometry(100, 100, 200, 100);
	screen->psForm->attach(clip);
	auto inside = makeButton(50, 20);
	inside->setGeometry(0, 200, 50, 20); // content rows 200..220
	clip->attach(inside);
	int clicks = 0;
	inside->addOnClickHandler([&](W_BUTTON &) { ++clicks; });
	// Brings content row 200 to the top of the view, which lies at y = 100 on the screen.
	clip->setTopOffset(200);
	frame(screen, [&] { click(110, 110); }); // widget-relative (10, 10): content (10, 210)
	EXPECT_EQ(clicks, 1);
	clip->setTopOffset(0);
	frame(screen, [&] { click(110, 110); });
	EXPECT_EQ(clicks, 1) << "scrolled away, the button is not under the mouse";

	// A press on a margin goes to whatever lies under the wrapper; one on the child reaches the child.
	auto below = makeButton(300, 300);
	int belowClicks = 0;
	below->addOnClickHandler([&](W_BUTTON &) { ++belowClicks; });
	// Placed at the back, so the two wrappers attached next lie in front of it and would stop a
	// press if they took the mouse themselves.
	screen->psForm->attach(below, WIDGET::ChildZPos::Back);
	auto wrapped = makeButton(10, 10);
	int wrappedClicks = 0;
	wrapped->addOnClickHandler([&](W_BUTTON &) { ++wrappedClicks; });
	// Margins of 20 in a 100 by 60 wrapper leave the button 20 to 80 across and 20 to 40 down. The
	// click at (5, 5) lands on the margin and the one at (30, 30) on the button.
	auto margin = Margin{20, 20, 20, 20}.wrap(wrapped);
	margin->setGeometry(0, 0, 100, 60);
	screen->psForm->attach(margin);
	auto centred = Alignment{Alignment::Center, Alignment::Middle, Alignment::Shrink}.wrap(sized(4, 4));
	// The 4 by 4 child sits at 23 to 27 in the middle of this 50 by 50 wrapper, so a click 10
	// pixels in from its corner misses it and falls through.
	centred->setGeometry(0, 200, 50, 50);
	screen->psForm->attach(centred);
	frame(screen, [&] { click(5, 5); });
	frame(screen, [&] { click(30, 30); });
	frame(screen, [&] { click(10, 210); });
	EXPECT_EQ(belowClicks, 2) << "the margin and the alignment wrapper are transparent";
	EXPECT_EQ(wrappedClicks, 1);
}

TEST(GridAllocator, GivesEveryItemItsIdealSizeWithASmallTotal)
{
	using grid_allocation::allocator;
	using grid_allocation::item;
	using grid_allocation::slot;
	// A slot is a first line and a number of lines spanned, and an item adds the size it wants.
	// The expected list holds one size for each track between neighbouring lines in use.
	struct Case
	{
		const char *what;
		std::vector<item> items;
		std::vector<int> base;
	};
	const Case cases[] = {
		{"two in one column", {item(slot(0, 1), 50), item(slot(0, 1), 80)}, {80}},
		{"a wide item over claimed tracks fills the empty one",
		 {item(slot(0, 3), 100), item(slot(0, 1), 30), item(slot(1, 1), 40)},
		 {30, 40, 30}},
		{"overlapping spans share the middle track", {item(slot(0, 2), 60), item(slot(1, 2), 60)}, {0, 60, 0}},
		{"duplicates merge, the larger wins", {item(slot(0, 1), 20), item(slot(0, 1), 70)}, {70}},
		{"starting at line 1", {item(slot(1, 1), 10)}, {10}},
		{"empty", {}, {}},
	};
	for (const Case &c : cases)
	{
		const allocator a(c.items);
		EXPECT_EQ(a.base_sizes(), c.base) << c.what;
	}

	// More room grows the expandable tracks by their weights; none expandable: all grow.
	const allocator mixed({item(slot(0, 1, false), 10), item(slot(1, 1), 10), item(slot(2, 2), 10)});
	// The sizes of 10 each leave 70 of the 100 spare. The first track is fixed, and the other two
	// share by spans 1 and 2: 70 / 3 rounds down to 23 and the last takes the remaining 47. That
	// puts the lines at 10, 10 + 33 = 43 and 43 + 57 = 100.
	const std::map<unsigned, int> grown{{0, 0}, {1, 10}, {2, 43}, {4, 100}}; // 70 spare: 23 and 47
	EXPECT_EQ(mixed.calculate_offsets(100), grown);
	const allocator fixed({item(slot(0, 1, false), 10), item(slot(1, 1, false), 30)});
	// With neither track expandable, the spare 80 - 40 = 40 is split evenly: 10 + 20 = 30 and 30 +
	// 20 = 50.
	EXPECT_EQ(fixed.calculate_offsets(80).at(2), 80);
	EXPECT_EQ(fixed.calculate_offsets(80).at(1), 30);
	// Less room shrinks every track by its size and ends exactly at the space available.
	const std::map<unsigned, int> shrunk{{0, 0}, {1, 5}, {2, 20}};
	// Half the room needed halves both tracks, 10 to 5 and 30 to 15, so the lines fall at 0, 5 and
	// 20.
	EXPECT_EQ(fixed.calculate_offsets(20), shrunk);
	EXPECT_TRUE(allocator({}).calculate_offsets(50).empty());
}

TEST(GridLayout, PlacesChildrenOnTheirTracks)
{
	auto grid = std::make_shared<GridLayout>();
	auto a = sized(50, 20), b = sized(80, 30), wide = sized(100, 10);
	// The first braces give the column and the second the row, with an optional span after the
	// start. The wide child covers both columns in the second row.
	grid->place({0}, {0}, a);
	grid->place({1}, {0}, b);
	grid->place({0, 2}, {1}, wide);
	// The columns want 50 and 80, and their sum of 130 already holds the wide child's 100. The
	// rows want 30, the taller of the first two children, and 10.
	EXPECT_EQ(grid->idealWidth(), 130);
	EXPECT_EQ(grid->idealHeight(), 40);
	grid->setGeometry(0, 0, 130, 40);
	grid->updateLayout();
	// A child fills its whole cell, so this one grows from 20 to the row's height of 30.
	EXPECT_EQ(a->geometry(), (VxRect{0, 0, 50, 30}));
	EXPECT_EQ(b->geometry(), (VxRect{50, 0, 130, 30}));
	EXPECT_EQ(wide->geometry(), (VxRect{0, 30, 130, 40}));
	// The snap offsets are the row lines, including the end of the last row.
	EXPECT_EQ(grid->getScrollSnapOffsets(), (std::vector<uint32_t>{0, 30, 40}));

	auto shifted = std::make_shared<GridLayout>();
	auto only = sized(10, 10);
	shifted->place({1}, {1}, only);
	shifted->setGeometry(0, 0, 10, 10);
	shifted->updateLayout();
	EXPECT_EQ(only->geometry(), (VxRect{0, 0, 10, 10})) << "the first used line starts at the edge";
	auto empty = std::make_shared<GridLayout>();
	EXPECT_EQ(empty->idealWidth(), 0);
	EXPECT_TRUE(empty->getColumnOffsets().empty());
}

TEST(Wrappers, MarginsAndSizeBounds)
{
	auto child = sized(60, 30);
	auto margin = Margin{5, 10, 5, 10}.wrap(child);
	// The left and right margins of 10 add 20 to the child's 60, and the 5 above and below add 10
	// to its 30.
	EXPECT_EQ(margin->idealWidth(), 80);
	EXPECT_EQ(margin->idealHeight(), 40);
	margin->setGeometry(0, 0, 100, 50);
	EXPECT_EQ(child->geometry(), (VxRect{10, 5, 90, 45}));
	// The margins alone need 20 by 10, more than the 15 by 8 given, so the child's size has to
	// stop at 0.
	margin->setGeometry(0, 0, 15, 8);
	EXPECT_EQ(child->width(), 0) << "never negative";
	EXPECT_EQ(child->height(), 0);

	struct Case
	{
		Resize resize;
		int expected;
	};
	// The first two bounds are the least and the greatest width, set against an ideal of 80. The
	// third case contradicts itself, and the maximum of 100 wins over the minimum of 120. An empty
	// Resize leaves the 80 alone.
	const Case cases[] = {{{120, {}, {}, {}}, 120}, {{{}, 60, {}, {}}, 60}, {{120, 100, {}, {}}, 100}, {{}, 80}};
	for (const Case &c : cases)
	{
		EXPECT_EQ(c.resize.wrap(sized(80, 10))->idealWidth(), c.expected);
	}
	auto lone = std::make_shared<ResizeWidget>(Resize{{}, 60, {}, {}});
	EXPECT_EQ(lone->idealWidth(), 0) << "without a child the maximum is not applied";
	auto inner = sized(10, 10);
	auto resized = Resize{}.wrap(inner);
	resized->setGeometry(5, 5, 40, 30);
	// A child's position is relative to its parent, so it starts at (0, 0) although the wrapper
	// sits at (5, 5).
	EXPECT_EQ(inner->geometry(), (VxRect{0, 0, 40, 30}));
}

TEST(ListWidget, SplitsChildrenIntoPagesInRowOrColumnOrder)
{
	for (const auto order : {ListWidget::RowOrder, ListWidget::ColumnOrder})
	{
		auto list = std::make_shared<ListWidget>();
		list->setOrder(order);
		list->setChildSize(20, 20);
		list->setChildSpacing(4, 4);
		// Cells of 20 with gaps of 4 fit (100 + 4) / 24 = 4 across and (60 + 4) / 24 = 2 down.
		// Eight fit on a page, so 17 children need three pages.
		list->setGeometry(0, 0, 100, 60);
		for (int i = 0; i < 17; ++i)
		{
			list->addWidgetToLayout(std::make_shared<WIDGET>());
		}
		EXPECT_EQ(list->pages(), 3u);
		// Index 9 is the second cell of the second page: one step right in row order, one step
		// down in column order. Its geometry is set even while its page is not shown.
		const VxRect expected = order == ListWidget::RowOrder ? VxRect{24, 0, 44, 20} : VxRect{0, 24, 20, 44};
		EXPECT_EQ(list->getWidgetAtIndex(9)->geometry(), expected);
		EXPECT_FALSE(list->getWidgetAtIndex(9)->visible());
		EXPECT_TRUE(list->getWidgetAtIndex(7)->visible());
	}

	auto list = std::make_shared<ListWidget>();
	list->setChildSize(20, 20);
	list->setGeometry(0, 0, 10, 10); // narrower than a cell: one a page
	// One list for both handlers, so that the order between the two kinds of report can be checked
	// as well.
	std::vector<std::string> calls;
	list->addOnCurrentPageChangedHandler([&](ListWidget &, size_t p) { calls.push_back("page " + std::to_string(p)); });
	list->addOnNumberOfPagesChangedHandler(
		[&](ListWidget &, size_t n) { calls.push_back("pages " + std::to_string(n)); });
	list->addWidgetToLayout(std::make_shared<WIDGET>());
	list->addWidgetToLayout(std::make_shared<WIDGET>());
	list->setCurrentPage(5);
	EXPECT_EQ(list->currentPage(), 1u) << "clamped to the last page";
	calls.clear();
	// Removing the only widget of the last page moves the view back to page 0. That is reported
	// before the new page count, so a handler of the count does not find the list on a page that
	// is gone.
	list->detach(list->getWidgetAtIndex(1));
	EXPECT_EQ(calls, (std::vector<std::string>{"page 0", "pages 1"}));
	EXPECT_TRUE(list->getWidgetAtIndex(0)->visible());
	LogCapture log;
	EXPECT_EQ(list->getWidgetAtIndex(4), nullptr);
	EXPECT_TRUE(log.contains("Invalid widget index: 4"));
}

TEST(TabSelectionWidget, ChoosesAStyleAndStepsThroughTabPages)
{
	auto tabs = TabSelectionWidget::make();
	tabs->setGeometry(0, 0, 100, 20);
	// Styles are tried in the order added. Three tabs of the first need 3 * 30 + 2 * 2 = 94 of the
	// 100 pixels, so it is chosen and the second tab starts at 30 + 2 = 32.
	TabSelectionStyle narrow, scrolling;
	narrow.tabSize = VxSize{30, 20};
	narrow.gap = 2;
	scrolling.tabSize = VxSize{10, 20};
	scrolling.scrollerSize = VxSize{8, 20};
	scrolling.gap = 2;
	tabs->addStyle(narrow);
	tabs->addStyle(scrolling);
	tabs->setNumberOfTabs(3);
	EXPECT_EQ(tabs->tabsPerPage(), 3u) << "three tabs fit the first style";
	EXPECT_EQ(tabs->buttons()[1]->x(), 32);
	EXPECT_FALSE(tabs->nextButton()->visible());

	// Twelve tabs would need 382 pixels in the first style and 142 in the second. Neither fits, so
	// the style with scroll buttons is used and the tabs are split over pages.
	tabs->setNumberOfTabs(12);
	// (2 + 100 - 2 * 10) / 12 = 6 tabs a page, after the scroll-left space.
	EXPECT_EQ(tabs->tabsPerPage(), 6u);
	EXPECT_EQ(tabs->buttons()[0]->x(), 10);
	EXPECT_TRUE(tabs->nextButton()->visible());
	// On the first page of tabs there is nothing to the left to scroll to.
	EXPECT_FALSE(tabs->prevButton()->visible());
	std::vector<size_t> changes;
	tabs->addOnTabChangedHandler([&](TabSelectionWidget &, size_t tab) { changes.push_back(tab); });
	tabs->setTab(5);
	tabs->setTab(5);
	tabs->setTab(40);
	// Three calls give two reports, since the second names the tab already chosen and 40 is
	// clamped to 11.
	EXPECT_EQ(changes, (std::vector<size_t>{5, 11})) << "the same tab again does nothing; past the end: the last";
	// The hover bit is masked out here and in later checks, because the lock alone marks the
	// chosen tab.
	EXPECT_EQ(tabs->buttons()[11]->getState() & ~unsigned(WBUT_HOVER), unsigned(WBUT_LOCK));
	// At six tabs a page, tab 11 is on the second page and tab 0 on the first, so choosing a tab
	// also turns the page of tabs.
	EXPECT_TRUE(tabs->buttons()[11]->visible());
	EXPECT_FALSE(tabs->buttons()[0]->visible());

	// A count of 0 is raised to 1, so there is still a current tab.
	tabs->setNumberOfTabs(0);
	EXPECT_EQ(tabs->numberOfTabs(), 1u);
	EXPECT_FALSE(tabs->buttons()[0]->visible()) << "a single tab is hidden";
}

TEST(TabSelectionWidget, TheScrollButtonsStepATabPageAndScrollingLeftFromTheFirstPageWrapsToTheLastTab)
{
	auto tabs = TabSelectionWidget::make();
	TabSelectionStyle scrolling;
	scrolling.tabSize = VxSize{10, 20};
	scrolling.scrollerSize = VxSize{8, 20};
	scrolling.gap = 2;
	tabs->addStyle(scrolling);
	tabs->setGeometry(0, 0, 66, 20); // (2 + 66 - 2 * 10) / 12 = 4 tabs a page
	tabs->setNumberOfTabs(12);
	ASSERT_EQ(tabs->tabsPerPage(), 4u);
	// Feeds a press and a release straight to the button, so the test needs no screen or mouse
	// position.
	const auto press = [](W_BUTTON &button)
	{
		button.clicked(nullptr, WKEY_PRIMARY);
		button.released(nullptr, WKEY_PRIMARY);
	};
	struct Case
	{
		size_t from;
		bool next;
		size_t to;
	};
	// The pages hold tabs 0 to 3, 4 to 7 and 8 to 11. Right goes to the first tab of the next
	// page, 5 to 8, or to the last tab when there is no next page, 9 to 11. Left goes to the last
	// tab of the page before, 5 to 3, and from the first page round to 11.
	for (const Case c : {Case{5, true, 8}, Case{5, false, 3}, Case{9, true, 11}, Case{2, false, 11}})
	{
		tabs->setTab(c.from);
		press(c.next ? *tabs->nextButton() : *tabs->prevButton());
		EXPECT_EQ(tabs->currentTabIndex(), c.to) << "from " << c.from << (c.next ? " right" : " left");
	}
}

TEST(ListTabWidget, ALinkWhoseSenderLostItsOwnerAssertsAndDoesNothing)
{
	auto listTabs = ListTabWidget::make();
	listTabs->setGeometry(VxRect{0, 0, 100, 60});
	// A copy of the pointer keeps the tabs alive once they are detached.
	const auto tabs = listTabs->tabs;
	listTabs->detach(tabs);
	// More than one tab is needed, or the setTab(2) below would be clamped to the current tab and
	// report nothing.
	tabs->setNumberOfTabs(3);
	LogCapture log;
	tabs->setTab(2);
	// The change handler still runs, but finds the sender without a parent and so has no list to
	// turn.
	EXPECT_TRUE(log.contains("pParent != nullptr"));
	EXPECT_TRUE(log.contains("pParent is nullptr"));
	EXPECT_EQ(listTabs->currentPage(), 0u);
}

TEST_F(Layouts, AListTabWidgetTurnsPagesFromItsTabsAndFollowsThePageCount)
{
	auto screen = W_SCREEN::make();
	auto listTabs = ListTabWidget::make();
	screen->psForm->attach(listTabs);
	// The tabs take 20 of the 60 pixels of height, leaving 40 for a single row of cells. Five
	// cells of 40 fit across 200, so 11 buttons fill three pages.
	listTabs->tabs->setHeight(20);
	listTabs->setChildSize(40, 40);
	listTabs->setChildSpacing(0, 0);
	listTabs->setGeometry(VxRect{0, 0, 200, 60});
	for (int i = 0; i < 11; ++i)
	{
		listTabs->addWidgetToLayout(makeButton(10, 10));
	}
	EXPECT_EQ(listTabs->pages(), 3u);
	EXPECT_EQ(listTabs->tabs->numberOfTabs(), 3u);
	const auto &third = listTabs->tabs->buttons()[2];
	frame(screen, [&] { click(third->absolutePosX() + 2, third->absolutePosY() + 2); });
	EXPECT_EQ(listTabs->currentPage(), 2u) << "a tab click turns the page";
	// The link works in both directions: a tab turns the page, and a page set from code moves the
	// tab.
	listTabs->setCurrentPage(0);
	EXPECT_EQ(listTabs->tabs->currentTabIndex(), 0u) << "a page change moves the tab";
}

TEST_F(Layouts, AChooserLocksItsCurrentValueAndReportsAChoice)
{
	auto screen = W_SCREEN::make();
	// The value 1 is current from the start, before the button that carries it has been added.
	auto chooser = std::make_shared<MultichoiceWidget>(1);
	screen->psForm->attach(chooser);
	chooser->setGeometry(0, 0, 300, 30);
	for (int value = 0; value < 3; ++value)
	{
		chooser->addButton(value, makeButton(40 + 10 * value, 20));
	}
	// Right-aligned with gap 3: the last ends at 297, the first starts at 141.
	EXPECT_EQ(chooser->getButtonByValue(2)->geometry().x1, 297);
	// The widths 40, 50 and 60 with two gaps of 3 take 156, and 297 - 156 = 141. The ideal width
	// adds a gap at both ends, 156 + 6 = 162.
	EXPECT_EQ(chooser->getButtonByValue(0)->x(), 141);
	EXPECT_EQ(chooser->idealWidth(), 162);
	chooser->setButtonAlignment(MultibuttonWidget::ButtonAlignmentCenter);
	EXPECT_EQ(chooser->getButtonByValue(2)->geometry().x1, 225);
	EXPECT_EQ(chooser->getButtonByValue(1)->getState() & ~unsigned(WBUT_HOVER), unsigned(WBUT_LOCK));

	std::vector<int> chosen;
	chooser->addOnChooseHandler([&](MultibuttonWidget &, int value) { chosen.push_back(value); });
	const auto &b2 = chooser->getButtonByValue(2);
	// The frame hands back the widgets reported during it, which is where the chooser itself is
	// looked for below.
	const auto &returned = frame(screen, [&] { click(b2->absolutePosX() + 5, 10); });
	EXPECT_EQ(chosen, std::vector<int>{2});
	EXPECT_EQ(chooser->getButtonByValue(2)->getState() & ~unsigned(WBUT_HOVER), unsigned(WBUT_LOCK));
	EXPECT_EQ(chooser->getButtonByValue(1)->getState() & ~unsigned(WBUT_HOVER), 0u);
	EXPECT_NE(std::find(returned.begin(), returned.end(), chooser), returned.end()) << "reported to the screen";
	chooser->choose(2);
	EXPECT_EQ(chosen.size(), 1u) << "the current value of a single-choice chooser is not chosen again";

	// This handler is asked about a user's click and can refuse it; a call to choose() goes past
	// it.
	chooser->setCanChooseHandler([](MultibuttonWidget &, int) { return false; });
	const auto &b0 = chooser->getButtonByValue(0);
	frame(screen, [&] { click(b0->absolutePosX() + 5, 10); });
	EXPECT_EQ(chooser->currentValue(), 2) << "vetoed";
	chooser->choose(0);
	EXPECT_EQ(chooser->currentValue(), 0) << "code is not vetoed";

	// Disabling leaves the current button locked, so the chosen value can still be told from the
	// rest.
	chooser->enable(false);
	EXPECT_EQ(chooser->getButtonByValue(0)->getState() & ~unsigned(WBUT_HOVER), unsigned(WBUT_LOCK));
	EXPECT_EQ(chooser->getButtonByValue(1)->getState() & ~unsigned(WBUT_HOVER), unsigned(WBUT_DISABLED));

	// The base class does not compare with the current value, so choosing 1 twice is reported
	// twice even though 1 was current already.
	auto multi = std::make_shared<MultibuttonWidget>(1);
	int handled = 0;
	multi->addOnChooseHandler([&](MultibuttonWidget &, int) { ++handled; });
	multi->choose(1);
	multi->choose(1);
	EXPECT_EQ(handled, 2) << "a plain chooser runs its handlers again";
}

TEST_F(Layouts, AMenuClosesWhenAClickStartsAndEndsOnAClosingItem)
{
	auto screen = W_SCREEN::make();
	auto anchor = makeButton(60, 20);
	anchor->setGeometry(10, 10, 60, 20);
	screen->psForm->attach(anchor);
	auto menu = PopoverMenuWidget::make();
	auto closing = makeButton(100, 20), staying = makeButton(100, 20);
	int closingClicks = 0;
	closing->addOnClickHandler([&](W_BUTTON &) { ++closingClicks; });
	// The flag says whether a click on the item closes the menu. It belongs to the menu's entry
	// and not to the button.
	menu->addMenuItem(closing, true);
	menu->addMenuItem(staying, false);
	// The menu is given its ideal size before it is opened, so that both items have room.
	menu->setGeometry(0, 0, menu->idealWidth(), menu->idealHeight());
	auto popover = menu->openMenu(anchor, PopoverWidget::Alignment::LeftAligned);
	frame(screen, [] {});
	ASSERT_TRUE(popover->isOpen());
	// The items are 20 high and stacked, so top + 10 is the middle of the closing one and top + 30
	// the middle of the staying one.
	const int left = popover->absolutePosX() + 10, top = popover->absolutePosY();
	// Press on one item, release on the other: nothing closes.
	frame(screen, [&] { press(left, top + 10); });
	frame(screen, [&] { release(left, top + 30); });
	EXPECT_TRUE(popover->isOpen());
	frame(screen, [&] { click(left, top + 30); });
	EXPECT_TRUE(popover->isOpen()) << "an item without the flag never closes the menu";
	// Two rules meet here: the menu closes on this key, while the button's click handler does not
	// run for it.
	frame(screen, [&] { click(left, top + 10, SDL_BUTTON_RIGHT); });
	EXPECT_TRUE(popover->isOpen() == false) << "the secondary key counts like the primary";
	EXPECT_EQ(closingClicks, 0) << "the button itself takes only the primary key";

	// A menu is built anew for every opening.
	menu = PopoverMenuWidget::make();
	closing = makeButton(100, 20);
	closing->addOnClickHandler([&](W_BUTTON &) { ++closingClicks; });
	menu->addMenuItem(closing, true);
	menu->setGeometry(0, 0, menu->idealWidth(), menu->idealHeight());
	auto again = menu->openMenu(anchor, PopoverWidget::Alignment::LeftAligned);
	frame(screen, [] {});
	frame(screen, [] {}); // without drawing, the list lays its items out in its run, after the mouse events
	ASSERT_TRUE(again->isOpen());
	// The position measured for the first menu still holds, as the anchor and the alignment are
	// the same.
	frame(screen, [&] { click(left, top + 10); });
	EXPECT_EQ(closingClicks, 1) << "the item's own handler runs before the menu closes";
	EXPECT_FALSE(again->isOpen());
	menu->closeMenu();
}
TEST_F(Layouts, ADisplayOnlyPopoverLetsTheMouseThroughAndClosesOnlyOnEscape)
{
	auto screen = W_SCREEN::make();
	auto anchor = makeButton(60, 20);
	anchor->setGeometry(10, 10, 60, 20);
	screen->psForm->attach(anchor);
	// A button under the popover and a button inside its content: both must be reachable only as the screen's.
	auto below = makeButton(200, 100);
	// Starts right under the anchor's bottom edge at y = 30, where the left-aligned popover opens
	// as well. The click at (40, 50) therefore lies over the popover, the button inside it and
	// this button at once.
	below->setGeometry(10, 30, 200, 100);
	screen->psForm->attach(below);
	int belowClicks = 0;
	below->addOnClickHandler([&](W_BUTTON &) { ++belowClicks; });
	auto content = std::make_shared<WIDGET>();
	content->setGeometry(0, 0, 150, 60);
	auto inner = makeButton(150, 60);
	int innerClicks = 0;
	inner->addOnClickHandler([&](W_BUTTON &) { ++innerClicks; });
	content->attach(inner);
	int closed = 0;
	// The last argument runs when the popover closes, and the count at the end shows that it ran
	// just once.
	auto popover = PopoverWidget::makePopover(anchor, content, PopoverWidget::Style::NonInteractive,
	                                          PopoverWidget::Alignment::LeftAligned, 0, 0, [&] { ++closed; });
	frame(screen, [] {});
	ASSERT_TRUE(popover->isOpen());
	frame(screen, [&] { click(40, 50); });
	EXPECT_EQ(belowClicks, 1) << "a press on the popover reaches the screen below";
	EXPECT_EQ(innerClicks, 0) << "nothing inside a display-only popover takes the mouse";
	EXPECT_TRUE(popover->isOpen());
	// This point lies outside the popover, the anchor and the button below it.
	frame(screen, [&] { click(400, 400); });
	EXPECT_TRUE(popover->isOpen()) << "a press outside does not close it";
	frame(screen, [&] { tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); });
	frame(screen, [] {});
	EXPECT_FALSE(popover->isOpen());
	EXPECT_EQ(closed, 1);
}

TEST_F(Layouts, APopoverWhoseParentHasNoScreenStillOpensInFrontOfOtherLowOverlays)
{
	auto screen = W_SCREEN::make();
	auto anchor = makeButton(60, 20); // on no screen
	auto earlier = W_SCREEN::make();
	// Registered first and at the same level as the popover's overlay, so what is tested is the
	// order within one level.
	widgRegisterOverlayScreen(earlier, 0);
	auto content = makeButton(100, 40);
	LogCapture log;
	auto popover = PopoverWidget::makePopover(anchor, content, PopoverWidget::Style::Interactive,
	                                          PopoverWidget::Alignment::LeftAligned, 0, 0, [] {});
	frame(screen, [] {});
	EXPECT_TRUE(log.contains("The parent does not have an associated screen pointer?"));
	ASSERT_TRUE(popover->isOpen());
	// The list runs from front to back, and the overlay opened later stands before the earlier
	// one.
	const auto order = overlayOrder();
	ASSERT_EQ(order.size(), 2u);
	EXPECT_EQ(order.back().first, earlier) << "the popover's overlay is offered the mouse first";
	// The overlay list is shared by all tests, so both this screen and the popover are taken out
	// of it before the test ends.
	widgUnregisterOverlayScreen(earlier);
	popover->close();
	frame(screen, [] {});
}
TEST_F(Layouts, ADisabledDropdownStillOpensOnAClickAndAListWithoutAScreenOpensInFrontOfOtherLowOverlays)
{
	auto screen = W_SCREEN::make();
	auto dropdown = std::make_shared<DropdownWidget>();
	dropdown->setGeometry(20, 20, 100, 20);
	screen->psForm->attach(dropdown);
	dropdown->addItem(makeButton(100, 20));
	dropdown->addItem(makeButton(100, 20));
	dropdown->setSelectedIndex(0);
	dropdown->setDisabled(true);
	// The dropdown covers 20 to 120 across and 20 to 40 down, so the click lands in its middle.
	frame(screen, [&] { click(50, 30); });
	EXPECT_TRUE(dropdown->isOpen()) << "the disabled flag is the owner's to show; the dropdown still opens";
	dropdown->close();
	// Lets a frame pass after closing, so the first list is gone before the overlays are counted.
	frame(screen, [] {});
	ASSERT_FALSE(dropdown->isOpen());

	auto loose = std::make_shared<DropdownWidget>(); // on no screen
	loose->setGeometry(0, 0, 100, 20);
	loose->addItem(makeButton(100, 20));
	auto earlier = W_SCREEN::make();
	widgRegisterOverlayScreen(earlier, 0);
	// Opened from code, since a dropdown on no screen cannot be clicked.
	loose->open();
	frame(screen, [] {});
	ASSERT_TRUE(loose->isOpen());
	const auto order = overlayOrder();
	ASSERT_EQ(order.size(), 2u);
	EXPECT_EQ(order.front().second, 0);
	EXPECT_EQ(order.back().first, earlier) << "the list is offered the mouse before the earlier overlay";
	widgUnregisterOverlayScreen(earlier);
	loose->close();
	frame(screen, [] {});
}

TEST_F(Layouts, ADropdownsIdealHeightIsItsTallestItemsWhateverHeightItWasGivenAndItsListPaddingFollowsTheStyle)
{
	auto dropdown = std::make_shared<DropdownWidget>(); // in place: every row takes the dropdown's height
	for (int h : {14, 20})
	{
		auto item = sized(80, h);
		item->idealHeight(); // the base widget's ideal height is the first height it is asked with
		dropdown->addItem(item);
	}
	// In place, the rows take on this height of 40. The ideal must still come from the items,
	// max(14, 20) = 20, or a dropdown once made tall would go on asking for that height.
	dropdown->setGeometry(0, 0, 100, 40);
	EXPECT_EQ(dropdown->idealHeight(), 20) << "a layout that once gave it a taller row does not get that back";
	// The same must hold when the height given is smaller than the tallest item.
	dropdown->setGeometry(0, 0, 100, 10);
	EXPECT_EQ(dropdown->idealHeight(), 20);

	// In the default style the list has no padding above it; below the dropdown it gets 5 pixels
	// at the top and the bottom and none at the sides.
	EXPECT_EQ(dropdown->getDropdownMenuOuterPadding().top, 0u);
	dropdown->setStyle(DropdownWidget::Below);
	const Padding below = dropdown->getDropdownMenuOuterPadding();
	EXPECT_EQ(std::vector<uint32_t>({below.top, below.right, below.bottom, below.left}),
	          std::vector<uint32_t>({5, 0, 5, 0}));
	EXPECT_EQ(std::make_shared<DropdownWidget>()->idealHeight(), 0) << "no items";
}

TEST_F(Layouts, TheWheelScrollsTheListUnderTheMouseTwentyPixelsAStep)
{
	auto screen = W_SCREEN::make();
	auto list = ScrollableListWidget::make();
	list->setGeometry(10, 10, 200, 100);
	screen->psForm->attach(list);
	auto other = ScrollableListWidget::make();
	other->setGeometry(300, 10, 200, 100);
	screen->psForm->attach(other);
	// Ten items of 20 make 200 pixels of content in a view of 100, so the scroll position can go
	// from 0 to 100.
	for (const auto &l : {list, other})
	{
		for (int i = 0; i < 10; ++i)
		{
			l->addItem(makeButton(100, 20)); // over an item: still the list's wheel
		}
	}
	// The lists lay out their items in a frame, and the wheel has nothing to scroll before that.
	frame(screen, [] {});
	// A negative step scrolls down, and two steps of 20 give 40. The other list starts at x = 300,
	// well away from the mouse.
	frame(screen, [&] { wheel(50, 50, -2); });
	EXPECT_EQ(list->getScrollPosition(), 40u);
	EXPECT_EQ(other->getScrollPosition(), 0u) << "only the list under the mouse scrolls";
	frame(screen, [&] { wheel(50, 50, 10); });
	EXPECT_EQ(list->getScrollPosition(), 0u) << "clamped at the top";
	// Ten steps would reach 200, but the content ends at 100.
	frame(screen, [&] { wheel(50, 50, -10); });
	EXPECT_EQ(list->getScrollPosition(), 100u) << "clamped at the end";
}
} // namespace
