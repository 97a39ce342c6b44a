// The power bar: the selected player's power less its queued requests, eased, drawn from the interface pictures
// with the previewed price as a part of its own, a warning when derricks stand idle or the power ran out.
#include "src/hci/powerbar.h"

#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/widget.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/stats/power.h"
#include "src/structure/powergen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Pictures of the interface sheet.
constexpr uint16_t IMAGE_EMPTY = 0, IMAGE_AVAILABLE = 1, IMAGE_COST_NOT_COVERED = 2, IMAGE_COST_COVERED = 3;
constexpr uint16_t IMAGE_LEFT_END = 24, IMAGE_RIGHT_END = 25;

// The bar's state lives for the process, so the first drawing after a long pause jumps almost at once.
double displayedPower = 0;
uint32_t lastDrawTime = 0;
// Holds for one drawing only: display takes the price and sets it back to 0, so a panel that stops
// setting it makes the priced part vanish by itself.
uint32_t previewCost = 0;

class PowerBar : public W_BARGRAPH
{
public:
	using W_BARGRAPH::W_BARGRAPH;

	std::string getTip() override
	{
		const std::string income = selectedPlayer < MAX_PLAYERS ? powerIncomeText(selectedPlayer) : "-";
		return std::string(_("Power")) + "\n" + _("Power Per Second") + ": " + income;
	}

	void display(int xOffset, int yOffset) override
	{
		const double desired = selectedPlayer < MAX_PLAYERS ? getPowerMinusQueued(selectedPlayer) : 0;
		displayedPower = powerBarEase(displayedPower, desired, realTime - lastDrawTime);
		lastDrawTime = realTime;
		const uint32_t preview = previewCost;
		previewCost = 0;

		// The tiny addend keeps a sum just under a whole number, such as 99.999999999, from being
		// cut to 99. A preview above the displayed power gives a negative number.
		const std::string number = std::to_string(int(displayedPower + 1e-8 - double(preview)));
		// The text is laid out again only when the number changes or its texture is gone, not at
		// every drawing.
		if (number != shownNumber || !valueText.hasTexture())
		{
			valueText.setText(VxString::fromUtf8(number), font_regular);
			shownNumber = number;
		}
		const int textWidth = valueText.width();
		const PowerBarSegments parts = powerBarSegments(displayedPower, preview, width(), textWidth);
		drawBar(xOffset + x(), yOffset + y(), textWidth, parts);
		drawWarning(xOffset + x(), yOffset + y(), parts);
		valueText.render(float(xOffset + x() + 3), float(yOffset + y() + 10),
		                 parts.avail < 0 ? pal_Colours[8] : pal_Colours[16]);
	}

private:
	void drawBar(int x0, int y0, int textWidth, const PowerBarSegments &parts)
	{
		if (IntImages == nullptr)
		{
			return;
		}
		pie_SetFogActive(false);
		const glm::mat4 matrix = pie_ScreenOrthoMatrix();
		BatchedImageDrawRequests batch(true);
		int x = x0 + int(intImageWidth(IMAGE_LEFT_END));
		if (textWidth > 0)
		{
			// The strip behind the number starts one pixel early, under the left end, which is
			// drawn after it and covers the seam. The empty part below likewise runs one pixel
			// under the right end.
			iV_DrawImageTiledX(IntImages, IMAGE_EMPTY, x - 1, y0, textWidth + 1, matrix, true, &batch);
			x += textWidth;
		}
		iV_DrawAtlasImage(IntImages, IMAGE_LEFT_END, x0, y0, matrix, &batch);
		iV_DrawImageTiledX(IntImages, parts.costNotCovered() ? IMAGE_COST_NOT_COVERED : IMAGE_COST_COVERED, x, y0,
		                   parts.cost, matrix, true, &batch);
		x += std::max(parts.cost, 0);
		// The price is taken out of the available part: with avail 30 and cost 10 the bar shows 10
		// pixels of price, then 20 of available power.
		if (parts.avail - parts.cost > 0)
		{
			iV_DrawImageTiledX(IntImages, IMAGE_AVAILABLE, x, y0, parts.avail - parts.cost, matrix, true, &batch);
			x += parts.avail - parts.cost;
		}
		if (parts.empty > 0)
		{
			iV_DrawImageTiledX(IntImages, IMAGE_EMPTY, x, y0, parts.empty + 1, matrix, true, &batch);
			x += parts.empty;
		}
		iV_DrawAtlasImage(IntImages, IMAGE_RIGHT_END, x, y0, matrix, &batch);
		batch.draw(true);
	}

	void drawWarning(int x0, int y0, const PowerBarSegments &parts)
	{
		std::string warning;
		// Idle derricks come first; the shortage warning shows only when there are none.
		if (const unsigned idle = countUnlinkedExtractors(); idle != 0)
		{
			char buffer[128];
			snprintf(buffer, sizeof(buffer), _("%u derrick(s) inactive"), idle);
			warning = buffer;
		}
		else if (parts.avail < 0)
		{
			warning = _("Need more resources!");
		}
		if (warning.empty())
		{
			return;
		}
		if (warning != shownWarning || !warningText.hasTexture())
		{
			warningText.setText(VxString::fromUtf8(warning), font_small);
			shownWarning = warning;
		}
		const int w = warningText.width();
		const int m = (width() - w) / 2;
		// The box is 6 pixels wider than the text, which starts 3 pixels in: for a width of 400
		// and a text of 100, m is 150, the box runs from 150 to 256 and the text starts at 153.
		pie_FillRectColour(float(x0 + m), float(y0 + 1), float(x0 + m + w + 6), float(y0 + height() - 1),
		                   pal_Colours[95]);
		// Colour 8 shows for the first 1250 ms of every 6250 ms, colour 1 for the rest.
		warningText.render(float(x0 + m + 3), float(y0 + 9),
		                   (realTime / 1250) % 5 == 0 ? pal_Colours[8] : pal_Colours[1]);
	}

	VxText valueText, warningText;
	std::string shownNumber, shownWarning;
};
} // namespace

void setPowerBarPreviewCost(uint32_t cost)
{
	previewCost = cost;
}

uint32_t powerBarPreviewCost()
{
	return previewCost;
}

double powerBarEase(double displayed, double desired, uint32_t elapsedMs)
{
	// Exponents add up, so two steps of 40 ms towards the same amount end where one of 80 ms does
	// and the frame rate does not matter. From 1000 towards 500, 80 ms give 500 + 500 * 0.368,
	// about 684.
	return desired + (displayed - desired) * std::exp(double(elapsedMs) / -80.0);
}

PowerBarSegments powerBarSegments(double displayed, uint32_t preview, int widgetWidth, int textWidth)
{
	PowerBarSegments parts;
	// One pixel stands for 9 units of power. The cast cuts towards zero, so avail turns negative,
	// and the shortage shows, only from about -9 downwards.
	parts.avail = int((displayed + 1e-8) / 9);
	parts.cost = int(preview / 9);
	parts.value = int(displayed + 1e-8 - double(preview));
	const int barWidth = widgetWidth - textWidth;
	// For a widget of 300 and a number of 40 the bar has 260 pixels. Power 900 and price 450 give
	// avail 100, cost 50 and empty 160.
	parts.empty = barWidth - std::max(parts.cost, parts.avail);
	if (parts.avail > barWidth)
	{
		// Too much power for the bar shrinks the price in proportion: avail 200 and cost 50 on 100
		// pixels become 100 and 25. The test for avail above 0 guards the division when barWidth
		// is negative.
		parts.cost = parts.avail > 0 ? int(int64_t(parts.cost) * barWidth / parts.avail) : 0;
		parts.avail = barWidth;
		parts.empty = 0;
	}
	if (parts.cost > barWidth)
	{
		// A price longer than the bar fills it alone; avail at 0 keeps costNotCovered true for any
		// bar with a width.
		parts.cost = barWidth;
		parts.avail = 0;
		parts.empty = 0;
	}
	return parts;
}

std::shared_ptr<W_BARGRAPH> makePowerBar(W_BARINIT *init)
{
	return std::make_shared<PowerBar>(init);
}
