// Scroll bars and scrollable lists: the items are laid out lazily, the view is clipped, and the wheel and the scroll
// bar move it.
#include "lib/widget/scrollablelist.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/slider.h"

namespace
{
constexpr int SCROLLBAR_WIDTH = 15;
constexpr int WHEEL_STEP = 20;

void displayScrollBarSlider(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *slider = static_cast<W_SLIDER *>(psWidget);
	const int x0 = xOffset + slider->x(), y0 = yOffset + slider->y();
	const int travel = slider->height() - slider->barSize;
	const int knob = slider->numStops > 0 ? slider->pos * travel / slider->numStops : 0;
	pie_FillRectColour(float(x0), float(y0), float(x0 + slider->width()), float(y0 + slider->height()),
	                   pal_RGBA(0, 0, 0, 80));
	pie_FillRectColour(float(x0 + 3), float(y0 + knob), float(x0 + slider->width() - 3),
	                   float(y0 + knob + slider->barSize), slider->isHighlighted() ? pal_Colours[63] : pal_Colours[61]);
}
} // namespace

std::shared_ptr<ScrollBarWidget> ScrollBarWidget::make()
{
	auto bar = std::make_shared<ScrollBarWidget>();
	W_SLDINIT init;
	init.orientation = WSLD_FROM_TOP;
	init.displayFunction = displayScrollBarSlider;
	bar->sliderWidget = std::make_shared<W_SLIDER>(&init);
	bar->attach(bar->sliderWidget);
	return bar;
}

void ScrollBarWidget::display(int, int) {}

void ScrollBarWidget::geometryChanged()
{
	if (sliderWidget != nullptr)
	{
		sliderWidget->setGeometry(0, 0, width(), height());
		updateSlider();
	}
}

void ScrollBarWidget::setScrollableSize(uint32_t newContent, uint32_t newView)
{
	const uint32_t keep = position();
	content = newContent;
	view = newView;
	updateSlider();
	setPosition(keep);
}

void ScrollBarWidget::updateSlider()
{
	if (sliderWidget == nullptr)
	{
		return;
	}
	const int h = height();
	const uint32_t travel = maxPosition();
	sliderWidget->barSize = uint16_t(content > 0 ? std::max<int>(int(int64_t(h) * view / content), 10) : h);
	sliderWidget->barSize = uint16_t(std::min<int>(sliderWidget->barSize, h));
	sliderWidget->numStops = uint16_t(std::min<uint32_t>(travel, 65535));
	sliderWidget->pos = std::min(sliderWidget->pos, sliderWidget->numStops);
	show(isVisible());
}

void ScrollBarWidget::setPosition(uint32_t position)
{
	const uint32_t travel = maxPosition();
	const uint16_t stops = sliderWidget->numStops;
	const uint32_t clamped = std::min(position, travel);
	sliderWidget->pos = uint16_t(travel > 0 ? uint64_t(clamped) * stops / travel : 0);
}

void ScrollBarWidget::incrementPosition(int delta)
{
	if (sliderWidget->isEnabled())
	{
		setPosition(uint32_t(std::max<int64_t>(int64_t(position()) + delta, 0)));
	}
}

uint32_t ScrollBarWidget::position() const
{
	const uint16_t stops = sliderWidget->numStops;
	return stops > 0 ? uint32_t(uint64_t(sliderWidget->pos) * maxPosition() / stops) : 0;
}

std::shared_ptr<ScrollableListWidget> ScrollableListWidget::make()
{
	auto list = std::make_shared<ScrollableListWidget>();
	list->initialize();
	return list;
}

void ScrollableListWidget::initialize()
{
	listView = std::make_shared<WIDGET>();
	attach(listView);
	scrollBar = ScrollBarWidget::make();
	attach(scrollBar);
}

void ScrollableListWidget::setExpandWhenScrollbarInvisible(bool expand)
{
	expandWhenScrollbarInvisible = expand;
	layoutDirty = true;
}

void ScrollableListWidget::addItem(const std::shared_ptr<WIDGET> &item)
{
	items.push_back(item);
	listView->attach(item);
	layoutDirty = true;
}

void ScrollableListWidget::clear()
{
	for (const auto &item : items)
	{
		listView->detach(item);
	}
	items.clear();
	layoutDirty = true;
	layoutIfNeeded();
	scrollBar->setPosition(0);
	firstSnappedItem = 0;
	applyOffset();
}

void ScrollableListWidget::setPadding(const Padding &newPadding)
{
	padding = newPadding;
	layoutDirty = true;
}

void ScrollableListWidget::setItemSpacing(uint32_t spacing)
{
	itemSpacing = spacing;
	layoutDirty = true;
}

int ScrollableListWidget::getScrollbarWidth() const
{
	return scrollBar->isVisible() ? SCROLLBAR_WIDTH : 0;
}

VxRect ScrollableListWidget::viewRect() const
{
	const int barWidth = scrollBar->isVisible() || !expandWhenScrollbarInvisible ? SCROLLBAR_WIDTH : 0;
	return VxRect{int(padding.left), int(padding.top), width() - int(padding.right) - barWidth,
	              height() - int(padding.bottom)};
}

void ScrollableListWidget::layoutIfNeeded()
{
	if (!layoutDirty)
	{
		return;
	}
	layoutDirty = false;
	const bool wasAtBottom = getScrollPosition() >= scrollBar->maxPosition();
	uint32_t y = 0;
	for (size_t i = 0; i < items.size(); ++i)
	{
		y += i > 0 ? itemSpacing : 0;
		y += uint32_t(std::max(items[i]->idealHeight(), 0));
	}
	contentHeight = y;
	const VxRect outer{int(padding.left), int(padding.top), width() - int(padding.right),
	                   height() - int(padding.bottom)};
	scrollBar->setGeometry(width() - SCROLLBAR_WIDTH, 0, SCROLLBAR_WIDTH, height());
	scrollBar->setScrollableSize(contentHeight, uint32_t(std::max(outer.height(), 0)));
	const VxRect view = viewRect();
	y = 0;
	for (size_t i = 0; i < items.size(); ++i)
	{
		y += i > 0 ? itemSpacing : 0;
		const int h = std::max(items[i]->idealHeight(), 0);
		items[i]->setGeometry(0, int(y), view.width(), h);
		y += uint32_t(h);
	}
	if (stickToBottom && wasAtBottom)
	{
		scrollBar->setPosition(scrollBar->maxPosition());
	}
	applyOffset();
}

uint32_t ScrollableListWidget::snappedOffset()
{
	const int p = int(getScrollPosition());
	for (size_t i = 0; i < items.size(); ++i)
	{
		const VxRect &r = items[i]->geometry();
		if (r.y1 < p)
		{
			continue;
		}
		const auto offsets = items[i]->getScrollSnapOffsets().value_or(std::vector<uint32_t>{0});
		for (const uint32_t offset : offsets)
		{
			if (r.y0 + int(offset) >= p)
			{
				firstSnappedItem = i;
				return uint32_t(r.y0) + offset;
			}
		}
	}
	firstSnappedItem = 0;
	return 0;
}

void ScrollableListWidget::applyOffset()
{
	topOffset = snapOffset ? snappedOffset() : getScrollPosition();
	const VxRect view = viewRect();
	listView->setGeometry(view.x0, view.y0 - int(topOffset), view.width(), int(contentHeight));
}

void ScrollableListWidget::setScrollPosition(uint32_t position)
{
	layoutIfNeeded();
	scrollBar->setPosition(position);
	applyOffset();
}

int ScrollableListWidget::getScrollPositionForItem(size_t index)
{
	layoutIfNeeded();
	ASSERT_OR_RETURN(0, index < items.size(), "Invalid itemNum: %zu", index);
	const auto offsets = items[index]->getScrollSnapOffsets();
	return items[index]->y() + (offsets && !offsets->empty() ? int(offsets->front()) : 0);
}

void ScrollableListWidget::scrollToItem(size_t index)
{
	layoutIfNeeded();
	scrollBar->setPosition(uint32_t(std::max(getScrollPositionForItem(index), 0)));
	applyOffset();
}

bool ScrollableListWidget::isItemVisible(size_t index)
{
	ASSERT_OR_RETURN(false, index < items.size(), "Invalid itemNum: %zu", index);
	layoutIfNeeded();
	const VxRect &item = items[index]->geometry();
	const int viewHeight = viewRect().height();
	return items[index]->visible() && item.y0 >= int(topOffset) && item.y1 <= int(topOffset) + viewHeight;
}

void ScrollableListWidget::scrollEnsureItemVisible(size_t index)
{
	if (!visible() || width() <= 0 || height() <= 0 || isItemVisible(index))
	{
		return;
	}
	int wanted = getScrollPositionForItem(index);
	if (index < items.size() && wanted >= int(getScrollPosition()))
	{
		wanted = std::max(0, wanted + items[index]->height() - viewRect().height());
	}
	scrollBar->setPosition(uint32_t(std::max(wanted, 0)));
	applyOffset();
}

int ScrollableListWidget::getCurrentYPosOfItem(size_t index)
{
	return getScrollPositionForItem(index) - int(topOffset) + viewRect().y0;
}

std::shared_ptr<WIDGET> ScrollableListWidget::getItemAtIdx(size_t index) const
{
	ASSERT_OR_RETURN(nullptr, index < items.size(), "itemNum out of bounds - number of items: %zu", items.size());
	return items[index];
}

std::optional<size_t> ScrollableListWidget::getItemIdxAtYPos(int y)
{
	const VxRect view = viewRect();
	if (y < view.y0 || y > view.y1)
	{
		return std::nullopt;
	}
	for (size_t i = firstSnappedItem; i < items.size(); ++i)
	{
		const int top = getCurrentYPosOfItem(i);
		if (top >= view.height())
		{
			return std::nullopt;
		}
		if (top <= y && y < top + items[i]->height())
		{
			return i;
		}
	}
	return std::nullopt;
}

std::shared_ptr<WIDGET> ScrollableListWidget::getItemAtYPos(int y)
{
	const std::optional<size_t> index = getItemIdxAtYPos(y);
	return index ? items[*index] : nullptr;
}

void ScrollableListWidget::run(W_CONTEXT *)
{
	layoutIfNeeded();
	// Only the list under the mouse scrolls: the mouse-over widget must lie inside this list.
	if (auto over = widgGetMouseOverWidget().lock())
	{
		bool inside = false;
		for (auto w = over; w != nullptr; w = w->parent())
		{
			if (w.get() == this)
			{
				inside = true;
				break;
			}
		}
		const int wheel = inputGetMouseWheelDelta().y;
		if (inside && wheel != 0)
		{
			scrollBar->incrementPosition(-wheel * WHEEL_STEP);
		}
	}
	applyOffset();
}

void ScrollableListWidget::display(int xOffset, int yOffset)
{
	if (backgroundColour.a != 0)
	{
		pie_FillRectColour(float(xOffset + x()), float(yOffset + y()), float(xOffset + x() + width()),
		                   float(yOffset + y() + height()), backgroundColour);
	}
	if (borderColour.a != 0)
	{
		pie_DrawBoxOutline(xOffset + x(), yOffset + y(), xOffset + x() + width(), yOffset + y() + height(),
		                   borderColour, borderColour);
	}
}

void ScrollableListWidget::displayRecursive(const WidgetGraphicsContext &context)
{
	layoutIfNeeded();
	display(context.translateX, context.translateY);
	const WidgetGraphicsContext inner = context.translatedBy(x(), y());
	const VxRect view = viewRect();
	// Items partly outside the view are drawn whole only when inside: the clip keeps them to the view.
	const WidgetGraphicsContext clipped = inner.clippedBy(view).setAllowChildDisplayRecursiveIfSelfClipped(true);
	listView->displayRecursive(clipped);
	if (scrollBar->visible())
	{
		scrollBar->displayRecursive(inner);
	}
	if (!drawRowLines || itemSpacing == 0 || !context.clipContains(geometry()))
	{
		return;
	}
	const VxRect own{context.translateX + x(), context.translateY + y(), context.translateX + x() + width(),
	                 context.translateY + y() + height()};
	// The gap above every item shown but the first, from the list's own left edge across the view.
	rowLineRects.clear();
	const int top = own.y0 + view.y0, bottom = own.y0 + view.y1, left = own.x0, right = left + view.width();
	const int off = int(topOffset);
	for (const auto &item : items)
	{
		if (item->y() < off)
		{
			continue;
		}
		const int lineBottom = top + item->y() - off, lineTop = lineBottom - int(itemSpacing);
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

void ScrollableListWidget::geometryChanged()
{
	layoutDirty = true;
}

bool ScrollableListWidget::hitTest(int px, int py) const
{
	return WIDGET::hitTest(px, py);
}

std::shared_ptr<WIDGET> ScrollableListWidget::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key,
                                                                       bool wasPressed)
{
	layoutIfNeeded();
	const W_CONTEXT inner = psContext->inner(*this);
	const VxRect view = viewRect();
	const bool inView = inner.mx >= view.x0 && inner.mx < view.x1 && inner.my >= view.y0 && inner.my < view.y1;
	if (!inView && !(scrollBar->visible() && scrollBar->hitTest(inner.mx, inner.my)))
	{
		return visible() ? shared_from_this() : nullptr;
	}
	return WIDGET::findMouseTargetRecursive(psContext, key, wasPressed);
}

int32_t ScrollableListWidget::idealWidth()
{
	int32_t widest = 0;
	for (const auto &item : items)
	{
		widest = std::max(widest, item->idealWidth());
	}
	return widest + int32_t(padding.left + padding.right);
}

int32_t ScrollableListWidget::idealHeight()
{
	layoutIfNeeded();
	return int32_t(contentHeight + padding.top + padding.bottom);
}

std::shared_ptr<ClickableScrollableList> ClickableScrollableList::make()
{
	auto list = std::make_shared<ClickableScrollableList>();
	list->initialize();
	return list;
}

void ClickableScrollableList::clicked(W_CONTEXT *, WIDGET_KEY key)
{
	down = key == WKEY_PRIMARY;
}

void ClickableScrollableList::released(W_CONTEXT *, WIDGET_KEY)
{
	const bool wasDown = down;
	down = false;
	if (wasDown && onClick)
	{
		onClick(*this);
	}
}

void ClickableScrollableList::highlight(W_CONTEXT *)
{
	if (onHighlight)
	{
		onHighlight(*this, true);
	}
}

void ClickableScrollableList::highlightLost()
{
	down = false;
	if (onHighlight)
	{
		onHighlight(*this, false);
	}
}

std::shared_ptr<WIDGET> ClickableScrollableList::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key,
                                                                          bool wasPressed)
{
	auto target = ScrollableListWidget::findMouseTargetRecursive(psContext, key, wasPressed);
	// The scroll bar keeps the mouse; everything else inside the list is the list.
	for (auto *w = target.get(); w != nullptr && w != this; w = w->parent().get())
	{
		if (dynamic_cast<ScrollBarWidget *>(w) != nullptr)
		{
			return target;
		}
	}
	return target ? shared_from_this() : nullptr;
}
