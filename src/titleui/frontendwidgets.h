// The pieces every classic front-end screen is built from: the backdrop, top and bottom forms, text buttons,
// side captions, the front-end slider, the Escape test, the flags sheet and the display-scale notices.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"

#include <memory>
#include <vector>

class W_SCREEN;
class W_SLIDER;
struct IMAGEFILE;

enum : uint32_t
{
	FRONTEND_BACKDROP = 20000,
	FRONTEND_TOPFORM = 20001,
	FRONTEND_BOTFORM = 20002,
	FRONTEND_LOGO = 20003,
	FRONTEND_SIDETEXT = 20004,
};

// Text-button style bits.
constexpr uint32_t FE_STYLE_GREYED = 0x01;
constexpr uint32_t FE_STYLE_CENTRED = 0x40;

// User data of text buttons drawn by displayTextOption.
struct DisplayTextOptionCache
{
	enum class OverflowBehavior : int32_t
	{
		None = 0,
		ShrinkFont = 1
	};
	OverflowBehavior overflowBehavior = OverflowBehavior::None;
	int32_t lastWidgetWidth = 0;
	VxString lastText;
	VxText vxText;
	iV_fonts lastUsedFont = font_count;
};

// The front-end widget screen (the interface screen); made when the front end first needs it.
const std::shared_ptr<W_SCREEN> &frontendScreen();

std::shared_ptr<W_FORM> addBackdrop(const std::shared_ptr<W_SCREEN> &screen);
std::shared_ptr<W_FORM> addBackdrop();
void addTopForm(bool wide);
void addBottomForm(bool wide);
// A text button drawn by displayTextOption, its font shrinking to fit: text centred, or the button as wide as the
// text (and at least minimumWidth).
std::shared_ptr<W_BUTTON> makeTextButton(uint32_t id, const std::string &text, uint32_t style, iV_fonts font,
                                         int height, unsigned minimumWidth = 0);
std::shared_ptr<W_BUTTON> addTextButton(uint32_t id, int x, int y, const std::string &text, uint32_t style);
W_BUTTON *addSmallTextButton(uint32_t id, int x, int y, const std::string &text, uint32_t style);
void alignToParentRight(WIDGET *widget, int margin);
std::shared_ptr<W_LABEL> addSideText(const std::shared_ptr<WIDGET> &parent, uint32_t id, int x, int y,
                                     const std::string &text);
std::shared_ptr<W_LABEL> addSideText(const std::shared_ptr<W_SCREEN> &screen, uint32_t formId, uint32_t id, int x,
                                     int y, const std::string &text);
std::shared_ptr<W_LABEL> addSideText(uint32_t id, int x, int y, const std::string &text);
// The front end's slider look: bar image 142 of the interface sheet with its knob, image 194.
constexpr uint16_t IMAGE_FRONTEND_SLIDER = 142;
constexpr uint16_t IMAGE_FRONTEND_SLIDER_KNOB = 194;
void displayFrontEndSlider(WIDGET *widget, int xOffset, int yOffset);
// A horizontal front-end slider with that id at (x, y) on the front-end form parentId; null when there is no such
// form.
W_SLIDER *addFrontEndSlider(uint32_t id, uint32_t parentId, int x, int y, uint8_t stops, uint8_t position);
// True when Escape was pressed this frame; the input state is then reset.
bool escapeKeyPressed();
void displayTextOption(WIDGET *psWidget, int xOffset, int yOffset);
// The per-button text cache of displayTextOption: made with the button, freed by its onDelete.
DisplayTextOptionCache *newTextCache(DisplayTextOptionCache::OverflowBehavior behaviour);
void deleteTextCache(WIDGET *widget);

// Lays the text out in the font, stepping down to smaller fonts while it is wider than the room; the two 9-point
// faces (font styles 3 and 4) are never shrunk. Returns the font the text was laid out in.
iV_fonts fitTextToWidth(VxText &text, const VxString &string, iV_fonts font, int room);
// Draws laid-out text with its pen at (x, y); text wider than the room is cut to room − ellipsis − 2 with the font's
// ellipsis 2 pixels after the cut. True when it was cut.
bool drawTextCutToWidth(VxText &text, iV_fonts font, int x, int y, int room, PIELIGHT colour);

// "images/flags.img", loaded on first use; empty when it cannot be loaded.
std::shared_ptr<IMAGEFILE> getFlagsImages();
void frontendIsShuttingDown();
std::vector<unsigned> sortedDisplayScales();
void notifyAboutMissingVideos();
void frontendScreenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight);
