// Units following routes on a small flat map: arriving, stopping, and passing each other.
#include <gtest/gtest.h>

#include "../objects/unitworld.h"
#include "droid/move.h"
#include "droid/movesteer.h"
#include "droid/order.h"
#include "lib/gamelib/gtime.h"
#include "map/formation.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/objmem.h"
#include "objects/viewnotify.h"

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
	ASSERT_GT(d->sMove.moveSpeed, 0);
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
			a->sMove.moveTarget = {a->pos.x + 1000, a->pos.y};
			gridReset();
			int32_t vx = 256 * 200, vy = 0;
			moveCalcDroidSlide(a, &vx, &vy, moveNeighbours(a, vx, vy));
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

// A unit taken aboard a transporter after this tick's grid was made no longer stands where it stood: a unit driving
// into that spot neither slides round it nor shoves it aside, and a unit stepping aside may step there.
TEST_F(Movement, AUnitTakenAboardNeitherBlocksNorIsShoved)
{
	DROID *a = unitAt(8, 8);
	DROID *aboard = unitAt(8, 8);
	const int32_t r = moveObjRadius(a) + moveObjRadius(aboard);
	aboard->pos.x = a->pos.x + r - 10; // straight ahead, idle
	a->sMove.Status = MOVEPOINTTOPOINT;
	a->sMove.moveTarget = {a->pos.x + 1000, a->pos.y + 300};
	gridReset();
	aboard->died = 1;
	int32_t vx = 256 * 200, vy = 256 * 60;
	moveCalcDroidSlide(a, &vx, &vy, moveNeighbours(a, vx, vy));
	EXPECT_EQ(vx, 256 * 200);
	EXPECT_EQ(vy, 256 * 60);
	EXPECT_EQ(aboard->sMove.Status, MOVEINACTIVE) << "not shoved";
	EXPECT_EQ(a->sMove.bumpTime, 0u);

	DROID *stepper = unitAt(14, 14);
	aboard->pos = {stepper->pos.x, stepper->pos.y - 100, 0}; // on the side that closes its left step
	aboard->died = 0;
	gridReset();
	aboard->died = 1;
	moveShuffleDroid(stepper, 128, 0);
	EXPECT_EQ(stepper->sMove.moveTarget.y, stepper->pos.y + 128) << "steps to its left";
	aboard->died = 0;
	killDroid(stepper);
	killDroid(aboard);
	killDroid(a);
}
} // namespace

// A unit paused by a bump on the last stretch of its route, whose bump record a neighbour's steering then judged
// blocked and cleared (the neighbour only slows its estimate of it), goes on to where it was sent: before, nothing
// ended a pause with no bump recorded, and a tank on its way aboard a transporter stood there for good.
TEST_F(Movement, APausedUnitWhoseBumpANeighbourClearedGoesOn)
{
	DROID *d = unitAt(4, 12);
	orderDroidLoc(d, DORDER_MOVE, world_coord(12) + 64, world_coord(12) + 64, ModeImmediate);
	tick({d}, 40);
	ASSERT_EQ(d->sMove.Status, MOVEPOINTTOPOINT);
	ASSERT_EQ(d->sMove.pathIndex, int32_t(d->sMove.asPath.size())) << "a straight route has one point";
	gameTime += 10000;
	d->sMove.Status = MOVEPAUSE;
	d->sMove.bumpTime = gameTime - 7000;
	d->sMove.bumpPosition = d->pos;
	d->sMove.bumpDir = d->rot.direction;
	d->sMove.pauseTime = 6000;
	d->sMove.lastBump = 6500;
	EXPECT_TRUE(moveBlocked(d)) << "the check a neighbour's steering makes";
	EXPECT_EQ(d->sMove.bumpTime, 0u);
	tick({d}, 2000);
	EXPECT_EQ(d->sMove.Status, MOVEINACTIVE);
	EXPECT_EQ(map_coord(d->pos.x), 12);
	EXPECT_EQ(map_coord(d->pos.y), 12);
}

// A unit bumped and still where and as it was gives up once its wait passes its patience: 2000 for a shuffling unit,
// 6000 for any other. Within it the bump record stays.
TEST_F(Movement, ABumpedUnitGivesUpOnlyPastItsPatience)
{
	struct Case
	{
		MOVE_STATUS status;
		uint32_t waited;
		bool givesUp;
	};
	const Case cases[] = {
	    {MOVESHUFFLE, 2000, false},      {MOVESHUFFLE, 2001, true},       {MOVESHUFFLE, 6001, true},
	    {MOVEPOINTTOPOINT, 2001, false}, {MOVEPOINTTOPOINT, 6000, false}, {MOVEPOINTTOPOINT, 6001, true},
	    {MOVEPAUSE, 1, false},           {MOVEPAUSE, 6001, true},
	};
	DROID *d = unitAt(8, 8);
	gameTime = 20000;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "status " << int(c.status) << ", waited " << c.waited);
		d->sMove.Status = c.status;
		d->sMove.bumpTime = gameTime - c.waited;
		d->sMove.bumpPosition = d->pos;
		d->sMove.bumpDir = d->rot.direction;
		EXPECT_EQ(moveBlocked(d), c.givesUp);
		EXPECT_EQ(d->sMove.bumpTime, c.givesUp ? 0u : gameTime - c.waited);
	}
	d->sMove.Status = MOVEINACTIVE;
	killDroid(d);
}

// Units driving at each other, across each other and into a standing one all get where they were sent.
TEST_F(Movement, UnitsMeetingOnTheirWayAllArrive)
{
	struct Case
	{
		const char *name;
		Vector2i fromA, toA, fromB, toB;
	};
	const Case cases[] = {
	    {"head on along one row", {4, 12}, {20, 12}, {20, 12}, {4, 12}},
	    {"head on along one column", {12, 4}, {12, 20}, {12, 20}, {12, 4}},
	    {"crossing diagonally", {4, 4}, {20, 20}, {20, 4}, {4, 20}},
	    {"into one that stays where it is", {4, 12}, {20, 12}, {12, 12}, {12, 12}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		DROID *a = unitAt(c.fromA.x, c.fromA.y);
		DROID *b = unitAt(c.fromB.x, c.fromB.y);
		orderDroidLoc(a, DORDER_MOVE, world_coord(c.toA.x) + 64, world_coord(c.toA.y) + 64, ModeImmediate);
		if (c.fromB.x != c.toB.x || c.fromB.y != c.toB.y)
		{
			orderDroidLoc(b, DORDER_MOVE, world_coord(c.toB.x) + 64, world_coord(c.toB.y) + 64, ModeImmediate);
		}
		tick({a, b}, 3000);
		EXPECT_EQ(map_coord(a->pos.x), c.toA.x);
		EXPECT_EQ(map_coord(a->pos.y), c.toA.y);
		EXPECT_NEAR(map_coord(b->pos.x), c.toB.x, c.fromB.x == c.toB.x && c.fromB.y == c.toB.y ? 1 : 0);
		EXPECT_NEAR(map_coord(b->pos.y), c.toB.y, c.fromB.x == c.toB.x && c.fromB.y == c.toB.y ? 1 : 0);
		killDroid(a);
		killDroid(b);
	}
}

// A unit at tile (10, 10) heading 1000 units up the y axis; one other unit placed relative to it.
TEST_F(Movement, SteeringTurnsAwayOnlyFromUnitsInTheWay)
{
	enum Other
	{
		NOTHING,
		TANK,
		OWN_PERSON,
		ENEMY_PERSON
	};
	struct Case
	{
		const char *name;
		Other other;
		Vector2i offset; // of the other unit
		bool selfTransporter;
		int expectedSide; // 0 straight, -1 turns toward -x, +1 toward +x
		bool otherDied;   // earlier in this tick, so it is still in the grid
	};
	const Case cases[] = {
	    {"nothing near", NOTHING, {0, 0}, false, 0, false},
	    {"a tank ahead, a little to +x", TANK, {20, 150}, false, -1, false},
	    {"a tank ahead, a little to -x", TANK, {-20, 150}, false, +1, false},
	    {"a tank behind", TANK, {20, -150}, false, 0, false},
	    {"own infantry ahead", OWN_PERSON, {20, 150}, false, -1, false},
	    {"enemy infantry ahead", ENEMY_PERSON, {20, 150}, false, 0, false},
	    {"a transporter is never steered", TANK, {20, 150}, true, 0, false},
	    {"a tank ahead that died in this tick", TANK, {20, 150}, false, 0, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		DROID *self = unitAt(10, 10);
		if (c.selfTransporter)
		{
			self->droidType = DROID_TRANSPORTER;
		}
		self->sMove.moveTarget = {self->pos.x, self->pos.y + 1000};
		DROID *other = nullptr;
		if (c.other != NOTHING)
		{
			other = unitAt(10, 10, c.other == ENEMY_PERSON ? 1 : 0);
			other->pos = {self->pos.x + c.offset.x, self->pos.y + c.offset.y, 0};
			other->sMove.moveTarget = {other->pos.x, other->pos.y}; // standing still
			if (c.other != TANK)
			{
				other->droidType = DROID_PERSON;
			}
		}
		gridReset();
		if (c.otherDied)
		{
			other->died = gameTime + 1;
		}
		const int16_t turn = int16_t(moveSteeringDirection(self));
		if (c.expectedSide == 0)
		{
			EXPECT_EQ(turn, 0);
		}
		else
		{
			EXPECT_GT(turn * c.expectedSide, 1000) << "turn " << turn;
		}
		killDroid(self);
		if (other)
		{
			other->died = 0;
			killDroid(other);
		}
	}
}

// A unit overtaking from behind is expected ahead of us unless the tile it would reach blocks it.
TEST_F(Movement, SteeringIgnoresAPredictionIntoABlockingTile)
{
	for (bool blocked : {false, true})
	{
		SCOPED_TRACE(blocked ? "the predicted tile blocks" : "the predicted tile is open");
		DROID *self = unitAt(10, 10);
		self->sMove.moveTarget = {self->pos.x, self->pos.y + 1000};
		DROID *other = unitAt(10, 10);
		other->pos = {self->pos.x + 200, self->pos.y - 30, 0};
		other->sMove.moveTarget = {other->pos.x, other->pos.y + 2000};
		other->sMove.moveSpeed = other->getPropulsionStats()->speed;
		other->sMove.moveDirection = 0;
		const int32_t tx = map_coord(other->pos.x), ty = map_coord(other->pos.y + 74);
		if (blocked)
		{
			auxMaps[0][size_t(ty) * size_t(mapWidth) + size_t(tx)] |= AUXBITS_BLOCK;
		}
		gridReset();
		const int16_t turn = int16_t(moveSteeringDirection(self));
		if (blocked)
		{
			EXPECT_EQ(turn, 0);
		}
		else
		{
			EXPECT_LT(turn, -200);
		}
		auxMaps[0][size_t(ty) * size_t(mapWidth) + size_t(tx)] &= uint8_t(~AUXBITS_BLOCK);
		killDroid(self);
		killDroid(other);
	}
}

// Driving into a blocking tile starts a bump when none is recorded; a bump already recorded keeps its time of the
// latest contact, which only running into another unit renews (the pause after a bump ends by that time).
TEST_F(Movement, ABlockingTileStartsABumpAndLeavesOneAlreadyRecorded)
{
	for (bool recorded : {false, true})
	{
		SCOPED_TRACE(recorded ? "a bump is recorded" : "no bump is recorded");
		gameTime = 20000;
		DROID *d = unitAt(10, 10);
		const int32_t tx = 11, ty = 10;
		auxMaps[0][size_t(ty) * size_t(mapWidth) + size_t(tx)] |= AUXBITS_BLOCK;
		d->pos.x = world_coord(tx) - 2;
		if (recorded)
		{
			d->sMove.bumpTime = gameTime - 3000;
			d->sMove.lastBump = 1000;
			d->sMove.pauseTime = 1500;
		}
		int32_t vx = 256 * 200, vy = 0;
		uint16_t slideDir = 0;
		moveCalcBlockingSlide(d, &vx, &vy, 0x4000, &slideDir);
		EXPECT_EQ(d->sMove.bumpTime, recorded ? gameTime - 3000 : gameTime);
		EXPECT_EQ(d->sMove.lastBump, recorded ? 1000 : 0);
		EXPECT_EQ(d->sMove.pauseTime, recorded ? 1500 : 0);
		EXPECT_EQ(vx, 0) << "the tile ahead stops the way into it";
		auxMaps[0][size_t(ty) * size_t(mapWidth) + size_t(tx)] &= uint8_t(~AUXBITS_BLOCK);
		killDroid(d);
	}
}

// Flames flicker over a burning unit the local player sees, once a movement tick, within a few units of its centre;
// none over a person, an unseen unit or one not burning.
TEST_F(Movement, ABurningUnitThePlayerSeesFlickersEveryTick)
{
	std::vector<Vector3i> flames;
	const auto installed = viewNotifications().effect;
	viewNotifications().effect = [&flames](const SimEffect &e) { flames.push_back(e.position); };
	struct Case
	{
		const char *what;
		bool burning, seen;
		DROID_TYPE kind;
		size_t flames; // in ten ticks
	};
	for (const Case &c :
	     {Case{"burning and seen", true, true, DROID_WEAPON, 10}, Case{"not burning", false, true, DROID_WEAPON, 0},
	      Case{"unseen", true, false, DROID_WEAPON, 0}, Case{"a person", true, true, DROID_PERSON, 0}})
	{
		SCOPED_TRACE(c.what);
		DROID *d = unitAt(10, 10);
		d->droidType = c.kind;
		d->visible[selectedPlayer] = c.seen ? UINT8_MAX : 0;
		d->periodicalDamageStart = c.burning ? gameTime : 0;
		flames.clear();
		for (int i = 0; i < 10; ++i)
		{
			gridReset();
			moveUpdateDroid(d);
			gameTime += deltaGameTime;
		}
		EXPECT_EQ(flames.size(), c.flames);
		for (const Vector3i &at : flames)
		{
			EXPECT_GE(at.x - d->pos.x, -17);
			EXPECT_LE(at.x - d->pos.x, 18);
			EXPECT_GE(at.z - d->pos.y, -17);
			EXPECT_LE(at.z - d->pos.y, 18);
		}
		killDroid(d);
	}
	viewNotifications().effect = installed;
}

// How another unit is expected to move follows each thing it depends on, however often the same unit was judged
// before with something else changed: heading, speed, target, place and top speed.
TEST_F(Movement, AnObstaclesExpectedMotionFollowsEachOfItsInputs)
{
	DROID *other = unitAt(10, 10);
	PROPULSION_STATS &prop = *other->getPropulsionStats();
	const int32_t topSpeed = prop.speed;
	const Vector3i place = other->pos;
	const auto standard = [&]
	{
		prop.speed = topSpeed;
		other->pos = place;
		other->sMove.moveTarget = {place.x + 300, place.y + 40};
		other->sMove.moveDirection = 9000;
		other->sMove.moveSpeed = topSpeed / 2;
	};
	struct Case
	{
		const char *name;
		void (*change)(DROID *, PROPULSION_STATS &);
	};
	const Case cases[] = {
	    {"heading", [](DROID *d, PROPULSION_STATS &) { d->sMove.moveDirection = 30000; }},
	    {"speed", [](DROID *d, PROPULSION_STATS &) { d->sMove.moveSpeed = 5; }},
	    {"target", [](DROID *d, PROPULSION_STATS &) { d->sMove.moveTarget.y -= 500; }},
	    {"place", [](DROID *d, PROPULSION_STATS &) { d->pos.x += 100; }},
	    {"top speed", [](DROID *, PROPULSION_STATS &p) { p.speed /= 3; }},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		standard();
		c.change(other, prop);
		const Vector2i changed = steering::CollisionAvoidanceBehavior::estimateObstacleVelocity(other);
		standard();
		const Vector2i unchanged = steering::CollisionAvoidanceBehavior::estimateObstacleVelocity(other);
		EXPECT_FALSE(changed == unchanged);
		c.change(other, prop);
		const Vector2i again = steering::CollisionAvoidanceBehavior::estimateObstacleVelocity(other);
		EXPECT_EQ(again.x, changed.x);
		EXPECT_EQ(again.y, changed.y);
	}
	standard();
	killDroid(other);
}

// A formation lives as long as one of its units does: a destroyed unit leaves it at once, and a unit freed
// without being destroyed leaves it when its record goes.
TEST_F(Movement, AFormationGoesWithTheLastOfItsUnits)
{
	DROID *a = unitAt(5, 5);
	DROID *b = unitAt(6, 5);
	const int32_t x = world_coord(20), y = world_coord(20);
	UNIT_FORMATION *formation = nullptr;
	ASSERT_TRUE(formationNew(&formation, 0, FS_LINE, x, y, 0));
	for (DROID *d : {a, b})
	{
		formationJoin(formation, d);
		d->psFormation = formation;
	}
	destroyDroid(a, gameTime);
	EXPECT_EQ(a->psFormation, nullptr);
	EXPECT_EQ(formationFind(0, x, y), formation);
	killDroid(b);
	gameTime += 10 * deltaGameTime;
	objmemProcessDestroyedList();
	EXPECT_EQ(formationFind(0, x, y), nullptr);
}
