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
#include "objects/objmem.h"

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
// A unit driving into two units at once stops, also when it pushes the first one aside (which looks for room
// among its own neighbours) and more units stand behind that one.
TEST_F(Movement, AUnitCaughtBetweenTwoStopsEvenWhenItShufflesTheFirst)
{
	for (int crowd = 0; crowd <= 6; ++crowd)
	{
		for (int side : {-1, 1})
		{
			DROID *a = unitAt(8, 8);
			DROID *b = unitAt(8, 8);
			DROID *c = unitAt(8, 8, 1);
			const int32_t r = moveObjRadius(a) + moveObjRadius(b);
			b->pos.x = a->pos.x + r - 10; // straight ahead, idle: gets shuffled
			c->pos.x = a->pos.x + r / 2;
			c->pos.y = a->pos.y + side * r / 2;
			std::vector<DROID *> others;
			for (int i = 0; i < crowd; ++i)
			{
				DROID *x = unitAt(8, 8);
				x->pos.x = b->pos.x + 60 + 40 * (i % 3);
				x->pos.y = b->pos.y + 50 * (i / 3) - 40;
				others.push_back(x);
			}
			a->sMove.Status = MOVEPOINTTOPOINT;
			a->sMove.target = {a->pos.x + 1000, a->pos.y};
			gridReset();
			int32_t vx = 256 * 200, vy = 0;
			moveCalcDroidSlide(a, &vx, &vy, moveNeighbours(a));
			EXPECT_EQ(vx, 0) << "crowd " << crowd << ", side " << side;
			EXPECT_EQ(vy, 0) << "crowd " << crowd << ", side " << side;
			for (DROID *d : others)
			{
				killDroid(d);
			}
			killDroid(a);
			killDroid(b);
			killDroid(c);
		}
	}
}
} // namespace
