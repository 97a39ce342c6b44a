// Sync log lines of objects written without printf, for the record types whose text the desync files show.
#pragma once

#include "lib/netplay/syncdebug.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

// Builds one sync line without printf: an object's line is written several times per object and tick. Each piece is
// written whole while the line is not yet past its limit; finish() cuts it to the limit.
class SyncLineWriter
{
public:
	template <size_t N> void text(const char (&s)[N])
	{
		static_assert(N - 1 <= SLACK);
		if (used <= SYNC_LINE_MAX)
		{
			std::memcpy(buffer + used, s, N - 1);
			used += N - 1;
		}
	}
	void ch(char c)
	{
		if (used <= SYNC_LINE_MAX)
		{
			buffer[used++] = c;
		}
	}
	void num(int64_t value)
	{
		if (used <= SYNC_LINE_MAX)
		{
			used = size_t(std::to_chars(buffer + used, std::end(buffer), value).ptr - buffer);
		}
	}
	void hex(uint32_t value)
	{
		if (used <= SYNC_LINE_MAX)
		{
			char *const start = buffer + used;
			char *const end = std::to_chars(start, std::end(buffer), value, 16).ptr;
			for (char *p = start; p < end; ++p)
			{
				*p = *p >= 'a' ? char(*p - 'a' + 'A') : *p;
			}
			used = size_t(end - buffer);
		}
	}
	void pair(int64_t a, int64_t b)
	{
		ch('(');
		num(a);
		ch(',');
		num(b);
		ch(')');
	}
	void triple(int64_t a, int64_t b, int64_t c)
	{
		ch('(');
		num(a);
		ch(',');
		num(b);
		ch(',');
		num(c);
		ch(')');
	}
	// What every object's line starts with: "<mark> <kind><id> = p<player>;pos(<x>,<y>,<z>)".
	template <size_t N>
	void objectStart(int32_t mark, const char (&kind)[N], int64_t id, int64_t player, const int32_t (&pos)[3])
	{
		ch(char(mark));
		ch(' ');
		text(kind);
		num(id);
		text(" = p");
		num(player);
		text(";pos");
		triple(pos[0], pos[1], pos[2]);
	}
	const char *finish()
	{
		buffer[std::min(used, SYNC_LINE_MAX)] = '\0';
		return buffer;
	}
	// The finished line copied to text with its zero byte, as a record type writes it; returns its length.
	size_t finishInto(char *text)
	{
		const char *line = finish();
		const size_t length = std::strlen(line);
		std::memcpy(text, line, length + 1);
		return length;
	}

private:
	static constexpr size_t SLACK = 24; // the longest piece: a 64-bit number or a field name
	char buffer[SYNC_LINE_MAX + 1 + SLACK];
	size_t used = 0;
};
