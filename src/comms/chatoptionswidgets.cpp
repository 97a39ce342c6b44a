// The chat options cells and buttons: each switch reads the mute state every frame and writes it when clicked.
#include "src/comms/chatoptionswidgets.h"
#include "src/comms/chatoptions.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/widget/textfit.h"
#include "src/multiplay/multioptions.h"
#include "src/hci/interfacescreen.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"

namespace
{
constexpr uint16_t IMAGE_NOT_MUTED = 444;
constexpr uint16_t IMAGE_MUTED = 445;
constexpr int IMAGE_SIZE = 16;
const PIELIGHT NORMAL_FILL = pal_RGBA(25, 0, 110, 220);
const PIELIGHT PRESSED_FILL = pal_RGBA(10, 0, 70, 250);
const PIELIGHT NORMAL_BORDER = pal_RGBA(100, 100, 255, 255);
const PIELIGHT HIGHLIGHT_BORDER = pal_RGBA(255, 255, 255, 225);
// A mask for the button state: one of its three bits is enough for a button to be drawn as
// pressed.
constexpr unsigned PRESSED_BITS = 0x16;

// Draws nothing while the interface images are not loaded or when the id is not valid for them, so
// the cells still work without their marks.
void drawMuteImage(uint16_t id, int x, int y, uint8_t alpha)
{
	if (IntImages != nullptr && assertValidImage(IntImages, id))
	{
		iV_DrawAtlasImageTintedAlpha(IntImages, id, x, y, pie_ScreenOrthoMatrix(), alpha,
		                             glm::vec2(float(IMAGE_SIZE), float(IMAGE_SIZE)));
	}
}

void borderedBox(int x0, int y0, int x1, int y1, PIELIGHT border, PIELIGHT fill)
{
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), fill);
	pie_DrawBoxOutline(x0, y0, x1, y1, border, border);
}

// The box of the text buttons: border by hover, press and disabled state, darker while pressed or disabled.
void drawButtonBox(const W_BUTTON &button, int x0, int y0)
{
	const unsigned state = button.getState();
	const bool disabled = (state & WBUT_DISABLED) != 0;
	const bool pressed = (state & PRESSED_BITS) != 0;
	const bool highlighted = (state & WBUT_HOVER) != 0;
	// Hover and press are tested before the disabled state, so a disabled button under the mouse
	// still gets the highlighted border, though with the dark fill.
	borderedBox(x0, y0, x0 + button.width(), y0 + button.height(),
	            highlighted || pressed ? HIGHLIGHT_BORDER : (disabled ? pal_Colours[62] : NORMAL_BORDER),
	            pressed || disabled ? PRESSED_FILL : NORMAL_FILL);
}

// A cell's text: 27 right of the cell's left edge, vertically centred; when wider than the rest of the cell it is
// cut to leave room for the ellipsis, which starts 29 plus the cut width right of the left edge.
void drawCellText(VxText &text, iV_fonts font, int left, int top, int width, int height, PIELIGHT colour)
{
	const int x = left + 27;
	const int y = top + (height - text.lineSize()) / 2 - text.aboveBase();
	if (text.width() <= width - 27)
	{
		text.render(float(x), float(y), colour);
		return;
	}
	// In a cell 100 wide with an ellipsis of 9 the text is cut to 100 - 9 - 29 = 62. The ellipsis
	// then starts at 29 + 62 = 91 and ends at the cell's edge, 100. Very narrow cells give a cut
	// width of 0, not a negative one.
	const int cutWidth = std::max(width - iV_EllipsisPixelWidth(font) - 29, 0);
	text.render(float(x), float(y), colour, 0.f, cutWidth);
	iV_PaintEllipsis(font, colour, float(left + 29 + cutWidth), float(y), 0.f);
}

// Passes the result of the assertion on, so that the make functions can return null for a slot
// outside 0 to MAX_CONNECTED_PLAYERS - 1 before it is used as an index.
bool validSlot(uint32_t slot, const char *message)
{
	return debugAssert(slot < MAX_CONNECTED_PLAYERS, "%s", message);
}
} // namespace

// MARK: - Player cell

std::shared_ptr<VxPlayerMuteStatusLabel> VxPlayerMuteStatusLabel::make(uint32_t playerIdx)
{
	if (!validSlot(playerIdx, "Invalid playerIdx"))
	{
		return nullptr;
	}
	auto label = std::make_shared<VxPlayerMuteStatusLabel>();
	label->playerIdx = playerIdx;
	// The name has to be read before the geometry is set, because idealWidth measures it.
	label->updateText();
	label->setGeometry(0, 0, label->idealWidth(), 22);
	return label;
}

// Reads the name from the slot again, so a rename shows on the next pass. A slot without a human
// player gets an empty name, for which display draws nothing.
void VxPlayerMuteStatusLabel::updateText()
{
	if (isHumanPlayer(playerIdx))
	{
		name = getPlayerName(playerIdx);
		isLocalPlayer = playerIdx == selectedPlayer;
	}
	else
	{
		name.clear();
		isLocalPlayer = false;
	}
}

void VxPlayerMuteStatusLabel::run(W_CONTEXT *)
{
	updateText();
	noLongerHuman = !isHumanPlayer(playerIdx);
}

int32_t VxPlayerMuteStatusLabel::idealWidth()
{
	// The 32 is the 27 that drawCellText keeps free for the mark plus 5 spare on the right, so at
	// this width the name is not cut.
	return widgTextWidth(name, font_regular) + 32;
}

void VxPlayerMuteStatusLabel::display(int xOffset, int yOffset)
{
	if (name.empty())
	{
		return;
	}
	const bool muted = isPlayerMuted(playerIdx);
	PIELIGHT colour = pal_Colours[60];
	if (noLongerHuman)
	{
		colour.a /= 2;
	}
	else if (muted)
	{
		colour = pal_Colours[17];
	}
	const int x0 = xOffset + x(), y0 = yOffset + y();
	cache.setText(VxString::fromUtf8(name), font_regular);
	drawCellText(cache, font_regular, x0, y0, width(), height(), colour);
	// The local player's own row has no mark unless it is muted; other players show one or the
	// other.
	if (muted || noLongerHuman)
	{
		drawMuteImage(IMAGE_MUTED, x0 + 5, y0 + (height() - IMAGE_SIZE) / 2, noLongerHuman ? 125 : 255);
	}
	else if (!isLocalPlayer)
	{
		drawMuteImage(IMAGE_NOT_MUTED, x0 + 5, y0 + (height() - IMAGE_SIZE) / 2, 255);
	}
}

// MARK: - Column switches

void VxChatMuteColButtonBase::released(W_CONTEXT *psContext, WIDGET_KEY key)
{
	// The down state is read before the base class handles the release, since that may clear it.
	// Without this a release over the button could not be told from a full click. The disabled bit
	// is read afterwards, so a button disabled in the meantime does not switch.
	const bool wasDown = (state & WBUT_DOWN_MASK) != 0;
	W_BUTTON::released(psContext, key);
	if (!wasDown || (state & WBUT_DISABLED) != 0)
	{
		return;
	}
	if (key == WKEY_PRIMARY)
	{
		toggleMuted();
	}
	else if (key == WKEY_SECONDARY)
	{
		secondaryClick();
	}
}

void VxChatMuteColButtonBase::display(int xOffset, int yOffset)
{
	const bool disabled = (state & WBUT_DISABLED) != 0;
	const bool pressed = (state & PRESSED_BITS) != 0;
	const bool highlighted = (state & WBUT_HOVER) != 0;
	const int x0 = xOffset + x(), y0 = yOffset + y();
	// The cell may be as wide as its column, but the box stays at 26 and is centred: in a column
	// 50 wide it starts 12 from the left, and the image of 16 starts at 17.
	const int boxWidth = std::min(width(), 26);
	const int bx = x0 + (width() - boxWidth) / 2;
	if (!disabled)
	{
		borderedBox(bx, y0, bx + boxWidth, y0 + height(), highlighted || pressed ? HIGHLIGHT_BORDER : NORMAL_BORDER,
		            pressed ? PRESSED_FILL : NORMAL_FILL);
	}
	const bool muted = isMuted();
	// With this flag an unmuted switch is an empty box, or nothing at all when it is also
	// disabled, as no box is drawn then.
	if (!muted && hideUnmutedImage)
	{
		return;
	}
	drawMuteImage(muted ? IMAGE_MUTED : IMAGE_NOT_MUTED, x0 + (width() - IMAGE_SIZE) / 2,
	              y0 + (height() - IMAGE_SIZE) / 2, disabled ? 125 : 255);
}

// Null for an invalid slot, which makes newPlayerMuteRow give up the row. The initial state
// matches what run works out on each pass, so the switch is right even before its first run.
std::shared_ptr<VxGlobalChatMuteColButton>
VxGlobalChatMuteColButton::make(uint32_t playerIdx, const std::shared_ptr<VxChatOptionsForm> &form, bool readOnly)
{
	if (!validSlot(playerIdx, "Invalid playerPosition"))
	{
		return nullptr;
	}
	auto button = std::make_shared<VxGlobalChatMuteColButton>();
	button->hideUnmutedImage = true;
	button->playerIdx = playerIdx;
	button->form = form;
	button->readOnly = readOnly;
	button->setState(!isHumanPlayer(playerIdx) || readOnly ? unsigned(WBUT_DISABLED) : 0u);
	button->setGeometry(0, 0, 26, 22);
	return button;
}

void VxGlobalChatMuteColButton::run(W_CONTEXT *psContext)
{
	W_BUTTON::run(psContext);
	const bool disable = !playerIdx || !isHumanPlayer(*playerIdx) || readOnly;
	// Only the disabled bit is touched; hover and press bits survive, otherwise a click in
	// progress would be lost on each pass.
	setState(disable ? (state | WBUT_DISABLED) : (state & ~unsigned(WBUT_DISABLED)));
}

// The stored value is a permission, the opposite of muted: true means that the player may chat
// freely. A switch without a slot counts as not muted.
bool VxGlobalChatMuteColButton::isMuted() const
{
	return playerIdx && !ingame.hostChatPermissions[*playerIdx];
}

void VxGlobalChatMuteColButton::setMuted(bool muted)
{
	// setMuted can be called without a click, so it repeats the conditions under which run
	// disables the switch.
	if (readOnly || !playerIdx || !isHumanPlayer(*playerIdx))
	{
		return;
	}
	// The permission is written first, so the host's message and the form's callback both come
	// after the change. The message needs a host with communication on; the callback needs the
	// form to be still alive.
	ingame.hostChatPermissions[*playerIdx] = !muted;
	if (NetPlay.isHost && NetPlay.bComms)
	{
		sendHostConfig();
	}
	if (auto owner = form.lock(); owner && owner->onChatPermissionsChanged)
	{
		owner->onChatPermissionsChanged();
	}
}

std::shared_ptr<VxLocalChatMuteColButton> VxLocalChatMuteColButton::make(uint32_t playerIdx)
{
	if (!validSlot(playerIdx, "Invalid playerPosition"))
	{
		return nullptr;
	}
	auto button = std::make_shared<VxLocalChatMuteColButton>();
	button->playerIdx = playerIdx;
	// The own row's switch is disabled by run as well, so while unmuted its cell stays blank.
	button->hideUnmutedImage = playerIdx == selectedPlayer;
	button->setGeometry(0, 0, 26, 22);
	return button;
}

void VxLocalChatMuteColButton::run(W_CONTEXT *psContext)
{
	W_BUTTON::run(psContext);
	const bool disable = playerIdx == selectedPlayer || !isHumanPlayer(playerIdx);
	setState(disable ? (state | WBUT_DISABLED) : (state & ~unsigned(WBUT_DISABLED)));
}

bool VxLocalChatMuteColButton::isMuted() const
{
	return ingame.localChatMute[playerIdx];
}

void VxLocalChatMuteColButton::setMuted(bool muted)
{
	// Slots without a human player and the local player are ignored, the same cases that run
	// disables.
	if (isHumanPlayer(playerIdx) && playerIdx != selectedPlayer)
	{
		setPlayerMuted(playerIdx, muted);
	}
}

// MARK: - "New Joins"

void VxPlayerChatMuteButtonBase::released(W_CONTEXT *psContext, WIDGET_KEY key)
{
	// As in the column switches, the state before the base call tells whether the button was
	// really down.
	const bool wasDown = (state & WBUT_DOWN_MASK) != 0;
	W_BUTTON::released(psContext, key);
	if (!wasDown || (state & WBUT_DISABLED) != 0)
	{
		return;
	}
	if (key == WKEY_PRIMARY)
	{
		toggleMuted();
	}
	else if (key == WKEY_SECONDARY)
	{
		secondaryClick();
	}
}

int32_t VxPlayerChatMuteButtonBase::idealWidth()
{
	return widgTextWidth(text.toStdString(), fontId) + 32;
}

void VxPlayerChatMuteButtonBase::display(int xOffset, int yOffset)
{
	const bool disabled = (state & WBUT_DISABLED) != 0;
	const bool pressed = (state & PRESSED_BITS) != 0;
	const int x0 = xOffset + x(), y0 = yOffset + y();
	drawButtonBox(*this, x0, y0);
	const bool muted = isMuted();
	// Pressed takes precedence over disabled, and disabled over muted. A disabled switch shows its
	// text at half the alpha.
	PIELIGHT colour = pressed ? pal_Colours[16] : pal_Colours[60];
	if (!pressed && disabled)
	{
		colour.a /= 2;
	}
	else if (!pressed && muted)
	{
		colour = pal_Colours[17];
	}
	cache.setText(text, fontId);
	drawCellText(cache, fontId, x0, y0, width(), height(), colour);
	// A disabled switch shows the muted image whatever isMuted says, and fainter.
	drawMuteImage(muted || disabled ? IMAGE_MUTED : IMAGE_NOT_MUTED, x0 + 5, y0 + 2, disabled ? 125 : 255);
}

std::shared_ptr<VxHostFreeChatPlayerMuteButton>
VxHostFreeChatPlayerMuteButton::make(const std::shared_ptr<VxChatOptionsForm> &form)
{
	auto button = std::make_shared<VxHostFreeChatPlayerMuteButton>();
	button->form = form;
	// Text and font must be set before idealWidth measures them for the geometry.
	button->updateText();
	button->setGeometry(0, 0, button->idealWidth(), 22);
	return button;
}

void VxHostFreeChatPlayerMuteButton::updateText()
{
	text = _("New Joins");
	fontId = font_regular;
}

bool VxHostFreeChatPlayerMuteButton::isMuted() const
{
	// The default says whether later joiners may chat freely, so muted is its negation.
	return !NETgetHostingChatDefault();
}

// Only the default for later joins changes: nothing is sent and the form is not told.
void VxHostFreeChatPlayerMuteButton::setMuted(bool muted)
{
	NETsetHostingChatDefault(!muted);
}

// MARK: - Text buttons

std::shared_ptr<VxChatOptionsButton> VxChatOptionsButton::make(const std::string &text, iV_fonts font)
{
	auto button = std::make_shared<VxChatOptionsButton>();
	button->text = VxString::fromUtf8(text);
	button->fontId = font;
	return button;
}

std::string VxChatOptionsButton::getTip()
{
	// A shortened label shows its full text as the tip in place of the normal one. This depends on
	// the latest display, which decides whether the text was cut.
	return wasTruncated ? text.toStdString() : tip;
}

void VxChatOptionsButton::display(int xOffset, int yOffset)
{
	ASSERT_OR_RETURN(, parent() != nullptr, "Button has no parent");
	const bool disabled = (state & WBUT_DISABLED) != 0;
	const bool pressed = (state & PRESSED_BITS) != 0;
	const int x0 = xOffset + x(), y0 = yOffset + y();
	drawButtonBox(*this, x0, y0);
	const PIELIGHT colour = disabled ? pal_Colours[66] : pressed ? pal_Colours[16] : pal_Colours[60];
	// With width and text unchanged the fit starts from the font found last time, which spares
	// repeating the search on each frame. After a change it starts from fontId again, so a button
	// that has grown can return to its normal font.
	const iV_fonts start = lastFont && lastWidth == width() && lastText == text.toStdString() ? *lastFont : fontId;
	const iV_fonts font = fitTextFont(cache, text.toStdString(), start, width() - 10, true);
	lastFont = font;
	lastWidth = width();
	lastText = text.toStdString();
	// The text is centred but keeps 5 from the left edge: in a button 60 wide, text 58 wide would
	// start at 1 and is moved to 5.
	const int textX = std::max(x0 + (width() - cache.width()) / 2, x0 + 5);
	const int textY = y0 + (height() - cache.lineSize()) / 2 - cache.aboveBase();
	wasTruncated = drawTextWithEllipsis(cache, font, textX, textY, width(), colour);
}
