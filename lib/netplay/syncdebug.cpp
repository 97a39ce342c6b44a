// The ring of per-tick synchronisation logs and the files written from it.
//
// A tick's lines are kept as compact records: the function name and format (or record type) by pointer and the
// values, not the text. The text is written only when a desync file or the verbose log needs it, and reads exactly
// as printf writes it. The checksum is taken over the records, which every peer of one version computes alike: a
// record feeds a key (the CRC-32 register of its function name and format or type name, each with its zero byte,
// so no address enters) followed by its value bytes; a line handed over as text feeds its function name and text,
// each with its zero byte. Those bytes lie one after the other in the tick's stream, and the CRC is taken over the
// stream in long runs (when the register is read and when the tick ends), where it costs least per byte.
#include "lib/netplay/syncdebug.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <physfs.h>
#include <string>
#include <sys/types.h>
#include <type_traits>
#include <utility>
#include <vector>

static_assert(std::endian::native == std::endian::little, "sync records are checksummed in memory order");

namespace
{
enum class Kind : uint8_t
{
	Text,   // the payload is the line's text
	Format, // the payload holds the values of the printf format in aux
	Typed   // the payload is written out by the SyncRecordType in aux
};

// A line's place in the log. Its checksum bytes lie in the tick's stream one line after the other: a record's key
// and values, or a text line's function name and text, each with its zero byte.
struct RecordHead
{
	const char *function;
	const void *aux;
	uint32_t size; // bytes in the stream
	Kind kind;
};

// A growing run of plain values that keeps its room when cleared: a ring slot's runs grow over the first ticks and
// are then reused, so a tick's lines cost no allocation. Unlike std::vector, growing does not clear the new room.
template <typename T, size_t minimumGrowth> class GrowingRun
{
	static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

public:
	size_t size() const { return used; }
	const T *data() const { return items.get(); }
	const T *begin() const { return items.get(); }
	const T *end() const { return items.get() + used; }
	void clear() { used = 0; }
	// Room for at least n more values at the end, which commit() then counts as used.
	T *room(size_t n)
	{
		if (capacity - used < n) [[unlikely]]
		{
			grow(n);
		}
		return items.get() + used;
	}
	void commit(size_t n) { used += n; }
	// Whether n more values fit without growing, and the end of the values used, for a caller that has checked.
	bool fits(size_t n) const { return capacity - used >= n; }
	T *end() { return items.get() + used; }

private:
	// Apart, as growing happens only over a game's first ticks: inlined, it made every line save and restore
	// registers.
	[[gnu::noinline, gnu::cold]] void grow(size_t n)
	{
		const size_t grown = std::max(capacity * 2, used + n + minimumGrowth);
		std::unique_ptr<T[]> larger(new T[grown]);
		if (used)
		{
			std::memcpy(larger.get(), items.get(), used * sizeof(T));
		}
		items = std::move(larger);
		capacity = grown;
	}

	std::unique_ptr<T[]> items;
	size_t used = 0, capacity = 0;
};

using ByteRun = GrowingRun<char, 4096>;
using HeadRun = GrowingRun<RecordHead, 1024>;

// Writes a line's head field by field at `head`, room the caller has made, and counts it: a head built first and
// then copied in was read back whole right after its fields were stored, a stall on every line.
inline void putHead(HeadRun &heads, RecordHead *head, const char *function, const void *aux, uint32_t size, Kind kind)
{
	head->function = function;
	head->aux = aux;
	head->size = size;
	head->kind = kind;
	heads.commit(1);
}

inline void addHead(HeadRun &heads, const char *function, const void *aux, uint32_t size, Kind kind)
{
	putHead(heads, heads.room(1), function, aux, size, kind);
}

struct SyncLog
{
	uint32_t gameTime = 0;
	bool finished = false;
	uint16_t checksum = 0;
	uint32_t crc = vx::crc_init(); // the register over the stream's first `summed` bytes
	size_t summed = 0;
	ByteRun stream;
	HeadRun heads;
	bool writtenOut = false;
	// The running register: the CRC is taken over the stream in long runs, where it costs least per byte.
	uint32_t register_()
	{
		crc = vx::crc_update(crc, stream.data() + summed, stream.size() - summed);
		summed = stream.size();
		return crc;
	}
	// Takes the CRC over the lines written since the last run once they fill a run, before the next line is
	// added: a busy tick's stream outgrows the caches, and summed at the tick's end it was read back from memory.
	// Every byte before the stream's end is written by then, as callers write a line whole before logging more.
	bool runToSum() const { return stream.size() - summed >= kCachedRun; }
	void sumWhileCached()
	{
		if (runToSum()) [[unlikely]]
		{
			sumRun();
		}
	}
	// Apart, so that the lines that only look at the run save no registers for it.
	[[gnu::noinline, gnu::cold]] void sumRun() { register_(); }
	static constexpr size_t kCachedRun = 8192;
	void clear()
	{
		gameTime = 0;
		finished = false;
		checksum = 0;
		crc = vx::crc_init();
		summed = 0;
		stream.clear();
		heads.clear();
		writtenOut = false;
	}
};

std::array<SyncLog, SYNC_DEBUG_RING_SIZE> ring;
size_t current = 0;
uint32_t verboseUntil = 0;
// A game that parts from its peers for good would otherwise write a file every tick; the first few show why.
constexpr unsigned kMaxDesyncFilesPerGame = 3;
unsigned desyncFilesWritten = 0;

// Output of at most SYNC_LINE_MAX characters; what does not fit is counted but dropped, as vsnprintf does.
// Room past the last character, so that a number that starts inside the line can be written whole.
constexpr size_t LINE_SLACK = 16;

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

// Values of these lengths travel as int; the others as 64 bits.
bool isIntSized(Length length)
{
	return length == Length::None || length == Length::Char || length == Length::Short;
}

struct Spec
{
	bool left = false, plus = false, space = false, alternate = false, zero = false;
	int width = 0;
	int precision = -1;
};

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
	void integer(const Spec &spec, unsigned long long magnitude, bool negative, bool isSigned, char conversion);
	void decimal(unsigned magnitude, bool negative);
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


void LineOut::integer(const Spec &spec, unsigned long long magnitude, bool negative, bool isSigned, char conversion)
{
	putInteger(*this, spec, magnitude, negative, isSigned, conversion);
}

void LineOut::decimal(unsigned magnitude, bool negative)
{
	putDecimal(*this, magnitude, negative);
}

// Writes nothing: the format is only walked to take its values.
struct NoOut
{
	void put(char) {}
	void put(const char *, size_t) {}
	void pad(char, int) {}
	void integer(const Spec &, unsigned long long, bool, bool, char) {}
	void decimal(unsigned, bool) {}
};

// A va_list inside a struct, so that helpers can take from it by reference on every ABI.
struct VaSource
{
	va_list list;
	int i32() { return va_arg(list, int); }
	unsigned u32() { return va_arg(list, unsigned); }
	long long signedArg(Length length)
	{
		switch (length)
		{
		case Length::Char:
			return static_cast<signed char>(va_arg(list, int));
		case Length::Short:
			return static_cast<short>(va_arg(list, int));
		case Length::Long:
			return va_arg(list, long);
		case Length::LongLong:
			return va_arg(list, long long);
		case Length::Size:
			return va_arg(list, ssize_t);
		case Length::Max:
			return va_arg(list, intmax_t);
		case Length::Ptrdiff:
			return va_arg(list, ptrdiff_t);
		case Length::None:
			break;
		}
		return va_arg(list, int);
	}
	unsigned long long unsignedArg(Length length)
	{
		switch (length)
		{
		case Length::Char:
			return static_cast<unsigned char>(va_arg(list, unsigned));
		case Length::Short:
			return static_cast<unsigned short>(va_arg(list, unsigned));
		case Length::Long:
			return va_arg(list, unsigned long);
		case Length::LongLong:
			return va_arg(list, unsigned long long);
		case Length::Size:
			return va_arg(list, size_t);
		case Length::Max:
			return va_arg(list, uintmax_t);
		case Length::Ptrdiff:
			return static_cast<unsigned long long>(va_arg(list, ptrdiff_t));
		case Length::None:
			break;
		}
		return va_arg(list, unsigned);
	}
	// The string and its length as printed (up to the precision, when there is one); null for a null pointer.
	const char *str(int precision, size_t &n)
	{
		const char *s = va_arg(list, const char *);
		if (s)
		{
			n = precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(precision));
		}
		return s;
	}
};

constexpr size_t RECORD_VALUES_MAX = 2048;

// Takes the values from the arguments and keeps them, in the order the format takes them, in the room given
// (RECORD_VALUES_MAX bytes).
struct RecordingSource
{
	RecordingSource(VaSource &source, char *room) : va(source), values(room) {}
	VaSource &va;
	char *values;
	size_t used = 0;
	template <typename T> T keep(T value)
	{
		static_assert(sizeof(T) <= 8);
		if (used + sizeof(T) <= RECORD_VALUES_MAX)
		{
			std::memcpy(values + used, &value, sizeof(T));
		}
		used += sizeof(T);
		return value;
	}
	int i32() { return keep(va.i32()); }
	unsigned u32() { return keep(va.u32()); }
	long long signedArg(Length length)
	{
		const long long value = va.signedArg(length);
		isIntSized(length) ? void(keep(int32_t(value))) : void(keep(int64_t(value)));
		return value;
	}
	unsigned long long unsignedArg(Length length)
	{
		const unsigned long long value = va.unsignedArg(length);
		isIntSized(length) ? void(keep(uint32_t(value))) : void(keep(uint64_t(value)));
		return value;
	}
	const char *str(int precision, size_t &n)
	{
		const char *s = va.str(precision, n);
		if (!s || n > RECORD_VALUES_MAX || used + sizeof(uint32_t) + n > RECORD_VALUES_MAX)
		{
			used = RECORD_VALUES_MAX + 1; // kept as text instead
			return nullptr;
		}
		keep(uint32_t(n));
		std::memcpy(values + used, s, n);
		used += n;
		return s;
	}
	bool fits() const { return used <= RECORD_VALUES_MAX; }
};

// Gives back the values a RecordingSource kept, for the same format.
struct ReplaySource
{
	const char *values;
	template <typename T> T take()
	{
		T value;
		std::memcpy(&value, values, sizeof(T));
		values += sizeof(T);
		return value;
	}
	int i32() { return take<int32_t>(); }
	unsigned u32() { return take<uint32_t>(); }
	long long signedArg(Length length) { return isIntSized(length) ? take<int32_t>() : take<int64_t>(); }
	unsigned long long unsignedArg(Length length) { return isIntSized(length) ? take<uint32_t>() : take<uint64_t>(); }
	const char *str(int, size_t &n)
	{
		n = take<uint32_t>();
		const char *s = values;
		values += n;
		return s;
	}
};

// Formats as vsnprintf does for the conversions sync lines use (d i u x X c s %, flags, numeric width and precision,
// the integer length modifiers); false for anything else, which is then handed to vsnprintf.
template <typename Out, typename Source> bool formatLine(Out &out, const char *format, Source &args)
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
			const int value = args.i32();
			out.decimal(value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value), value < 0);
			continue;
		}
		if (*p == 'u')
		{
			out.decimal(args.u32(), false);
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
			const long long value = args.signedArg(length);
			const unsigned long long magnitude =
			    value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
			out.integer(spec, magnitude, value < 0, true, 'd');
			break;
		}
		case 'u':
		case 'x':
		case 'X':
			out.integer(spec, args.unsignedArg(length), false, false, *p);
			break;
		case 'c':
		{
			if (length != Length::None || spec.zero)
				return false;
			const char c = static_cast<char>(args.i32());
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
			if (length != Length::None || spec.zero)
				return false;
			size_t n = 0;
			const char *s = args.str(spec.precision, n);
			if (!s)
				return false;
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


// Key of a record's function and format (or type): the CRC-32 register of both names, each with its zero byte.
// Cached by address; a collision only costs computing it again.
struct KeyEntry
{
	const char *function = nullptr;
	const char *second = nullptr;
	uint32_t key = 0;
};
std::array<KeyEntry, 1024> keyCache;

// Apart from the lookup, which every line takes: kept in it, the rare computation made every lookup save and
// restore the registers it needs.
[[gnu::noinline, gnu::cold]] uint32_t computeRecordKey(KeyEntry &entry, const char *function, const char *second)
{
	uint32_t key = vx::crc_update(vx::crc_init(), function, std::strlen(function) + 1);
	key = vx::crc_update(key, second, std::strlen(second) + 1);
	entry = KeyEntry{function, second, key};
	return key;
}

// The cache's place for these names (which may hold others).
inline KeyEntry &keyEntryFor(const char *function, const char *second)
{
	const uintptr_t mix = (reinterpret_cast<uintptr_t>(function) ^ (reinterpret_cast<uintptr_t>(second) * 31)) *
	                      uintptr_t(0x9E3779B97F4A7C15ULL);
	return keyCache[(mix >> 40) % keyCache.size()];
}

inline uint32_t recordKey(const char *function, const char *second)
{
	KeyEntry &entry = keyEntryFor(function, second);
	if (entry.function == function && entry.second == second) [[likely]]
	{
		return entry.key;
	}
	return computeRecordKey(entry, function, second);
}

// A record's line: its head, and its key in the stream followed by room for its `size` value bytes, which the
// caller writes at the place returned.
inline char *addRecord(Kind kind, const char *function, const void *aux, const char *second, size_t size)
{
	SyncLog &log = ring[current];
	log.sumWhileCached();
	const uint32_t key = recordKey(function, second);
	char *at = log.stream.room(sizeof(key) + size);
	std::memcpy(at, &key, sizeof(key));
	log.stream.commit(sizeof(key) + size);
	addHead(log.heads, function, aux, static_cast<uint32_t>(sizeof(key) + size), kind);
	return at + sizeof(key);
}

void appendRecord(Kind kind, const char *function, const void *aux, const char *second, const void *payload,
                  size_t size)
{
	std::memcpy(addRecord(kind, function, aux, second, size), payload, size);
}

// A text line: its function name and text, each with its zero byte, in the stream.
void appendText(const char *function, const char *text, size_t textLength)
{
	SyncLog &log = ring[current];
	log.sumWhileCached();
	const char *name = function ? function : "";
	const size_t nameLength = std::strlen(name);
	char *at = log.stream.room(nameLength + textLength + 2);
	std::memcpy(at, name, nameLength + 1);
	std::memcpy(at + nameLength + 1, text, textLength);
	at[nameLength + 1 + textLength] = '\0';
	log.stream.commit(nameLength + textLength + 2);
	addHead(log.heads, name, nullptr, static_cast<uint32_t>(nameLength + textLength + 2), Kind::Text);
}

// The text of one record, zero-terminated, from its bytes in the stream; returns its length.
size_t recordText(const RecordHead &head, const char *bytes, char *text)
{
	const char *payload = bytes + sizeof(uint32_t); // past the key
	switch (head.kind)
	{
	case Kind::Text:
	{
		const size_t nameLength = std::strlen(bytes);
		const size_t length = head.size - nameLength - 2;
		std::memcpy(text, bytes + nameLength + 1, length + 1);
		return length;
	}
	case Kind::Format:
	{
		LineOut out{text};
		ReplaySource values{payload};
		formatLine(out, static_cast<const char *>(head.aux), values);
		const size_t length = std::min(out.length, SYNC_LINE_MAX);
		text[length] = '\0';
		return length;
	}
	case Kind::Typed:
		return static_cast<const SyncRecordType *>(head.aux)->write(payload, text);
	}
	text[0] = '\0';
	return 0;
}

// Every line of the log as "[function] text\n".
void renderLog(const SyncLog &log, std::string &out)
{
	out.clear();
	out.reserve(log.stream.size() * 2);
	char text[SYNC_LINE_MAX + 1 + LINE_SLACK];
	const char *bytes = log.stream.data();
	for (const RecordHead &head : log.heads)
	{
		const size_t length = recordText(head, bytes, text);
		out.append("[").append(head.function).append("] ").append(text, length).append("\n");
		bytes += head.size;
	}
}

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
	static std::string rendered; // kept: the verbose log writes every tick
	renderLog(log, rendered);
	const std::string &lines = rendered;
	// Header and lines written one after the other: a tick's lines can run to megabytes.
	bool ok = true;
	for (const std::string *part : {&header, &lines})
	{
		ok = ok && PHYSFS_writeBytes(file, part->data(), part->size()) == static_cast<PHYSFS_sint64>(part->size());
	}
	PHYSFS_close(file);
	return ok;
}
} // namespace

void syncLogLine(const char *function, const char *format, ...)
{
	const char *name = function ? function : "";
	va_list args;
	va_start(args, format);
	VaSource va;
	va_copy(va.list, args);
	// The values are kept where the stream goes on, past the room for the key.
	SyncLog &log = ring[current];
	log.sumWhileCached();
	char *at = log.stream.room(sizeof(uint32_t) + RECORD_VALUES_MAX);
	RecordingSource values{va, at + sizeof(uint32_t)};
	NoOut none;
	const bool recorded = formatLine(none, format, values) && values.fits();
	va_end(va.list);
	if (recorded)
	{
		va_end(args);
		const uint32_t key = recordKey(name, format);
		std::memcpy(at, &key, sizeof(key));
		log.stream.commit(sizeof(key) + values.used);
		addHead(log.heads, name, format, static_cast<uint32_t>(sizeof(key) + values.used), Kind::Format);
		return;
	}
	// A conversion the records do not keep: the line is kept as text.
	char text[SYNC_LINE_MAX + 1];
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	appendText(name, text, std::strlen(text));
}

void syncLogRecord(const char *function, const SyncRecordType &type, const void *payload, size_t size)
{
	appendRecord(Kind::Typed, function ? function : "", &type, type.name, payload, size);
}

namespace
{
// A record's room when its key is still to be made or the tick's buffers must grow.
[[gnu::noinline]] char *recordRoomSlowly(const char *name, const SyncRecordType &type, size_t size)
{
	return addRecord(Kind::Typed, name, &type, type.name, size);
}
} // namespace

char *syncLogRecordRoom(const char *function, const SyncRecordType &type, size_t size)
{
	// The usual case calls nothing, so it saves no registers; anything else (a key to make, room to grow, a run to
	// sum) goes the slow way, which writes the same bytes.
	const char *name = function ? function : "";
	SyncLog &log = ring[current];
	const KeyEntry &entry = keyEntryFor(name, type.name);
	const size_t total = sizeof(uint32_t) + size;
	const bool keyed = entry.function == name && entry.second == type.name;
	if (!keyed || !log.stream.fits(total) || !log.heads.fits(1) || log.runToSum()) [[unlikely]]
	{
		return recordRoomSlowly(name, type, size);
	}
	char *at = log.stream.end();
	std::memcpy(at, &entry.key, sizeof(uint32_t));
	log.stream.commit(total);
	putHead(log.heads, log.heads.end(), name, &type, static_cast<uint32_t>(total), Kind::Typed);
	return at + sizeof(uint32_t);
}

void syncLogKeptNumbers(const char *function, const char *format, const void *numbers, size_t size)
{
	appendRecord(Kind::Format, function ? function : "", format, format, numbers, size);
}

void syncLogText(const char *function, const char *text)
{
	const size_t length = strnlen(text, SYNC_LINE_MAX);
	appendText(function, text, length);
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
	appendText(function, text, std::strlen(text));
}

uint32_t syncLogGetCrc()
{
	return ring[current].register_();
}

void syncLogSetCrc(uint32_t crc)
{
	ring[current].register_();
	ring[current].crc = crc;
}

uint16_t nextDebugSyncAt(uint32_t gameTime)
{
	SyncLog &finished = ring[current];
	finished.gameTime = gameTime;
	finished.finished = true;
	finished.checksum = static_cast<uint16_t>(~finished.register_() & 0xFFFF);
	const uint16_t checksum = finished.checksum;
	current = (current + 1) % ring.size();
	ring[current].clear();
	return checksum;
}

void resetSyncDebug()
{
	for (SyncLog &log : ring)
	{
		log.clear();
	}
	current = 0;
	desyncFilesWritten = 0;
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
			if (desyncFilesWritten < kMaxDesyncFilesPerGame && writeLogFile(path, "w", log, header))
			{
				++desyncFilesWritten;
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
