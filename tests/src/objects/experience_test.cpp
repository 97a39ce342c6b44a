// Experience and ranks, VTOL attack runs, reload display, recoil and weapon positions.
#include "unitworld.h"

#include "../stats/ruleset_fixture.h"
#include "lib/framework/trig.h"
#include "lib/ivis_opengl/imd.h"
#include "objects/droidlife.h"
#include "objects/experience.h"

namespace
{
// Checks how experience, ranks, VTOL ammunition, recoil, muzzle positions and commander range are
// computed, with exact values at the limits. Set-up runs the base world first, since that fills
// the component tables the tests then edit in place. Most tests build a unit from a JSON design
// for one player, change its fields or stats directly and call the function under test. Experience
// is held in 65536ths of a point, so thresholds and gains are compared at that scale.
class Experience : public UnitWorld
{
protected:
	void SetUp() override
	{
		UnitWorld::SetUp();
		trigInitialise();
		// Brain record 1 ("Cmd") has thresholds (0, 4); give the empty brain a longer table for the level tests.
		asBrainStats[0].upgrade[2].rankThresholds = {0, 4, 8, 16};
	}
};
} // namespace

TEST_F(Experience, LevelsFromThresholds)
{
	struct Case
	{
		uint32_t experience;
		unsigned level;
	};
	// One unit short of 4 points (4 * 65536 - 1) is still level 0, and exactly 4 points is level
	// 1. Beyond the last threshold the level stays at 3.
	for (const Case &c : {Case{0, 0}, Case{4 * 65536 - 1, 0}, Case{4 * 65536, 1}, Case{16 * 65536, 3}, Case{99 * 65536, 3}})
	{
		EXPECT_EQ(getDroidLevel(c.experience, 2, 0), c.level) << c.experience;
	}
	EXPECT_EQ(getDroidLevel(0, 11, 0), 0u);
	EXPECT_EQ(getDroidLevel(0, 2, 9), 0u);

	// A sensor unit follows brain record 1.
	DROID *sensor = build(R"({"body": "Light", "sensor": "Mast"})", 2);
	sensor->experience = 5 * 65536;
	EXPECT_EQ(droidRankOf(sensor), 1u);

	DROID *gun = build(R"({"body": "Light", "weapons": ["Gun"]})", 2);
	// A gain one above the accepted limit is dropped whole, not clipped, so experience stays 0;
	// the limit itself, 137624, is added in full.
	droidIncreaseExperience(gun, 137625);
	EXPECT_EQ(gun->experience, 0u);
	droidIncreaseExperience(gun, 137624);
	EXPECT_EQ(gun->experience, 137624u);
	droidGainKillExperience(gun); // modifier 100: one point
	EXPECT_EQ(gun->experience, 137624u + 65536u);
}

TEST_F(Experience, VtolAttackRunsAndReload)
{
	DROID *vtol = build(R"({"body": "Light", "propulsion": "Rotor", "weapons": ["Bomb"]})", 0);
	ASSERT_TRUE(vtol->isVtol());
	EXPECT_EQ(getNumAttackRuns(vtol, 0), 2);
	EXPECT_TRUE(vtolFull(vtol));
	// The bomb has two runs, so one run leaves the unit neither full nor empty and the reload
	// state at 50 percent.
	updateVtolAttackRun(vtol, 0);
	EXPECT_FALSE(vtolFull(vtol));
	EXPECT_FALSE(vtolEmpty(vtol));
	EXPECT_EQ(calcDroidReloadState(vtol, &vtol->asWeaps[0], 0), 50);
	updateVtolAttackRun(vtol, 0);
	EXPECT_TRUE(vtolEmpty(vtol));
	EXPECT_EQ(vtol->asWeaps[0].ammo, 0u);
	fillVtolDroid(vtol);
	EXPECT_TRUE(vtolHappy(vtol));

	DROID *gun = build(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 0);
	EXPECT_EQ(calcDroidReloadState(gun, &gun->asWeaps[0], 0), -1); // fast weapon on the ground
}

TEST_F(Experience, RecoilPeaksHalfwayAndEnds)
{
	WEAPON weapon;
	weapon.nStat = 1;
	asWeaponStats[1].recoilValue = 1250;
	weapon.lastFired = 1000;
	// The shot was at 1000, so 125 ms later recoil is at its peak, a tenth of 1250. It is back to
	// 0 at 250 ms, and is also 0 at the moment of firing.
	graphicsTime = 1125;
	EXPECT_EQ(getRecoil(weapon), 125);
	graphicsTime = 1250;
	EXPECT_EQ(getRecoil(weapon), 0);
	graphicsTime = 1000;
	EXPECT_EQ(getRecoil(weapon), 0);
	graphicsTime = 0;
}

TEST_F(Experience, MuzzleUsesBodyAndBarrelConnectors)
{
	auto body = std::make_unique<iIMDShape>();
	body->modelName = "body.pie";
	body->connectors = {{10, 0, 20}};
	asBodyStats[size_t(getCompFromID(COMP_BODY, "Light"))].pIMD = modelRegister(std::move(body));
	auto gunModel = std::make_unique<iIMDShape>();
	gunModel->modelName = "gun.pie";
	gunModel->connectors = {{0, 5, 0}, {0, 7, 0}};
	asWeaponStats[1].pIMD = modelRegister(std::move(gunModel));

	DROID *d = build(R"({"body": "Light", "weapons": ["Gun"]})", 0);
	d->pos = {1000, 2000, 30};
	Vector3i base;
	ASSERT_TRUE(calcDroidMuzzleBaseLocation(d, &base, 0));
	EXPECT_EQ(base, (Vector3i{1010, 2000, 50})); // connector (10, 0, 20) at direction 0
	d->asWeaps[0].shotsFired = 3;               // third shot: barrel (3 - 1) mod 2 = 0
	Vector3i muzzle;
	ASSERT_TRUE(calcDroidMuzzleLocation(d, &muzzle, 0));
	EXPECT_EQ(muzzle, (Vector3i{1010, 1995, 50})); // model y runs opposite to world y
	// The second shot takes barrel (2 - 1) mod 2 = 1, whose y of 7 gives 2000 - 7 = 1993.
	d->asWeaps[0].shotsFired = 2;
	calcDroidMuzzleLocation(d, &muzzle, 0);
	EXPECT_EQ(muzzle, (Vector3i{1010, 1993, 50}));
	// No connector for a slot: the model height above the unit.
	Vector3i fallback;
	calcDroidMuzzleBaseLocation(d, &fallback, 2);
	EXPECT_EQ(fallback, (Vector3i{1000, 2000, 30}));
}

TEST_F(Experience, CommanderRangeHoldsFarOffTheMap)
{
	DROID *cmd = build(R"({"body": "Light", "weapons": ["Gun"]})", 2);
	// The type must be set before the unit joins, because the group takes its commander from it.
	cmd->droidType = DROID_COMMAND;
	DROID *gun = build(R"({"body": "Light", "weapons": ["Gun"]})", 2);
	DROID_GROUP *group = grpCreate();
	group->add(cmd);
	group->add(gun);
	ASSERT_EQ(group->psCommander, cmd);
	asBrainStats[0].cmdExpRange = {1000};
	struct Case
	{
		int32_t dx, dy;
		bool within;
	};
	// The limit is inclusive: 600 and 800 give exactly 1000. The far cases have squared distances
	// of 2.5 and 3.2 billion, which would turn negative in a signed 32-bit sum and pass as near.
	for (const Case &c :
	     {Case{600, 800, true}, Case{600, 801, false}, Case{50000, 0, false}, Case{-40000, 40000, false}})
	{
		gun->pos.x = cmd->pos.x + c.dx;
		gun->pos.y = cmd->pos.y + c.dy;
		EXPECT_EQ(droidWithinCommanderRange(gun), c.within) << c.dx << "," << c.dy;
	}
}
