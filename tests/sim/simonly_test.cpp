// The simulation as a program of its own: linked with vx_sim and the libraries under lib/ only, it builds a map,
// makes units from a rule set and plays ticks of a fight with no view, no interface and no game control installed.
#include <gtest/gtest.h>

#include "../src/droid/neutralcombat.h"
#include "../src/objects/emptyworld.h"
#include "../src/stats/ruleset_fixture.h"
#include "droid/difficulty.h"
#include "droid/order.h"
#include "droid/projectile.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "objects/controlhooks.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/droidupdate.h"
#include "objects/gamerandom.h"
#include "objects/objmem.h"
#include "objects/unitcounts.h"
#include "objects/viewnotify.h"
#include "stats/upgrades.h"

#include <algorithm>
#include <list>
#include <vector>

namespace
{
constexpr int32_t kMapSize = 24;
constexpr int kUnitsPerSide = 3;

uint32_t weaponIndex(const char *id)
{
	for (uint32_t i = 0; i < asWeaponStats.size(); ++i)
	{
		if (asWeaponStats[i].id == id)
		{
			return i;
		}
	}
	return 0;
}

// Every unit sees every other (the view's part of sight is not what this program tests).
void revealAll()
{
	for (int32_t i = 0; i < mapWidth * mapHeight; ++i)
	{
		std::fill(std::begin(psMapTiles[size_t(i)].watchers), std::end(psMapTiles[size_t(i)].watchers), 10000);
	}
	for (auto &list : apsDroidLists)
	{
		for (DROID *psDroid : list)
		{
			std::fill(std::begin(psDroid->visible), std::end(psDroid->visible), UINT8_MAX);
		}
	}
}

// The unit update and the projectiles of one tick, then the destroyed objects go and the counters are recounted,
// in the game loop's order.
void tick()
{
	revealAll();
	gridReset();
	for (auto &list : apsDroidLists)
	{
		const std::vector<DROID *> units(list.begin(), list.end());
		for (DROID *psDroid : units)
		{
			if (psDroid->died == 0)
			{
				droidUpdate(psDroid);
			}
		}
	}
	projUpdateAll();
	objmemProcessDestroyedList();
	countUpdate(false);
	gameTime += deltaGameTime;
}

uint32_t bodyOf(unsigned player)
{
	uint32_t body = 0;
	for (const DROID *psDroid : apsDroidLists[player])
	{
		body += psDroid->body;
	}
	return body;
}

class SimulationAlone : public ::testing::Test
{
protected:
	void SetUp() override
	{
		selectedPlayer = realSelectedPlayer = 0;
		setUpEmptyWorld();
		setDamageModifiers(100, 100); // a level load sets these before anything takes damage
		gameSRand(7);
		trigInitialise();
		loadTestRuleset();
		for (auto &brain : asBrainStats)
		{
			for (auto &up : brain.upgrade)
			{
				if (up.rankThresholds.empty())
				{
					up.rankThresholds = {0}; // as every brain of the game's data has
				}
			}
		}
		ASSERT_TRUE(droidInit());
		mapGridCreate(kMapSize, kMapSize);
		mapFloodFillContinents();
		gridInitialise();
		projInitialise();
		const uint32_t gun = weaponIndex("Gun");
		for (unsigned p = 0; p < MAX_PLAYERS; ++p)
		{
			WeaponUpgrade &up = asWeaponStats[gun].upgrade[p];
			up.shortRange = 512;
			up.longRange = 768;
			up.shortHit = 70;
			up.longHit = 50;
			up.firePause = 1000;
			up.reloadTime = 0;
			up.damage = 20;
		}
		useNeutralCombatTables(); // full strength against every propulsion and size; a body model to aim at
		asWeaponStats[gun].flightSpeed = 1500;
		asWeaponStats[gun].rotate = 1;
		asWeaponStats[gun].fireOnMove = true;
		asWeaponStats[gun].targetLayers = 1;
		for (auto &sensor : asSensorStats)
		{
			for (auto &up : sensor.upgrade)
			{
				up.range = 1024;
			}
		}
		designs.push_back(makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})"));
	}
	void TearDown() override
	{
		projFreeAll();
		fpathStopThreads();
		gridShutDown();
		objmemFreeAllDroids();
		objmemTearDown();
		freeAllTemplates();
	}

	std::list<DROID_TEMPLATE> designs;
};
} // namespace

TEST_F(SimulationAlone, TwoSidesDriveTogetherAndFightWithNothingAboveTheSimulationInstalled)
{
	// Nothing subscribed and nothing installed: what the simulation tells and asks goes nowhere.
	ASSERT_FALSE(viewNotifications().effect);
	ASSERT_FALSE(controlHooks().triggerEvent);
	ASSERT_FALSE(controlHooks().SendDroid);

	const int32_t middle = kMapSize / 2;
	for (unsigned player = 0; player < 2; ++player)
	{
		for (int i = 0; i < kUnitsPerSide; ++i)
		{
			const int32_t tx = player == 0 ? 2 : kMapSize - 3, ty = middle - 2 + 2 * i;
			DROID *psDroid =
			    reallyBuildDroid(&designs.back(), {world_coord(tx) + 64, world_coord(ty) + 64, 0}, player, false);
			ASSERT_NE(psDroid, nullptr);
			addDroid(psDroid, apsDroidLists);
			orderDroidLoc(psDroid, DORDER_MOVE, world_coord(middle) + 64, world_coord(ty) + 64, ModeImmediate);
		}
	}
	countUpdate(false);
	ASSERT_EQ(getNumDroids(0), unsigned(kUnitsPerSide));
	const uint32_t startBody[2] = {bodyOf(0), bodyOf(1)};
	const uint32_t startTime = gameTime;

	// Until one side has lost a unit, or a minute of game time.
	while (gameTime < startTime + 60000 && getNumDroids(0) == unsigned(kUnitsPerSide) &&
	       getNumDroids(1) == unsigned(kUnitsPerSide))
	{
		tick();
	}

	// Each side drove off its edge towards the middle, and the fight cost both sides.
	for (unsigned player = 0; player < 2; ++player)
	{
		for (const DROID *psDroid : apsDroidLists[player])
		{
			const int32_t fromEdge =
			    player == 0 ? map_coord(psDroid->pos.x) - 2 : kMapSize - 3 - map_coord(psDroid->pos.x);
			EXPECT_GE(fromEdge, 3) << "unit " << psDroid->id << " of player " << player;
		}
		EXPECT_LT(bodyOf(player), startBody[player]) << "player " << player;
		EXPECT_EQ(getNumDroids(player), unsigned(apsDroidLists[player].size()));
	}
	EXPECT_LT(gameTime, startTime + 60000) << "no unit was destroyed";
}
