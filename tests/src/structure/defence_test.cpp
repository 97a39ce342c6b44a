// Defences choose targets in their own tick and fire until the target is gone.
#include <gtest/gtest.h>

#include <vector>

#include "../droid/neutralcombat.h"
#include "structureworld.h"

#include "lib/ivis_opengl/imd.h"
#include "src/droid/combat.h"
#include "src/droid/projectile.h"
#include "src/map/mapqueries.h"
#include "src/map/objectgrid.h"
#include "src/multiplay/objectlookup.h"
#include "src/structure/structureupdate.h"

namespace
{
// These tests place a tower and droids, run ticks and check which targets the tower picks and how
// often it fires. SetUp builds the world, the object grid and the projectile store, then gives two
// weapon entries known numbers through arm. tower writes the shared TOWER stats before placing a
// structure from them, so a second call would change the first tower's stats too. Two tests
// advance time with battleTick. The sensor test uses a smaller tick of its own, because it sets
// visibility by hand.
class Defence : public StructureWorld
{
protected:
	void SetUp() override
	{
		StructureWorld::SetUp();
		gridInitialise();
		projInitialise();
		for (uint32_t i = 0; i < asWeaponStats.size(); ++i)
		{
			if (asWeaponStats[i].id == "Gun")
			{
				gun = i;
			}
			else if (asWeaponStats[i].id == "Bomb")
			{
				shortGun = i;
			}
		}
		useNeutralCombatTables();
		// Slot 0 reaches 1024, slot 1 only 256.
		asWeaponStats[shortGun].weaponSubClass = WSC_CANNON;
		arm(gun, 1024);
		arm(shortGun, 256);
	}
	void TearDown() override
	{
		// Taken down in the reverse order of SetUp: projectiles, then the grid, then the world.
		projFreeAll();
		gridShutDown();
		StructureWorld::TearDown();
		modelShutdown();
	}

	// Writes the same numbers into each upgrade entry, so results don't depend on which entry the
	// code under test reads. A range of 1024 gives a short range of 512.
	void arm(uint32_t weapon, int32_t range)
	{
		WEAPON_STATS &w = asWeaponStats[weapon];
		w.flightSpeed = 2000;
		w.rotate = 1;
		w.targetLayers = 1;
		for (WeaponUpgrade &up : w.upgrade)
		{
			up.shortRange = range / 2;
			up.longRange = range;
			// Both ranges get the same hit value, since the first test compares exact shot counts
			// and has no room for misses.
			up.shortHit = up.longHit = 100;
			up.firePause = 500;
			up.reloadTime = 0;
			up.damage = 30;
			up.radius = 0;
			up.minimumDamage = 0;
		}
	}

	STRUCTURE *tower(std::vector<uint32_t> weapons, int32_t tx, int32_t ty)
	{
		STRUCTURE_STATS *s = stats(TOWER);
		// Weapon count and slots must be filled before place; the list must not be longer than
		// psWeapStat.
		s->numWeaps = uint32_t(weapons.size());
		for (size_t i = 0; i < weapons.size(); ++i)
		{
			s->psWeapStat[i] = &asWeaponStats[weapons[i]];
		}
		return place(TOWER, tx, ty, 0);
	}

	DROID *tankAt(int32_t x, int32_t y, unsigned player)
	{
		return designedUnit(R"({"body": "Light", "propulsion": "Wheels"})", x, y, player);
	}

	// Everyone sees everything; structures and projectiles are updated, the dead freed.
	static void battleTick()
	{
		// The grid is rebuilt first, so droids a test has moved by writing pos are searched for at
		// their new place.
		gridReset();
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			for (DROID *d : apsDroidLists[player])
			{
				std::fill(std::begin(d->visible), std::end(d->visible), UINT8_MAX);
			}
		}
		updateAllStructures();
		projUpdateAll();
		// Time moves on last, so structures and projectiles in one tick work with the same
		// gameTime.
		gameTime += deltaGameTime;
	}

	uint32_t gun = 0;
	uint32_t shortGun = 0;
};

TEST_F(Defence, ATowerKillsAnEnemyInRangeAndLeavesOneOutOfRangeAlone)
{
	STRUCTURE *s = tower({gun}, 5, 5);
	ASSERT_NE(s, nullptr);
	ASSERT_EQ(s->status, STATUS_BUILT);
	// Tile 5 has its centre at 5 * 128 + 64 = 704. The far tank stands 1200 away, past the gun's
	// 1024; the near one at 600 is within it.
	DROID *far = tankAt(5 * 128 + 64 + 1200, 5 * 128 + 64, 1);
	DROID *near = tankAt(5 * 128 + 64 + 600, 5 * 128 + 64, 1);
	DROID *own = tankAt(5 * 128 + 64, 5 * 128 + 64 + 300, 0);
	// Copied now because near may be freed once it dies. The loop below looks it up by id and
	// doesn't touch the pointer.
	const uint32_t nearId = near->id, farBody = far->body, ownBody = own->body;
	const unsigned perShot = unsigned(projExpectedDamage(&asWeaponStats[gun], 0, near));
	// Guards the division below against zero.
	ASSERT_GT(perShot, 0u);
	// Rounds up: a body of 65 at 30 per shot needs (65 + 29) / 30 = 3 shots.
	const uint32_t shotsNeeded = (near->body + perShot - 1) / perShot;
	// 600 is only a cap, so a tower that never kills fails the test instead of hanging it.
	for (int t = 0; t < 600 && IdToDroid(nearId, 1) != nullptr; ++t)
	{
		battleTick();
	}
	EXPECT_EQ(IdToDroid(nearId, 1), nullptr) << "the enemy in range survived";
	// Extra ticks give a surplus shot time to show up in shotsFired.
	for (int t = 0; t < 20; ++t)
	{
		battleTick();
	}
	EXPECT_EQ(s->asWeaps[0].shotsFired, shotsNeeded) << "no shot wasted on a doomed or dead target";
	EXPECT_EQ(s->psTarget[0], nullptr);
	EXPECT_EQ(far->body, farBody);
	EXPECT_EQ(own->body, ownBody);
}

TEST_F(Defence, ASecondWeaponSupportsTheFirstOnlyWhileTheFirstHasATarget)
{
	STRUCTURE *s = tower({gun, shortGun}, 5, 5);
	ASSERT_NE(s, nullptr);
	DROID *enemy = tankAt(5 * 128 + 64 + 600, 5 * 128 + 64, 1); // beyond the short gun's reach
	enemy->body = 10000;                                        // outlives the test
	enemy->originalBody = 10000;
	battleTick();
	EXPECT_EQ(s->psTarget[0], enemy);
	EXPECT_EQ(s->psTarget[1], enemy) << "slot 1 supports slot 0's target";

	// 2000 is past even slot 0's 1024. With slot 0 empty, slot 1 has nothing to support and must
	// clear as well.
	enemy->pos.x = 5 * 128 + 64 + 2000; // out of every weapon's reach
	battleTick();
	EXPECT_EQ(s->psTarget[0], nullptr);
	EXPECT_EQ(s->psTarget[1], nullptr);
}

TEST_F(Defence, ASensorTowerPointsOutTheNearestVisibleEnemyThatIsNoWallAndNotDoomed)
{
	SENSOR_STATS sensor;
	sensor.location = LOC_TURRET;
	sensor.type = STANDARD_SENSOR;
	for (RangeUpgrade &up : sensor.upgrade)
	{
		up.range = 1024;
	}
	// The shared stats now point at a local, so the pointer is cleared at the end of the test.
	stats(TOWER)->pSensor = &sensor;
	STRUCTURE *s = place(TOWER, 10, 10, 0);
	ASSERT_NE(s, nullptr);
	const int32_t cx = 10 * 128 + 64, cy = 10 * 128 + 64;
	// Sets visibility for all players at once and hands the object back, so calls can wrap a
	// placement.
	const auto seen = [](BASE_OBJECT *o, bool visible)
	{
		std::fill(std::begin(o->visible), std::end(o->visible), visible ? UINT8_MAX : 0);
		return o;
	};
	seen(tankAt(cx + 150, cy, 0), true);                     // own unit
	seen(tankAt(cx, cy + 200, 1), false);                    // enemy not seen
	seen(place(WALL, 10, 12, 1), true);                      // a wall is never pointed out
	DROID *doomed = static_cast<DROID *>(seen(tankAt(cx - 300, cy, 1), true));
	// Expected damage exceeds the body by 100. At 300 away this tank would otherwise beat the one
	// at 500.
	doomed->expectedDamageIndirect = doomed->body + 100;
	BASE_OBJECT *lab = seen(place(LAB, 15, 10, 1), true);     // about 700 away
	BASE_OBJECT *tank = seen(tankAt(cx, cy - 500, 1), true); // the nearest that counts
	seen(tankAt(cx + 1100, cy, 1), true);                    // beyond the sensor's range
	// battleTick won't do here: it marks all droids visible, including the one meant to stay
	// unseen.
	const auto sense = [&]
	{
		gridReset();
		updateAllStructures();
		gameTime += deltaGameTime;
	};
	sense();
	EXPECT_EQ(s->psTarget[0], tank);
	EXPECT_EQ(s->asWeaps[0].origin, 5u);
	EXPECT_EQ(s->asWeaps[0].shotsFired, 0u) << "a sensor never fires";

	tank->pos.y = cy - 2000;
	sense();
	EXPECT_EQ(s->psTarget[0], lab);

	// Only entry 0 matters, as the tower belongs to player 0. The lab was the last candidate, so
	// the target and its origin both reset.
	lab->visible[0] = 0;
	sense();
	EXPECT_EQ(s->psTarget[0], nullptr);
	EXPECT_EQ(s->asWeaps[0].origin, 0u);
	stats(TOWER)->pSensor = nullptr;
}
} // namespace
