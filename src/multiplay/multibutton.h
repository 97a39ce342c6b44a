// The lobby's image button, drawn from the front-end sprite sheet with an optional player colour.
#pragma once

#include "lib/widget/widget.h"

#include <memory>
#include <optional>

class W_SCREEN;
struct IMAGEFILE;

class VxMultiButton : public W_BUTTON
{
public:
	explicit VxMultiButton(const W_BUTINIT *init) : W_BUTTON(init) {}
	void display(int xOffset, int yOffset) override;

	// The pictures, and the highlight value: 1 lays the standard highlight for the picture's width over it while the
	// mouse is over the button (lobbyButtonHighlightImage); any other value, none.
	uint16_t imNormal = 0, imDown = 0, imHighlight = 0;
	// The picture laid over the button while it is hovered; none when its highlight value or its width has none.
	AtlasImage highlightPicture() const;
	// The colour mode: a team colour index tints the pictures through their masks, MAX_PLAYERS (11) draws them
	// plainly with the alpha, and 12 tints them with a colour that cycles through the hues.
	unsigned tc = 11;
	uint8_t alpha = 255;
	// A framed square behind the picture; unset, only the pictures that are drawn on one (64, 66, 67, 190, 191).
	std::optional<bool> framedBackground;
};

// An image button of the front-end sheet on the given form; null (and a log line) when the form is missing.
std::shared_ptr<VxMultiButton> addMultiBut(const std::shared_ptr<W_SCREEN> &screen, uint32_t formid, uint32_t id,
                                           int x, int y, int width, int height, const char *tipres,
                                           unsigned norm, unsigned down, unsigned hi, unsigned tc,
                                           uint8_t alpha = 255);

// The front end's 30 x 29 Return button (images 63, and 86 pressed and highlighted), drawn plainly.
std::shared_ptr<VxMultiButton> makeReturnMultiButton(const char *tip, uint32_t id = 0);

// The front-end highlight picture that fits a picture of the sheet by its width; none for widths without one.
AtlasImage lobbyButtonHighlightImage(const IMAGEFILE *sheet, uint16_t id);
