// Continuation bytes are not checked: callers pass text the system delivered as UTF-8.
#include "lib/framework/utf8decode.h"

#include "lib/framework/debug.h"

#include <cstdlib>

uint32_t UTF8DecodeChar(const char *str, const char **end)
{
	const uint8_t *p = reinterpret_cast<const uint8_t *>(str);
	const uint8_t b = p[0];
	uint32_t cp;
	size_t len;
	if (b < 0x80)
	{
		cp = b, len = 1;
	}
	else if (b >= 0xC0 && b < 0xE0)
	{
		cp = ((b & 0x1Fu) << 6) | (p[1] & 0x3Fu), len = 2;
	}
	else if (b >= 0xE0 && b < 0xF0)
	{
		cp = ((b & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu), len = 3;
	}
	else if (b >= 0xF0 && b < 0xF8)
	{
		cp = ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu), len = 4;
	}
	else
	{
		ASSERT(false, "this UTF-8 character is too large (> 21bits) for this UTF-8 decoder and too large to be a "
		              "valid Unicode codepoint");
		*end = str;
		return 0;
	}
	*end = str + len;
	return cp;
}

namespace
{
// One step of the walk, safe on ill-formed text: an invalid lead byte or a sequence cut short by the
// terminating zero is skipped one byte at a time and gives no code point.
bool nextCodePoint(const char *&pos, uint32_t &cp)
{
	const uint8_t b = uint8_t(*pos);
	const size_t len = b < 0x80                  ? 1
	                   : (b >= 0xC0 && b < 0xE0) ? 2
	                   : (b >= 0xE0 && b < 0xF0) ? 3
	                   : (b >= 0xF0 && b < 0xF8) ? 4
	                                             : 0;
	if (len == 0)
	{
		++pos;
		return false;
	}
	for (size_t i = 1; i < len; ++i)
	{
		if (pos[i] == '\0')
		{
			pos += i;
			return false;
		}
	}
	cp = UTF8DecodeChar(pos, &pos);
	return true;
}
} // namespace

uint32_t *UTF8toUTF32(const char *str, size_t *size)
{
	size_t count = 0;
	uint32_t cp = 0;
	for (const char *p = str; *p != '\0';)
	{
		count += nextCodePoint(p, cp) ? 1 : 0;
	}
	uint32_t *out = static_cast<uint32_t *>(std::malloc((count + 1) * sizeof(uint32_t)));
	if (out == nullptr)
	{
		debug(LOG_ERROR, "Out of memory");
		return nullptr;
	}
	size_t i = 0;
	for (const char *p = str; *p != '\0';)
	{
		if (nextCodePoint(p, cp))
		{
			out[i++] = cp;
		}
	}
	out[count] = 0;
	if (size != nullptr)
	{
		*size = (count + 1) * sizeof(uint32_t);
	}
	return out;
}

void UTF8CutToBytes(std::string &text, size_t maxBytes)
{
	if (text.size() <= maxBytes)
		return;
	// The first byte dropped is a continuation byte while the cut falls inside a character; a character has at most
	// three of them, so ill-formed text never loses more than three further bytes.
	size_t cut = maxBytes;
	for (int back = 0; back < 3 && cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80; ++back)
		--cut;
	if ((uint8_t(text[cut]) & 0xC0) == 0x80)
		cut = maxBytes; // not a character boundary anywhere near: ill-formed text is cut where asked
	text.resize(cut);
}
