// The panels' progress, power and ally-progress bars: their length, colour, text and the guards on their input.
#include "tests/framework/log_capture.h"

#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/widget.h"
#include "src/hci/bargraphs.h"
#include "src/multiplay/playercolour.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class BarGraphs : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved = std::make_unique<PIELIGHT[]>(PALETTE_SIZE);
		std::copy(pal_Colours, pal_Colours + PALETTE_SIZE, saved.get());
		// Every palette entry its own colour, so that the bar's colours tell which entry was taken.
		for (uint32_t i = 0; i < PALETTE_SIZE; ++i)
			pal_Colours[i].rgba = 0x01000000u + i;
		W_BARINIT init;
		init.width = 52;
		init.height = 4;
		bar = std::make_shared<W_BARGRAPH>(&init);
		bar->hide();
		bar->dirty = false;
	}
	void TearDown() override { std::copy(saved.get(), saved.get() + PALETTE_SIZE, pal_Colours); }

	std::unique_ptr<PIELIGHT[]> saved;
	std::shared_ptr<W_BARGRAPH> bar;
};

TEST_F(BarGraphs, ProgressShowsTheShareDoneAndTheTimeLeftAtTheRate)
{
	setBarGraphValue(bar.get(), 300, 1000, 7, "Research Progress");
	EXPECT_TRUE(bar->dirty) << "the bar is drawn anew";
	EXPECT_FALSE(bar->visible()) << "showing the bar is the caller's";
	EXPECT_EQ(bar->majorSize, 30);
	EXPECT_EQ(bar->majorColour.rgba, pal_Colours[9].rgba);
	EXPECT_EQ(bar->text.toUtf8(), "1:40") << "700 points at 7 a second";
	EXPECT_EQ(bar->textColour.rgba, pal_Colours[86].rgba);
	EXPECT_EQ(bar->getTip(), "Research Progress");

	setBarGraphValue(bar.get(), 1200, 1000, 0, "held");
	EXPECT_EQ(bar->majorSize, 100) << "more done than the total is a full bar";
	EXPECT_TRUE(bar->text.isEmpty()) << "no rate, no time";

	LogCapture log;
	bar->majorSize = 55;
	setBarGraphValue(bar.get(), 5, 0, 0, "none");
	EXPECT_EQ(bar->majorSize, 55) << "a total of 0 leaves the bar as it was";
	EXPECT_TRUE(log.contains("range is 0"));
}

TEST_F(BarGraphs, PowerShowsWhatIsStillNeededOrAnEmptyBar)
{
	formatPower(bar.get(), 150, 200);
	EXPECT_TRUE(bar->dirty) << "the bar is drawn anew";
	EXPECT_FALSE(bar->visible()) << "showing the bar is the caller's";
	EXPECT_EQ(bar->majorSize, 25) << "50 of 200 paid";
	EXPECT_EQ(bar->text.toUtf8(), "150");
	EXPECT_EQ(bar->majorColour.rgba, pal_Colours[7].rgba);
	EXPECT_EQ(bar->textColour.rgba, pal_Colours[87].rgba);
	EXPECT_EQ(bar->getTip(), "Waiting for Power");

	for (const auto &[needed, price] : {std::pair{-1, 200}, std::pair{150, 0}})
	{
		bar->dirty = false;
		formatPower(bar.get(), needed, price);
		EXPECT_TRUE(bar->dirty) << needed << " " << price;
		EXPECT_EQ(bar->majorSize, 0) << needed << " " << price;
		EXPECT_TRUE(bar->text.isEmpty()) << needed << " " << price;
		EXPECT_EQ(bar->majorColour.rgba, pal_Colours[0].rgba) << needed << " " << price;
	}

	LogCapture log;
	formatPower(nullptr, 1, 2);
	EXPECT_TRUE(log.contains("should not be nullptr"));
}

TEST_F(BarGraphs, AlliesProgressTakesTheFurthestAllysColourAndTheQuickestTime)
{
	RESEARCH topic;
	topic.researchPoints = 1000;
	topic.researchPower = 200;

	// Player 2 is furthest on; player 3 is quicker to finish.
	setBarGraphValue(bar.get(), topic, {{1, 100, -1, 500, true}, {2, 600, -1, 90, false}, {3, 400, -1, 65, true}});
	EXPECT_EQ(bar->majorSize, 60);
	EXPECT_EQ(bar->majorColour.rgba, pal_GetTeamColour(playerColourIndex(2)).rgba);
	EXPECT_EQ(bar->text.toUtf8(), "1:05") << "an inactive ally's time does not count";

	// Begun, but nobody works on it now.
	setBarGraphValue(bar.get(), topic, {{1, 100, -1, 500, false}});
	EXPECT_EQ(bar->text.toUtf8(), "\u2014*\u2014");

	// Nothing done yet: the least power an ally still waits for, as a share of the price.
	setBarGraphValue(bar.get(), topic, {{1, 0, 150, -1, true}, {2, 0, 50, -1, true}});
	EXPECT_EQ(bar->text.toUtf8(), "50");
	EXPECT_EQ(bar->textColour.rgba, pal_Colours[87].rgba);
	EXPECT_EQ(bar->majorSize, 75);

	// A free topic has no price to take a share of: the bar keeps the share done (0) instead of dividing by it.
	topic.researchPower = 0;
	setBarGraphValue(bar.get(), topic, {{1, 0, 0, -1, true}});
	EXPECT_EQ(bar->text.toUtf8(), "0");
	EXPECT_EQ(bar->majorSize, 0);
}
} // namespace
