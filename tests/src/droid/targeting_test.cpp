// Targets pointed out by allied sensors for indirect weapons, and attacks given up on targets sure to die.
#include "battleworld.h"
#include "droid/action.h"
#include "droid/ai.h"
#include "droid/cmddroid.h"
#include "droid/droidsteps.h"
#include "droid/order.h"
#include "multiplay/multiplay.h"
#include "objects/droidlife.h"
#include "objects/unitcounts.h"
#include "structure/construction.h"
#include "structure/structuredamage.h"
#include "structure/structurestats.h"
#include "structure/unitlimits.h"

namespace
{
class Targeting : public Battle
{
protected:
	void SetUp() override
	{
		Battle::SetUp();
		armGun(30, 0, 0);
		for (WeaponUpgrade &up : asWeaponStats[gun].upgrade)
		{
			up.longRange = 2500;
		}
		for (SENSOR_STATS &sensor : sensors)
		{
			sensor.location = LOC_TURRET;
			for (RangeUpgrade &up : sensor.upgrade)
			{
				up.range = 2048;
			}
		}
		asStructureStats.clear();
		asStructureStats.resize(2);
		for (size_t i = 0; i < 2; ++i)
		{
			STRUCTURE_STATS &s = asStructureStats[i];
			s.type = REF_DEFENSE;
			s.pSensor = &sensors[i];
			s.base.hitpoints = 500;
			std::fill(std::begin(s.upgrade), std::end(s.upgrade), s.base);
		}
	}
	void TearDown() override
	{
		resetAlliances();
		Battle::TearDown();
		asStructureStats.clear();
		asWeaponStats[gun].movementModel = MM_DIRECT;
	}

	// Tower 0 and tower 1 have sensors of their own.
	STRUCTURE *towerAt(int32_t tx, int32_t ty, unsigned player, SENSOR_TYPE type, size_t tower = 0)
	{
		sensors[tower].type = type;
		STRUCTURE *s = buildStructureNewId(&asStructureStats[tower], tx * 128 + 64, ty * 128 + 64, player, true);
		EXPECT_NE(s, nullptr);
		buildingComplete(s);
		return s;
	}

	SENSOR_STATS sensors[2];
};

// A gun unit at tile 8 and an enemy at tile 20 that the unit's player does not see; a sensor points it out.
TEST_F(Targeting, IndirectWeaponsFireAtWhatAlliedSensorsPointOut)
{
	enum Sensor
	{
		TOWER,
		VTOL_CB_TOWER,
		OBSERVING_UNIT,
		IDLE_SENSOR_UNIT
	};
	struct Case
	{
		const char *name;
		Sensor sensorKind;
		unsigned sensorPlayer;
		bool indirect;
		bool doomed;
		bool found;
	};
	const Case cases[] = {
	    {"own tower, indirect weapon", TOWER, 0, true, false, true},
	    {"allied tower", TOWER, 2, true, false, true},
	    {"a tower of a player not allied", TOWER, 3, true, false, false},
	    {"a direct weapon never uses sensors", TOWER, 0, false, false, false},
	    {"a target already sure to die", TOWER, 0, true, true, false},
	    {"a tower for aircraft only", VTOL_CB_TOWER, 0, true, false, false},
	    {"a sensor unit observing", OBSERVING_UNIT, 0, true, false, true},
	    {"a sensor unit doing nothing", IDLE_SENSOR_UNIT, 0, true, false, false},
	};
	alliances[0][2] = alliances[2][0] = ALLIANCE_FORMED;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		asWeaponStats[gun].movementModel = c.indirect ? MM_INDIRECT : MM_DIRECT;
		DROID *shooter = unitAt(8, 5, 0, true);
		DROID *enemy = unitAt(20, 5, 1, false);
		std::fill(std::begin(enemy->visible), std::end(enemy->visible), 0);
		if (c.doomed)
		{
			enemy->expectedDamageIndirect = enemy->body * 2;
		}
		BASE_OBJECT *psSensor = nullptr;
		if (c.sensorKind == TOWER || c.sensorKind == VTOL_CB_TOWER)
		{
			STRUCTURE *s = towerAt(8, 8, c.sensorPlayer, c.sensorKind == TOWER ? STANDARD_SENSOR : VTOL_CB_SENSOR);
			s->psTarget[0] = enemy;
			psSensor = s;
		}
		else
		{
			DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "sensor": "Mast"})", c.sensorPlayer);
			d->pos = {world_coord(10) + 64, world_coord(5) + 64, 0};
			EXPECT_EQ(d->droidType, DROID_SENSOR);
			d->action = c.sensorKind == OBSERVING_UNIT ? DACTION_OBSERVE : DACTION_NONE;
			d->psActionTarget[0] = enemy;
			psSensor = d;
		}
		gridReset();
		BASE_OBJECT *psTarget = nullptr;
		const int weight = aiBestNearestTarget(shooter, &psTarget, 0, 0);
		if (c.found)
		{
			EXPECT_GE(weight, 0);
			EXPECT_EQ(psTarget, enemy);
		}
		else
		{
			EXPECT_LT(weight, 0);
			EXPECT_EQ(psTarget, nullptr);
		}
		killDroid(shooter);
		killDroid(enemy);
		if (psSensor->type == OBJ_STRUCTURE)
		{
			static_cast<STRUCTURE *>(psSensor)->psTarget[0] = nullptr;
			removeStruct(static_cast<STRUCTURE *>(psSensor), true);
		}
		else
		{
			static_cast<DROID *>(psSensor)->psActionTarget[0] = nullptr;
			killDroid(static_cast<DROID *>(psSensor));
		}
	}
}

// A counter-battery sensor's target is taken before a nearer one that a plain sensor points out.
TEST_F(Targeting, CounterBatteryTargetsComeFirst)
{
	asWeaponStats[gun].movementModel = MM_INDIRECT;
	DROID *shooter = unitAt(8, 5, 0, true);
	DROID *near = unitAt(14, 5, 1, false);
	DROID *far = unitAt(20, 5, 1, false);
	for (DROID *d : {near, far})
	{
		std::fill(std::begin(d->visible), std::end(d->visible), 0);
	}
	towerAt(8, 8, 0, STANDARD_SENSOR)->psTarget[0] = near;
	towerAt(9, 8, 0, INDIRECT_CB_SENSOR, 1)->psTarget[0] = far;
	gridReset();
	int origin = -1;
	EXPECT_EQ(aiSearchSensorTargets(shooter, 0, &asWeaponStats[gun], &origin), far);
	EXPECT_EQ(origin, 6);
}

// An attack the unit chose itself is dropped once enough damage is on its way; an ordered attack goes on.
TEST_F(Targeting, AnAttackNotOrderedGivesUpATargetSureToDie)
{
	for (bool ordered : {false, true})
	{
		SCOPED_TRACE(ordered ? "ordered attack" : "the unit's own choice");
		DROID *shooter = unitAt(8, 5, 0, true);
		DROID *enemy = unitAt(11, 5, 1, false);
		if (ordered)
		{
			orderDroidObj(shooter, DORDER_ATTACK, enemy, ModeImmediate);
		}
		else
		{
			actionDroid(shooter, DACTION_ATTACK, enemy);
		}
		ASSERT_EQ(shooter->psActionTarget[0], enemy);
		actionSanity(shooter);
		EXPECT_EQ(shooter->psActionTarget[0], enemy) << "nothing expected yet";
		enemy->expectedDamageDirect = enemy->body * 2;
		actionSanity(shooter);
		EXPECT_EQ(shooter->psActionTarget[0], ordered ? enemy : nullptr);
		EXPECT_EQ(shooter->action, ordered ? DACTION_ATTACK : DACTION_NONE);
		enemy->expectedDamageDirect = 0;
		shooter->psActionTarget[0] = nullptr;
		shooter->order = DroidOrderInfo();
		killDroid(shooter);
		killDroid(enemy);
	}
}

// A unit led by a commander weighs a target higher when it shoots at the commander, and for each weapon of the
// group already aimed at it.
TEST_F(Targeting, ALedUnitPrefersWhatShootsAtItsCommanderAndWhatItsGroupAttacks)
{
	DROID *cmd = build(R"({"type": "DROID_COMMAND", "body": "Light", "propulsion": "Wheels", "brain": "Cmd"})", 0);
	cmd->pos = {world_coord(8) + 64, world_coord(12) + 64, 0};
	DROID *shooter = unitAt(8, 10, 0, true);
	DROID *mate = unitAt(9, 10, 0, true);
	DROID *enemy = unitAt(14, 10, 1, true);
	tick(); // everyone sees everyone
	for (DROID *d : {shooter, mate, enemy})
	{
		std::fill(std::begin(d->psActionTarget), std::end(d->psActionTarget), nullptr);
	}
	const int alone = targetAttackWeightIfGreaterThan(-1, enemy, shooter, 0);
	ASSERT_GT(alone, 1);
	ASSERT_TRUE(cmdDroidAddDroid(cmd, shooter));
	ASSERT_TRUE(cmdDroidAddDroid(cmd, mate));
	EXPECT_EQ(targetAttackWeightIfGreaterThan(-1, enemy, shooter, 0), alone) << "nothing to add yet";
	enemy->psActionTarget[0] = cmd;
	EXPECT_EQ(targetAttackWeightIfGreaterThan(-1, enemy, shooter, 0), alone + 52) << "a rookie commander";
	mate->psActionTarget[0] = enemy;
	EXPECT_EQ(targetAttackWeightIfGreaterThan(-1, enemy, shooter, 0), alone + 52 + 13) << "the group shoots it";
	mate->order.psObj = enemy;
	EXPECT_EQ(targetAttackWeightIfGreaterThan(-1, enemy, shooter, 0), alone + 52 + 13) << "one weapon, counted once";
}

// Chasing a target it cannot see, a unit swings its turret back to rest instead of holding it on the lost target.
TEST_F(Targeting, AChaserThatCannotSeeItsTargetSwingsItsTurretBack)
{
	DROID *d = unitAt(8, 10, 0, true);
	DROID *enemy = unitAt(20, 10, 1, false);
	std::fill(std::begin(enemy->visible), std::end(enemy->visible), 0);
	d->action = DACTION_MOVETOATTACK;
	d->psActionTarget[0] = enemy;
	d->asWeaps[0].rotation.direction = 10000;
	actionUpdateDroid(d);
	EXPECT_LT(d->asWeaps[0].rotation.direction, 10000);
	EXPECT_EQ(d->action, DACTION_MOVETOATTACK) << "still after it";
}

// Firing on the move, every weapon with a target fires in the same tick, although the first shot already makes the
// target sure to die: the weapons are checked before any of them fires.
TEST_F(Targeting, EveryWeaponOnTheMoveFiresAtATargetTheFirstShotDooms)
{
	asWeaponStats[gun].fireOnMove = true;
	for (WeaponUpgrade &up : asWeaponStats[gun].upgrade)
	{
		up.damage = 300;
	}
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun", "Gun"]})", 0);
	ASSERT_EQ(d->numWeaps, 2u);
	d->pos = {world_coord(8) + 64, world_coord(8) + 64, 0};
	DROID *enemy = unitAt(8, 11, 1, false); // straight ahead of the unit's facing
	tick(); // everyone sees everyone
	gameTime += 1000;
	enemy->body = 20;
	enemy->expectedDamageDirect = 0;
	ASSERT_FALSE(aiObjectWillDie(enemy, true));
	d->order = DroidOrderInfo();
	d->action = DACTION_MOVEFIRE;
	d->sMove.Status = MOVEPOINTTOPOINT;
	d->psActionTarget[0] = d->psActionTarget[1] = enemy;
	for (WEAPON &w : d->asWeaps)
	{
		w.rotation = {};
		w.lastFired = 0;
		w.shotsFired = 0;
	}
	actionUpdateDroid(d);
	EXPECT_EQ(d->asWeaps[0].shotsFired, 1u);
	EXPECT_EQ(d->asWeaps[1].shotsFired, 1u) << "the second weapon kept the target the first one doomed";
	EXPECT_TRUE(aiObjectWillDie(enemy, true));
	projFreeAll();
	d->sMove.Status = MOVEINACTIVE;
}

// Artillery takes the designated commander's target, but not one that boarded a transporter in this tick: it would
// shell the place where the target stood.
TEST_F(Targeting, ArtilleryLeavesADesignatedTargetTakenOffTheMap)
{
	asWeaponStats[gun].movementModel = MM_INDIRECT;
	asStructureStats[0].numWeaps = 1;
	asStructureStats[0].psWeapStat[0] = &asWeaponStats[gun];
	STRUCTURE *battery = towerAt(8, 8, 0, STANDARD_SENSOR);
	ASSERT_EQ(battery->numWeaps, 1u);
	DROID *cmd = build(R"({"type": "DROID_COMMAND", "body": "Light", "propulsion": "Wheels", "brain": "Cmd"})", 0);
	cmd->pos = {world_coord(10) + 64, world_coord(8) + 64, 0};
	DROID *enemy = unitAt(14, 8, 1, false);
	cmdDroidResetDesignators();
	cmdDroidSetDesignator(cmd);
	cmd->action = DACTION_ATTACK;
	cmd->psActionTarget[0] = enemy;
	BASE_OBJECT *psTarget = nullptr;
	int origin = 0;
	ASSERT_TRUE(aiChooseTarget(battery, &psTarget, 0, true, &origin));
	EXPECT_EQ(psTarget, enemy);
	EXPECT_EQ(origin, 4);
	enemy->died = OFF_CURRENT_LISTS;
	psTarget = nullptr;
	EXPECT_FALSE(aiChooseTarget(battery, &psTarget, 0, true, &origin));
	enemy->died = 0;
	cmd->psActionTarget[0] = nullptr;
	cmdDroidResetDesignators();
	asStructureStats[0].numWeaps = 0;
	asStructureStats[0].psWeapStat[0] = nullptr;
}

// A unit that took up a target by itself drops it once the target is off the map, such as aboard a transporter.
TEST_F(Targeting, AnAttackNotOrderedDropsATargetTakenOffTheMap)
{
	DROID *d = unitAt(8, 10, 0, true);
	DROID *enemy = unitAt(10, 10, 1, false);
	d->action = DACTION_ATTACK;
	d->psActionTarget[0] = enemy;
	enemy->died = 1;
	actionSanity(d);
	enemy->died = 0;
	EXPECT_EQ(d->psActionTarget[0], nullptr);
	EXPECT_EQ(d->action, DACTION_NONE);
}

// Target choice knows its neighbours by what the object grid noted of them at its reset and at each change since: an
// ally that takes a target, or a unit given over to the enemy, after the reset counts as it is now.
TEST_F(Targeting, ChangesAfterTheGridsResetCountInTargetChoice)
{
	const bool wasMultiPlayer = bMultiPlayer;
	for (bool gift : {false, true})
	{
		SCOPED_TRACE(gift ? "a unit given to the enemy" : "an ally's new target");
		DROID *shooter = unitAt(8, 5, 0, true);
		DROID *mate = unitAt(9, 5, 0, !gift);
		gridReset();
		BASE_OBJECT *psTarget = nullptr;
		EXPECT_LT(aiBestNearestTarget(shooter, &psTarget, 0, 0), 0) << "no enemy yet";
		DROID *expected = mate;
		if (gift)
		{
			bMultiPlayer = true; // the owner changes in place
			// Room for the gift, whatever limit or count an earlier test left.
			countUpdate(false);
			const int limit = getMaxDroids(1);
			setMaxDroids(1, 32767);
			EXPECT_EQ(giftSingleDroid(mate, 1, false, {}), mate);
			setMaxDroids(1, limit);
			mate->visible[0] = UINT8_MAX;
		}
		else
		{
			// Made after the reset, the enemy is not in the grid: only the ally points it out.
			expected = unitAt(10, 5, 1, false);
			std::fill(std::begin(expected->visible), std::end(expected->visible), UINT8_MAX);
			setDroidActionTarget(mate, expected, 0);
		}
		EXPECT_GE(aiBestNearestTarget(shooter, &psTarget, 0, 0), 0);
		EXPECT_EQ(psTarget, expected);
		bMultiPlayer = wasMultiPlayer;
		setDroidActionTarget(mate, nullptr, 0);
		for (DROID *d : {shooter, mate, expected})
		{
			if (d->died == 0)
			{
				killDroid(d);
			}
		}
	}
}
} // namespace
