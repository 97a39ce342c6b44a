// A flat 32 by 32 map where armed and unarmed units fight; everyone sees everything.
#pragma once

#include <gtest/gtest.h>

#include "../objects/unitworld.h"
#include "droid/projectile.h"
#include "lib/gamelib/gtime.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "neutralcombat.h"
#include "objects/droidupdate.h"
#include "objects/objmem.h"
#include "objects/offworld.h"
#include "stats/stats.h"
#include "stats/upgrades.h"
#include "structure/structuredef.h"
#include "structure/structureupdate.h"

#include <algorithm>
#include <vector>

// Runs small fights on a real map without the full game loop. Set-up builds the map, its
// continents, the object grid and the projectile list on top of UnitWorld, then finds the gun. A
// test calls armGun to fix the weapon's numbers, places units with unitAt, gives orders and calls
// tick until something happens. The stats tables, object lists and gameTime are globals shared by
// all these steps.
class Battle : public UnitWorld
{
protected:
	void SetUp() override
	{
		UnitWorld::SetUp();
		mapGridCreate(32, 32);
		// As a level start does: the landing zones an earlier level's script set are not this map's (a blueprint in
		// one is refused).
		resetLandingZones();
		mapFloodFillContinents();
		gridInitialise();
		projInitialise();
		gun = weaponIndex("Gun");
	}
	void TearDown() override
	{
		// Projectiles point at their attacker and target, so they go before the base class clears
		// the world.
		projFreeAll();
		fpathStopThreads();
		gridShutDown();
		UnitWorld::TearDown();
	}

	static uint32_t weaponIndex(const char *id)
	{
		for (uint32_t i = 0; i < asWeaponStats.size(); ++i)
		{
			if (asWeaponStats[i].id == id)
			{
				return i;
			}
		}
		// This marks the test as failed but does not stop it, so an index is still returned.
		ADD_FAILURE() << "no weapon " << id;
		return 0;
	}

	// A direct-fire gun that always hits within 1024 units.
	void armGun(unsigned damage, unsigned radius, unsigned radiusDamage)
	{
		for (unsigned p = 0; p < MAX_PLAYERS; ++p)
		{
			// Upgrades are kept per player, so each player's copy gets the same numbers.
			WeaponUpgrade &up = asWeaponStats[gun].upgrade[p];
			up.shortRange = 512;
			up.longRange = 1024;
			up.shortHit = up.longHit = 100;
			up.firePause = 500;
			up.reloadTime = 0;
			up.damage = damage;
			up.radius = radius;
			up.radiusDamage = radiusDamage;
			up.minimumDamage = 0;
		}
		useNeutralCombatTables();
		asWeaponStats[gun].flightSpeed = 2000;
		asWeaponStats[gun].rotate = 1;
		asWeaponStats[gun].targetLayers = 1;
		for (auto &sensor : asSensorStats)
		{
			for (auto &up : sensor.upgrade)
			{
				// Twice the gun's long range, so sight does not limit a shot before the gun does.
				up.range = 2048;
			}
		}
	}

	DROID *unitAt(int32_t tx, int32_t ty, unsigned player, bool armed)
	{
		DROID *d = build(armed ? R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})"
		                       : R"({"body": "Light", "propulsion": "Wheels"})",
		                 player);
		// The added 64 is half a tile: tile 5 starts at 640 and its centre is 704.
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}

	// One game tick: everyone sees everything, units act, projectiles fly, the dead are freed.
	static void tick()
	{
		gridReset();
		for (int32_t i = 0; i < mapWidth * mapHeight; ++i)
		{
			std::fill(std::begin(psMapTiles[size_t(i)].watchers), std::end(psMapTiles[size_t(i)].watchers), 1);
		}
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			for (DROID *d : apsDroidLists[player])
			{
				std::fill(std::begin(d->visible), std::end(d->visible), UINT8_MAX);
			}
		}
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			// Looping over a copy keeps the loop valid if an update changes the player's list.
			const std::vector<DROID *> units(apsDroidLists[player].begin(), apsDroidLists[player].end());
			for (DROID *d : units)
			{
				// A unit may have been killed by one updated earlier in this tick.
				if (d->died == 0)
				{
					droidUpdate(d);
				}
			}
		}
		projUpdateAll();
		gameTime += deltaGameTime;
	}

	// A unit tick followed by the structures' own tick.
	static void tickAll()
	{
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			for (STRUCTURE *s : apsStructLists[player])
			{
				std::fill(std::begin(s->visible), std::end(s->visible), UINT8_MAX);
			}
		}
		const uint32_t now = gameTime;
		tick();
		// The clock is put back so that structures act at the same time as the units. It then
		// advances once for both.
		gameTime = now;
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			const std::vector<STRUCTURE *> structures(apsStructLists[player].begin(), apsStructLists[player].end());
			for (STRUCTURE *s : structures)
			{
				structureUpdate(s, false);
			}
		}
		gameTime += deltaGameTime;
	}

	uint32_t gun = 0;
};
