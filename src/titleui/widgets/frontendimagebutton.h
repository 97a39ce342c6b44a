// Small buttons the front-end and lobby screens share: a button with an optional front-end image and a caption
// beside it, its information-button preset, and a check box with a title and a wrapped description.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"

#include <memory>
#include <optional>

class Paragraph;

// How many images the loaded front-end sprite sheet holds (0 without one).
size_t frontendImageCount();
// Draws a front-end sprite-sheet image scaled to a square; nothing when the sheet or the image is missing.
void drawFrontendImage(uint16_t id, int x, int y, int size, PIELIGHT colour);
// Integer position, stretched to the size with mipmapped sampling: the list cells' team-coloured icons.
void drawFrontendImageTinted(uint16_t id, int x, int y, int width, int height, PIELIGHT colour);

class VxFrontendImageButton : public W_BUTTON
{
public:
	enum class BorderDrawMode
	{
		None = 0,
		ImageOnlyWhenActive = 1, // a square frame round the image while highlighted or pressed
		Full = 2,
	};

	VxFrontendImageButton();
	static std::shared_ptr<VxFrontendImageButton> make(std::optional<uint16_t> imageId);

	void setImage(std::optional<uint16_t> imageId);
	std::optional<uint16_t> getImage() const { return imageId; }
	void setImageDimensions(int size);
	void setPadding(int horizontal, int vertical);
	void setString(VxString text) override;
	void setImageHorizontalOffset(int offset) { imageHorizontalOffset = offset; }
	void setCustomTextColors(std::optional<PIELIGHT> normal, std::optional<PIELIGHT> highlighted);
	void setCustomImageColor(std::optional<PIELIGHT> colour) { customImageColour = colour; }
	void setBackgroundColor(std::optional<PIELIGHT> colour) { backgroundColour = colour; }
	void setBorderDrawMode(BorderDrawMode mode) { borderDrawMode = mode; }
	bool missingImage() const { return isMissingImage; }

	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override { return cachedIdealWidth; }
	int32_t idealHeight() override;

private:
	bool hasImageArea() const { return (imageId.has_value() || isMissingImage) && imageDimensions > 0; }
	void recalcIdealWidth();

	VxText captionTextCache;
	iV_fonts captionFont = font_count;
	std::optional<uint16_t> imageId;
	std::optional<PIELIGHT> customTextColour, customHighlightTextColour, customImageColour, backgroundColour;
	bool isMissingImage = false;
	int imageDimensions = 16;
	int cachedIdealWidth = 0;
	int lastLayoutWidth = 0;
	int paddingX = 5, paddingY = 3;
	int imageHorizontalOffset = 0;
	BorderDrawMode borderDrawMode = BorderDrawMode::Full;
};

class VxAdvCheckbox : public W_BUTTON
{
public:
	VxAdvCheckbox();
	static std::shared_ptr<VxAdvCheckbox> make(const VxString &title, const VxString &description);

	void setDescription(const VxString &text);
	bool isChecked() const { return checkedState; }
	void setIsChecked(bool checked) { checkedState = checked; }
	void setOuterHorizontalPadding(int padding);
	void setInnerHorizontalPadding(int padding);
	void setOuterVerticalPadding(int padding);

	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	void setString(VxString text) override;
	int32_t idealWidth() override { return cachedIdealWidth; }
	int32_t idealHeight() override;

private:
	void recalcIdealWidth();
	int titleLineHeight();

	std::shared_ptr<Paragraph> description;
	VxText titleTextCache;
	iV_fonts titleFont = font_count;
	int checkboxSize = 16;
	int cachedIdealWidth = 0;
	int lastLayoutWidth = 0;
	int outerHorizontalPadding = 5, innerHorizontalPadding = 10;
	int outerVerticalPadding = 5, innerVerticalPadding = 5;
	bool checkedState = false;
};
