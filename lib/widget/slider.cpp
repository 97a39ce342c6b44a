// Sliders: clicks jump the knob, drags follow the axis, handlers hear every change of stop and the screen hears of
// a finished drag once.
#include "lib/widget/slider.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/widget/screen.h"

// The assertions ask for at least one pixel of travel per stop: a slider 100 wide with a bar of 20
// may have up to 80 stops. They apply to the init record only; ScrollBarWidget later writes the
// fields directly and may set more stops than pixels.
W_SLIDER::W_SLIDER(const W_SLDINIT *init)
    : WIDGET(init, WIDG_SLIDER), orientation(init->orientation), numStops(init->numStops), barSize(init->barSize),
      pos(init->pos), tip(init->tip)
{
	ASSERT((init->style & ~(0 | WIDG_HIDDEN)) == 0, "Unknown style");
	const bool horizontal = orientation == WSLD_FROM_LEFT || orientation == WSLD_FROM_RIGHT;
	const bool vertical = orientation == WSLD_FROM_TOP || orientation == WSLD_FROM_BOTTOM;
	ASSERT((!horizontal || init->numStops <= init->width - init->barSize) &&
	           (!vertical || init->numStops <= init->height - init->barSize),
	       "Too many stops for slider length");
	ASSERT(init->pos <= init->numStops, "Slider position greater than stops (%d/%d)", init->pos, init->numStops);
	ASSERT((!horizontal || init->barSize <= init->width) && (!vertical || init->barSize <= init->height),
	       "Slider bar is larger than slider width");
}

void W_SLIDER::addOnChange(const std::function<void(W_SLIDER &)> &func)
{
	ASSERT_OR_RETURN(, func != nullptr, "Null func");
	onChangeHandlers.push_back(func);
}

void W_SLIDER::updateSliderFromMousePosition(W_CONTEXT *psContext)
{
	const bool horizontal = orientation == WSLD_FROM_LEFT || orientation == WSLD_FROM_RIGHT;
	const bool vertical = orientation == WSLD_FROM_TOP || orientation == WSLD_FROM_BOTTOM;
	if (!horizontal && !vertical)
	{
		return;
	}
	const int32_t c = horizontal ? psContext->mx - x() : psContext->my - y();
	const int32_t extent = horizontal ? width() : height();
	const int32_t half = barSize / 2;
	const int32_t range = extent - barSize;
	const bool reversed = orientation == WSLD_FROM_RIGHT || orientation == WSLD_FROM_BOTTOM;
	int32_t p;
	if (c <= half)
	{
		p = 0;
	}
	else if (c >= extent - half)
	{
		p = numStops;
	}
	else
	{
		// Half a stop is added so that the division picks the nearest stop. For extent 120,
		// barSize 20 and 10 stops, range is 100 and halfStop 5: a mouse at 64 gives 59 * 10 / 100
		// = 5, at 65 it gives 6. The std::max calls prevent division by zero.
		const int32_t halfStop = (range / std::max<int32_t>(numStops, 1)) / 2;
		p = ((c - half) + halfStop) * numStops / std::max(range, 1);
	}
	// From the right or bottom, stops count from the far end: 3 of 10 becomes 7.
	setPosition(uint16_t(reversed ? numStops - p : p));
}

void W_SLIDER::setPosition(uint16_t newPos)
{
	if (newPos == pos)
	{
		return;
	}
	pos = newPos;
	dirty = true;
	// Iterates over a copy, since a handler may call addOnChange() and so reallocate the vector. A
	// handler added that way hears the next change.
	const auto handlers = onChangeHandlers;
	for (const auto &handler : handlers)
	{
		handler(*this);
	}
}

void W_SLIDER::clicked(W_CONTEXT *psContext, WIDGET_KEY)
{
	if (!isEnabled())
	{
		return;
	}
	dirty = true;
	state |= WSLD_STATE_DRAGGING;
	isGrabbed = true;
	updateSliderFromMousePosition(psContext);
}

void W_SLIDER::mouseDragged(WIDGET_KEY, W_CONTEXT *, W_CONTEXT *current)
{
	if (isEnabled())
	{
		updateSliderFromMousePosition(current);
	}
}

void W_SLIDER::released(W_CONTEXT *, WIDGET_KEY)
{
	// Only lets go of the knob. The dragging state stays set, and from that difference run() sees
	// that a drag has ended.
	isGrabbed = false;
}

void W_SLIDER::highlight(W_CONTEXT *)
{
	state |= WSLD_STATE_HIGHLIGHTED;
	dirty = true;
}

void W_SLIDER::highlightLost()
{
	state &= ~uint16_t(WSLD_STATE_HIGHLIGHTED);
	dirty = true;
}

void W_SLIDER::run(W_CONTEXT *)
{
	if ((state & WSLD_STATE_DRAGGING) != 0 && !isGrabbed)
	{
		// Cleared so that the drag is reported once. This does not depend on the slider being
		// enabled, so one disabled during a drag still finishes it.
		state &= ~uint16_t(WSLD_STATE_DRAGGING);
		if (auto psScreen = screenPointer())
		{
			psScreen->setReturn(shared_from_this());
		}
		dirty = true;
	}
}

void W_SLIDER::display(int, int)
{
	ASSERT(false, "No default implementation exists for sliders");
}
