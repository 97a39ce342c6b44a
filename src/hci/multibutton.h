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

	// The pictures of the front-end sheet, and the highlight value: 1 lays the standard highlight for the picture's
	// width over it while the mouse is over the button (lobbyButtonHighlightImage); any other value, none.
	uint16_t imNormal = 0, imDown = 0;
	int32_t doHighlight = 0;
	// The picture laid over the button while it is hovered; none when its highlight value or its width has none.
	AtlasImage highlightPicture() const;
	// The colour mode: a team colour index tints the pictures through their masks, MAX_PLAYERS (11) draws them
	// plainly with the alpha, and 12 tints them with a colour that cycles through the hues.
	int32_t tc = 11;
	uint8_t alpha = 255;
	// The state bits that lay imDown over the picture (the two locks and pressed), and those that grey the button.
	uint32_t downStateMask = WBUT_DOWN_MASK;
	uint32_t greyStateMask = WBUT_DISABLED;
	// A framed square behind the picture; unset, only the pictures that are drawn on one (64, 66, 67, 190, 191).
	std::optional<bool> framedBackground;
};

// Sets a button's size (keeping its position), tooltip, pictures, highlight value, colour mode and alpha.
void initMultiButton(VxMultiButton &button, int width, int height, const char *tip, unsigned norm, unsigned down,
                     int32_t hi, int32_t tc, uint8_t alpha = 255);
// A new image button at (0, 0) with that id, set up as initMultiButton does.
std::shared_ptr<VxMultiButton> makeMultiButton(uint32_t id, int width, int height, const char *tip, unsigned norm,
                                               unsigned down, int32_t hi, int32_t tc, uint8_t alpha = 255);
// The image button of that id below the parent, reused when there is one and made and attached when not, moved to
// (x, y) and set up again. The parent must be held by a shared pointer.
std::shared_ptr<VxMultiButton> addMultiBut(WIDGET &parent, uint32_t id, int x, int y, int width, int height,
                                           const char *tip, unsigned norm, unsigned down, int32_t hi, int32_t tc,
                                           uint8_t alpha = 255);
// The same on the given form of a screen; null (and an assertion) when the form is missing.
std::shared_ptr<VxMultiButton> addMultiBut(const std::shared_ptr<W_SCREEN> &screen, uint32_t formid, uint32_t id,
                                           int x, int y, int width, int height, const char *tipres,
                                           unsigned norm, unsigned down, int32_t hi, int32_t tc,
                                           uint8_t alpha = 255);

// The front end's 30 x 29 Return button (images 63, and 86 pressed and highlighted), drawn plainly.
std::shared_ptr<VxMultiButton> makeReturnMultiButton(const char *tip, uint32_t id = 0);

// The front-end highlight picture that fits a picture of the sheet by its width; none for widths without one.
AtlasImage lobbyButtonHighlightImage(const IMAGEFILE *sheet, uint16_t id);

// The front-end picture of a computer player's difficulty: 206 to 209 for 1 to 4, 34 for any other.
unsigned difficultyIconImage(int difficulty);
