// Scroll bars and scrollable lists: the items are laid out lazily at their own heights, the view is a clip
// rectangle, and the wheel and the scroll bar move it.
#include "lib/widget/scrollablelist.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/alignment.h"
#include "lib/widget/screen.h"
#include "lib/widget/slider.h"

namespace
{
// Pixels of scroll per unit of wheel delta, since the stops of a scroll bar are pixels.
constexpr int WHEEL_STEP = 20;
ScrollBarFrameFunction scrollBarFrame = nullptr;

void displayScrollBarSlider(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *slider = static_cast<W_SLIDER *>(psWidget);
	const int x = xOffset + slider->x(), y = yOffset + slider->y();
	const int w = slider->width(), h = slider->height();
	if (scrollBarFrame != nullptr)
	{
		scrollBarFrame(x, y, w, h);
	}
	// The handle travels over the part of the track it does not cover, in proportion to the
	// position. With h 200, barSize 50, numStops 600 and pos 300 it starts at 300 * 150 / 600 =
	// 75. With no stops it stays at the top, which also avoids a division by zero.
	const int handle = slider->numStops > 0 ? int(slider->pos) * (h - int(slider->barSize)) / int(slider->numStops) : 0;
	const int barLength = std::max(int(slider->barSize), 5);
	int top = y + handle + 2, bottom = y + handle + barLength - 2;
	// The handle is drawn two pixels in from each end, or one when that would leave fewer than 3
	// pixels. A barLength of 5 gives 1 pixel at first, then 3.
	if (bottom - top < 3)
	{
		top = y + handle + 1;
		bottom = y + handle + barLength - 1;
	}
	pie_FillRectColour(float(x + 2), float(top), float(x + w - 2), float(bottom),
	                   slider->isEnabled() ? pal_Colours[43] : pal_Colours[66]);
}
} // namespace

void widgSetScrollBarFrameFunction(ScrollBarFrameFunction function)
{
	// All scroll bars share this pointer and read it at each draw, so a new frame shows from the
	// next draw on.
	scrollBarFrame = function;
}

std::shared_ptr<ScrollBarWidget> ScrollBarWidget::make()
{
	auto bar = std::make_shared<ScrollBarWidget>();
	bar->initialize();
	return bar;
}

void ScrollBarWidget::initialize()
{
	W_SLDINIT init;
	sliderWidget = std::make_shared<W_SLIDER>(&init);
	attach(sliderWidget);
	sliderWidget->orientation = WSLD_FROM_TOP;
	sliderWidget->numStops = 0;
	sliderWidget->barSize = 0;
	// W_SLIDER::display() does nothing but assert, so the slider has to be given a function that
	// draws it.
	sliderWidget->displayFunction = displayScrollBarSlider;
}

void ScrollBarWidget::geometryChanged()
{
	// The geometry may be set before initialize() has made the slider.
	if (sliderWidget != nullptr)
	{
		sliderWidget->setGeometry(0, 0, width(), height());
	}
}

uint16_t ScrollBarWidget::position() const
{
	return sliderWidget->pos;
}

void ScrollBarWidget::setPosition(uint16_t newPosition)
{
	// Writes the field directly instead of calling W_SLIDER::setPosition(), so the slider's change
	// handlers are not called.
	sliderWidget->pos = std::min(newPosition, sliderWidget->numStops);
}

void ScrollBarWidget::incrementPosition(int delta)
{
	if (!sliderWidget->isEnabled())
	{
		return;
	}
	// Computed as int because a step past the top goes negative: position 10 with delta -20 gives
	// -10, which becomes 0, where uint16_t would wrap to a huge position.
	const int moved = int(sliderWidget->pos) + delta;
	sliderWidget->pos = moved < 0 ? 0 : uint16_t(std::min(moved, int(sliderWidget->numStops)));
}

void ScrollBarWidget::setViewSize(uint16_t size)
{
	viewSize = size;
	// The handle covers the same share of the track as the view does of the content. With a track
	// and view of 200 and content of 800, barSize is 50 and numStops 600, the largest offset that
	// still fills the view.
	sliderWidget->barSize = uint16_t(scrollableSize != 0 ? height() * int(size) / int(scrollableSize) : 0);
	sliderWidget->numStops = uint16_t(std::max(0, int(scrollableSize) - int(size)));
	sliderWidget->pos = std::min(sliderWidget->pos, sliderWidget->numStops);
}

void ScrollBarWidget::setScrollableSize(uint16_t size)
{
	// Must be read before numStops changes. With a view of 200, content growing from 800 to 850
	// moves the last stop from 600 to 650: a sticking bar at 600 goes to 650, any other stays at
	// 600. A bar with no stops counts as being at the end, so a sticking list that first overflows
	// shows its last items.
	const bool atEnd = sliderWidget->pos == sliderWidget->numStops;
	scrollableSize = size;
	sliderWidget->barSize = uint16_t(size != 0 ? height() * int(viewSize) / int(size) : 0);
	sliderWidget->numStops = uint16_t(std::max(0, int(size) - int(viewSize)));
	sliderWidget->pos = stickToBottom && atEnd ? sliderWidget->numStops
	                                           : std::min(sliderWidget->pos, sliderWidget->numStops);
}

std::shared_ptr<ScrollableListWidget> ScrollableListWidget::make()
{
	auto list = std::make_shared<ScrollableListWidget>();
	list->initialize();
	return list;
}

void ScrollableListWidget::initialize()
{
	scrollBar = ScrollBarWidget::make();
	attach(scrollBar);
	listView = std::make_shared<ClipRectWidget>();
	attach(listView);
	scrollBar->hide();
	scrollbarWidth = 15;
	backgroundColor = PIELIGHT{};
	borderColor = PIELIGHT{};
	rowLinesColor = pal_RGBA(0, 0, 0, 255);
}

size_t ScrollableListWidget::addItem(const std::shared_ptr<WIDGET> &item)
{
	const size_t index = numItems();
	listView->attach(item);
	// Only marks the layout, so adding many items in a row costs a single pass at the next
	// updateLayout().
	layoutDirty = true;
	return index;
}

void ScrollableListWidget::clear()
{
	while (!listView->children().empty())
	{
		// A copy, not a reference: detaching changes the vector that a reference would point into.
		const std::shared_ptr<WIDGET> item = listView->children().back();
		listView->detach(item);
	}
	layoutDirty = true;
	// Laid out at once so that the bar is hidden and its stops shrink now, not at the next run.
	// The remembered item is reset below because its index refers to a removed item.
	updateLayout();
	listView->setTopOffset(0);
	firstSnappedItem = 0;
}

size_t ScrollableListWidget::numItems() const
{
	return listView->children().size();
}

const std::shared_ptr<WIDGET> &ScrollableListWidget::item(size_t index) const
{
	// at() throws std::out_of_range for a bad index, whereas getItemAtIdx() asserts and returns
	// null.
	return listView->children().at(index);
}

std::shared_ptr<WIDGET> ScrollableListWidget::getItemAtIdx(size_t index) const
{
	ASSERT_OR_RETURN(nullptr, index < listView->children().size(), "itemNum out of bounds - number of items: %zu",
	                 listView->children().size());
	return listView->children()[index];
}

void ScrollableListWidget::setPadding(const Padding &newPadding)
{
	padding = newPadding;
	layoutDirty = true;
}

void ScrollableListWidget::setItemSpacing(uint32_t spacing)
{
	if (spacing != itemSpacing)
	{
		itemSpacing = spacing;
		layoutDirty = true;
	}
}

void ScrollableListWidget::setStickToBottom(bool stick)
{
	scrollBar->setStickToBottom(stick);
}

uint32_t ScrollableListWidget::calculateListViewWidth() const
{
	return uint32_t(std::max(0, width() - int(padding.left) - int(padding.right)));
}

int ScrollableListWidget::calculateListViewHeight() const
{
	return std::max(0, height() - int(padding.top) - int(padding.bottom));
}

uint16_t ScrollableListWidget::getScrollPosition() const
{
	return scrollBar->position();
}

uint16_t ScrollableListWidget::getTopOffset() const
{
	return listView->getTopOffset();
}

void ScrollableListWidget::geometryChanged()
{
	// Uses the scroll bar without a check, so initialize() must have run before the list gets a
	// geometry. The view size is the full height with padding, to match the scrollable size set in
	// updateLayout(), which includes the padding too.
	scrollBar->setGeometry(width() - int(scrollbarWidth), 0, int(scrollbarWidth), height());
	scrollBar->setViewSize(uint16_t(std::max(0, height())));
	layoutDirty = true;
}

uint32_t ScrollableListWidget::stackItems(uint32_t itemWidth)
{
	// Items keep their own heights; hidden items take no space and keep their rectangles.
	scrollableHeight = 0;
	// Heights 20 and 30 with a spacing of 5 give tops 0 and 25 and a total of 55: the spacing
	// after the last item is not counted. The positions ignore scrolling, which is left to the
	// view's top offset.
	uint32_t y = 0;
	for (const auto &psItem : listView->children())
	{
		if (!psItem->visible())
		{
			continue;
		}
		psItem->setGeometry(0, int(y), int(itemWidth), psItem->height());
		scrollableHeight = y + uint32_t(std::max(psItem->height(), 0)); // a paragraph sets its height for the width
		y = scrollableHeight + itemSpacing;
	}
	return scrollableHeight;
}

void ScrollableListWidget::updateLayout()
{
	if (!layoutDirty)
	{
		return;
	}
	layoutDirty = false;
	const int fullWidth = int(calculateListViewWidth());
	const int viewHeight = calculateListViewHeight();
	const int sbw = scrollBar->width();
	int narrowWidth = fullWidth;
	// A bar that fits into the right padding takes nothing from the items. Otherwise its whole
	// width is taken off, so the padding remains as a gap between items and bar: with a right
	// padding of 10 and a bar of 15, a fullWidth of 200 becomes 185.
	if (sbw > int(padding.right))
	{
		narrowWidth = fullWidth <= sbw || sbw < 0 ? 0 : fullWidth - sbw;
	}
	scrollableHeight = 0;
	int viewWidth = narrowWidth;
	bool barShown = false;
	if (numItems() > 0)
	{
		// Measured first at the width that leaves room for the bar. That verdict stands even if
		// the items are then stacked again at full width, so the layout cannot flip between
		// showing and hiding the bar.
		stackItems(uint32_t(narrowWidth));
		barShown = scrollableHeight > uint32_t(viewHeight);
	}
	scrollBar->show(barShown);
	if (!barShown && expandWhenScrollbarInvisible)
	{
		viewWidth = fullWidth;
		if (fullWidth != narrowWidth && numItems() > 0)
		{
			stackItems(uint32_t(fullWidth));
		}
	}
	listView->setGeometry(int(padding.left), int(padding.top), viewWidth, viewHeight);
	// With the paddings on both sides of the sum, the last stop puts the end of the content at the
	// bottom of the view. For height 200, paddings of 10 and 10 and content of 400, it is 420 -
	// 200 = 220, which equals 400 less the view height of 180.
	scrollBar->setScrollableSize(uint16_t(padding.top + scrollableHeight + padding.bottom));
}

uint16_t ScrollableListWidget::snappedOffset()
{
	const int p = int(getScrollPosition());
	const auto &items = listView->children();
	for (size_t i = 0; i < items.size(); ++i)
	{
		const VxRect &r = items[i]->geometry();
		if (r.y1 < p)
		{
			continue;
		}
		// An item without snap points of its own snaps at its top. With items at 0 to 20 and 25 to
		// 55, position 10 passes over the first item's top and gives 25.
		const auto offsets = items[i]->getScrollSnapOffsets().value_or(std::vector<uint32_t>{0});
		for (const uint32_t offset : offsets)
		{
			if (r.y0 + int(offset) >= p)
			{
				firstSnappedItem = i;
				return uint16_t(r.y0 + int(offset));
			}
		}
	}
	firstSnappedItem = 0;
	return 0;
}

void ScrollableListWidget::applyOffset()
{
	listView->setTopOffset(snapOffset ? snappedOffset() : getScrollPosition());
}

void ScrollableListWidget::setScrollPosition(uint16_t newPosition)
{
	// The layout comes first because setPosition() clamps to the stops, which are out of date
	// while the layout is dirty.
	updateLayout();
	scrollBar->setPosition(newPosition);
	applyOffset();
}

void ScrollableListWidget::scrollToItem(size_t index)
{
	updateLayout();
	// A bad index asserts and yields 0, so the list then scrolls to the top.
	scrollBar->setPosition(uint16_t(std::max(getScrollPositionForItem(index), 0)));
	applyOffset();
}

bool ScrollableListWidget::isItemVisible(size_t index)
{
	ASSERT_OR_RETURN(false, index < listView->children().size(), "Invalid itemNum: %zu", index);
	updateLayout();
	return listView->isChildVisible(listView->children()[index]);
}

int ScrollableListWidget::getScrollPositionForItem(size_t index)
{
	ASSERT_OR_RETURN(0, index < listView->children().size(), "Invalid itemNum: %zu", index);
	const auto &psItem = listView->children()[index];
	const auto offsets = psItem->getScrollSnapOffsets();
	return psItem->y() + (offsets && !offsets->empty() ? int(offsets->front()) : 0);
}

int ScrollableListWidget::getCurrentYPosOfItem(size_t index)
{
	// An item at 120 in a view scrolled by 100 with a top padding of 10 is at 30 in the list.
	return getScrollPositionForItem(index) - int(listView->getTopOffset()) + listView->y();
}

void ScrollableListWidget::scrollEnsureItemVisible(size_t index)
{
	// isItemVisible() also brings the layout up to date, which the positions read below depend on.
	if (!visible() || width() <= 0 || height() <= 0 || isItemVisible(index))
	{
		return;
	}
	int wanted = getScrollPositionForItem(index);
	// An item below is aligned by its bottom: at 300 with height 40 in a view of 200, the position
	// becomes 140. The index test keeps a bad index, for which isItemVisible() returned false,
	// away from the children.
	if (index < numItems() && wanted >= int(getScrollPosition()))
	{
		wanted = std::max(0, wanted + listView->children()[index]->height() - listView->height());
	}
	// Kept within uint16_t before the conversion; setPosition() then cuts it to the last stop.
	scrollBar->setPosition(uint16_t(std::clamp(wanted, 0, 65535)));
	applyOffset();
}

std::optional<size_t> ScrollableListWidget::getItemIdxAtYPos(int y)
{
	if (y < listView->geometry().y0 || y > listView->geometry().y1)
	{
		return std::nullopt;
	}
	// Items before the one snapping landed on lie above the view. While snapping has not run, the
	// index is 0 and the search starts at the first item.
	for (size_t i = firstSnappedItem; i < numItems(); ++i)
	{
		const int top = getCurrentYPosOfItem(i);
		if (top >= listView->height())
		{
			return std::nullopt;
		}
		// The bottom edge is exclusive, and a y in the gap between two rows matches neither of
		// them.
		if (top <= y && y < top + listView->children()[i]->height())
		{
			return i;
		}
	}
	return std::nullopt;
}

std::shared_ptr<WIDGET> ScrollableListWidget::getItemAtYPos(int y)
{
	const std::optional<size_t> index = getItemIdxAtYPos(y);
	return index ? listView->children()[*index] : nullptr;
}

void ScrollableListWidget::run(W_CONTEXT *)
{
	// The wheel and a drag of the handle change only the slider's position; the view follows here.
	updateLayout();
	applyOffset();
}

// Serves as the wheel hook: a delta of 1 moves the position by -20, towards the top. Every call
// applies the delta again. The base search still runs, so the children can be found as targets.
std::shared_ptr<WIDGET> ScrollableListWidget::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key,
                                                                       bool wasPressed)
{
	// The search reaches this list only while the mouse is inside it.
	scrollBar->incrementPosition(-WHEEL_STEP * inputGetMouseWheelDelta().y);
	return WIDGET::findMouseTargetRecursive(psContext, key, wasPressed);
}

void ScrollableListWidget::display(int xOffset, int yOffset)
{
	const VxRect r{xOffset + x(), yOffset + y(), xOffset + x() + width(), yOffset + y() + height()};
	if (backgroundColor.a != 0)
	{
		pie_FillRectColour(float(r.x0), float(r.y0), float(r.x1), float(r.y1), backgroundColor);
	}
	if (borderColor.a != 0)
	{
		pie_DrawBoxOutline(r.x0, r.y0, r.x1, r.y1, borderColor, borderColor);
	}
}

void ScrollableListWidget::displayRecursive(const WidgetGraphicsContext &context)
{
	// Items added or changed since the last run are laid out before they are drawn.
	updateLayout();
	WIDGET::displayRecursive(context);
	if (!drawRowLines || itemSpacing == 0 || !context.clipContains(geometry()))
	{
		return;
	}
	// The gap above every item shown but the first, from the list's own left edge across the view.
	rowLineRects.clear();
	const int top = context.translateY + y() + listView->y();
	const int bottom = top + listView->height();
	const int left = context.translateX + x(), right = left + listView->width();
	const int off = int(listView->getTopOffset());
	for (const auto &psItem : listView->children())
	{
		if (psItem->y() < off)
		{
			continue;
		}
		const int lineBottom = top + psItem->y() - off, lineTop = lineBottom - int(itemSpacing);
		// This test also leaves out the first item: at offset 0 its line would start itemSpacing
		// above the view's top. For an item at 125 with offset 100, spacing 5 and top 50, the line
		// runs from 70 to 75.
		if (top <= lineTop && lineTop <= bottom)
		{
			rowLineRects.push_back({left, lineTop, right, lineBottom, rowLinesColor});
		}
	}
	if (!rowLineRects.empty())
	{
		pie_DrawQuadColours(rowLineRects);
	}
}

int32_t ScrollableListWidget::idealWidth()
{
	int32_t widest = 0;
	for (const auto &psItem : listView->children())
	{
		widest = std::max(widest, psItem->idealWidth());
	}
	// The bar's width is always included, so the widest item still fits when the bar shows. For an
	// item of 100, paddings of 10 and 10 and a bar of 15 the result is 135, which updateLayout()
	// narrows back to 100.
	return widest + int32_t(padding.left + padding.right + scrollbarWidth);
}

int32_t ScrollableListWidget::idealHeight()
{
	// The height comes from items stacked at the current width, so set the width before asking.
	updateLayout();
	return int32_t(padding.top + scrollableHeight + padding.bottom);
}

std::shared_ptr<ClickableScrollableList> ClickableScrollableList::make()
{
	auto list = std::make_shared<ClickableScrollableList>();
	list->initialize();
	// Lets the mouse through the clip view, so that presses between and below the items reach the
	// list itself.
	list->listView->setTransparentToMouse(true);
	return list;
}

void ClickableScrollableList::clicked(W_CONTEXT *, WIDGET_KEY)
{
	mouseDownOnList = true;
}

void ClickableScrollableList::released(W_CONTEXT *, WIDGET_KEY)
{
	// A click counts only if the press also began here and the mouse has not left since, because
	// highlightLost() clears the flag. It is cleared before the handler runs, so the handler finds
	// the list ready for a new press.
	const bool wasDown = mouseDownOnList;
	mouseDownOnList = false;
	if (wasDown && onClickHandler)
	{
		onClickHandler(*this);
	}
}

void ClickableScrollableList::highlight(W_CONTEXT *)
{
	if (onHighlightHandler)
	{
		onHighlightHandler(*this, true);
	}
}

void ClickableScrollableList::highlightLost()
{
	mouseDownOnList = false;
	if (onHighlightHandler)
	{
		onHighlightHandler(*this, false);
	}
}
