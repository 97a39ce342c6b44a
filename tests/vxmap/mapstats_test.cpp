// The built-in id lists and footprints.
#include "lib/vxmap/mapstats.h"

#include <gtest/gtest.h>

using VxMap::MapStatsConfiguration;
using VxMap::MapType;

TEST(VxMapStats, FootprintsAndModules)
{
	MapStatsConfiguration campaign(MapType::CAMPAIGN);
	MapStatsConfiguration skirmish(MapType::SKIRMISH);
	// The size is that of the unturned structure; the preview swaps it for a quarter turn.
	EXPECT_EQ(campaign.getStructureSize("A0CyborgFactory"), (MapStatsConfiguration::StructureSize{1, 2}));
	EXPECT_FALSE(campaign.getStructureSize("A0LasSatCommand").has_value());
	EXPECT_EQ(skirmish.getStructureSize("A0LasSatCommand"), (MapStatsConfiguration::StructureSize{2, 2}));
	// An unknown id gives no size at all, not a default one.
	EXPECT_FALSE(skirmish.getStructureSize("NotAStructure").has_value());
	// The exact counts tie the test to the built-in lists: adding or removing an id means changing
	// the number here too.
	EXPECT_EQ(skirmish.structureSizes.size(), 24u);
	EXPECT_EQ(campaign.structureSizes.size(), 17u);

	EXPECT_TRUE(skirmish.isStructExpansionModule("A0PowMod1"));
	EXPECT_TRUE(skirmish.isStructExpansionModule("A0FacMod1"));
	EXPECT_TRUE(skirmish.isStructExpansionModule("A0ResearchModule1"));
	EXPECT_FALSE(skirmish.isStructExpansionModule("A0PowerGenerator"));
	// Ids are compared with regard to case, so the lower-case spelling is not recognised.
	EXPECT_FALSE(skirmish.isStructExpansionModule("a0powmod1"));
}

TEST(VxMapStats, DefenceListsByMapType)
{
	MapStatsConfiguration campaign(MapType::CAMPAIGN);
	MapStatsConfiguration skirmish(MapType::SKIRMISH);
	MapStatsConfiguration savegame(MapType::SAVEGAME);
	EXPECT_EQ(skirmish.structIdsDefenses.size(), 123u);
	// A savegame uses the skirmish list, not the shorter campaign one.
	EXPECT_EQ(savegame.structIdsDefenses, skirmish.structIdsDefenses);
	EXPECT_EQ(campaign.structIdsDefenses.size(), 100u);
	EXPECT_TRUE(skirmish.structIdsDefenses.count("WallTower-SamSite"));
	// The campaign list lacks this id, so a caller must choose the map type before asking about a
	// structure.
	EXPECT_FALSE(campaign.structIdsDefenses.count("WallTower-SamSite"));
	EXPECT_TRUE(campaign.structIdsDefenses.count("GuardTower1MG"));
	EXPECT_TRUE(skirmish.structIdsDefenses.count("Emplacement-MortarPit-Incenediary"));
	EXPECT_EQ(skirmish.structIdsHQ.size(), 4u);
	EXPECT_EQ(skirmish.templatesConstructionDroids.size(), 9u);
}
