// Units at structures: a construction unit adding a module, and units passing gates in a wall.
#include "battleworld.h"
#include "droid/action.h"
#include "droid/order.h"
#include "droid/orderlist.h"
#include "droid/repair.h"
#include "map/pathfinding.h"
#include "multiplay/multiplay.h"
#include "objects/droidwork.h"
#include "stats/availability.h"
#include "stats/power.h"
#include "structure/construction.h"
#include "structure/gates.h"
#include "structure/structurestats.h"
#include "structure/structurestatsfile.h"
#include "tests/framework/log_capture.h"

namespace
{
class SiteWork : public Battle
{
protected:
	enum Kind
	{
		FACTORY,
		FACTORY_MODULE,
		WALL,
		GATE,
		KIND_COUNT
	};

	void SetUp() override
	{
		Battle::SetUp();
		const STRUCTURE_TYPE types[KIND_COUNT] = {REF_FACTORY, REF_FACTORY_MODULE, REF_WALL, REF_GATE};
		const int size[KIND_COUNT] = {3, 3, 1, 1};
		asStructureStats.clear();
		asStructureStats.resize(KIND_COUNT);
		for (int i = 0; i < KIND_COUNT; ++i)
		{
			STRUCTURE_STATS &s = asStructureStats[size_t(i)];
			s.ref = STAT_STRUCTURE + uint32_t(i);
			s.id = s.name = "W" + std::to_string(i);
			s.type = types[i];
			s.baseWidth = s.baseBreadth = size[i];
			s.buildPoints = 200;
			s.buildPower = 50;
			s.base.hitpoints = 800;
			s.base.production = 10;
			std::fill(std::begin(s.upgrade), std::end(s.upgrade), s.base);
		}
		factoryModuleStat = FACTORY_MODULE;
		ASSERT_TRUE(allocStructureAvailability());
		for (int i = 0; i < KIND_COUNT; ++i)
		{
			structureAvailability[0][i] = ITEM_AVAILABLE;
		}
		powerInitPlayers();
		setPower(0, 5000);
	}
	void TearDown() override
	{
		resetAlliances();
		scrollMinY = 0;
		scrollMaxY = mapHeight;
		Battle::TearDown();
		freeStructureAvailability();
		asStructureStats.clear();
		factoryModuleStat = 0;
	}

	STRUCTURE *place(Kind kind, int32_t tx, int32_t ty, unsigned player = 0)
	{
		STRUCTURE *s = buildStructureNewId(&asStructureStats[size_t(kind)], tx * 128 + 64, ty * 128 + 64, player, true);
		EXPECT_NE(s, nullptr);
		if (s != nullptr)
		{
			buildingComplete(s);
		}
		return s;
	}

	DROID *truckAt(int32_t tx, int32_t ty)
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 0);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}

	static void orderModule(DROID *psDroid, STRUCTURE *psStruct, uint32_t index)
	{
		DroidOrderInfo order;
		order.type = DORDER_BUILDMODULE;
		order.psObj = psStruct;
		order.index = index;
		orderDroidBase(psDroid, &order);
	}
};

// Two trucks beside a factory are sent to add its first module: one starts it, the other helps finish that one.
TEST_F(SiteWork, TrucksAddOneFactoryModuleTogether)
{
	STRUCTURE *factory = place(FACTORY, 12, 12);
	ASSERT_EQ(nextModuleToBuild(factory, -1), 1);
	DROID *a = truckAt(12, 14);
	DROID *b = truckAt(10, 13);
	orderModule(a, factory, 1);
	orderModule(b, factory, 1);
	for (DROID *d : {a, b})
	{
		EXPECT_EQ(d->order.type, DORDER_BUILD);
		EXPECT_EQ(d->order.psStats, &asStructureStats[FACTORY_MODULE]);
		EXPECT_EQ(d->order.psObj, nullptr);
	}
	int helped = 0;
	for (int t = 0;
	     t < 1500 && !(factory->status == STATUS_BUILT && a->order.type == DORDER_NONE && b->order.type == DORDER_NONE);
	     ++t)
	{
		tickAll();
		if (t == 0)
		{
			EXPECT_EQ(factory->capacity, 1);
			EXPECT_EQ(factory->status, STATUS_BEING_BUILT);
			helped = int(a->order.type == DORDER_HELPBUILD) + int(b->order.type == DORDER_HELPBUILD);
		}
	}
	EXPECT_EQ(helped, 1);
	EXPECT_EQ(factory->capacity, 1);
	EXPECT_EQ(factory->status, STATUS_BUILT);
	EXPECT_EQ(a->order.type, DORDER_NONE);
	EXPECT_EQ(b->order.type, DORDER_NONE);
	EXPECT_EQ(nextModuleToBuild(factory, -1), 2);
}

// A builder's route counts the site it builds on as passable: the site is where its order stands (a line build's
// current piece), not the order's second position, which a plain build leaves unset. A module goes on a factory
// whose tiles block, so a route that did not count them would end short of the site, which a build refuses.
TEST_F(SiteWork, ABuildersRouteEndsOnTheSiteItBuildsOn)
{
	STRUCTURE *factory = place(FACTORY, 12, 12);
	DROID *truck = truckAt(12, 17);
	truck->order.type = DORDER_BUILD;
	truck->order.psStats = &asStructureStats[FACTORY_MODULE];
	truck->order.pos = {factory->pos.x, factory->pos.y};
	truck->order.pos2 = {world_coord(2) + 64, world_coord(2) + 64}; // far from the site
	const Vector2i site{factory->pos.x, factory->pos.y};
	truck->sMove.Status = MOVEINACTIVE;
	ASSERT_EQ(fpathDroidRoute(truck, site.x, site.y, FMT_MOVE), FPR_WAIT);
	truck->sMove.Status = MOVEWAITROUTE;
	EXPECT_EQ(fpathDroidRoute(truck, site.x, site.y, FMT_MOVE), FPR_OK);
	ASSERT_FALSE(truck->sMove.asPath.empty());
	EXPECT_EQ(truck->sMove.asPath.back(), site);
}

// Orders for a module that cannot be built leave the unit as it was.
TEST_F(SiteWork, AModuleOrderThatCannotBeBuiltIsIgnored)
{
	STRUCTURE *factory = place(FACTORY, 12, 12);
	STRUCTURE *wall = place(WALL, 20, 20);
	DROID *truck = truckAt(12, 16);
	DROID *tank = unitAt(12, 17, 0, true);
	struct Case
	{
		const char *name;
		DROID *unit;
		STRUCTURE *target;
		uint32_t index;
	};
	const Case cases[] = {
	    {"a module already there or under way", truck, factory, 0},
	    {"a unit that cannot build", tank, factory, 1},
	    {"a structure that takes no module", truck, wall, 1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		orderModule(c.unit, c.target, c.index);
		EXPECT_EQ(c.unit->order.type, DORDER_NONE);
		EXPECT_EQ(c.unit->action, DACTION_NONE);
	}
	EXPECT_EQ(factory->capacity, 0);
}

// A wall across the map with a gate of player 0 in it: units of 0 and its ally drive through, an enemy cannot.
TEST_F(SiteWork, AlliedUnitsPassAGateAndEnemiesAreKeptOut)
{
	alliances[0][2] = alliances[2][0] = ALLIANCE_FORMED; // before the gate is placed: it marks who may pass
	scrollMinY = 2;                                      // rows 0 to 2 and 29 to 31 are closed to ground units
	scrollMaxY = 30;
	for (int32_t y = 3; y < 29; ++y)
	{
		place(y == 16 ? GATE : WALL, 16, y);
	}
	STRUCTURE *gate = static_cast<STRUCTURE *>(mapTile(16, 16)->psObject);
	ASSERT_NE(gate, nullptr);
	ASSERT_EQ(gate->state, GATE_CLOSED);
	struct Case
	{
		const char *name;
		unsigned player;
		bool passes;
	};
	const Case cases[] = {
	    {"own unit", 0, true},
	    {"allied unit", 2, true},
	    {"enemy unit", 1, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		DROID *d = unitAt(10, 10, c.player, false);
		orderDroidLoc(d, DORDER_MOVE, world_coord(22) + 64, world_coord(10) + 64, ModeImmediate);
		bool opened = false;
		for (int t = 0; t < 600; ++t)
		{
			tickAll();
			opened = opened || gate->state != GATE_CLOSED;
		}
		EXPECT_EQ(opened, c.passes);
		if (c.passes)
		{
			EXPECT_EQ(map_coord(d->pos.x), 22);
			EXPECT_EQ(map_coord(d->pos.y), 10);
		}
		else
		{
			EXPECT_LT(map_coord(d->pos.x), 16);
		}
		killDroid(d);
		for (int t = 0; t < 200; ++t)
		{
			tickAll(); // the gate closes again behind the unit
		}
		EXPECT_EQ(gate->state, GATE_CLOSED);
	}
}

// A unit crossing a wall through its own closed gate at a slant, and trucks straight below and to the side of a
// factory site sent to help build it: each gets there in time instead of crawling along the gate or circling the
// site, which happens when a straight stretch of the route cuts into them.
TEST_F(SiteWork, UnitsReachTheirOwnClosedGateAndASiteAtOnce)
{
	scrollMinY = 2;
	scrollMaxY = 30;
	for (int32_t y = 3; y < 29; ++y)
	{
		place(y == 16 ? GATE : WALL, 16, y);
	}
	DROID *d = unitAt(5, 11, 0, false);
	orderDroidLoc(d, DORDER_MOVE, world_coord(27) + 64, world_coord(21) + 64, ModeImmediate);
	int t = 0;
	for (; t < 400 && d->sMove.Status != MOVEINACTIVE; ++t)
	{
		tickAll();
	}
	EXPECT_LT(t, 175); // crawling along the gate took over 200
	EXPECT_EQ(map_coord(d->pos.x), 27);
	EXPECT_EQ(map_coord(d->pos.y), 21);

	struct Site
	{
		const char *name;
		Vector2i site, truck;
	};
	for (const Site &c : {Site{"straight below", {9, 8}, {9, 14}}, Site{"at a slant", {9, 22}, {13, 27}}})
	{
		SCOPED_TRACE(c.name);
		STRUCTURE *site = buildStructureNewId(&asStructureStats[FACTORY], world_coord(c.site.x) + 64,
		                                      world_coord(c.site.y) + 64, 0, true);
		ASSERT_NE(site, nullptr);
		ASSERT_EQ(site->status, STATUS_BEING_BUILT);
		site->currentBuildPts = 10; // begun: an untouched site is taken away
		DROID *truck = truckAt(c.truck.x, c.truck.y);
		orderDroidObj(truck, DORDER_HELPBUILD, site, ModeImmediate);
		for (t = 0; t < 300 && site->status != STATUS_BUILT; ++t)
		{
			tickAll();
		}
		EXPECT_EQ(site->status, STATUS_BUILT);
		killDroid(truck);
	}
}
// An idle truck looks around for work: a healthy structure or another player's is none of its business; of its own
// damaged structures and sites it takes up the nearest it can reach, a site before a repair at the same distance.
TEST_F(SiteWork, AnIdleTruckTakesUpTheNearestWorkAroundIt)
{
	armGun(1, 0, 0); // every sensor sees 16 tiles
	DROID *truck = truckAt(10, 10);
	STRUCTURE *own = place(FACTORY, 13, 10);
	STRUCTURE *enemy = place(FACTORY, 10, 13, 1);
	enemy->body /= 2;
	const auto lookAround = [truck]
	{
		truck->action = DACTION_NONE;
		truck->psActionTarget[0] = nullptr;
		gridReset();
		EXPECT_TRUE(tryStartHelpAction(truck));
		return truck->action;
	};
	EXPECT_EQ(lookAround(), DACTION_NONE);

	own->body /= 2;
	EXPECT_EQ(lookAround(), DACTION_MOVETOREPAIR);
	EXPECT_EQ(truck->psActionTarget[0], own);

	STRUCTURE *site = buildStructureNewId(&asStructureStats[WALL], world_coord(8) + 64, world_coord(10) + 64, 0, true);
	ASSERT_NE(site, nullptr);
	ASSERT_EQ(site->status, STATUS_BEING_BUILT);
	EXPECT_EQ(lookAround(), DACTION_MOVETOBUILD);
	EXPECT_EQ(truck->actionPos, Vector2i(site->pos.x, site->pos.y));
}

// A truck already standing on its site does not drive there: the units on the site, itself included, are moved off.
TEST_F(SiteWork, ATruckOnItsSiteClearsItInsteadOfDriving)
{
	DROID *truck = truckAt(10, 10);
	DROID *tank = unitAt(10, 10, 0, false);
	gridReset();
	const Vector3i tankWas = tank->pos;
	orderDroidStatsLocDir(truck, DORDER_BUILD, &asStructureStats[WALL], truck->pos.x, truck->pos.y, 0, ModeImmediate);
	EXPECT_EQ(truck->action, DACTION_MOVETOBUILD);
	EXPECT_EQ(truck->sMove.Status, MOVEINACTIVE) << "no drive to where it stands";
	EXPECT_NE(tank->pos, tankWas) << "nudged toward the edge of the site";
}

// A demolish action is refused without a demolish order; with one whose object is no structure, the action is set
// but the unit does not move.
TEST_F(SiteWork, ADemolishActionNeedsADemolishOrderOnAStructure)
{
	DROID *truck = truckAt(10, 10);
	STRUCTURE *wall = place(WALL, 13, 10);
	{
		LogCapture log;
		actionDroid(truck, DACTION_DEMOLISH, wall);
		EXPECT_TRUE(log.contains("cannot start demolish action without a demolish order"));
	}
	EXPECT_EQ(truck->action, DACTION_NONE);
	EXPECT_EQ(truck->actionPos, Vector2i(0, 0));

	truck->order.type = DORDER_DEMOLISH;
	truck->order.psObj = unitAt(12, 12, 0, false); // as a stale message may name
	{
		LogCapture log;
		actionDroid(truck, DACTION_DEMOLISH, wall);
		EXPECT_TRUE(log.contains("invalid target for demolish order"));
	}
	EXPECT_EQ(truck->action, DACTION_MOVETODEMOLISH);
	EXPECT_EQ(truck->actionPos, Vector2i(wall->pos.x, wall->pos.y));
	EXPECT_EQ(truck->sMove.Status, MOVEINACTIVE);
	EXPECT_EQ(truck->psActionTarget[0], nullptr);
}

// A repair action refused for want of a structure still ends the unit repair it replaced: the patient is no longer
// counted as under repair.
TEST_F(SiteWork, ARefusedRepairActionEndsTheUnitRepairItReplaced)
{
	DROID *truck = truckAt(10, 10);
	DROID *patient = unitAt(11, 10, 0, false);
	patient->body = patient->originalBody / 2;
	actionDroid(truck, DACTION_DROIDREPAIR, patient);
	ASSERT_EQ(truck->action, DACTION_DROIDREPAIR);
	ASSERT_EQ(patient->underRepair, 1u);
	{
		LogCapture log;
		actionDroid(truck, DACTION_REPAIR, unitAt(12, 12, 0, false));
		EXPECT_TRUE(log.contains("invalid target for repair order"));
	}
	EXPECT_EQ(truck->action, DACTION_REPAIR);
	EXPECT_EQ(patient->underRepair, 0u);
}
} // namespace
