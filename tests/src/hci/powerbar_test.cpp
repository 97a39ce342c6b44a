// The power bar's parts and easing, and the keyboard steps of a highlighted slider.
#include <gtest/gtest.h>

#include "src/hci/intforms.h"
#include "src/hci/powerbar.h"

#include <cmath>

namespace
{
TEST(PowerBar, ThePreviewedPriceTakesItsPartOfTheBarAndTheBarScalesToItsWidth)
{
	// A bar 300 wide with a number 30 wide: 270 pixels, 9 power to a pixel. The number rounds toward zero.
	struct Case
	{
		double power;
		uint32_t preview;
		int value, avail, cost, empty;
		bool notCovered;
	};
	const Case cases[] = {
	    {900, 0, 900, 100, 0, 170, false},     // power only
	    {900, 450, 450, 100, 50, 170, false},  // the price lies within the power
	    {450, 900, -449, 50, 100, 170, true},  // a price beyond the power is drawn as not covered
	    {4860, 900, 3960, 270, 50, 0, false},  // more power than fits: scaled to the bar, no empty part
	    {900, 4860, -3959, 0, 270, 0, true},   // a price wider than the bar fills it alone
	    {-95.5, 0, -95, -10, 0, 270, true},    // below zero
	};
	for (const Case &c : cases)
	{
		const PowerBarSegments parts = powerBarSegments(c.power, c.preview, 300, 30);
		EXPECT_EQ(parts.value, c.value) << c.power << " " << c.preview;
		EXPECT_EQ(parts.avail, c.avail) << c.power << " " << c.preview;
		EXPECT_EQ(parts.cost, c.cost) << c.power << " " << c.preview;
		EXPECT_EQ(parts.empty, c.empty) << c.power << " " << c.preview;
		EXPECT_EQ(parts.costNotCovered(), c.notCovered) << c.power << " " << c.preview;
	}
}

TEST(PowerBar, TheShownAmountFollowsTheRealOneWithinAFewTimeConstants)
{
	EXPECT_DOUBLE_EQ(powerBarEase(0, 1000, 0), 0);
	EXPECT_NEAR(powerBarEase(0, 1000, 80), 1000 * (1 - std::exp(-1.0)), 1e-6);
	EXPECT_NEAR(powerBarEase(1000, 0, 160), 1000 * std::exp(-2.0), 1e-6) << "down as well as up";
	EXPECT_NEAR(powerBarEase(0, 1000, 60000), 1000, 1e-6) << "after a long pause it is there at once";

	// The preview lasts until the next drawing reads it.
	setPowerBarPreviewCost(350);
	EXPECT_EQ(powerBarPreviewCost(), 350u);
	setPowerBarPreviewCost(0);
}

TEST(SliderKeys, AnArrowMovesAStopOnShortSlidersAndATwentiethOnLongOnesLandingOnTheEnds)
{
	struct Case
	{
		uint16_t pos, stops;
		bool left, right;
		uint16_t to;
	};
	const Case cases[] = {
	    {5, 10, true, false, 4},     {5, 10, false, true, 6},    {0, 10, true, false, 0},
	    {10, 10, false, true, 10},   {50, 100, true, false, 45}, {50, 100, false, true, 55},
	    {3, 100, true, false, 0},    {3, 100, false, true, 6},   {0, 100, false, true, 1},
	    {97, 100, false, true, 100}, {100, 100, true, false, 99}, {50, 100, true, true, 45},
	    {50, 100, false, false, 50},
	};
	for (const Case &c : cases)
		EXPECT_EQ(sliderKeyboardStepTarget(c.pos, c.stops, c.left, c.right), c.to)
		    << c.pos << "/" << c.stops << " left " << c.left << " right " << c.right;
}
} // namespace
