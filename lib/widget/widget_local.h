// The widget library's shared state, seen by the widget kinds and the screens; not for users of the library.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "lib/widget/widget.h"

namespace widget_local
{
// The mouse-over widget of the current run pass.
std::weak_ptr<WIDGET> &mouseOverWidget();
std::deque<std::shared_ptr<WIDGET>> &deletionQueue();
bool libraryStarted();
// True only while the debug outline repaint of the display pass runs.
bool outlineMode();
// Milliseconds of the platform clock (the caret blink and the click-hold time).
uint64_t ticks();
// The frame's real time in ms (click intervals, text caches, progress borders).
uint32_t frameTime();
// Counts widget run passes (mouse-over highlights that follow the mouse search of the same frame).
uint32_t frameNumber();
// A text button's centred text, greyed when disabled, then the disabled shade over the button.
void drawButtonText(W_BUTTON &button, VxText *text, int x0, int y0);
} // namespace widget_local

namespace widget_local
{
// What a bar graph draws, in screen coordinates: its boxes in drawing order and where its text is centred.
struct BarGraphBox
{
	enum Kind
	{
		Bevelled, // outline 61 top-left, 62 bottom-right
		Filled,   // an opaque rectangle
		Trough,   // outline 62 top-left, 61 bottom-right
	};
	Kind kind;
	VxRect rect;
	PIELIGHT fill;
};
struct BarGraphLayout
{
	std::vector<BarGraphBox> boxes;
	int32_t textLeft = 0, textRight = 0, textBaseline = 0;
};
BarGraphLayout barGraphLayout(const W_BARGRAPH &bar, int xOffset, int yOffset);
} // namespace widget_local
