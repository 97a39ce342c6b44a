#include "ruleset_fixture.h"

#include "src/objects/objexternal.h"
#include "src/stats/ruleset.h"
#include "src/stats/research.h"
#include "src/stats/userdesigns.h"
#include "tests/framework/log_capture.h"
#include "tests/src/data/datatest.h"

#include <filesystem>
#include <fstream>
#include <physfs.h>

namespace
{
class UserDesignsTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		// The path of the designs follows the tag of the last ruleset read; these tests' ruleset has none.
		datatest::writeFile(writeDir / "ruleset.json", "{}");
		ASSERT_TRUE(loadRulesetJson());
		loadTestRuleset();
		researchInitVars();
		freeAllTemplates();
		seat = selectedPlayer;
		selectedPlayer = 0;
	}
	void TearDown() override
	{
		freeAllTemplates();
		releaseComponentStats();
		selectedPlayer = seat; // a test here takes a watching seat
		VfsTest::TearDown();
	}
	uint32_t seat = 0;
	void writeDesigns(const std::string &text) { datatest::writeFile(writeDir / "userdata/templates.json", text); }
	size_t templateCount()
	{
		size_t n = 0;
		enumerateTemplates(0,
		                   [&](DROID_TEMPLATE *)
		                   {
			                   ++n;
			                   return true;
		                   });
		return n;
	}
};

TEST_F(UserDesignsTest, EmptyTagGivesDoubleSlashAndVersionZeroAddsNothing)
{
	EXPECT_EQ(userDesignsPath(), "userdata//templates.json");
	writeDesigns(
	    R"({"version": 0, "templates": [{"name":"Tank","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]}]})");
	EXPECT_TRUE(initTemplates());
	EXPECT_EQ(templateCount(), 0u);
	selectedPlayer = 11;
	EXPECT_FALSE(initTemplates());
	EXPECT_FALSE(storeTemplates());
}

TEST_F(UserDesignsTest, LoadsValidDesignsSkipsBadOnesAndWritesKeptOnesBack)
{
	writeDesigns(R"({"version": 1, "templates": [
		{"name":"Tank","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]},
		{"name":"Ghost","type":"WEAPON","body":"NoSuchBody","propulsion":"Wheels"},
		{"name":"Bare","type":"WEAPON","body":"ZNULLBODY","propulsion":"Wheels"}]})");
	datatest::LogCapture log;
	EXPECT_TRUE(initTemplates());
	EXPECT_TRUE(log.contains(LOG_ERROR, "Stored template \"Ghost\" contains an unknown component."));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Invalid template \"Bare\" from stored templates"));
	ASSERT_EQ(templateCount(), 1u);
	ASSERT_EQ(localTemplates.size(), 1u);
	EXPECT_TRUE(localTemplates.front().stored);

	// The same design again is not added twice.
	EXPECT_TRUE(initTemplates());
	EXPECT_EQ(templateCount(), 1u);

	writeDesigns("{}");
	EXPECT_TRUE(storeTemplates());
	std::ifstream in(writeDir / "userdata/templates.json");
	const auto written = nlohmann::json::parse(in);
	EXPECT_EQ(written["version"], 1);
	ASSERT_EQ(written["templates"].size(), 1u);
	EXPECT_EQ(written["templates"][0]["name"], "Tank");
	EXPECT_FALSE(written["templates"][0].contains("multiPlayerID"));
}
TEST_F(UserDesignsTest, StoringIntoAFreshConfigurationFolderCreatesTheUserDataFolder)
{
	ASSERT_FALSE(std::filesystem::exists(writeDir / "userdata"));
	EXPECT_TRUE(storeTemplates());
	std::ifstream in(writeDir / "userdata/templates.json");
	ASSERT_TRUE(in.good());
	EXPECT_EQ(nlohmann::json::parse(in)["version"], 1);
}
} // namespace

// The tag names a folder of the write directory: only lower-case letters pass, after cutting it to 39 characters.
TEST_F(UserDesignsTest, TheRulesetTagTakesOnlyLowerCaseLetters)
{
	const struct
	{
		const char *file;
		std::string tag;
	} cases[] = {
	    {R"({"tag": "mp"})", "mp"},
	    {R"({"tag": "Mp"})", ""},
	    {R"({"tag": "m-p"})", ""},
	    {R"({"tag": "../x"})", ""},
	    {"{}", ""},
	    {R"({"tag": "abcdefghijabcdefghijabcdefghijabcdefghijabcde"})", "abcdefghijabcdefghijabcdefghijabcdefghi"},
	    // A tag that is not text is read as text the lenient way: no "null" folder, no object's dump.
	    {R"({"tag": null})", ""},
	    {R"({"tag": {"a": "b"}})", ""},
	    {R"({"tag": true})", "true"},
	    {R"({"tag": 12})", ""},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.file);
		datatest::writeFile(writeDir / "ruleset.json", c.file);
		EXPECT_TRUE(loadRulesetJson());
		EXPECT_EQ(rulesetUserdataTag(), c.tag);
	}

	// A file that does not parse says so as a document and ends with an empty tag; a missing one says it is missing.
	LogCapture log;
	datatest::writeFile(writeDir / "ruleset.json", R"({"tag": "mp")");
	EXPECT_TRUE(loadRulesetJson());
	EXPECT_EQ(rulesetUserdataTag(), "");
	EXPECT_TRUE(log.contains("JSON document from ruleset.json is invalid: "));
	EXPECT_TRUE(log.contains("ruleset tag not found in ruleset.json!"));
	EXPECT_FALSE(log.contains("not found! User generated data will not work."));
	std::filesystem::remove(writeDir / "ruleset.json");
	EXPECT_FALSE(loadRulesetJson());
	EXPECT_TRUE(log.contains("ruleset.json not found! User generated data will not work."));
	datatest::writeFile(writeDir / "ruleset.json", "{}");
	ASSERT_TRUE(loadRulesetJson());
}
