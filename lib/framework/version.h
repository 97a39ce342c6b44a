// The build's identity: version number, names, channel, banner, build date and user agent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

struct ParsedVersion
{
	uint16_t major = 0;
	uint16_t minor = 0;
	uint16_t revision = 0;
	char suffix[16] = {};

	auto asTuple() const { return std::make_tuple(major, minor, revision); }
	bool operator<(const ParsedVersion &o) const { return asTuple() < o.asTuple(); }
	bool operator==(const ParsedVersion &o) const { return asTuple() == o.asTuple(); }
};

const char *vexmoorVersionNumber();
const char *getVersionNumberString();
const char *getApplicationName();
std::string getReleaseIdentifier();
// "preview" when the version number has a suffix, else "release".
const char *getReleaseChannel();
std::optional<ParsedVersion> parseVersionString(const std::string &text);
std::string getModsVersionFolder(const std::string &subFolder = std::string());
const char *getCompileDateString();
// Not re-entrant: every call rewrites one static buffer.
const char *getVersionBanner(bool translate);
std::string buildUserAgentString();
// The project's web address (the user agent's link; lobby requests name it as their referrer).
const char *getProjectWebAddress();

// Pure helpers behind the above, kept apart so they can be checked with any input.
std::optional<ParsedVersion> parseVersionStringImpl(const char *text);
std::string compileDateFromBuildText(const char *buildDate);
