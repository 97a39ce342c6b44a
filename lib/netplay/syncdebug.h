// The synchronisation log: every tick's sync lines feed a running CRC-32 whose low 16 bits peers compare.
// The last 12 ticks are kept, so a mismatch reported by a peer can still be written out for diagnosis.
// Lines are kept as records of their values and written as text only into the desync and verbose files; the
// checksum is taken over the records (see syncdebug.cpp), which every peer of one version computes alike.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t SYNC_DEBUG_RING_SIZE = 12;
constexpr size_t SYNC_LINE_MAX = 511;

// Appends a line (at most 511 characters) to the current tick's log; the function name and the line, each with
// its terminating zero byte, enter the running CRC-32.
void syncLogLine(const char *function, const char *format, ...) __attribute__((format(printf, 2, 3)));
// A line kept as the caller's fixed-size payload: its bytes enter the checksum, and type.write gives its text when a
// file is written. The payload must have no padding, and every value of it must show in the text.
struct SyncRecordType
{
	const char *name; // enters the checksum with the function name
	// Writes the payload's line, at most SYNC_LINE_MAX characters and a zero byte, and returns its length.
	size_t (*write)(const void *payload, char *text);
};
void syncLogRecord(const char *function, const SyncRecordType &type, const void *payload, size_t size);
// The same for a line the caller has already written (at most 511 characters are kept).
void syncLogText(const char *function, const char *text);
// A line of the format (with one %s) filled with the values written as "%d" and joined by ", ".
void syncLogIntList(const char *function, const char *format, const int *values, size_t count);

// The running CRC-32 register of the current tick.
uint32_t syncLogGetCrc();
void syncLogSetCrc(uint32_t crc);

// Finishes the current tick's log: labels it with the game time, returns the low 16 bits of its finished
// (inverted) CRC-32 and starts the next ring slot with a fresh CRC.
uint16_t nextDebugSyncAt(uint32_t gameTime);
// Clears all 12 slots.
void resetSyncDebug();
// Compares a peer's checksum with the local one of that game time; false on a mismatch, after writing the local
// log to "logs/desync<time>.txt" in the write directory. A game time no longer (or not yet) kept cannot be checked
// and counts as a match.
bool checkDebugSync(uint32_t checkTime, uint16_t checkCrc);

// Until that game time every finished tick's log is written in full to "logs/syncverbose.txt".
void NET_setDebuggingModeVerboseOutputAllSyncLogs(uint32_t untilGameTime);
void debugVerboseLogSyncIfNeeded();
