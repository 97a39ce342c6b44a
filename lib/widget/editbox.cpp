// The one-line text entry: clicking starts editing and takes the screen's focus; each frame the typed keys are
// applied at the caret; the visible part of the text scrolls so the caret stays in the box.
#include "lib/widget/editbox.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget_local.h"

namespace
{
constexpr int boxTextMargin = 16;
} // namespace

W_EDITBOX::W_EDITBOX()
    : WIDGET(WIDG_UNSPECIFIED), highlightSound(widgGetHighlightSound()), clickSound(widgGetClickSound()),
      errorSound(widgGetErrorSound()), soundCallback(widgGetSoundCallback()), boxColourTopLeft(pal_Colours[62]),
      boxColourBottomRight(pal_Colours[61]), boxColourBackground(pal_Colours[59])
{
}

W_EDITBOX::W_EDITBOX(const W_EDBINIT *init)
    : WIDGET(init, WIDG_EDITBOX), fontId(init->FontID), customBoxDisplay(init->pBoxDisplay),
      highlightSound(widgGetHighlightSound()), clickSound(widgGetClickSound()), errorSound(widgGetErrorSound()),
      soundCallback(widgGetSoundCallback()), boxColourTopLeft(pal_Colours[62]), boxColourBottomRight(pal_Colours[61]),
      boxColourBackground(pal_Colours[59])
{
	ASSERT((init->style & ~(0 | WIDG_HIDDEN)) == 0, "Unknown edit box style");
	setString(VxString::fromUtf8(init->pText));
}

W_EDITBOX::~W_EDITBOX()
{
	// While editing, text input is bound to this pointer by run, so it has to be stopped before
	// the object goes away.
	if (isEditing())
	{
		debug(LOG_INFO, "Editbox seems to still have focus, and is editable, as it's being destroyed.");
		StopTextInput(this);
	}
}

// Puts the box back to idle: a running edit ends without the editing-stopped handler, the hover
// and disabled bits are dropped, and the length limit returns to 72. A caller that wants another
// limit sets it after this call.
void W_EDITBOX::setString(VxString text)
{
	aText = text;
	state = WEDB_NOT_EDITING;
	scrollStart = 0;
	maxStringSize = 72;
	fitStringStart();
	dirty = true;
}

void W_EDITBOX::setPlaceholder(const std::string &text)
{
	placeholder = VxString::fromUtf8(text);
	dirty = true;
}

void W_EDITBOX::setBoxColours(PIELIGHT first, PIELIGHT second, PIELIGHT background)
{
	boxColourTopLeft = first;
	boxColourBottomRight = second;
	boxColourBackground = background;
}

// Only the disabled bit is taken over; mode and hover belong to the box. From state 0x12 (hover,
// inserting), newState 0x20 gives 0x32.
void W_EDITBOX::setState(unsigned newState)
{
	state = (newState & WEDB_DISABLED) != 0 ? state | WEDB_DISABLED : state & ~WEDB_DISABLED;
}

int W_EDITBOX::textWidth(int from, int count) const
{
	if (count <= 0 || !iV_TextInitialised())
	{
		return 0;
	}
	return iV_MeasureTextWidth(shownText(from, count), fontId);
}

VxString W_EDITBOX::shownText(int from, int count) const
{
	if (masked)
	{
		// Stars stop where the text does: with 5 characters, from 3 and count 10 give 2 stars.
		const int length = std::max(0, std::min(count, int(aText.length()) - from));
		return VxString::fromUtf8(std::string(size_t(length), '*'));
	}
	return aText.substr(size_t(from), size_t(count));
}

// Keeps scrollStart and drops characters from the right until the rest fits. The resulting
// visibleChars is what display draws and what caret moves are checked against.
void W_EDITBOX::fitStringStart()
{
	const int space = width() - boxTextMargin;
	int count = std::max(aText.length() - scrollStart, 0);
	while (count > 0 && textWidth(scrollStart, count) > space)
	{
		--count;
	}
	visibleChars = count;
	visibleWidth = textWidth(scrollStart, count);
}

// Fits from the other side: scrollStart advances from 0 until the tail fits, which keeps the last
// character in view with as much text before it as there is room for.
void W_EDITBOX::fitStringEnd()
{
	const int space = width() - boxTextMargin;
	const int length = aText.length();
	scrollStart = 0;
	while (scrollStart < length && textWidth(scrollStart, length - scrollStart) > space)
	{
		++scrollStart;
	}
	visibleChars = length - scrollStart;
	visibleWidth = textWidth(scrollStart, visibleChars);
}

void W_EDITBOX::geometryChanged()
{
	if (!isEditing())
	{
		fitStringStart();
	}
}

// Tries ever shorter visible prefixes until one ends at or left of xPos, then picks the nearer of
// that end and the one tried before it; a tie goes right. With 10-pixel characters and xPos 31,
// three characters give d = 7 and two give -3, so the caret lands after the second.
void W_EDITBOX::setCursorPosPixels(int xPos)
{
	int count = visibleChars;
	int remembered = scrollStart + count;
	int rememberedDistance = INT32_MAX;
	while (count > 0)
	{
		const int d = textWidth(scrollStart, count) + 8 - xPos;
		if (d <= 0)
		{
			insPos = rememberedDistance > -d ? scrollStart + count : remembered;
			return;
		}
		remembered = scrollStart + count;
		rememberedDistance = d;
		--count;
	}
	insPos = scrollStart;
}

// Returns false when nothing went in: for a key without a character (0), or, with the error sound,
// when the text is at maxStringSize.
bool W_EDITBOX::insertChar(uint32_t ch)
{
	if (ch == 0)
	{
		return false;
	}
	ASSERT(insPos <= aText.length(), "Invalid insertion point");
	if (aText.length() < maxStringSize)
	{
		aText.insert(size_t(std::min(insPos, aText.length())), VxUniCodepoint::fromUTF32(ch));
		++insPos;
		return true;
	}
	if (soundCallback != nullptr)
	{
		soundCallback(errorSound);
	}
	return false;
}

bool W_EDITBOX::overwriteChar(uint32_t ch)
{
	if (ch == 0)
	{
		return false;
	}
	ASSERT(insPos <= aText.length(), "overwriteChar: Invalid insertion point");
	dirty = true;
	// At the end there is nothing to replace, so the character is added under insertChar's length
	// limit; elsewhere the length does not change.
	if (insPos >= aText.length())
	{
		return insertChar(ch);
	}
	aText.replace(size_t(insPos), 1, VxUniCodepoint::fromUTF32(ch));
	++insPos;
	return true;
}

void W_EDITBOX::clicked(W_CONTEXT *psContext, WIDGET_KEY)
{
	if (state & WEDB_DISABLED)
	{
		return;
	}
	// Measured against the text as the user sees it, so this comes before fitStringEnd moves
	// scrollStart.
	setCursorPosPixels(psContext->mx - x());
	blinkOffset = static_cast<uint32_t>(widget_local::ticks());
	if (!isEditing())
	{
		if (soundCallback != nullptr && !suppressClickSound)
		{
			soundCallback(clickSound);
		}
		state = (state & ~WEDB_MODE_MASK) | WEDB_INSERTING;
		fitStringEnd();
		// The fit has scrolled the text, so the caret found from the old view may be out of sight;
		// the end is in view.
		if (scrollStart > 0)
		{
			insPos = aText.length();
		}
		// Drops what was typed before the click, which run would otherwise insert.
		inputClearTextBuffer();
		if (auto psScreen = screenPointer())
		{
			psScreen->setFocus(shared_from_this());
		}
		else
		{
			ASSERT(false, "W_EDITBOX is not attached to any screen?");
		}
	}
	dirty = true;
}

void W_EDITBOX::simulateClick(W_CONTEXT *psContext, bool silenceClickAudio, WIDGET_KEY key)
{
	suppressClickSound = silenceClickAudio;
	clicked(psContext, key);
	suppressClickSound = false;
}

void W_EDITBOX::scrollLeft()
{
	// Six characters at a time, stopping at 0: 10 becomes 4, and 6 becomes 0.
	scrollStart = scrollStart < 7 ? 0 : scrollStart - 6;
	fitStringStart();
}

// Replaces the whole text, whatever the caret position. Line breaks are stripped only when there
// is no transform function, which otherwise gets the raw clipboard text; the length limit applies
// to both results.
void W_EDITBOX::paste()
{
	VxString text = get_scrap();
	if (onPasteTransformFunc)
	{
		text = onPasteTransformFunc(text);
	}
	else
	{
		text.replace(VxUniCodepoint::fromUTF32(13), VxString());
		text.replace(VxUniCodepoint::fromUTF32(10), VxString());
	}
	if (text.length() >= maxStringSize)
	{
		text.truncate(maxStringSize);
	}
	aText = text;
	insPos = aText.length();
	fitStringEnd();
	debug(LOG_INPUT, "EditBox paste");
}

bool W_EDITBOX::handleKey(int32_t key, uint32_t unicode, W_CONTEXT *)
{
	const int length = aText.length();
	// Fetched before any handler runs, so clearFocus still has the screen if a return handler
	// detaches the box.
	auto psScreen = screenPointer();
	const auto clearFocus = [&]
	{
		if (psScreen != nullptr)
		{
			psScreen->setFocus(nullptr);
		}
	};
	switch (key)
	{
	case KEY_BACKSPACE:
		if (insPos > 0)
		{
			--insPos;
			ASSERT(insPos <= aText.length(), "Invalid deletion point");
			aText.remove(size_t(insPos), 1);
			// Scrolls back once the caret reaches the left edge, so that the characters the next
			// backspace would remove can be seen.
			if (insPos <= scrollStart)
			{
				scrollStart = scrollStart < 7 ? 0 : scrollStart - 6;
			}
			fitStringStart();
		}
		debug(LOG_INPUT, "EditBox cursor backspace");
		return true;
	case KEY_TAB:
		debug(LOG_INPUT, "EditBox cursor tab");
		// A tab handler that returns true ends this frame's key handling; the box's mode is not
		// changed here.
		return !(onTabHandler && onTabHandler(*this));
	case KEY_RETURN:
	case KEY_KPENTER:
		debug(LOG_INPUT, "EditBox cursor return");
		StopTextInput(this);
		// The handler runs while the box still counts as editing. Should clearFocus end the edit
		// through focusLost, the stopEditing below returns early, so the editing-stopped handler
		// is not run twice.
		if (onReturnHandler)
		{
			onReturnHandler(*this);
		}
		clearFocus();
		stopEditing();
		return false;
	case KEY_ESC:
		debug(LOG_INPUT, "EditBox cursor escape");
		// Escape works in two steps: the first press clears the text and keeps editing, and a
		// press on an empty box ends the edit.
		if (!aText.isEmpty())
		{
			aText.clear();
			insPos = scrollStart = 0;
			fitStringStart();
			inputResetState();
			return true;
		}
		clearFocus();
		inputResetState();
		stopEditing();
		if (onEscapeHandler)
		{
			onEscapeHandler(*this);
		}
		return false;
	case KEY_DELETE:
		ASSERT(insPos <= aText.length(), "Invalid deletion point");
		if (insPos < length)
		{
			aText.remove(size_t(insPos), 1);
		}
		fitStringStart();
		debug(LOG_INPUT, "EditBox cursor delete");
		return true;
	case KEY_UPARROW:
		debug(LOG_INPUT, "EditBox cursor up");
		return true;
	case KEY_DOWNARROW:
		debug(LOG_INPUT, "EditBox cursor down");
		return true;
	case KEY_RIGHTARROW:
		insPos = std::min(insPos + 1, length);
		if (insPos > scrollStart + visibleChars)
		{
			scrollStart = std::min(scrollStart + 6, length - 1);
			fitStringStart();
		}
		debug(LOG_INPUT, "EditBox cursor right (%d, %d, %d)", insPos, scrollStart, visibleChars);
		return true;
	case KEY_LEFTARROW:
		insPos = std::max(insPos - 1, 0);
		if (insPos < scrollStart)
		{
			scrollLeft();
		}
		debug(LOG_INPUT, "EditBox cursor left");
		return true;
	case KEY_INSERT:
		state = (state & ~WEDB_MODE_MASK) |
		        ((state & WEDB_MODE_MASK) == WEDB_INSERTING ? WEDB_OVERWRITING : WEDB_INSERTING);
		debug(LOG_INPUT, "EditBox cursor insert");
		return true;
	case KEY_HOME:
		insPos = scrollStart = 0;
		fitStringStart();
		debug(LOG_INPUT, "EditBox cursor home");
		return true;
	case KEY_END:
		insPos = length;
		if (insPos != scrollStart + visibleChars)
		{
			fitStringEnd();
		}
		debug(LOG_INPUT, "EditBox cursor end");
		return true;
	case KEY_PAGEUP:
		debug(LOG_INPUT, "EditBox cursor page up");
		return true;
	case KEY_PAGEDOWN:
		debug(LOG_INPUT, "EditBox cursor page down");
		return true;
	default:
		break;
	}
	// Control combinations other than paste are swallowed, so that they put no character into the
	// text.
	if (keyDown(KEY_LCTRL) || keyDown(KEY_RCTRL))
	{
		if (key == KEY_V)
		{
			paste();
		}
		return true;
	}
	const bool done = (state & WEDB_MODE_MASK) == WEDB_OVERWRITING ? overwriteChar(unicode) : insertChar(unicode);
	if (!done)
	{
		return true;
	}
	if (insPos == aText.length())
	{
		fitStringEnd();
	}
	else
	{
		fitStringStart();
		if (insPos > scrollStart + visibleChars)
		{
			scrollStart = std::min(scrollStart + 6, aText.length() - 1);
		}
	}
	return true;
}

void W_EDITBOX::run(W_CONTEXT *psContext)
{
	if (!isEditing())
	{
		return;
	}
	dirty = true;
	StartTextInput(this, absolutePosX(), absolutePosY(), width(), height());
	const int mx = psContext->mx, my = psContext->my;
	if (mouseButtonPressed(MOUSE_LMB) && !(mx >= x() && mx < x() + width() && my >= y() && my < y() + height()))
	{
		StopTextInput(this);
		if (auto psScreen = screenPointer())
		{
			psScreen->setFocus(nullptr);
		}
		return;
	}
	const auto keep = shared_from_this(); // a handler may remove the box
	uint32_t unicode = 0;
	for (KEY_CODE key = inputGetNextKey(&unicode); key != 0; key = inputGetNextKey(&unicode))
	{
		blinkOffset = static_cast<uint32_t>(widget_local::ticks());
		if (!handleKey(key, unicode, psContext))
		{
			return;
		}
		// Cleared so that a key without a character cannot insert the previous one again.
		unicode = 0;
	}
}

void W_EDITBOX::stopEditing()
{
	// A second call does nothing, as when both a key and focusLost end the same edit.
	if (!isEditing() || (state & WEDB_DISABLED) != 0)
	{
		return;
	}
	state = WEDB_NOT_EDITING;
	scrollStart = 0;
	fitStringStart();
	StopTextInput(this);
	dirty = true;
	// Called last, when the box is idle, so the handler may start a new edit without it being
	// undone here.
	if (onEditingStoppedHandler)
	{
		onEditingStoppedHandler(*this);
	}
}

void W_EDITBOX::focusLost()
{
	ASSERT(!(state & WEDB_DISABLED), "editBoxFocusLost: disabled edit box");
	if (isEditing() && !(state & WEDB_DISABLED))
	{
		stopEditing();
	}
	if (auto psScreen = screenPointer())
	{
		psScreen->setReturn(shared_from_this());
	}
}

void W_EDITBOX::highlight(W_CONTEXT *)
{
	if (state & WEDB_DISABLED)
	{
		return;
	}
	if (soundCallback != nullptr)
	{
		soundCallback(highlightSound);
	}
	state |= WEDB_HOVER;
}

void W_EDITBOX::highlightLost()
{
	if (state & WEDB_DISABLED)
	{
		return;
	}
	state &= WEDB_MODE_MASK;
}

void W_EDITBOX::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	// A custom display replaces the frame and the hover outline only; the text and caret are still
	// drawn below.
	if (customBoxDisplay != nullptr)
	{
		customBoxDisplay(this, xOffset, yOffset);
	}
	else
	{
		pie_DrawBorderedBox(x0, y0, x1, y1, 0, boxColourTopLeft, boxColourBottomRight, boxColourBackground);
	}
	VxString shown = shownText(std::min(scrollStart, aText.length()), visibleChars);
	PIELIGHT colour = pal_Colours[60];
	if (aText.isEmpty() && !placeholder.isEmpty())
	{
		shown = placeholder;
		colour = placeholderTextColour ? *placeholderTextColour : (isEditing() ? pal_Colours[39] : pal_Colours[60]);
	}
	if (state & WEDB_DISABLED)
	{
		colour = pal_Colours[18];
	}
	if (displayCache == nullptr)
	{
		displayCache = std::make_unique<VxText>();
	}
	displayCache->setText(shown, fontId);
	const int h = displayCache->lineSize();
	const int top = y0 + (height() - h) / 2;
	const int baseline = top - displayCache->aboveBase();
	displayCache->render(float(x0 + 4), float(baseline), colour);
	// Shown for 800 ticks, then hidden for 800, counted from the last key or click: 700 elapsed
	// gives 0 and shows it, 900 gives 1 and hides it. The unsigned subtraction stays right when
	// the tick count wraps.
	if (isEditing() && ((static_cast<uint32_t>(widget_local::ticks()) - blinkOffset) / 800) % 2 == 0)
	{
		const int cx = x0 + 4 + textWidth(scrollStart, insPos - scrollStart);
		// The caret's box has no width (inserting) or no height (overwriting); it is filled one pixel thick so that
		// it shows at all.
		if ((state & WEDB_MODE_MASK) == WEDB_INSERTING)
		{
			// belowBase is the descender, negative: the bar runs from the line's top to its bottom.
			pie_FillBox(cx, top, cx + 1, baseline - displayCache->belowBase(), pal_Colours[64]);
		}
		else
		{
			pie_FillBox(cx, baseline, cx + 8, baseline + 1, pal_Colours[64]);
		}
	}
	if (customBoxDisplay == nullptr && (state & WEDB_HOVER) != 0)
	{
		pie_DrawBoxOutline(x0 - 2, y0 - 2, x1 + 2, y1 + 2, pal_Colours[63], pal_Colours[63]);
	}
}
