// The ring of per-tick synchronisation logs and the files written from it.
#include "lib/netplay/syncdebug.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <physfs.h>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace
{
struct SyncLog
{
	uint32_t gameTime = 0;
	bool finished = false;
	uint16_t checksum = 0;
	uint32_t crc = vx::crc_init();
	std::string lines; // "[function] text\n" each; one buffer so that a tick's lines cost no allocation
	bool writtenOut = false;
};

std::array<SyncLog, SYNC_DEBUG_RING_SIZE> ring;
size_t current = 0;
uint32_t verboseUntil = 0;

bool writeLogFile(const std::string &path, const char *mode, const SyncLog &log, const std::string &header)
{
	if (!PHYSFS_isInit() || !PHYSFS_getWriteDir())
	{
		return false;
	}
	PHYSFS_mkdir("logs");
	PHYSFS_File *file = std::strcmp(mode, "a") == 0 ? PHYSFS_openAppend(path.c_str()) : PHYSFS_openWrite(path.c_str());
	if (!file)
	{
		debug(LOG_ERROR, "Could not write %s", path.c_str());
		return false;
	}
	// Header and lines written one after the other: a tick's lines can run to megabytes.
	bool ok = true;
	for (const std::string *part : {&header, &log.lines})
	{
		ok = ok && PHYSFS_writeBytes(file, part->data(), part->size()) == static_cast<PHYSFS_sint64>(part->size());
	}
	PHYSFS_close(file);
	return ok;
}

// Output of at most SYNC_LINE_MAX characters; what does not fit is counted but dropped, as vsnprintf does.
// Room past the last character, so that a number that starts inside the line can be written whole.
constexpr size_t LINE_SLACK = 16;

struct LineOut
{
	char *text; // SYNC_LINE_MAX + 1 + LINE_SLACK bytes
	size_t length = 0;
	void put(char c)
	{
		if (length < SYNC_LINE_MAX)
		{
			text[length] = c;
		}
		++length;
	}
	void put(const char *s, size_t n)
	{
		if (length < SYNC_LINE_MAX)
		{
			std::memcpy(text + length, s, std::min(n, SYNC_LINE_MAX - length));
		}
		length += n;
	}
	void pad(char c, int count)
	{
		for (int i = 0; i < count; ++i)
		{
			put(c);
		}
	}
};

// A va_list inside a struct, so that helpers can take from it by reference on every ABI.
struct Args
{
	va_list list;
};

enum class Length
{
	None,
	Char,
	Short,
	Long,
	LongLong,
	Size,
	Max,
	Ptrdiff
};

long long signedArg(Args &args, Length length)
{
	switch (length)
	{
	case Length::Char:
		return static_cast<signed char>(va_arg(args.list, int));
	case Length::Short:
		return static_cast<short>(va_arg(args.list, int));
	case Length::Long:
		return va_arg(args.list, long);
	case Length::LongLong:
		return va_arg(args.list, long long);
	case Length::Size:
		return va_arg(args.list, ssize_t);
	case Length::Max:
		return va_arg(args.list, intmax_t);
	case Length::Ptrdiff:
		return va_arg(args.list, ptrdiff_t);
	case Length::None:
		break;
	}
	return va_arg(args.list, int);
}

unsigned long long unsignedArg(Args &args, Length length)
{
	switch (length)
	{
	case Length::Char:
		return static_cast<unsigned char>(va_arg(args.list, unsigned));
	case Length::Short:
		return static_cast<unsigned short>(va_arg(args.list, unsigned));
	case Length::Long:
		return va_arg(args.list, unsigned long);
	case Length::LongLong:
		return va_arg(args.list, unsigned long long);
	case Length::Size:
		return va_arg(args.list, size_t);
	case Length::Max:
		return va_arg(args.list, uintmax_t);
	case Length::Ptrdiff:
		return static_cast<unsigned long long>(va_arg(args.list, ptrdiff_t));
	case Length::None:
		break;
	}
	return va_arg(args.list, unsigned);
}

struct Spec
{
	bool left = false, plus = false, space = false, alternate = false, zero = false;
	int width = 0;
	int precision = -1;
};

void putInteger(LineOut &out, const Spec &spec, unsigned long long magnitude, bool negative, bool isSigned,
                char conversion)
{
	// Digits are written backwards from the end; the divisions by constants are what makes this fast.
	char digits[24];
	char *end = digits + sizeof(digits);
	char *first = end;
	const bool hex = conversion == 'x' || conversion == 'X';
	if (hex)
	{
		const char *alphabet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
		for (unsigned long long v = magnitude; v != 0; v >>= 4)
		{
			*--first = alphabet[v & 15];
		}
	}
	else if (magnitude <= UINT32_MAX)
	{
		static constexpr char pairs[] =
		    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
		    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
		    "8081828384858687888990919293949596979899";
		uint32_t v = static_cast<uint32_t>(magnitude);
		for (; v >= 100; v /= 100)
		{
			first -= 2;
			std::memcpy(first, pairs + 2 * (v % 100), 2);
		}
		if (v >= 10)
		{
			first -= 2;
			std::memcpy(first, pairs + 2 * v, 2);
		}
		else if (v != 0)
		{
			*--first = static_cast<char>('0' + v);
		}
	}
	else
	{
		for (unsigned long long v = magnitude; v != 0; v /= 10)
		{
			*--first = static_cast<char>('0' + v % 10);
		}
	}
	if (magnitude == 0 && spec.precision != 0)
	{
		*--first = '0';
	}
	const int count = static_cast<int>(end - first);
	char prefix[2];
	int prefixLength = 0;
	if (negative)
	{
		prefix[prefixLength++] = '-';
	}
	else if (isSigned && spec.plus)
	{
		prefix[prefixLength++] = '+';
	}
	else if (isSigned && spec.space)
	{
		prefix[prefixLength++] = ' ';
	}
	else if (spec.alternate && hex && magnitude != 0)
	{
		prefix[prefixLength++] = '0';
		prefix[prefixLength++] = conversion;
	}
	const int zeros = std::max(spec.precision - count, 0);
	int fill = std::max(spec.width - prefixLength - zeros - count, 0);
	const bool zeroFill = spec.zero && !spec.left && spec.precision < 0;
	if (!spec.left && !zeroFill)
	{
		out.pad(' ', fill);
	}
	out.put(prefix, static_cast<size_t>(prefixLength));
	out.pad('0', zeros + (zeroFill ? fill : 0));
	out.put(first, static_cast<size_t>(count));
	if (spec.left)
	{
		out.pad(' ', fill);
	}
}

void putDecimal(LineOut &out, unsigned magnitude, bool negative)
{
	size_t count = 1;
	for (unsigned v = magnitude; v >= 10; v /= 10)
	{
		++count;
	}
	const size_t total = count + (negative ? 1 : 0);
	// Written in place: digits stored one by one and then moved as a block would stall the move.
	if (out.length < SYNC_LINE_MAX)
	{
		char *digit = out.text + out.length + total;
		do
		{
			*--digit = static_cast<char>('0' + magnitude % 10);
			magnitude /= 10;
		} while (magnitude != 0);
		if (negative)
		{
			*--digit = '-';
		}
	}
	out.length += total;
}

// Formats as vsnprintf does for the conversions sync lines use (d i u x X c s %, flags, numeric width and precision,
// the integer length modifiers), several times faster; false for anything else, which the caller hands to vsnprintf.
bool formatLine(LineOut &out, const char *format, Args &args)
{
	for (const char *p = format; *p; ++p)
	{
		if (*p != '%')
		{
			const char *literal = p;
			while (p[1] && p[1] != '%')
				++p;
			out.put(literal, static_cast<size_t>(p - literal + 1));
			continue;
		}
		++p;
		// The plain conversions, most of every line, skip the parsing of flags, width and precision.
		if (*p == 'd')
		{
			const int value = va_arg(args.list, int);
			putDecimal(out, value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value), value < 0);
			continue;
		}
		if (*p == 'u')
		{
			putDecimal(out, va_arg(args.list, unsigned), false);
			continue;
		}
		if (*p == '%')
		{
			out.put('%');
			continue;
		}
		Spec spec;
		for (;; ++p)
		{
			if (*p == '-')
				spec.left = true;
			else if (*p == '+')
				spec.plus = true;
			else if (*p == ' ')
				spec.space = true;
			else if (*p == '#')
				spec.alternate = true;
			else if (*p == '0')
				spec.zero = true;
			else
				break;
		}
		for (; *p >= '0' && *p <= '9'; ++p)
		{
			spec.width = spec.width * 10 + (*p - '0');
			if (spec.width > 1000)
				return false;
		}
		if (*p == '.')
		{
			spec.precision = 0;
			for (++p; *p >= '0' && *p <= '9'; ++p)
			{
				spec.precision = spec.precision * 10 + (*p - '0');
				if (spec.precision > 1000)
					return false;
			}
		}
		Length length = Length::None;
		switch (*p)
		{
		case 'h':
			length = p[1] == 'h' ? Length::Char : Length::Short;
			p += p[1] == 'h' ? 2 : 1;
			break;
		case 'l':
			length = p[1] == 'l' ? Length::LongLong : Length::Long;
			p += p[1] == 'l' ? 2 : 1;
			break;
		case 'z':
			length = Length::Size, ++p;
			break;
		case 'j':
			length = Length::Max, ++p;
			break;
		case 't':
			length = Length::Ptrdiff, ++p;
			break;
		default:
			break;
		}
		switch (*p)
		{
		case 'd':
		case 'i':
		{
			const long long value = signedArg(args, length);
			const unsigned long long magnitude =
			    value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
			putInteger(out, spec, magnitude, value < 0, true, 'd');
			break;
		}
		case 'u':
		case 'x':
		case 'X':
			putInteger(out, spec, unsignedArg(args, length), false, false, *p);
			break;
		case 'c':
		{
			if (length != Length::None || spec.zero)
				return false;
			const char c = static_cast<char>(va_arg(args.list, int));
			const int fill = std::max(spec.width - 1, 0);
			if (!spec.left)
				out.pad(' ', fill);
			out.put(c);
			if (spec.left)
				out.pad(' ', fill);
			break;
		}
		case 's':
		{
			const char *s = length == Length::None && !spec.zero ? va_arg(args.list, const char *) : nullptr;
			if (!s)
				return false;
			const size_t n = spec.precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(spec.precision));
			const int fill = std::max(spec.width - static_cast<int>(std::min<size_t>(n, 100000)), 0);
			if (!spec.left)
				out.pad(' ', fill);
			out.put(s, n);
			if (spec.left)
				out.pad(' ', fill);
			break;
		}
		default:
			return false;
		}
	}
	return true;
}

void appendLine(const char *function, const char *text, size_t textLength)
{
	SyncLog &log = ring[current];
	const char *name = function ? function : "";
	const size_t nameLength = std::strlen(name);
	if (nameLength > SYNC_LINE_MAX)
	{
		log.crc = vx::crc_update(log.crc, name, nameLength + 1);
		log.crc = vx::crc_update(log.crc, text, textLength + 1);
		log.lines.append("[").append(name, nameLength).append("] ").append(text, textLength).append("\n");
		return;
	}
	// Name and text, each with its zero byte, in one run: long runs take the fast path of the CRC.
	char both[2 * (SYNC_LINE_MAX + 1)];
	std::memcpy(both, name, nameLength + 1);
	std::memcpy(both + nameLength + 1, text, textLength + 1);
	log.crc = vx::crc_update(log.crc, both, nameLength + textLength + 2);
	// "[function] text\n" put together first and appended in one piece (the text has at most SYNC_LINE_MAX).
	char line[2 * SYNC_LINE_MAX + 4];
	char *out = line;
	*out++ = '[';
	std::memcpy(out, name, nameLength);
	out += nameLength;
	*out++ = ']';
	*out++ = ' ';
	std::memcpy(out, text, textLength);
	out += textLength;
	*out++ = '\n';
	log.lines.append(line, size_t(out - line));
}
} // namespace

void syncLogLine(const char *function, const char *format, ...)
{
	char text[SYNC_LINE_MAX + 1 + LINE_SLACK];
	va_list args;
	va_start(args, format);
	Args fast;
	va_copy(fast.list, args);
	LineOut out{text};
	const bool formatted = formatLine(out, format, fast);
	va_end(fast.list);
	if (formatted)
	{
		text[std::min(out.length, SYNC_LINE_MAX)] = '\0';
	}
	else
	{
		vsnprintf(text, SYNC_LINE_MAX + 1, format, args);
	}
	va_end(args);
	appendLine(function, text, std::strlen(text));
}

void syncLogText(const char *function, const char *text)
{
	const size_t length = strnlen(text, SYNC_LINE_MAX);
	if (text[length] == '\0')
	{
		appendLine(function, text, length);
		return;
	}
	char kept[SYNC_LINE_MAX + 1];
	std::memcpy(kept, text, length);
	kept[length] = '\0';
	appendLine(function, kept, length);
}

void syncLogIntList(const char *function, const char *format, const int *values, size_t count)
{
	std::string list;
	for (size_t i = 0; i < count; ++i)
	{
		if (i)
		{
			list += ", ";
		}
		list += std::to_string(values[i]);
	}
	char text[SYNC_LINE_MAX + 1];
	// The format is the caller's constant with one %s.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	snprintf(text, sizeof(text), format, list.c_str());
#pragma GCC diagnostic pop
	appendLine(function, text, std::strlen(text));
}

uint32_t syncLogGetCrc()
{
	return ring[current].crc;
}

void syncLogSetCrc(uint32_t crc)
{
	ring[current].crc = crc;
}

uint16_t nextDebugSyncAt(uint32_t gameTime)
{
	SyncLog &finished = ring[current];
	finished.gameTime = gameTime;
	finished.finished = true;
	finished.checksum = static_cast<uint16_t>(~finished.crc & 0xFFFF);
	const uint16_t checksum = finished.checksum;
	current = (current + 1) % ring.size();
	std::string reused = std::move(ring[current].lines);
	reused.clear();
	reused.reserve(finished.lines.size()); // the next tick's lines take about as much: grow once, not by doubling
	ring[current] = SyncLog{};
	ring[current].lines = std::move(reused);
	return checksum;
}

void resetSyncDebug()
{
	ring.fill(SyncLog{});
	current = 0;
}

bool checkDebugSync(uint32_t checkTime, uint16_t checkCrc)
{
	for (SyncLog &log : ring)
	{
		if (!log.finished || log.gameTime != checkTime)
		{
			continue;
		}
		if (log.checksum == checkCrc)
		{
			return true;
		}
		if (!log.writtenOut)
		{
			log.writtenOut = true;
			char header[160];
			snprintf(header, sizeof(header), "Desync at game time %u: local checksum 0x%04X, peer checksum 0x%04X\n",
			         checkTime, unsigned(log.checksum), unsigned(checkCrc));
			const std::string path = "logs/desync" + std::to_string(checkTime) + ".txt";
			if (writeLogFile(path, "w", log, header))
			{
				debug(LOG_ERROR, "Desync at game time %u; local sync log written to %s", checkTime, path.c_str());
			}
			else
			{
				debug(LOG_ERROR, "Desync at game time %u (local checksum 0x%04X, peer 0x%04X)", checkTime,
				      unsigned(log.checksum), unsigned(checkCrc));
			}
		}
		return false;
	}
	debug(LOG_SYNC, "Sync log of game time %u is not kept; cannot check it", checkTime);
	return true;
}

void NET_setDebuggingModeVerboseOutputAllSyncLogs(uint32_t untilGameTime)
{
	verboseUntil = untilGameTime;
	if (untilGameTime > 0)
	{
		debug(LOG_INFO, "WARNING: Verbose sync log output is enabled!");
	}
}

void debugVerboseLogSyncIfNeeded()
{
	const SyncLog &last = ring[(current + ring.size() - 1) % ring.size()];
	if (!last.finished || last.gameTime >= verboseUntil)
	{
		return;
	}
	char header[96];
	snprintf(header, sizeof(header), "--- game time %u, checksum 0x%04X\n", last.gameTime, unsigned(last.checksum));
	writeLogFile("logs/syncverbose.txt", "a", last, header);
}
