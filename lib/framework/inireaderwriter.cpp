// Parsing goes through inih (built with ';'/'#' whole-line comments only, no multi-line values and the
// UTF-8 byte-order mark skipped); lines longer than 1023 bytes continue as lines of their own.
#include "lib/framework/inireaderwriter.h"

#include <algorithm>
#include <cstring>

#include <vxinih/ini.h>

namespace
{
constexpr size_t MaxLine = 1023;

unsigned char foldAscii(unsigned char c)
{
	return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

struct TextReader
{
	const char *pos;
	size_t left;
};

// Hands inih at most MaxLine bytes per call, up to and including a line feed. The limit stays below
// inih's own buffer, so it never discards the rest of a long line: the rest arrives as the next line.
char *readLine(char *line, int num, void *stream)
{
	TextReader &r = *static_cast<TextReader *>(stream);
	if (r.left == 0 || *r.pos == '\0' || num < 3)
	{
		return nullptr;
	}
	const size_t limit = std::min(MaxLine, static_cast<size_t>(num) - 2);
	size_t n = 0;
	while (n < limit && n < r.left && r.pos[n] != '\0')
	{
		line[n] = r.pos[n];
		if (r.pos[n++] == '\n')
		{
			break;
		}
	}
	line[n] = '\0';
	r.pos += n;
	r.left -= n;
	return line;
}

// A line break inside a value would split it into new lines (and keys) when read back.
std::string oneLine(const std::string &value)
{
	std::string out = value;
	std::replace_if(
	    out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
	return out;
}
} // namespace

bool INIReaderWriter::CaseInsensitiveLess::operator()(const std::string &a, const std::string &b) const
{
	const size_t n = std::min(a.size(), b.size());
	for (size_t i = 0; i < n; ++i)
	{
		const unsigned char ca = foldAscii(static_cast<unsigned char>(a[i]));
		const unsigned char cb = foldAscii(static_cast<unsigned char>(b[i]));
		if (ca != cb)
		{
			return ca < cb;
		}
	}
	return a.size() < b.size();
}

bool INIReaderWriter::IniSection::HasValue(const std::string &key) const
{
	return values.count(key) != 0;
}

std::string INIReaderWriter::IniSection::Get(const std::string &key, const std::string &defaultValue) const
{
	auto it = values.find(key);
	return it != values.end() ? it->second : defaultValue;
}

void INIReaderWriter::IniSection::SetString(const std::string &key, const std::string &value)
{
	values[key] = value;
}

void INIReaderWriter::IniSection::dumpTo(std::string &output, const char *lineEnding) const
{
	for (const auto &[key, value] : values)
	{
		output += oneLine(key);
		output += '=';
		output += oneLine(value);
		output += lineEnding;
	}
}

INIReaderWriter::INIReaderWriter(const char *data, unsigned long size)
{
	const std::string text(data != nullptr ? data : "", data != nullptr ? size : 0);
	TextReader reader{text.data(), text.size()};
	parseError = ini_parse_stream(readLine, &reader, ValueHandler, this);
	loadedFromData = true;
}

INIReaderWriter::IniSection &INIReaderWriter::GetSection(const std::string &name)
{
	return sections[name];
}

std::string INIReaderWriter::dump() const
{
	std::string out;
	out.reserve(2048);
	for (const auto &[name, section] : sections)
	{
		out += '[';
		out += oneLine(name);
		out += "]\n";
		section.dumpTo(out, "\n");
	}
	return out;
}

int INIReaderWriter::ValueHandler(void *user, const char *section, const char *name, const char *value)
{
	if (name == nullptr)
	{
		return 1;
	}
	INIReaderWriter &doc = *static_cast<INIReaderWriter *>(user);
	doc.GetSection(section != nullptr ? section : "").SetString(name, value != nullptr ? value : "");
	return 1;
}
