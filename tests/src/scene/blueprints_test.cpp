// Planned buildings from build orders: stored quarter turns and footprint heights, which tiles they cover, the
// temporary structure only the own plans give, and the spacing rule for own and shared plans alike.
#include "tests/src/map/map_fixture.h"

#include "src/droid/orderdef.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "lib/netplay/netplayer.h"
#include "src/scene/blueprints.h"
#include "src/structure/structuredef.h"

#include "lib/ivis_opengl/imd.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class BlueprintsTest : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		VxMap::MapData data = makeMap(16, 16, 20);
		setTile(data, 6, 5, GRASS, 300); // a high corner under the 2 x 1 footprint at (6, 5)
		ASSERT_TRUE(load(data));
		stats.type = REF_FACTORY;
		stats.baseWidth = 2;
		stats.baseBreadth = 1;
		stats.pIMD = {&model};
		clearBlueprints();
	}
	void TearDown() override
	{
		clearBlueprints();
		MapTest::TearDown();
	}
	DroidOrderInfo build(int tx, int ty, uint16_t dir)
	{
		DroidOrderInfo order;
		order.type = DORDER_BUILD;
		order.pos = {tx * 128 + 128, ty * 128 + 64};
		order.direction = dir;
		order.psStats = &stats;
		return order;
	}
	static inline iIMDBaseShape model{std::make_unique<iIMDShape>(), "", ""};
	STRUCTURE_STATS stats;
};

TEST_F(BlueprintsTest, AnOrderStoresTheNearestQuarterTurnAndTheHighestGroundUnderIt)
{
	DroidOrderInfo turned = build(5, 5, 12000);
	turned.pos = {5 * 128 + 64, 5 * 128}; // one tile wide and two deep once turned
	addOrderBlueprints(0, turned, STATUS_BLUEPRINT_PLANNED);
	ASSERT_EQ(blueprintList().size(), 1u);
	const Blueprint &b = blueprintList()[0];
	EXPECT_EQ(b.dir, 16384);
	EXPECT_EQ(b.pos.z, 300);
	// Turned by a quarter the 2 x 1 building covers two tiles in a column.
	EXPECT_EQ(getTileBlueprintStats(5, 5), &stats);
	EXPECT_EQ(getTileBlueprintStats(5, 4), &stats);
	EXPECT_EQ(getTileBlueprintStats(6, 5), nullptr);

	DroidOrderInfo move = build(9, 9, 0);
	move.type = DORDER_MOVE;
	addOrderBlueprints(0, move, STATUS_BLUEPRINT_PLANNED);
	DroidOrderInfo bare = build(9, 9, 0);
	bare.psStats = nullptr;
	addOrderBlueprints(0, bare, STATUS_BLUEPRINT_PLANNED);
	EXPECT_EQ(blueprintList().size(), 1u) << "other orders and orders without stats add nothing";
}

TEST_F(BlueprintsTest, OnlyAnOwnPlanFirstOnItsTileGivesATemporaryStructure)
{
	addOrderBlueprints(0, build(3, 3, 0), STATUS_BLUEPRINT_VALID);
	addOrderBlueprints(0, build(3, 3, 0), STATUS_BLUEPRINT_PLANNED);
	addOrderBlueprints(0, build(8, 8, 0), STATUS_BLUEPRINT_PLANNED);
	EXPECT_EQ(getTileBlueprintStructure(3, 3), nullptr) << "the preview covers the tile first";
	STRUCTURE *planned = getTileBlueprintStructure(8, 8);
	ASSERT_NE(planned, nullptr);
	EXPECT_EQ(planned->status, STATUS_BLUEPRINT_PLANNED);
	EXPECT_EQ(planned->pStructureType, &stats);
	EXPECT_EQ(getTileBlueprintStructure(12, 12), nullptr);
}

TEST_F(BlueprintsTest, OwnAndSharedPlansBothKeepNewBuildingsAtADistance)
{
	EXPECT_FALSE(anyBlueprintTooClose(&stats, {6 * 128 + 128, 6 * 128 + 64}, 0));
	for (int32_t state : {STATUS_BLUEPRINT_PLANNED, STATUS_BLUEPRINT_PLANNED_BY_ALLY})
	{
		clearBlueprints();
		addOrderBlueprints(1, build(5, 5, 0), state);
		EXPECT_TRUE(anyBlueprintTooClose(&stats, {6 * 128 + 128, 6 * 128 + 64}, 0)) << state;
		EXPECT_FALSE(anyBlueprintTooClose(&stats, {12 * 128 + 128, 12 * 128 + 64}, 0)) << state;
	}
	clearBlueprints();
	addOrderBlueprints(0, build(5, 5, 0), STATUS_BLUEPRINT_VALID);
	EXPECT_FALSE(anyBlueprintTooClose(&stats, {6 * 128 + 128, 6 * 128 + 64}, 0)) << "the preview does not count";
}
// A spectator sits in a slot after the players' and sees every player's planned buildings; a player's slot sees only
// its own and those of players sharing their vision with it.
TEST_F(BlueprintsTest, ASpectatorInASlotAfterThePlayersSeesEveryPlayersPlans)
{
	DROID truck(7001, 1);
	truck.droidType = DROID_CONSTRUCT;
	truck.order = build(5, 5, 0);
	apsDroidLists[1].push_back(&truck);
	const auto savedPlayers = NetPlay.players;
	const unsigned savedSelected = selectedPlayer;
	NetPlay.players.resize(std::max<size_t>(NetPlay.players.size(), 12));
	struct Case
	{
		unsigned slot;
		bool spectator;
		size_t plans;
	} cases[] = {{11, true, 1}, {11, false, 0}};
	for (const Case &c : cases)
	{
		NetPlay.players[c.slot].isSpectator = c.spectator;
		selectedPlayer = c.slot;
		rebuildAndDrawBlueprints(glm::mat4(1.f), glm::mat4(1.f));
		EXPECT_EQ(blueprintList().size(), c.plans) << "slot " << c.slot << " spectator " << c.spectator;
		if (c.plans && !blueprintList().empty())
		{
			EXPECT_EQ(blueprintList()[0].state, STATUS_BLUEPRINT_PLANNED_BY_ALLY);
		}
	}
	apsDroidLists[1].pop_back();
	NetPlay.players = savedPlayers;
	selectedPlayer = savedSelected;
}
} // namespace
