// Shots in small battles: counter-battery fire, homing, hills, electronic take-over, and what a shot touches.
#include "battleworld.h"
#include "display/effects.h"
#include "lib/ivis_opengl/imd.h"
#include "main/loop.h"
#include "tests/framework/log_capture.h"
#include "droid/action.h"
#include "droid/ai.h"
#include "droid/combat.h"
#include "droid/move.h"
#include "droid/order.h"
#include "lib/netplay/syncdebug.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/visibility.h"
#include "multiplay/multiplay.h"
#include "objects/droid.h"
#include "objects/gamerandom.h"
#include "structure/construction.h"
#include "structure/structuredamage.h"
#include "stats/stats.h"
#include "structure/structurestats.h"
#include "structure/structurestatsfile.h"
#include "objects/viewnotify.h"

#include <algorithm>
#include <vector>

namespace
{
class Shots : public Battle
{
protected:
	void SetUp() override
	{
		Battle::SetUp();
		armGun(30, 0, 0);
		for (WeaponUpgrade &up : asWeaponStats[gun].upgrade)
		{
			up.longRange = 3000;
			up.shortRange = 3000;
		}
	}
	void TearDown() override
	{
		resetAlliances();
		Battle::TearDown();
		asStructureStats.clear();
	}

	WEAPON_STATS &gunStats() { return asWeaponStats[gun]; }

	// A unit that only fires when told to.
	DROID *quietUnit(int32_t tx, int32_t ty, unsigned player, bool armed)
	{
		DROID *d = unitAt(tx, ty, player, armed);
		d->secondaryOrder = (d->secondaryOrder & ~0x30u) | SECSTATE_ALEV_NEVER;
		return d;
	}

	// A tick in which only projectiles move: units stand where the test puts them. `afterGrid` runs once the
	// tick's grid is made.
	static void flyTick(void (*afterGrid)() = nullptr)
	{
		gridReset();
		if (afterGrid)
		{
			afterGrid();
		}
		projUpdateAll();
		gameTime += deltaGameTime;
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			for (DROID *d : apsDroidLists[player])
			{
				d->prevSpacetime = getSpacetime(d);
			}
		}
	}

	// One shot of the gun from the shooter at the target, flown until it is over.
	static void shoot(DROID *shooter, BASE_OBJECT *target)
	{
		ASSERT_TRUE(projLaunch(&shooter->asWeaps[0], shooter, shooter->player, target->pos, target, false, 0));
		for (int t = 0; t < 100 && projActiveCount() > 0; ++t)
		{
			flyTick();
		}
	}

	// Raises the ground of a band of columns to a ridge.
	static void ridge(int32_t fromX, int32_t toX, int32_t height)
	{
		for (int32_t y = 0; y < mapHeight; ++y)
		{
			for (int32_t x = fromX; x <= toX; ++x)
			{
				mapTile(x, y)->height = height;
			}
		}
		mapGridFinish();
	}

	STRUCTURE *structureAt(STRUCTURE_STATS *psStats, int32_t tx, int32_t ty, unsigned player)
	{
		STRUCTURE *s = buildStructureNewId(psStats, world_coord(tx) + 64, world_coord(ty) + 64, player, true);
		EXPECT_NE(s, nullptr);
		buildingComplete(s);
		std::fill(std::begin(s->visible), std::end(s->visible), UINT8_MAX);
		return s;
	}
};

// Enemy artillery shells a unit next to a counter-battery tower: the tower takes the shooter as its target and the
// artillery emplacement beside it shells the shooter; a tower that cannot see the victim learns nothing.
TEST_F(Shots, CounterBatteryTowerAndItsArtilleryFireAtTheShooter)
{
	gunStats().movementModel = MM_INDIRECT;
	gunStats().flightSpeed = 1500;
	SENSOR_STATS cbSensor;
	cbSensor.type = INDIRECT_CB_SENSOR;
	cbSensor.location = LOC_TURRET;
	std::fill(std::begin(cbSensor.upgrade), std::end(cbSensor.upgrade), RangeUpgrade{});
	for (RangeUpgrade &up : cbSensor.upgrade)
	{
		up.range = 600;
	}
	asStructureStats.resize(2);
	asStructureStats[0].type = REF_DEFENSE;
	asStructureStats[0].pSensor = &cbSensor;
	asStructureStats[1].type = REF_DEFENSE;
	asStructureStats[1].numWeaps = 1;
	asStructureStats[1].psWeapStat[0] = &gunStats();
	for (STRUCTURE_STATS &s : asStructureStats)
	{
		s.base.hitpoints = 500;
		std::fill(std::begin(s.upgrade), std::end(s.upgrade), s.base);
	}
	struct Case
	{
		const char *name;
		int32_t towerX;
		bool towerSees;
	};
	for (const Case c : {Case{"tower beside the victim", 13, true}, Case{"tower far from the victim", 4, false}})
	{
		SCOPED_TRACE(c.name);
		DROID *enemy = quietUnit(24, 10, 1, true);
		DROID *victim = quietUnit(12, 10, 0, false);
		STRUCTURE *tower = structureAt(&asStructureStats[0], c.towerX, 12, 0);
		STRUCTURE *artillery = structureAt(&asStructureStats[1], 10, 14, 0);
		artillery->asWeaps[0].lastFired = gameTime; // its first shell must come from the counter-battery target
		std::fill(std::begin(victim->visible), std::end(victim->visible), UINT8_MAX);
		gridReset();
		ASSERT_TRUE(combFire(&enemy->asWeaps[0], enemy, victim, 0));
		if (!c.towerSees)
		{
			EXPECT_EQ(tower->psTarget[0], nullptr);
		}
		else
		{
			EXPECT_EQ(tower->psTarget[0], enemy);
			EXPECT_EQ(tower->asWeaps[0].origin, uint32_t(ORIGIN_CB_SENSOR));
			for (int t = 0; t < 30 && artillery->asWeaps[0].shotsFired == 0; ++t)
			{
				tickAll();
			}
			EXPECT_EQ(artillery->psTarget[0], enemy);
			EXPECT_EQ(artillery->asWeaps[0].origin, uint32_t(ORIGIN_CB_SENSOR));
			EXPECT_GT(artillery->asWeaps[0].shotsFired, 0u);
		}
		projFreeAll();
		tower->psTarget[0] = artillery->psTarget[0] = nullptr;
		removeStruct(tower, true);
		removeStruct(artillery, true);
		killDroid(enemy);
		killDroid(victim);
	}
}

// A missile fired at a unit that drives away sideways still finds it; a plain shell lands where it was.
TEST_F(Shots, AHomingMissileFollowsATargetThatMoves)
{
	gunStats().flightSpeed = 500;
	for (const MOVEMENT_MODEL model : {MM_DIRECT, MM_HOMINGDIRECT})
	{
		SCOPED_TRACE(model == MM_DIRECT ? "direct" : "homing");
		gunStats().movementModel = model;
		DROID *shooter = quietUnit(5, 5, 0, true);
		DROID *target = quietUnit(15, 5, 1, false);
		const uint32_t body = target->body;
		ASSERT_TRUE(projLaunch(&shooter->asWeaps[0], shooter, 0, target->pos, target, false, 0));
		target->sMove.moveDirection = 0; // towards +y
		target->sMove.moveSpeed = 300;
		for (int t = 0; t < 100 && projActiveCount() > 0; ++t)
		{
			target->pos.y += 30; // 300 units a second, as its movement says
			flyTick();
		}
		EXPECT_GT(target->pos.y, world_coord(10)) << "the target got well away from where it was aimed at";
		if (model == MM_DIRECT)
		{
			EXPECT_EQ(target->body, body);
		}
		else
		{
			EXPECT_LT(target->body, body);
		}
		killDroid(shooter);
		killDroid(target);
	}
}

// A weapon whose shots do not move fires shots that never end: each one stays in flight for good, which is why the
// weapon file refuses a flight speed of 0.
TEST_F(Shots, AShotWithoutFlightSpeedNeverEnds)
{
	gunStats().movementModel = MM_DIRECT;
	DROID *shooter = quietUnit(5, 5, 0, true);
	DROID *target = quietUnit(15, 5, 1, false);
	for (const uint32_t speed : {1500u, 0u})
	{
		SCOPED_TRACE(speed);
		gunStats().flightSpeed = speed;
		ASSERT_TRUE(projLaunch(&shooter->asWeaps[0], shooter, 0, target->pos, target, false, 0));
		for (int t = 0; t < 600 && projActiveCount() > 0; ++t)
		{
			flyTick();
		}
		EXPECT_EQ(projActiveCount() > 0, speed == 0) << "a minute of game time later";
		projFreeAll();
	}
	killDroid(shooter);
	killDroid(target);
}

// A direct shot at a unit behind a ridge stops in the ridge; without the ridge it hits.
TEST_F(Shots, AShotIntoAHillStopsThere)
{
	for (const int32_t height : {0, 400})
	{
		SCOPED_TRACE(height);
		ridge(9, 10, height);
		DROID *shooter = quietUnit(5, 5, 0, true);
		DROID *target = quietUnit(15, 5, 1, false);
		const uint32_t body = target->body;
		ASSERT_TRUE(projLaunch(&shooter->asWeaps[0], shooter, 0, target->pos, target, false, 0));
		const PROJECTILE *psShot = projFirst();
		ASSERT_NE(psShot, nullptr);
		for (int t = 0; t < 100 && psShot->state == PROJ_INFLIGHT; ++t)
		{
			flyTick();
		}
		if (height == 0)
		{
			EXPECT_LT(target->body, body);
		}
		else
		{
			EXPECT_EQ(target->body, body);
			EXPECT_EQ(psShot->psTarget, nullptr);
			EXPECT_LE(psShot->pos.x, world_coord(11)) << "the shot went on past the ridge";
			EXPECT_GE(psShot->pos.x, world_coord(8));
		}
		for (int t = 0; t < 5; ++t)
		{
			flyTick();
		}
		killDroid(shooter);
		killDroid(target);
	}
}

// An electronic weapon wears down a unit's resistance instead of its body, takes it over, and the attacker stops.
TEST_F(Shots, AnElectronicHitTakesAUnitOver)
{
	gunStats().weaponSubClass = WSC_ELECTRONIC;
	for (WeaponUpgrade &up : gunStats().upgrade)
	{
		up.damage = 60;
	}
	DROID *shooter = unitAt(5, 5, 0, true);
	DROID *target = quietUnit(8, 5, 1, false);
	const uint32_t body = target->body;
	orderDroidObj(shooter, DORDER_ATTACK, target, ModeImmediate);
	ASSERT_EQ(shooter->order.type, DORDER_ATTACK);
	for (int t = 0; t < 100 && !apsDroidLists[1].empty(); ++t)
	{
		tick();
	}
	EXPECT_TRUE(apsDroidLists[1].empty()) << "the target never changed sides";
	const auto taken = std::find_if(apsDroidLists[0].begin(), apsDroidLists[0].end(),
	                                [&](const DROID *d) { return d != shooter; });
	ASSERT_NE(taken, apsDroidLists[0].end());
	EXPECT_EQ((*taken)->body, body) << "electronic shots do no plain damage";
	EXPECT_EQ(shooter->order.type, DORDER_NONE);
	EXPECT_EQ(shooter->action, DACTION_NONE);
}

// A shooter whose owner is no player slot has no upgraded weapon values to fire with: the shot is refused and
// reported, and the weapon keeps its timing.
TEST_F(Shots, AShooterOfNoPlayerSlotFiresNothing)
{
	DROID *shooter = quietUnit(5, 5, 0, true);
	DROID *target = quietUnit(8, 5, 1, false);
	std::fill(std::begin(target->visible), std::end(target->visible), UINT8_MAX);
	gameTime += 1000;
	const uint32_t lastFired = shooter->asWeaps[0].lastFired;
	shooter->player = MAX_PLAYERS;
	{
		LogCapture log;
		EXPECT_FALSE(combFire(&shooter->asWeaps[0], shooter, target, 0));
		EXPECT_TRUE(log.contains("psAttacker->player = 11"));
	}
	shooter->player = 0;
	EXPECT_EQ(projActiveCount(), 0u);
	EXPECT_EQ(shooter->asWeaps[0].lastFired, lastFired);
	EXPECT_EQ(shooter->asWeaps[0].shotsFired, 0u);
	killDroid(shooter);
	killDroid(target);
}

// A penetrating shot goes through the first unit in its way and hits the one behind; a plain shot stops at the
// first. The unit hit directly is remembered as damaged.
TEST_F(Shots, APenetratingShotCarriesOnThroughAUnit)
{
	// Tall units: the shot that carries on aims a little higher than the first (it has no target of its own).
	static iIMDBaseShape tallBody{std::make_unique<iIMDShape>(), "", ""};
	tallBody.boundsMax = {40, 400, 40};
	tallBody.sphereRadius = 40;
	for (auto &body : asBodyStats)
	{
		body.pIMD = &tallBody;
	}
	gameSRand(7);
	for (const bool penetrate : {false, true})
	{
		SCOPED_TRACE(penetrate);
		gunStats().penetrate = penetrate;
		DROID *shooter = quietUnit(5, 5, 0, true);
		DROID *front = quietUnit(9, 5, 1, false);
		DROID *back = quietUnit(13, 5, 1, false);
		const uint32_t frontBody = front->body, backBody = back->body;
		ASSERT_TRUE(projLaunch(&shooter->asWeaps[0], shooter, 0, back->pos, back, false, 0));
		const PROJECTILE *psShot = projFirst();
		for (int t = 0; t < 100 && psShot->state == PROJ_INFLIGHT; ++t)
		{
			flyTick();
		}
		EXPECT_EQ(psShot->psTarget, front);
		EXPECT_NE(std::find(psShot->damagedObjects.begin(), psShot->damagedObjects.end(), front),
		          psShot->damagedObjects.end());
		for (int t = 0; t < 100 && projActiveCount() > 0; ++t)
		{
			flyTick();
		}
		EXPECT_LT(front->body, frontBody);
		EXPECT_EQ(back->body < backBody, penetrate);
		killDroid(shooter);
		killDroid(front);
		killDroid(back);
	}
}

// What the local player sees of shots: a missile leaves smoke along its way and bursts on its target in the hit
// model, once per explosion the weapon names; a shell into water bursts in the water model; a burning shot lights
// a fire on the ground; an unseen fight between two other players shows nothing.
TEST_F(Shots, ShotsLeaveTrailsAndBurstWhereTheyLandForThoseWhoSeeThem)
{
	LogCapture log; // the trail smoke's model is not loaded here
	setGamePaused(false);
	clearAllEffects();
	static iIMDBaseShape hit{std::make_unique<iIMDShape>(), "", "hit"};
	static iIMDBaseShape miss{std::make_unique<iIMDShape>(), "", "miss"};
	static iIMDBaseShape water{std::make_unique<iIMDShape>(), "", "water"};
	gunStats().hitGfx = &hit;
	gunStats().missGfx = &miss;
	gunStats().waterGfx = &water;
	gunStats().numExplosions = 3;
	gunStats().weaponSubClass = WSC_MISSILE;
	auto effects = [](int group, int type)
	{
		std::vector<VisualEffect> found;
		effectPoolForEach(
		    [&](VisualEffect &e)
		    {
			    if (e.group == group && e.type == type)
				    found.push_back(e);
		    });
		return found;
	};

	DROID *shooter = quietUnit(2, 16, 0, true);
	DROID *target = quietUnit(12, 16, 1, false);
	shoot(shooter, target);
	const std::vector<VisualEffect> trail = effects(EFFECT_SMOKE, SMOKE_TRAIL);
	EXPECT_GE(trail.size(), 15u) << "one puff every 32 ms of a 640 ms flight";
	for (const VisualEffect &e : trail)
	{
		EXPECT_GT(e.position.x, float(shooter->pos.x));
		EXPECT_LT(e.position.x, float(target->pos.x));
		EXPECT_NEAR(e.position.z, float(shooter->pos.y), 1.f);
	}
	const std::vector<VisualEffect> burst = effects(EFFECT_EXPLOSION, EXPLOSION_MODEL_UPRIGHT);
	ASSERT_EQ(burst.size(), 3u);
	for (const VisualEffect &e : burst)
	{
		EXPECT_EQ(e.imd, hit.displayModel());
		EXPECT_NEAR(e.position.x, float(target->pos.x), 70.f);
	}

	// A shell at a spot on a lake: no trail for a direct gun, the water model where it lands.
	clearAllEffects();
	gunStats().weaponSubClass = WSC_CANNON;
	const uint8_t oldType = tileTerrainTypes[5];
	tileTerrainTypes[5] = TER_WATER;
	for (int32_t y = 18; y < 32; ++y)
		for (int32_t x = 0; x < 32; ++x)
			mapTile(x, y)->texture = 5;
	const Vector3i spot{world_coord(8) + 64, world_coord(22) + 64, 0};
	ASSERT_TRUE(projLaunch(&shooter->asWeaps[0], shooter, 0, spot, nullptr, false, 0));
	for (int t = 0; t < 100 && projActiveCount() > 0; ++t)
	{
		flyTick();
	}
	tileTerrainTypes[5] = oldType;
	for (int32_t y = 18; y < 32; ++y)
		for (int32_t x = 0; x < 32; ++x)
			mapTile(x, y)->texture = 0;
	EXPECT_TRUE(effects(EFFECT_SMOKE, SMOKE_TRAIL).empty());
	const std::vector<VisualEffect> splash = effects(EFFECT_EXPLOSION, EXPLOSION_MODEL_UPRIGHT);
	ASSERT_EQ(splash.size(), 3u);
	EXPECT_EQ(splash[0].imd, water.displayModel());

	// A burning shot: a fire on the ground where it lands.
	clearAllEffects();
	for (WeaponUpgrade &up : gunStats().upgrade)
	{
		up.periodicalDamageRadius = 128;
		up.periodicalDamageTime = 3000;
	}
	shoot(shooter, target);
	const std::vector<VisualEffect> fire = effects(EFFECT_FIRE, FIRE_EXPLODING);
	ASSERT_EQ(fire.size(), 1u);
	EXPECT_NEAR(fire[0].position.x, float(target->pos.x), 70.f);
	EXPECT_EQ(fire[0].position.y, float(map_Height(target->pos.x, target->pos.y)));
	for (WeaponUpgrade &up : gunStats().upgrade)
	{
		up.periodicalDamageRadius = 0;
		up.periodicalDamageTime = 0;
	}

	// Two other players fighting out of the local player's sight.
	clearAllEffects();
	DROID *farShooter = quietUnit(2, 26, 1, true);
	DROID *farTarget = quietUnit(10, 26, 2, false);
	std::fill(std::begin(farShooter->visible), std::end(farShooter->visible), 0);
	std::fill(std::begin(farTarget->visible), std::end(farTarget->visible), 0);
	const uint32_t before = farTarget->body;
	shoot(farShooter, farTarget);
	EXPECT_LT(farTarget->body, before);
	EXPECT_EQ(effectPoolLiveCount(), 0u);

	gunStats().hitGfx = gunStats().missGfx = gunStats().waterGfx = nullptr;
	gunStats().numExplosions = 0;
	clearAllEffects();
}

// A run without the view (a headless host) leaves the simulation's notifications empty: the same missile does the
// same damage and leaves no effect behind, and with the view subscribed again its trail and burst are back.
TEST_F(Shots, WithoutTheViewSubscribedAShotDoesTheSameDamageAndShowsNothing)
{
	LogCapture log; // the trail smoke's model is not loaded here
	setGamePaused(false);
	clearAllEffects();
	static iIMDBaseShape hit{std::make_unique<iIMDShape>(), "", "hit"};
	gunStats().hitGfx = &hit;
	gunStats().numExplosions = 3;
	const WEAPON_SUBCLASS subclass = gunStats().weaponSubClass;
	gunStats().weaponSubClass = WSC_MISSILE;
	const ViewNotifications subscribed = viewNotifications();
	ASSERT_TRUE(subscribed.effect) << "the test program subscribes the view as start-up does";

	viewNotifications() = ViewNotifications{};
	DROID *shooter = quietUnit(2, 16, 0, true);
	DROID *target = quietUnit(12, 16, 1, false);
	const uint32_t full = target->body;
	shoot(shooter, target);
	const uint32_t headlessLoss = full - target->body;
	EXPECT_EQ(effectPoolLiveCount(), 0u);

	viewNotifications() = subscribed;
	DROID *seenShooter = quietUnit(2, 20, 0, true);
	DROID *seenTarget = quietUnit(12, 20, 1, false);
	ASSERT_EQ(seenTarget->body, full);
	shoot(seenShooter, seenTarget);
	EXPECT_GT(headlessLoss, 0u);
	EXPECT_EQ(full - seenTarget->body, headlessLoss);
	EXPECT_GT(effectPoolLiveCount(), 0u);

	gunStats().hitGfx = nullptr;
	gunStats().numExplosions = 0;
	gunStats().weaponSubClass = subclass;
	clearAllEffects();
}

// What a shot flying past touches on its way: enemies, a flying unit even for a ground-only gun, a building by
// its footprint rather than a circle; never allies.
TEST_F(Shots, WhatAShotTouchesOnItsWay)
{
	// Two long buildings of 1 by 5 tiles: one lies across the line of fire, one along it, both centred two tiles
	// off it. A circle round either would touch the line; only the one lying across does.
	static iIMDBaseShape tallModel{std::make_unique<iIMDShape>(), "", ""};
	tallModel.boundsMax = {64, 200, 64};
	asStructureStats.resize(2);
	for (size_t i = 0; i < 2; ++i)
	{
		STRUCTURE_STATS &s = asStructureStats[i];
		s.type = REF_DEFENSE;
		s.baseWidth = i == 0 ? 1 : 5;
		s.baseBreadth = i == 0 ? 5 : 1;
		s.base.hitpoints = 500;
		std::fill(std::begin(s.upgrade), std::end(s.upgrade), s.base);
		s.pIMD = {&tallModel};
	}
	enum Blocker
	{
		ENEMY_UNIT,
		ALLIED_UNIT,
		FLYING_UNIT,
		BUILDING_ACROSS,
		BUILDING_ALONG
	};
	struct Case
	{
		const char *name;
		Blocker blocker;
		bool stopsTheShot;
	};
	const Case cases[] = {
	    {"an enemy unit", ENEMY_UNIT, true},
	    {"an allied unit", ALLIED_UNIT, false},
	    {"a flying enemy", FLYING_UNIT, true},
	    {"the end of a long building lying across the line", BUILDING_ACROSS, true},
	    {"a long building lying along the line beside it", BUILDING_ALONG, false},
	};
	alliances[0][2] = alliances[2][0] = ALLIANCE_FORMED;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		DROID *shooter = quietUnit(5, 5, 0, true);
		DROID *target = quietUnit(15, 5, 1, false);
		const uint32_t body = target->body;
		BASE_OBJECT *psBlocker = nullptr;
		if (c.blocker == BUILDING_ACROSS || c.blocker == BUILDING_ALONG)
		{
			psBlocker = structureAt(&asStructureStats[c.blocker == BUILDING_ACROSS ? 0 : 1], 10, 7, 1);
			psBlocker->rot.direction = 0;
		}
		else
		{
			DROID *d = c.blocker == FLYING_UNIT
			               ? build(R"({"body": "Light", "propulsion": "Rotor"})", 1)
			               : quietUnit(10, 5, c.blocker == ALLIED_UNIT ? 2 : 1, false);
			d->pos = {world_coord(10) + 64, world_coord(5) + 64, 0};
			if (c.blocker == FLYING_UNIT)
			{
				d->sMove.Status = MOVENAVIGATE;
				d->pos.z = 40;
				ASSERT_TRUE(d->isFlying());
			}
			d->prevSpacetime = getSpacetime(d);
			psBlocker = d;
		}
		const uint32_t blockerBody = psBlocker->body;
		gridReset();
		shoot(shooter, target);
		EXPECT_EQ(psBlocker->body < blockerBody, c.stopsTheShot);
		EXPECT_EQ(target->body < body, !c.stopsTheShot);
		if (psBlocker->type == OBJ_STRUCTURE)
		{
			removeStruct(static_cast<STRUCTURE *>(psBlocker), true);
		}
		else
		{
			killDroid(static_cast<DROID *>(psBlocker));
		}
		killDroid(shooter);
		killDroid(target);
	}
}

// A target taken aboard a transporter while the shot flies, after this tick's grid was made, is let go and not
// touched: the shot would otherwise strike the unit inside the transporter where it last stood.
TEST_F(Shots, AShotLetsGoOfATargetTakenAboardInFlight)
{
	DROID *shooter = quietUnit(5, 5, 0, true);
	DROID *target = quietUnit(12, 5, 1, false);
	const uint32_t body = target->body;
	gridReset();
	ASSERT_TRUE(projLaunch(&shooter->asWeaps[0], shooter, shooter->player, target->pos, target, false, 0));
	target->died = 1;
	for (int t = 0; t < 100 && projActiveCount() > 0; ++t)
	{
		projUpdateAll();
		gameTime += deltaGameTime;
	}
	EXPECT_EQ(target->body, body);
	target->died = 0;
	killDroid(shooter);
	killDroid(target);
}

// The blast of a shot that hits a unit is centred on that unit; the electro-magnetic sweep belongs to EMP weapons
// only; a weapon that spares friends spares its owner's units in the blast.
TEST_F(Shots, BlastCentreReachAndFriends)
{
	struct Case
	{
		const char *name;
		uint32_t radius, empRadius;
		bool noFriendlyFire;
		int32_t bystanderX, bystanderY;
		unsigned bystanderPlayer;
		bool bystanderHurt;
	};
	// The target stands at tile (12, 5), 1600 units from the shooter's tile (5, 5) ... shots come from the west.
	const Case cases[] = {
	    {"behind the target, inside the radius from its centre", 200, 0, false, 13, 5, 1, true},
	    {"a non-EMP weapon's EMP radius deals no blast damage", 100, 400, false, 12, 7, 1, false},
	    {"friendly fire allowed", 200, 0, false, 12, 6, 0, true},
	    {"friendly fire forbidden", 200, 0, true, 12, 6, 0, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		for (WeaponUpgrade &up : gunStats().upgrade)
		{
			up.radius = c.radius;
			up.empRadius = c.empRadius;
			up.radiusDamage = 20;
		}
		gunStats().flags = c.noFriendlyFire ? 1 : 0;
		DROID *shooter = quietUnit(5, 5, 0, true);
		DROID *target = quietUnit(12, 5, 1, false);
		DROID *bystander = quietUnit(c.bystanderX, c.bystanderY, c.bystanderPlayer, false);
		if (c.bystanderX == 13)
		{
			bystander->pos.x = target->pos.x + 150; // 150 from the target, 230 from where the shot touches it
		}
		const uint32_t body = bystander->body;
		gridReset();
		shoot(shooter, target);
		EXPECT_EQ(bystander->body < body, c.bystanderHurt);
		killDroid(shooter);
		killDroid(target);
		killDroid(bystander);
	}
}

// A blast and a fire spare a unit taken aboard a transporter since the tick's grid was made: it stands inside the
// transporter now. The same unit on the ground is hurt.
TEST_F(Shots, ABlastAndAFireSpareAUnitTakenAboardSinceTheGridWasMade)
{
	struct Case
	{
		const char *name;
		bool fire;
		uint32_t died;
		bool hurt;
	};
	const Case cases[] = {{"blast, on the ground", false, 0, true},
	                      {"blast, aboard", false, 1, false},
	                      {"fire, on the ground", true, 0, true},
	                      {"fire, aboard", true, 1, false}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		for (WeaponUpgrade &up : gunStats().upgrade)
		{
			up.radius = c.fire ? 0 : 200;
			up.radiusDamage = c.fire ? 0 : 20;
			up.periodicalDamageRadius = c.fire ? 128 : 0;
			up.periodicalDamageTime = c.fire ? 3000 : 0;
			up.periodicalDamage = c.fire ? 20 : 0;
		}
		DROID *shooter = quietUnit(5, 5, 0, true);
		DROID *target = quietUnit(12, 5, 1, false);
		static DROID *bystander;
		static uint32_t died;
		bystander = quietUnit(12, 5, 1, false);
		bystander->pos.y = target->pos.y + 40;
		died = c.died;
		const uint32_t body = bystander->body;
		ASSERT_TRUE(projLaunch(&shooter->asWeaps[0], shooter, shooter->player, target->pos, target, false, 0));
		for (int t = 0; t < 100 && projActiveCount() > 0; ++t)
		{
			// Each tick the unit is in the grid when it is made, then taken off its list before the shot moves.
			bystander->died = 0;
			flyTick([] { bystander->died = died; });
		}
		bystander->died = 0;
		EXPECT_EQ(bystander->body < body, c.hurt);
		killDroid(shooter);
		killDroid(target);
		killDroid(bystander);
	}
	for (WeaponUpgrade &up : gunStats().upgrade)
	{
		up.radius = up.radiusDamage = up.periodicalDamageRadius = up.periodicalDamageTime = up.periodicalDamage = 0;
	}
}

// A miss lands clear of the target's shape: for a building, clear of its footprint.
TEST_F(Shots, AMissNearABuildingLandsClearOfItsFootprint)
{
	for (WeaponUpgrade &up : gunStats().upgrade)
	{
		up.shortHit = up.longHit = 0; // hits only on a roll of 0
	}
	asStructureStats.resize(1);
	STRUCTURE_STATS &big = asStructureStats[0];
	static iIMDBaseShape bunkerModel{std::make_unique<iIMDShape>(), "", ""};
	bunkerModel.boundsMax = {192, 100, 192};
	big.pIMD = {&bunkerModel};
	big.type = REF_DEFENSE;
	big.baseWidth = big.baseBreadth = 3;
	big.base.hitpoints = 500;
	std::fill(std::begin(big.upgrade), std::end(big.upgrade), big.base);
	DROID *shooter = quietUnit(5, 10, 0, true);
	STRUCTURE *bunker = structureAt(&big, 16, 10, 1);
	gridReset();
	int misses = 0;
	for (int shot = 0; shot < 20; ++shot)
	{
		gameTime += 1000;
		ASSERT_TRUE(combFire(&shooter->asWeaps[0], shooter, bunker, 0));
		const PROJECTILE *psShot = projFirst();
		ASSERT_NE(psShot, nullptr);
		if (psShot->psTarget == nullptr)
		{
			++misses;
			const int32_t off = iHypotenuse(psShot->destination.x - bunker->pos.x,
			                                psShot->destination.y - bunker->pos.y);
			EXPECT_GE(off, 2 * 192 - 2) << "a miss landed inside twice the footprint's half-width";
		}
		projFreeAll();
	}
	EXPECT_GT(misses, 10);
	removeStruct(bunker, true);
}

// A shell that must climb steeply over a ridge right in front of the gun reaches less far.
TEST_F(Shots, AShellThatMustClimbSteeplyReachesLessFar)
{
	gunStats().movementModel = MM_INDIRECT;
	for (WeaponUpgrade &up : gunStats().upgrade)
	{
		up.longRange = 2000;
		up.shortRange = 512;
	}
	for (const int32_t height : {0, 510})
	{
		SCOPED_TRACE(height);
		ridge(7, 7, height);
		DROID *shooter = quietUnit(5, 10, 0, true);
		DROID *target = quietUnit(18, 10, 1, false); // 1664 away: in range on open ground
		std::fill(std::begin(target->visible), std::end(target->visible), UINT8_MAX);
		shooter->asWeaps[0].lastFired = 0;
		gameTime += 1000;
		EXPECT_EQ(combFire(&shooter->asWeaps[0], shooter, target, 0), height == 0);
		projFreeAll();
		killDroid(shooter);
		killDroid(target);
	}
}

// Structures shoot from the end of their barrel, and a launch turns the turret to the shot's elevation within its
// mount's limits.
TEST_F(Shots, StructuresFireFromTheirBarrelAndTurretsShowTheShotsElevation)
{
	static iIMDBaseShape towerModel{std::make_unique<iIMDShape>(), "", ""};
	towerModel.boundsMax = {64, 100, 64};
	towerModel.connectors = {{40, 0, 0}};
	gunStats().movementModel = MM_INDIRECT;
	gunStats().minElevation = -10;
	asStructureStats.resize(1);
	STRUCTURE_STATS &tower = asStructureStats[0];
	tower.type = REF_DEFENSE;
	tower.numWeaps = 1;
	tower.psWeapStat[0] = &gunStats();
	tower.pIMD = {&towerModel};
	tower.base.hitpoints = 500;
	std::fill(std::begin(tower.upgrade), std::end(tower.upgrade), tower.base);
	for (const int16_t maxElevation : {int16_t(80), int16_t(10)})
	{
		SCOPED_TRACE(maxElevation);
		gunStats().maxElevation = maxElevation;
		STRUCTURE *s = structureAt(&tower, 8, 8, 0);
		s->rot.direction = 0;
		DROID *target = quietUnit(8, 20, 1, false);
		ASSERT_TRUE(projLaunch(&s->asWeaps[0], s, 0, target->pos, target, false, 0));
		const PROJECTILE *psShot = projFirst();
		EXPECT_NEAR(psShot->origin.x, s->pos.x + 40, 1) << "not from the barrel";
		const int32_t pitch = int16_t(s->asWeaps[0].rotation.pitch);
		EXPECT_GT(pitch, 0);
		EXPECT_LE(pitch, maxElevation * 65536 / 360);
		if (maxElevation == 10)
		{
			EXPECT_EQ(pitch, 10 * 65536 / 360) << "a shot steeper than the mount allows shows its highest elevation";
		}
		projFreeAll();
		removeStruct(s, true);
		killDroid(target);
	}
}

// A defence never chooses a target it has no line of fire to.
TEST_F(Shots, ADefenceDoesNotChooseATargetBehindAHill)
{
	asStructureStats.resize(1);
	STRUCTURE_STATS &tower = asStructureStats[0];
	tower.type = REF_DEFENSE;
	tower.numWeaps = 1;
	tower.psWeapStat[0] = &gunStats();
	tower.base.hitpoints = 500;
	std::fill(std::begin(tower.upgrade), std::end(tower.upgrade), tower.base);
	for (const int32_t height : {0, 510})
	{
		SCOPED_TRACE(height);
		ridge(10, 11, height);
		STRUCTURE *s = structureAt(&tower, 5, 10, 0);
		DROID *enemy = quietUnit(16, 10, 1, false);
		std::fill(std::begin(enemy->visible), std::end(enemy->visible), UINT8_MAX);
		gridReset();
		BASE_OBJECT *psTarget = nullptr;
		EXPECT_EQ(aiChooseTarget(s, &psTarget, 0, true, nullptr), height == 0);
		removeStruct(s, true);
		killDroid(enemy);
	}
}

// Orders and moves that are refused or adjusted: a blueprint is no target, an electronic unit leaves transporters
// alone in a skirmish, a shuffled VTOL makes room at a landing place.
TEST_F(Shots, RefusedAndAdjustedOrders)
{
	asStructureStats.resize(1);
	asStructureStats[0].type = REF_DEFENSE;
	asStructureStats[0].base.hitpoints = 500;
	std::fill(std::begin(asStructureStats[0].upgrade), std::end(asStructureStats[0].upgrade),
	          asStructureStats[0].base);
	DROID *tank = unitAt(5, 5, 0, true);
	STRUCTURE *planned = structureAt(&asStructureStats[0], 9, 5, 1);
	planned->status = STATUS_BLUEPRINT_PLANNED;
	orderDroidObj(tank, DORDER_ATTACK, planned, ModeImmediate);
	EXPECT_EQ(tank->order.type, DORDER_NONE) << "a blueprint was attacked";
	planned->status = STATUS_BUILT;
	removeStruct(planned, true);

	gunStats().weaponSubClass = WSC_ELECTRONIC;
	DROID *carrier = quietUnit(8, 5, 1, false);
	const DROID_TYPE carrierKind = carrier->droidType;
	carrier->droidType = DROID_TRANSPORTER;
	const LEVEL_TYPE wasType = game.type;
	game.type = LEVEL_TYPE::SKIRMISH;
	orderDroidObj(tank, DORDER_ATTACK, carrier, ModeImmediate);
	EXPECT_EQ(tank->order.type, DORDER_NONE) << "an electronic unit went for a transporter";
	game.type = wasType;
	carrier->droidType = carrierKind;
	killDroid(carrier);

	DROID *vtol = build(R"({"body": "Light", "propulsion": "Rotor"})", 0);
	vtol->pos = {world_coord(12) + 30, world_coord(12) + 90, 0};
	gridReset();
	moveShuffleDroid(vtol, 100, 0);
	EXPECT_EQ(vtol->sMove.Status, MOVESHUFFLE);
	EXPECT_EQ(vtol->sMove.moveTarget.x % TILE_UNITS, TILE_UNITS / 2);
	EXPECT_EQ(vtol->sMove.moveTarget.y % TILE_UNITS, TILE_UNITS / 2);
}

// A structure whose upgrades changed what it sees works out its seen tiles again in its next tick.
TEST_F(Shots, AStructureMarkedDirtyRecomputesWhatItSees)
{
	SENSOR_STATS eye;
	eye.location = LOC_TURRET;
	std::fill(std::begin(eye.upgrade), std::end(eye.upgrade), RangeUpgrade{});
	for (RangeUpgrade &up : eye.upgrade)
	{
		up.range = 256;
	}
	asStructureStats.resize(1);
	asStructureStats[0].type = REF_GENERIC;
	asStructureStats[0].pSensor = &eye;
	asStructureStats[0].base.hitpoints = 500;
	std::fill(std::begin(asStructureStats[0].upgrade), std::end(asStructureStats[0].upgrade),
	          asStructureStats[0].base);
	STRUCTURE *s = structureAt(&asStructureStats[0], 12, 12, 0);
	visTilesUpdate(s);
	const size_t before = s->watchedTiles.size();
	for (RangeUpgrade &up : eye.upgrade)
	{
		up.range = 1024;
	}
	s->setFlag(OBJECT_FLAG_STATS_CHANGED, true);
	structureUpdate(s, false);
	EXPECT_FALSE(s->testFlag(OBJECT_FLAG_STATS_CHANGED));
	EXPECT_GT(s->watchedTiles.size(), before);
	removeStruct(s, true);
}

// A unit attacking a target behind a wall shoots the wall when it is an enemy's, and holds fire behind an ally's.
TEST_F(Shots, AWallInTheWayIsShotWhenItIsAnEnemysAndSparedWhenItIsAnAllys)
{
	static iIMDBaseShape wallModel{std::make_unique<iIMDShape>(), "", ""};
	wallModel.boundsMax = {64, 120, 64};
	asStructureStats.resize(1);
	STRUCTURE_STATS &wall = asStructureStats[0];
	wall.type = REF_WALL;
	wall.baseWidth = wall.baseBreadth = 1;
	wall.height = 2;
	wall.pIMD = {&wallModel};
	wall.base.hitpoints = 2000;
	std::fill(std::begin(wall.upgrade), std::end(wall.upgrade), wall.base);
	for (auto &row : structureStrengthModifiers)
	{
		std::fill(std::begin(row), std::end(row), uint16_t(100));
	}
	alliances[0][2] = alliances[2][0] = ALLIANCE_FORMED;
	for (const unsigned wallOwner : {1u, 2u})
	{
		SCOPED_TRACE(wallOwner == 1 ? "enemy wall" : "allied wall");
		DROID *tank = unitAt(5, 10, 0, true);
		tank->secondaryOrder = (tank->secondaryOrder & ~0xC0u) | SECSTATE_HALT_HOLD;
		DROID *target = quietUnit(12, 10, 1, false);
		STRUCTURE *psWall = structureAt(&wall, 9, 10, wallOwner);
		const uint32_t wallBody = psWall->body, targetBody = target->body;
		orderDroidObj(tank, DORDER_ATTACK, target, ModeImmediate);
		for (int t = 0; t < 40; ++t)
		{
			tick();
		}
		if (wallOwner == 1)
		{
			EXPECT_EQ(tank->psActionTarget[0], psWall);
			EXPECT_LT(psWall->body, wallBody);
		}
		else
		{
			EXPECT_EQ(tank->asWeaps[0].shotsFired, 0u);
			EXPECT_EQ(psWall->body, wallBody);
		}
		EXPECT_EQ(target->body, targetBody);
		projFreeAll();
		orderDroid(tank, DORDER_STOP, ModeImmediate);
		std::fill(std::begin(tank->psActionTarget), std::end(tank->psActionTarget), nullptr);
		removeStruct(psWall, true);
		killDroid(tank);
		killDroid(target);
	}
}

// A shot aims at a unit's body and, for a weapon, construction or repair unit, half its turret; a cyborg of any kind or
// a commander is aimed at by its body alone, and a VTOL at its body and 100 above it.
TEST_F(Shots, TheAimHeightCountsTheTurretOfWeaponUnitsOnly)
{
	static iIMDBaseShape bodyModel{std::make_unique<iIMDShape>(), "", ""};
	static iIMDBaseShape gunModel{std::make_unique<iIMDShape>(), "", ""};
	bodyModel.boundsMin = {0, 10, 0};
	bodyModel.boundsMax = {0, 50, 0};
	gunModel.boundsMin = {0, 20, 0};
	gunModel.boundsMax = {0, 40, 0};
	DROID *tank = unitAt(5, 5, 0, true);
	asBodyStats[tank->asBits[COMP_BODY]].pIMD = &bodyModel;
	gunStats().pIMD = &gunModel;
	auto *arm = static_cast<CONSTRUCT_STATS *>(lookupStatsById("Arm"));
	auto *kit = static_cast<REPAIR_STATS *>(lookupStatsById("Kit"));
	ASSERT_NE(arm, nullptr);
	ASSERT_NE(kit, nullptr);
	arm->pIMD = kit->pIMD = &gunModel;
	struct Case
	{
		const char *design;
		int height;
	};
	const Case cases[] = {
	    {R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 50 + 30 - 10},
	    {R"({"type": "CYBORG", "body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 50 - 10},
	    {R"({"type": "DROID_COMMAND", "body": "Light", "propulsion": "Wheels", "brain": "Cmd", "weapons": ["Gun"]})", 50 - 10},
	    {R"({"body": "Light", "propulsion": "Wheels"})", 50 - 10},
	    {R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 50 + 30 - 10},
	    {R"({"type": "CYBORG_CONSTRUCT", "body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 50 - 10},
	    {R"({"body": "Light", "propulsion": "Wheels", "repair": "Kit"})", 50 + 30 - 10},
	    {R"({"type": "CYBORG_REPAIR", "body": "Light", "propulsion": "Wheels", "repair": "Kit"})", 50 - 10},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.design);
		DROID *d = build(c.design, 0);
		EXPECT_EQ(establishTargetHeight(d), c.height);
		killDroid(d);
	}
	gunStats().pIMD = nullptr;
	arm->pIMD = kit->pIMD = nullptr;
	asBodyStats[tank->asBits[COMP_BODY]].pIMD = nullptr;
}

// Projectile ids are local to each peer, so they never reach the sync log; the count of damaged objects does.
TEST(ProjectileSyncLog, NamesTheOwnerAndCountsDamagedObjectsButNotTheLocalId)
{
	auto crcOf = [](const PROJECTILE &proj)
	{
		syncLogSetCrc(0);
		_syncDebugProjectile("f", &proj, '*');
		return syncLogGetCrc();
	};
	PROJECTILE first(0xDEAD0001u, 1), second(0xDEAD0002u, 1);
	EXPECT_EQ(crcOf(first), crcOf(second));
	second.damagedObjects.push_back(nullptr);
	EXPECT_NE(crcOf(first), crcOf(second));
}
} // namespace
