// Labels in a real window: where the alignment bits put the text, cutting with an ellipsis and the tooltip it
// gives, the sizes of set and wrapped text, and how long the line renders live.
#include <gtest/gtest.h>

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/cachedtext.h"
#include "lib/widget/screen.h"
#include "tests/widget/window_fixture.h"

// Checks labels by what reaches the screen: a label is drawn in a real window, the pixels are read
// back, and the box around those that differ from the background is compared with the label's
// rectangle. Sizes are compared with the font's own measurements instead of fixed numbers.
// LabelCacheProbe counts a label's lines and how many of them currently hold a render, which lets
// the last test follow renders as they are made, kept and freed while it sets realTime by hand.
struct LabelCacheProbe
{
	static size_t entries(const W_LABEL &label) { return label.displayCache.size(); }
	static size_t rendered(const W_LABEL &label)
	{
		size_t count = 0;
		for (const VxCachedText &line : label.displayCache)
		{
			count += line.isRendered();
		}
		return count;
	}
};

namespace
{
class LabelWindow : public WidgetWindowFixture
{
protected:
	// The smallest rectangle holding every pixel that differs clearly from the background; empty when none.
	static VxRect drawnBounds(const iV_Image &shot, const VxRect &area)
	{
		// Starts inside out, with the left edge at the area's right and the top at its bottom, so
		// the first differing pixel sets all four sides. If none differs, x0 stays greater than x1
		// in an area that is not empty, and callers test for that.
		VxRect bounds{area.x1, area.y1, area.x0, area.y0};
		const PIELIGHT background = BACKGROUND;
		for (int y = area.y0; y < area.y1; ++y)
		{
			for (int x = area.x0; x < area.x1; ++x)
			{
				const uint8_t *p = pixelAt(shot, x, y);
				// Sums the differences of the three colour channels. A pixel off by 10 in each
				// gives 30 and still counts as background, which leaves out the faintest edges of
				// the glyphs.
				if (std::abs(p[0] - background.r) + std::abs(p[1] - background.g) + std::abs(p[2] - background.b) > 30)
				{
					// The right and bottom edges are exclusive, hence the added 1.
					bounds = {std::min(bounds.x0, x), std::min(bounds.y0, y), std::max(bounds.x1, x + 1),
					          std::max(bounds.y1, y + 1)};
				}
			}
		}
		return bounds;
	}

	// A label in (100, 100)-(400, 200), white so that every glyph shows.
	std::shared_ptr<W_LABEL> addLabel(const std::shared_ptr<W_SCREEN> &screen, uint32_t style, const char *text)
	{
		W_LABINIT init;
		init.x = 100;
		init.y = 100;
		init.width = 300;
		init.height = 100;
		init.style = style;
		init.text = VxString::fromUtf8(text);
		// Built directly and attached by hand, so the test shares ownership with the form and can
		// go on using the label.
		auto label = std::make_shared<W_LABEL>(&init);
		label->fontColour = pal_RGBA(255, 255, 255, 255);
		screen->psForm->attach(label);
		return label;
	}
};

TEST_F(LabelWindow, AlignmentBitsPlaceTheTextInItsRectangle)
{
	enum Horizontal
	{
		Left,
		Centre,
		Right
	};
	enum Vertical
	{
		Top,
		Middle,
		Bottom
	};
	// The style goes in when the label is made and set, if present, is applied afterwards through
	// setTextAlignment. A case with both shows which bits the later call replaces.
	struct Case
	{
		const char *what;
		uint32_t style;
		std::optional<VxTextAlignment> set;
		Horizontal h;
		Vertical v;
	};
	const Case cases[] = {
	    {"no bits: left and vertically centred", 0, std::nullopt, Left, Middle},
	    {"centre and top set together keep the top", 0, WLAB_ALIGNCENTRE | WLAB_ALIGNTOP, Centre, Top},
	    {"right and bottom from the style", WLAB_ALIGNRIGHT | WLAB_ALIGNBOTTOM, std::nullopt, Right, Bottom},
	    {"low bits 3 centre", WLAB_ALIGNCENTRE | WLAB_ALIGNRIGHT, std::nullopt, Centre, Middle},
	    {"a horizontal value replaces only the horizontal bits", WLAB_ALIGNRIGHT | WLAB_ALIGNBOTTOM,
	     WLAB_ALIGNCENTRE, Centre, Bottom},
	    {"left replaces right", WLAB_ALIGNRIGHT | WLAB_ALIGNTOP, WLAB_ALIGNLEFT, Left, Top},
	};
	const int lineHeight = widgFontLineHeight(iV_fonts(0));
	ASSERT_GT(lineHeight, 0);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// A new screen for each case, so that the box found holds this label's text and nothing
		// from the case before.
		auto screen = W_SCREEN::make();
		auto label = addLabel(screen, c.style, "Wide label text");
		if (c.set)
		{
			label->setTextAlignment(*c.set);
		}
		const int textWidth = label->getMaxLineWidth();
		ASSERT_GT(textWidth, 20);
		auto shot = readBack(screen, "label alignment");
		ASSERT_NE(shot, nullptr);
		// The whole window is searched and not just the label's rectangle, so text drawn in the
		// wrong place is seen as well.
		const VxRect b = drawnBounds(*shot, {0, 0, WIDTH, HEIGHT});
		ASSERT_LT(b.x0, b.x1) << "nothing drawn";
		switch (c.h)
		{
		// The label spans 100 to 400 with its centre at 250. The few pixels of tolerance allow for
		// blank space at the sides of the glyphs.
		case Left: EXPECT_NEAR(b.x0, 100, 3); break;
		case Centre: EXPECT_NEAR((b.x0 + b.x1) / 2, 250, 4); break;
		case Right: EXPECT_NEAR(b.x1, 400, 3); break;
		}
		// The glyphs lie inside the line: its top is the block's top, its bottom a line height below.
		switch (c.v)
		{
		case Top:
			EXPECT_GE(b.y0, 100);
			EXPECT_LE(b.y1, 100 + lineHeight);
			break;
		case Middle:
			// The line is centred on 150, halfway between 100 and 200. The extra pixel takes up
			// the rounding when an odd line height is halved.
			EXPECT_GE(b.y0, 150 - lineHeight / 2 - 1);
			EXPECT_LE(b.y1, 150 + lineHeight / 2 + 1);
			break;
		case Bottom:
			EXPECT_GE(b.y0, 200 - lineHeight);
			EXPECT_LE(b.y1, 200);
			break;
		}
	}
}

TEST_F(LabelWindow, ALineWiderThanTheLabelIsCutOnlyWhenAllowedAndItsTipThenShowsTheText)
{
	const std::string text = "A line of text that is much wider than the label";
	for (const std::string tip : {"", "the tip"})
	{
		for (bool canTruncate : {false, true})
		{
			SCOPED_TRACE(tip + (canTruncate ? " cut" : " whole"));
			auto screen = W_SCREEN::make();
			auto label = addLabel(screen, WLAB_ALIGNLEFT, text.c_str());
			// Narrows the label to 100 pixels, from x = 100 to 200, while the text is checked to
			// be over 150 wide, so it cannot fit.
			label->setGeometry(100, 100, 100, 30);
			label->setTip(tip);
			label->setCanTruncate(canTruncate);
			ASSERT_GT(label->getMaxLineWidth(), 150);
			auto shot = readBack(screen, "label cut");
			ASSERT_NE(shot, nullptr);
			const VxRect b = drawnBounds(*shot, {0, 0, WIDTH, HEIGHT});
			if (canTruncate)
			{
				EXPECT_LE(b.x1, 200) << "the cut line and its ellipsis end at the right edge";
				EXPECT_GE(b.x1, 200 - 3);
				// A cut label gives its full text and a line break as the tip, followed by its own
				// tip in brackets after a blank line. With no tip of its own the result simply
				// ends in that one line break.
				EXPECT_EQ(label->getTip(), text + "\n" + (tip.empty() ? "" : "\n(" + tip + ")"));
			}
			else
			{
				// Text over 150 wide that starts at 100 reaches past 250; the limit of 240 leaves
				// room for blank space at its end.
				EXPECT_GT(b.x1, 240) << "drawn whole, past the rectangle";
				EXPECT_EQ(label->getTip(), tip);
			}
		}
	}
}

// A label only as wide as the ellipsis and its gap keeps nothing of the line: only the ellipsis is drawn.
TEST_F(LabelWindow, ACutThatLeavesNothingOfTheLineDrawsOnlyTheEllipsis)
{
	auto screen = W_SCREEN::make();
	auto label = addLabel(screen, WLAB_ALIGNLEFT, "A line much wider than the ellipsis");
	// The 2 is the gap between the text and the ellipsis, so no pixel of the width is left for the
	// line itself.
	const int width = iV_EllipsisPixelWidth(iV_fonts(0)) + 2;
	label->setGeometry(100, 100, width, 30);
	label->setCanTruncate(true);
	auto shot = readBack(screen, "label cut to nothing");
	ASSERT_NE(shot, nullptr);
	const VxRect b = drawnBounds(*shot, {0, 0, WIDTH, HEIGHT});
	ASSERT_LT(b.x0, b.x1) << "the ellipsis is drawn";
	// Text would start at 100, the ellipsis after the gap at 102.
	EXPECT_GE(b.x0, 100 + 2) << "nothing of the line left of the ellipsis";
	EXPECT_LE(b.x1, 100 + width);
	EXPECT_EQ(label->getTip(), "A line much wider than the ellipsis\n");
}

TEST_F(LabelWindow, SetAndWrappedTextGiveTheirSizes)
{
	const int lineHeight = widgFontLineHeight(iV_fonts(0));
	auto label = std::make_shared<W_LABEL>();
	label->setString("");
	EXPECT_EQ(label->requiredHeight(), lineHeight) << "an empty text is still one line";
	EXPECT_EQ(label->getMaxLineWidth(), 0);

	label->setString("Alpha");
	const int alpha = label->getMaxLineWidth();
	EXPECT_EQ(alpha, widgTextWidth("Alpha", iV_fonts(0)));
	label->setString("Alpha beta");
	EXPECT_GT(label->getMaxLineWidth(), alpha) << "a new text is measured again";

	// Four pixels more than one word is too little for a second, so each word lands on its own
	// line.
	const int wordWidth = widgTextWidth("gamma", iV_fonts(0));
	const int height = label->setFormattedString("gamma delta epsilon", uint32_t(wordWidth + 4), iV_fonts(0), 4);
	EXPECT_EQ(LabelCacheProbe::entries(*label), 3u) << "one word a line";
	// Line spacing lies between lines and not after the last one, so three lines have two gaps of
	// 4.
	EXPECT_EQ(height, 3 * lineHeight + 2 * 4);
	EXPECT_EQ(label->requiredHeight(), height);
	EXPECT_EQ(label->getString().toUtf8(), "gamma") << "the first line only";
	// With the largest possible width nothing wraps, and the line break alone splits the text in
	// two.
	EXPECT_EQ(label->setFormattedString("a\nepsilon", UINT32_MAX, iV_fonts(0), 0), 2 * lineHeight);
	EXPECT_GT(label->getMaxLineWidth(), widgTextWidth("a", iV_fonts(0)) + 20) << "the widest line, not the first";

	EXPECT_EQ(label->setFormattedString("", 100, iV_fonts(0), 4), 0) << "an empty wrapped text has no lines";
	EXPECT_EQ(label->getMaxLineWidth(), 0);
	EXPECT_EQ(label->getString().toUtf8(), "");
}

TEST_F(LabelWindow, RendersLiveUntilAQuarterSecondAfterTheirLastDrawingUnlessKept)
{
	auto screen = W_SCREEN::make();
	auto label = addLabel(screen, 0, "");
	// Wraps to two lines, which gives the cache two entries to count.
	label->setFormattedString("one two", uint32_t(widgTextWidth("one", iV_fonts(0)) + 4), iV_fonts(0), 0);
	ASSERT_EQ(LabelCacheProbe::entries(*label), 2u);
	EXPECT_EQ(LabelCacheProbe::rendered(*label), 0u) << "nothing is rendered before the first drawing";

	realTime = 1000;
	runFrame(screen);
	EXPECT_EQ(LabelCacheProbe::rendered(*label), 2u);

	// Replaces both lines by one. The second call has the same text and must not disturb the
	// entry.
	label->setString("one");
	label->setString("one");
	// This drawing moves the expiry, which counts from the last drawing and not from the first at
	// 1000.
	realTime = 1100;
	runFrame(screen);
	label->setString("one");
	EXPECT_EQ(LabelCacheProbe::rendered(*label), 1u) << "the same text again keeps the render";

	// The label is no longer drawn: its run alone frees the render once the expiry has passed.
	realTime = 1350;
	label->run(nullptr);
	EXPECT_EQ(LabelCacheProbe::rendered(*label), 1u) << "expires at 1100 + 250, not before";
	// One millisecond past 1350 is enough, as the render still lives at the expiry time itself.
	realTime = 1351;
	label->run(nullptr);
	EXPECT_EQ(LabelCacheProbe::rendered(*label), 0u);
	EXPECT_EQ(label->getString().toUtf8(), "one") << "the text stays";
	runFrame(screen);
	EXPECT_EQ(LabelCacheProbe::rendered(*label), 1u) << "the next drawing renders it again";

	label->setCacheNeverExpires(true);
	// Far beyond a quarter second after the last drawing, so only the flag can have kept the
	// render.
	realTime = 100000;
	label->run(nullptr);
	EXPECT_EQ(LabelCacheProbe::rendered(*label), 1u) << "kept for the label's life";
	// Puts the shared clock back for later tests.
	realTime = 0;
}

} // namespace
