// Animated forms grow from a thin bar to their rectangle in 166 ms and shrink back when they close.
#include "src/hci/intforms.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/sdl/inputstate.h"
#include "lib/sound/audio.h"
#include "lib/widget/editbox.h"
#include "lib/widget/slider.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/objects_stats.h"

#include <algorithm>

namespace
{
// Runs the open and close animation of forms and draws small interface widgets from image ids
// packed into their user word. The animation advances only through display: currentAction goes
// from 0 (start opening) to 1 (growing), 2 (open), 3 (start closing), 4 (shrinking) and 5
// (finished), so a form that is not displayed never reaches its close callback. The open and close
// sounds and their counters are shared by all animated forms. The slider functions turn held arrow
// keys into position steps.
constexpr uint32_t ANIMATION_MS = 166;
int openSound = -1, closeSound = -1;
int openCounter = 0, closeCounter = 0;

void playFormSound(int id, int &counter)
{
	// Forms that start in the same frame share one sound: the first raises the counter and the
	// others stay silent until a moving form resets it. A negative id means no sound.
	if (id >= 0 && counter == 0)
	{
		audio_PlayTrack(id);
		++counter;
	}
}

// A panel is framed like every interface window (normal style).
void drawFrame(int x, int y, int w, int h)
{
	// Negative sizes are stopped here, as drawWindowFrame itself rejects only zero.
	if (w <= 0 || h <= 0)
		return;
	drawWindowFrame(FRAME_NORMAL, x, y, w, h, pie_ScreenOrthoMatrix());
}
} // namespace

// Without the animation the form starts in state 2, standing open with its children in place.
IntFormAnimated::IntFormAnimated(bool openAnimate) : currentAction(openAnimate ? 0 : 2)
{
	childrenSuppressed = openAnimate;
}

void IntFormAnimated::closeAnimateDelete(const std::function<void(IntFormAnimated &)> &onCloseAnimFinished)
{
	// Also valid during opening; the form then shrinks from its full rectangle, not from the size
	// it had reached. The callback may be empty.
	currentAction = 3;
	childrenSuppressed = true;
	closeCallback = onCloseAnimFinished;
}

void IntFormAnimated::display(int xOffset, int yOffset)
{
	if (currentAction > 4)
		return;
	const uint32_t now = realTime;
	// Opening grows from the closed bar, closing shrinks to it; a form standing open shows its full frame.
	const bool fromClosed = currentAction < 2, toClosed = currentAction > 2;
	switch (currentAction)
	{
	case 0:
		playFormSound(openSound, openCounter);
		startTime = now;
		currentAction = 1;
		break;
	case 1:
		openCounter = 0;
		break;
	case 2:
		// Resetting the start time keeps elapsed at 0, so an open form never moves on to closing
		// by itself.
		startTime = now;
		break;
	case 3:
		playFormSound(closeSound, closeCounter);
		startTime = now;
		currentAction = 4;
		break;
	default:
		closeCounter = 0;
		break;
	}
	const uint32_t elapsed = now - startTime;
	if (elapsed > ANIMATION_MS - 1)
	{
		// Reached once 166 ms have passed in state 1 or 4. The children appear when the form is
		// open, and the owner is told when it has closed.
		++currentAction;
		if (currentAction == 2)
			childrenSuppressed = false;
		else if (currentAction == 5)
		{
			deleteLater();
			if (closeCallback)
				closeCallback(*this);
		}
	}
	// The frame is drawn on the frame that finishes the animation too, fully open or fully closed.
	const int ox = xOffset + x(), oy = yOffset + y(), ow = width(), oh = height();
	// The closed bar is half as wide, 8 high and centred. For a form at x 464 and 320 wide it lies
	// at 544 with width 160; halfway through, at 83 ms, the frame is at 504 and 240 wide.
	const int cx = ox + ow / 4, cy = oy + oh / 2 - 4, cw = ow / 2, ch = 8;
	const int t = static_cast<int>(std::min(elapsed, ANIMATION_MS));
	const int span = static_cast<int>(ANIMATION_MS);
	auto lerp = [&](int open, int closed) {
		const int from = fromClosed ? closed : open, to = toClosed ? closed : open;
		return from + (to - from) * t / span;
	};
	drawFrame(lerp(ox, cx), lerp(oy, cy), lerp(ow, cw), lerp(oh, ch));
}

void widgetAudioBeep(int trackId)
{
	static uint32_t lastBeep = 0;
	const uint32_t now = realTime;
	// At most one beep in 200 ms for all widgets together: after one at 1000, a call at 1200 is
	// dropped and one at 1201 plays.
	if (trackId >= 0 && now - lastBeep > 200)
	{
		lastBeep = now;
		audio_PlayTrack(trackId);
	}
}

bool intInitialiseImages()
{
	return imageInitBitmaps();
}

void setFormAudioIds(int openId, int closeId)
{
	openSound = openId;
	closeSound = closeId;
	openCounter = 0;
	closeCounter = 0;
}

namespace
{
struct PackedImages
{
	uint16_t a, b, c;
};

// The packed image ids sit in the widget's 32-bit user word; its user pointer stays free for the owner.
PackedImages unpackImages(const WIDGET *widget)
{
	// Three ids of 10 bits, so none can exceed 1023: the word 46123 gives a = 0, b = 45 and c =
	// 43.
	const uint32_t packed = widget->userData2;
	return {uint16_t((packed >> 20) & 0x3FF), uint16_t((packed >> 10) & 0x3FF), uint16_t(packed & 0x3FF)};
}

bool widgetHighlighted(const WIDGET *widget)
{
	switch (widget->type)
	{
	case WIDG_FORM:
	case WIDG_BUTTON:
		return (widget->getState() & WBUT_HOVER) != 0;
	case WIDG_EDITBOX:
	{
		// An edit box keeps its hover flag in its own state word; the generic widget state does not carry it.
		const auto *box = dynamic_cast<const W_EDITBOX *>(widget);
		return box != nullptr && (box->editState() & WEDB_HOVER) != 0;
	}
	case WIDG_SLIDER:
	{
		const auto *slider = dynamic_cast<const W_SLIDER *>(widget);
		return slider != nullptr && slider->isHighlighted();
	}
	default:
		return false;
	}
}
} // namespace

W_BUTINIT intPanelCloseButtonInit(uint32_t formId, uint32_t id)
{
	W_BUTINIT close;
	close.formID = formId;
	close.id = id;
	close.x = 117;
	close.y = 0;
	close.width = 15;
	close.height = 15;
	close.pTip = _("Close");
	close.displayFunction = intDisplayImageHighlight;
	close.userData2 = packImageIds(0, 45, 43);
	return close;
}

void intDisplayImageHighlight(WIDGET *widget, int xOffset, int yOffset)
{
	const PackedImages images = unpackImages(widget);
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	// The transporter's launch button flashes while a is not zero, swapping b and c every 250 ms.
	// Here a is just a switch and is not drawn.
	if (images.a != 0 && widget->id == 9010)
	{
		drawInterfaceImage((realTime / 250) % 2 == 0 ? images.b : images.c, x, y);
		return;
	}
	drawInterfaceImage(images.c, x, y);
	if (widgetHighlighted(widget))
		drawInterfaceImage(images.b, x, y);
}

void intDisplayStateButton(WIDGET *widget, int xOffset, int yOffset)
{
	const PackedImages images = unpackImages(widget);
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	const unsigned state = widget->getState();
	if (state & WBUT_DISABLED)
	{
		drawInterfaceImage(images.a, x, y);
		return;
	}
	// The pressed picture must directly follow the normal one in the image sheet, since it is
	// found as c + 1.
	drawInterfaceImage((state & WBUT_DOWN_MASK) ? uint16_t(images.c + 1) : images.c, x, y);
	if (state & WBUT_HOVER)
		drawInterfaceImage(images.b, x, y);
}

void intDisplayImageWithFlash(WIDGET *widget, int xOffset, int yOffset)
{
	const PackedImages images = unpackImages(widget);
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	drawInterfaceImage(images.b, x, y);
	if (images.a != 0 && (realTime / 250) % 2 == 0)
		drawInterfaceImage(images.c, x, y);
}

void intDisplayPlainImage(WIDGET *widget, int xOffset, int yOffset)
{
	// The user word is a single image id here, not a packed triple.
	drawInterfaceImage(uint16_t(widget->userData2), xOffset + widget->x(), yOffset + widget->y());
}

void intDisplayButtonFlash(WIDGET *widget, int xOffset, int yOffset)
{
	ASSERT(widget->type == WIDG_BUTTON, "Not a button");
	const PackedImages images = unpackImages(widget);
	drawInterfaceImage((realTime / 250) % 2 != 0 ? images.c : images.b, xOffset + widget->x(), yOffset + widget->y());
}

void intDisplayEditBoxFrame(WIDGET *widget, int xOffset, int yOffset)
{
	const bool highlighted = widget->type == WIDG_EDITBOX && widgetHighlighted(widget);
	const uint16_t left = highlighted ? 78 : 77, middle = highlighted ? 251 : 249, right = highlighted ? 252 : 250;
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	drawInterfaceImage(left, x, y);
	const int rightAt = x + widget->width() - int(intImageWidth(right));
	const int start = x + int(intImageWidth(left));
	// The middle runs 3 pixels under the right cap, which is drawn last to cover the overlap. A
	// box too narrow for both caps gets no middle.
	if (start < rightAt && IntImages != nullptr)
		iV_DrawImageTiledX(IntImages, middle, start, y, rightAt - start + 3, pie_ScreenOrthoMatrix());
	drawInterfaceImage(right, rightAt, y);
}

// Steps by a twentieth of the range, less near the ends. With 100 stops, 50 goes to 45 or 55, 3
// goes left to 0 and 97 goes right to 100. Left wins if both keys are down.
uint16_t sliderKeyboardStepTarget(uint16_t pos, uint16_t numStops, bool left, bool right)
{
	const unsigned p = pos, n = numStops;
	unsigned step = n / 20;
	if (n < 20)
	{
		step = 1;
	}
	else if (p < n / 20)
	{
		step = p;
	}
	else if (p > n - n / 20)
	{
		step = n - p;
	}
	if (left)
	{
		// At the very end the step computed above is 0, so a step of 1 is forced or the slider
		// would be stuck there; the same holds at 0 going right.
		return p > 0 ? uint16_t(p - (p == n ? 1 : std::min(step, p))) : pos;
	}
	if (right)
	{
		return p < n ? uint16_t(p + (p == 0 ? 1 : std::min(step, n - p))) : pos;
	}
	return pos;
}

void intSliderKeyboardStep(W_SLIDER &slider)
{
	if (slider.isHighlighted())
	{
		// Keys are tested as held, so the slider moves on with every call; with neither key down
		// the position is set to itself.
		slider.setPosition(
		    sliderKeyboardStepTarget(slider.pos, slider.numStops, keyDown(KEY_LEFTARROW), keyDown(KEY_RIGHTARROW)));
	}
}

void intSliderKeyboardStep(WIDGET *widget, W_CONTEXT *)
{
	// Widgets that are not sliders are ignored.
	if (auto *slider = dynamic_cast<W_SLIDER *>(widget))
		intSliderKeyboardStep(*slider);
}
