// The frame counter and its rate over periods of at least one second.
#include "lib/sdl/frame.h"

#include <gtest/gtest.h>

namespace
{
uint32_t fakeClock = 0;
}

TEST(Frame, RateCoversOnePeriodOfAtLeastASecond)
{
	frameSetClock([] { return fakeClock; });
	ASSERT_TRUE(frameInitialise());
	EXPECT_EQ(frameGetFrameRate(), 0);

	// The first second starts at 0: 999 ms of frames give no rate yet.
	fakeClock = 999;
	frameUpdate();
	EXPECT_EQ(frameGetFrameRate(), 0);
	fakeClock = 1500; // T
	frameUpdate();
	EXPECT_EQ(frameGetFrameRate(), 2);
	EXPECT_EQ(frameGetFrameNumber(), 2u);

	for (int i = 0; i < 59; ++i)
	{
		fakeClock = 1500 + 10 * uint32_t(i);
		frameUpdate();
	}
	EXPECT_EQ(frameGetFrameRate(), 2);
	fakeClock = 2500; // T + 1000
	frameUpdate();
	EXPECT_EQ(frameGetFrameRate(), 60);
	fakeClock = 3499; // the next second started at T + 1000
	frameUpdate();
	EXPECT_EQ(frameGetFrameRate(), 60);
	fakeClock = 3500;
	frameUpdate();
	EXPECT_EQ(frameGetFrameRate(), 2);
	EXPECT_EQ(frameGetFrameNumber(), 64u);
	frameShutDown();
	frameSetClock(nullptr);
}
