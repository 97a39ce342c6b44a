// Scouting, patrolling and circling: what units engage on the way, how far they chase, and where they go next.
#include "battleworld.h"
#include "droid/action.h"
#include "droid/droidsteps.h"
#include "droid/order.h"
#include "droid/secondary.h"
#include "map/pathfinding.h"
#include "objects/experience.h"

namespace
{
class Patrols : public Battle
{
protected:
	void SetUp() override
	{
		Battle::SetUp();
		armGun(1, 0, 0);
	}

	static int64_t distSq(Vector2i a, Vector2i b)
	{
		const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
		return dx * dx + dy * dy;
	}

	DROID *vtolAt(int32_t x, int32_t y, unsigned player)
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Rotor", "weapons": ["Gun"]})", player);
		d->pos = {x, y, 0};
		return d;
	}
};

// With fire at will a scout attacks an enemy it meets; returning fire only, it drives on and its order ends there.
TEST_F(Patrols, AScoutEngagesOnTheWayOnlyWhenFiringAtWill)
{
	for (const bool fireAtWill : {true, false})
	{
		DROID *scout = unitAt(3, 10, 0, true);
		DROID *enemy = unitAt(9, 12, 1, false);
		if (!fireAtWill)
		{
			secondarySetState(scout, SECORDER_ATTACK_LEVEL, SECSTATE_ALEV_ATTACKED, ModeImmediate);
		}
		orderDroidLoc(scout, DORDER_SCOUT, world_coord(16) + 64, world_coord(10) + 64, ModeImmediate);
		bool attacked = false;
		for (int t = 0; t < 400 && scout->order.type == DORDER_SCOUT; ++t)
		{
			tick();
			attacked = attacked || scout->action == DACTION_ATTACK || scout->action == DACTION_MOVETOATTACK;
		}
		EXPECT_EQ(attacked, fireAtWill);
		if (!fireAtWill)
		{
			EXPECT_EQ(scout->order.type, DORDER_NONE);
			EXPECT_LE(distSq({scout->pos.x, scout->pos.y}, {world_coord(16) + 64, world_coord(10) + 64}), 1048575);
		}
		killDroid(scout);
		killDroid(enemy);
	}
}

// A unit that can neither attack nor observe nor help stops on every step of the way and is sent on at once: it
// ends its leg as soon as it is near the leg's end, where an armed one drives on to the end itself; and, with
// routes coming back on a later tick as in a game, it still gets there past an enemy, scouting and patrolling alike.
TEST_F(Patrols, AUnitThatCannotEngageEndsItsLegNearItsEndAndDrivesOnPastAnEnemy)
{
	for (const bool armed : {false, true})
	{
		DROID *d = unitAt(3, 10, 0, armed);
		const Vector2i end{d->pos.x + 900, d->pos.y};
		orderDroidLoc(d, DORDER_SCOUT, end.x, end.y, ModeImmediate);
		ASSERT_EQ(d->action, DACTION_MOVE);
		orderUpdateDroid(d);
		EXPECT_EQ(d->order.type == DORDER_NONE, !armed) << (armed ? "armed" : "unarmed");
		killDroid(d);
	}
	for (const DroidOrderType order : {DORDER_SCOUT, DORDER_PATROL})
	{
		SCOPED_TRACE(order);
		DROID *d = unitAt(3, 10, 0, false);
		DROID *enemy = unitAt(9, 12, 1, false);
		const Vector2i start{d->pos.x, d->pos.y}, end{world_coord(16) + 64, world_coord(10) + 64};
		fpathStartWorkers(1);
		orderDroidLoc(d, order, end.x, end.y, ModeImmediate);
		bool arrived = false;
		for (int t = 0; t < 600 && !arrived; ++t)
		{
			tick();
			arrived = order == DORDER_SCOUT ? d->order.type == DORDER_NONE : d->order.pos == start;
		}
		fpathStopThreads();
		EXPECT_TRUE(arrived);
		EXPECT_LE(distSq({d->pos.x, d->pos.y}, end), 1048575);
		killDroid(d);
		killDroid(enemy);
	}
}

// A patrolling unit that chased its target more than 1280 units from where the attack began turns back, unless it
// is told to pursue; at the end of a leg it turns round toward the other end.
TEST_F(Patrols, APatrolTurnsBackFromALongChaseAndWalksItsLegsInTurn)
{
	for (const bool pursue : {false, true})
	{
		DROID *d = unitAt(10, 10, 0, true);
		DROID *enemy = unitAt(25, 10, 1, false);
		orderDroidLoc(d, DORDER_PATROL, world_coord(20), world_coord(10), ModeImmediate);
		if (pursue)
		{
			secondarySetState(d, SECORDER_HALT, SECSTATE_HALT_PURSUE, ModeImmediate);
		}
		actionDroid(d, DACTION_ATTACK, enemy);
		d->actionPos = {d->pos.x - 1300, d->pos.y};
		orderUpdateDroid(d);
		EXPECT_EQ(d->action == DACTION_RETURNTOPOS, !pursue);
		killDroid(d);
		killDroid(enemy);
	}

	DROID *d = unitAt(10, 10, 0, false);
	const Vector2i start{d->pos.x, d->pos.y};
	const Vector2i end{world_coord(14) + 64, world_coord(10) + 64};
	orderDroidLoc(d, DORDER_PATROL, end.x, end.y, ModeImmediate);
	d->pos.x = end.x; // arrived
	actionDroid(d, DACTION_NONE);
	orderUpdateDroid(d);
	EXPECT_EQ(d->order.type, DORDER_PATROL);
	EXPECT_EQ(d->order.pos, start);
	EXPECT_EQ(d->order.pos2, end);
	EXPECT_EQ(d->action, DACTION_MOVE);
}

// Circling VTOLs fly to points 1500 units from the centre, 30 degrees on each time; near the map's edge points off
// the map are skipped.
TEST_F(Patrols, ACirclingVtolFliesRoundItsCentreAndStaysOnTheMap)
{
	for (const Vector2i centre : {Vector2i{2048, 2048}, Vector2i{300, 2048}})
	{
		DROID *vtol = vtolAt(centre.x, centre.y + 1500, 0);
		secondarySetState(vtol, SECORDER_ATTACK_LEVEL, SECSTATE_ALEV_NEVER, ModeImmediate);
		orderDroidLoc(vtol, DORDER_CIRCLE, centre.x, centre.y, ModeImmediate);
		ASSERT_EQ(vtol->order.type, DORDER_CIRCLE);
		actionDroid(vtol, DACTION_NONE);
		for (int leg = 0; leg < 12; ++leg)
		{
			orderUpdateDroid(vtol);
			ASSERT_EQ(vtol->action, DACTION_MOVE);
			const Vector2i point = vtol->actionPos;
			EXPECT_NEAR(std::sqrt(double(distSq(point, centre))), 1500, 2);
			EXPECT_GE(point.x, 0);
			EXPECT_LT(point.x, world_coord(mapWidth));
			vtol->pos = {point.x, point.y, 0};
		}
		killDroid(vtol);
	}
}
} // namespace
