// The synchronisation log: every tick's sync lines feed a running CRC-32 whose low 16 bits peers compare.
// The last 12 ticks are kept, so a mismatch reported by a peer can still be written out for diagnosis.
// Lines are kept as records of their values and written as text only into the desync and verbose files; the
// checksum is taken over the records (see syncdebug.cpp), which every peer of one version computes alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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
// Room for a record's payload of `size` bytes in the current tick's log, its key already written: the caller writes
// every byte at once, before anything else is logged.
char *syncLogRecordRoom(const char *function, const SyncRecordType &type, size_t size);
// The record of a payload R of 32-bit values, taken in R's order and written straight into the log: the same bytes
// as syncLogRecord of an R holding them, without building R first (copying a payload just built, in wider pieces
// than its values were stored, waited on every one of them).
template <typename R, typename... T>
void syncLogRecordValues(const char *function, const SyncRecordType &type, T... values)
{
	static_assert(((std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>)&&...), "32-bit values only");
	static_assert(sizeof(R) == 4 * sizeof...(T), "one value for every field of the payload, which has no padding");
	char *out = syncLogRecordRoom(function, type, sizeof(R));
	size_t at = 0;
	((std::memcpy(out + at, &values, 4), at += 4), ...);
}
// A line of a format whose every conversion takes a number (d i u x X, and c, with flags, width and precision written
// out; l or ll for a 64-bit number), kept as syncLogLine keeps it (the same checksum, the same text) without walking
// the format on every call: syncLogNumbers<"unit%d at %d">(__func__, id, x). The format and the numbers are checked
// against each other when the program is compiled.
namespace syncnumbers
{
template <size_t N> struct Format
{
	char text[N];
	consteval Format(const char (&s)[N])
	{
		for (size_t i = 0; i < N; ++i)
		{
			text[i] = s[i];
		}
	}
};

// Whether the format's conversions take numbers of these sizes, in order: 8 bytes for l and ll, at most 4 otherwise.
constexpr bool takes(const char *format, const size_t *sizes, size_t count)
{
	size_t n = 0;
	for (const char *p = format; *p; ++p)
	{
		if (*p != '%')
		{
			continue;
		}
		if (*++p == '%')
		{
			continue;
		}
		bool zero = false;
		for (; *p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0'; ++p)
		{
			zero = zero || *p == '0';
		}
		int width = 0, precision = 0;
		for (; *p >= '0' && *p <= '9'; ++p)
		{
			width = width * 10 + (*p - '0');
		}
		if (*p == '.')
		{
			for (++p; *p >= '0' && *p <= '9'; ++p)
			{
				precision = precision * 10 + (*p - '0');
			}
		}
		size_t size = 4;
		if (*p == 'l')
		{
			size = 8;
			p += p[1] == 'l' ? 2 : 1;
		}
		const bool number = *p == 'd' || *p == 'i' || *p == 'u' || *p == 'x' || *p == 'X';
		const bool character = *p == 'c' && size == 4 && !zero;
		if (!(number || character) || width > 1000 || precision > 1000 || n == count || (size == 8) != (sizes[n] == 8))
		{
			return false;
		}
		++n;
	}
	return n == count;
}

// A number as the line's record keeps it: as the conversion takes it, 32 or 64 bits.
template <typename T> size_t put(char *to, size_t at, T value)
{
	if constexpr (sizeof(T) == 8)
	{
		const int64_t wide = static_cast<int64_t>(value);
		std::memcpy(to + at, &wide, sizeof(wide));
		return at + sizeof(wide);
	}
	else
	{
		const int32_t narrow = static_cast<int32_t>(value);
		std::memcpy(to + at, &narrow, sizeof(narrow));
		return at + sizeof(narrow);
	}
}
} // namespace syncnumbers

// The line of a format from numbers already kept as syncLogNumbers keeps them.
void syncLogKeptNumbers(const char *function, const char *format, const void *numbers, size_t size);

template <syncnumbers::Format F, typename... T> void syncLogNumbers(const char *function, T... numbers)
{
	static_assert((std::is_integral_v<T> && ...), "numbers only; cast enumerations to int");
	static_assert((... && (sizeof(T) <= 8)));
	constexpr size_t sizes[] = {sizeof(T)..., 0};
	static_assert(syncnumbers::takes(F.text, sizes, sizeof...(T)), "the format's conversions must take these numbers");
	char kept[8 * sizeof...(T) + 1];
	size_t used = 0;
	((used = syncnumbers::put(kept, used, numbers)), ...);
	syncLogKeptNumbers(function, F.text, kept, used);
}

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
