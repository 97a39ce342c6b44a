// Stored designs and availability lists written to a save and read back.
#include "levelstart_fixture.h"

#include "src/save/templatefile.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// Saves a running level's designs and reads them back, and feeds the two availability-list loaders
// small hand-made documents. Files go straight to the write folder on disk, while the loaders find
// them by bare name because the set-up mounts that folder. Designs are compared as JSON snapshots
// taken before the save and after the load.
class TemplateFileTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		levelmap::LevelMap level;
		level.droids = {place("template", "Truck", 4, 10, 0)};
		ASSERT_TRUE(startLevel(level));
		// Zero as the last argument puts the write folder at the front of the search path, so a
		// test's file wins over one of the same name elsewhere.
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
	}
	json readJson(const char *name) const
	{
		// Bypasses the mounted file system. A missing file leaves the text empty, and the parse
		// then throws, which fails the test.
		std::ifstream in(writeDir / name, std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return json::parse(text.str());
	}
	static std::vector<json> designs(int player)
	{
		std::vector<json> result;
		enumerateTemplates(player,
		                   [&result](DROID_TEMPLATE *psTemplate)
		                   {
			                   result.push_back(templateToJson(*psTemplate));
			                   return true;
		                   });
		return result;
	}
};

TEST_F(TemplateFileTest, DesignsOfPlayersWithObjectsComeBackWithTheirIdsAndFlags)
{
	// A design made while the player had a built-in sensor keeps it: it counts in the design's price and in what
	// its units see.
	size_t builtIn = 0;
	// Starts at 1 because 0 stands for "none found"; the loop ends at the first match.
	for (size_t i = 1; i < asSensorStats.size() && builtIn == 0; ++i)
	{
		builtIn = asSensorStats[i].location == LOC_DEFAULT ? i : 0;
	}
	ASSERT_NE(builtIn, 0u) << "the test data has a built-in sensor";
	enumerateTemplates(0,
	                   [builtIn](DROID_TEMPLATE *psTemplate)
	                   {
		                   psTemplate->asParts[COMP_SENSOR] = uint8_t(builtIn);
		                   // Stops after the first design, the one `before[0]` shows below;
		                   // `designs` returns true to visit them all.
		                   return false;
	                   });
	const std::vector<json> before = designs(0);
	ASSERT_FALSE(before.empty());
	EXPECT_EQ(before[0].value("sensor", ""), asSensorStats[builtIn].id);
	ASSERT_FALSE(designs(1).empty());
	ASSERT_TRUE(writeTemplateFile("templates.json"));
	const json document = readJson("templates.json");
	EXPECT_EQ(document["version"], 1);
	EXPECT_TRUE(document.contains("player_0"));
	EXPECT_FALSE(document.contains("player_1")) << "a player without units or buildings keeps no designs";
	ASSERT_TRUE(document.contains("localTemplates"));

	// Emptying the lists first means that whatever is compared next came from the file.
	freeAllTemplates();
	ASSERT_TRUE(loadSaveTemplate("templates.json"));
	EXPECT_EQ(designs(0), before);
	EXPECT_TRUE(designs(1).empty());

	// Leaves out the id and all three flags to exercise their defaults. The extra braces around
	// the design make "templates" an array of one object.
	json bare = {{"version", 1},
	             {"player_1",
	              {{"player", 1},
	               {"templates",
	                {{{"name", "Bare"}, {"type", "DROID"}, {"body", "NoSuchBody"}, {"propulsion", "wheeled01"}}}}}}};
	writeFile(writeDir / "templates.json", bare.dump());
	LogCapture log;
	ASSERT_TRUE(loadSaveTemplate("templates.json"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Stored template \"Bare\" contains an unknown component."));
	const std::vector<json> read = designs(1);
	ASSERT_EQ(read.size(), 1u) << "a design with an unknown component is kept";
	EXPECT_EQ(read[0]["enabled"], false);
	EXPECT_EQ(read[0]["stored"], false);
	EXPECT_EQ(read[0]["prefab"], false);
	EXPECT_NE(read[0]["multiPlayerID"], 0) << "a design without an id gets a new one";

	// In turn: a wrong version, no version, a document that is not an object, and cut-off JSON.
	for (const char *content : {"{\"version\": 0}", "{}", "[]", "{\"version\": "})
	{
		writeFile(writeDir / "templates.json", content);
		EXPECT_FALSE(loadSaveTemplate("templates.json")) << content;
	}
}

TEST_F(TemplateFileTest, AvailabilityListsRefuseUnknownItemsAndInvalidStates)
{
	struct Case
	{
		bool components;
		json document;
		bool accepted;
		// Null where no log text is checked.
		const char *message;
	};
	// Component states are no plain range: 12 passes while 3 fails. An unknown building with state
	// 7 reports the state, not the name, so the state is judged first.
	const Case cases[] = {
	    {true, {{"player_0", {{"ZNULLBODY", 1}, {"ZNULLPROP", 12}}}}, true, nullptr},
	    {true, {{"player_0", {{"ZNULLBODY", 3}}}}, false, "Bad state 3 for ZNULLBODY"},
	    {true, {{"player_0", {{"ZNULLBODY", 0}}}}, false, "Bad state 0 for ZNULLBODY"},
	    {true, {{"player_2", {{"NoSuchPart", 1}}}}, false, "Bad component NoSuchPart"},
	    {false, {{"player_0", {{"A0LightFactory", 10}, {"TowerRivet", 4}}}}, true, nullptr},
	    {false, {{"player_0", {{"NoSuchBuilding", 1}}}}, false, "Did not find structure NoSuchBuilding"},
	    {false, {{"player_0", {{"NoSuchBuilding", 7}}}}, false, "Bad state 7 for NoSuchBuilding"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.document.dump());
		writeFile(writeDir / "list.json", c.document.dump());
		LogCapture log;
		EXPECT_EQ(c.components ? loadSaveCompList("list.json") : loadSaveStructTypeList("list.json"), c.accepted);
		if (c.message)
		{
			EXPECT_TRUE(log.contains(c.message));
		}
	}
	// The last case's file would otherwise still be there to be read and refused.
	std::filesystem::remove(writeDir / "list.json");
	EXPECT_TRUE(loadSaveCompList("list.json")) << "a missing file changes nothing";
	EXPECT_TRUE(loadSaveStructTypeList("list.json"));
}
} // namespace
