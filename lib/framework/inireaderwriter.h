// An in-memory INI document: sections of key/value byte strings, parsed from text and written back.
// Section and key names match regardless of the case of ASCII letters.
#pragma once

#include <map>
#include <string>

class INIReaderWriter
{
public:
	// ASCII letters fold to lower case; no other byte is folded.
	struct CaseInsensitiveLess
	{
		bool operator()(const std::string &a, const std::string &b) const;
	};

	class IniSection
	{
	public:
		bool HasValue(const std::string &key) const;
		std::string Get(const std::string &key, const std::string &defaultValue) const;
		void SetString(const std::string &key, const std::string &value);
		void dumpTo(std::string &output, const char *lineEnding) const;

	private:
		std::map<std::string, std::string, CaseInsensitiveLess> values;
	};

	INIReaderWriter() = default;
	INIReaderWriter(const char *data, unsigned long size);

	// 0, or the number of the first line that failed to parse.
	int ParseError() const { return parseError; }
	bool LoadedFromData() const { return loadedFromData; }
	IniSection &GetSection(const std::string &name);
	std::string dump() const;

	static int ValueHandler(void *user, const char *section, const char *name, const char *value);

private:
	int parseError = 0;
	bool loadedFromData = false;
	std::map<std::string, IniSection, CaseInsensitiveLess> sections;
};
