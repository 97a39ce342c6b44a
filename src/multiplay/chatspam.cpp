// The chat flood limit: eight messages within six seconds mute a slot until five seconds after the last.
#include "src/multiplay/chatspam.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netconstants.h"

#include <array>
#include <deque>
#include <utility>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto burstWindow = std::chrono::seconds(6);
constexpr size_t burstSize = 8;
constexpr auto muteTime = std::chrono::seconds(5);
// Far above burstSize, so dropping the oldest times cannot hide a burst.
constexpr size_t queueCapacity = 200;

std::array<std::deque<Clock::time_point>, MAX_CONNECTED_PLAYERS> lastQuickChatMessageTimes;
} // namespace

std::optional<Clock::time_point> playerSpamMuteCheck(uint32_t playerIndex)
{
	if (playerIndex >= lastQuickChatMessageTimes.size() || lastQuickChatMessageTimes[playerIndex].empty())
	{
		return std::nullopt;
	}
	const auto &times = lastQuickChatMessageTimes[playerIndex];
	const Clock::time_point newest = times.back();
	size_t burst = 0;
	// The window reaches back from the newest message, not from now, and a message exactly six
	// seconds older is left out. Eight messages at 0, 0.5 and so on to 3.5 seconds mute the slot
	// until 8.5. One sent at 8.5 then counts only those at 3.0 and 3.5 besides itself.
	for (auto it = times.rbegin(); it != times.rend() && newest - *it < burstWindow; ++it)
	{
		++burst;
	}
	if (burst >= burstSize && Clock::now() - newest < muteTime)
	{
		return newest + muteTime;
	}
	return std::nullopt;
}

void playerSpamMuteRecordMessage(uint32_t playerIndex)
{
	// Messages tried during a mute are not recorded, so they do not prolong it.
	if (playerIndex >= lastQuickChatMessageTimes.size() || playerSpamMuteCheck(playerIndex))
	{
		return;
	}
	auto &times = lastQuickChatMessageTimes[playerIndex];
	times.push_back(Clock::now());
	while (times.size() > queueCapacity)
	{
		times.pop_front();
	}
}

void playerSpamMuteReset(uint32_t playerIndex)
{
	// Clearing the times also ends a running mute.
	ASSERT_OR_RETURN(, playerIndex < lastQuickChatMessageTimes.size(), "playerIndex invalid: %u", playerIndex);
	lastQuickChatMessageTimes[playerIndex].clear();
}

void playerSpamMuteNotifyIndexSwap(uint32_t playerIndexA, uint32_t playerIndexB)
{
	ASSERT_OR_RETURN(, playerIndexA < lastQuickChatMessageTimes.size(), "playerIndexA invalid: %u", playerIndexA);
	ASSERT_OR_RETURN(, playerIndexB < lastQuickChatMessageTimes.size(), "playerIndexB invalid: %u", playerIndexB);
	// The history moves with the players, so a mute follows its player to the new slot.
	std::swap(lastQuickChatMessageTimes[playerIndexA], lastQuickChatMessageTimes[playerIndexB]);
}
