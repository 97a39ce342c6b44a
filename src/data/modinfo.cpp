// Reading "mod-info.json" documents and checking a mod's supported version range.
#include "modinfo.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonfile.h"
#include "lib/framework/version.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace
{
// Turns mod-info JSON into typed structures and compares a mod's version range with the running
// game. Readers report bad input by throwing nlohmann exceptions, and loadCampaignModInfoFromFile
// turns these into a log line and an empty result, while direct callers of loadCampaignModInfo or
// the from_json functions must catch them. loadCampaignModInfo reads the common fields first,
// because the mod type decides whether campaign files are loaded as well. The from_json overloads
// are what the library calls for get<T>(), so each enum is read from its text name.
[[noreturn]] void throwTypeError(const std::string &message, const json &j)
{
	throw json::type_error::create(302, message, &j);
}

std::string quoted(const std::string &text)
{
	return "\"" + text + "\"";
}

// Required keys go through at(), which throws when the key is missing, and get<std::string>()
// throws on another type. Fields are written as they are read, so after a throw info may be partly
// filled and should be dropped.
void readCommon(const json &j, VXModInfo &info)
{
	if (!j.is_object())
	{
		throwTypeError(std::string("type must be an object, but is ") + j.type_name(), j);
	}
	info.name = j.at("name").get<std::string>();
	info.author = j.at("author").get<std::string>();
	info.type = j.at("type").get<VxModType>();
	info.description = VxJsonLocalizedString();
	from_json(j.at("description"), info.description);
	info.license = j.at("license").get<std::string>();
	// Optional fields are reset first, so an info object that is used again does not keep the
	// value of an earlier document.
	info.version.reset();
	if (j.contains("version"))
	{
		info.version = j.at("version").get<std::string>();
	}
	info.updatesUrl.reset();
	if (j.contains("updatesUrl"))
	{
		info.updatesUrl = j.at("updatesUrl").get<std::string>();
	}
	info.minVersionSupported = j.at("minVersionSupported").get<std::string>();
	info.maxVersionTested = j.at("maxVersionTested").get<std::string>();
}

bool readBool(const json &j, const char *key)
{
	// Only a JSON true or false passes; 0, 1 or "true" are refused with a message naming the type
	// found.
	const json &value = j.at(key);
	if (!value.is_boolean())
	{
		throwTypeError(std::string("type must be boolean, but is ") + value.type_name(), value);
	}
	return value.get<bool>();
}

// Custom options must bring their own type, displayName and description. For the others these keys
// are not read, and the members keep their defaults.
VxCampaignTweakOption readTweakOption(const json &j, bool custom)
{
	VxCampaignTweakOption option;
	option.id = j.at("id").get<std::string>();
	if (custom)
	{
		option.type = j.at("type").get<VxCampaignTweakOption::Type>();
	}
	option.defaultValue = readBool(j, "default");
	// When the key is absent, the default of the structure stands.
	if (j.contains("userEditable"))
	{
		option.userEditable = readBool(j, "userEditable");
	}
	if (custom)
	{
		from_json(j.at("displayName"), option.displayName);
		from_json(j.at("description"), option.description);
	}
	return option;
}

std::vector<VxCampaignTweakOption> readTweakOptions(const json &j, const char *key, bool custom)
{
	std::vector<VxCampaignTweakOption> options;
	// A missing key means no options, but a key that is present must hold an array; null is
	// refused as well.
	if (!j.contains(key))
	{
		return options;
	}
	const json &list = j.at(key);
	if (!list.is_array())
	{
		throwTypeError(std::string(key) + " type must be an array, but is " + list.type_name(), list);
	}
	for (const auto &element : list)
	{
		options.push_back(readTweakOption(element, custom));
	}
	return options;
}
} // namespace

// Names are compared exactly, including case, and a JSON number fails in get<std::string>() before
// any comparison.
void from_json(const json &j, VxModType &type)
{
	const std::string text = j.get<std::string>();
	if (text == "campaignBalanceMod")
	{
		type = VxModType::CampaignBalanceMod;
	}
	else if (text == "alternateCampaign")
	{
		type = VxModType::AlternateCampaign;
	}
	else
	{
		throwTypeError("type value is unknown: " + quoted(text), j);
	}
}

void from_json(const json &j, VXModInfo &info)
{
	readCommon(j, info);
}

ModCompatibility isVXModVersionCompatible(const std::string &minVersion, const std::string &maxVersion)
{
	std::optional<ParsedVersion> game = parseVersionString(getVersionNumberString());
	if (!game)
	{
		ASSERT(false, "No extractable latest tag?? - Please try re-downloading the latest official source bundle");
		// The comparisons below dereference game, so it has to hold a value even when the game's
		// own version cannot be parsed.
		game = ParsedVersion();
	}
	const auto minimum = parseVersionString(minVersion);
	// A minimum that cannot be parsed counts as not supported, while an unreadable maximum further
	// down only makes the mod untested.
	if (!minimum || *game < *minimum)
	{
		return ModCompatibility::NotSupported;
	}
	// Settled before the maximum is looked at, so a game exactly at the minimum is compatible
	// whatever the maximum says.
	if (*game == *minimum)
	{
		return ModCompatibility::Compatible;
	}
	const auto maximum = parseVersionString(maxVersion);
	if (!maximum)
	{
		return ModCompatibility::Untested;
	}
	// Both ends belong to the range. With minimum 4.2 and maximum 4.4, a game at 4.1 is not
	// supported, 4.4 is compatible and 4.5 is untested.
	return (*game < *maximum || *game == *maximum) ? ModCompatibility::Compatible : ModCompatibility::Untested;
}

ModCompatibility VXModInfo::getModCompatibility() const
{
	return isVXModVersionCompatible(minVersionSupported, maxVersionTested);
}

void from_json(const json &j, DIFFICULTY_LEVEL &level)
{
	// The position is cast to DIFFICULTY_LEVEL, so the order must follow that enum: "hard" at
	// index 3 becomes the level with value 3.
	static const char *const names[] = {"super easy", "easy", "normal", "hard", "insane"};
	const std::string text = j.get<std::string>();
	for (int i = 0; i < 5; ++i)
	{
		if (text == names[i])
		{
			level = static_cast<DIFFICULTY_LEVEL>(i);
			return;
		}
	}
	throwTypeError("difficultyLevel value is unknown: " + quoted(text), j);
}

void from_json(const json &j, VxCampaignUniverse &universe)
{
	const std::string text = j.get<std::string>();
	if (text == "vexmoor")
	{
		universe = VxCampaignUniverse::Vexmoor;
	}
	else if (text == "vexmoorextended")
	{
		universe = VxCampaignUniverse::VexmoorExtended;
	}
	else if (text == "unique")
	{
		universe = VxCampaignUniverse::Unique;
	}
	else
	{
		throwTypeError("universe value is unknown: " + quoted(text), j);
	}
}

void from_json(const json &j, VxCampaignTweakOption::Type &type)
{
	const std::string text = j.get<std::string>();
	if (text != "bool")
	{
		throwTypeError("type value is unknown: " + quoted(text), j);
	}
	type = VxCampaignTweakOption::Type::Bool;
}

VxCampaignModInfo loadCampaignModInfo(const json &j, const std::string &modRootPath)
{
	VxCampaignModInfo info;
	if (!j.is_object())
	{
		throwTypeError(std::string("type must be an object, but is ") + j.type_name(), j);
	}
	readCommon(j, info);
	// Only an alternate campaign needs "campaigns"; for a balance mod the key is not read at all.
	if (info.type == VxModType::AlternateCampaign)
	{
		const json &list = j.at("campaigns");
		if (!list.is_array())
		{
			throwTypeError(std::string("campaigns type must be an array, but is ") + list.type_name(), list);
		}
		for (const auto &element : list)
		{
			// This stands outside the try below, so an entry that is not a string rejects the
			// whole document, whereas a campaign file that is absent or invalid is logged and
			// skipped.
			const std::string name = element.get<std::string>();
			const std::string path = modRootPath + "/campaigns/" + name;
			const auto object = vxLoadJsonObjectFromFile(path, false);
			if (!object)
			{
				debug(LOG_ERROR, "Failed to find: campaigns/%s", name.c_str());
				continue;
			}
			try
			{
				// get<CAMPAIGN_FILE>() throws before push_back runs, so an invalid file adds
				// nothing to the list.
				info.campaigns.push_back(object->get<CAMPAIGN_FILE>());
			}
			catch (const std::exception &e)
			{
				debug(LOG_ERROR, "JSON document from %s is invalid: %s", path.c_str(), e.what());
			}
		}
		// Reached with an empty array as well as when each listed file was skipped; an alternate
		// campaign without a usable campaign is refused.
		if (info.campaigns.empty())
		{
			throw json::parse_error::create(302, 0, "\"campaigns\" must list one or more valid campaign JSON files",
			                                &list);
		}
	}
	const json &levels = j.at("difficultyLevels");
	if (levels.is_string())
	{
		if (levels.get<std::string>() != "default")
		{
			throwTypeError("difficultyLevels is a string, but is not " + quoted("default"), levels);
		}
		// "default" is stored as an empty set, the same result an empty array gives.
		info.difficultyLevels.clear();
	}
	else if (levels.is_array())
	{
		for (const auto &element : levels)
		{
			// An unknown level name throws and rejects the document; a name listed twice is kept
			// once.
			info.difficultyLevels.insert(element.get<DIFFICULTY_LEVEL>());
		}
	}
	else
	{
		throwTypeError(std::string("difficultyLevels is not an array or string, but is ") + levels.type_name(), levels);
	}
	info.universe = j.at("universe").get<VxCampaignUniverse>();
	info.camTweakOptions = readTweakOptions(j, "camTweakOptions", false);
	info.customTweakOptions = readTweakOptions(j, "customTweakOptions", true);
	return info;
}

// The empty result covers both a file that did not load and a document that was refused; only the
// second is logged here.
std::optional<VxCampaignModInfo> loadCampaignModInfoFromFile(const std::string &path, const std::string &modRootPath)
{
	const auto object = vxLoadJsonObjectFromFile(path, false);
	if (!object)
	{
		return std::nullopt;
	}
	try
	{
		return loadCampaignModInfo(*object, modRootPath);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "JSON document from %s is invalid: %s", path.c_str(), e.what());
		return std::nullopt;
	}
}
