// Widgets in a real window: synthetic events through the window system's queue reach buttons, edit boxes (typing in
// Latin, right-to-left and CJK text, the caret keys, paste, Return) and sliders; a gallery frame is read back.
#include <gtest/gtest.h>

#include "lib/sdl/dialogs.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/editbox.h"
#include "lib/widget/popover.h"
#include "lib/widget/screen.h"
#include "lib/widget/slider.h"
#include "lib/widget/table.h"
#include "tests/widget/gallery.h"
#include "tests/widget/window_fixture.h"

namespace
{
class WidgetWindow : public WidgetWindowFixture
{
};

// First: a window opened after text input was used in an earlier window of the same process reads back black
// under the virtual X server.
TEST_F(WidgetWindow, TheGalleryFrameShowsEveryWidgetKind)
{
	auto screen = W_SCREEN::make();
	GalleryLayout layout = buildGallery(screen);
	frame(screen, [&] { move(layout.hoverX, layout.hoverY); }); // also opens the popover
	layout.items.push_back({"popover", layout.popoverRect});
	auto shot = readBack(screen, "gallery");
	ASSERT_NE(shot, nullptr);
	if (const char *keep = getenv("VX_KEEP_GALLERY"))
	{
		std::filesystem::copy_file(lastShotPath, keep, std::filesystem::copy_options::overwrite_existing);
	}
	const PIELIGHT background = BACKGROUND;
	const uint8_t *corner = pixelAt(*shot, 5, 5);
	ASSERT_TRUE(corner[0] == background.r && corner[1] == background.g && corner[2] == background.b)
	    << "the frame was drawn: " << int(corner[0]) << "," << int(corner[1]) << "," << int(corner[2]);
	for (const GalleryItem &item : layout.items)
	{
		// Something other than the background is drawn inside each widget's rectangle.
		const int drawn = drawnPixels(*shot, item.rect);
		EXPECT_GT(drawn, item.rect.width() * item.rect.height() / 20) << item.what;
	}
}
TEST_F(WidgetWindow, AButtonClicksOncePerClickAndNotWhenPressedOutside)
{
	auto screen = W_SCREEN::make();
	W_BUTINIT init;
	init.id = 11;
	init.x = 200;
	init.y = 200;
	init.width = 120;
	init.height = 30;
	init.pText = "Press";
	W_BUTTON *button = widgAddButton(screen, &init);
	ASSERT_NE(button, nullptr);
	int clicks = 0;
	button->addOnClickHandler([&](W_BUTTON &) { ++clicks; });
	const auto &returned = frame(screen, [&] { click(250, 210); });
	ASSERT_EQ(returned.size(), 1u);
	EXPECT_EQ(returned[0]->id, 11u);
	frame(screen, [&] { click(50, 50); });
	frame(screen, [&] { press(10, 10); });
	frame(screen, [&] { release(250, 210); });
	frame(screen, [&] { wheel(250, 210, 1.f); });
	EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetWindow, AnEditBoxTypesMovesTheCaretPastesAndConfirms)
{
	auto screen = W_SCREEN::make();
	W_EDBINIT init;
	init.id = 21;
	init.x = 100;
	init.y = 100;
	init.width = 400;
	init.height = 24;
	W_EDITBOX *box = widgAddEditBox(screen, &init);
	ASSERT_NE(box, nullptr);
	int returns = 0;
	box->setOnReturnHandler([&](W_EDITBOX &) { ++returns; });

	frame(screen, [&] { click(110, 110); });
	ASSERT_TRUE(box->isEditing());
	EXPECT_EQ(screen->psFocus.lock().get(), box);
	frame(screen,
	      [&]
	      {
		      tap(SDL_SCANCODE_A, SDLK_A);
		      text("ab");
		      text(" مرحبا ");
		      text("日本語");
	      });
	EXPECT_EQ(box->getString(), "ab مرحبا 日本語");
	EXPECT_EQ(box->cursorPosition(), 12);

	// Left twice, Backspace, then Home and Delete: code points, not bytes.
	frame(screen,
	      [&]
	      {
		      tap(SDL_SCANCODE_LEFT, SDLK_LEFT);
		      tap(SDL_SCANCODE_LEFT, SDLK_LEFT);
		      tap(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
	      });
	EXPECT_EQ(box->getString(), "ab مرحبا 本語");
	EXPECT_EQ(box->cursorPosition(), 9);
	frame(screen,
	      [&]
	      {
		      tap(SDL_SCANCODE_HOME, SDLK_HOME);
		      tap(SDL_SCANCODE_DELETE, SDLK_DELETE);
	      });
	EXPECT_EQ(box->getString(), "b مرحبا 本語");
	EXPECT_EQ(box->cursorPosition(), 0);

	// Ctrl+C inserts nothing; Ctrl+V replaces the whole text with the clipboard's, line breaks dropped.
	ASSERT_TRUE(vxSetClipboardText("pasted\r\nline"));
	frame(screen,
	      [&]
	      {
		      key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
		      tap(SDL_SCANCODE_C, SDLK_C, SDL_KMOD_LCTRL);
		      tap(SDL_SCANCODE_V, SDLK_V, SDL_KMOD_LCTRL);
		      key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
	      });
	EXPECT_EQ(box->getString(), "pastedline");
	EXPECT_EQ(box->cursorPosition(), 10);

	const auto &returned = frame(screen, [&] { tap(SDL_SCANCODE_RETURN, SDLK_RETURN); });
	EXPECT_EQ(returns, 1);
	EXPECT_FALSE(box->isEditing());
	ASSERT_EQ(returned.size(), 1u) << "the box reports itself when it loses the focus";
	EXPECT_EQ(returned[0]->id, 21u);
	frame(screen, [&] { text("x"); });
	EXPECT_EQ(box->getString(), "pastedline") << "an idle box reads no keys";

	// Escape clears a text and keeps editing; a second Escape stops; a press outside also stops.
	frame(screen, [&] { click(110, 110); });
	frame(screen, [&] { tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); });
	EXPECT_EQ(box->getString(), "");
	EXPECT_TRUE(box->isEditing());
	frame(screen, [&] { click(10, 10); });
	EXPECT_FALSE(box->isEditing());
}

TEST_F(WidgetWindow, ASliderDragsWithTheMouse)
{
	auto screen = W_SCREEN::make();
	W_SLDINIT init;
	init.id = 31;
	init.x = 100;
	init.y = 300;
	init.width = 200;
	init.height = 20;
	init.barSize = 20;
	init.numStops = 9;
	init.displayFunction = gallerySliderDisplay;
	W_SLIDER *slider = widgAddSlider(screen, &init);
	ASSERT_NE(slider, nullptr);
	frame(screen, [&] { press(105, 310); });
	EXPECT_EQ(slider->pos, 0);
	frame(screen, [&] { move(200, 340); });
	EXPECT_EQ(slider->pos, 5) << "off the track the knob still follows the mouse along it";
	const auto &returned = frame(screen, [&] { release(290, 310); });
	EXPECT_EQ(slider->pos, 9);
	ASSERT_EQ(returned.size(), 1u);
	EXPECT_EQ(returned[0]->id, 31u);
	EXPECT_EQ(drag(screen, 290, 310, 0, 310).size(), 1u) << "one report per drag";
	EXPECT_EQ(slider->pos, 0) << "clamped at the track's start";
}

} // namespace

namespace
{
std::shared_ptr<W_LABEL> textLabel(const std::string &text, int w, int h)
{
	auto label = std::make_shared<W_LABEL>();
	label->setString(VxString::fromUtf8(text));
	label->setGeometry(0, 0, w, h);
	return label;
}

TEST_F(WidgetWindowFixture, ADropdownOpensScrollsAndReportsTheChosenItem)
{
	auto screen = W_SCREEN::make();
	auto dropdown = std::make_shared<DropdownWidget>();
	dropdown->setGeometry(100, 100, 200, 24);
	dropdown->setStyle(DropdownWidget::Below);
	screen->psForm->attach(dropdown);
	for (int i = 0; i < 20; ++i)
	{
		dropdown->addItem(textLabel("Item " + std::to_string(i), 180, 20));
	}
	dropdown->setListHeight(100); // five items visible
	std::vector<size_t> chosen;
	dropdown->setOnChange([&](DropdownWidget &d) { chosen.push_back(*d.getSelectedIndex()); });

	frame(screen, [&] { click(150, 110); });
	frame(screen, [] {}); // the overlay is registered by a deferred task
	ASSERT_TRUE(dropdown->isOpen());
	ScrollableListWidget *list = dropdown->openList();
	ASSERT_NE(list, nullptr);
	// Below the dropdown the list is as wide as its widest item (the labels' text, about 40 pixels).
	frame(screen, [&] { wheel(110, 150, -2.f); }); // two notches down
	EXPECT_GT(list->getScrollPosition(), 0u);
	const uint32_t scrolled = list->getScrollPosition();
	// The item under the mouse after scrolling is the one chosen.
	const int row = 3;
	const int y = 124 + 5 + row * 20 + 10; // the list's top padding is 5
	frame(screen, [&] { click(110, y); });
	ASSERT_EQ(chosen.size(), 1u);
	EXPECT_EQ(chosen[0], size_t((scrolled + uint32_t(row * 20 + 10)) / 20));
	frame(screen, [] {});
	EXPECT_FALSE(dropdown->isOpen());

	// Near the bottom of the screen the list opens upwards.
	dropdown->setGeometry(100, 440, 200, 24);
	frame(screen, [&] { click(150, 450); });
	frame(screen, [] {});
	ASSERT_TRUE(dropdown->isOpen());
	EXPECT_EQ(dropdown->listScreenRect().y0, 440 - 100);
	// Pressed on one item and released on another, nothing is chosen.
	frame(screen, [&] { press(110, 340 + 5 + 10); });
	frame(screen, [&] { release(110, 340 + 5 + 50); });
	frame(screen, [] {});
	EXPECT_EQ(chosen.size(), 1u);
	EXPECT_TRUE(dropdown->isOpen());
	frame(screen, [&] { tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); });
	frame(screen, [] {});
	EXPECT_FALSE(dropdown->isOpen());
}

TEST_F(WidgetWindowFixture, AnInPlaceDropdownOpensWithItsSelectedItemOnTheDropdown)
{
	auto screen = W_SCREEN::make();
	auto dropdown = std::make_shared<DropdownWidget>(); // in place is the default style
	dropdown->setGeometry(100, 200, 200, 24);
	screen->psForm->attach(dropdown);
	for (int i = 0; i < 20; ++i)
	{
		dropdown->addItem(textLabel("Item " + std::to_string(i), 180, 20));
	}
	dropdown->setSelectedIndex(5);
	frame(screen, [&] { click(150, 210); });
	frame(screen, [] {});
	ASSERT_TRUE(dropdown->isOpen());
	// Items are as tall as the dropdown; the list shows items 3 to 5 and item 5 lies on the dropdown.
	EXPECT_EQ(dropdown->listScreenRect().y0, 200 - 2 * 24);
	std::vector<size_t> chosen;
	dropdown->setOnChange([&](DropdownWidget &d) { chosen.push_back(*d.getSelectedIndex()); });
	frame(screen, [&] { click(150, 200 - 24 + 5); }); // item 4
	frame(screen, [] {});
	EXPECT_EQ(chosen, std::vector<size_t>{4});
	EXPECT_FALSE(dropdown->isOpen());
	dropdown->setCanChange([](DropdownWidget &, size_t, std::shared_ptr<WIDGET>) { return false; });
	frame(screen, [&] { click(150, 210); });
	frame(screen, [] {});
	frame(screen, [&] { click(150, 210 + 24); });
	frame(screen, [] {});
	EXPECT_TRUE(dropdown->isOpen()) << "a refused choice leaves the list open";
	EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(WidgetWindowFixture, ATableColumnIsResizedByDraggingInTheHeaderRightOfIt)
{
	auto screen = W_SCREEN::make();
	std::vector<TableColumn> columns{{textLabel("Name", 120, 20), TCOL_USER_SIZED},
	                                 {textLabel("Value", 100, 20), TCOL_USER_SIZED},
	                                 {textLabel("Fixed", 40, 20), TCOL_FIXED}};
	auto table = ScrollableTableWidget::make(columns);
	table->setGeometry(50, 50, 400, 300);
	screen->psForm->attach(table);
	for (int r = 0; r < 30; ++r)
	{
		auto cell = textLabel("row " + std::to_string(r), 0, 0);
		cell->setTransparentToClicks(true);
		table->addRow(TableRow::make({cell, textLabel("v", 0, 0), textLabel("f", 0, 0)}, 18));
	}
	frame(screen, [] {});
	// Padding 10: the first column's cell ends at 130, the second starts at 150. A press between them drags the
	// first column's edge.
	const auto dragHeader = [&](int fromX, int toX) { drag(screen, fromX, 60, toX, 62); };
	dragHeader(50 + 135, 50 + 175);
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{160, 100, 40}));
	auto firstRow = table->getRows().front();
	EXPECT_EQ(firstRow->getWidgetAtColumn(1)->x(), 10 + 160 + 20) << "rows follow the header";
	EXPECT_TRUE(table->wereColumnsResizedByUser());
	EXPECT_FALSE(table->changeColumnWidths({100, 100, 40}, false)) << "the user's widths stay";

	table->setMinimumColumnWidth(0, 30);
	dragHeader(50 + 175, 0);
	EXPECT_EQ(table->getColumnWidths()[0], 30u) << "not narrower than its minimum";
	// A press inside the first column, or right of a fixed column, drags nothing.
	dragHeader(50 + 20, 50 + 120);
	dragHeader(50 + 340, 50 + 390);
	EXPECT_EQ(table->getColumnWidths(), (std::vector<size_t>{30, 100, 40}));
	// Dragging the second column far to the right shrinks the others it may shrink, down to their minimums.
	dragHeader(50 + 10 + 30 + 20 + 100 + 5, 50 + 395);
	const auto widths = table->getColumnWidths();
	EXPECT_EQ(widths[0], 30u);
	EXPECT_EQ(widths[2], 40u) << "a fixed column is never shrunk";
	EXPECT_EQ(widths[0] + widths[1] + widths[2], size_t(400 - 3 * 20 - table->list().getScrollbarWidth()));
}

TEST_F(WidgetWindowFixture, APopoverOpensBelowItsParentAndTakesPressesInside)
{
	auto screen = W_SCREEN::make();
	W_BUTINIT init;
	init.id = 1;
	init.x = 100;
	init.y = 100;
	init.width = 100;
	init.height = 30;
	widgAddButton(screen, &init);
	auto anchor = widgGetFromID(screen, 1)->shared_from_this();
	int inside = 0;
	auto content = std::make_shared<W_BUTTON>();
	content->setGeometry(0, 0, 150, 60);
	content->addOnClickHandler([&](W_BUTTON &) { ++inside; });
	auto popover = PopoverWidget::makePopover(anchor, content, PopoverWidget::Style::Interactive,
	                                          PopoverWidget::Alignment::LeftAligned, 0, 0, [] {});
	frame(screen, [] {});
	ASSERT_TRUE(popover->isOpen());
	EXPECT_EQ(popover->absolutePosX(), 100);
	EXPECT_EQ(popover->absolutePosY(), 130) << "directly below its parent";
	frame(screen, [&] { click(150, 150); });
	EXPECT_EQ(inside, 1);
	EXPECT_TRUE(popover->isOpen()) << "a press inside does not close it";
}

// Everything that opens above the screen closes on a press outside it and on Escape, choosing nothing.
TEST_F(WidgetWindowFixture, OverlaysCloseOnAnOutsidePressAndOnEscapeWithoutChoosing)
{
	struct Opened
	{
		std::function<bool()> isOpen;
		std::function<int()> choices; // handler calls that would mean something was chosen
	};
	struct Case
	{
		const char *what;
		std::function<Opened(const std::shared_ptr<W_SCREEN> &)> open;
	};
	const auto dropdown = [this](DropdownWidget::DropdownMenuStyle style)
	{
		return [this, style](const std::shared_ptr<W_SCREEN> &screen)
		{
			auto d = std::make_shared<DropdownWidget>();
			d->setStyle(style);
			d->setGeometry(100, 100, 200, 24);
			screen->psForm->attach(d);
			for (int i = 0; i < 8; ++i)
			{
				d->addItem(textLabel("Item " + std::to_string(i), 180, 20));
			}
			d->setSelectedIndex(0);
			auto changes = std::make_shared<int>(0);
			d->setOnChange([changes](DropdownWidget &) { ++*changes; });
			frame(screen, [&] { click(150, 110); });
			frame(screen, [] {});
			return Opened{[d] { return d->isOpen(); }, [changes] { return *changes; }};
		};
	};
	const std::vector<Case> cases{
	    {"dropdown below", dropdown(DropdownWidget::Below)},
	    {"dropdown in place", dropdown(DropdownWidget::InPlace)},
	    {"popover",
	     [this](const std::shared_ptr<W_SCREEN> &screen)
	     {
		     W_BUTINIT init;
		     init.id = 1;
		     init.x = 100;
		     init.y = 100;
		     init.width = 100;
		     init.height = 30;
		     widgAddButton(screen, &init);
		     auto content = std::make_shared<W_BUTTON>();
		     content->setGeometry(0, 0, 150, 60);
		     auto presses = std::make_shared<int>(0);
		     content->addOnClickHandler([presses](W_BUTTON &) { ++*presses; });
		     auto closed = std::make_shared<int>(0);
		     auto popover = PopoverWidget::makePopover(widgGetFromID(screen, 1)->shared_from_this(), content,
		                                               PopoverWidget::Style::Interactive,
		                                               PopoverWidget::Alignment::LeftAligned, 0, 0,
		                                               [closed] { ++*closed; });
		     frame(screen, [] {});
		     return Opened{[popover, closed]
		                   {
			                   EXPECT_EQ(*closed, popover->isOpen() ? 0 : 1) << "the close handler runs once";
			                   return popover->isOpen();
		                   },
		                   [presses] { return *presses; }};
	     }},
	};
	for (const Case &c : cases)
	{
		for (const bool byEscape : {false, true})
		{
			SCOPED_TRACE(std::string(c.what) + (byEscape ? ", Escape" : ", outside press"));
			auto screen = W_SCREEN::make();
			const Opened opened = c.open(screen);
			ASSERT_TRUE(opened.isOpen());
			frame(screen,
			      [&]
			      {
				      if (byEscape)
					      tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
				      else
					      click(600, 450);
			      });
			frame(screen, [] {});
			EXPECT_FALSE(opened.isOpen());
			EXPECT_EQ(opened.choices(), 0);
		}
	}
}
} // namespace
