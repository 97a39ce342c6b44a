// Version texts and the build date; the version number and the project address are build settings.
#include "lib/framework/version.h"

#include <libintl.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <tuple>

#ifndef VX_VERSION_NUMBER
// A number supplied by the build takes precedence, since this default applies only when the macro
// is not yet defined.
#define VX_VERSION_NUMBER "4.7.0"
#endif
#ifndef VX_PROJECT_URL
#define VX_PROJECT_URL "https://vexmoor.invalid"
#endif

const char *vexmoorVersionNumber()
{
	return VX_VERSION_NUMBER;
}

const char *getVersionNumberString()
{
	return vexmoorVersionNumber();
}

const char *getApplicationName()
{
	return "Vexmoor";
}

std::string getReleaseIdentifier()
{
	return std::string("vexmoor@") + vexmoorVersionNumber();
}

const char *getReleaseChannel()
{
	const auto parsed = parseVersionString(vexmoorVersionNumber());
	// "4.7.0" gives "release" and "4.7.0-beta1" gives "preview"; a number that does not parse also
	// counts as "release".
	return (parsed && parsed->suffix[0] != '\0') ? "preview" : "release";
}

std::optional<ParsedVersion> parseVersionString(const std::string &text)
{
	return parseVersionStringImpl(text.c_str());
}

std::optional<ParsedVersion> parseVersionStringImpl(const char *text)
{
	// Null reads as empty text, so the first extraction fails and the result is empty. A number
	// above 65535 fails in the same way.
	std::istringstream in(text ? text : "");
	if (in.peek() == 'v')
	{
		in.get();
	}
	if (in.peek() == '/')
	{
		in.get();
	}
	ParsedVersion result;
	if (!(in >> result.major))
	{
		return std::nullopt;
	}
	// Whatever single character follows the number is skipped unchecked, so "4_7_0" parses like
	// "4.7.0".
	in.ignore(1);
	if (!(in >> result.minor))
	{
		return std::nullopt;
	}
	in.ignore(1);
	if (!(in >> result.revision))
	{
		return std::nullopt;
	}
	if (in.peek() == std::char_traits<char>::eof())
	{
		return result;
	}
	// The hyphen is optional and not stored: "4.7.0-beta1" and "4.7.0beta1" both give the suffix
	// "beta1".
	if (in.peek() == '-')
	{
		in.get();
	}
	// The suffix must end the text within 15 characters, 16 with the terminator.
	in.width(sizeof(result.suffix));
	in >> result.suffix;
	// Extraction stops at white space, so "4.7.0 beta 2" leaves "2" unread and is refused.
	if (!in.eof())
	{
		return std::nullopt;
	}
	return result;
}

std::string getModsVersionFolder(const std::string &subFolder)
{
	// With version 4.7.0, "maps" gives "mods/4.7.0/maps" and an empty subfolder gives
	// "mods/4.7.0", without a trailing slash.
	std::string folder = std::string("mods/") + vexmoorVersionNumber();
	if (!subFolder.empty())
	{
		folder += "/" + subFolder;
	}
	return folder;
}

std::string compileDateFromBuildText(const char *buildDate)
{
	static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
	                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	std::istringstream in(buildDate ? buildDate : "");
	std::string monthWord;
	int day = 0;
	int year = 0;
	in >> monthWord >> day >> year;
	// Stays 0 when no month name matches exactly. "Mar  5" gives month 03 and day 05, as
	// extraction skips the padding space.
	int month = 0;
	for (int i = 0; i < 12; ++i)
	{
		if (monthWord == months[i])
		{
			month = i + 1;
		}
	}
	char text[32];
	snprintf(text, sizeof(text), "%04d-%02d-%02d", year, month, day);
	return text;
}

const char *getCompileDateString()
{
	static std::string date;
	// Built on the first call and unchanged afterwards, so the returned pointer stays valid for
	// later callers.
	if (date.empty())
	{
		date = compileDateFromBuildText(__DATE__);
	}
	return date.c_str();
}

const char *getVersionBanner(bool translate)
{
	static char banner[256];
	const char *format = "Version: %s,%s Built: %s%s";
	if (translate)
	{
		// Arguments are matched by position: a translation must keep four %s in an order that
		// suits them.
		format = gettext(format);
	}
	snprintf(banner, sizeof(banner), format, vexmoorVersionNumber(), "", getCompileDateString(), "");
	return banner;
}

const char *getProjectWebAddress()
{
	return VX_PROJECT_URL;
}

std::string buildUserAgentString()
{
	return std::string("Vexmoor/") + vexmoorVersionNumber() + " (+" + VX_PROJECT_URL + ")";
}
