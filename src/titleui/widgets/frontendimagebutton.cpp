// The front end's image button (optional sprite, caption, three frame styles), the information button preset and
// the check box with a wrapped description.
#include "src/titleui/widgets/frontendimagebutton.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/widget/paragraph.h"
#include "src/data/init.h"
#include "src/titleui/frontendwidgets.h"

#include <algorithm>

namespace
{
const IMAGEFILE *frontendSheet()
{
	return static_cast<const IMAGEFILE *>(frontEndImages);
}

} // namespace

size_t frontendImageCount()
{
	const IMAGEFILE *sheet = frontendSheet();
	return sheet ? sheet->imageDefs.size() : 0;
}

void drawFrontendImage(uint16_t id, int x, int y, int size, PIELIGHT colour)
{
	const IMAGEFILE *sheet = frontendSheet();
	if (sheet == nullptr || id >= sheet->imageDefs.size())
		return;
	iV_DrawAtlasImageScaled(sheet, id, float(x), float(y), colour, glm::vec2(float(size), float(size)),
	                        pie_ScreenOrthoMatrix());
}

void drawFrontendImageTinted(uint16_t id, int x, int y, int width, int height, PIELIGHT colour)
{
	const IMAGEFILE *sheet = frontendSheet();
	if (sheet == nullptr || id >= sheet->imageDefs.size())
		return;
	iV_DrawAtlasImageTinted(sheet, id, x, y, colour, pie_ScreenOrthoMatrix(), glm::vec2(float(width), float(height)));
}

// ---- image button

VxFrontendImageButton::VxFrontendImageButton()
{
	recalcIdealWidth();
}

std::shared_ptr<VxFrontendImageButton> VxFrontendImageButton::make(std::optional<uint16_t> imageId)
{
	auto button = std::make_shared<VxFrontendImageButton>();
	if (imageId)
		button->setImage(imageId);
	return button;
}

void VxFrontendImageButton::setImage(std::optional<uint16_t> newImageId)
{
	isMissingImage = false;
	imageId = newImageId;
	if (imageId)
	{
		const size_t loaded = frontendImageCount();
		if (*imageId >= loaded)
		{
			debug(LOG_ERROR, "frontend.img missing expected image id \"%u\" (num loaded: %zu) - remove any mods",
			      unsigned(*imageId), loaded);
			isMissingImage = true;
			imageId.reset();
		}
	}
	recalcIdealWidth();
}

void VxFrontendImageButton::setImageDimensions(int size)
{
	if (size == imageDimensions)
		return;
	imageDimensions = size;
	recalcIdealWidth();
}

void VxFrontendImageButton::setPadding(int horizontal, int vertical)
{
	paddingX = horizontal;
	paddingY = vertical;
	recalcIdealWidth();
}

void VxFrontendImageButton::setString(VxString newText)
{
	// A new caption is laid out afresh from the button's font: a font shrunk for a longer caption is not kept.
	if (newText != text)
		captionFont = font_count;
	W_BUTTON::setString(std::move(newText));
	recalcIdealWidth();
}

void VxFrontendImageButton::setCustomTextColors(std::optional<PIELIGHT> normal, std::optional<PIELIGHT> highlighted)
{
	customTextColour = normal;
	customHighlightTextColour = highlighted;
}

void VxFrontendImageButton::recalcIdealWidth()
{
	int w = paddingX;
	if (hasImageArea())
		w = imageDimensions + 2 * paddingX;
	const int textWidth = text.isEmpty() ? 0 : iV_MeasureTextWidth(text, fontId);
	if (textWidth != 0)
		w += textWidth + paddingX;
	cachedIdealWidth = w;
}

int32_t VxFrontendImageButton::idealHeight()
{
	return std::max(iV_FontLineHeight(fontId), imageDimensions) + 2 * paddingY;
}

void VxFrontendImageButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
	const bool disabled = (state & WBUT_DISABLED) != 0;
	const bool highlighted = !disabled && (state & WBUT_HOVER) != 0;
	const bool down = (state & WBUT_DOWN_MASK) != 0;
	PIELIGHT colour = highlighted ? customHighlightTextColour.value_or(pal_Colours[16])
	                              : customTextColour.value_or(pal_Colours[17]);
	if (disabled)
		colour = halfAlpha(colour);
	if (backgroundColour)
		pie_FillRectColour(float(x0), float(y0), float(x0 + w), float(y0 + h), *backgroundColour);
	if (borderDrawMode == BorderDrawMode::Full)
	{
		PIELIGHT frame = down ? pal_Colours[18] : highlighted ? pal_Colours[16] : pal_Colours[17];
		if (disabled)
			frame = halfAlpha(frame);
		pie_DrawBoxOutline(x0 + 1, y0 + 1, x0 + w, y0 + h, frame, frame);
	}
	else if (borderDrawMode == BorderDrawMode::ImageOnlyWhenActive)
	{
		const int s = std::max(std::min(w, h), imageDimensions + 2);
		const int sx = x0 + (w - s) / 2, sy = y0 + (h - s) / 2;
		if (down)
			pie_FillRectColour(float(sx + 1), float(sy + 1), float(sx + s), float(sy + s), pal_Colours[62]);
		if (!disabled && (highlighted || down))
		{
			const PIELIGHT frame = down ? pal_Colours[16] : pal_Colours[17];
			pie_DrawBoxOutline(sx, sy, sx + s, sy + s, frame, frame);
		}
	}
	const bool imageArea = hasImageArea();
	int imageX = x0 + (w - imageDimensions) / 2;
	if (!text.isEmpty())
	{
		const VxString caption = text;
		iV_fonts font = fontId;
		if (captionFont != font_count && lastLayoutWidth == w && captionTextCache.hasTexture())
			font = captionFont;
		const int room = w - 2 * paddingX - (imageArea ? imageDimensions + paddingX + imageHorizontalOffset : 0);
		captionFont = fitTextToWidth(captionTextCache, caption, font, room);
		lastLayoutWidth = w;
		const int tx = x0 + paddingX + (imageArea ? paddingX + imageDimensions + imageHorizontalOffset : 0);
		const int ty = y0 + (h - captionTextCache.lineSize()) / 2 - captionTextCache.aboveBase();
		drawTextCutToWidth(captionTextCache, captionFont, tx, ty, room, colour);
		imageX = x0 + paddingX + imageHorizontalOffset;
	}
	const int imageY = y0 + (h - imageDimensions) / 2;
	if (imageId && imageDimensions > 0)
		drawFrontendImage(*imageId, imageX, imageY, imageDimensions, customImageColour.value_or(colour));
	else if (isMissingImage && imageDimensions > 0)
		pie_FillRectColour(float(imageX), float(imageY), float(imageX + imageDimensions),
		                   float(imageY + imageDimensions), pal_Colours[8]);
}

// ---- check box

VxAdvCheckbox::VxAdvCheckbox()
{
	recalcIdealWidth();
}

std::shared_ptr<VxAdvCheckbox> VxAdvCheckbox::make(const VxString &title, const VxString &descriptionText)
{
	auto box = std::make_shared<VxAdvCheckbox>();
	box->setDescription(descriptionText);
	box->setString(title);
	return box;
}

void VxAdvCheckbox::setDescription(const VxString &text)
{
	if (description)
		detach(description);
	description = std::make_shared<Paragraph>();
	description->setFont(font_small);
	description->setFontColor(pal_Colours[17]);
	description->setGeometry(0, 0, 400, 40);
	description->addText(text);
	description->setTransparentToMouse(true);
	attach(description);
}

void VxAdvCheckbox::setOuterHorizontalPadding(int padding)
{
	outerHorizontalPadding = padding;
	recalcIdealWidth();
}

void VxAdvCheckbox::setInnerHorizontalPadding(int padding)
{
	innerHorizontalPadding = padding;
	recalcIdealWidth();
}

void VxAdvCheckbox::setOuterVerticalPadding(int padding)
{
	outerVerticalPadding = padding;
	recalcIdealWidth();
}

void VxAdvCheckbox::setString(VxString newText)
{
	// A new title is laid out afresh from the box's font: a font shrunk for a longer title is not kept.
	if (newText != text)
		titleFont = font_count;
	W_BUTTON::setString(std::move(newText));
	recalcIdealWidth();
}

void VxAdvCheckbox::recalcIdealWidth()
{
	cachedIdealWidth = checkboxSize + outerHorizontalPadding + innerHorizontalPadding +
	                   iV_MeasureTextWidth(text, fontId) + outerHorizontalPadding;
}

int VxAdvCheckbox::titleLineHeight()
{
	return titleFont != font_count ? titleTextCache.lineSize() : iV_FontLineHeight(fontId);
}

int32_t VxAdvCheckbox::idealHeight()
{
	const int d = description ? description->height() : 0;
	return outerVerticalPadding + std::max(checkboxSize, titleLineHeight()) + (d > 0 ? d + innerVerticalPadding : 0) +
	       outerVerticalPadding;
}

void VxAdvCheckbox::geometryChanged()
{
	if (!description)
		return;
	const int left = checkboxSize + outerHorizontalPadding + innerHorizontalPadding;
	const int top = outerVerticalPadding + std::max(checkboxSize, titleLineHeight()) + innerVerticalPadding;
	description->setGeometry(VxRect{left, top, std::max(left, width() - outerHorizontalPadding),
	                                std::max(top, height() - outerVerticalPadding)});
}

void VxAdvCheckbox::released(W_CONTEXT *psContext, WIDGET_KEY key)
{
	if (state & WBUT_PRESSED)
		checkedState = !checkedState;
	W_BUTTON::released(psContext, key);
}

void VxAdvCheckbox::highlight(W_CONTEXT *psContext)
{
	W_BUTTON::highlight(psContext);
	if (description)
	{
		PIELIGHT colour = pal_Colours[16];
		colour.a = uint8_t(colour.a * 3 / 4);
		description->forceSetAllFontColor(colour);
	}
}

void VxAdvCheckbox::highlightLost()
{
	W_BUTTON::highlightLost();
	if (description)
		description->forceSetAllFontColor(pal_Colours[17]);
}

void VxAdvCheckbox::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width();
	const bool disabled = (state & WBUT_DISABLED) != 0;
	const bool hovered = !disabled && isMouseOverWidget();
	const VxString title = text;
	iV_fonts font = fontId;
	if (titleFont != font_count && lastLayoutWidth == w)
		font = titleFont;
	const int room = w - (2 * outerHorizontalPadding + checkboxSize + innerHorizontalPadding);
	titleFont = fitTextToWidth(titleTextCache, title, font, room);
	lastLayoutWidth = w;
	PIELIGHT colour = hovered ? pal_Colours[16] : pal_Colours[17];
	if (disabled)
		colour = halfAlpha(colour);
	if (!text.isEmpty())
		drawTextCutToWidth(titleTextCache, titleFont,
		                   x0 + checkboxSize + outerHorizontalPadding + innerHorizontalPadding,
		                   y0 + outerVerticalPadding - titleTextCache.aboveBase(), room, colour);
	const PIELIGHT boxColour = !disabled && (state & WBUT_DOWN_MASK) ? pal_Colours[18] : colour;
	drawFrontendImage(checkedState ? 234 : 235, x0 + outerHorizontalPadding,
	                  y0 + outerVerticalPadding + (titleTextCache.lineSize() - checkboxSize) / 2, checkboxSize,
	                  boxColour);
}
