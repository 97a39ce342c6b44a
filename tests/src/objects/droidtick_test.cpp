// The unit per-tick update and the per-tick work on buildings and units.
#include "unitworld.h"

#include "../stats/ruleset_fixture.h"
#include <cstdlib>
#include <vector>

#include "lib/ivis_opengl/imd.h"
#include "map/mapgrid.h"
#include "objects/controlhooks.h"
#include "objects/droidlife.h"
#include "objects/droidupdate.h"
#include "objects/droidwork.h"
#include "objects/viewnotify.h"
#include "stats/research.h"

namespace
{
class DroidTick : public UnitWorld
{
protected:
	void SetUp() override
	{
		UnitWorld::SetUp();
		researchInitVars();
	}
	void tick() { gameTime += 100; }
};
} // namespace

TEST_F(DroidTick, SpacetimeAndUpgradeRefresh)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})", 0);
	d->pos.x = 700;
	d->asWeaps[0].rotation.direction = 99;
	d->setFlag(OBJECT_FLAG_STATS_CHANGED, true);
	static_cast<BODY_STATS *>(lookupStatsById("Light"))->upgrade[0].hitpoints = 200;
	droidUpdate(d);
	EXPECT_EQ(d->prevSpacetime.pos.x, 700);
	EXPECT_EQ(d->time, gameTime);
	EXPECT_EQ(d->asWeaps[0].prevRotation.direction, 99);
	EXPECT_FALSE(d->testFlag(OBJECT_FLAG_STATS_CHANGED));
	EXPECT_EQ(d->originalBody, 320u); // (100 + 50) * 200 / 100 + the gun's 20
}

// The tick moves a unit's brightness toward the light of the ground under it (half a second of graphics time or more
// reaches it: the darkest ground gives 96).
TEST_F(DroidTick, TheTickShadesAUnitByTheGroundItStandsOn)
{
	mapGridCreate(16, 16);
	for (int y = 0; y < 16; ++y)
		for (int x = 0; x < 16; ++x)
			mapTile(x, y)->illumination = 0;
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels"})", 0);
	d->illumination = 255;
	const uint32_t graphicsStep = deltaGraphicsTime;
	deltaGraphicsTime = 500;
	tick();
	droidUpdate(d);
	deltaGraphicsTime = graphicsStep;
	EXPECT_EQ(d->illumination, 96);
	mapGridCreate(0, 0);
}

TEST_F(DroidTick, BurningLastsTenSecondsAndStartsNextTick)
{
	DROID *d = build(R"({"body": "Medium", "propulsion": "Wheels"})", 0);
	d->periodicalDamageStart = gameTime - deltaGameTime; // set burning in this tick
	uint32_t body = d->body;
	droidUpdate(d);
	EXPECT_EQ(d->body, body);
	uint32_t start = d->periodicalDamageStart;
	tick();
	droidUpdate(d);
	EXPECT_LT(d->body, body);
	gameTime = start + 10000;
	uint32_t before = d->body;
	droidUpdate(d);
	EXPECT_LT(d->body, before); // the tick at exactly 10000 ms still burns
	tick();
	before = d->body;
	droidUpdate(d);
	EXPECT_EQ(d->body, before);
	EXPECT_EQ(d->periodicalDamageStart, 0u);
}

TEST_F(DroidTick, SelfRepairAndResistance)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "repair": "Kit"})", 1);
	d->body = d->originalBody - 50;
	uint32_t damaged = d->body;
	droidUpdate(d);
	EXPECT_EQ(d->body, damaged); // no auto-repair researched
	enableSelfRepair(1);
	auto *kit = static_cast<REPAIR_STATS *>(lookupStatsById("Kit"));
	kit->time = 2000;
	kit->upgrade[1].repairPoints = 10;
	droidUpdate(d);
	damaged = d->body;
	// Repair points 10 over a repair time of 2000 ms: 5 body points per second.
	uint32_t total = 0;
	for (int i = 0; i < 20; ++i)
	{
		uint32_t before = d->body;
		tick();
		droidUpdate(d);
		total += d->body - before;
	}
	EXPECT_EQ(total, 10u);

	d->resistance = 1;
	int recovered = 0;
	for (int i = 0; i < 9; ++i)
	{
		int16_t before = d->resistance;
		tick();
		droidUpdate(d);
		recovered += d->resistance - before;
	}
	EXPECT_EQ(recovered, 1); // once per 833 ms
}

TEST_F(DroidTick, FinishedDyingAnimationStopsTheUpdate)
{
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels"})", 0);
	iIMDBaseShape dying{std::make_unique<iIMDShape>(), "", ""};
	dying.displayModel()->objanimcycles = 2;
	dying.displayModel()->objanimtime = 100;
	iIMDBaseShape shape{std::make_unique<iIMDShape>(), "", ""};
	shape.displayModel()->objanimpie[3] = &dying;
	d->sDisplay.imd = &shape;
	d->animationEvent = 3;
	d->timeAnimationStarted = gameTime - 250;
	d->periodicalDamageStart = 1; // would burn if the update went on
	uint32_t body = d->body;
	droidUpdate(d);
	EXPECT_EQ(d->body, body);
	d->sDisplay.imd = nullptr;
}

TEST_F(DroidTick, BuildRateNeverRoundsToNothing)
{
	mapGridCreate(16, 16); // the truck must be able to reach the wall
	STRUCTURE_STATS wallStats;
	wallStats.type = REF_WALL;
	wallStats.buildPoints = 1000;
	for (auto &u : wallStats.upgrade)
	{
		u.hitpoints = 1000;
	}
	STRUCTURE *wall = makeStructure(0, &wallStats);
	wall->pos = {640, 640, 0};
	DROID *truck = build(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 0);
	static_cast<CONSTRUCT_STATS *>(lookupStatsById("Arm"))->upgrade[0].constructPoints = 5;
	truck->order.type = DORDER_BUILD;
	truck->order.psObj = wall;
	truck->action = DACTION_BUILD;
	droidResetActionProgress(truck);
	for (int i = 0; i < 10; ++i)
	{
		tick();
		EXPECT_TRUE(droidUpdateBuild(truck));
	}
	EXPECT_EQ(wall->currentBuildPts, 10); // at least one point a tick
	EXPECT_EQ(truck->actionPoints, 5u);

	truck->pos.x = 640 + 641;
	EXPECT_FALSE(droidUpdateBuild(truck));
	EXPECT_EQ(truck->action, DACTION_NONE);
	truck->action = DACTION_BUILD;
	truck->pos.x = 640 + 640;
	EXPECT_TRUE(droidUpdateBuild(truck));
	mapGridCreate(0, 0);
}

TEST_F(DroidTick, RepairUnitRestoresTenPerSecond)
{
	DROID *medic = build(R"({"body": "Light", "propulsion": "Wheels", "repair": "Kit"})", 0);
	static_cast<REPAIR_STATS *>(lookupStatsById("Kit"))->upgrade[0].repairPoints = 10;
	DROID *patient = build(R"({"body": "Medium", "propulsion": "Wheels"})", 0);
	patient->body = patient->originalBody - 100;
	patient->repairGroup = 4;
	medic->action = DACTION_DROIDREPAIR;
	medic->psActionTarget[0] = patient;
	uint32_t before = patient->body;
	for (int i = 0; i < 10; ++i)
	{
		tick();
		droidUpdateDroidRepair(medic);
	}
	EXPECT_EQ(patient->body - before, 10u);
	patient->body = patient->originalBody - 1;
	for (int i = 0; i < 2; ++i)
	{
		tick();
		droidUpdateDroidRepair(medic);
	}
	EXPECT_FALSE(droidUpdateDroidRepair(medic));
	EXPECT_EQ(patient->group, 4); // rejoined its control group
	EXPECT_EQ(patient->repairGroup, 255);
}

#include "stats/availability.h"
#include "map/mapgrid.h"
#include "structure/structurestats.h"

TEST_F(DroidTick, NewFoundationStartsWithATenthOfItsBody)
{
	mapGridCreate(16, 16);
	asStructureStats.resize(1);
	STRUCTURE_STATS &hut = asStructureStats[0];
	hut.id = "Hut";
	hut.type = REF_GENERIC;
	for (auto &u : hut.upgrade)
	{
		u.hitpoints = 95;
	}
	ASSERT_TRUE(allocStructureAvailability());
	DROID *truck = build(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 0);
	truck->order.type = DORDER_BUILD;
	truck->order.psStats = &hut;
	truck->order.pos = {640, 640};
	EXPECT_EQ(droidStartBuild(truck), DroidStartBuildFailed); // not available yet
	EXPECT_EQ(truck->order.type, DORDER_NONE);

	structureAvailability[0][0] = ITEM_AVAILABLE;
	truck->order.type = DORDER_BUILD;
	truck->order.psStats = &hut;
	truck->order.pos = {640, 640};
	truck->action = DACTION_BUILD; // the action update starts building in this action
	EXPECT_EQ(droidStartBuild(truck), DroidStartBuildSuccess);
	auto *foundation = static_cast<STRUCTURE *>(truck->order.psObj);
	ASSERT_NE(foundation, nullptr);
	EXPECT_EQ(foundation->body, 10u);
	EXPECT_EQ(foundation->status, STATUS_BEING_BUILT);
	EXPECT_EQ(truck->psActionTarget[0], foundation);
	EXPECT_TRUE(structureBeingBuilt(foundation));

	freeStructureAvailability();
	asStructureStats.clear();
	mapGridCreate(0, 0);
}

// Smoke rises from a unit the local player sees, from a quarter of its body lost on, the more often the worse.
TEST_F(DroidTick, DamagedUnitsSmokeTheMoreOftenTheMoreDamaged)
{
	int smoke = 0;
	const auto installed = viewNotifications().effect;
	viewNotifications().effect = [&smoke](const SimEffect &e)
	{
		smoke += e.group == EFFECT_SMOKE && e.type == SMOKE_DAMAGED_UNIT;
	};
	struct Case
	{
		uint32_t bodyLeft; // percent
		bool seen;
		DROID_TYPE kind;
		int puffs; // in ten seconds
	};
	const Case cases[] = {
	    {60, true, DROID_WEAPON, 3},  // every 2800 ms
	    {1, true, DROID_WEAPON, 25},  // every 400 ms
	    {76, true, DROID_WEAPON, 0},  // 24 % lost: none
	    {60, false, DROID_WEAPON, 0}, // not seen
	    {60, true, DROID_PERSON, 0},
	};
	for (const Case &c : cases)
	{
		DROID *d = build(R"({"body": "Medium", "propulsion": "Wheels"})", 0);
		d->droidType = c.kind;
		d->originalBody = 100;
		d->body = c.bodyLeft;
		d->visible[selectedPlayer] = c.seen ? UINT8_MAX : 0;
		d->lastEmission = gameTime; // it has just smoked
		smoke = 0;
		for (int i = 0; i < 100; ++i)
		{
			tick();
			droidUpdate(d);
		}
		EXPECT_EQ(smoke, c.puffs) << c.bodyLeft << "% left";
	}
	viewNotifications().effect = installed;
}

// A repaired unit that left its control group for repair goes back to it, and the groups bar turns to that group.
TEST_F(DroidTick, ARepairedUnitRejoinsItsGroupAndTellsTheGroupsBar)
{
	std::optional<uint8_t> told;
	const auto installed = viewNotifications().controlGroupsChanged;
	viewNotifications().controlGroupsChanged = [&told](std::optional<uint8_t> group) { told = group; };
	DROID *d = build(R"({"body": "Light", "propulsion": "Wheels"})", 0);
	d->repairGroup = 3;
	d->secondaryOrder |= 0x0c; // repair level: none, so the repair is over
	droidUpdate(d);
	EXPECT_EQ(d->group, 3);
	EXPECT_EQ(d->repairGroup, UINT8_MAX);
	EXPECT_EQ(told, std::optional<uint8_t>(3));
	viewNotifications().controlGroupsChanged = installed;
}

// Welding sparks fly at a unit under repair now and then, only where the local player sees it, and only within
// the tick they belong to.
TEST_F(DroidTick, RepairShowsWeldingSparksWhereThePlayerSees)
{
	std::vector<SimEffect> sparks;
	const auto installed = viewNotifications().effect;
	viewNotifications().effect = [&sparks](const SimEffect &e) { sparks.push_back(e); };
	DROID *medic = build(R"({"body": "Light", "propulsion": "Wheels", "repair": "Kit"})", 0);
	DROID *patient = build(R"({"body": "Medium", "propulsion": "Wheels"})", 0);
	patient->pos = {1000, 2000, 50};
	medic->action = DACTION_DROIDREPAIR;
	medic->psActionTarget[0] = patient;
	deltaGameTime = 100; // as tick() advances
	srand(7);
	for (bool seen : {false, true})
	{
		patient->visible[selectedPlayer] = seen ? UINT8_MAX : 0;
		sparks.clear();
		for (int i = 0; i < 200; ++i)
		{
			patient->body = 1; // stays under repair
			tick();
			const size_t before = sparks.size();
			droidUpdateDroidRepair(medic);
			for (size_t k = before; k < sparks.size(); ++k)
			{
				ASSERT_TRUE(sparks[k].birthTime.has_value());
				EXPECT_GT(*sparks[k].birthTime, gameTime - deltaGameTime);
				EXPECT_LE(*sparks[k].birthTime, gameTime);
			}
		}
		if (!seen)
		{
			EXPECT_TRUE(sparks.empty());
			continue;
		}
		EXPECT_GT(sparks.size(), 20u); // one tick in five
		EXPECT_LT(sparks.size(), 60u);
		for (const SimEffect &e : sparks)
		{
			EXPECT_EQ(e.group, EFFECT_EXPLOSION);
			EXPECT_EQ(e.type, EXPLOSION_FLAME_SMALL);
			ASSERT_TRUE(e.auxValue.has_value());
			EXPECT_GE(*e.auxValue, 90);
			EXPECT_LT(*e.auxValue, 110);
			EXPECT_LE(std::abs(e.position.x - 1000), 20);
			EXPECT_LE(std::abs(e.position.z - 2000), 20);
			EXPECT_GE(e.position.y, 50);
			EXPECT_LT(e.position.y, 58);
		}
	}
	viewNotifications().effect = installed;
}

// A builder whose building is given up tells the scripts it is idle, unless it keeps an order of its own.
TEST_F(DroidTick, AGivenUpBuildLeavesTheBuilderIdle)
{
	std::vector<DROID *> idle;
	controlHooks().triggerEventDroidIdle = [&idle](DROID *psDroid) { idle.push_back(psDroid); };
	DROID *truck = build(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 0);
	truck->order.type = DORDER_GUARD;
	truck->action = DACTION_BUILD;
	cancelBuild(truck);
	EXPECT_EQ(truck->order.type, DORDER_GUARD);
	EXPECT_EQ(truck->action, DACTION_NONE);
	EXPECT_TRUE(idle.empty());

	truck->order.type = DORDER_BUILD;
	truck->action = DACTION_BUILD;
	cancelBuild(truck);
	EXPECT_EQ(truck->order.type, DORDER_NONE);
	EXPECT_EQ(idle, std::vector<DROID *>{truck});
	controlHooks().triggerEventDroidIdle = nullptr;
}
