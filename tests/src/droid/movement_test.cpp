// Units following routes on a small flat map: arriving, stopping, and passing each other.
#include <gtest/gtest.h>

#include "../objects/unitworld.h"
#include "droid/move.h"
#include "droid/order.h"
#include "lib/gamelib/gtime.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"

namespace
{
class Movement : public UnitWorld
{
protected:
	void SetUp() override
	{
		UnitWorld::SetUp();
		mapGridCreate(32, 32);
		mapFloodFillContinents();
		gridInitialise();
	}
	void TearDown() override
	{
		fpathStopThreads();
		gridShutDown();
		UnitWorld::TearDown();
	}

	DROID *unitAt(int32_t tx, int32_t ty, unsigned player = 0)
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Wheels"})", player);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}

	// Runs movement ticks of 100 ms until every unit stopped or the time runs out.
	static void tick(std::initializer_list<DROID *> units, int maxTicks)
	{
		for (int t = 0; t < maxTicks; ++t)
		{
			bool moving = false;
			gridReset();
			for (DROID *d : units)
			{
				moveUpdateDroid(d);
				moving = moving || d->sMove.Status != MOVEINACTIVE;
			}
			gameTime += deltaGameTime;
			if (!moving)
			{
				return;
			}
		}
	}
};

TEST_F(Movement, AUnitMovesToATileAndStopsThere)
{
	DROID *d = unitAt(3, 3);
	ASSERT_GT(d->baseSpeed, 0u);
	orderDroidLoc(d, DORDER_MOVE, world_coord(20) + 64, world_coord(12) + 64, ModeImmediate);
	EXPECT_EQ(d->order.type, DORDER_MOVE);
	EXPECT_EQ(d->action, DACTION_MOVE);
	tick({d}, 2000);
	EXPECT_EQ(d->sMove.Status, MOVEINACTIVE);
	EXPECT_EQ(map_coord(d->pos.x), 20);
	EXPECT_EQ(map_coord(d->pos.y), 12);
	const Vector3i stoppedAt = d->pos;
	tick({d}, 20);
	EXPECT_EQ(d->pos, stoppedAt);
}

TEST_F(Movement, TwoUnitsCrossingPathsBothArrive)
{
	DROID *a = unitAt(4, 10);
	DROID *b = unitAt(10, 4);
	orderDroidLoc(a, DORDER_MOVE, world_coord(16) + 64, world_coord(10) + 64, ModeImmediate);
	orderDroidLoc(b, DORDER_MOVE, world_coord(10) + 64, world_coord(16) + 64, ModeImmediate);
	tick({a, b}, 2000);
	EXPECT_EQ(map_coord(a->pos.x), 16);
	EXPECT_EQ(map_coord(a->pos.y), 10);
	EXPECT_EQ(map_coord(b->pos.x), 10);
	EXPECT_EQ(map_coord(b->pos.y), 16);
}

TEST_F(Movement, AnUnreachablePlaceIsRefusedAndAStopSlowsDown)
{
	DROID *d = unitAt(3, 3);
	orderDroidLoc(d, DORDER_MOVE, world_coord(40), world_coord(40), ModeImmediate); // off the map
	EXPECT_EQ(d->order.type, DORDER_NONE);
	EXPECT_EQ(d->sMove.Status, MOVEINACTIVE);

	orderDroidLoc(d, DORDER_MOVE, world_coord(25), world_coord(3), ModeImmediate);
	tick({d}, 30);
	ASSERT_GT(d->sMove.speed, 0);
	orderDroid(d, DORDER_STOP, ModeImmediate);
	EXPECT_EQ(d->order.type, DORDER_NONE);
	EXPECT_EQ(d->action, DACTION_NONE);
	EXPECT_EQ(d->sMove.Status, MOVEINACTIVE);
}
} // namespace
