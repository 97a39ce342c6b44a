// What one player has held up a running game, as the host's automatic lag-kick judges it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

// Two measures, either of which reaching the lag-kick time drops the player. The hold: the time the game waited on
// the player's own progress, less 400 ms for every tick the game runs, so that one that moves on by a tick now and
// then still reaches the bound. And the long holds of a window of play: every wait between two ticks beyond what a
// game at its pace ever waits on a player (under 100 ms a tick), summed over the last minutes, so that holds that
// come back after a short release add up instead of being forgotten.
class VxGameHold
{
public:
	using Clock = std::chrono::steady_clock;
	// Waits between two ticks up to this long are what a game at its pace costs; only beyond it a wait is a hold.
	static constexpr Clock::duration ALLOWED_WAIT_PER_TICK = std::chrono::milliseconds(200);
	static constexpr Clock::duration GIVEN_BACK_PER_TICK = std::chrono::milliseconds(400);
	// The window of play whose long holds count: five minutes, or five lag-kick times when that is longer.
	static Clock::duration window(std::chrono::seconds limit);

	// One look of the host: the game waited on the player for `waited` since the last look, and ran `ticksRun`
	// ticks meanwhile.
	void update(Clock::time_point now, Clock::duration waited, uint32_t ticksRun, std::chrono::seconds limit);
	// The larger of the two measures.
	Clock::duration held() const;

private:
	Clock::duration hold_{};
	Clock::duration sinceTick_{};
	// The long holds by the second they ended in, oldest first, and their sum.
	std::deque<std::pair<Clock::time_point, Clock::duration>> longHolds_;
	Clock::duration longHeld_{};
};
