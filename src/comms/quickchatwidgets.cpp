// Drawing and pressing the quick chat buttons.
#include "src/comms/quickchatwidgets.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/textfit.h"
#include "src/multiplay/multiplay.h"

namespace
{
const PIELIGHT DARK_FILL = pal_RGBA(10, 0, 70, 250);
const PIELIGHT LIGHT_FILL = pal_RGBA(25, 0, 110, 220);
const PIELIGHT WHITE_BORDER = pal_RGBA(255, 255, 255, 150);
const PIELIGHT MESSAGE_BACKGROUND = pal_RGBA(0, 0, 67, 255);
const PIELIGHT MESSAGE_INNER_HOVER = pal_RGBA(255, 255, 255, 200);
const PIELIGHT MESSAGE_INNER = pal_RGBA(255, 255, 255, 75);
const PIELIGHT MESSAGE_HOVER_FILL = pal_RGBA(0, 0, 255, 70);

bool heldDown(unsigned state)
{
	return (state & WBUT_DOWN_MASK) != 0;
}

// The box and text colour the toggle and the player button share; `checked` only for the toggle.
PIELIGHT drawChoiceBox(const W_BUTTON &button, int x0, int y0, bool checked)
{
	// Down wins over everything else, and hover lightens the border only while the button is
	// enabled, so a disabled button does not react to the mouse.
	const unsigned state = button.getState();
	const bool disabled = (state & WBUT_DISABLED) != 0;
	const bool down = heldDown(state);
	const PIELIGHT fill = down || disabled ? DARK_FILL : LIGHT_FILL;
	const PIELIGHT border =
	    down || checked || ((state & WBUT_HOVER) != 0 && !disabled) ? WHITE_BORDER : pal_Colours[62];
	pie_DrawBorderedBox(x0, y0, x0 + button.width(), y0 + button.height(), 0, border, border, fill);
	PIELIGHT text = down || checked ? pal_Colours[16] : pal_Colours[60];
	if (disabled)
	{
		// Halves the opacity and keeps the hue: an alpha of 255 becomes 127.
		text.a = uint8_t(text.a >> 1);
	}
	return text;
}

int centredY(VxText &text, int y0, int h)
{
	// (h - lineSize) / 2 gives the top of the centred line, and taking off aboveBase moves from
	// there to the baseline that render expects. With y0 0, h 20, a line of 14 and an aboveBase of
	// -11 the result is 3 + 11 = 14.
	return y0 + (h - text.lineSize()) / 2 - text.aboveBase();
}

// The press handling of W_BUTTON, then whether it left the button pressed.
bool pressTookEffect(W_BUTTON &button, W_CONTEXT *psContext, WIDGET_KEY key)
{
	// The qualified call skips virtual dispatch. A plain button.clicked would land in the override
	// that called this function and recurse without end.
	button.W_BUTTON::clicked(psContext, key);
	return (button.getState() & WBUT_PRESSED) != 0;
}
} // namespace

std::string VxQuickChatButton::getTip()
{
	// The flag comes from the latest display, so until the button has been drawn once its own tip
	// is shown. A cut caption replaces that tip, as the full wording can't be read anywhere else.
	return captionTruncated ? text.toStdString() : tip;
}

void VxQuickChatButton::display(int xOffset, int yOffset)
{
	ASSERT_OR_RETURN(, parent() != nullptr, "Keymap buttons should have a parent container!");
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
	pie_FillRectOpaque(float(x0), float(y0), float(x0 + w), float(y0 + h), MESSAGE_BACKGROUND);
	const bool highlighted = (state & WBUT_HOVER) != 0 && (state & WBUT_DISABLED) == 0;
	const PIELIGHT inner = highlighted ? MESSAGE_INNER_HOVER : MESSAGE_INNER;
	pie_DrawBoxOutline(x0 + 1, y0 + 1, x0 + w, y0 + h, inner, inner);
	if (highlighted)
	{
		pie_FillRectColour(float(x0), float(y0), float(x0 + w), float(y0 + h), MESSAGE_HOVER_FILL);
	}
	// The order of drawing matters from here up: background, outline, then the translucent hover
	// tint over both, and the caption last so that the tint doesn't cover it.
	const PIELIGHT colour = (state & WBUT_DISABLED) != 0 ? pal_Colours[66] : pal_Colours[60];
	// Measured again only when the width or the caption changed; otherwise the fitted font is kept.
	const bool refit = captionFont == font_count || w != fittedWidth || fittedCaption != text.toStdString();
	// A refit starts again from fontId and not from the font kept last time, so a caption that was
	// shrunk can grow back once the button is wider. The 10 pixels taken off are a margin of 5 on
	// each side, which matches the x0 + 5 where the text starts.
	captionFont = fitTextFont(captionText, text.toStdString(), refit ? fontId : captionFont, w - 10, true);
	fittedCaption = text.toStdString();
	fittedWidth = w;
	captionTruncated = drawTextWithEllipsis(captionText, captionFont, x0 + 5, centredY(captionText, y0, h), w, colour);
}

void VxQuickChatToggleMixedCheckButton::clicked(W_CONTEXT *psContext, WIDGET_KEY key)
{
	if (pressTookEffect(*this, psContext, key))
	{
		// Mixed goes to Checked, the same as Unchecked, so the first press on a partly chosen
		// group selects it and a second one clears it.
		checkState = checkState == Checked ? Unchecked : Checked;
	}
}

void VxQuickChatToggleMixedCheckButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	// Mixed gets the same box and text colour as Unchecked; only the dash tells them apart.
	const PIELIGHT colour = drawChoiceBox(*this, x0, y0, checkState == Checked);
	captionText.setText(text, fontId);
	const int textY = centredY(captionText, y0, height());
	captionText.render(float(x0 + (width() - captionText.width()) / 2), float(textY), colour);
	const char *mark = checkState == Checked ? "\u2713" : checkState == Mixed ? "-" : "";
	markText.setText(VxString::fromUtf8(mark), font_regular);
	markText.render(float(x0 + 5), float(textY), colour);
}

std::shared_ptr<VxQuickChatPlayerButton> VxQuickChatPlayerButton::make(uint32_t playerIndex)
{
	auto button = std::make_shared<VxQuickChatPlayerButton>();
	button->playerIndex = playerIndex;
	const PLAYER *slot = playerIndex < NetPlay.players.size() ? &NetPlay.players[playerIndex] : nullptr;
	// The number shown is the slot's position, which may differ from its index; the index stands
	// in only when there is no such slot. Index 3 at position 0 is captioned "0: " and the name,
	// while position 11 gets the name alone.
	button->playerPosition = slot ? slot->position : int32_t(playerIndex);
	std::string caption;
	if (button->playerPosition <= 10)
	{
		caption = std::to_string(button->playerPosition) + ": ";
	}
	const char *name = getPlayerName(playerIndex);
	caption += name ? name : "";
	button->text = VxString::fromUtf8(caption);
	button->fontId = font_regular;
	const bool localSpectator =
	    realSelectedPlayer < NetPlay.players.size() && NetPlay.players[realSelectedPlayer].isSpectator;
	// Spectators and players can't pick each other: the button is disabled when its slot and the
	// local player are on different sides of that line. A local index out of range counts as not
	// spectating.
	if (slot && slot->isSpectator != localSpectator)
	{
		button->setState(WBUT_DISABLED);
	}
	button->setGeometry(0, 0, widgTextWidth(caption, font_regular) + 20, 20);
	return button;
}

void VxQuickChatPlayerButton::clicked(W_CONTEXT *psContext, WIDGET_KEY key)
{
	if (pressTookEffect(*this, psContext, key))
	{
		// The lock bit alone is flipped, so other state bits survive and a second press releases
		// the player again.
		state ^= WBUT_CLICKLOCK;
	}
}

void VxQuickChatPlayerButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	const PIELIGHT colour = drawChoiceBox(*this, x0, y0, false);
	if (text.isEmpty())
	{
		return;
	}
	captionText.setText(text, fontId);
	captionText.render(float(x0 + (width() - captionText.width()) / 2), float(centredY(captionText, y0, height())),
	                   colour);
}
