// The lag-kick's measure of what a player holds up a running game, driven by a simulated clock: holds that come back
// after short releases, beside the one long hold and a client that is only slow.
#include "src/multiplay/gamehold.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using Clock = VxGameHold::Clock;

// A stretch of play: for `length` the game either waits on the player all along, or runs at its pace (a tick every
// 100 ms) with the player holding each tick `perTick` before it runs, or catches up on the time it was held (as a
// game does once a hold ends: 20 ticks a frame).
struct Phase
{
	Clock::duration length;
	bool held;
	Clock::duration perTick = 0ms;
	bool catchingUp = false;
};

struct Outcome
{
	std::optional<Clock::duration> kickedAfter;
	double heldSecondsPerMinute = 0; // of the play before the kick, or of all of it
};

// The host looks every 10 ms, as a frame does; the schedule repeats until `total` or the kick.
Outcome play(const std::vector<Phase> &schedule, Clock::duration total, std::chrono::seconds limit)
{
	constexpr Clock::duration frame = 10ms;
	VxGameHold hold;
	const Clock::time_point start{std::chrono::hours(1000)};
	Clock::duration at{}, held{};
	while (at < total)
	{
		for (const Phase &phase : schedule)
		{
			Clock::duration inTick{};
			for (Clock::duration t{}; t < phase.length && at < total; t += frame, at += frame)
			{
				Clock::duration waited{};
				uint32_t ticks = 0;
				if (phase.held)
				{
					waited = frame;
				}
				else if (phase.catchingUp)
				{
					ticks = 20;
				}
				else
				{
					inTick += frame;
					if (inTick <= phase.perTick)
						waited = frame;
					else if (inTick >= phase.perTick + 100ms)
					{
						ticks = 1;
						inTick = 0ms;
					}
				}
				held += waited;
				hold.update(start + at + frame, waited, ticks, limit);
				if (hold.held() >= limit)
					return {at + frame, 60.0 * std::chrono::duration<double>(held).count() /
					                        std::chrono::duration<double>(at + frame).count()};
			}
		}
	}
	return {std::nullopt,
	        60.0 * std::chrono::duration<double>(held).count() / std::chrono::duration<double>(at).count()};
}
} // namespace

TEST(GameHolds, HoldsThatComeBackAddUpToTheLagKickTimeAndASlowGameNever)
{
	const struct
	{
		const char *what;
		std::vector<Phase> schedule;
		std::chrono::seconds limit;
		bool kicked;
		Clock::duration byThen; // the latest play time the kick may come at
	} cases[] = {
	    {"one long hold", {{10min, true}}, 60s, true, 61s},
	    {"55 s held, 3 s released", {{55s, true}, {3s, false, 0ms, true}}, 60s, true, 70s},
	    {"58 s held, 1 s released", {{58s, true}, {1s, false, 0ms, true}}, 60s, true, 65s},
	    {"14 s held, 3 s released", {{14s, true}, {3s, false, 0ms, true}}, 15s, true, 20s},
	    {"a second held, three ticks run", {{950ms, true}, {300ms, false}}, 15s, true, 30s},
	    {"a game at the pace of a slow player", {{1min, false, 95ms}}, 15s, false, 30min},
	    {"a game at its pace, a hiccup of 3 s a minute", {{57s, false, 30ms}, {3s, true}}, 15s, false, 30min},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		const Outcome outcome = play(c.schedule, 30min, c.limit);
		EXPECT_EQ(outcome.kickedAfter.has_value(), c.kicked);
		if (outcome.kickedAfter)
		{
			EXPECT_LE(*outcome.kickedAfter, c.byThen);
		}
		std::printf("[ figures ] %s, lag-kick %lld s: %s; the game was held %.1f s of every minute\n", c.what,
		            static_cast<long long>(c.limit.count()),
		            outcome.kickedAfter
		                ? ("dropped after " +
		                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*outcome.kickedAfter).count()) +
		                   " s of play")
		                      .c_str()
		                : "never dropped in 30 min",
		            outcome.heldSecondsPerMinute);
	}
}
