/*
 * Feeds JSON documents to the mod info readers and checks the parsed fields, the version verdict
 * and the text of each error. Most tests start from baseDocument, a complete document that loads
 * as it is, and change one key, so a failure points at that key. The last test reads real files
 * through a mounted folder, because campaign lists refer to further files.
 */
#include "datatest.h"
#include "src/data/modinfo.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

using namespace datatest;
using nlohmann::json;

namespace
{
// Has every key a balance mod needs. Its minimum version has to match the version the tests run
// with, or the compatibility check on the common document changes its result.
json baseDocument(const char *type = "campaignBalanceMod")
{
	return json{{"name", "Mod"},          {"author", "Me"},
	            {"type", type},           {"description", "Text"},
	            {"license", "CC0"},       {"minVersionSupported", "4.7.0"},
	            {"maxVersionTested", ""}, {"difficultyLevels", "default"},
	            {"universe", "unique"}};
}

// Gives the exception's text, or an empty string when the load succeeds. A document that loads by
// mistake therefore fails the callers' search for a message.
std::string errorOf(const json &j)
{
	try
	{
		loadCampaignModInfo(j, "root");
	}
	catch (const std::exception &e)
	{
		return e.what();
	}
	return "";
}

TEST(ModInfoTest, VersionRangeAgainstTheGameVersion)
{
	struct Case
	{
		const char *minimum;
		const char *maximum;
		ModCompatibility expected;
	};
	// The rows take the game to be 4.7.0. A minimum above it is not supported, and a maximum below
	// it means untested: 4.5.0 to 4.6.9 ends before 4.7.0. With an empty maximum only the minimum
	// of 4.7.0 itself counts as tested. A minimum of two parts, or one with a 15 letter suffix, is
	// not supported even though its numbers lie below 4.7.0, while a leading v, a short suffix, a
	// fourth part and underscores are accepted.
	const Case cases[] = {
	    {"4.7.0", "", ModCompatibility::Compatible},
	    {"4.6.0", "", ModCompatibility::Untested},
	    {"4.6.0", "4.7.0", ModCompatibility::Compatible},
	    {"4.5.0", "4.6.9", ModCompatibility::Untested},
	    {"4.8.0", "5.0.0", ModCompatibility::NotSupported},
	    {"4.6", "5.0.0", ModCompatibility::NotSupported},
	    {"4.6.0-abcdefghijklmno", "5.0.0", ModCompatibility::NotSupported},
	    {"4.6.0.1", "4.6.5", ModCompatibility::Untested},
	    {"v4.6.0-beta1", "4.7.0-rc1", ModCompatibility::Compatible},
	    {"4_7_0", "", ModCompatibility::Compatible},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(std::string(c.minimum) + " .. " + c.maximum);
		EXPECT_EQ(isVXModVersionCompatible(c.minimum, c.maximum), c.expected);
	}
}

TEST(ModInfoTest, ReadsTheCommonDocument)
{
	// This type needs a campaigns key in loadCampaignModInfo, but the conversion used here reads
	// only the common part and does without it.
	json j = baseDocument("alternateCampaign");
	// A description may be a plain string, as in baseDocument, or an object of texts by language.
	j["description"] = json{{"en", "Hello"}, {"de", "Hallo"}};
	VXModInfo info = j.get<VXModInfo>();
	EXPECT_EQ(info.type, VxModType::AlternateCampaign);
	EXPECT_STREQ(info.description.getLocalizedString(), "Hello");
	EXPECT_FALSE(info.version.has_value());
	EXPECT_EQ(info.getModCompatibility(), ModCompatibility::Compatible);
}

TEST(ModInfoTest, CampaignDocumentErrorsNameTheirCause)
{
	struct Case
	{
		const char *key;
		json value;
		const char *message;
	};
	// The messages about a plain type mismatch, such as a number for a string, are worded by
	// nlohmann json and depend on that library; those naming an unknown value come from the
	// loader. Values are matched by exact case, so Default and CampaignBalanceMod are refused.
	const Case cases[] = {
	    {"version", 3, "type must be string, but is number"},
	    {"type", "CampaignBalanceMod", "type value is unknown: \"CampaignBalanceMod\""},
	    {"difficultyLevels", "Default", "difficultyLevels is a string, but is not \"default\""},
	    {"difficultyLevels", 3, "difficultyLevels is not an array or string, but is number"},
	    {"difficultyLevels", json::array({"easy", "hardest"}), "difficultyLevel value is unknown: \"hardest\""},
	    {"universe", "other", "universe value is unknown: \"other\""},
	    {"camTweakOptions", json::array({{{"id", "x"}, {"default", true}, {"userEditable", 0}}}),
	     "type must be boolean, but is number"},
	    {"customTweakOptions", json::array({{{"id", "x"}, {"type", "int"}, {"default", true}}}),
	     "type value is unknown: \"int\""},
	    {"camTweakOptions", json::object(), "camTweakOptions type must be an array, but is object"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.message);
		json j = baseDocument();
		// Replaces the key, or adds it where the base document has none, as with version.
		j[c.key] = c.value;
		EXPECT_NE(errorOf(j).find(c.message), std::string::npos) << errorOf(j);
	}
	json noUniverse = baseDocument();
	noUniverse.erase("universe");
	EXPECT_NE(errorOf(noUniverse).find("key 'universe' not found"), std::string::npos);
	EXPECT_NE(errorOf(json::array()).find("type must be an object, but is array"), std::string::npos);
	// The list of campaigns is required for this type only; the balance mod of the base document
	// loads without it.
	EXPECT_NE(errorOf(baseDocument("alternateCampaign")).find("key 'campaigns' not found"), std::string::npos);
}

TEST(ModInfoTest, CampaignDocumentReadsLevelsAndOptions)
{
	json j = baseDocument();
	// The repeated level falls together in the set, leaving two entries.
	j["difficultyLevels"] = json::array({"easy", "easy", "hard"});
	// The outer braces hold the array's elements, the middle ones make one option object and the
	// inner ones are its pairs. userEditable is left out on purpose: it then reads as true.
	j["camTweakOptions"] = json::array({{{"id", "fast"}, {"default", false}}});
	const VxCampaignModInfo info = loadCampaignModInfo(j, "root");
	EXPECT_EQ(info.difficultyLevels, (std::unordered_set<DIFFICULTY_LEVEL>{DL_EASY, DL_HARD}));
	EXPECT_EQ(info.universe, VxCampaignUniverse::Unique);
	ASSERT_EQ(info.camTweakOptions.size(), 1u);
	EXPECT_TRUE(info.camTweakOptions[0].userEditable);
	// An empty array is valid and gives an empty set, not an error.
	j["difficultyLevels"] = json::array();
	EXPECT_TRUE(loadCampaignModInfo(j, "root").difficultyLevels.empty());
}

// GoogleTest wants one fixture class per suite, so the tests that need files cannot join the plain
// ModInfoTest suite.
class CampaignModFileTest : public datatest::VfsTest
{
};

TEST_F(CampaignModFileTest, MissingCampaignFilesCostOnlyThemselves)
{
	const auto mod = root / "mod";
	json j = baseDocument("alternateCampaign");
	j["campaigns"] = json::array({"one.json", "gone.json"});
	writeFile(mod / "mod-info.json", j.dump());
	writeFile(mod / "campaigns/one.json", R"({"name":"One","level":"CAM_1"})");
	// The mount point is also the second argument of the loader, which looks for
	// campaigns/one.json below it.
	ASSERT_NE(PHYSFS_mount(mod.c_str(), "VXTempProcessCamMod", 1), 0);
	{
		// The scope ends this capture before the second load starts its own, so each log check
		// sees one load.
		LogCapture log;
		const auto info = loadCampaignModInfoFromFile("VXTempProcessCamMod/mod-info.json", "VXTempProcessCamMod");
		ASSERT_TRUE(info.has_value());
		ASSERT_EQ(info->campaigns.size(), 1u);
		EXPECT_EQ(info->campaigns[0].level, "CAM_1");
		EXPECT_TRUE(log.contains(LOG_ERROR, "Failed to find: campaigns/gone.json"));
	}
	j["campaigns"] = json::array({"gone.json"});
	// The mod is mounted as a folder, so the rewritten file is read without mounting again. With
	// its only campaign gone, the whole mod is refused instead of loading with an empty list.
	writeFile(mod / "mod-info.json", j.dump());
	LogCapture log;
	EXPECT_FALSE(loadCampaignModInfoFromFile("VXTempProcessCamMod/mod-info.json", "VXTempProcessCamMod").has_value());
	EXPECT_TRUE(log.contains(LOG_ERROR, "must list one or more valid campaign JSON files"));
}
} // namespace
