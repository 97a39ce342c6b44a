// The console lists: how messages are split and filed, who hears them, when lines expire, and the history box's
// scroll window.
#include "src/comms/console.h"
#include "src/comms/console_local.h"

#include "lib/gamelib/gtime.h"
#include "src/data/levels.h"
#include "src/multiplay/multiplay.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// Pins two globals, the game type and the clock, so that default durations and expiry times come
// out as fixed numbers. The type is put back afterwards; realTime stays wherever the test left it.
class Console : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedType = game.type;
		game.type = LEVEL_TYPE::SKIRMISH;
		realTime = 1000;
		initConsoleMessages();
		clearConsoleInfoNotices();
	}
	void TearDown() override
	{
		// Each listener holds a reference to a vector local to the test body, which is already
		// destroyed by now. Left registered, it would write into dead memory on the next message.
		for (const auto &listener : added)
		{
			removeConsoleMessageListener(listener);
		}
		game.type = savedType;
		initConsoleMessages();
	}
	// Registers a listener that appends to the caller's vector. The vector must outlive every
	// message added during the test, and the pointer is kept in added because removal needs that
	// same listener.
	ConsoleMessageListener listen(std::vector<std::string> &heard)
	{
		auto listener = std::make_shared<std::function<void(const ConsoleMessage &)>>(
		    [&heard](const ConsoleMessage &message) { heard.emplace_back(message.text); });
		addConsoleMessageListener(listener);
		added.push_back(listener);
		return listener;
	}

	LEVEL_TYPE savedType{};
	std::vector<ConsoleMessageListener> added;
};
} // namespace

TEST_F(Console, TextsAreSplitAtNewlinesAndFiledInTheirListsWhileListenersHearTheWholeText)
{
	struct Case
	{
		const char *text;
		size_t lines;
	};
	// An empty line between two newlines counts, so "one\n\ntwo" gives 3, but a trailing newline
	// opens no further line. The empty text files nothing, yet the call still succeeds and
	// listeners hear it.
	const Case cases[] = {{"one\ntwo", 2}, {"one\n\ntwo", 3}, {"one\n", 1}, {"", 0}};
	std::vector<std::string> heard;
	listen(heard);
	ConsoleState &state = consoleState();
	for (const Case &c : cases)
	{
		for (bool team : {false, true})
		{
			SCOPED_TRACE(std::string(c.text) + (team ? " team" : ""));
			clearConsoleMessageLists();
			heard.clear();
			EXPECT_TRUE(addConsoleMessage(c.text, CONSOLE_JUSTIFY_LEFT, 2, team));
			EXPECT_EQ(heard, std::vector<std::string>{c.text});
			EXPECT_EQ(state.activeMessages.size(), c.lines);
			EXPECT_EQ(state.historyMessages.size(), c.lines);
			// The team flag adds a copy to the team list; the active and history lists get their
			// lines either way.
			EXPECT_EQ(state.teamMessages.size(), team ? c.lines : 0u);
			EXPECT_TRUE(state.infoNotices.empty());
		}
	}
	// An info notice goes to the info list alone, team flag or not.
	clearConsoleMessageLists();
	EXPECT_TRUE(addConsoleMessage("Selected 3 units", CONSOLE_JUSTIFY_CENTRE, CONSOLE_INFO, true));
	EXPECT_EQ(state.infoNotices.size(), 1u);
	EXPECT_TRUE(state.activeMessages.empty() && state.teamMessages.empty() && state.historyMessages.empty());
}

TEST_F(Console, NothingIsFiledBeforeTheFirstGameOrAfterShutdownButListenersStillHear)
{
	std::vector<std::string> heard;
	listen(heard);
	shutdownConsoleMessages();
	// The return value tells whether the message was filed, not whether it was heard.
	EXPECT_FALSE(addConsoleMessage("lobby line", CONSOLE_JUSTIFY_LEFT, 0));
	EXPECT_EQ(heard, std::vector<std::string>{"lobby line"});
	EXPECT_EQ(activeConsoleMessageCount(), 0u);
	initConsoleMessages();
	EXPECT_TRUE(addConsoleMessage("game line", CONSOLE_JUSTIFY_LEFT, 0));
	EXPECT_EQ(activeConsoleMessageCount(), 1u);
}

TEST_F(Console, LinesExpireAfterTheirDurationWhichDefaultsByGameType)
{
	ConsoleState &state = consoleState();
	addConsoleMessage("skirmish default", CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	// The cast gives 4294967295. Added to the start time 1000 in 32 bits that would wrap to 999, a
	// moment already past, so this line shows that the value is treated as no expiry.
	addConsoleMessage("forever", CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM, false, static_cast<uint32_t>(-1));
	addConsoleMessage("notice", CONSOLE_JUSTIFY_LEFT, CONSOLE_INFO, false, 2000);
	ASSERT_EQ(state.activeMessages.size(), 2u);
	EXPECT_EQ(state.activeMessages[0].duration, 5000u);
	// The notice was added at 1000 for 2000 ms, so 3001 is the first millisecond past its end.
	realTime = 3001;
	expireConsoleMessages();
	EXPECT_TRUE(state.infoNotices.empty());
	// 1000 + 5000 = 6000: a line goes once the clock is past its end, not on reaching it.
	realTime = 6000;
	expireConsoleMessages();
	EXPECT_EQ(state.activeMessages.size(), 2u); // still there at exactly its end
	realTime = 6001;
	expireConsoleMessages();
	ASSERT_EQ(state.activeMessages.size(), 1u);
	realTime = 1000000;
	expireConsoleMessages();
	EXPECT_EQ(state.activeMessages.size(), 1u);
	EXPECT_EQ(state.historyMessages.size(), 2u); // history keeps everything

	game.type = LEVEL_TYPE::CAMPAIGN;
	initConsoleMessages();
	addConsoleMessage("campaign default", CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	// back() picks the line just added, whatever the list still holds from before the second init.
	EXPECT_EQ(state.activeMessages.back().duration, 12000u);
	EXPECT_EQ(state.mainConsoleArea.top, 54);
}

TEST_F(Console, ARateLimitedMessageIsSuppressedWithinItsCooldownWithoutReachingListeners)
{
	// All three calls share this one limit and the same text, so they fall under one cooldown.
	static const ConsoleMessageRateLimit limit{150};
	std::vector<std::string> heard;
	listen(heard);
	EXPECT_TRUE(addConsoleMessageRateLimited("Cannot Build.", 0, CONSOLE_SYSTEM, &limit));
	EXPECT_FALSE(addConsoleMessageRateLimited("Cannot Build.", 0, CONSOLE_SYSTEM, &limit));
	EXPECT_EQ(heard.size(), 1u);
	// A real sleep, longer than the 150 ms limit: realTime stands at 1000 throughout, so moving it
	// is not what ends the cooldown.
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	EXPECT_TRUE(addConsoleMessageRateLimited("Cannot Build.", 0, CONSOLE_SYSTEM, &limit));
	EXPECT_EQ(activeConsoleMessageCount(), 2u);
}

TEST_F(Console, PrintfOutputIsCutAt499Bytes)
{
	consolePrintf("%s", std::string(600, 'x').c_str());
	ASSERT_EQ(activeConsoleMessageCount(), 1u);
	EXPECT_EQ(consoleState().activeMessages[0].player, CONSOLE_SYSTEM);
	// The line's text is only kept laid out; the log line shows what was filed.
	std::vector<std::string> heard;
	listen(heard);
	consolePrintf("%s", std::string(600, 'y').c_str());
	ASSERT_EQ(heard.size(), 1u);
	EXPECT_EQ(heard[0].size(), 499u);
}

TEST_F(Console, TheLobbyKeepsAtMostTwentyActiveLines)
{
	for (int i = 0; i < 25; ++i)
	{
		addConsoleMessage("line " + std::to_string(i), 0, 0);
	}
	// Trimming is the caller's loop: 25 lines take 5 removals to reach 20, and the history keeps
	// all 25.
	while (activeConsoleMessageCount() > maxLobbyConsoleMessages())
	{
		removeOldestConsoleMessage();
	}
	EXPECT_EQ(activeConsoleMessageCount(), 20u);
	EXPECT_EQ(consoleState().historyMessages.size(), 25u);
}

TEST(ConsoleHistoryBox, TheScrollWindowShowsFourLinesAndPullsTheOffsetBackIntoRange)
{
	struct Case
	{
		int n, offset, first, end, storedOffset;
	};
	// An offset of 0 shows the newest lines and negative ones go back. With 10 lines and -3 the
	// window starts at 10 - 4 - 3 = 3 and ends before 7; the lowest offset is -(10 - 4) = -6.
	const Case cases[] = {
	    {10, 0, 6, 10, 0},   // newest four
	    {10, -3, 3, 7, -3},  // three turns up
	    {10, -13, 0, 4, -6}, // ten more: clamped at the oldest
	    {10, 2, 6, 10, 0},   // turned down past the newest
	    {3, -5, 0, 3, -5},   // fewer lines than the box: offset left alone
	    {0, 0, 0, 0, 0},
	};
	for (const Case &c : cases)
	{
		// The function corrects the offset through its argument, so it needs a variable of its own
		// rather than the const case.
		int32_t offset = c.offset;
		const auto [first, end] = consoleHistoryWindow(c.n, offset);
		EXPECT_EQ(first, c.first) << c.n << " " << c.offset;
		EXPECT_EQ(end, c.end) << c.n << " " << c.offset;
		EXPECT_EQ(offset, c.storedOffset) << c.n << " " << c.offset;
	}
}
