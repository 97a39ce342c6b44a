// Connection-status events of players, traffic statistics and the net log.
#pragma once

#include "lib/netplay/netconstants.h"

#include <cstddef>
#include <cstdint>

// Records an event of a player (NET_ALL_PLAYERS: of every slot) for a few seconds; CONNECTIONSTATUS_NORMAL clears all.
void NETrecordPlayerConnectionEvent(uint32_t event, uint32_t player);
// Whether the status is currently set for the player, or for anybody with NET_ALL_PLAYERS.
bool NETcheckPlayerConnectionStatus(uint32_t kind, uint32_t player);
// How long a recorded event stays set, in milliseconds.
constexpr uint32_t NET_CONNECTION_EVENT_DURATION_MS = 5000;

size_t NETgetStatistic(uint32_t kind, bool sent);
void NETaddStatistic(uint32_t kind, bool sent, size_t amount);
void NETresetStatistics();

// The net log: one file per network session in the write directory's "logs" folder.
bool NETstartLogging();
void NETstopLogging();
void NETlogEntry(const char *text, uint32_t type, uint32_t player);
