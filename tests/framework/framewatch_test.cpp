// The frame watch names a game frame that runs past its limit while it still runs, and its length once it ends;
// frames within the limit and frames that are long on purpose (loading) say nothing.
#include "lib/framework/framewatch.h"

#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(FrameWatch, ALongFrameIsNamedWhileItRunsAndWhenItEnds)
{
	LogCapture log;
	frameWatchStart(100ms);
	frameWatchBeat(true); // a quick frame
	frameWatchBeat(false); // a level loading: long on purpose
	std::this_thread::sleep_for(300ms);
	frameWatchBeat(true); // frame 3 hangs past the limit
	std::this_thread::sleep_for(400ms);
	frameWatchBeat(true);
	frameWatchStop();
	size_t running = 0, ended = 0;
	for (const CapturedLine &line : log.lines)
	{
		running += line.text.find("has not ended after") != std::string::npos;
		ended += line.text.find("took") != std::string::npos;
	}
	EXPECT_EQ(running, 1u) << "the stuck frame is named once while it runs";
	EXPECT_EQ(ended, 1u) << "and its length once it ends; the loading frame says nothing";
	EXPECT_TRUE(log.contains("Frame 3 has not ended after"));
	EXPECT_TRUE(log.contains("Frame 3 took"));
}
