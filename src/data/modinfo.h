// What a mod says about itself in "mod-info.json", the version range it supports, and the
// campaign mods' extension of that document.
#pragma once

#include "lib/framework/localizedstring.h"
#include "src/droid/difficultylevel.h"
#include "src/mission/campaignfile.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// Describes a mod as data: a record common to mods, a campaign record that extends it, and the
// enums both draw on. The from_json overloads let nlohmann::json fill the enums and the common
// record, while the two load functions give back a whole campaign record. The supported version
// range stays as two strings and is judged on request, with a ModCompatibility as the answer.
enum class VxModType
{
	CampaignBalanceMod = 0,
	AlternateCampaign = 1,
};

enum class ModCompatibility
{
	NotSupported = 0,
	Compatible = 1,
	Untested = 2,
};

struct VXModInfo
{
	std::string name;
	std::string author;
	VxJsonLocalizedString description;
	VxModType type = VxModType::CampaignBalanceMod;
	std::string license;
	// An optional keeps "not given" apart from an empty string.
	std::optional<std::string> version;
	std::optional<std::string> updatesUrl;
	std::string minVersionSupported;
	std::string maxVersionTested;
	std::string modFileName;
	std::string modRealPath;
	std::vector<unsigned char> bannerImage;

	ModCompatibility getModCompatibility() const;
};

void from_json(const nlohmann::json &j, VxModType &type);
void from_json(const nlohmann::json &j, VXModInfo &info);
// Whether the game's version lies in [minVersion, maxVersion] as the compatibility rules read them.
ModCompatibility isVXModVersionCompatible(const std::string &minVersion, const std::string &maxVersion);

enum class VxCampaignUniverse
{
	Vexmoor = 0,
	VexmoorExtended = 1,
	Unique = 2,
};

struct VxCampaignTweakOption
{
	enum class Type
	{
		Bool = 0,
	};
	std::string id;
	Type type = Type::Bool;
	bool defaultValue = false;
	bool userEditable = true;
	VxJsonLocalizedString displayName;
	VxJsonLocalizedString description;
};

struct VxCampaignModInfo : public VXModInfo
{
	std::vector<CAMPAIGN_FILE> campaigns;
	std::unordered_set<DIFFICULTY_LEVEL> difficultyLevels; // empty: every level
	std::vector<VxCampaignTweakOption> camTweakOptions;
	std::vector<VxCampaignTweakOption> customTweakOptions;
	VxCampaignUniverse universe = VxCampaignUniverse::VexmoorExtended;
};

// nlohmann::json finds these overloads by argument type. Where none is visible it converts an enum
// from a plain number instead, so they must be declared wherever such a value is read.
void from_json(const nlohmann::json &j, DIFFICULTY_LEVEL &level);
void from_json(const nlohmann::json &j, VxCampaignUniverse &universe);
void from_json(const nlohmann::json &j, VxCampaignTweakOption::Type &type);

VxCampaignModInfo loadCampaignModInfo(const nlohmann::json &j, const std::string &modRootPath);
// An empty optional reports failure here; the overload above has no such result.
std::optional<VxCampaignModInfo> loadCampaignModInfoFromFile(const std::string &path, const std::string &modRootPath);
