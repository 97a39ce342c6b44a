// Verification prompts: the picture prompt, the slide prompt and the frame around them.
#include "lib/widget/verifyprompt.h"

#include <algorithm>
#include <cmath>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/widget/editbox.h"
#include "lib/widget/screen.h"

namespace VxVerifyPrompt
{
namespace
{
// Builds the instruction line both prompts put at their top. Clicks on it go to the prompt,
// because processClick climbs past a widget that is transparent to clicks.
std::shared_ptr<W_LABEL> makeInstruction(iV_fonts font, const char *text)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font;
	label->fontColour = pal_Colours[61];
	label->setString(text);
	label->setCanTruncate(true);
	label->setTransparentToClicks(true);
	return label;
}

// The texture of a decoded picture, with its size; none for a picture without pixels, which no renderer takes.
std::unique_ptr<gfx_api::texture> pictureTexture(iV_Image &&image, const char *debugName,
                                                 std::pair<unsigned, unsigned> &size)
{
	// The size is read before image is moved from, and it is written even when the result is null.
	size = {image.width(), image.height()};
	if (image.width() == 0 || image.height() == 0)
	{
		return nullptr;
	}
	// The loader returns a raw pointer; the unique_ptr takes ownership of it at once.
	return std::unique_ptr<gfx_api::texture>(gfx_api::context::get().loadTextureFromUncompressedImage(
		std::move(image), gfx_api::texture_type::interface_image, debugName));
}

// The prompt's picture as a texture; empty with an assertion naming the step that failed.
template <typename PromptData>
std::unique_ptr<gfx_api::texture> loadImageTexture(const PromptData &promptData, std::pair<unsigned, unsigned> &size)
{
	// A template because both prompt data classes have an image member but share no base that
	// declares it.
	ASSERT_OR_RETURN(nullptr, promptData.image != nullptr, "No image to load");
	std::optional<iV_Image> image = promptData.image->GetImage();
	ASSERT_OR_RETURN(nullptr, image.has_value(), "Failed to load image");
	std::unique_ptr<gfx_api::texture> pImageTexture = pictureTexture(std::move(*image), "slide_image", size);
	// Only reports: a null texture is still returned, and initialize turns it into a failed make.
	ASSERT(pImageTexture != nullptr, "Failed to load image texture");
	return pImageTexture;
}

// Same steps as loadImageTexture, for the movable piece. It is kept apart because only the slide
// data has a tile.
std::unique_ptr<gfx_api::texture> loadTileTexture(const SlideVerifyPromptData &promptData,
                                                  std::pair<unsigned, unsigned> &size)
{
	ASSERT_OR_RETURN(nullptr, promptData.tile != nullptr, "No tile to load");
	std::optional<iV_Image> tile = promptData.tile->GetImage();
	ASSERT_OR_RETURN(nullptr, tile.has_value(), "Failed to load tile");
	std::unique_ptr<gfx_api::texture> pTileTexture = pictureTexture(std::move(*tile), "slide_tile", size);
	ASSERT(pTileTexture != nullptr, "Failed to load tile texture");
	return pTileTexture;
}

// Height above the baseline as a positive number whatever sign the font code uses, and 0 while
// text is not initialised. Only the ideal heights use it.
int fontAscender(iV_fonts font)
{
	return iV_TextInitialised() ? std::abs(iV_FontAboveBaseline(font)) : 0;
}

// The position is cut to whole pixels while the size keeps its fraction. A missing texture or an
// empty size draws nothing, so callers need no check of their own.
void drawPicture(gfx_api::texture *texture, float x, float y, float w, float h)
{
	if (texture != nullptr && w > 0 && h > 0)
	{
		pie_DrawTextureRotated(*texture, int(x), int(y), pal_Colours[1], glm::vec2(0.f), glm::vec2(w, h), 0.f);
	}
}
} // namespace

// Scales the picture down to fit and never up: one that already fits keeps scale 1. With a prompt
// 400 wide, 100 available and a 401x200 picture, sW is about 0.998 and sH is 0.5, so the scale is
// 0.5, the width 200.5 rounds up to 201 and the height is 100.
FittedImage fitImage(int promptWidth, int availableHeight, unsigned textureWidth, unsigned textureHeight)
{
	FittedImage result;
	const unsigned W = unsigned(promptWidth), H = unsigned(availableHeight);
	// A side of 0 means that side sets no limit. With both 0 the branch is skipped and the scale
	// stays 1, so the result never becomes a zero scale that mouseDragged would divide by.
	if ((W != 0 && textureWidth > W) || (H != 0 && textureHeight > H))
	{
		// Sizes taken as unsigned: a negative one is huge and never wins the minimum.
		const double sW = double(W) / double(textureWidth), sH = double(H) / double(textureHeight);
		// Reached with at most one of W and H at 0; the side that is 0 is left out, otherwise the
		// smaller ratio wins so that both sides fit.
		result.scale = W == 0 ? sH : H == 0 ? sW : std::min(sW, sH);
	}
	result.width = int(std::ceil(double(textureWidth) * result.scale));
	result.height = int(double(textureHeight) * result.scale);
	return result;
}

std::shared_ptr<PromptActionButtonWidget> PromptActionButtonWidget::make(const VxString &text)
{
	auto button = std::make_shared<PromptActionButtonWidget>();
	button->initialize(text);
	return button;
}

// The button is sized from its text here, and the prompts later keep this width and change only
// position and height. While text is not initialised both measures are 0 and the button is
// textMargin square.
void PromptActionButtonWidget::initialize(const VxString &text)
{
	setString(text);
	fontId = iV_fonts(6);
	setGeometry(0, 0, widgTextWidth(text.toUtf8(), fontId) + textMargin, widgFontLineHeight(fontId) + textMargin);
}

void PromptActionButtonWidget::display(int xOffset, int yOffset)
{
	const unsigned s = getState();
	const bool disabledNow = (s & WBUT_DISABLED) != 0;
	const bool highlighted = isHighlighted();
	// Disabled is tested first, so a disabled button under the mouse does not take the highlight
	// colour.
	const PIELIGHT colour = disabledNow ? pal_Colours[18] : highlighted ? pal_Colours[16] : pal_Colours[17];
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = xOffset + geometry().x1, y1 = yOffset + geometry().y1;
	// The translucent fill marks hover on an enabled button. A state in WBUT_DOWN_MASK gets it as
	// well, hovered or not.
	if ((highlighted && !disabledNow) || (s & WBUT_DOWN_MASK) != 0)
	{
		pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(255, 255, 255, 30));
	}
	pie_DrawBoxOutline(x0, y0, x1, y1, colour, colour);
	if (!text.isEmpty() && iV_TextInitialised())
	{
		VxText &render = textCache();
		// Centres the text's width and its line height in the button. Subtracting aboveBase then
		// moves from the top of the line to the position render expects.
		render.render(float(x0 + (width() - render.width()) / 2),
		              float(y0 - render.aboveBase() + (height() - render.lineSize()) / 2), colour);
	}
}

// Defined here, where gfx_api.h is included: the header only declares gfx_api::texture, and
// unique_ptr needs the complete type to delete it.
CaptchaPromptWidget::~CaptchaPromptWidget() = default;

// Construction has two steps because initialize calls attach and shared_from_this, which need a
// shared_ptr to own the object already. When initialize fails the half-built prompt is dropped and
// the caller gets null.
std::shared_ptr<CaptchaPromptWidget> CaptchaPromptWidget::make(CaptchaVerifyPromptData &&promptData,
                                                               const ResponseCallback &responseCallback)
{
	auto prompt = std::make_shared<CaptchaPromptWidget>();
	if (!prompt->initialize(std::move(promptData), responseCallback))
	{
		return nullptr;
	}
	return prompt;
}

// Takes over the data, loads the picture and builds the controls. The texture comes before the
// edit box and the button, so a failed load returns without them and the prompt must not be used.
bool CaptchaPromptWidget::initialize(CaptchaVerifyPromptData &&data, const ResponseCallback &callback)
{
	promptData = std::move(data);
	responseCallback = callback;
	label = makeInstruction(font, _("Please enter the text below"));
	attach(label);
	// Also fills textureSize, which the layout, the drawing and the ideal size depend on.
	pImageTexture = loadImageTexture(promptData, textureSize);
	if (pImageTexture == nullptr)
	{
		return false;
	}
	editBox = std::make_shared<W_EDITBOX>();
	attach(editBox);
	// The height of 24 counts in rowHeight until the first layout; the width is replaced by
	// geometryChanged.
	editBox->setGeometry(0, 0, 280, 24);
	editBox->setBoxColours(pal_Colours[1], pal_Colours[1], pal_Colours[10]);
	editBox->setMaxStringSize(16);
	editBox->setPlaceholder(_("Enter the text"));
	// The handlers are stored in children that the prompt owns. A strong pointer in them would
	// form a cycle and the prompt would never be freed.
	std::weak_ptr<CaptchaPromptWidget> weakSelf = std::static_pointer_cast<CaptchaPromptWidget>(shared_from_this());
	editBox->setOnReturnHandler(
	    [weakSelf](W_EDITBOX &box)
	    {
		    // The text is copied now because the box may be gone or changed by the time the
		    // deferred task runs.
		    const VxString text = box.getString();
		    // submitEntry disables this very box, so it is handed to widgDeferTask instead of
		    // being called from inside the box's own return handler. The prompt can disappear in
		    // between, hence the second lock in the task.
		    widgDeferTask(
		        [weakSelf, text]
		        {
			        auto strongParent = weakSelf.lock();
			        ASSERT_OR_RETURN(, strongParent != nullptr, "No parent?");
			        strongParent->submitEntry(text);
		        });
	    });
	actionButton = PromptActionButtonWidget::make(VxString::fromUtf8(_("OK")));
	attach(actionButton);
	actionButton->addOnClickHandler(
	    [weakSelf](W_BUTTON &)
	    {
		    auto strongParent = weakSelf.lock();
		    ASSERT_OR_RETURN(, strongParent != nullptr, "No parent?");
		    // The button is a different widget from the box, so its handler reads the entry and
		    // submits directly.
		    strongParent->submitEntry(strongParent->editBox->getString());
	    });
	return true;
}

W_BUTTON &CaptchaPromptWidget::button()
{
	return *actionButton;
}

// Tallest of the two controls. geometryChanged gives both this height, so laying out again yields
// the same row.
int CaptchaPromptWidget::rowHeight() const
{
	return std::max(editBox->height(), actionButton->height());
}

// Stacks label, picture and entry row, with spacing between them. The picture gets the height the
// other two leave over, and the row follows directly under the fitted picture rather than sitting
// at the bottom.
void CaptchaPromptWidget::geometryChanged()
{
	// Geometry may be set before initialize has made the children; there is nothing to lay out
	// then.
	if (label == nullptr || editBox == nullptr)
	{
		return;
	}
	const int W = width(), H = height();
	const int labelHeight = label->idealHeight();
	label->setGeometry(0, 0, W, labelHeight);
	const int rowH = rowHeight();
	fitted = fitImage(W, H - labelHeight - rowH - 2 * spacing, textureSize.first, textureSize.second);
	imageScale = fitted.scale;
	const int rowY = fitted.height + labelHeight + 2 * spacing;
	// The row is as wide as the drawn picture but at least minWidth, and never wider than the
	// prompt. With W 400, a picture drawn 300 wide and a button of 40, rowW is 300, leftPad 50 and
	// buttonX 310; the box runs from 50 to 305, which leaves a gap of 5.
	const int rowW = std::min(std::max(fitted.width, minWidth), W);
	const int leftPad = (W - rowW) / 2;
	const int bw = actionButton->width();
	const int buttonX = W - bw - leftPad;
	actionButton->setGeometry(buttonX, rowY, bw, rowH);
	// Both max calls keep the width from going negative in a prompt too narrow for button, gap and
	// padding; the box then has width 0.
	editBox->setGeometry(leftPad, rowY, std::max(0, std::max(buttonX, 5) - 5 - leftPad), rowH);
}

void CaptchaPromptWidget::display(int xOffset, int yOffset)
{
	// Size from the exact scale, while the centring below uses the rounded width in fitted.
	const float w = float(double(textureSize.first) * imageScale), h = float(double(textureSize.second) * imageScale);
	const float px = float(xOffset + x() + (width() - fitted.width) / 2);
	// Reads the label's bottom edge, so the picture follows the layout made by geometryChanged.
	const float py = float(yOffset + y() + label->geometry().y1 + spacing);
	pie_FillRectColour(px, py, px + w, py + h, pal_Colours[1]);
	drawPicture(pImageTexture.get(), px, py, w, h);
	if (submitted)
	{
		// Drawn last so that it covers the picture once the answer is given.
		pie_FillRectColour(px, py, px + w, py + h, pal_Colours[95]);
	}
}

// Uses the picture's full size, not the fitted one, so a prompt given its ideal size shows the
// picture at scale 1.
int32_t CaptchaPromptWidget::idealWidth()
{
	return std::max({label->idealWidth(), int32_t(textureSize.first), minWidth});
}

// Beyond the rows that geometryChanged stacks, this adds the font's ascender, so at the ideal
// height the picture has a little more room than it needs.
int32_t CaptchaPromptWidget::idealHeight()
{
	return fontAscender(font) + label->idealHeight() + spacing + int32_t(textureSize.second) + spacing + rowHeight();
}

// Common end of the return key and the button. The first call passes the text on as typed, even
// when empty, then locks both controls; later calls are ignored, which keeps the answer to one.
void CaptchaPromptWidget::submitEntry(const VxString &text)
{
	ASSERT_OR_RETURN(, responseCallback != nullptr, "No response callback??");
	if (submitted)
	{
		return;
	}
	responseCallback(text);
	label->fontID = font;
	label->fontColour = pal_Colours[18];
	editBox->setState(WEDB_DISABLED);
	editBox->setBoxColours(pal_Colours[11], pal_Colours[11], pal_Colours[10]);
	actionButton->setState(WBUT_DISABLED);
	// Stays set for the life of the prompt; nothing clears it, so a new try needs a new prompt.
	submitted = true;
}

VerifySlideWidget::VerifySlideWidget(const W_SLDINIT *init) : W_SLIDER(init) {}

VerifySlideWidget::~VerifySlideWidget() = default;

// numStops is left to the owner, which knows the picture's width.
std::shared_ptr<VerifySlideWidget> VerifySlideWidget::make()
{
	W_SLDINIT init;
	init.orientation = WSLD_FROM_LEFT;
	auto slider = std::make_shared<VerifySlideWidget>(&init);
	slider->barSize = 48;
	return slider;
}

// The base class handles the release first, so pos is settled when onReleased reads the result and
// perhaps disables the slider.
void VerifySlideWidget::released(W_CONTEXT *psContext, WIDGET_KEY key)
{
	W_SLIDER::released(psContext, key);
	if (onReleased)
	{
		onReleased(*this);
	}
}

void VerifySlideWidget::display(int xOffset, int yOffset)
{
	const int sx = xOffset + x(), sy = yOffset + y(), h = height();
	// The track is half the widget's height and centred: a height of 28 gives a bar of 14 starting
	// 7 down. It is at least 1 pixel thick so that it stays visible in a very low widget.
	const int th = h / 2 >= 2 ? h / 2 : 1;
	const int ty = sy + (h - th) / 2;
	pie_FillRectColour(float(sx), float(ty), float(xOffset + geometry().x1), float(ty + th), pal_Colours[42]);
	// Maps pos to the free travel, the width less the knob. With width 300, barSize 48, 200 stops
	// and pos 100 the knob starts at 100 * 252 / 200 = 126. Without stops it rests at the left,
	// which also avoids dividing by 0.
	const int kx = numStops == 0 ? sx : sx + pos * (width() - barSize) / numStops;
	const int kw = barSize < 6 ? 5 : barSize;
	// Insets the knob by 2 pixels on each side, or 1 when it is narrower than 7: the usual 48 is
	// drawn 44 wide.
	const int left = kw >= 7 ? kx + 2 : kx + 1, right = kw >= 7 ? kx + kw - 2 : kx + kw - 1;
	pie_FillRectColour(float(left), float(sy), float(right), float(yOffset + geometry().y1),
	                   isEnabled() ? pal_Colours[43] : pal_Colours[42]);
	if (!iV_TextInitialised())
	{
		return;
	}
	// Made on the first draw with text available and then reused, so the arrow is not built anew
	// for each frame.
	if (arrowText == nullptr)
	{
		arrowText = std::make_unique<VxText>(VxString::fromUtf8("\u2192"), iV_fonts(7));
	}
	arrowText->render(float(left + (right - left - arrowText->width()) / 2),
	                  float(sy - arrowText->aboveBase() + (h - arrowText->lineSize()) / 2),
	                  isEnabled() ? pal_Colours[1] : pal_Colours[18]);
}

SlidePromptWidget::~SlidePromptWidget() = default;

std::shared_ptr<SlidePromptWidget> SlidePromptWidget::make(SlideVerifyPromptData &&promptData, bool dragTile,
                                                           const ResponseCallback &responseCallback)
{
	auto prompt = std::make_shared<SlidePromptWidget>();
	if (!prompt->initialize(std::move(promptData), dragTile, responseCallback))
	{
		return nullptr;
	}
	return prompt;
}

// Loads both pictures and, unless the tile itself is dragged, adds the slider. Either picture
// failing ends it with false, and make then returns null.
bool SlidePromptWidget::initialize(SlideVerifyPromptData &&data, bool drag, const ResponseCallback &callback)
{
	promptData = std::move(data);
	dragTile = drag;
	responseCallback = callback;
	label = makeInstruction(font, dragTile ? _("Please drag the tile to verify") : _("Please drag the slider to verify"));
	attach(label);
	pImageTexture = loadImageTexture(promptData, textureSize);
	if (pImageTexture == nullptr)
	{
		return false;
	}
	imageSize = textureSize;
	// Only satisfies loadTileTexture. The tile is drawn and kept inside the picture with tileWidth
	// and tileHeight from promptData, not with its decoded size.
	std::pair<unsigned, unsigned> tileSize;
	pTileTexture = loadTileTexture(promptData, tileSize);
	if (pTileTexture == nullptr)
	{
		return false;
	}
	// The answer starts from the given position, so releasing without a change reports that
	// position.
	tilePos = {promptData.tileX, promptData.tileY};
	if (!dragTile)
	{
		sliderWidget = VerifySlideWidget::make();
		std::weak_ptr<SlidePromptWidget> weakSelf = std::static_pointer_cast<SlidePromptWidget>(shared_from_this());
		sliderWidget->addOnChange(
			[weakSelf](W_SLIDER &slider)
			{
				auto strongParent = weakSelf.lock();
				ASSERT_OR_RETURN(, strongParent != nullptr, "Null parent");
				// The slider moves the tile sideways from its starting column; tilePos.second
				// keeps tileY.
				strongParent->tilePos.first = strongParent->promptData.tileX + slider.pos;
			});
		// The slider's release is the answer; tilePos has been kept up to date by the change
		// handler above.
		sliderWidget->onReleased = [weakSelf](VerifySlideWidget &)
		{
			auto strongParent = weakSelf.lock();
			ASSERT_OR_RETURN(, strongParent != nullptr, "Null parent");
			strongParent->handleSliderInputReleased();
		};
		// One stop is one picture pixel; the last puts the tile's right edge on the picture's.
		const long stops = long(textureSize.first) - long(promptData.tileX) - long(promptData.tileWidth);
		sliderWidget->numStops = uint16_t(std::clamp(stops, 0L, 65535L));
		sliderWidget->pos = 0;
		attach(sliderWidget);
	}
	return true;
}

// Depends on the fitted size and the label's geometry, so it is right only after geometryChanged.
// Drawing and dragging both use it, which keeps the grab area on the drawn tile.
std::pair<int, int> SlidePromptWidget::imageOrigin() const
{
	return {(width() - fitted.width) / 2, label->geometry().y1 + spacing};
}

void SlidePromptWidget::geometryChanged()
{
	if (label == nullptr)
	{
		return;
	}
	const int W = width(), H = height();
	const int labelHeight = label->idealHeight();
	label->setGeometry(0, 0, W, labelHeight);
	// Only the slider version reserves a second gap and the slider's height. With H 300 and a
	// label of 20, the picture gets 232 there and 270 when the tile is dragged.
	const int available = H - labelHeight - spacing - (dragTile ? 0 : spacing + sliderHeight);
	fitted = fitImage(W, available, textureSize.first, textureSize.second);
	imageScale = fitted.scale;
	if (sliderWidget != nullptr)
	{
		// Follows the drawn picture but keeps at least minWidth, as far as the prompt allows: a
		// picture drawn 150 wide in a prompt of 400 gets a slider of 200 at x 100.
		const int sliderWidth = std::min(std::max(fitted.width, minWidth), W);
		sliderWidget->setGeometry((W - sliderWidth) / 2, fitted.height + 2 * spacing + labelHeight, sliderWidth,
		                          sliderHeight);
	}
}

void SlidePromptWidget::display(int xOffset, int yOffset)
{
	const auto [ox, oy] = imageOrigin();
	const float px = float(xOffset + x() + ox), py = float(yOffset + y() + oy);
	const float w = float(double(textureSize.first) * imageScale), h = float(double(textureSize.second) * imageScale);
	drawPicture(pImageTexture.get(), px, py, w, h);
	// tilePos and the tile's size are in picture pixels, so both are multiplied by the scale. The
	// tile comes after the picture so that it lies on top.
	drawPicture(pTileTexture.get(), px + float(double(tilePos.first) * imageScale),
	            py + float(double(tilePos.second) * imageScale), float(double(promptData.tileWidth) * imageScale),
	            float(double(promptData.tileHeight) * imageScale));
	if (submitted)
	{
		pie_FillRectColour(px, py, px + w, py + h, pal_Colours[95]);
	}
}

int32_t SlidePromptWidget::idealWidth()
{
	return std::max({label->idealWidth(), int32_t(textureSize.first), minWidth});
}

int32_t SlidePromptWidget::idealHeight()
{
	return fontAscender(font) + label->idealHeight() + spacing + int32_t(textureSize.second) +
	       (dragTile ? 0 : spacing + sliderHeight);
}

// In slider mode the child slider takes the input; after the answer the tile can no longer be
// picked up.
bool SlidePromptWidget::capturesMouseDrag(WIDGET_KEY)
{
	return dragTile && !submitted;
}

// The first event of a drag decides whether the press hit the tile and records where it was
// gripped. Later events subtract that grip, so the tile does not jump to put its corner under the
// mouse.
void SlidePromptWidget::mouseDragged(WIDGET_KEY, W_CONTEXT *start, W_CONTEXT *current)
{
	const auto [left, top] = imageOrigin();
	if (!dragOffset)
	{
		const int tx = left + int(std::ceil(double(tilePos.first) * imageScale));
		const int ty = top + int(std::ceil(double(tilePos.second) * imageScale));
		const int tw = int(std::ceil(double(promptData.tileWidth) * imageScale));
		const int th = int(std::ceil(double(promptData.tileHeight) * imageScale));
		// Both contexts are relative to the parent, so the prompt's own position is taken off to
		// match imageOrigin.
		const int mx = start->mx - x(), my = start->my - y();
		if (mx < tx || mx >= tx + tw || my < ty || my >= ty + th)
		{
			return; // a drag that starts beside the tile never moves it
		}
		// With the picture at (50,30), scale 0.5 and tilePos (40,20), the tile's corner is at
		// (70,40). A press at (80,45) stores (10,5).
		dragOffset = std::make_pair(mx - tx, my - ty);
	}
	// Goes back from screen to picture pixels. In the same example a mouse at (120,65) gives (120
	// - 10 - 50) / 0.5 = 120 across and (65 - 5 - 30) / 0.5 = 60 down.
	const double nx = double(current->mx - x() - dragOffset->first - left) / imageScale;
	const double ny = double(current->my - y() - dragOffset->second - top) / imageScale;
	const auto clampAxis = [](double value, unsigned picture, unsigned tile)
	{
		// A tile larger than the picture would give a negative limit, which std::clamp does not
		// allow as an upper bound; it is held at 0 instead.
		const long limit = std::max(0L, long(picture) - long(tile));
		return unsigned(std::clamp(std::lround(value), 0L, limit));
	};
	tilePos = {clampAxis(nx, imageSize.first, promptData.tileWidth),
	           clampAxis(ny, imageSize.second, promptData.tileHeight)};
	dirty = true;
}

// dragOffset is set only by a drag that gripped the tile, so a plain click or a drag beside it
// gives no answer. It is reset for the next press.
void SlidePromptWidget::released(W_CONTEXT *, WIDGET_KEY)
{
	if (dragOffset)
	{
		if (dragTile)
		{
			handleSliderInputReleased();
		}
		dragOffset.reset();
	}
}

// Reports the tile's top-left corner in picture pixels, so the answer does not depend on how far
// the picture was scaled down. It serves both modes and ignores calls after the first answer.
void SlidePromptWidget::handleSliderInputReleased()
{
	ASSERT_OR_RETURN(, responseCallback != nullptr, "No response callback??");
	if (submitted)
	{
		return;
	}
	responseCallback(tilePos.first, tilePos.second);
	label->fontID = font;
	label->fontColour = pal_Colours[18];
	// There is no slider when the tile itself is dragged.
	if (sliderWidget != nullptr)
	{
		sliderWidget->disable();
	}
	submitted = true;
	geometryChanged();
}

// The content must not be null; the two factory functions below check that. Its ideal size is read
// once here, so a later change in the content does not resize the frame.
std::shared_ptr<CaptchaWrapperWidget> CaptchaWrapperWidget::make(const std::shared_ptr<WIDGET> &content)
{
	auto wrapper = std::make_shared<CaptchaWrapperWidget>();
	wrapper->content = content;
	wrapper->attach(content);
	wrapper->contentIdealWidth = content->idealWidth();
	wrapper->contentIdealHeight = content->idealHeight();
	return wrapper;
}

void CaptchaWrapperWidget::display(int xOffset, int yOffset)
{
	const VxRect &r = geometry();
	pie_FillRectColour(float(xOffset + r.x0), float(yOffset + r.y0), float(xOffset + r.x1), float(yOffset + r.y1),
	                   pal_RGBA(0, 0, 0, 35));
}

// Centres the content at its ideal size, shrunk where needed to leave the margins. For an ideal
// width of 320, a frame 300 wide gives 260 at x 20, and one 500 wide gives 320 at x 90.
void CaptchaWrapperWidget::geometryChanged()
{
	if (content == nullptr)
	{
		return;
	}
	const int W = width(), H = height();
	const int cw = std::min(W - 2 * marginX, contentIdealWidth), ch = std::min(H - 2 * marginY, contentIdealHeight);
	content->setGeometry((W - cw) / 2, (H - ch) / 2, cw, ch);
}

// The caller holds only the frame, which owns the prompt; the prompt reports back through the
// callback alone.
std::shared_ptr<WIDGET> makeCaptchaWidget(CaptchaVerifyPromptData &&promptData,
                                          const std::function<void(VxString)> &responseCallback)
{
	auto prompt = CaptchaPromptWidget::make(std::move(promptData), responseCallback);
	return prompt != nullptr ? CaptchaWrapperWidget::make(prompt) : nullptr;
}

// The callback receives the tile's column and row. With dragTile false only the column can change.
std::shared_ptr<WIDGET> makeSlideWidget(SlideVerifyPromptData &&promptData, bool dragTile,
                                        const std::function<void(unsigned int, unsigned int)> &responseCallback)
{
	auto prompt = SlidePromptWidget::make(std::move(promptData), dragTile, responseCallback);
	return prompt != nullptr ? CaptchaWrapperWidget::make(prompt) : nullptr;
}
} // namespace VxVerifyPrompt
