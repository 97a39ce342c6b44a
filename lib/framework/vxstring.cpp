// VxString: validation and repair with utfcpp, case folding and normalisation with utf8proc.
#include "lib/framework/vxstring.h"

#include "lib/framework/debug.h"

#include <utf8.h>
#include <utf8proc.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace
{
// Bytes from outside pass through repairUtf8, and single characters through encode, before they
// reach `_utf8String`; after that the methods keep it valid by cutting only between characters.
// Positions count code points, so byteOffset and nextCodepoint walk from the start to find the
// byte, and a positional call costs time linear in the position. Searching and comparing work on
// raw bytes instead, which valid UTF-8 allows because the encoding of one character never begins
// inside another. utf8Repaired stands apart from the class: it returns a plain std::string cut to
// a byte limit.
constexpr size_t MAX_BYTES = INT_MAX;

// Validates, logs the first problem and repairs; `out` receives valid UTF-8.
bool repairUtf8(const char *data, size_t size, std::string &out)
{
	const char *end = data + size;
	if (utf8::find_invalid(data, end) != end)
	{
		// `%.*s` takes its precision as an int and `data` need not end in a NUL, so the callers
		// keep `size` within MAX_BYTES before they come here.
		ASSERT(false, "Input text is not valid UTF-8 (size: %d): %.*s", static_cast<int>(size), static_cast<int>(size),
		       data);
	}
	try
	{
		out.clear();
		out.reserve(size);
		utf8::replace_invalid(data, end, std::back_inserter(out), static_cast<uint32_t>('?'));
	}
	catch (const std::exception &e)
	{
		ASSERT(false, "Encountered error parsing input UTF-8 sequence: %s", e.what());
		// Drops the part already written, so a failed repair leaves an empty string and not half a
		// text.
		out.clear();
		return false;
	}
	return true;
}

// Gives the UTF-8 bytes of one code point, for example U+00E9 as the two bytes C3 A9. A value that
// has no encoding, such as the surrogate 0xD800, makes utf8::append throw and comes back as an
// empty string; callers use emptiness as the failure sign.
std::string encode(const VxUniCodepoint &ch)
{
	std::string out;
	try
	{
		utf8::append(ch.UTF32(), std::back_inserter(out));
	}
	catch (const std::exception &e)
	{
		ASSERT(false, "Encountered error parsing input codepoint: %s", e.what());
		out.clear();
	}
	return out;
}

// Decoding stored bytes cannot fail: they are valid by construction.
uint32_t nextCodepoint(std::string::const_iterator &it, [[maybe_unused]] std::string::const_iterator end)
{
	// The unchecked decoder never looks at the end, so each caller must test `it` against cend()
	// before the call.
	return utf8::unchecked::next(it);
}
} // namespace

VxUniCodepoint VxUniCodepoint::fromASCII(unsigned char ch)
{
	if (!debugAssert(ch < 0x80, "Invalid character literal - only proper 7-bit ASCII is supported"))
	{
		return VxUniCodepoint(0);
	}
	return VxUniCodepoint(ch);
}

// One code point can fold to several, which is why a vector is returned: U+00DF gives two entries,
// both 's'. A failed fold gives an empty vector, not the character itself.
std::vector<VxUniCodepoint> VxUniCodepoint::caseFolded() const
{
	utf8proc_int32_t buffer[100];
	int lastBoundClass = 0;
	const utf8proc_ssize_t count =
	    utf8proc_decompose_char(static_cast<utf8proc_int32_t>(_value), buffer, 100, UTF8PROC_CASEFOLD, &lastBoundClass);
	if (count < 0)
	{
		ASSERT(false, "Case folding attempt failed with error code: %ld", static_cast<long>(count));
		return {};
	}
	std::vector<VxUniCodepoint> result;
	// The returned count is the length needed, which may exceed what fitted into the buffer, hence
	// the second bound.
	for (utf8proc_ssize_t i = 0; i < count && i < 100; ++i)
	{
		result.push_back(VxUniCodepoint(static_cast<uint32_t>(buffer[i])));
	}
	return result;
}

// Writes through to the parent string, where the position is looked up again at this moment; an
// edit made since the reference was obtained can therefore move another character under it. The
// parent must still exist. The held copy `_ch` is not updated.
VxString::VxUniCodepointRef &VxString::VxUniCodepointRef::operator=(const VxUniCodepoint &ch)
{
	_parent.replace(static_cast<size_t>(_position), 1, ch);
	return *this;
}

// A negative `size` means the text ends at its NUL; an explicit size is taken as it is, so NUL
// bytes inside that range are kept. Null or size 0 gives the empty string.
VxString::VxString(const char *utf8, int size)
{
	if (utf8 == nullptr || size == 0)
	{
		return;
	}
	size_t length = 0;
	if (size < 0)
	{
		length = strlen(utf8);
		if (length > MAX_BYTES)
		{
			ASSERT(false, "String length (%zu) exceeds maximum support length: %d", length, INT_MAX);
			return;
		}
	}
	else
	{
		length = static_cast<size_t>(size);
	}
	repairUtf8(utf8, length, _utf8String);
}

VxString::VxString(size_t count, const VxUniCodepoint &ch)
{
	const std::string one = encode(ch);
	// Without an encoding there is nothing to repeat, so the result is empty whatever `count` is.
	if (one.empty())
	{
		return;
	}
	_utf8String.reserve(one.size() * count);
	for (size_t i = 0; i < count; ++i)
	{
		_utf8String += one;
	}
}

VxString &VxString::operator=(VxString &&other) noexcept
{
	if (this != &other)
	{
		_utf8String = std::move(other._utf8String);
	}
	return *this;
}

VxString VxString::fromUtf8(const char *utf8, int size)
{
	return VxString(utf8, size);
}

// Takes the length from the std::string, so embedded NULs survive. Text above MAX_BYTES is refused
// whole, not cut.
VxString VxString::fromUtf8(const std::string &utf8)
{
	if (utf8.size() > MAX_BYTES)
	{
		ASSERT(false, "String length (%zu) exceeds maximum support length: %d", utf8.size(), INT_MAX);
		return VxString();
	}
	VxString result;
	if (!utf8.empty())
	{
		repairUtf8(utf8.data(), utf8.size(), result._utf8String);
	}
	return result;
}

VxString VxString::fromCodepoint(const VxUniCodepoint &ch)
{
	VxString result;
	result._utf8String = encode(ch);
	return result;
}

VxString VxString::number(int value)
{
	return fromUtf8(std::to_string(value));
}
VxString VxString::number(unsigned int value)
{
	return fromUtf8(std::to_string(value));
}
VxString VxString::number(long value)
{
	return fromUtf8(std::to_string(value));
}
VxString VxString::number(unsigned long value)
{
	return fromUtf8(std::to_string(value));
}
VxString VxString::number(long long value)
{
	return fromUtf8(std::to_string(value));
}
VxString VxString::number(unsigned long long value)
{
	return fromUtf8(std::to_string(value));
}

VxString VxString::number(double value)
{
	// A full stop whatever the user's locale: format in the classic locale.
	char buffer[64];
	// uselocale changes only the calling thread, unlike setlocale. The previous locale has to be
	// back in place before `classic` is freed, or the thread would go on using a freed locale.
	locale_t classic = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
	locale_t previous = uselocale(classic);
	// Fifteen significant digits hide binary rounding noise: 0.1 prints as "0.1". Large values
	// switch to an exponent, so 1e20 prints as "1e+20".
	snprintf(buffer, sizeof(buffer), "%.15g", value);
	uselocale(previous);
	freelocale(classic);
	return fromUtf8(buffer);
}

// Decodes in a single pass; for visiting every character this is cheaper than operator[], which
// walks from the start on each call.
std::vector<uint32_t> VxString::toUtf32() const
{
	std::vector<uint32_t> result;
	for (auto it = _utf8String.cbegin(); it != _utf8String.cend();)
	{
		result.push_back(nextCodepoint(it, _utf8String.cend()));
	}
	return result;
}

int VxString::toInt(bool *ok, int base) const
{
	const char *begin = _utf8String.c_str();
	char *end = nullptr;
	errno = 0;
	const long value = strtol(begin, &end, base);
	// Text after the number is accepted: "12abc" gives 12 with `ok` true, while "abc" consumes
	// nothing and fails. The INT bounds matter where long is wider than int: "3000000000" parses
	// as a long but is reported as invalid and returns 0.
	const bool valid = end != begin && errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
	if (ok != nullptr)
	{
		*ok = valid;
	}
	return valid ? static_cast<int>(value) : 0;
}

int VxString::length() const
{
	size_t count = 0;
	for (auto it = _utf8String.cbegin(); it != _utf8String.cend();)
	{
		nextCodepoint(it, _utf8String.cend());
		++count;
	}
	if (count > static_cast<size_t>(INT_MAX))
	{
		ASSERT(false, "The length (in codepoints) of a VxString exceeds the max of the return type for length()");
		return INT_MAX;
	}
	return static_cast<int>(count);
}

// For "aéb", position 2 gives byte 3, because é takes two bytes. Position 9 stops at the end and
// gives 4, so callers may pass positions past the end.
size_t VxString::byteOffset(size_t position) const
{
	auto it = _utf8String.cbegin();
	for (size_t i = 0; i < position && it != _utf8String.cend(); ++i)
	{
		nextCodepoint(it, _utf8String.cend());
	}
	return static_cast<size_t>(it - _utf8String.cbegin());
}

VxString VxString::substr(size_t position, size_t length) const
{
	const size_t begin = byteOffset(position);
	auto it = _utf8String.cbegin() + static_cast<std::ptrdiff_t>(begin);
	for (size_t i = 0; i < length && it != _utf8String.cend(); ++i)
	{
		nextCodepoint(it, _utf8String.cend());
	}
	VxString result;
	// Both ends lie between characters, so the bytes are copied without another validation.
	result._utf8String.assign(_utf8String.cbegin() + static_cast<std::ptrdiff_t>(begin), it);
	return result;
}

VxString VxString::substr(size_t position) const
{
	VxString result;
	result._utf8String = _utf8String.substr(byteOffset(position));
	return result;
}

VxString::VxUniCodepointRef VxString::operator[](int position)
{
	const bool inRange = position >= 0 && position < length();
	if (!debugAssert(inRange, "Specified position is outside of the string"))
	{
		// Writing through this reference is a no-op: replace() ignores positions past the end.
		return VxUniCodepointRef(VxUniCodepoint::fromUTF32(0), *this, INT_MAX);
	}
	auto it = _utf8String.cbegin() + static_cast<std::ptrdiff_t>(byteOffset(static_cast<size_t>(position)));
	return VxUniCodepointRef(VxUniCodepoint::fromUTF32(nextCodepoint(it, _utf8String.cend())), *this, position);
}

VxString &VxString::append(const VxString &other)
{
	_utf8String += other._utf8String;
	return *this;
}

// Goes through the constructor so that raw bytes are repaired before they join text that is
// already valid.
VxString &VxString::append(const char *utf8)
{
	return append(VxString(utf8));
}

VxString VxString::operator+(const VxString &other) const
{
	VxString result(*this);
	result.append(other);
	return result;
}

VxString VxString::operator+(const char *utf8) const
{
	VxString result(*this);
	result.append(utf8);
	return result;
}

VxString &VxString::insert(size_t position, VxUniCodepoint ch)
{
	_utf8String.insert(byteOffset(position), encode(ch));
	return *this;
}

VxString &VxString::remove(size_t position, int length)
{
	if (length <= 0)
	{
		return *this;
	}
	const size_t begin = byteOffset(position);
	// A position past the end was clamped to the size, which leaves nothing to erase.
	if (begin >= _utf8String.size())
	{
		return *this;
	}
	auto it = _utf8String.cbegin() + static_cast<std::ptrdiff_t>(begin);
	for (int i = 0; i < length && it != _utf8String.cend(); ++i)
	{
		nextCodepoint(it, _utf8String.cend());
	}
	_utf8String.erase(begin, static_cast<size_t>(it - _utf8String.cbegin()) - begin);
	return *this;
}

VxString &VxString::remove(const VxString &sub)
{
	return replace(sub, VxString());
}

// Overwrites up to `n` characters with the same number of copies of `after`. Only characters that
// exist are replaced: on "abc", position 2 with n = 5 changes just the 'c'. The byte length may
// change, since old and new characters can differ in size.
VxString &VxString::replace(size_t position, int n, const VxUniCodepoint &after)
{
	if (n <= 0)
	{
		return *this;
	}
	const std::string encoded = encode(after);
	if (encoded.empty())
	{
		return *this;
	}
	const size_t begin = byteOffset(position);
	auto it = _utf8String.cbegin() + static_cast<std::ptrdiff_t>(begin);
	int count = 0;
	for (; count < n && it != _utf8String.cend(); ++count)
	{
		nextCodepoint(it, _utf8String.cend());
	}
	if (count == 0)
	{
		return *this;
	}
	std::string replacement;
	for (int i = 0; i < count; ++i)
	{
		replacement += encoded;
	}
	_utf8String.replace(begin, static_cast<size_t>(it - _utf8String.cbegin()) - begin, replacement);
	return *this;
}

VxString &VxString::replace(const VxString &before, const VxString &after)
{
	// An empty pattern is found at every position, so with an empty `after` the loop below would
	// never move on.
	if (before.isEmpty())
	{
		return *this;
	}
	size_t pos = 0;
	while ((pos = _utf8String.find(before._utf8String, pos)) != std::string::npos)
	{
		_utf8String.replace(pos, before._utf8String.size(), after._utf8String);
		// Steps over the inserted text, so replacing "a" by "aa" ends. For the same reason,
		// removing "ab" from "aabb" leaves "ab": the pair formed by the removal starts before
		// `pos`.
		pos += after._utf8String.size();
	}
	return *this;
}

VxString &VxString::replace(const VxUniCodepoint &before, const VxString &after)
{
	return replace(fromCodepoint(before), after);
}

void VxString::truncate(int position)
{
	if (position <= 0)
	{
		_utf8String.clear();
		return;
	}
	_utf8String.resize(byteOffset(static_cast<size_t>(position)));
}

// Counts characters, not bytes: "7" padded with '0' to 3 becomes "007". Text that is long enough
// stays unchanged.
VxString &VxString::leftPadToMinimumLength(const VxUniCodepoint &ch, size_t minimumLength)
{
	const size_t current = static_cast<size_t>(length());
	if (current < minimumLength)
	{
		_utf8String.insert(0, VxString(minimumLength - current, ch)._utf8String);
	}
	return *this;
}

VxString VxString::toLower() const
{
	std::string lower = _utf8String;
	for (char &c : lower)
	{
		// Only A to Z change. Every byte of a multi-byte character is 0x80 or above and falls
		// outside this range, so É stays as it is.
		if (c >= 'A' && c <= 'Z')
		{
			c = static_cast<char>(c - 'A' + 'a');
		}
	}
	return fromUtf8(lower);
}

VxString VxString::trimmed(const std::locale &locale) const
{
	// The locale is asked about ASCII bytes only; a byte of a longer character stops the trimming,
	// so no character is split.
	auto trimmable = [&](char c) { return static_cast<unsigned char>(c) < 0x80 && std::isspace(c, locale); };
	size_t begin = 0;
	size_t end = _utf8String.size();
	while (begin < end && trimmable(_utf8String[begin]))
	{
		++begin;
	}
	while (end > begin && trimmable(_utf8String[end - 1]))
	{
		--end;
	}
	return fromUtf8(_utf8String.substr(begin, end - begin));
}

VxString VxString::normalized(NormalizationForm) const
{
	if (isEmpty())
	{
		return VxString();
	}
	// Compatibility decomposition of the NUL-terminated bytes, stable; the buffer is ours to free.
	utf8proc_uint8_t *result = utf8proc_NFKD(reinterpret_cast<const utf8proc_uint8_t *>(_utf8String.c_str()));
	if (result == nullptr)
	{
		debug(LOG_ERROR, "Unicode normalization failed for string: '%s'", _utf8String.c_str());
		return VxString();
	}
	// Copies the result up to its NUL, so the buffer can be freed right after.
	VxString normalized(reinterpret_cast<const char *>(result), -1);
	free(result);
	return normalized;
}

// An empty delimiter yields one piece per character. With ",", the text "a,b," gives "a", "b" and
// an empty last piece, while an empty text gives no pieces at all.
std::vector<VxString> VxString::split(const VxString &delimiter) const
{
	const std::vector<uint32_t> delim = delimiter.toUtf32();
	std::vector<VxString> pieces;
	size_t match = 0;
	bool closedDelimiter = false;
	auto pieceStart = _utf8String.cbegin();
	auto delimStart = _utf8String.cbegin();
	for (auto it = _utf8String.cbegin(); it != _utf8String.cend();)
	{
		const auto before = it;
		const uint32_t cp = nextCodepoint(it, _utf8String.cend());
		if (!delim.empty())
		{
			if (cp == delim[match])
			{
				if (match == 0)
				{
					delimStart = before;
				}
				++match;
			}
			else
			{
				match = 0;
				closedDelimiter = false;
			}
		}
		else
		{
			delimStart = it;
		}
		if (match == delim.size())
		{
			VxString piece;
			// With an empty delimiter the piece runs through the character just read; otherwise it
			// stops where the delimiter began.
			piece._utf8String.assign(pieceStart, delim.empty() ? it : delimStart);
			pieces.push_back(std::move(piece));
			pieceStart = it;
			match = 0;
			closedDelimiter = true;
		}
	}
	if (pieceStart != _utf8String.cend())
	{
		VxString piece;
		piece._utf8String.assign(pieceStart, _utf8String.cend());
		pieces.push_back(std::move(piece));
	}
	else if (closedDelimiter && !delim.empty())
	{
		pieces.emplace_back();
	}
	return pieces;
}

int VxString::compare(const VxString &other) const
{
	if (*this < other)
	{
		return -1;
	}
	return other < *this ? 1 : 0;
}

// Compares bytes as signed values, so non-ASCII characters sort before ASCII here: "é" against "z"
// gives -1. The VxString overload follows std::string, which compares unsigned bytes and gives 1,
// so one sorted list must not mix the two. Null counts as "".
int VxString::compare(const char *other) const
{
	const char *c = other ? other : "";
	size_t i = 0;
	for (; i < _utf8String.size(); ++i)
	{
		if (c[i] == '\0')
		{
			return 1;
		}
		const auto a = static_cast<signed char>(_utf8String[i]);
		const auto b = static_cast<signed char>(c[i]);
		if (a != b)
		{
			return a > b ? 1 : -1;
		}
	}
	return c[i] != '\0' ? -1 : 0;
}

bool VxString::startsWith(const char *prefix) const
{
	const size_t n = prefix ? strlen(prefix) : 0;
	return _utf8String.compare(0, n, prefix ? prefix : "", n) == 0 && _utf8String.size() >= n;
}

bool VxString::endsWith(const VxString &suffix) const
{
	const std::string &s = suffix._utf8String;
	// The size test has to come first: for a longer suffix the subtraction would wrap and compare
	// would throw.
	return s.size() <= _utf8String.size() && _utf8String.compare(_utf8String.size() - s.size(), s.size(), s) == 0;
}

bool VxString::contains(const VxUniCodepoint &ch) const
{
	const std::string encoded = encode(ch);
	// Searching for an empty string always succeeds, so a code point without an encoding is ruled
	// out first.
	return !encoded.empty() && _utf8String.find(encoded) != std::string::npos;
}

std::string utf8Repaired(const char *data, size_t size, size_t maxBytes)
{
	std::string out;
	if (data == nullptr)
	{
		return out;
	}
	try
	{
		utf8::replace_invalid(data, data + size, std::back_inserter(out), static_cast<uint32_t>('?'));
	}
	catch (const std::exception &)
	{
		out.assign(size, '?');
	}
	if (out.size() > maxBytes)
	{
		size_t end = maxBytes;
		// With "aé" and maxBytes 2, out[2] is the second byte of é, so `end` steps back to 1, the
		// first byte of é, and "a" remains.
		while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80)
		{
			--end; // out[end] continues the character that starts before it
		}
		out.resize(end);
	}
	return out;
}
