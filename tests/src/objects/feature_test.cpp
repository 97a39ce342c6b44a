// Features: kinds from the feature file, placement on the tile grid, damage, removal and the tick update.
#include "objects_fixture.h"

#include <nlohmann/json.hpp>

#include "lib/framework/trig.h"
#include "lib/ivis_opengl/imd.h"
#include "map/mapgrid.h"
#include "mission/scores.h"
#include "objects/gamerandom.h"

namespace
{
// Exercises features from loading their kinds to placing, damaging and destroying them on a 16 by
// 16 tile map. Set-up registers the models before it loads the kinds, because the kinds refer to
// models by name. Tests then place a feature by kind and world position, 128 units to a tile, and
// read the effect back from the tiles, the block maps and the feature itself. Tear-down releases
// the features before the kinds and models they point to.
class Features : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		trigInitialise();
		mapGridCreate(16, 16);
		auto tall = std::make_unique<iIMDShape>();
		tall->modelName = "tall.pie";
		tall->boundsMax = {10, 300, 10};
		modelRegister(std::move(tall));
		auto flat = std::make_unique<iIMDShape>();
		flat->modelName = "flat.pie";
		modelRegister(std::move(flat));
		ASSERT_TRUE(loadFeatureStatsJson(nlohmann::json::parse(R"({
			"Block": {"type": "BUILDING", "model": "tall.pie", "width": 3, "breadth": 2, "hitpoints": 50, "armour": 5},
			"Drum": {"type": "OIL DRUM", "model": "flat.pie"},
			"Relic": {"type": "GENERIC ARTEFACT", "model": "flat.pie"},
			"Oil": {"type": "OIL RESOURCE", "model": "flat.pie"},
			"Rock": {"type": "BOULDER", "model": "flat.pie", "tileDraw": 0},
			"Tree": {"type": "TREE", "model": "flat.pie"},
			"Ghost": {"type": "SPECTRE"},
			"Tower": {"type": "SKYSCRAPER", "model": "tall.pie"},
			"Wall": {"type": "BOULDER", "model": "flat.pie", "width": 3, "tileDraw": 0}
		})")));
	}
	void TearDown() override
	{
		ObjectWorld::TearDown();
		featureStatsShutdown();
		mapGridCreate(0, 0);
		modelShutdown();
	}
	// The id must be a loaded one: an unknown id gives index -1, which the cast turns into a huge
	// index outside the table.
	FEATURE_STATS *stats(const char *id) { return &asFeatureStats[size_t(featureStatsIndexById(id))]; }
};
} // namespace

TEST_F(Features, KindsLoad)
{
	// An unknown type does not stop the load; the kind is kept with FEAT_COUNT as its type.
	EXPECT_EQ(stats("Ghost")->subType, FEAT_COUNT);
	EXPECT_EQ(stats("Ghost")->model, nullptr);
	EXPECT_EQ(oilResourceStats, stats("Oil"));
	EXPECT_EQ(stats("Block")->ref, STAT_FEATURE + 0);
	EXPECT_FALSE(stats("Rock")->tileDraw);
	EXPECT_EQ(featureStatsIndexById("Nope"), -1);
}

TEST_F(Features, PlacementAlignsAndBlocks)
{
	FEATURE *block = buildFeatureNewId(stats("Block"), 300, 300, false);
	ASSERT_NE(block, nullptr);
	// An odd width centres on a tile and an even breadth on a tile edge: 300 lies in tile 2, so x
	// becomes 2 * 128 + 64 = 320 and y becomes 2 * 128 = 256. The footprint is then columns 1 to 3
	// and rows 1 to 2.
	EXPECT_EQ(block->pos.x, 320);
	EXPECT_EQ(block->pos.y, 256);
	EXPECT_EQ(block->body, 50u);
	StructureBounds b = featureBounds(block);
	EXPECT_EQ(b, (StructureBounds{{1, 1}, {3, 2}}));
	EXPECT_EQ(mapTile(3, 2)->psObject, block);
	// The block map is stored row by row, so tile (3, 2) is at 2 * 16 + 3.
	EXPECT_EQ(blockMaps[0][2 * 16 + 3] & BLOCKMAP_BUILDING, BLOCKMAP_BUILDING);
	EXPECT_EQ(auxTile(3, 2, 0) & AUXBITS_ALL_MOVES, AUXBITS_ALL_MOVES);

	FEATURE *saved = buildFeature(stats("Block"), 300, 300, true, 5);
	EXPECT_EQ(saved->pos.x, 300); // from a save the position stays
	// The second block replaced the first on the shared tiles.
	EXPECT_NE(block->died, 0u);

	FEATURE *drum = buildFeatureNewId(stats("Drum"), 1000, 1000, false);
	EXPECT_EQ(auxTile(7, 7, 0) & AUXBITS_ALL_MOVES, 0); // units can drive onto a drum
	EXPECT_TRUE(removeFeature(drum));
	EXPECT_EQ(mapTile(7, 7)->psObject, nullptr);
	EXPECT_FALSE(removeFeature(drum)); // already dead

	// Refused features leave nothing behind.
	size_t live = featureStorage().liveCount();
	EXPECT_EQ(buildFeatureNewId(stats("Ghost"), 500, 500, false), nullptr);
	// Column 15 is on the map, but a width of 3 centred there would need column 16.
	EXPECT_EQ(buildFeatureNewId(stats("Block"), 15 * 128, 500, false), nullptr);
	EXPECT_EQ(featureStorage().liveCount(), live);
	EXPECT_EQ(mapTile(15, 3)->psObject, nullptr);
}

// Picking up an artefact counts it for the mission's result screen; an oil drum does not.
TEST_F(Features, AnArtefactTakenCountsAsRecovered)
{
	// The count is kept outside the features, so it is reset before the two removals.
	scoreInitMission();
	EXPECT_TRUE(removeFeature(buildFeatureNewId(stats("Drum"), 1000, 1000, false)));
	EXPECT_TRUE(removeFeature(buildFeatureNewId(stats("Relic"), 600, 600, false)));
	EXPECT_EQ(scoreMissionData().artefactsFound, 1u);
}

TEST_F(Features, RefusedAtTheEdgeTouchesNoTile)
{
	// The wall's footprint is tiles 13 to 15 of row 2 when it fits, 14 to 16 (one off the map) when it does not.
	FEATURE *drum = buildFeatureNewId(stats("Drum"), 14 * 128 + 64, 2 * 128 + 64, false);
	ASSERT_NE(drum, nullptr);
	// Gives the ground under the wall's place an uneven corner, so that any levelling done before
	// the refusal would show in the heights checked below.
	mapTile(15, 3)->height = 200;
	EXPECT_EQ(buildFeatureNewId(stats("Wall"), 15 * 128 + 64, 2 * 128 + 64, false), nullptr);
	for (int x = 14; x < 16; ++x)
	{
		EXPECT_EQ(auxTile(x, 2, 0), 0) << "tile " << x;
		EXPECT_EQ(mapTile(x, 2)->height, 0) << "tile " << x;
	}
	EXPECT_EQ(drum->died, 0u); // the feature under the refused one stays
	EXPECT_EQ(mapTile(14, 2)->psObject, drum);

	FEATURE *wall = buildFeatureNewId(stats("Wall"), 14 * 128 + 64, 2 * 128 + 64, false);
	ASSERT_NE(wall, nullptr);
	// The wall has tileDraw 0 and so levels its ground, to the mean of 0 and 200.
	EXPECT_EQ(mapTile(14, 2)->height, 100);
	EXPECT_EQ(auxTile(15, 2, 0), AUXBITS_ALL_MOVES);
	EXPECT_EQ(blockMaps[0][2 * 16 + 15] & BLOCKMAP_BUILDING, 0);
	EXPECT_NE(drum->died, 0u);
}

TEST_F(Features, FlatteningTreesAndTilt)
{
	mapTile(5, 5)->height = 100;
	FEATURE *rock = buildFeatureNewId(stats("Rock"), 5 * 128 + 64, 5 * 128 + 64, false);
	ASSERT_NE(rock, nullptr);
	EXPECT_EQ(mapTile(5, 5)->height, 50); // mean of lowest 0 and highest 100
	EXPECT_NE(rock->rot.pitch | rock->rot.roll, 0);

	// The tree's direction is the first draw after seeding, cut to 16 bits for a full turn. A
	// separate generator with the same seed predicts it, so no other game draw may come between
	// the seeding and the placement.
	gameSRand(1);
	uint32_t expected = MersenneTwister(1).u32() % 65536;
	FEATURE *tree = buildFeatureNewId(stats("Tree"), 200, 200, false);
	EXPECT_EQ(tree->rot.direction, expected);
	EXPECT_EQ(tree->rot.pitch, 0);
}

TEST_F(Features, DamageDestructionAndUpdate)
{
	FEATURE *block = buildFeatureNewId(stats("Block"), 640, 640, false);
	// Armour 5 against kinetic: 20 damage deals 15 of 50.
	EXPECT_EQ(featureDamage(block, 20, WC_KINETIC, WSC_CANNON, gameTime, false, 0, false), 15 * 65536 / 50);
	EXPECT_EQ(block->body, 35u);
	// Only 35 body points are left, so this hit destroys the feature, and the returned share is
	// still positive.
	EXPECT_GT(featureDamage(block, 100, WC_HEAT, WSC_FLAME, gameTime, false, 0, false), 0);
	EXPECT_EQ(block->died, gameTime);
	EXPECT_EQ(block->player, 0);

	FEATURE *tree = buildFeatureNewId(stats("Tree"), 200, 200, false);
	// A start time one tick back marks damage set in the current tick, which the update must keep.
	// Any older start, such as 5 below, means the damage was not renewed, and both fields are
	// cleared.
	tree->periodicalDamageStart = gameTime - deltaGameTime;
	tree->periodicalDamage = 9;
	featureUpdate(tree);
	EXPECT_EQ(tree->periodicalDamage, 9u);
	tree->periodicalDamageStart = 5;
	featureUpdate(tree);
	EXPECT_EQ(tree->periodicalDamage, 0u);
	EXPECT_EQ(tree->periodicalDamageStart, 0u);
}

TEST_F(Features, SkyscraperRetexturesOnUrbanTileset)
{
	mapTileset = TILESET_URBAN;
	FEATURE *tower = buildFeatureNewId(stats("Tower"), 200, 200, false);
	mapTile(1, 1)->texture = 0x200 | 7;
	EXPECT_TRUE(destroyFeature(tower, gameTime));
	// Only the tile number changes, from 7 to 54; the 0x200 bit above it is kept.
	EXPECT_EQ(mapTile(1, 1)->texture, 0x200 | 54);
	EXPECT_EQ(blockMaps[0][1 * 16 + 1] & BLOCKMAP_BUILDING, 0);
	EXPECT_EQ(auxTile(1, 1, 0) & AUXBITS_ALL_MOVES, 0);
	// The tileset is a global that tear-down does not reset here, so later tests would otherwise
	// see the urban one.
	mapTileset = TILESET_ARIZONA;
}
