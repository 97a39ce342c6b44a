// Bar graphs: a plain bar, a major and a minor bar sharing the length, or a bar in a sunken trough, each with an
// optional outlined text; and the by-id setters that owners use.
#include <algorithm>
#include <array>
#include <utility>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget.h"
#include "lib/widget/widget_local.h"

// Turns a bar's values into percentages, the percentages into rectangles and the rectangles into
// drawing. The setters store a raw value and mark the bar as changed; run later recomputes both
// sizes from the values and the range, so a new value shows only after the next run. display asks
// barGraphLayout for the boxes and the text position, draws the boxes in the order given and puts
// the text on top. barGraphLayout itself draws nothing and leaves the bar unchanged.
W_BARGRAPH::W_BARGRAPH(const W_BARINIT *init)
    : WIDGET(init, WIDG_BARGRAPH), orientation(init->orientation), majorSize(init->size),
      minorSize(init->minorSize), range(init->iRange), majorValue(uint16_t(uint32_t(init->size) * init->iRange / 100)),
      minorValue(uint16_t(uint32_t(init->iRange) * init->minorSize / 100)),
      denominator(std::max(init->denominator, 1)), precision(init->precision), majorColour(init->sCol),
      minorColour(init->sMinorCol), textColour(pal_Colours[0]), tip(init->pTip), backgroundColour(pal_Colours[59])
{
	ASSERT((init->style & ~(0 | WBAR_WITH_TROUGH | WBAR_WITH_MINOR | WIDG_HIDDEN)) == 0, "Unknown bar graph style");
	ASSERT(init->size <= 100, "Bar size out of range");
	ASSERT((init->style & WBAR_WITH_MINOR) == 0 || init->minorSize <= 100, "Minor bar size out of range");
	if (init->style & WBAR_WITH_MINOR)
	{
		majorColour = init->sMinorCol;
	}
}

W_BARGRAPH::~W_BARGRAPH() = default;

void W_BARGRAPH::run(W_CONTEXT *)
{
	// Without a marked change the sizes stay as the constructor took them, and it derived matching
	// values from them: size 40 with range 250 gives majorValue 100. Setting the range to 500 then
	// makes the size 20.
	if (!valueChanged)
	{
		return;
	}
	// A range of 0 must not become the divisor. With 1 in its place the major size is 0, while a
	// minor value above 0 gives 100.
	const uint32_t r = std::max<uint32_t>(range, 1);
	// Major is cut to the range before scaling, minor to 100 afterwards. Either way the size stays
	// within 0 to 100, which keeps the rectangles inside the widget: value 300 in range 200 gives
	// 100.
	majorSize = uint16_t(std::min<uint32_t>(majorValue, range) * 100 / r);
	minorSize = uint16_t(std::min<uint32_t>(uint32_t(minorValue) * 100 / r, 100));
	valueChanged = false;
}

namespace widget_local
{
BarGraphLayout barGraphLayout(const W_BARGRAPH &bar, int xOffset, int yOffset)
{
	const int x0 = xOffset + bar.x(), y0 = yOffset + bar.y();
	const int x1 = x0 + bar.width(), y1 = y0 + bar.height();
	const int W = bar.width(), H = bar.height();
	// Part of a length for a percentage, truncated toward zero.
	const auto f = [](int percent, int length) { return percent * length / 100; };
	BarGraphLayout out;
	const auto add = [&out](BarGraphBox::Kind kind, VxRect rect, PIELIGHT fill)
	{ out.boxes.push_back(BarGraphBox{kind, rect, fill}); };
	const bool vertical = bar.orientation == BAR_GROW_DOWN || bar.orientation == BAR_GROW_UP;
	const int length = vertical ? H : W;

	if (bar.style & WBAR_WITH_TROUGH)
	{
		// True once the bar is at least one pixel long. Size 1 on a length of 80 gives 80, which f
		// truncates to 0 pixels, so no box is added.
		const bool barShown = bar.majorSize * length >= 100;
		const int d = f(bar.majorSize, length);
		VxRect filled, trough;
		switch (bar.orientation)
		{
		case BAR_GROW_LEFT:
		{
			const int s = x1 - d;
			filled = {s, y0, x1, y1};
			trough = {x0, y0, s - 1, y1};
			out.textLeft = s;
			out.textRight = s - 1;
			out.textBaseline = y1;
			break;
		}
		case BAR_GROW_DOWN:
		{
			const int e = y0 + d;
			filled = {x0, y0, x1, e};
			trough = {x0, e + 1, x1, y1};
			out.textLeft = x0;
			out.textRight = x1;
			out.textBaseline = y1;
			break;
		}
		case BAR_GROW_UP:
		{
			const int s = y1 - d;
			filled = {x0, s, x1, y1};
			trough = {x0, y0, x1, s - 1};
			out.textLeft = x0;
			out.textRight = x1;
			out.textBaseline = s - 1;
			break;
		}
		default:
		{
			// One pixel stays free between bar and trough: with x0 0, width 200 and size 25, the
			// bar covers 0 to 50 and the trough 51 to 200. The text range is the whole width, so
			// the text stays put as the bar grows.
			const int e = x0 + d;
			filled = {x0, y0, e, y1};
			trough = {e + 1, y0, x1, y1};
			out.textLeft = x0;
			out.textRight = x1;
			out.textBaseline = y1;
			break;
		}
		}
		if (barShown)
		{
			add(BarGraphBox::Filled, filled, bar.majorColour);
		}
		// A full bar leaves no trough: its rectangle would end one pixel before it starts.
		if (!trough.empty())
		{
			add(BarGraphBox::Trough, trough, bar.backgroundColour);
		}
		return out;
	}

	VxRect major;
	if (bar.style & WBAR_WITH_MINOR)
	{
		VxRect minor;
		// Across their length the two bars overlap by about a third: growing sideways with H 12,
		// minor spans 4 to 12 and major 0 to 8. Both start from the same end, each with its own
		// percentage.
		switch (bar.orientation)
		{
		case BAR_GROW_LEFT:
			minor = {x1 - f(bar.minorSize, W), y0 + H / 3, x1, y1};
			major = {x1 - f(bar.majorSize, W), y0, x1, y0 + H * 2 / 3};
			break;
		case BAR_GROW_DOWN:
			minor = {x0 + W / 3, y0, x1, y0 + f(bar.minorSize, H)};
			major = {x0, y0, x0 + W * 2 / 3, y0 + f(bar.majorSize, H)};
			break;
		case BAR_GROW_UP:
			minor = {x0 + W / 3, y1 - f(bar.minorSize, H), x1, y1};
			major = {x0, y1 - f(bar.majorSize, H), x0 + W * 2 / 3, y1};
			break;
		default:
			minor = {x0, y0 + H / 3, x0 + f(bar.minorSize, W), y1};
			major = {x0, y0, x0 + f(bar.majorSize, W), y0 + H * 2 / 3};
			break;
		}
		// Added before major, so that major is drawn over the shared third.
		if (bar.minorSize != 0)
		{
			add(BarGraphBox::Bevelled, minor, bar.minorColour);
		}
	}
	else
	{
		switch (bar.orientation)
		{
		case BAR_GROW_LEFT:
			major = {x1 - f(bar.majorSize, W), y0, x1, y1};
			break;
		case BAR_GROW_DOWN:
			major = {x0, y0, x1, y0 + f(bar.majorSize, H)};
			break;
		case BAR_GROW_UP:
			major = {x0, y1 - f(bar.majorSize, H), x1, y1};
			break;
		default:
			major = {x0, y0, x0 + f(bar.majorSize, W), y1};
			break;
		}
	}
	add(BarGraphBox::Bevelled, major, bar.majorColour);
	// Unlike in a trough growing right, the text is centred on the major bar and moves with it:
	// for a bar 200 wide growing right, the centre is x0 + 50 at size 50 and x0 + 100 at size 100.
	out.textLeft = major.x0;
	out.textRight = major.x1;
	out.textBaseline = major.y1;
	return out;
}
} // namespace widget_local

void W_BARGRAPH::display(int xOffset, int yOffset)
{
	const widget_local::BarGraphLayout layout = widget_local::barGraphLayout(*this, xOffset, yOffset);
	for (const widget_local::BarGraphBox &box : layout.boxes)
	{
		const VxRect &r = box.rect;
		switch (box.kind)
		{
		case widget_local::BarGraphBox::Filled:
			pie_FillRectOpaque(float(r.x0), float(r.y0), float(r.x1), float(r.y1), box.fill);
			break;
		case widget_local::BarGraphBox::Trough:
			// The two edge colours are swapped against the Bevelled case, which makes the trough
			// look sunken and the bars raised.
			pie_DrawBorderedBox(r.x0, r.y0, r.x1, r.y1, 0, pal_Colours[62], pal_Colours[61], box.fill);
			break;
		case widget_local::BarGraphBox::Bevelled:
			pie_DrawBorderedBox(r.x0, r.y0, r.x1, r.y1, 0, pal_Colours[61], pal_Colours[62], box.fill);
			break;
		}
	}
	if (text.isEmpty())
	{
		return;
	}
	if (textCache == nullptr)
	{
		textCache = std::make_unique<VxText>();
	}
	textCache->setText(text, font_small_bold);
	const int tx = (layout.textLeft + layout.textRight - textCache->width()) / 2;
	const int ty = layout.textBaseline;
	// The outline: the text in colour 0 at every offset within two pixels along the axes and one on the diagonals.
	static constexpr std::array<std::pair<int, int>, 13> outline = {{{-2, 0},
	                                                                  {-1, -1},
	                                                                  {-1, 0},
	                                                                  {-1, 1},
	                                                                  {0, -2},
	                                                                  {0, -1},
	                                                                  {0, 0},
	                                                                  {0, 1},
	                                                                  {0, 2},
	                                                                  {1, -1},
	                                                                  {1, 0},
	                                                                  {1, 1},
	                                                                  {2, 0}}};
	for (const auto &[dx, dy] : outline)
	{
		textCache->render(float(tx + dx), float(ty + dy), pal_Colours[0]);
	}
	// This must come last, as the outline copies would otherwise cover the text.
	textCache->render(float(tx), float(ty), textColour);
}

namespace
{
W_BARGRAPH *getBarGraph(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id)
{
	ASSERT_OR_RETURN(nullptr, psScreen != nullptr, "Invalid screen pointer");
	WIDGET *psBGraph = widgGetFromID(psScreen, id);
	ASSERT_OR_RETURN(nullptr, psBGraph != nullptr, "Could not find widget from ID");
	// The check must come before the cast: static_cast tests nothing at run time, and another kind
	// of widget would be used as a bar graph.
	ASSERT_OR_RETURN(nullptr, psBGraph->type == WIDG_BARGRAPH, "Wrong widget type");
	return static_cast<W_BARGRAPH *>(psBGraph);
}
} // namespace

void widgSetBarGraphValue(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, uint16_t value)
{
	if (W_BARGRAPH *bar = getBarGraph(psScreen, id))
	{
		bar->majorValue = value;
		bar->valueChanged = true;
	}
}

void widgSetBarGraphMinorValue(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, uint16_t value)
{
	if (W_BARGRAPH *bar = getBarGraph(psScreen, id))
	{
		bar->minorValue = value;
		bar->valueChanged = true;
	}
}

void widgSetBarGraphRange(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, uint16_t value)
{
	if (W_BARGRAPH *bar = getBarGraph(psScreen, id))
	{
		// The order of this and the value setters does not matter: they store raw numbers, and run
		// limits them against the range in force by then.
		bar->range = value;
		bar->valueChanged = true;
	}
}
