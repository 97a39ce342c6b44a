// Verification prompts answering a lobby server's challenge: type the text shown in a picture, or move a tile over
// a background picture (with a slider under it or by dragging the tile). Each prompt takes exactly one answer and
// hands it to its response callback; it comes wrapped in a padded, darkened frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/widget/slider.h"
#include "lib/widget/widget.h"

// Declared only, as the classes below hold these types by pointer or reference; the destructors
// are therefore defined in the source file.
class W_EDITBOX;
class VxText;
namespace gfx_api
{
class texture;
}

namespace VxVerifyPrompt
{
// Source of a picture. The prompts ask for it once, while they are being initialised, and keep the
// texture made from it.
class IvImageProviderInterface
{
public:
	virtual ~IvImageProviderInterface() = default;
	// Empty when the picture cannot be decoded.
	virtual std::optional<iV_Image> GetImage() const = 0;
};

class VerifyPromptData
{
public:
	virtual ~VerifyPromptData() = default;
	// Tells the two kinds apart without a cast: 0 for the typed answer, 1 for the tile.
	virtual int32_t getPromptType() const = 0;
};

class CaptchaVerifyPromptData : public VerifyPromptData
{
public:
	int32_t getPromptType() const override { return 0; }
	std::shared_ptr<IvImageProviderInterface> image;
};

class SlideVerifyPromptData : public VerifyPromptData
{
public:
	int32_t getPromptType() const override { return 1; }
	std::shared_ptr<IvImageProviderInterface> image;
	// Both pictures must decode, or no prompt is made.
	std::shared_ptr<IvImageProviderInterface> tile;
	// Size of the tile in pixels of the background picture; it sets the drawn size, the grab area
	// and the range of movement.
	uint32_t tileWidth = 0, tileHeight = 0;
	// Starting corner in the same pixels. Slider positions are added to tileX.
	uint32_t tileX = 0, tileY = 0;
};

class PromptActionButtonWidget : public W_BUTTON
{
public:
	static std::shared_ptr<PromptActionButtonWidget> make(const VxString &text);
	void display(int xOffset, int yOffset) override;

private:
	void initialize(const VxString &text);
	// Added once to the width and once to the height, so about 6 pixels on each side of centred
	// text.
	int32_t textMargin = 12;
};

// The picture's drawn size inside a prompt of the given width and available height.
struct FittedImage
{
	// At most 1, since pictures are only ever shrunk.
	double scale = 1.0;
	int width = 0;  // rounded up
	int height = 0; // truncated
};
// A width or height of 0 sets no limit on that side.
FittedImage fitImage(int promptWidth, int availableHeight, unsigned textureWidth, unsigned textureHeight);

class CaptchaPromptWidget : public WIDGET
{
public:
	using ResponseCallback = std::function<void(VxString)>;

	CaptchaPromptWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	~CaptchaPromptWidget() override;
	// Empty when the picture cannot be used.
	static std::shared_ptr<CaptchaPromptWidget> make(CaptchaVerifyPromptData &&promptData,
	                                                 const ResponseCallback &responseCallback);
	// Takes effect once; further calls do nothing.
	void submitEntry(const VxString &text);
	bool isSubmitted() const { return submitted; }
	// Dereferences a pointer that only a successful initialize sets, so use it on a prompt
	// returned by make. The same holds for button().
	W_EDITBOX &entry() { return *editBox; }
	W_BUTTON &button();
	double scale() const { return imageScale; }

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	bool initialize(CaptchaVerifyPromptData &&data, const ResponseCallback &callback);
	int rowHeight() const;

	CaptchaVerifyPromptData promptData;
	ResponseCallback responseCallback;
	std::shared_ptr<W_LABEL> label;
	std::unique_ptr<gfx_api::texture> pImageTexture;
	// Size in picture pixels, before any scaling.
	std::pair<unsigned, unsigned> textureSize;
	// Copy of fitted.scale from the latest layout; the exact factor for drawing, where fitted
	// holds whole pixels.
	double imageScale = 1.0;
	FittedImage fitted;
	std::shared_ptr<W_EDITBOX> editBox;
	std::shared_ptr<PromptActionButtonWidget> actionButton;
	// Set by the first answer and never cleared.
	bool submitted = false;
	iV_fonts font = iV_fonts(6);
	int32_t spacing = 10;
	// Lower bound for the ideal width and for the entry row, though the row still never exceeds
	// the prompt's width.
	int32_t minWidth = 200;
};

// Slider that also reports its release, which is how the prompt knows the player has finished
// moving it.
class VerifySlideWidget : public W_SLIDER
{
public:
	explicit VerifySlideWidget(const W_SLDINIT *init);
	~VerifySlideWidget() override;
	static std::shared_ptr<VerifySlideWidget> make();
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;

	// Optional; called after the base class has handled the release.
	std::function<void(VerifySlideWidget &)> onReleased;

private:
	std::unique_ptr<VxText> arrowText;
};

class SlidePromptWidget : public WIDGET
{
public:
	using ResponseCallback = std::function<void(unsigned int, unsigned int)>;

	SlidePromptWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	~SlidePromptWidget() override;
	static std::shared_ptr<SlidePromptWidget> make(SlideVerifyPromptData &&promptData, bool dragTile,
	                                               const ResponseCallback &responseCallback);
	// Submits the current tile position, whether the slider or the tile was let go.
	void handleSliderInputReleased();
	bool isSubmitted() const { return submitted; }
	std::pair<unsigned, unsigned> tilePosition() const { return tilePos; }
	// Null when the tile itself is dragged.
	const std::shared_ptr<VerifySlideWidget> &slider() const { return sliderWidget; }
	double scale() const { return imageScale; }
	// The picture's top-left corner inside the prompt.
	std::pair<int, int> imageOrigin() const;

	bool capturesMouseDrag(WIDGET_KEY key) override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	// The contexts are expected relative to the parent, as processMouseDragEvent delivers them.
	void mouseDragged(WIDGET_KEY key, W_CONTEXT *start, W_CONTEXT *current) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	bool initialize(SlideVerifyPromptData &&data, bool drag, const ResponseCallback &callback);

	SlideVerifyPromptData promptData;
	bool dragTile = false;
	ResponseCallback responseCallback;
	std::shared_ptr<W_LABEL> label;
	std::unique_ptr<gfx_api::texture> pImageTexture;
	std::pair<unsigned, unsigned> textureSize;
	double imageScale = 1.0;
	FittedImage fitted;
	// Equal to textureSize once initialised; used as the bounds when the tile is dragged.
	std::pair<unsigned, unsigned> imageSize;
	std::unique_ptr<gfx_api::texture> pTileTexture;
	// The tile's top-left corner in picture pixels: the value that is drawn and then answered.
	std::pair<unsigned, unsigned> tilePos;
	std::shared_ptr<VerifySlideWidget> sliderWidget;
	// Distance in screen pixels from the tile's corner to the point where it was gripped. Empty
	// while no drag holds the tile.
	std::optional<std::pair<int32_t, int32_t>> dragOffset;
	bool submitted = false;
	iV_fonts font = iV_fonts(6);
	int32_t spacing = 10;
	int32_t sliderHeight = 28;
	int32_t minWidth = 200;
};

class CaptchaWrapperWidget : public WIDGET
{
public:
	CaptchaWrapperWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<CaptchaWrapperWidget> make(const std::shared_ptr<WIDGET> &content);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	// Adds a margin on both sides; geometryChanged takes the same amount off again, so the content
	// gets exactly its ideal size.
	int32_t idealWidth() override { return contentIdealWidth + 2 * marginX; }
	int32_t idealHeight() override { return contentIdealHeight + 2 * marginY; }

private:
	std::shared_ptr<WIDGET> content;
	// Read from the content once, in make.
	int32_t contentIdealWidth = 0, contentIdealHeight = 0;
	int32_t marginX = 20, marginY = 20;
};

// Empty when the prompt cannot be built (no picture, a picture that does not decode, no texture).
std::shared_ptr<WIDGET> makeCaptchaWidget(CaptchaVerifyPromptData &&promptData,
                                          const std::function<void(VxString)> &responseCallback);
std::shared_ptr<WIDGET> makeSlideWidget(SlideVerifyPromptData &&promptData, bool dragTile,
                                        const std::function<void(unsigned int, unsigned int)> &responseCallback);
} // namespace VxVerifyPrompt
