// Small battles on a flat map: shots to kill, blast reach, and the same battle played twice.
#include <gtest/gtest.h>

#include "battleworld.h"
#include "droid/action.h"
#include "droid/cmddroid.h"
#include "droid/combat.h"
#include "droid/order.h"
#include "droid/projectile.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "map/visibility.h"
#include "objects/droidupdate.h"
#include "objects/gamerandom.h"
#include "objects/objmem.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/objectlookup.h"
#include "stats/stats.h"
#include "stats/upgrades.h"
#include "tests/framework/log_capture.h"

#include <algorithm>
#include <vector>

namespace
{
TEST_F(Battle, ATankKillsItsTargetInTheShotsItsDamageImplies)
{
	armGun(30, 0, 0);
	DROID *tank = unitAt(5, 5, 0, true);
	DROID *target = unitAt(10, 5, 1, false);
	const uint32_t targetId = target->id;
	const unsigned perShot = unsigned(projExpectedDamage(&asWeaponStats[gun], 0, target));
	ASSERT_GT(perShot, 0u);
	const uint32_t shotsNeeded = (target->body + perShot - 1) / perShot;

	orderDroidObj(tank, DORDER_ATTACK, target, ModeImmediate);
	ASSERT_EQ(tank->order.type, DORDER_ATTACK);
	for (int t = 0; t < 600 && IdToDroid(targetId, 1) != nullptr; ++t)
	{
		tick();
	}
	EXPECT_EQ(IdToDroid(targetId, 1), nullptr) << "the target survived";
	tick();
	EXPECT_EQ(tank->asWeaps[0].shotsFired, shotsNeeded);
	EXPECT_EQ(tank->kills, 1u);
	EXPECT_GT(tank->experience, 0u);
	EXPECT_EQ(tank->order.type, DORDER_NONE); // the order ends with its target
}

// Corrupt weapon data (a broken save or message) is refused with the checks' own texts instead of read past the
// stats table or through a null pointer.
TEST_F(Battle, ARangeTestOfAWeaponPastTheTableAndANullWeaponAreRefused)
{
	armGun(10, 0, 0);
	DROID *tank = unitAt(5, 5, 0, true);
	DROID *target = unitAt(6, 5, 1, true);
	ASSERT_TRUE(actionInRange(tank, target, 0, false));
	LogCapture log;
	tank->asWeaps[0].nStat = uint32_t(asWeaponStats.size());
	EXPECT_FALSE(actionInRange(tank, target, 0, false));
	EXPECT_TRUE(log.contains("Invalid range referenced for numWeaponStats"));
	tank->asWeaps[0].nStat = gun;
	EXPECT_FALSE(proj_Direct(nullptr));
	EXPECT_TRUE(log.contains("Called with NULL weapon"));
}

TEST_F(Battle, BlastReachesWhatTheRadiusSaysAndNoFurther)
{
	armGun(10, 200, 20);
	DROID *tank = unitAt(5, 10, 0, true);
	DROID *target = unitAt(11, 10, 1, false);
	DROID *near = unitAt(11, 11, 1, false); // 128 units from the target
	DROID *far = unitAt(11, 12, 1, false);  // 256 units from the target
	const uint32_t nearBody = near->body, farBody = far->body, targetBody = target->body;
	for (DROID *d : {tank, target, near, far})
	{
		d->secondaryOrder = (d->secondaryOrder & ~0x30u) | SECSTATE_ALEV_NEVER; // only the ordered shot
	}
	orderDroidObj(tank, DORDER_ATTACK, target, ModeImmediate);
	for (int t = 0; t < 100 && tank->asWeaps[0].shotsFired == 0; ++t)
	{
		tick();
	}
	ASSERT_EQ(tank->asWeaps[0].shotsFired, 1u);
	orderDroid(tank, DORDER_STOP, ModeImmediate); // one shell only
	for (int t = 0; t < 10 && projActiveCount() > 0; ++t)
	{
		tick();
	}
	EXPECT_LT(target->body, targetBody);
	EXPECT_LT(near->body, nearBody);
	EXPECT_EQ(far->body, farBody);
	EXPECT_EQ(tank->body, tank->originalBody);
	EXPECT_EQ(targetBody - target->body, unsigned(projExpectedDamage(&asWeaponStats[gun], 0, target)))
	    << "the target takes the direct hit only, not the blast as well";
}

} // namespace

// In a multiplayer game the end-of-game counters see the fight: the direct hits and the blast score for the
// attacker, and the kill counts for both sides.
TEST_F(Battle, TheFightIsCountedInThePlayersStatistics)
{
	clearMultiStats();
	bMultiPlayer = true;
	armGun(30, 200, 20);
	DROID *tank = unitAt(5, 10, 0, true);
	DROID *target = unitAt(10, 10, 1, false);
	DROID *near = unitAt(10, 11, 1, false);
	const uint32_t targetId = target->id;
	const uint32_t nearBody = near->body, targetBody = target->body;
	near->secondaryOrder = (near->secondaryOrder & ~0x30u) | SECSTATE_ALEV_NEVER;
	orderDroidObj(tank, DORDER_ATTACK, target, ModeImmediate);
	for (int t = 0; t < 600 && IdToDroid(targetId, 1) != nullptr; ++t)
	{
		tick();
	}
	ASSERT_EQ(IdToDroid(targetId, 1), nullptr) << "the target survived";
	const PLAYERSTATS &attacker = multiStatsOf(0);
	const PLAYERSTATS &victim = multiStatsOf(1);
	EXPECT_EQ(attacker.recentKills, 1);
	EXPECT_EQ(attacker.droidsKilled, 1u);
	EXPECT_EQ(victim.droidsLost, 1u);
	EXPECT_EQ(victim.recentScore, 0);
	EXPECT_GT(nearBody, near->body) << "the blast must reach the second unit";
	// The direct hits alone, before armour, add up to at least the target's body.
	EXPECT_GT(attacker.recentScore, int32_t(targetBody)) << "direct hits and the blast both score";
	bMultiPlayer = false;
	clearMultiStats();
}

// The same skirmish, set up from scratch twice, leaves the same sync-log checksum after every tick.
TEST_F(Battle, TheSameBattleGivesTheSameChecksumEveryTick)
{
	const auto play = [this]()
	{
		armGun(25, 64, 10);
		asWeaponStats[gun].fireOnMove = true;
		gameSRand(1234);
		std::vector<DROID *> reds;
		for (int i = 0; i < 4; ++i)
		{
			reds.push_back(unitAt(4, 6 + 2 * i, 0, true));
			unitAt(14, 6 + 2 * i, 1, true);
		}
		for (int i = 0; i < 4; ++i)
		{
			orderDroidLoc(reds[size_t(i)], DORDER_MOVE, world_coord(12), world_coord(7 + 2 * i), ModeImmediate);
		}
		std::vector<uint32_t> sums;
		uint32_t shots = 0;
		for (int t = 0; t < 150; ++t)
		{
			syncLogSetCrc(0);
			tick();
			sums.push_back(syncLogGetCrc());
		}
		for (DROID *d : reds)
		{
			shots += d->died == 0 ? d->asWeaps[0].shotsFired : 1;
		}
		EXPECT_GT(shots, 0u) << "the battle must be fought for the check to mean anything";
		return sums;
	};
	const std::vector<uint32_t> first = play();
	TearDown();
	designs.clear();
	SetUp();
	const std::vector<uint32_t> second = play();
	ASSERT_EQ(first.size(), second.size());
	for (size_t i = 0; i < first.size(); ++i)
	{
		ASSERT_EQ(first[i], second[i]) << "the battles part at tick " << i;
	}
}

namespace
{
// Experience a hit of 30 points gives: to the shooter, to the sensor it fires for and to its commander.
struct ExperienceShares
{
	uint32_t shooter, sensor, commander;
};

class HitExperience : public Battle
{
protected:
	void TearDown() override
	{
		bMultiPlayer = false;
		Battle::TearDown();
	}

	ExperienceShares hit(bool multiplayer, bool armedShooter, bool armedVictim)
	{
		bMultiPlayer = multiplayer;
		DROID *shooter = unitAt(5, 5, 0, armedShooter);
		DROID *sensor = build(R"({"body": "Light", "propulsion": "Wheels", "sensor": "Mast"})", 0);
		sensor->pos = shooter->pos;
		DROID *cmd = build(R"({"body": "Light", "propulsion": "Wheels", "brain": "Cmd"})", 0);
		cmd->pos = shooter->pos;
		EXPECT_TRUE(cmdDroidAddDroid(cmd, shooter));
		shooter->order.type = DORDER_FIRESUPPORT;
		shooter->order.psObj = sensor;
		DROID *victim = unitAt(6, 5, 1, armedVictim);
		PROJECTILE proj(1, 0);
		proj.psAttacker = shooter;
		proj.psTarget = victim;
		objectDamageDispatch(&proj, victim, 30, WC_KINETIC, WSC_CANNON, gameTime, false, 0, false);
		return {shooter->experience, sensor->experience, cmd->experience};
	}
};
} // namespace

TEST_F(HitExperience, HitIsSharedAndScaledByTheVictimsWorthInMultiplayer)
{
	armGun(30, 0, 0);
	cmdDroidResetDesignators();
	const ExperienceShares plain = hit(false, true, true);
	ASSERT_GT(plain.shooter, 0u);
	EXPECT_EQ(plain.sensor, plain.shooter) << "the sensor it fires for";
	EXPECT_EQ(plain.commander, plain.shooter) << "the commander in range";

	EXPECT_EQ(hit(true, true, true).shooter, plain.shooter) << "a victim like the shooter";
	const ExperienceShares weaker = hit(true, true, false);
	EXPECT_LT(weaker.shooter, plain.shooter);
	EXPECT_GE(weaker.shooter, plain.shooter / 2);
	const ExperienceShares stronger = hit(true, false, true);
	EXPECT_GT(stronger.shooter, plain.shooter);
	EXPECT_LE(stronger.shooter, plain.shooter * 2);
	EXPECT_EQ(stronger.commander, stronger.shooter);
}

// A hit counts for its shooter even when the shooter died earlier in the same tick, kill included; a hit on the
// shooter's own side counts for nothing.
TEST_F(HitExperience, AShooterDeadInTheTickStillEarnsItsHitAndFriendlyFireEarnsNothing)
{
	armGun(30, 0, 0);
	struct Case
	{
		const char *what;
		bool shooterDead;
		unsigned victimPlayer;
		bool earns;
	};
	for (const Case &c :
	     {Case{"alive", false, 1, true}, Case{"dead in this tick", true, 1, true}, Case{"own side", false, 0, false}})
	{
		SCOPED_TRACE(c.what);
		DROID *shooter = unitAt(5, 5, 0, true);
		DROID *victim = unitAt(6, 5, c.victimPlayer, true);
		victim->body = 10; // the hit destroys it
		if (c.shooterDead)
		{
			shooter->died = gameTime;
		}
		PROJECTILE proj(1, 0);
		proj.psAttacker = shooter;
		proj.psTarget = victim;
		const int32_t relative =
		    objectDamageDispatch(&proj, victim, 30, WC_KINETIC, WSC_CANNON, gameTime, false, 0, false);
		EXPECT_LT(relative, 0) << "the hit destroys the victim";
		EXPECT_EQ(shooter->experience > 0, c.earns);
		EXPECT_EQ(shooter->kills, c.earns ? 1u : 0u);
		shooter->died = 0;
	}
}

// A defence's kill of what the player's designator attacks counts for the designator, also when the experience the
// hit would give is out of range and refused.
TEST_F(HitExperience, ADefencesKillCountsForTheDesignatorAlsoWhenItsExperienceIsRefused)
{
	armGun(30, 0, 0);
	STRUCTURE_STATS towerStats;
	towerStats.type = REF_DEFENSE;
	for (const int modifier : {100, 300})
	{
		SCOPED_TRACE(modifier);
		cmdDroidResetDesignators();
		projSetExperienceModifier(0, modifier);
		DROID *cmd = build(R"({"type": "DROID_COMMAND", "body": "Light", "propulsion": "Wheels", "brain": "Cmd"})", 0);
		cmdDroidSetDesignator(cmd);
		ASSERT_EQ(cmdDroidDesignatorOf(0), cmd);
		STRUCTURE *tower = makeStructure(0, &towerStats);
		DROID *victim = unitAt(6, 5, 1, true);
		victim->body = victim->originalBody = 10; // the hit destroys all of its body: a gain of one body
		cmd->action = DACTION_ATTACK;
		cmd->psActionTarget[0] = victim;
		PROJECTILE proj(1, 0);
		proj.psAttacker = tower;
		proj.psTarget = victim;
		EXPECT_LT(objectDamageDispatch(&proj, victim, 30, WC_KINETIC, WSC_CANNON, gameTime, false, 0, false), 0);
		EXPECT_EQ(cmd->kills, 1u);
		EXPECT_EQ(cmd->experience > 0, modifier == 100) << "an increase of 2.1 bodies or more is refused";
		cmd->psActionTarget[0] = nullptr;
		cmd->action = DACTION_NONE;
	}
	projSetExperienceModifier(0, 100);
	cmdDroidResetDesignators();
}
