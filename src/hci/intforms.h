// The animated panel form that interface and front-end forms open and close with, and the transparent form.
#pragma once

#include "lib/widget/widget.h"

#include <cstdint>
#include <functional>

class IntFormAnimated : public W_FORM
{
public:
	explicit IntFormAnimated(bool openAnimate = true);
	// Moves the animation on and draws the frame; a form is only ever opened or closed by being drawn.
	void display(int xOffset, int yOffset) override;
	// Closes with the animation, then deletes itself and calls the callback.
	void closeAnimateDelete(const std::function<void(IntFormAnimated &)> &onCloseAnimFinished = nullptr);
	bool isClosing() const { return currentAction > 2; }

private:
	uint32_t startTime = 0;
	int currentAction;
	std::function<void(IntFormAnimated &)> closeCallback;
};

// A form that draws nothing itself; only its children show.
class IntFormTransparent : public W_FORM
{
public:
	void display(int, int) override {}
};

// The open and close sound track ids of animated forms (-1 none).
void setFormAudioIds(int openId, int closeId);
// Loads the interface images (the interface image sheet); false when they cannot be had.
bool intInitialiseImages();
// The widget toolkit's sound hook: plays the track, at most one every 200 ms of real time.
void widgetAudioBeep(int trackId);

class WIDGET;
struct W_CONTEXT;
class W_SLIDER;
// The stop a highlighted slider moves to while the left (or else the right) arrow is held: one stop at a time on a
// short slider, a twentieth of its length on a long one, landing exactly on either end.
uint16_t sliderKeyboardStepTarget(uint16_t pos, uint16_t numStops, bool left, bool right);
// Moves a highlighted slider by the held arrow key.
void intSliderKeyboardStep(W_SLIDER &slider);
// The same as a slider's update callback, which the display pass calls once a frame before drawing it.
void intSliderKeyboardStep(WIDGET *widget, W_CONTEXT *context);
// Image-button display functions. The button's 32-bit user word (userData2) packs three interface image ids:
// A in bits 20-29, B in bits 10-19, C in bits 0-9.
constexpr uint32_t packImageIds(unsigned a, unsigned b, unsigned c)
{
	return (uint32_t(a & 0x3FF) << 20) | (uint32_t(b & 0x3FF) << 10) | uint32_t(c & 0x3FF);
}
// The close button of a side panel 132 pixels wide: 15 x 15 at its top right, the close picture lit while the
// pointer is over it, tip "Close".
W_BUTINIT intPanelCloseButtonInit(uint32_t formId, uint32_t id);
// C, with B over it while highlighted (the transporter launch button flashes between them while A is set).
void intDisplayImageHighlight(WIDGET *widget, int xOffset, int yOffset);
// A while disabled; else C (C + 1 while down), with B over it while highlighted.
void intDisplayStateButton(WIDGET *widget, int xOffset, int yOffset);
// B, with C over it every other 250 ms of real time while A is set (a display that flashes when asked).
void intDisplayImageWithFlash(WIDGET *widget, int xOffset, int yOffset);
// The image whose id is the user data.
void intDisplayPlainImage(WIDGET *widget, int xOffset, int yOffset);
// C while (real time / 250) is odd, B while even: a button that asks to be pressed.
void intDisplayButtonFlash(WIDGET *widget, int xOffset, int yOffset);
// An edit box as left end, tiled middle and right end, brighter while highlighted.
void intDisplayEditBoxFrame(WIDGET *widget, int xOffset, int yOffset);
