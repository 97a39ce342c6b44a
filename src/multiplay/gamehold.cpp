// What one player has held up a running game.
#include "src/multiplay/gamehold.h"

#include <algorithm>

// Keeps two running measures of how long a game waited on one player and reports the larger. Each
// update feeds both, then drops long holds that have left the window, so calls must come in time
// order.
VxGameHold::Clock::duration VxGameHold::window(std::chrono::seconds limit)
{
	return std::max<Clock::duration>(std::chrono::minutes(5), 5 * limit);
}

void VxGameHold::update(Clock::time_point now, Clock::duration waited, uint32_t ticksRun, std::chrono::seconds limit)
{
	hold_ = std::max(Clock::duration::zero(), hold_ + waited - ticksRun * GIVEN_BACK_PER_TICK);
	if (ticksRun > 0)
	{
		sinceTick_ = Clock::duration::zero();
	}
	else
	{
		const Clock::duration before = sinceTick_;
		sinceTick_ += waited;
		// Counts only the part not counted by earlier looks: waits of 150 ms and then 100 ms give
		// 250 - 200 = 50 ms, and another 100 ms gives 350 - 250 = 100 ms.
		const Clock::duration beyond = sinceTick_ - std::max(before, ALLOWED_WAIT_PER_TICK);
		if (beyond > Clock::duration::zero())
		{
			const auto second = std::chrono::time_point_cast<std::chrono::seconds>(now);
			if (longHolds_.empty() || longHolds_.back().first != second)
				longHolds_.emplace_back(second, Clock::duration::zero());
			longHolds_.back().second += beyond;
			longHeld_ += beyond;
		}
	}
	const Clock::time_point since = now - window(limit);
	while (!longHolds_.empty() && longHolds_.front().first < since)
	{
		// Taken off before the entry goes, so that the sum keeps matching the list.
		longHeld_ -= longHolds_.front().second;
		longHolds_.pop_front();
	}
}

VxGameHold::Clock::duration VxGameHold::held() const
{
	return std::max(hold_, longHeld_);
}
