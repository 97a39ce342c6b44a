// Pings between the host and each player: the host asks, each player answers at once, and the host keeps half the
// round trip per slot (PING_UNKNOWN_MS while an answer is overdue).
// NET_PING outside joining: u8 kind (0 ask, 1 answer), u32 the asker's clock in milliseconds.
#pragma once

#include <cstdint>

struct NETQUEUE;

// Host: asks every player when the last ask is at least the interval old.
void sendPing();
void recvPing(NETQUEUE queue);
// Forgets every measured ping.
void resetPingData();
// The ping records of two slots change places (their players did).
void swapPingData(uint32_t a, uint32_t b);
