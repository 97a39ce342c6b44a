// Commanders on a small battlefield: the group takes the commander's orders, its size is limited by rank, and it
// is released when the commander dies; the player's fire designator.
#include "battleworld.h"

#include "droid/cmddroid.h"
#include "droid/droidsteps.h"
#include "droid/order.h"
#include "droid/orderlist.h"
#include "droid/secondary.h"
#include "objects/droidlife.h"
#include "objects/experience.h"
#include "objects/viewnotify.h"
#include "tests/framework/log_capture.h"

namespace
{
// Plays commanders and their units through orders, direct calls and game ticks, then checks who
// leads whom and what each member does. Units join by cmdDroidAddDroid or by a
// DORDER_COMMANDERSUPPORT order, and the link is the unit's psGroup with its psCommander. Set-up
// arms the gun, clears the designators and allows six members at every rank. Some tests write
// orders, actions or death times straight into a unit, so that a single update function can be
// checked without the rest of a tick.
class Commanders : public Battle
{
protected:
	void SetUp() override
	{
		Battle::SetUp();
		armGun(10, 0, 0);
		cmdDroidResetDesignators();
		setLimit(6, 0);
	}

	// The limit is base plus perRank for each rank: (2, 1) allows two units at rank 0 and three at
	// rank 1. It is written for every brain and every player, so it holds whichever brain a
	// commander carries.
	static void setLimit(int32_t base, int32_t perRank)
	{
		for (BRAIN_STATS &brain : asBrainStats)
		{
			for (BrainUpgrade &up : brain.upgrade)
			{
				up.maxDroids = base;
				up.maxDroidsMult = perRank;
			}
		}
	}

	// The design has a brain and no weapon, so an attack order can only be carried out by the
	// group.
	DROID *commanderAt(int32_t tx, int32_t ty, unsigned player = 0)
	{
		DROID *d =
		    build(R"({"type": "DROID_COMMAND", "body": "Light", "propulsion": "Wheels", "brain": "Cmd"})", player);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}

	DROID *sensorAt(int32_t tx, int32_t ty)
	{
		DROID *d = build(R"({"type": "SENSOR", "body": "Light", "propulsion": "Wheels", "sensor": "Mast"})", 0);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}

	static bool leads(const DROID *commander, const DROID *unit)
	{
		// hasCommander comes first so that psGroup is read only for a unit that is in a led group.
		return hasCommander(unit) && unit->psGroup->psCommander == commander;
	}
};
} // namespace

// The halt state comes from the commander's word, also while the commander stands under a hold order (which the
// halt query reports as hold without changing the word).
TEST_F(Commanders, JoiningUnitTakesTheCommandersStatesAndGuardsIt)
{
	for (const bool holding : {false, true})
	{
		SCOPED_TRACE(holding ? "commander under a hold order" : "commander moving freely");
		// The second round uses row 14 because the units of the first round still stand in row 10.
		DROID *cmd = commanderAt(10, holding ? 14 : 10);
		secondarySetState(cmd, SECORDER_HALT, SECSTATE_HALT_PURSUE, ModeImmediate);
		secondarySetState(cmd, SECORDER_ATTACK_LEVEL, SECSTATE_ALEV_ATTACKED, ModeImmediate);
		if (holding)
		{
			orderDroid(cmd, DORDER_HOLD, ModeImmediate);
			ASSERT_EQ(secondaryQueryState(cmd, SECORDER_HALT, ModeImmediate), SECSTATE_HALT_HOLD);
		}
		DROID *tank = unitAt(12, holding ? 14 : 10, 0, true);
		tank->group = 3;
		orderDroidObj(tank, DORDER_COMMANDERSUPPORT, cmd, ModeImmediate);
		EXPECT_TRUE(leads(cmd, tank));
		// Joining takes the unit out of numbered group 3, and 255 is what remains.
		EXPECT_EQ(tank->group, 255);
		EXPECT_EQ(tank->order.type, DORDER_GUARD);
		EXPECT_EQ(tank->order.psObj, cmd);
		// The halt bits are read from the word itself, since a query can answer from the current
		// order instead, as it does for the holding commander.
		EXPECT_EQ(tank->secondaryOrder & 0xC0, uint32_t(SECSTATE_HALT_PURSUE));
		EXPECT_EQ(secondaryQueryState(tank, SECORDER_ATTACK_LEVEL, ModeImmediate), SECSTATE_ALEV_ATTACKED);
		// The commander is not counted among its members.
		EXPECT_EQ(cmd->psGroup->getNumMembers(), 1u);
	}
}

TEST_F(Commanders, GroupLimitRefusesTheNextUnitUntilTheCommanderIsPromoted)
{
	setLimit(2, 1);
	DROID *cmd = commanderAt(10, 10);
	std::vector<DROID *> tanks;
	for (int i = 0; i < 4; ++i)
	{
		tanks.push_back(unitAt(12 + i, 12, 0, true));
		tanks.back()->group = 5;
	}
	EXPECT_EQ(cmdDroidGroupLimit(cmd), 2u);
	EXPECT_TRUE(cmdDroidAddDroid(cmd, tanks[0]));
	EXPECT_TRUE(cmdDroidAddDroid(cmd, tanks[1]));
	EXPECT_FALSE(cmdDroidAddDroid(cmd, tanks[2]));
	EXPECT_FALSE(leads(cmd, tanks[2]));
	EXPECT_EQ(tanks[2]->group, 5) << "a refused unit stays in its numbered group";
	EXPECT_NE(tanks[2]->order.type, DORDER_GUARD);

	// Four points of experience, each counted as 65536. The limit follows the rank at once: 2 + 1
	// * 1 = 3, which takes tanks[2] and still leaves tanks[3] out.
	cmd->experience = 4 * 65536; // rank 1: one more place
	EXPECT_EQ(cmdDroidGroupLimit(cmd), 3u);
	EXPECT_TRUE(cmdDroidAddDroid(cmd, tanks[2]));
	EXPECT_FALSE(cmdDroidAddDroid(cmd, tanks[3]));
	EXPECT_EQ(cmd->psGroup->getNumMembers(), 3u);
}

TEST_F(Commanders, JoiningTellsTheGroupsBarAndARefusedUnitIsRegatheredWithItsGroup)
{
	// The callbacks are global and the one set below refers to a local counter, so the saved copy
	// must be put back before the test ends.
	const ViewNotifications subscribed = viewNotifications();
	int groupsChanged = 0;
	viewNotifications().controlGroupsChanged = [&](std::optional<uint8_t>) { ++groupsChanged; };
	setLimit(1, 0);
	DROID *cmd = commanderAt(10, 10);
	DROID *joins = unitAt(12, 10, 0, true);
	joins->group = 3;
	EXPECT_TRUE(cmdDroidAddDroid(cmd, joins));
	EXPECT_EQ(groupsChanged, 1) << "it left group 3";

	// Refused, the unit stays in group 5, whose other member is selected: it is selected with its group again.
	DROID *refused = unitAt(13, 10, 0, true);
	DROID *mate = unitAt(14, 10, 0, true);
	refused->group = mate->group = 5;
	mate->selected = true;
	// The limit of one is already used up by the first unit.
	EXPECT_FALSE(cmdDroidAddDroid(cmd, refused));
	EXPECT_EQ(refused->group, 5);
	EXPECT_TRUE(refused->selected);
	EXPECT_EQ(groupsChanged, 1) << "no group changed";
	viewNotifications() = subscribed;
}

TEST_F(Commanders, OnlyACommanderOfTheUnitsOwnPlayerLeadsIt)
{
	DROID *mine = commanderAt(10, 10);
	DROID *theirs = commanderAt(20, 20, 1);
	DROID *tank = unitAt(12, 10, 0, true);
	DROID *other = unitAt(14, 10, 0, true);
	LogCapture log;
	// Four refusals: a commander of another player, a leader that is no commander, a commander as
	// the member, and no unit at all.
	EXPECT_FALSE(cmdDroidAddDroid(theirs, tank));
	EXPECT_FALSE(cmdDroidAddDroid(other, tank));
	EXPECT_FALSE(cmdDroidAddDroid(mine, commanderAt(11, 11)));
	EXPECT_FALSE(cmdDroidAddDroid(mine, nullptr));
	EXPECT_FALSE(hasCommander(nullptr));
	EXPECT_EQ(cmdGetCommanderLevel(nullptr), 0u);
	orderDroidObj(tank, DORDER_COMMANDERSUPPORT, other, ModeImmediate); // as a message naming a tank would
	EXPECT_FALSE(hasCommander(tank));
	// A commander that was never joined may have no group yet, so both a missing and an empty
	// group pass.
	EXPECT_TRUE(mine->psGroup == nullptr || mine->psGroup->getNumMembers() == 0);
}

TEST_F(Commanders, CommanderPassesAMoveToItsGroupAndTheyAllArrive)
{
	DROID *cmd = commanderAt(5, 5);
	DROID *a = unitAt(6, 5, 0, true);
	DROID *b = unitAt(5, 6, 0, true);
	ASSERT_TRUE(cmdDroidAddDroid(cmd, a));
	ASSERT_TRUE(cmdDroidAddDroid(cmd, b));
	orderDroidLoc(cmd, DORDER_MOVE, world_coord(20) + 64, world_coord(20) + 64, ModeImmediate);
	for (DROID *d : {a, b})
	{
		// The order reaches the members within the commander's own order call, before any tick.
		EXPECT_EQ(d->order.type, DORDER_MOVE);
		EXPECT_EQ(d->order.pos, cmd->order.pos);
	}
	// The loop runs while at least one of the three is busy, for at most 600 ticks.
	for (int i = 0; i < 600 && (cmd->action != DACTION_NONE || a->action != DACTION_NONE || b->action != DACTION_NONE);
	     ++i)
	{
		tick();
	}
	for (DROID *d : {cmd, a, b})
	{
		// Three tiles of tolerance, 384 units, because the units cannot all stop on the same spot.
		EXPECT_LT(std::abs(d->pos.x - (world_coord(20) + 64)), 3 * TILE_UNITS) << d->id;
		EXPECT_LT(std::abs(d->pos.y - (world_coord(20) + 64)), 3 * TILE_UNITS) << d->id;
	}
	// Idle again, the group goes back to guarding its commander (a unit that stopped in the last tick first drops
	// its finished move).
	for (int i = 0; i < 3 && a->order.type != DORDER_GUARD; ++i)
	{
		tick();
	}
	EXPECT_TRUE(leads(cmd, a));
	EXPECT_EQ(a->order.type, DORDER_GUARD);
	EXPECT_EQ(a->order.psObj, cmd);
}

TEST_F(Commanders, GroupAttackGoesToWhoCanHitTheTargetAndSensorsObserveIt)
{
	DROID *cmd = commanderAt(10, 10);
	DROID *gunner = unitAt(11, 10, 0, true);
	DROID *antiAir = unitAt(10, 11, 0, true);
	DROID *sensor = sensorAt(9, 10);
	DROID *retreating = unitAt(9, 9, 0, true);
	for (DROID *d : {gunner, antiAir, sensor, retreating})
	{
		ASSERT_TRUE(cmdDroidAddDroid(cmd, d));
	}
	asWeaponStats[weaponIndex("Bomb")].targetLayers = 2; // air only
	// The weapon is swapped after the unit was built, which leaves a member that cannot hit ground
	// targets.
	antiAir->asWeaps[0].nStat = weaponIndex("Bomb");
	// Set after joining, because joining gives a guard order that would replace it.
	retreating->order.type = DORDER_RTR;
	DROID *enemy = unitAt(13, 10, 1, false);

	orderDroidObj(cmd, DORDER_ATTACK, enemy, ModeImmediate);
	// Guarding members keep their order and attack; the commander itself has no weapon to take it.
	EXPECT_EQ(gunner->order.type, DORDER_GUARD);
	EXPECT_EQ(gunner->action, DACTION_ATTACK);
	EXPECT_EQ(gunner->psActionTarget[0], enemy);
	EXPECT_NE(antiAir->action, DACTION_ATTACK);
	// Unlike the gunner, the sensor has its guard order replaced by one to observe the enemy.
	EXPECT_EQ(sensor->order.type, DORDER_OBSERVE);
	EXPECT_EQ(sensor->order.psObj, enemy);
	EXPECT_EQ(retreating->order.type, DORDER_RTR);
}

TEST_F(Commanders, GroupIsReleasedWhenTheCommanderDies)
{
	DROID *cmd = commanderAt(10, 10);
	DROID *a = unitAt(11, 10, 0, true);
	DROID *b = unitAt(10, 11, 0, true);
	ASSERT_TRUE(cmdDroidAddDroid(cmd, a));
	ASSERT_TRUE(cmdDroidAddDroid(cmd, b));
	cmdDroidSetDesignator(cmd);
	ASSERT_EQ(cmdDroidDesignatorOf(0), cmd);
	destroyDroid(cmd, gameTime);
	for (DROID *d : {a, b})
	{
		// The members are free as soon as the commander is destroyed, before any tick has run.
		EXPECT_FALSE(hasCommander(d));
		EXPECT_EQ(cmdGetCommanderLevel(d), 0u);
	}
	// Several rounds give the destroyed commander time to leave the object lists, while the
	// survivors keep updating and must not hold on to it.
	for (int i = 0; i < 5; ++i)
	{
		cmdDroidUpdate();
		tick();
		objmemProcessDestroyedList();
	}
	EXPECT_EQ(cmdDroidDesignatorOf(0), nullptr);
	for (DROID *d : {a, b})
	{
		// Only the address is compared, since the commander may already have been freed.
		EXPECT_NE(d->order.psObj, static_cast<BASE_OBJECT *>(cmd));
		EXPECT_EQ(d->died, 0u);
	}
}

TEST_F(Commanders, DesignatorIsSetAndClearedThroughTheSecondaryOrder)
{
	DROID *cmd = commanderAt(10, 10);
	DROID *tank = unitAt(12, 10, 0, true);
	secondarySetState(tank, SECORDER_FIRE_DESIGNATOR, SECSTATE_FIRE_DESIGNATOR, ModeImmediate);
	EXPECT_EQ(cmdDroidDesignatorOf(0), nullptr) << "only commanders designate";
	secondarySetState(cmd, SECORDER_FIRE_DESIGNATOR, SECSTATE_FIRE_DESIGNATOR, ModeImmediate);
	EXPECT_EQ(cmdDroidDesignatorOf(0), cmd);
	EXPECT_EQ(secondaryQueryState(cmd, SECORDER_FIRE_DESIGNATOR, ModeImmediate), uint32_t(SECSTATE_FIRE_DESIGNATOR));
	EXPECT_EQ(cmdDroidDesignatorOf(1), nullptr);
	// A state of zero takes the designator away again.
	secondarySetState(cmd, SECORDER_FIRE_DESIGNATOR, 0, ModeImmediate);
	EXPECT_EQ(cmdDroidDesignatorOf(0), nullptr);
}

// A designator stays while it is only off its list (aboard a transporter); a destroyed one is cleared.
TEST_F(Commanders, OnlyADestroyedDesignatorIsCleared)
{
	DROID *cmd = commanderAt(10, 10);
	cmdDroidSetDesignator(cmd);
	// A death time of 1 marks a unit that is merely off its list, while a real game time such as
	// 2000 marks a destroyed one.
	cmd->died = 1;
	cmdDroidUpdate();
	EXPECT_EQ(cmdDroidDesignatorOf(0), cmd);
	cmd->died = 2000;
	cmdDroidUpdate();
	EXPECT_EQ(cmdDroidDesignatorOf(0), nullptr);
	cmd->died = 0;
}

TEST_F(Commanders, IndexCountsTheOwnCommandersWithSmallerIds)
{
	std::vector<DROID *> cmds = {commanderAt(3, 3), commanderAt(5, 5), commanderAt(7, 7)};
	commanderAt(9, 9, 1); // another player's does not count
	std::vector<uint32_t> ids;
	for (DROID *c : cmds)
	{
		ids.push_back(c->id);
	}
	for (DROID *c : cmds)
	{
		// The expected place is worked out from the ids, so the test does not depend on the order
		// in which they were handed out. Places start at 1, and 0 is the answer for a unit that is
		// no commander.
		const unsigned smaller =
		    unsigned(std::count_if(ids.begin(), ids.end(), [&](uint32_t id) { return id < c->id; }));
		EXPECT_EQ(cmdDroidIndexOf(c), smaller + 1);
	}
	EXPECT_EQ(cmdDroidIndexOf(unitAt(2, 2, 0, true)), 0u);
}

TEST_F(Commanders, CommanderShareOfExperienceNeedsTheShooterInRange)
{
	DROID *cmd = commanderAt(10, 10);
	DROID *tank = unitAt(11, 10, 0, true);
	ASSERT_TRUE(cmdDroidAddDroid(cmd, tank));
	for (BRAIN_STATS &brain : asBrainStats)
	{
		brain.cmdExpRange = {1024};
	}
	cmdDroidUpdateExperience(tank, 1000);
	EXPECT_EQ(cmd->experience, 1000u);
	// The tank stood 128 units away, and now stands 2176 away, beyond the range of 1024.
	tank->pos.x += 2048;
	cmdDroidUpdateExperience(tank, 1000);
	EXPECT_EQ(cmd->experience, 1000u) << "out of command range";
	// Running over a person shares the same way: one point to the shooter, and to the commander only in range.
	droidGainKillExperience(tank);
	EXPECT_EQ(cmd->experience, 1000u) << "out of command range";
	tank->pos.x -= 2048;
	droidGainKillExperience(tank);
	EXPECT_EQ(cmd->experience, 1000u + 65536u);
	// Adding 1000 here would wrap round to 989 if the sum were not capped.
	cmd->experience = UINT32_MAX - 10;
	cmdDroidUpdateExperience(tank, 1000);
	EXPECT_EQ(cmd->experience, UINT32_MAX) << "the share stops short of overflowing";
}

TEST_F(Commanders, RecoverGoesToTheNearestMemberAndNotTheCommander)
{
	iIMDBaseShape model{std::make_unique<iIMDShape>(), "", ""};
	FEATURE_STATS drumStats;
	drumStats.subType = FEAT_OIL_DRUM;
	drumStats.model = &model;
	DROID *cmd = commanderAt(10, 10);
	// The drum is 8 tiles from this unit, 2 from the other and 6 from the commander. The farther
	// unit joins first, so the choice cannot come from the order of joining.
	DROID *far = unitAt(8, 10, 0, true);
	DROID *near = unitAt(14, 10, 0, true);
	ASSERT_TRUE(cmdDroidAddDroid(cmd, far));
	ASSERT_TRUE(cmdDroidAddDroid(cmd, near));
	FEATURE *drum = buildFeatureNewId(&drumStats, world_coord(16) + 64, world_coord(10) + 64, false);
	ASSERT_NE(drum, nullptr);
	orderDroidObj(cmd, DORDER_RECOVER, drum, ModeImmediate);
	EXPECT_EQ(near->order.type, DORDER_RECOVER);
	EXPECT_EQ(near->order.psObj, drum);
	EXPECT_EQ(far->order.type, DORDER_GUARD);
	EXPECT_EQ(cmd->order.type, DORDER_NONE);
}

// A holding member guarding its commander follows the commander's fight when its target is out of reach, and
// gives the target up when the commander is not fighting.
TEST_F(Commanders, AHoldingMemberOutOfRangeFollowsItsCommandersFight)
{
	for (const DroidOrderType commanderOrder : {DORDER_ATTACK, DORDER_NONE})
	{
		SCOPED_TRACE(getDroidOrderName(commanderOrder));
		DROID *cmd = commanderAt(5, 5);
		DROID *tank = unitAt(6, 5, 0, true);
		DROID *enemy = unitAt(25, 5, 1, false); // far beyond the gun's reach
		orderDroidObj(tank, DORDER_COMMANDERSUPPORT, cmd, ModeImmediate);
		ASSERT_TRUE(leads(cmd, tank));
		ASSERT_EQ(tank->order.type, DORDER_GUARD);
		// Clears the two halt bits before setting hold, so that no earlier halt state is mixed in.
		tank->secondaryOrder = (tank->secondaryOrder & ~0xC0u) | SECSTATE_HALT_HOLD;
		// Written directly, because a real attack order would be passed on to the group and change
		// the tank as well.
		cmd->order.type = commanderOrder;
		cmd->order.psObj = commanderOrder == DORDER_ATTACK ? enemy : nullptr;
		tank->action = DACTION_ATTACK;
		tank->psActionTarget[0] = enemy;
		// Only the action update runs, so the result is its decision alone: move to attack while
		// the commander fights, or stop.
		actionUpdateDroid(tank);
		EXPECT_EQ(tank->action, commanderOrder == DORDER_ATTACK ? DACTION_MOVETOATTACK : DACTION_NONE);
		// References to the enemy are dropped before the units are killed, and the next round
		// starts with new ones.
		cmd->order = DroidOrderInfo();
		tank->psActionTarget[0] = nullptr;
		killDroid(tank);
		killDroid(cmd);
		killDroid(enemy);
	}
}

// A member joins its commander's attack on a target on the map, not on one taken aboard a transporter: the attack
// would be given on a target the action's own check reports as dead.
TEST_F(Commanders, AMemberJoinsItsCommandersAttackOnlyOnATargetOnTheMap)
{
	for (const uint32_t died : {0u, 1u})
	{
		SCOPED_TRACE(died);
		DROID *cmd = commanderAt(5, 5);
		DROID *tank = unitAt(6, 5, 0, true);
		DROID *enemy = unitAt(9, 5, 1, false);
		orderDroidObj(tank, DORDER_COMMANDERSUPPORT, cmd, ModeImmediate);
		ASSERT_TRUE(leads(cmd, tank));
		// The member looks at what its commander is doing, so the action and its target are set
		// here, not an order.
		cmd->action = DACTION_ATTACK;
		cmd->psActionTarget[0] = enemy;
		enemy->died = died;
		LogCapture log;
		orderUpdateDroid(tank);
		// The comparison works both ways: the tank must attack the enemy when died is 0 and must
		// not when it is 1.
		EXPECT_EQ(tank->action == DACTION_ATTACK && tank->psActionTarget[0] == enemy, died == 0);
		EXPECT_FALSE(log.contains("Set dead target"));
		// The enemy counts as living again before it is killed like the others.
		enemy->died = 0;
		cmd->action = DACTION_NONE;
		cmd->psActionTarget[0] = nullptr;
		tank->psActionTarget[0] = nullptr;
		killDroid(tank);
		killDroid(cmd);
		killDroid(enemy);
	}
}
