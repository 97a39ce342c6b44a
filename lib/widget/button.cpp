// Push buttons and check boxes: press, release, hold and hover, the screen report and the click handlers, and
// their drawing.
#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget_local.h"

// Button behaviour is kept as bits in state: a press sets WBUT_PRESSED and a matching release runs
// the click handlers and reports the button to its screen. Leaving the button or a hold taken by
// clickHeld withdraws the press, so the release that follows is no click. Drawing reads the same
// bits, either through display or through the two free display functions, which share
// drawButtonText and keep their text object in userData. The check box is a button whose first
// click handler flips isChecked. A progress border can be laid over any button after its normal
// drawing.
W_BUTTON::W_BUTTON()
    : WIDGET(WIDG_BUTTON), soundCallback(widgGetSoundCallback()), highlightSound(widgGetHighlightSound()),
      clickSound(widgGetClickSound())
{
}

W_BUTTON::W_BUTTON(const W_BUTINIT *init)
    : WIDGET(init, WIDG_BUTTON), text(VxString::fromUtf8(init->pText)), tip(init->pTip), fontId(init->FontID),
      soundCallback(widgGetSoundCallback()), highlightSound(widgGetHighlightSound()), clickSound(widgGetClickSound())
{
	ASSERT((init->style & ~(WIDG_HIDDEN | 0x10 | 0x20 | 0x40)) == 0, "unknown button style");
}

W_BUTTON::~W_BUTTON() = default;

// Elapsed time in drawProgressBorder is counted from this value, so calling this begins the
// interval again at the current frame.
void W_BUTTON::ProgressBorder::resetStartingTime()
{
	startingTime = widget_local::frameTime();
}

// Passing no border removes the present one. The border's startingTime is stored as given, so a
// timed border needs it set beforehand.
void W_BUTTON::setProgressBorder(std::optional<ProgressBorder> border, std::optional<PIELIGHT> colour)
{
	progressBorder = border;
	progressBorderColour = colour.value_or(pal_Colours[63]);
}

// Lays the outline out as a path of straight segments, turns the progress into a length along that
// path, and draws the path up to there. With neither a fixed progress nor an interval, a piece
// about a quarter of the outline long runs round instead.
void W_BUTTON::drawProgressBorder(int xOffset, int yOffset)
{
	ASSERT_OR_RETURN(, progressBorder.has_value(), "progressBorder is nullopt");
	// Works on a copy, because progressBorder may be reset further down while these values are
	// still needed.
	const ProgressBorder border = *progressBorder;
	struct Segment
	{
		int x0, y0, x1, y1, length;
		bool horizontal() const { return y0 == y1 && x0 != x1; }
		int step(int from, int to) const { return to >= from ? 1 : -1; }
		void cutEnd(int keep)
		{
			if (horizontal())
				x1 = x0 + step(x0, x1) * keep;
			else
				y1 = y0 + step(y0, y1) * keep;
			length = keep;
		}
		// Keeps the last part of the segment, where cutEnd keeps the first; this shapes the rear
		// end of the running piece.
		void cutStart(int keep)
		{
			if (horizontal())
				x0 = x1 - step(x0, x1) * keep;
			else
				y0 = y1 - step(y0, y1) * keep;
			length = keep;
		}
	};
	const int left = xOffset + x() + border.insetLeft;
	const int W = width() - border.insetLeft - border.insetRight;
	const int right = left + W;
	const int top = yOffset + y() + border.insetTop;
	const int bottom = yOffset + y() + height() - border.insetBottom;
	const int mid = left + W / 2;
	// The path starts at the top centre and goes clockwise. For a width of 100, a height of 20 and
	// no insets the lengths are 50, 20, 100, 20 and 51, so D is 241.
	std::vector<Segment> path{{mid, top, right, top, right - mid},
	                          {right, top, right, bottom, bottom - top},
	                          {right, bottom, left, bottom, W},
	                          {left, bottom, left, top, bottom - top},
	                          {left, top, mid + 1, top, mid + 1 - left}};
	int D = 0;
	for (const Segment &segment : path)
	{
		D += segment.length;
	}
	const int Q = int(float(D) * 0.25f);
	const bool indeterminate = !border.fixedProgress && border.intervalMs == 0;
	if (indeterminate)
	{
		// A sixth segment repeats the start of the path so that the running piece can leave
		// through the top centre. In the example above Q is 60 and D grows to 301.
		path.push_back({mid, top, mid + Q, top, Q});
		D += Q;
	}
	const uint32_t elapsed = widget_local::frameTime() - border.startingTime;
	const double t = border.fixedProgress     ? double(*border.fixedProgress)
	                 : border.intervalMs != 0 ? double(elapsed) / double(border.intervalMs)
	                                          : double(elapsed) / 4000.0;
	// The remainder makes a repeating border start over: with D 241, an interval of 2000 and 2500
	// elapsed, t is 1.25 and L is 301 % 241 = 60. The test on D avoids a division by zero when the
	// insets use up the whole button.
	int L = D > 0 ? int(t * double(D)) % D : 0;
	// A border that does not repeat is drawn complete once its interval is over and then goes; without an interval
	// that is at its first drawing.
	if (!border.fixedProgress && !border.repeats && elapsed >= border.intervalMs)
	{
		progressBorder.reset();
		L = D;
	}
	std::vector<Segment> drawn;
	// Takes whole segments while L lasts and cuts the last one. With L 120 and the lengths above,
	// 50 and 20 are taken whole and 50 of the bottom edge remain. The loop copies each segment, so
	// path itself stays uncut.
	for (Segment segment : path)
	{
		if (L < 1)
		{
			break;
		}
		if (segment.length > L)
		{
			segment.cutEnd(L);
			drawn.push_back(segment);
			break;
		}
		drawn.push_back(segment);
		L -= segment.length;
	}
	if (indeterminate)
	{
		// More than five segments means that the head has reached the repeated one.
		const bool lapEnd = drawn.size() > 5;
		int budget = Q;
		size_t first = drawn.size();
		// Walks back from the head until Q pixels are used up, and what lies before that is
		// erased. If the head is 80 pixels along the bottom edge and Q is 60, the last 60 of those
		// stay and the top and right edges go.
		while (first > 0 && budget > 0)
		{
			Segment &segment = drawn[first - 1];
			if (segment.length > budget)
			{
				segment.cutStart(budget);
				--first;
				break;
			}
			budget -= segment.length;
			--first;
		}
		drawn.erase(drawn.begin(), drawn.begin() + long(first));
		if (lapEnd && !drawn.empty())
		{
			// The repeated segment has used up its share of the budget but is not drawn, so the
			// piece shrinks towards the top centre as the lap ends. With 20 pixels on it, 40
			// remain visible before the centre.
			drawn.pop_back();
		}
	}
	std::vector<std::array<int32_t, 4>> lines;
	for (const Segment &segment : drawn)
	{
		lines.push_back({segment.x0, segment.y0, segment.x1, segment.y1});
	}
	if (!lines.empty())
	{
		iV_Lines(lines, progressBorderColour);
	}
}

void W_BUTTON::displayRecursive(const WidgetGraphicsContext &context)
{
	// The button and its children come first, so that the border lies on top of them.
	WIDGET::displayRecursive(context);
	if (progressBorder && (!context.clipped || context.clipContains(geometry())))
	{
		drawProgressBorder(context.translateX, context.translateY);
	}
}

void W_BUTTON::setString(VxString newText)
{
	text = std::move(newText);
	dirty = true;
}

// The button takes the size of the normal image and keeps its position. If that image is null the
// size stays, and display draws a plain box instead.
void W_BUTTON::setImages(const Images &newImages)
{
	images = newImages;
	dirty = true;
	if (!images.normal.isNull())
	{
		setGeometry(x(), y(), int(iV_GetImageWidth(images.normal.images, images.normal.id)),
		            int(iV_GetImageHeight(images.normal.images, images.normal.id)));
	}
}

void W_BUTTON::addOnClickHandler(const std::function<void(W_BUTTON &)> &handler)
{
	onClickHandlers.push_back(handler);
}

void W_BUTTON::unlock()
{
	state &= ~uint32_t(WBUT_LOCK | WBUT_CLICKLOCK);
	dirty = true;
}

unsigned W_BUTTON::getState() const
{
	return state & 0x3f;
}

// Replaces just the disabled and the two lock bits; hover, press and flashing keep their present
// values.
void W_BUTTON::setState(unsigned newState)
{
	ASSERT(!((newState & WBUT_LOCK) && (newState & WBUT_CLICKLOCK)), "Cannot have both WBUT_LOCK and WBUT_CLICKLOCK");
	constexpr uint32_t mask = WBUT_DISABLED | WBUT_LOCK | WBUT_CLICKLOCK;
	state = (state & ~mask) | (newState & mask);
	dirty = true;
}

void W_BUTTON::setFlash(bool flash)
{
	state = flash ? state | WBUT_FLASHING : state & ~uint32_t(WBUT_FLASHING);
	dirty = true;
}

void W_BUTTON::clicked(W_CONTEXT *, WIDGET_KEY key)
{
	const uint32_t now = widget_local::frameTime();
	// A click that comes too soon is dropped without moving lastClickTime. With an interval of 300
	// and clicks at 1000, 1200 and 1350, the second is dropped and the third counts, being 350
	// after the first.
	if (minClickInterval != 0 && now - lastClickTime < minClickInterval)
	{
		return;
	}
	lastClickTime = now;
	dirty = true;
	// WBUT_CLICKLOCK is not tested here, so a click-locked button can still be pressed, unlike one
	// with WBUT_LOCK.
	if ((state & (WBUT_DISABLED | WBUT_LOCK)) != 0 || !press.accepts(style, key))
	{
		return;
	}
	if (soundCallback != nullptr)
	{
		soundCallback(clickSound);
	}
	state = (state & ~uint32_t(WBUT_FLASHING)) | WBUT_PRESSED;
	press.start(key);
}

void W_BUTTON::released(W_CONTEXT *, WIDGET_KEY key)
{
	if ((state & WBUT_PRESSED) != 0 && press.accepts(style, key))
	{
		const auto self = std::static_pointer_cast<W_BUTTON>(shared_from_this()); // a handler may remove it
		clickKeyBeingHandled = key;
		// The handlers run from a copy, so one that adds another handler does not disturb the
		// loop. clickKeyBeingHandled holds the key just for the time they run.
		const auto handlers = onClickHandlers;
		for (auto handler : handlers)
		{
			handler(*this);
		}
		clickKeyBeingHandled = WKEY_NONE;
		// The screen is looked up after the handlers, since one of them may have taken the button
		// off it.
		if (auto psScreen = screenPointer())
		{
			psScreen->setReturn(self);
		}
		state &= ~uint32_t(WBUT_PRESSED);
		dirty = true;
	}
	press.clear();
}

void W_BUTTON::highlight(W_CONTEXT *)
{
	if ((state & WBUT_HOVER) == 0)
	{
		dirty = true;
	}
	state |= WBUT_HOVER;
	if (soundCallback != nullptr)
	{
		soundCallback(highlightSound);
	}
}

// Dropping the press here means that a key pressed on the button and released elsewhere, or after
// coming back, runs no handlers.
void W_BUTTON::highlightLost()
{
	state &= ~uint32_t(WBUT_PRESSED | WBUT_HOVER);
	dirty = true;
	press.clear();
}

void W_BUTTON::run(W_CONTEXT *psContext)
{
	if (press.heldLongEnough())
	{
		if (clickHeld(psContext, *press.pressKey))
		{
			// A hold that clickHeld accepts uses up the press, so released finds no WBUT_PRESSED
			// and runs no handlers. If it returns false, the release still counts as a click.
			state &= ~uint32_t(WBUT_PRESSED);
		}
		press.pressStartTime.reset();
	}
}

// Text and font are handed over at every call, so changes to either reach the next drawing. The
// object belongs to the button and is made at first use.
VxText &W_BUTTON::textCache()
{
	if (textCacheStorage == nullptr)
	{
		textCacheStorage = std::make_unique<VxText>();
	}
	textCacheStorage->setText(text, fontId);
	return *textCacheStorage;
}

void W_BUTTON::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	const bool disabled = (state & WBUT_DISABLED) != 0;
	if (images.normal.isNull())
	{
		pie_DrawBorderedBox(x0, y0, x1, y1, 0, pal_Colours[61], disabled ? pal_Colours[61] : pal_Colours[62],
		                    pal_Colours[59]);
		if (state & WBUT_HOVER)
		{
			pie_DrawBoxOutline(x0 + 2, y0 + 2, x1 - 3, y1 - 3, pal_Colours[63], pal_Colours[63]);
		}
	}
	else
	{
		const glm::mat4 matrix = pie_ScreenOrthoMatrix();
		iV_DrawAtlasImage(images.normal.images, images.normal.id, x0, y0, matrix);
		// Later overlays cover earlier ones: down, then disabled, then highlighted. An image that
		// was not supplied is skipped.
		const auto overlay = [&](const AtlasImage &image, bool when)
		{
			if (when && !image.isNull())
			{
				iV_DrawAtlasImage(image.images, image.id, x0, y0, matrix);
			}
		};
		overlay(images.down, (state & WBUT_DOWN_MASK) != 0);
		overlay(images.disabled, disabled);
		overlay(images.highlighted, (state & WBUT_HOVER) != 0);
	}
	if (!text.isEmpty())
	{
		VxText &render = textCache();
		const int fx = x0 + (width() - render.width()) / 2;
		const int fy = y0 + (height() - render.lineSize()) / 2 - render.aboveBase();
		if (disabled)
		{
			render.render(float(fx + 1), float(fy + 1), pal_Colours[61]);
			render.render(float(fx), float(fy), pal_Colours[66]);
		}
		else
		{
			render.render(float(fx), float(fy), pal_Colours[60]);
		}
	}
	// Without an image for the disabled state, the whole button is covered instead. The plain box
	// needs no cover, as it already changed colour above.
	if (disabled && !images.normal.isNull() && images.disabled.isNull())
	{
		pie_FillRectDefaultColour(float(x0), float(y0), float(x1), float(y1));
	}
}

VxCheckboxButton::VxCheckboxButton() : textColour(pal_Colours[17])
{
	// Registered in the constructor, so handlers added later already see the new isChecked. The
	// cast holds because the handler is given the very button it was added to.
	addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    auto &box = static_cast<VxCheckboxButton &>(button);
		    box.isChecked = !box.isChecked;
	    });
}

std::pair<int, int> VxCheckboxButton::calculateDesiredDimensions()
{
	VxText &render = textCache();
	const int h = render.lineSize();
	// Room for the box, a gap and the text: a line size of 18 and a text width of 60 give 83 by
	// 18.
	return {h + 5 + render.width(), h};
}

void VxCheckboxButton::display(int xOffset, int yOffset)
{
	VxText &render = textCache();
	const int h = render.lineSize();
	const int x0 = xOffset + x(), y0 = yOffset + y();
	// Centres a box of h - 2 pixels: with height 24 and h 18 it starts 4 below the top and ends 4
	// above the bottom.
	const int b = y0 + (height() - h + 2) / 2;
	PIELIGHT boxFill = pal_Colours[97];
	boxFill.a = uint8_t(boxFill.a * 0.7f);
	pie_FillRectColour(float(x0), float(b), float(x0 + h - 2), float(b + h - 2), boxFill);
	pie_DrawBoxOutline(x0, b, x0 + h - 2, b + h - 2, pal_Colours[17], pal_Colours[17]);
	// The tick also shows while the button is down, before the release flips isChecked.
	if ((state & WBUT_DOWN_MASK) != 0 || isChecked)
	{
		PIELIGHT tick = pal_Colours[17];
		tick.a = 200;
		pie_FillRectColour(float(x0 + 2), float(b + 2), float(x0 + h - 4), float(b + h - 4), tick);
	}
	int tx = x0 + h + 5;
	if (style & WBUT_CENTRE_TEXT)
	{
		tx += (width() - render.width()) / 2;
	}
	render.render(float(tx), float(y0 + (height() - h) / 2 - render.aboveBase()), textColour);
	if (state & WBUT_DISABLED)
	{
		pie_FillRectDefaultColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()));
	}
}

namespace
{
struct CornerButtonData
{
	PIELIGHT background;
	VxText text;
};
} // namespace

// A null text leaves out the label, but the cover for a disabled button is still drawn.
void widget_local::drawButtonText(W_BUTTON &button, VxText *text, int x0, int y0)
{
	const bool disabled = (button.getState() & WBUT_DISABLED) != 0;
	if (!button.text.isEmpty() && text != nullptr && iV_TextInitialised())
	{
		text->setText(button.text, button.fontId);
		const int fx = x0 + (button.width() - text->width()) / 2;
		const int fy = y0 - text->aboveBase() + (button.height() - text->lineSize()) / 2;
		if (disabled)
		{
			text->render(float(fx + 1), float(fy + 1), pal_Colours[61]);
			text->render(float(fx), float(fy), pal_Colours[66]);
		}
		else
		{
			text->render(float(fx), float(fy), pal_Colours[60]);
		}
	}
	if (disabled)
	{
		pie_FillRectDefaultColour(float(x0), float(y0), float(x0 + button.width()), float(y0 + button.height()));
	}
}

std::shared_ptr<W_BUTTON> makeFormTransparentCornerButton(const char *text, int buttonPadding,
                                                          PIELIGHT buttonBackgroundColor)
{
	W_BUTINIT init;
	init.pText = text != nullptr ? text : "";
	init.FontID = iV_fonts(6);
	init.displayFunction = CornerButtonDisplayFunc;
	init.initUserDataFunction = [buttonBackgroundColor]() -> void *
	{ return new CornerButtonData{buttonBackgroundColor, VxText()}; };
	// Frees what initUserDataFunction allocated, and clears the pointer so that nothing can reach
	// the freed data through the widget.
	init.onDelete = [](WIDGET *psWidget)
	{
		delete static_cast<CornerButtonData *>(psWidget->userData);
		psWidget->userData = nullptr;
	};
	// The button is square and at least 18 pixels wide. With a line height of 14 and a padding of
	// 8, a text 10 wide gives 18 and one 30 wide gives 38.
	const int side = std::max({18, widgFontLineHeight(init.FontID), widgTextWidth(init.pText, init.FontID) + buttonPadding});
	init.width = uint16_t(side);
	init.height = uint16_t(side);
	return std::make_shared<W_BUTTON>(&init);
}

void CornerButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *psButton = dynamic_cast<W_BUTTON *>(psWidget);
	ASSERT_OR_RETURN(, psButton, "psWidget is null");
	auto *data = static_cast<CornerButtonData *>(psButton->userData);
	const int x0 = xOffset + psButton->x(), y0 = yOffset + psButton->y();
	const int x1 = x0 + psButton->width(), y1 = y0 + psButton->height();
	if (psButton->isHighlighted() && data != nullptr)
	{
		pie_FillRectColour(float(x0 + 1), float(y0 + 1), float(x1 - 1), float(y1 - 1), data->background);
		pie_DrawBoxOutline(x0 + 1, y0 + 1, x1 - 1, y1 - 1, pal_RGBA(255, 255, 255, 150), pal_RGBA(255, 255, 255, 150));
	}
	widget_local::drawButtonText(*psButton, data != nullptr ? &data->text : nullptr, x0, y0);
}

// A button drawn by this function must have a VxText or null in userData, since the cast is
// unchecked. The down colour takes precedence over the hover colour.
void PopoverMenuButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *psButton = dynamic_cast<W_BUTTON *>(psWidget);
	ASSERT_OR_RETURN(, psButton, "psWidget is null");
	const int x0 = xOffset + psButton->x(), y0 = yOffset + psButton->y();
	const int x1 = x0 + psButton->width(), y1 = y0 + psButton->height();
	if ((psButton->getState() & WBUT_DOWN_MASK) != 0)
	{
		pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(10, 0, 70, 250));
	}
	else if (psButton->isHighlighted())
	{
		pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(25, 0, 110, 220));
	}
	widget_local::drawButtonText(*psButton, static_cast<VxText *>(psButton->userData), x0, y0);
}
