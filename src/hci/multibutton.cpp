// Image buttons of the lobby and the front end.
#include "src/hci/multibutton.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/screen.h"
#include "src/data/init.h"
#include "src/objects/baseobject.h"
#include "src/save/saveload.h"
#include "src/screens/screensize.h"

namespace
{
// Colour mode 12: a tint going once round the hues every 4000 ms of real time.
PIELIGHT cyclingColour()
{
	// A full turn is 65536 angle units, so the remainder of 4000 ms is scaled onto 0 to 65519. At
	// 5000 ms the remainder is 1000, and 1000 * 65536 / 4000 gives 16384, a quarter turn.
	const auto angle = uint16_t((realTime % 4000) * 65536 / 4000);
	// The low byte of each sine with its top bit flipped.
	const auto channel = [](int32_t value) { return uint8_t((value + 128) & 0xff); };
	// The offsets lie a third of a turn to either side and wrap in 16 bits, so red, green and blue
	// peak at different times. With amplitude 127 the shifted values stay within 1 to 255, and a
	// sine of 0 gives 128.
	return pal_RGBA(channel(iSineR(angle, 127)), channel(iSineR(uint16_t(angle + 0x5555), 127)),
	                channel(iSineR(uint16_t(angle - 0x5556), 127)), 255);
}
} // namespace

// Painting goes from back to front: frame, normal picture, pressed picture, hover highlight, grey
// veil. Later layers cover earlier ones, so the order must be kept.
void VxMultiButton::display(int xOffset, int yOffset)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	if (sheet == nullptr)
		return;
	const int x0 = xOffset + x(), y0 = yOffset + y();
	const auto framedPicture = [](uint16_t image)
	{ return image == 64 || image == 66 || image == 67 || image == 190 || image == 191; };
	// A set framedBackground overrides the list of pictures. Both sides of the box use height(),
	// which keeps it square on a wide button.
	if (framedBackground.value_or(framedPicture(imNormal)))
		drawFramedBox(x0 - 2, y0 - 2, height(), height());
	const unsigned buttonState = getState();
	const bool grey = (buttonState & greyStateMask) != 0;
	const glm::mat4 matrix = pie_ScreenOrthoMatrix();
	// A player colour (or the cycling one) tints each picture through its mask, the picture after it in the sheet.
	const auto layer = [&](uint16_t image) {
		// The button's alpha reaches only this plain mode. In the tinted modes the pressed and
		// highlight pictures pass through here too, so they need a mask at the next index just as
		// the normal one does.
		if (tc == 11)
			iV_DrawAtlasImage(sheet, image, x0, y0, matrix, nullptr, alpha);
		else
			iV_DrawAtlasImageWithMask(sheet, image, sheet, uint16_t(image + 1), x0, y0,
			                          tc == 12 ? cyclingColour() : pal_GetTeamColour(tc), matrix);
	};
	layer(imNormal);
	if ((buttonState & downStateMask) != 0)
		layer(imDown);
	// A greyed button gets no highlight, even while the pointer is over it.
	if ((buttonState & WBUT_HOVER) != 0 && !grey)
	{
		const AtlasImage highlight = highlightPicture();
		if (!highlight.isNull())
			layer(highlight.id);
	}
	// Drawn last so that it dims all the pictures beneath it.
	if (grey)
		pie_FillRectDefaultColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()));
}

AtlasImage VxMultiButton::highlightPicture() const
{
	if (doHighlight != 1)
		return AtlasImage();
	return lobbyButtonHighlightImage(static_cast<const IMAGEFILE *>(frontEndImages), imNormal);
}

void initMultiButton(VxMultiButton &button, int width, int height, const char *tip, unsigned norm, unsigned down,
                     int32_t hi, int32_t tc, uint8_t alpha)
{
	// The position is read back and passed in again, so a caller may place the button before
	// calling this, as addMultiBut does.
	button.setGeometry(button.x(), button.y(), width, height);
	button.setTip(tip != nullptr ? tip : "");
	button.imNormal = static_cast<uint16_t>(norm);
	button.imDown = static_cast<uint16_t>(down);
	button.doHighlight = hi;
	button.tc = tc;
	button.alpha = alpha;
}

std::shared_ptr<VxMultiButton> makeMultiButton(uint32_t id, int width, int height, const char *tip, unsigned norm,
                                               unsigned down, int32_t hi, int32_t tc, uint8_t alpha)
{
	W_BUTINIT init;
	init.id = id;
	auto button = std::make_shared<VxMultiButton>(&init);
	initMultiButton(*button, width, height, tip, norm, down, hi, tc, alpha);
	return button;
}

std::shared_ptr<VxMultiButton> addMultiBut(WIDGET &parent, uint32_t id, int x, int y, int width, int height,
                                           const char *tip, unsigned norm, unsigned down, int32_t hi, int32_t tc,
                                           uint8_t alpha)
{
	// The cast gives null both when the id is not found and when it belongs to another kind of
	// widget; in either case a new button is made.
	auto button = std::dynamic_pointer_cast<VxMultiButton>(widgFormGetFromID(parent.shared_from_this(), id));
	if (!button)
	{
		W_BUTINIT init;
		init.id = id;
		button = std::make_shared<VxMultiButton>(&init);
		parent.attach(button);
		button->id = id;
	}
	// Only the position matters here. The old size is passed through, and initMultiButton replaces
	// it on the next line.
	button->setGeometry(x, y, button->width(), button->height());
	initMultiButton(*button, width, height, tip, norm, down, hi, tc, alpha);
	return button;
}

std::shared_ptr<VxMultiButton> addMultiBut(const std::shared_ptr<W_SCREEN> &screen, uint32_t formid, uint32_t id,
                                           int x, int y, int width, int height, const char *tipres,
                                           unsigned norm, unsigned down, int32_t hi, int32_t tc, uint8_t alpha)
{
	// A null screen takes the same path as a missing form: assertion, then null.
	auto parent = screen ? widgFormGetFromID(screen->psForm, formid) : nullptr;
	if (parent == nullptr)
	{
		ASSERT(false, "Unable to find formID: %u", formid);
		return nullptr;
	}
	return addMultiBut(*parent, id, x, y, width, height, tipres, norm, down, hi, tc, alpha);
}

std::shared_ptr<VxMultiButton> makeReturnMultiButton(const char *tip, uint32_t id)
{
	W_BUTINIT init;
	init.id = id;
	init.width = 30;
	init.height = 29;
	init.pTip = tip ? tip : "";
	auto button = std::make_shared<VxMultiButton>(&init);
	button->imNormal = 63;
	button->imDown = 86;
	button->doHighlight = 86;
	button->tc = MAX_PLAYERS;
	return button;
}

AtlasImage lobbyButtonHighlightImage(const IMAGEFILE *sheet, uint16_t id)
{
	// The index is checked before the width lookup below reads the sheet with it.
	if (sheet == nullptr || id >= sheet->imageDefs.size())
		return AtlasImage();
	// Pairs of picture width and highlight picture: a picture 30 pixels wide gets 50, while one of
	// 31 finds no pair and gets the null image.
	static const std::pair<unsigned, uint16_t> highlights[] = {{19, 52}, {27, 51}, {30, 50}, {35, 53},
	                                                          {37, 54}, {56, 93}, {60, 55}};
	const unsigned width = iV_GetImageWidth(sheet, id);
	// The widths are distinct, so at most one pair matches. A highlight beyond the end of the
	// sheet is passed over.
	for (const auto &[w, highlight] : highlights)
		if (w == width && highlight < sheet->imageDefs.size())
			return AtlasImage{sheet, highlight};
	return AtlasImage();
}

unsigned difficultyIconImage(int difficulty)
{
	// The range is tested while the value is still signed, so a negative difficulty gives 34 and 3
	// gives 208.
	return difficulty >= 1 && difficulty <= 4 ? 205 + unsigned(difficulty) : 34;
}
