// Forms: the bevelled container that can be dragged and minimised, the click form that acts like a button, and
// the full-screen overlay form that dims the screen and swallows input.
#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget_local.h"

// Keeps a form in one of two states, normal or shrunk to a title bar, and turns presses into
// drags, restores or button clicks. A press in clicked records dragStart, mouseDragged moves
// whichever rectangle is in use, and released ends the drag or, if none was started, restores a
// shrunk form. The click form layers a pressed bit over this: clicked sets it, losing the
// highlight drops it, and released reports the form to the screen only while it is set. The
// overlay replaces that handling with two callbacks and clears the input each time it runs.
W_FORM::W_FORM() : WIDGET(WIDG_FORM) {}

W_FORM::W_FORM(const W_FORMINIT *init) : WIDGET(init, WIDG_FORM), childrenSuppressed(init->childrenSuppressed)
{
	ASSERT((init->style & ~(2 | 4 | 8 | 0x10 | 0x20 | WIDG_HIDDEN)) == 0, "Unknown style bit");
	ASSERT((init->style & WFORM_INVISIBLE) == 0 || (init->style & WFORM_CLICKABLE) == 0,
	       "Cannot have an invisible clickable form");
	ASSERT((init->style & WFORM_CLICKABLE) != 0 || (init->style & (0x10 | 0x20)) == 0,
	       "Cannot set keys if the form isn't clickable");
}

void W_FORM::clicked(W_CONTEXT *psContext, WIDGET_KEY key)
{
	dirty = true;
	if (key != WKEY_PRIMARY || !(movableByUser || isMinimized()))
	{
		return;
	}
	// A press on the restore zone starts no drag; released takes the missing dragStart as the sign
	// to restore the form.
	if (isMinimized() && psContext->mx <= minimizedRect.x0 + restoreZoneWidth)
	{
		return;
	}
	dragStart = std::make_pair(psContext->mx, psContext->my);
}

bool W_FORM::capturesMouseDrag(WIDGET_KEY key)
{
	return key == WKEY_PRIMARY && (movableByUser || isMinimized()) && dragStart.has_value();
}

void W_FORM::mouseDragged(WIDGET_KEY key, W_CONTEXT *, W_CONTEXT *psContext)
{
	if (key != WKEY_PRIMARY || !movableByUser || !dragStart ||
	    (psContext->mx == dragStart->first && psContext->my == dragStart->second))
	{
		return;
	}
	const VxRect r = isMinimized() ? minimizedRect : geometry();
	// The form moves by the mouse's step since dragStart and is kept on the screen: at x0 50, a
	// move from 100 to 130 gives 80, but a form 600 wide on a 640 screen stops at 40. The inner
	// max keeps the upper bound at 0 or above, since std::clamp needs it no lower than the lower
	// one.
	const int nx =
	    std::clamp(psContext->mx + r.x0 - dragStart->first, 0, std::max(pie_GetRenderWidth() - r.width(), 0));
	const int ny =
	    std::clamp(psContext->my + r.y0 - dragStart->second, 0, std::max(pie_GetRenderHeight() - r.height(), 0));
	if (isMinimized())
	{
		// Only the bar moves; the form's own geometry stays, so restoring brings it back where it
		// was minimised.
		minimizedRect = VxRect{nx, ny, nx + r.width(), ny + r.height()};
	}
	else
	{
		setGeometry(VxRect{nx, ny, nx + r.width(), ny + r.height()});
	}
	dirty = true;
	// Each drag step counts from the last mouse position, so it must be moved on here or the same
	// distance would be added again.
	dragStart = std::make_pair(psContext->mx, psContext->my);
}

void W_FORM::released(W_CONTEXT *psContext, WIDGET_KEY)
{
	if (isMinimized() && !dragStart && psContext->mx <= minimizedRect.x0 + restoreZoneWidth)
	{
		childrenSuppressed = false;
		minimized = 0;
		return;
	}
	if ((isMinimized() || movableByUser) && dragStart)
	{
		dragStart.reset();
		dirty = true;
	}
}

void W_FORM::display(int xOffset, int yOffset)
{
	if (style & WFORM_INVISIBLE)
	{
		return;
	}
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_DrawBorderedBox(x0, y0, x0 + width(), y0 + height(), 1, pal_Colours[61], pal_Colours[62], pal_Colours[59]);
}

bool W_FORM::hitTest(int px, int py) const
{
	if (minimizingEnabled && isMinimized())
	{
		return px >= minimizedRect.x0 && px < minimizedRect.x1 && py >= minimizedRect.y0 && py < minimizedRect.y1;
	}
	return WIDGET::hitTest(px, py);
}

std::shared_ptr<WIDGET> W_FORM::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed)
{
	if (!childrenHidden())
	{
		return WIDGET::findMouseTargetRecursive(psContext, key, wasPressed);
	}
	if (!visible() || isTransparentToMouse())
	{
		return nullptr;
	}
	return shared_from_this();
}

void W_FORM::displayRecursive(const WidgetGraphicsContext &context)
{
	if (minimizingEnabled && isMinimized())
	{
		displayMinimized(context.translateX, context.translateY);
		return;
	}
	WIDGET::displayRecursive(context);
}

void W_FORM::screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	if (isMinimized())
	{
		const int w = minimizedRect.width(), h = minimizedRect.height();
		// Pulls the bar back onto a smaller screen: x0 700 with width 200 becomes 600 when the new
		// width is 800. The outer max lets the left edge win if the bar is wider than the screen.
		const int nx = std::max(std::min(minimizedRect.x0, newWidth - w), 0);
		const int ny = std::max(std::min(minimizedRect.y0, newHeight - h), 0);
		minimizedRect = VxRect{nx, ny, nx + w, ny + h};
	}
	WIDGET::screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}

void W_FORM::enableMinimizing(const std::string &title, PIELIGHT titleColour)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font_regular_bold;
	label->fontColour = titleColour;
	label->setString(VxString::fromUtf8("\u21F2  " + (title.empty() ? std::string(_("(untitled)")) : title)));
	// Width of the icon at the start of the title plus 10; clicked and released use it to tell
	// restore presses from drags.
	restoreZoneWidth = widgTextWidth("\u21F2", font_regular_bold) + 10;
	label->setGeometry(0, 0, label->getMaxLineWidth(), widgFontLineHeight(font_regular_bold));
	minimizedTitle = label;
	minimizingEnabled = true;
}

bool W_FORM::toggleMinimized()
{
	if (isMinimized())
	{
		childrenSuppressed = false;
		minimized = 0;
		return true;
	}
	if (!minimizingEnabled)
	{
		return false;
	}
	const int w = minimizedTitle != nullptr ? minimizedTitle->width() + 15 : 0;
	minimizedRect = VxRect{x(), y(), x() + w, y() + widgFontLineHeight(font_regular_bold) + 6};
	childrenSuppressed = true;
	minimized = 1;
	return true;
}

void W_FORM::displayMinimized(int xOffset, int yOffset)
{
	const int x0 = xOffset + minimizedRect.x0, y0 = yOffset + minimizedRect.y0;
	const int x1 = xOffset + minimizedRect.x1, y1 = yOffset + minimizedRect.y1;
	const PIELIGHT white = pal_RGBA(255, 255, 255, 150);
	pie_FillRectColour(float(std::max(x0 - 5, 0)), float(std::max(y0 - 5, 0)),
	                   float(std::min(pie_GetRenderWidth(), x1 + 5)), float(std::min(pie_GetRenderHeight(), y1 + 5)),
	                   pal_RGBA(0, 0, 0, 40));
	pie_FillRectDefaultColour(float(x0), float(y0), float(x1), float(y1));
	pie_DrawBoxOutline(x0, y0, x1, y1, white, white);
	if (minimizedTitle != nullptr)
	{
		minimizedTitle->display(x0 + 5, y0 + (minimizedRect.height() - minimizedTitle->height()) / 2);
	}
	if (isMouseOverWidget() && getMouseX() <= x0 + restoreZoneWidth)
	{
		pie_DrawBoxOutline(x0 + 1, y0 + 1, x0 + restoreZoneWidth, y1 - 1, white, white);
	}
}

namespace
{
// Only the disabled and two lock bits come from the caller; pressed, hover and flashing survive a
// setState.
uint32_t mergeButtonState(uint32_t state, unsigned newState)
{
	ASSERT(!((newState & WBUT_LOCK) && (newState & WBUT_CLICKLOCK)), "Cannot have both WBUT_LOCK and WBUT_CLICKLOCK");
	constexpr uint32_t mask = WBUT_DISABLED | WBUT_LOCK | WBUT_CLICKLOCK;
	return (state & ~mask) | (newState & mask);
}
} // namespace

W_CLICKFORM::W_CLICKFORM()
    : highlightSound(widgGetHighlightSound()), clickSound(widgGetClickSound()), soundCallback(widgGetSoundCallback())
{
}

W_CLICKFORM::W_CLICKFORM(const W_FORMINIT *init)
    : W_FORM(init), pTip(init->pTip), highlightSound(widgGetHighlightSound()), clickSound(widgGetClickSound()),
      soundCallback(widgGetSoundCallback())
{
}

void W_CLICKFORM::clicked(W_CONTEXT *psContext, WIDGET_KEY key)
{
	W_FORM::clicked(psContext, key);
	// A disabled or locked form ignores the press, though the base call above has already handled
	// dragging. WBUT_CLICKLOCK does not block it.
	if ((state & (WBUT_DISABLED | WBUT_LOCK)) != 0 || !press.accepts(style, key))
	{
		return;
	}
	state = (state & ~uint32_t(WBUT_FLASHING)) | WBUT_PRESSED;
	press.start(key);
	dirty = true;
	if (soundCallback != nullptr)
	{
		soundCallback(clickSound);
	}
}

void W_CLICKFORM::released(W_CONTEXT *, WIDGET_KEY key)
{
	// highlightLost clears the pressed bit, so a press whose mouse left the form before release is
	// not reported.
	if ((state & WBUT_PRESSED) != 0 && press.accepts(style, key))
	{
		if (auto psScreen = screenPointer())
		{
			psScreen->setReturn(shared_from_this());
		}
		state &= ~uint32_t(WBUT_PRESSED);
		dirty = true;
	}
	press.clear();
}

void W_CLICKFORM::highlight(W_CONTEXT *)
{
	state |= WBUT_HOVER;
	dirty = true;
	if (soundCallback != nullptr)
	{
		soundCallback(highlightSound);
	}
}

void W_CLICKFORM::highlightLost()
{
	state &= ~uint32_t(WBUT_PRESSED | WBUT_HOVER);
	press.clear();
	dirty = true;
}

void W_CLICKFORM::run(W_CONTEXT *psContext)
{
	if (press.heldLongEnough())
	{
		// If clickHeld takes the hold, the pressed bit goes and the later release reports nothing.
		// Resetting the start time lets it fire once per press.
		if (clickHeld(psContext, *press.pressKey))
		{
			state &= ~uint32_t(WBUT_PRESSED);
		}
		press.pressStartTime.reset();
	}
}

void W_CLICKFORM::display(int, int)
{
	ASSERT(false, "No default implementation exists for click forms");
}

unsigned W_CLICKFORM::getState() const
{
	return state & 0x3f;
}

void W_CLICKFORM::setState(unsigned newState)
{
	state = mergeButtonState(state, newState);
	dirty = true;
}

void W_CLICKFORM::setFlash(bool flash)
{
	state = flash ? state | WBUT_FLASHING : state & ~uint32_t(WBUT_FLASHING);
	dirty = true;
}

W_FULLSCREENOVERLAY_CLICKFORM::W_FULLSCREENOVERLAY_CLICKFORM(const W_FORMINIT *init)
    : W_CLICKFORM(init), shadeColour(pal_RGBA(0, 0, 0, 125))
{
}

std::shared_ptr<W_FULLSCREENOVERLAY_CLICKFORM> W_FULLSCREENOVERLAY_CLICKFORM::make(uint32_t id)
{
	W_FORMINIT init;
	init.id = id;
	init.style = WFORM_CLICKABLE;
	init.width = uint16_t(widgScreenWidth() - 1);
	init.height = uint16_t(widgScreenHeight() - 1);
	init.calcLayout = [](WIDGET *psWidget) { psWidget->setGeometry(0, 0, widgScreenWidth(), widgScreenHeight()); };
	return std::make_shared<W_FULLSCREENOVERLAY_CLICKFORM>(&init);
}

// Bypasses the click form's press handling: the callback fires on the press, for any key, and no
// sound or return is made.
void W_FULLSCREENOVERLAY_CLICKFORM::clicked(W_CONTEXT *, WIDGET_KEY)
{
	if (onClick)
	{
		onClick();
	}
}

void W_FULLSCREENOVERLAY_CLICKFORM::run(W_CONTEXT *)
{
	// Escape has to be read before the reset below, which then hides the frame's input from
	// whatever runs after the overlay.
	if (keyPressed(KEY_ESC) && onCancel)
	{
		onCancel();
	}
	inputResetState();
}

void W_FULLSCREENOVERLAY_CLICKFORM::display(int xOffset, int yOffset)
{
	if (!visible() || shadeColour.a == 0)
	{
		return;
	}
	const VxRect f{xOffset + x(), yOffset + y(), xOffset + x() + width(), yOffset + y() + height()};
	const auto fill = [this](int x0, int y0, int x1, int y1)
	{
		if (x1 > x0 && y1 > y0)
		{
			pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), shadeColour);
		}
	};
	if (auto psCutout = unshadedWidget.lock())
	{
		const int cx = psCutout->absolutePosX(), cy = psCutout->absolutePosY();
		const VxRect c{std::max(cx, f.x0), std::max(cy, f.y0), std::min(cx + psCutout->width(), f.x1),
		               std::min(cy + psCutout->height(), f.y1)};
		// A cutout that lies outside the form, like one that no longer exists, leaves everything
		// shaded.
		if (!c.empty())
		{
			// Four strips that do not overlap, since the translucent shade would be darker where
			// two met. With the form 0..100 both ways and the cutout 20..60 by 30..50, they are
			// the full-height bands 0..20 and 60..100 and the parts above 30 and below 50 between
			// them.
			fill(f.x0, f.y0, c.x0, f.y1);
			fill(c.x0, f.y0, c.x1, c.y0);
			fill(c.x0, c.y1, c.x1, f.y1);
			fill(c.x1, f.y0, f.x1, f.y1);
			return;
		}
	}
	fill(f.x0, f.y0, f.x1, f.y1);
}

// Must be called before the children are drawn, as each shadow also covers the child's own area.
// The offsets are those of psWidget's parent, since its own position is added here.
void displayChildDropShadows(WIDGET *psWidget, int xOffset, int yOffset)
{
	const PIELIGHT shadow = pal_RGBA(0, 0, 0, 40);
	const int rw = pie_GetRenderWidth(), rh = pie_GetRenderHeight();
	for (const auto &psChild : psWidget->children())
	{
		if (!psChild->visible())
		{
			continue;
		}
		const int x0 = xOffset + psWidget->x() + psChild->x(), y0 = yOffset + psWidget->y() + psChild->y();
		const int x1 = x0 + psChild->width(), y1 = y0 + psChild->height();
		// The narrower fill lies on the wider one, so the shadow is darker near the child and
		// fades outward.
		for (int spread : {4, 2})
		{
			pie_FillRectColour(float(std::max(x0 - spread, 0)), float(y0), float(std::min(rw, x1 + spread)),
			                   float(std::min(rh, y1 + spread)), shadow);
		}
	}
}
