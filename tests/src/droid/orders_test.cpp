// Order names and validity, the order list, order entry points, actions and the difficulty modifiers.
#include <gtest/gtest.h>

#include "../objects/unitworld.h"
#include "droid/action.h"
#include "droid/difficulty.h"
#include "droid/droidsteps.h"
#include "droid/order.h"
#include "droid/orderlist.h"
#include "droid/secondary.h"
#include "lib/framework/debug.h"
#include "map/mapgrid.h"
#include "objects/viewnotify.h"
#include "src/multiplay/multiplay.h"

// Checks order names, list rules and refusals by comparing a droid's fields before and after a
// single call. The plain tests need no world; those on the Orders fixture build droids from JSON
// designs and often write order, action or list fields directly, which reaches states the entry
// points would refuse. Difficulty, game time, the selected player and the view callbacks are
// globals, so a test that changes one can affect the tests after it.
TEST(OrderNames, NamesKeysAndValiditySets)
{
	EXPECT_STREQ(getDroidOrderName(DroidOrderType(11)), "DORDER_UNUSED_4");
	EXPECT_STREQ(getDroidOrderKey(DroidOrderType(11)), "Err");
	EXPECT_STREQ(getDroidOrderName(DORDER_CIRCLE), "DORDER_CIRCLE");
	// Keys are not unique: both return-to-repair orders can share one, so a key can't be mapped
	// back to an order.
	EXPECT_STREQ(getDroidOrderKey(DORDER_RTR_SPECIFIED), "RTR");
	EXPECT_STREQ(getDroidActionName(DACTION_UNKNOWN), "ACTION UNKNOWN");
	EXPECT_TRUE(validOrderForLoc(DORDER_CIRCLE));
	EXPECT_FALSE(validOrderForLoc(DORDER_HOLD));
	EXPECT_TRUE(validOrderForObj(DORDER_RTR_SPECIFIED));
	EXPECT_FALSE(validOrderForObj(DORDER_CIRCLE));
}

TEST(OrderNames, OutOfRangeValuesAreReportedNotIndexed)
{
	EXPECT_STREQ(getDroidOrderName(DroidOrderType(37)), "DORDER_#INVALID#");
	EXPECT_STREQ(getDroidOrderKey(DroidOrderType(42)), "Err");
	// Unlike the two order lookups, this one has no placeholder text, so a caller must check for
	// null before printing.
	EXPECT_EQ(getDroidActionName(DROID_ACTION(42)), nullptr);
}

TEST(Difficulty, ModifiersFollowTheLevel)
{
	bMultiPlayer = false;
	setDifficultyLevel(DL_EASY);
	// 99 exposes the rounding: 99 * 125 / 100 is 123.75 and is cut to 123.
	EXPECT_EQ(modifyDamageForDifficulty(99, true), 123);
	EXPECT_EQ(modifyDamageForDifficulty(100, false), 85);
	setDamageModifiers(1, 0);
	EXPECT_EQ(modifyDamageForDifficulty(100, true), 1);
	// The second modifier is 0, yet the result is 1: damage never drops to nothing here.
	EXPECT_EQ(modifyDamageForDifficulty(100, false), 1);
	setDamageModifiers(999, 1);
	EXPECT_EQ(modifyDamageForDifficulty(100, true), 999);
	setDifficultyLevel(7);
	EXPECT_EQ(getDifficultyLevel(), 7);
	EXPECT_EQ(modifyDamageForDifficulty(100, true), 999); // an unknown level keeps the modifiers
	bMultiPlayer = true;
	applyDifficultyForGame();
	// The 999 set above must not leak into a multiplayer game, where both sides get 100 percent.
	EXPECT_EQ(modifyDamageForDifficulty(100, true), 100);
	EXPECT_EQ(modifyDamageForDifficulty(100, false), 100);
	bMultiPlayer = false;
	setDifficultyLevel(DL_NORMAL);
}

class Orders : public UnitWorld
{
};

TEST_F(Orders, StateQueriesFollowOrderAndAction)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 0);
	DROID *other = build(R"({"body": "Light", "propulsion": "Wheels"})", 0);
	d->order.type = DORDER_RTR_SPECIFIED;
	// The match works one way: asking for the general order accepts the specified one, but not the
	// reverse.
	EXPECT_TRUE(orderStateMatches(d, DORDER_RTR));
	d->order.type = DORDER_RTR;
	EXPECT_FALSE(orderStateMatches(d, DORDER_RTR_SPECIFIED));
	d->order.type = DORDER_BUILD;
	d->order.psObj = other;
	d->action = DACTION_MOVETOBUILD;
	// The target is set and the unit is on its way to build, but the order type differs, so no
	// target is returned.
	EXPECT_EQ(orderStateTarget(d, DORDER_HELPBUILD), nullptr);
	d->order.type = DORDER_HELPBUILD;
	EXPECT_EQ(orderStateTarget(d, DORDER_HELPBUILD), other);
	d->order = DroidOrderInfo();
}

TEST_F(Orders, QueueStartsInOrderAndDropsDeadTargets)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 0);
	DROID *a = build(R"({"body": "Light", "propulsion": "Wheels"})", 1);
	DROID *b = build(R"({"body": "Light", "propulsion": "Wheels"})", 1);
	DROID *c = build(R"({"body": "Light", "propulsion": "Wheels"})", 1);
	for (DROID *t : {a, b, c})
	{
		DroidOrderInfo o;
		o.type = DORDER_ATTACK;
		o.psObj = t;
		d->asOrderList.push_back(o);
	}
	// Pushing to the list directly bypasses the counter, so it has to be set by hand.
	d->listSize = 3;
	// The first and last entries die, so removal must cope with both ends and keep the middle one.
	a->died = 2000;
	c->died = 2000;
	orderCheckList(d);
	ASSERT_EQ(d->asOrderList.size(), 1u);
	EXPECT_EQ(d->asOrderList[0].psObj, b);
	EXPECT_EQ(d->listSize, 1);
	a->died = c->died = 0;

	// A queued GUARD is not a valid list entry: refused and gone.
	DroidOrderInfo guard;
	guard.type = DORDER_GUARD;
	d->asOrderList = {guard};
	d->listSize = 1;
	EXPECT_FALSE(orderDroidList(d));
	EXPECT_TRUE(d->asOrderList.empty());
	EXPECT_EQ(d->listSize, 0);
}

TEST_F(Orders, ClearingTheListKeepsPendingEntries)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels"})", 0);
	d->asOrderList.resize(3);
	// Entries past listSize are pending. Clearing removes just the counted ones, here 0 of 3.
	d->listSize = 0;
	orderClearDroidList(d);
	EXPECT_EQ(d->asOrderList.size(), 3u);
}

TEST_F(Orders, BadTargetsAreRefusedWithoutChange)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 0);
	DROID *unarmed = build(R"({"body": "Light", "propulsion": "Wheels"})", 0);
	DROID *target = build(R"({"body": "Light", "propulsion": "Wheels"})", 1);
	orderDroidObj(d, DORDER_ATTACK, nullptr, ModeImmediate);
	EXPECT_EQ(d->order.type, DORDER_NONE);
	target->died = 2000;
	orderDroidObj(d, DORDER_ATTACK, target, ModeImmediate);
	EXPECT_EQ(d->order.type, DORDER_NONE);
	target->died = 0;
	// Without a weapon an attack order is not taken.
	orderDroidObj(unarmed, DORDER_ATTACK, target, ModeImmediate);
	EXPECT_EQ(unarmed->order.type, DORDER_NONE);
	EXPECT_EQ(unarmed->action, DACTION_NONE);
}

TEST_F(Orders, HoldAnswersHoldAndRefusedActionsChangeNothing)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 0);
	// Starting from pursue proves that the hold answer below comes from the order, not from a
	// setting already stored.
	d->secondaryOrder = (d->secondaryOrder & ~0xC0u) | SECSTATE_HALT_PURSUE;
	orderDroid(d, DORDER_HOLD, ModeImmediate);
	EXPECT_EQ(d->order.type, DORDER_HOLD);
	EXPECT_EQ(secondaryQueryState(d, SECORDER_HALT, ModeImmediate), SECSTATE_HALT_HOLD);

	d->action = DACTION_NONE;
	actionDroid(d, DACTION_CIRCLE);
	actionDroid(d, DACTION_MOVETOATTACK);
	EXPECT_EQ(d->action, DACTION_NONE);
	actionDroid(d, DACTION_ATTACK, d); // never itself
	EXPECT_EQ(d->action, DACTION_NONE);

	gameTime = 10000;
	actionDroid(d, DACTION_SULK);
	EXPECT_EQ(d->action, DACTION_SULK);
	// The start time lies ahead of the clock: 10000 plus a delay of 1500 to 3999.
	EXPECT_GE(d->actionStarted, 11500u);
	EXPECT_LE(d->actionStarted, 13999u);
}

TEST_F(Orders, PullBackPointFromTheTargetItself)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels"})", 0);
	int32_t x = 0, y = 0;
	pullBackPoint(d, d->pos.x, d->pos.y, &x, &y);
	// With no direction to retreat in, the point moves 1280 along both axes, capped at the map's
	// last unit. On a map 32 tiles wide, x = 3000 gives 4095 instead of 4280.
	EXPECT_EQ(x, std::min(d->pos.x + 1280, std::max(mapWidth * 128 - 1, 1)));
	EXPECT_EQ(y, std::min(d->pos.y + 1280, std::max(mapHeight * 128 - 1, 1)));
}

TEST_F(Orders, AWorkOrderThatEndsRefreshesThePanelsOfTheLocalPlayerOnly)
{
	const ViewNotifications subscribed = viewNotifications();
	int refreshes = 0;
	// The callback captures a local by reference, so the saved set must be restored before this
	// test returns.
	viewNotifications().refreshPanels = [&] { ++refreshes; };
	selectedPlayer = 0;
	DROID *target = build(R"({"body": "Light", "propulsion": "Wheels"})", 2);
	for (unsigned player : {0u, 1u})
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Wheels"})", player);
		d->order.type = DORDER_OBSERVE;
		d->order.psObj = target;
		d->action = DACTION_NONE; // the watching is over
		const int before = refreshes;
		orderUpdateDroid(d);
		// The order ends for both players, so the missing refresh for player 1 is due to ownership
		// alone.
		EXPECT_EQ(d->order.type, DORDER_NONE);
		EXPECT_EQ(refreshes - before, player == 0 ? 1 : 0) << player;
	}
	viewNotifications() = subscribed;
}

// An attack on a target taken off the map (aboard a transporter) is neither taken nor kept: the action update drops
// such a target at once, so an attack that went on would start again, with a new route, in every tick.
TEST_F(Orders, AnAttackOnATargetTakenOffTheMapEnds)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 0);
	DROID *target = build(R"({"body": "Light", "propulsion": "Wheels"})", 1);
	target->died = 1;
	orderDroidObj(d, DORDER_ATTACK, target, ModeImmediate);
	EXPECT_EQ(d->order.type, DORDER_NONE) << "not taken";
	d->order = DroidOrderInfo();
	// Written directly because orderDroidObj refuses this target, which would leave the update
	// nothing to drop.
	d->order.type = DORDER_ATTACK;
	d->order.psObj = target;
	d->action = DACTION_ATTACK;
	orderUpdateDroid(d);
	EXPECT_EQ(d->order.type, DORDER_NONE) << "not kept";
	target->died = 0;
}
