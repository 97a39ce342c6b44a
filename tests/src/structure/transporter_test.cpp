// Transporter places, loading and unloading.
#include "structureworld.h"

#include "src/objects/group.h"
#include "src/structure/transporter.h"

namespace
{
class Transporter : public StructureWorld
{
protected:
	DROID *makeTransporter()
	{
		DROID *t = makeDroid(0, DROID_TRANSPORTER);
		t->pos = {16 * 128, 16 * 128, 0};
		grpCreate()->add(t);
		return t;
	}
	void TearDown() override
	{
		transporterReset();
		StructureWorld::TearDown();
	}
};

TEST_F(Transporter, TenUnitsFillItAndUnloadedUnitsComeOutSelected)
{
	DROID *t = makeTransporter();
	EXPECT_TRUE(transporterIsEmpty(t));
	EXPECT_EQ(calcRemainingCapacity(t), 10);
	DROID *units[11];
	for (DROID *&u : units)
	{
		u = makeDroid(0);
		u->pos = {10 * 128, 10 * 128, 0};
	}
	for (int i = 0; i < 10; ++i)
	{
		transporterAddDroid(t, units[i]);
	}
	EXPECT_EQ(calcRemainingCapacity(t), 0);
	EXPECT_FALSE(transporterIsEmpty(t));
	EXPECT_EQ(apsDroidLists[0].size(), 2u) << "the transporter and the one left behind";
	transporterAddDroid(t, units[10]);
	EXPECT_EQ(units[10]->psGroup, nullptr) << "no room";

	bMultiPlayer = true;
	transporterRemoveDroid(t, units[3], ModeImmediate);
	bMultiPlayer = false;
	EXPECT_EQ(calcRemainingCapacity(t), 1);
	EXPECT_TRUE(units[3]->selected);
	EXPECT_EQ(apsDroidLists[0].size(), 3u);
	EXPECT_LE(std::abs(units[3]->pos.x - t->pos.x), 20 * 128);
}

TEST_F(Transporter, MultiplayerPlacesFollowBodySize)
{
	bMultiPlayer = true;
	DROID *t = makeTransporter();
	DROID *medium = makeDroid(0);
	medium->asBits[COMP_BODY] = uint8_t(getCompFromID(COMP_BODY, "Medium"));
	EXPECT_EQ(transporterSpaceRequired(medium), 2);
	for (int i = 0; i < 5; ++i)
	{
		DROID *u = makeDroid(0);
		u->asBits[COMP_BODY] = medium->asBits[COMP_BODY];
		transporterAddDroid(t, u);
	}
	EXPECT_EQ(calcRemainingCapacity(t), 0);
	EXPECT_FALSE(checkTransporterSpace(t, medium, false));
	bMultiPlayer = false;
}
} // namespace
