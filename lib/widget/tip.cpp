// The one tooltip: a rest of more than 200 ms on a widget shows its tip lines in a box above it (below when there
// is no room); a left click hides it until the mouse leaves the widget.
#include "lib/widget/tip.h"

#include <sstream>
#include <string>
#include <vector>

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget_local.h"

namespace
{
// Steps a single tooltip through waiting, shown and dismissed as tooltipDisplay is called. A
// pointer resting on one widget starts the tip, tooltipRefresh lays out its text and box, and
// later calls pick up a changed text at most every 500 ms. Time is measured only by comparing
// clock readings in these calls, so they must come regularly. The tracked widget is a bare pointer
// used for comparison and never followed.
struct Tooltip
{
	VxRect box;
	std::string text;
	std::vector<VxText> lines;
	std::vector<int32_t> lineOffsets;
	TooltipState state = TOOLTIP_WAITING;
	PIELIGHT colour{};
	uint16_t restX = 0, restY = 0;
	uint64_t restStart = 0;
	const WIDGET *tracked = nullptr;
	std::optional<uint64_t> lastRefresh;
	int32_t originX = 0, originY = 0;
} tip;

void resetTracking()
{
	tip.state = TOOLTIP_WAITING;
	tip.lines.clear();
	tip.lineOffsets.clear();
	tip.text.clear();
	tip.restStart = widget_local::ticks();
	tip.tracked = nullptr;
}

void tooltipRefresh(const std::shared_ptr<WIDGET> &psWidget)
{
	if (psWidget == nullptr || psWidget.get() != tip.tracked)
	{
		resetTracking();
		return;
	}
	const uint64_t now = widget_local::ticks();
	if (tip.lastRefresh && now - *tip.lastRefresh < 500)
	{
		return;
	}
	std::string text = psWidget->getTip();
	tip.lastRefresh = now;
	if (text == tip.text)
	{
		return;
	}
	tip.text = text;
	// The tip stays in the shown state with nothing drawn, so a text that appears later is still
	// picked up.
	if (text.empty())
	{
		return;
	}
	const auto psScreen = psWidget->screenPointer();
	const iV_fonts font = psScreen != nullptr ? psScreen->TipFontID : font_regular;
	tip.lines.clear();
	tip.lineOffsets.clear();
	std::istringstream stream(text);
	std::string line;
	int32_t maxWidth = 0, totalHeight = 0;
	while (std::getline(stream, line))
	{
		tip.lines.emplace_back(VxString::fromUtf8(line), font);
		tip.lineOffsets.push_back(totalHeight);
		maxWidth = std::max(maxWidth, int32_t(tip.lines.back().width()));
		totalHeight += tip.lines.back().lineSize();
	}
	const int32_t boxHeight = totalHeight + 6 + (tip.lines.empty() ? 0 : tip.lines.back().belowBase());
	const int32_t cx = psWidget->absolutePosX() + psWidget->width() / 2;
	const int32_t left = cx < 0 ? 0 : std::min(cx, widgScreenWidth() - maxWidth - 13);
	int32_t top = std::min(psWidget->absolutePosY() - boxHeight - 3, widgScreenHeight());
	// A widget at y 10, 20 high, with a box of 26 would give top -19, so the box goes below it at
	// 33.
	if (top < 0)
	{
		top = std::max(psWidget->absolutePosY() + psWidget->height(), -3) + 3;
	}
	tip.box = VxRect{left - 1, top - 1, left + maxWidth + 13, top + boxHeight + 1};
	tip.originX = left + 6;
	tip.originY = top + (boxHeight - totalHeight) / 2 - (tip.lines.empty() ? 0 : tip.lines.front().aboveBase());
}
} // namespace

void tooltipReset()
{
	tip.state = TOOLTIP_WAITING;
	tip.colour = pal_Colours[1];
}

void tooltipSetTextColour(PIELIGHT colour)
{
	tip.colour = colour;
}

void tooltipClearLines()
{
	tip.lines.clear();
	tip.lineOffsets.clear();
}

TooltipState tooltipState()
{
	return tip.state;
}

void tooltipDisplay()
{
	const auto psOver = widgGetMouseOverWidget().lock();
	const uint64_t now = widget_local::ticks();
	switch (tip.state)
	{
	case TOOLTIP_WAITING:
		if (getMouseX() == tip.restX && getMouseY() == tip.restY && psOver != nullptr && psOver.get() == tip.tracked)
		{
			if (now - tip.restStart > 200)
			{
				tip.state = TOOLTIP_SHOWN;
				// Otherwise the 500 ms limit from an earlier tip could hold back this one's first
				// layout.
				tip.lastRefresh.reset();
				tooltipRefresh(psOver);
			}
			return;
		}
		// Moving the pointer or reaching another widget restarts the wait. Once the tip is shown,
		// movement within the widget no longer matters.
		tip.restX = getMouseX();
		tip.restY = getMouseY();
		tip.restStart = now;
		tip.tracked = psOver.get();
		return;
	case TOOLTIP_SHOWN:
		if (mouseButtonPressed(MOUSE_LMB))
		{
			tip.state = TOOLTIP_DISMISSED;
			return;
		}
		tooltipRefresh(psOver);
		// tooltipRefresh goes back to waiting when the mouse has left the widget, so the state
		// must be checked again before drawing.
		if (tip.state == TOOLTIP_SHOWN && !tip.text.empty())
		{
			pie_DrawBorderedBox(tip.box.x0, tip.box.y0, tip.box.x1, tip.box.y1, 1, pal_Colours[61], pal_Colours[62],
			                    pal_Colours[65]);
			for (size_t i = 0; i < tip.lines.size(); ++i)
			{
				tip.lines[i].render(float(tip.originX), float(tip.originY + tip.lineOffsets[i]), tip.colour);
			}
		}
		return;
	case TOOLTIP_DISMISSED:
		if (psOver == nullptr || psOver.get() != tip.tracked)
		{
			resetTracking();
		}
		return;
	}
}
