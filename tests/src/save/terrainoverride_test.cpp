// Terrain-type overrides of a tileset: values in key order, the limits of the table, and bad files.
#include "../data/datatest.h"

#include "src/map/mapgrid.h"
#include "src/save/terrainoverride.h"

#include <physfs.h>

#include <algorithm>
#include <string>

using namespace datatest;

namespace
{
class TerrainOverrideTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		std::fill(std::begin(tileTerrainTypes), std::end(tileTerrainTypes), uint8_t(0));
	}
	void TearDown() override
	{
		std::fill(std::begin(tileTerrainTypes), std::end(tileTerrainTypes), uint8_t(0));
		datatest::VfsTest::TearDown();
	}
	void writeOverrides(const std::string &text) { writeFile(writeDir / "tileset/tileTypes.json", text); }
};

TEST_F(TerrainOverrideTest, ValuesApplyInKeyOrderToTheTilesetsTextures)
{
	writeOverrides(R"({"Rockies": {"c": 5, "a": 3, "b": 4}, "Arizona": {"10": 7, "9": 8}, "Urban": [1, 2]})");
	EXPECT_TRUE(loadTerrainTypeMapOverride(2));
	EXPECT_EQ(int(tileTerrainTypes[0]), 3);
	EXPECT_EQ(int(tileTerrainTypes[1]), 4);
	EXPECT_EQ(int(tileTerrainTypes[2]), 5);
	EXPECT_TRUE(loadTerrainTypeMapOverride(0));
	EXPECT_EQ(int(tileTerrainTypes[0]), 7); // "10" sorts before "9"
	EXPECT_EQ(int(tileTerrainTypes[1]), 8);
	EXPECT_TRUE(loadTerrainTypeMapOverride(1)); // a group that is not an object is not a tileset
	EXPECT_TRUE(loadTerrainTypeMapOverride(3)); // no tileset of that number
	EXPECT_EQ(int(tileTerrainTypes[2]), 5);
}

TEST_F(TerrainOverrideTest, BadFilesFailAndKeepWhatWasStoredBefore)
{
	EXPECT_FALSE(loadTerrainTypeMapOverride(0)); // no file

	std::string many = "{\"Urban\": {";
	for (int i = 0; i < 256; ++i)
	{
		char key[8];
		snprintf(key, sizeof(key), "k%03d", i);
		many += std::string(i ? ", " : "") + "\"" + key + "\": 2";
	}
	writeOverrides(many + "}}");
	EXPECT_FALSE(loadTerrainTypeMapOverride(1));
	EXPECT_EQ(int(tileTerrainTypes[254]), 2);

	writeOverrides(R"({"Arizona": {"a": 6, "b": 13, "c": 6}})");
	EXPECT_FALSE(loadTerrainTypeMapOverride(0));
	EXPECT_EQ(int(tileTerrainTypes[0]), 6);
	EXPECT_EQ(int(tileTerrainTypes[2]), 2); // left from before: the walk stopped at "b"

	for (const char *broken : {R"({"Arizona": {"a": -1}})", R"({"Arizona": {"a": "grass"}})", "[1, 2]", "{"})
	{
		SCOPED_TRACE(broken);
		writeOverrides(broken);
		EXPECT_FALSE(loadTerrainTypeMapOverride(0));
	}
}
} // namespace
