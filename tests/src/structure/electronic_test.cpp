// Electronic hits on structures and handing structures to other players.
#include "structureworld.h"

#include "src/structure/electronic.h"

namespace
{
// The tests wear down a structure's resistance with electronic hits, or hand it over directly, and
// check who owns it afterwards. Outside multiplayer a taken structure dies and a new one stands on
// its tile; in multiplayer the same record changes player. resistAll has to run before place,
// because a structure gets its starting resistance from the stats when it is placed.
class Electronic : public StructureWorld
{
protected:
	void resistAll(Kind kind, int32_t value)
	{
		for (auto &u : stats(kind)->upgrade)
		{
			u.resistance = value;
		}
	}
	void TearDown() override
	{
		// bMultiPlayer is global. Resetting it here also covers a test that stops early at a
		// failed ASSERT.
		bMultiPlayer = false;
		StructureWorld::TearDown();
	}
};

TEST_F(Electronic, ImmuneStructuresIgnoreHitsAndOthersFallBelowZero)
{
	STRUCTURE *wall = place(WALL, 8, 8);
	// The wall's stats were given no resistance, which makes it immune: the hit of 50 does
	// nothing.
	EXPECT_FALSE(electronicDamage(wall, nullptr, 50, 1, false));
	EXPECT_EQ(wall->player, 0);
	EXPECT_FALSE(validStructResistance(wall));

	resistAll(TOWER, 5);
	STRUCTURE *tower = place(TOWER, 12, 12);
	EXPECT_EQ(tower->resistance, 5);
	EXPECT_TRUE(validStructResistance(tower));
	// 5 - 5 leaves 0, which still holds. The next hit of 1 takes it to -1 and the structure falls.
	EXPECT_FALSE(electronicDamage(tower, nullptr, 5, 1, false)) << "zero still resists";
	EXPECT_EQ(tower->resistance, 0);
	EXPECT_TRUE(electronicDamage(tower, nullptr, 1, 1, false));
	EXPECT_NE(tower->died, 0u) << "rebuilt for the attacker outside multiplayer";
	// The old pointer now refers to the dead record, so the replacement is looked up through the
	// map tile.
	BASE_OBJECT *now = mapTile(12, 12)->psObject;
	ASSERT_NE(now, nullptr);
	EXPECT_EQ(now->player, 1);
	EXPECT_EQ(static_cast<STRUCTURE *>(now)->status, STATUS_BUILT);
	EXPECT_EQ(stats(TOWER)->curCount[0], 0);
	EXPECT_EQ(stats(TOWER)->curCount[1], 1);
	EXPECT_EQ(getPower(1), 1000) << "a taken structure costs nothing";
}

TEST_F(Electronic, MultiplayerRewardingBuildingsStayAndOthersChangeHands)
{
	bMultiPlayer = true;
	resistAll(FACTORY, 100);
	resistAll(TOWER, 10);
	STRUCTURE *factory = place(FACTORY, 14, 14);
	// Starts at 0 so that a single hit of 1 is enough.
	factory->resistance = 0;
	EXPECT_TRUE(electronicDamage(factory, nullptr, 1, 1, false));
	EXPECT_EQ(factory->player, 0) << "a factory pays a reward instead";
	EXPECT_FALSE(validStructResistance(factory)) << "not again until half its resistance is back";
	// Half of the 100 set above.
	factory->resistance = 50;
	EXPECT_TRUE(validStructResistance(factory));

	STRUCTURE *tower = place(TOWER, 6, 6);
	// The attacker belongs to player 1, who is about to own its target.
	DROID *attacker = makeDroid(1);
	attacker->order.psObj = tower;
	attacker->order.type = DORDER_ATTACK;
	EXPECT_EQ(giftSingleStructure(tower, 1, false), nullptr);
	EXPECT_EQ(tower->player, 1) << "the same record changes owner";
	EXPECT_EQ(tower->died, 0u);
	EXPECT_EQ(tower->resistance, 10);
	EXPECT_EQ(stats(TOWER)->curCount[1], 1);
	EXPECT_NE(attacker->order.type, DORDER_ATTACK) << "the new owner's units stop attacking it";

	STRUCTURE *given = place(FACTORY, 22, 22);
	const uint8_t number = given->pFunctionality->factory.psAssemblyPoint->factoryInc;
	// Player 0 still owns the first factory, which holds number 0, so this one gets 1. Player 2
	// has none and starts again at 0.
	EXPECT_EQ(number, 1);
	giftSingleStructure(given, 2, false);
	EXPECT_EQ(given->player, 2);
	EXPECT_FALSE(factoryNumberInUse(0, 0, 1)) << "the old owner's number is free";
	EXPECT_TRUE(factoryNumberInUse(2, 0, 0));
}
} // namespace
