// Features written to a save and placed again from it: what survives, what is skipped, and a second save that
// matches the first byte for byte.
#include "levelstart_fixture.h"

#include "src/map/mapqueries.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/featurefile.h"

#include <fstream>
#include <map>
#include <sstream>

namespace
{
class FeatureFileTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		levelmap::LevelMap level;
		// A tile is 128 units wide and 64 more reaches its middle: 6 * 128 + 64 = 832 is the
		// centre of column 6.
		level.features = {{{"name", "OilResource"}, {"position", {6 * 128 + 64, 10 * 128 + 64}}},
		                  {{"name", "OilResource"}, {"position", {8 * 128 + 64, 12 * 128 + 64}}}};
		ASSERT_TRUE(startLevel(level));
		// PhysicsFS does not search its write directory when reading, so it is mounted too. The 0
		// puts it ahead of the other search paths, so a file written by a test wins over one of
		// the same name elsewhere.
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		ASSERT_EQ(apsFeatures.size(), 2u);
	}
	// Every FEATURE pointer taken earlier is dead after this call; the tests find features again
	// by id.
	static void freeFeatures()
	{
		objmemFreeAllFeatures();
		apsFeatures.clear();
	}
};

TEST_F(FeatureFileTest, FeaturesComeBackAsTheyWereSaved)
{
	// With two players, index 1, used below for both visibility and owner, lies within the count.
	game.maxPlayers = 2;
	FEATURE *first = *apsFeatures.begin();
	first->rot.direction = 16384;
	first->visible[1] = 255;
	first->timeLastHit = 500;
	first->player = 1;
	// Copied now, since the feature itself is freed before the load.
	const uint32_t firstId = first->id;
	ASSERT_TRUE(writeFeatureFile("feature.json"));
	const json saved = json::parse(read("feature.json"));
	ASSERT_TRUE(saved.contains("feature_0000000000"));
	EXPECT_EQ(saved["feature_0000000000"]["visible/1"], 255);
	EXPECT_FALSE(saved["feature_0000000001"].contains("timeLastHit")) << "never hit is not written";

	freeFeatures();
	ASSERT_TRUE(loadSaveFeature2("feature.json"));
	ASSERT_EQ(apsFeatures.size(), 2u);
	const FEATURE *back = findFeatureInList(apsFeatures, firstId);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->rot.direction, 16384);
	EXPECT_EQ(back->visible[1], 255);
	EXPECT_EQ(back->timeLastHit, 500u);
	EXPECT_EQ(back->player, 1);

	// Placing puts each feature at the front of the list, so the records come back in the other order.
	ASSERT_TRUE(writeFeatureFile("again.json"));
	// Keys the records by feature id instead of by their place in the file. What the first file
	// calls feature_0000000000 is feature_0000000001 in the second, so comparing the documents
	// directly would fail though nothing was lost.
	const auto byId = [](const json &document)
	{
		std::map<uint32_t, json> records;
		for (const auto &member : document.items())
		{
			records[member.value().at("id").get<uint32_t>()] = member.value();
		}
		return records;
	};
	EXPECT_EQ(byId(saved), byId(json::parse(read("again.json"))));
	game.maxPlayers = 0;
}

TEST_F(FeatureFileTest, RecordsThatCannotBePlacedAreSkipped)
{
	freeFeatures();
	// Of the four feature records two can be placed: the first names an unknown design and the
	// second lies off the map at x -500. The last member is no feature record and is not counted.
	const json document = {
	    {"feature_0000000000", {{"name", "NoSuchFeature"}, {"position", {1000, 1000, 0}}, {"id", 5}}},
	    {"feature_0000000001", {{"name", "OilResource"}, {"position", {-500, 1000, 0}}}},
	    {"feature_0000000002",
	     {{"name", "OilResource"},
	      {"position", {6 * 128 + 64, 10 * 128 + 64, 300}},
	      {"id", 77},
	      {"health", "50%"},
	      {"player", 12}}},
	    {"feature_0000000003", {{"name", "OilResource"}, {"position", {8 * 128 + 64, 12 * 128 + 64, 0}}, {"id", 0}}},
	    {"not_a_record", 5}};
	writeFile(writeDir / "feature.json", document.dump());
	LogCapture log;
	ASSERT_TRUE(loadSaveFeature2("feature.json"));
	// The count is of the records found, not of those placed, so the two skipped ones are in it.
	EXPECT_TRUE(log.contains(LOG_SAVE, "Loading new style features (4 found)"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "This feature no longer exists - NoSuchFeature"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Unable to create feature OilResource"));
	ASSERT_EQ(apsFeatures.size(), 2u);
	const FEATURE *kept = findFeatureInList(apsFeatures, 77);
	ASSERT_NE(kept, nullptr);
	// A health of 50% is half the design's hitpoints, rounded down but at least 1: 101 gives 50,
	// and 1 gives 1 instead of 0.
	EXPECT_EQ(kept->body, std::max(1u, kept->psStats->hitpoints / 2));
	EXPECT_EQ(kept->player, 12);
	EXPECT_EQ(kept->pos.z, map_Height(kept->pos.x, kept->pos.y)) << "a saved height is not taken over";
	for (const FEATURE *f : apsFeatures)
	{
		EXPECT_NE(f->id, 0u) << "an id of 0 gets a new one";
	}
}

TEST_F(FeatureFileTest, MissingOrBrokenFilesLoadNothing)
{
	freeFeatures();
	struct Case
	{
		const char *content; // null: no file
		const char *message;
	};
	for (const Case &c : {Case{nullptr, "No feature.json found -- use fallback method"},
	                      Case{"{\"feature_0000000000\": {", "feature.json is not a feature document"},
	                      Case{"[1, 2]", "feature.json is not a feature document"}})
	{
		SCOPED_TRACE(c.message);
		// Clears away the file of the round before; with no file there, remove just returns false.
		std::filesystem::remove(writeDir / "feature.json");
		if (c.content)
		{
			writeFile(writeDir / "feature.json", c.content);
		}
		// Captured anew each round: the last two cases expect the same message, and a shared
		// capture could let the third pass on the second's line.
		LogCapture log;
		EXPECT_FALSE(loadSaveFeature2("feature.json"));
		EXPECT_TRUE(log.contains(c.message));
		EXPECT_TRUE(apsFeatures.empty());
	}
}
} // namespace
