// The chat flood limit: a slot that sent a burst of messages is muted for a few seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// When the slot is muted now, the time its mute ends.
std::optional<std::chrono::steady_clock::time_point> playerSpamMuteCheck(uint32_t playerIndex);
// Records a message the slot sent now, unless it is muted.
void playerSpamMuteRecordMessage(uint32_t playerIndex);
void playerSpamMuteReset(uint32_t playerIndex);
void playerSpamMuteNotifyIndexSwap(uint32_t playerIndexA, uint32_t playerIndexB);
