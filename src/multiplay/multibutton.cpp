// Image buttons of the lobby and the front end.
#include "src/multiplay/multibutton.h"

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

namespace
{
// Colour mode 12: a tint going once round the hues every 4000 ms of real time.
PIELIGHT cyclingColour()
{
	// The remainder stays below 4000, so the product is at most 3999 * 65536, which fits in 32
	// bits. 1000 ms into the cycle gives 16384, a quarter of the 65536 steps in a full turn.
	const auto angle = uint16_t((realTime % 4000) * 65536 / 4000);
	// The low byte of each sine with its top bit flipped.
	const auto channel = [](int32_t value) { return uint8_t((value + 128) & 0xff); };
	// The three sines stand a third of a turn apart, and the casts to 16 bits wrap the shifted
	// angles. A sine of 0 gives channel value 128, 127 gives 255 and -127 gives 1.
	return pal_RGBA(channel(iSineR(angle, 127)), channel(iSineR(uint16_t(angle + 0x5555), 127)),
	                channel(iSineR(uint16_t(angle - 0x5556), 127)), 255);
}
} // namespace

void VxMultiButton::display(int xOffset, int yOffset)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	if (sheet == nullptr)
		return;
	const int x0 = xOffset + x(), y0 = yOffset + y();
	const auto framedPicture = [](uint16_t image)
	{ return image == 64 || image == 66 || image == 67 || image == 190 || image == 191; };
	// A value set by the caller wins, even false; the picture list decides only when none is set.
	// Both sides of the box come from the height, so the button's width has no effect on it.
	if (framedBackground.value_or(framedPicture(imNormal)))
		drawFramedBox(x0 - 2, y0 - 2, height(), height());
	const bool down = (getState() & (WBUT_DOWN_MASK)) != 0;
	const bool grey = (getState() & WBUT_DISABLED) != 0;
	const glm::mat4 matrix = pie_ScreenOrthoMatrix();
	// Only the plain drawing below uses this value: a disabled button with alpha 255 is drawn at
	// 127. The masked call takes no alpha.
	const uint8_t shown = grey ? uint8_t(alpha / 2) : alpha;
	// A player colour (or the cycling one) tints each picture through its mask, the picture after it in the sheet.
	const auto layer = [&](uint16_t image) {
		if (tc == unsigned(MAX_PLAYERS))
			iV_DrawAtlasImage(sheet, image, x0, y0, matrix, nullptr, shown);
		else
			iV_DrawAtlasImageWithMask(sheet, image, sheet, uint16_t(image + 1), x0, y0,
			                          tc == unsigned(MAX_PLAYERS) + 1 ? cyclingColour() : pal_GetTeamColour(tc), matrix);
	};
	// The order matters: the pressed picture goes over the normal one instead of replacing it, and
	// the highlight comes last, on top of both.
	layer(imNormal);
	if (down)
		layer(imDown);
	if (isHighlighted() && !grey)
	{
		const AtlasImage highlight = highlightPicture();
		if (!highlight.isNull())
			layer(highlight.id);
	}
}

AtlasImage VxMultiButton::highlightPicture() const
{
	if (imHighlight != 1)
		return AtlasImage();
	// The lookup goes by the normal picture, even while the pressed one is shown.
	return lobbyButtonHighlightImage(static_cast<const IMAGEFILE *>(frontEndImages), imNormal);
}

std::shared_ptr<VxMultiButton> addMultiBut(const std::shared_ptr<W_SCREEN> &screen, uint32_t formid, uint32_t id,
                                           int x, int y, int width, int height, const char *tipres,
                                           unsigned norm, unsigned down, unsigned hi, unsigned tc, uint8_t alpha)
{
	W_BUTINIT init;
	init.formID = formid;
	init.id = id;
	init.x = static_cast<int16_t>(x);
	init.y = static_cast<int16_t>(y);
	init.width = static_cast<uint16_t>(width);
	init.height = static_cast<uint16_t>(height);
	init.pTip = tipres != nullptr ? tipres : "";
	auto button = std::make_shared<VxMultiButton>(&init);
	button->imNormal = static_cast<uint16_t>(norm);
	button->imDown = static_cast<uint16_t>(down);
	button->imHighlight = static_cast<uint16_t>(hi);
	button->tc = tc;
	button->alpha = alpha;
	// A null screen is handled like a missing form. The button has no other owner at that point,
	// so it is destroyed on return.
	auto parent = screen ? widgFormGetFromID(screen->psForm, formid) : nullptr;
	if (parent == nullptr)
	{
		debug(LOG_ERROR, "Unable to find formID: %u", formid);
		return nullptr;
	}
	parent->attach(button);
	return button;
}

// The button is attached to no form and has no position yet; both are left to the caller.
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
	button->imHighlight = 86;
	button->tc = MAX_PLAYERS;
	return button;
}

AtlasImage lobbyButtonHighlightImage(const IMAGEFILE *sheet, uint16_t id)
{
	// The id is checked before the width is read, since it indexes the sheet's pictures.
	if (sheet == nullptr || id >= sheet->imageDefs.size())
		return AtlasImage();
	// Pairs of picture width and highlight number. Widths must match exactly: 30 gives picture 50
	// if the sheet holds it, while 31 gives a null image.
	static const std::pair<unsigned, uint16_t> highlights[] = {{19, 52}, {27, 51}, {30, 50}, {35, 53},
	                                                          {37, 54}, {56, 93}, {60, 55}};
	const unsigned width = iV_GetImageWidth(sheet, id);
	for (const auto &[w, highlight] : highlights)
		if (w == width && highlight < sheet->imageDefs.size())
			return AtlasImage{sheet, highlight};
	return AtlasImage();
}
