// Gates, repair facilities, abandoned sites and the questions other code asks of structures.
#include "structureworld.h"

#include "lib/ivis_opengl/imd.h"
#include "src/display/effects.h"
#include "src/main/loop.h"
#include "src/map/objectgrid.h"
#include "src/structure/gates.h"
#include "src/structure/repairfacility.h"
#include "src/structure/structurequeries.h"
#include "src/structure/structureupdate.h"

namespace
{
// Steps structures through their updates, the gate and repair calls and the query functions, and
// checks the state they are left in. The fixture adds the object grid to the flat map of its base
// class. Game time stands still until a test calls tick or sets gameTime, so a tick followed by
// structureUpdate makes one step of 100 ms, and the loop counts below are durations in such steps.
// A model borrowed from a test's stack is taken off its structures before the test ends.
class StructureWork : public StructureWorld
{
protected:
	void SetUp() override
	{
		StructureWorld::SetUp();
		// The base class creates the map first and the grid follows; TearDown goes the other way
		// round.
		gridInitialise();
	}
	void TearDown() override
	{
		gridShutDown();
		StructureWorld::TearDown();
	}
};

TEST_F(StructureWork, GatesOpenForRequestsAndCloseWhenLeftAlone)
{
	// The type is changed in the shared stats entry before placing, so that the structure starts
	// life as a gate with a gate's tile bits.
	stats(WALL)->type = REF_GATE;
	STRUCTURE *gate = place(WALL, 10, 10);
	ASSERT_NE(gate, nullptr);
	EXPECT_EQ(gate->state, GATE_CLOSED);
	EXPECT_NE(auxTile(10, 10, 1) & AUXBITS_MOVE, 0) << "closed to enemies";
	EXPECT_EQ(auxTile(10, 10, 0) & AUXBITS_MOVE, 0) << "passable for the owner";
	// The two bits differ: the owner's path search may pass a closed gate, yet the tile still
	// counts as blocked for the owner until the gate is open.
	EXPECT_NE(auxTile(10, 10, 0) & AUXBITS_BLOCK, 0);

	EXPECT_EQ(gateUpdateState(gate), 1000);
	EXPECT_EQ(gate->state, GATE_OPENING);
	// Opening takes 1000 ms, which is ten ticks; the eleventh carries the gate past the end of it.
	for (int i = 0; i < 11; ++i)
	{
		tick();
		structureUpdate(gate, false);
	}
	EXPECT_EQ(gate->state, GATE_OPEN);
	EXPECT_EQ(auxTile(10, 10, 0) & AUXBITS_BLOCK, 0);
	// Without a new request the gate stays open for a while: 61 ticks, or 6.1 seconds, are enough
	// for it to start closing.
	for (int i = 0; i < 61; ++i)
	{
		tick();
		structureUpdate(gate, false);
	}
	EXPECT_EQ(gate->state, GATE_CLOSING);
	EXPECT_NE(auxTile(10, 10, 0) & AUXBITS_BLOCK, 0);

	// A request 300 ms into closing resumes opening from the height reached.
	const uint32_t closingStart = gate->lastStateTime;
	gameTime = closingStart + 300;
	gateUpdateState(gate);
	EXPECT_EQ(gate->state, GATE_OPENING);
	// After 300 of 1000 ms of closing, 700 ms worth of opening is still there. The start time is
	// therefore set 700 ms back: closingStart + 300 - 700 = closingStart - 400.
	EXPECT_EQ(gate->lastStateTime, closingStart - 400);

	iIMDBaseShape model{std::make_unique<iIMDShape>(), "", ""};
	model.boundsMax.y = 100;
	gate->sDisplay.imd = &model;
	EXPECT_EQ(gateOpenHeight(gate, gameTime, 1), 80);
	gate->state = GATE_OPEN;
	// The last argument is the height an open gate leaves showing: 100 - 2 = 98. A closed gate is
	// not raised at all, whatever that argument is.
	EXPECT_EQ(gateOpenHeight(gate, gameTime, 2), 98);
	gate->state = GATE_CLOSED;
	EXPECT_EQ(gateOpenHeight(gate, gameTime, 2), 0);
	// The model is a local of this test, while the gate stays in the world until TearDown, so the
	// pointer must not outlive it.
	gate->sDisplay.imd = nullptr;
	stats(WALL)->type = REF_WALL;
}

TEST_F(StructureWork, RepairFacilityRepairsItsUnitAndLetsGo)
{
	STRUCTURE facility(1, 0);
	STRUCTURE_STATS repairStats;
	repairStats.type = REF_REPAIR_FACILITY;
	for (auto &u : repairStats.upgrade)
	{
		u.repair = 50;
	}
	facility.pStructureType = &repairStats;
	facility.pos = {1280, 1280, 0};
	facility.pFunctionality = new FUNCTIONALITY();
	DROID *unit = makeDroid(0);
	unit->originalBody = 100;
	unit->body = 97;
	// 320 units are two and a half tiles, the farthest the unit may stand and still be repaired;
	// the second half of the test moves it to 321.
	unit->pos = {1280 + 320, 1280, 0};
	EXPECT_EQ(aiUpdateRepair_handleEvents(&facility, RepairEvent::UnitFound, unit), RepairState::Repairing);
	// The event handler returns the new state without storing it, so the test writes it into the
	// facility before the next update.
	facility.pFunctionality->repairFacility.state = int32_t(RepairState::Repairing);
	EXPECT_EQ(unit->underRepair, 1);
	// 50 points a second make 5 in a 100 ms tick, and 97 + 5 = 102 is cut to 100. The facility
	// finds the unit whole on the following update, which is why it still reads as repairing after
	// this one.
	aiUpdateRepairStation(&facility);
	EXPECT_EQ(unit->body, 100u) << "five a tick, capped at the full body";
	EXPECT_EQ(facility.pFunctionality->repairFacility.state, int32_t(RepairState::Repairing));
	aiUpdateRepairStation(&facility);
	EXPECT_EQ(facility.pFunctionality->repairFacility.state, int32_t(RepairState::Idle));
	EXPECT_EQ(facility.pFunctionality->repairFacility.psObj, nullptr);
	EXPECT_EQ(unit->underRepair, 0);

	unit->body = 50;
	aiUpdateRepair_handleEvents(&facility, RepairEvent::UnitFound, unit);
	facility.pFunctionality->repairFacility.state = int32_t(RepairState::Repairing);
	unit->pos.x += 1;
	// The distance is checked before any repair is done: the unit is let go and its body stays at
	// 50.
	aiUpdateRepairStation(&facility);
	EXPECT_EQ(facility.pFunctionality->repairFacility.state, int32_t(RepairState::Idle)) << "moved away";
	EXPECT_EQ(unit->body, 50u);
	EXPECT_EQ(unit->underRepair, 0);
}

// A facility drops its unit as destroyed only once it is destroyed; one only off its list is not.
TEST_F(StructureWork, ARepairFacilityDropsItsUnitAsDestroyedOnlyOnceItIs)
{
	STRUCTURE facility(1, 0);
	STRUCTURE_STATS repairStats;
	repairStats.type = REF_REPAIR_FACILITY;
	facility.pStructureType = &repairStats;
	facility.pos = {1280, 1280, 0};
	facility.pFunctionality = new FUNCTIONALITY();
	facility.pFunctionality->repairFacility.state = int32_t(RepairState::Repairing);
	DROID *unit = makeDroid(0);
	unit->originalBody = 100;
	unit->body = 50;
	// At half its body and on the facility's own spot, the unit is neither repaired nor out of
	// reach, so the event can come from its died value alone.
	unit->pos = facility.pos;
	facility.pFunctionality->repairFacility.psObj = unit;
	const std::pair<uint32_t, RepairEvent> cases[] = {
	    {0, RepairEvent::None}, {1, RepairEvent::None}, {900, RepairEvent::UnitDestroyed}};
	for (const auto &[died, event] : cases)
	{
		unit->died = died;
		DROID *found = nullptr;
		EXPECT_EQ(aiUpdateRepair_obtainEvents(&facility, &found), event) << "died " << died;
	}
	unit->died = 0;
	facility.pFunctionality->repairFacility.psObj = nullptr;
}

TEST_F(StructureWork, AbandonedFreeSitesDecayAndUnstartedSitesGo)
{
	// Decay is for sites that cost nothing. The tower normally costs 60, so its price is taken
	// away before it is placed.
	stats(TOWER)->buildPower = 0;
	STRUCTURE *tower = place(TOWER, 8, 8, 0, false);
	// Half of the tower's 250 points. They last between 29 and 30 seconds: the loop gives up after
	// 300 ticks, and the check below wants at least 29 seconds gone.
	tower->currentBuildPts = 125;
	tower->buildRate = 0;
	for (int i = 0; i < 300 && tower->died == 0; ++i)
	{
		tick();
		structureUpdate(tower, false);
	}
	EXPECT_NE(tower->died, 0u);
	EXPECT_GE(gameTime, 1000u + 29000u);

	STRUCTURE *lab = place(LAB, 16, 16, 0, false);
	lab->currentBuildPts = 100;
	lab->buildRate = 0;
	tick();
	structureUpdate(lab, false);
	EXPECT_EQ(lab->currentBuildPts, 100) << "a paid site keeps its points";
	STRUCTURE *fresh = place(LAB, 22, 8, 0, false);
	fresh->buildRate = 0;
	// No tick is needed: a site with no points and no builder goes at its first update, even
	// though this one has a price.
	structureUpdate(fresh, false);
	EXPECT_NE(fresh->died, 0u) << "never started";
	// Comes last, because the checks above still read the destroyed sites through their pointers.
	objmemProcessDestroyedList();
}

// A target only taken off its list (a unit aboard a transporter) is still alive: the tick keeps it in its slot and
// it may be set again; a destroyed one is dropped and refused.
TEST_F(StructureWork, OnlyADestroyedTargetLeavesItsSlot)
{
	STRUCTURE *site = place(TOWER, 8, 8, 1, false); // not built: the targets are not chosen again this tick
	// A site with no points would be removed as never started, as the test before this one shows.
	site->currentBuildPts = 10;
	struct Case
	{
		const char *name;
		uint32_t died;
		bool kept;
	};
	const Case cases[] = {{"alive", 0, true}, {"off its list", 1, true}, {"destroyed", 900, false}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		DROID *unit = makeDroid(0);
		unit->died = c.died;
		site->psTarget[0] = nullptr;
		_setStructureTarget(site, unit, 0, 3);
		EXPECT_EQ(site->psTarget[0] == unit, c.kept) << "set";
		// Written straight into the slot, past the setter, so that a target the setter refuses can
		// still show whether the tick drops it.
		site->psTarget[2] = unit;
		tick();
		// A rate above zero makes the site count as being worked on, not abandoned.
		site->buildRate = 1;
		structureUpdate(site, false);
		EXPECT_EQ(site->psTarget[2] == unit, c.kept) << "kept by the tick";
		site->psTarget[0] = site->psTarget[2] = nullptr;
		unit->died = 0;
	}
}

// A damaged building puffs smoke over its footprint, the more often the less body it has left: at a tenth of its
// body every 800 ms, at nine tenths every 4 s; an undamaged building, a wall and a building the local player does
// not see stay clear.
TEST_F(StructureWork, DamagedBuildingsSmokeOverTheirFootprintTheMoreOftenTheWorseTheyAre)
{
	setGamePaused(false);
	clearAllEffects();
	iIMDBaseShape model{std::make_unique<iIMDShape>(), "", ""};
	model.displayModel()->boundsMax.y = 100;
	struct Case
	{
		Kind kind;
		unsigned player;
		uint32_t bodyPercent;
		int fewest, most;
	};
	// 100 ticks are 10 seconds: at 800 ms apart that is 12.5 puffs, so 12 or 13, and at 4 seconds
	// apart 2.5, so 2 or 3.
	const Case cases[] = {
	    {FACTORY, 0, 10, 12, 13}, {FACTORY, 0, 90, 2, 3}, {FACTORY, 0, 100, 0, 0},
	    {WALL, 0, 10, 0, 0},      {LAB, 1, 10, 0, 0},
	};
	std::vector<STRUCTURE *> placed;
	for (size_t i = 0; i < std::size(cases); ++i)
	{
		// Five tiles, or 640 units, lie between neighbours, which lets the count below tell by x
		// alone whose puff it is.
		STRUCTURE *s = place(cases[i].kind, 4 + 5 * int32_t(i), 10, cases[i].player);
		ASSERT_NE(s, nullptr);
		s->body = uint16_t(s->structureBody() * cases[i].bodyPercent / 100);
		s->sDisplay.imd = &model;
		std::fill(std::begin(s->visible), std::end(s->visible), uint8_t(cases[i].player == 0 ? UINT8_MAX : 0));
		placed.push_back(s);
	}
	for (int t = 0; t < 100; ++t)
	{
		tick();
		for (STRUCTURE *s : placed)
		{
			structureUpdate(s, false);
		}
	}
	for (size_t i = 0; i < std::size(cases); ++i)
	{
		SCOPED_TRACE(i);
		const STRUCTURE *s = placed[i];
		int puffs = 0;
		effectPoolForEach(
		    [&](VisualEffect &e)
		    {
			    // Puffs stay within 64 units of their own building, so 200 takes them all in and
			    // still keeps out the neighbour's.
			    if (std::abs(e.position.x - float(s->pos.x)) > 200.f)
				    return;
			    ++puffs;
			    EXPECT_EQ(e.group, EFFECT_SMOKE);
			    EXPECT_EQ(e.type, SMOKE_BURNING);
			    EXPECT_LE(std::abs(e.position.x - float(s->pos.x)), 64.f); // a third of the 3-tile footprint
			    // Effects have their height in y, so the map's y is compared with z.
			    EXPECT_LE(std::abs(e.position.z - float(s->pos.y)), 64.f);
			    // Three quarters of the model's height of 100, above the building's base.
			    EXPECT_EQ(e.position.y, float(s->pos.z + 75));
		    });
		EXPECT_GE(puffs, cases[i].fewest);
		EXPECT_LE(puffs, cases[i].most);
	}
	for (STRUCTURE *s : placed)
	{
		s->sDisplay.imd = nullptr;
	}
	clearAllEffects();
}

TEST_F(StructureWork, QueriesAboutStructures)
{
	STRUCTURE *lab = place(LAB, 8, 8);
	place(FACTORY, 16, 16, 0, false);
	EXPECT_TRUE(structureExists(0, REF_RESEARCH, true, false));
	EXPECT_FALSE(structureExists(0, REF_FACTORY, true, false));
	EXPECT_TRUE(structureExists(0, REF_FACTORY, false, false));
	// The last flag asks about another set of structures than those on the map, where the lab
	// stands.
	EXPECT_FALSE(structureExists(0, REF_RESEARCH, false, true));
	EXPECT_FALSE(structureExists(11, REF_RESEARCH, false, false));
	// Takes an index into the stats table, which the Kind values are, and counts finished
	// structures: the factory site does not pass.
	EXPECT_TRUE(checkSpecificStructExists(LAB, 0));
	EXPECT_FALSE(checkSpecificStructExists(FACTORY, 0));
	lab->currentBuildPts = 0;
	lab->status = STATUS_BEING_BUILT;
	// 0 of 400 points would be an empty bar; the shown progress does not go below a twentieth.
	EXPECT_FLOAT_EQ(structureBuildProgressShown(lab), 0.05f);
	EXPECT_FALSE(isBlueprint(nullptr));
	lab->status = STATUS_BLUEPRINT_PLANNED;
	EXPECT_TRUE(isBlueprint(lab));
	lab->status = STATUS_BUILT;
	EXPECT_FALSE(isBlueprint(lab));

	SENSOR_STATS sensor;
	sensor.location = LOC_TURRET;
	STRUCTURE_STATS towerStats;
	towerStats.pSensor = &sensor;
	STRUCTURE tower(2, 0);
	tower.pStructureType = &towerStats;
	// The flags are standard, counter-battery and VTOL intercept; a super sensor answers to all
	// three.
	const std::tuple<SENSOR_TYPE, bool, bool, bool> sensors[] = {
	    {STANDARD_SENSOR, true, false, false},
	    {INDIRECT_CB_SENSOR, false, true, false},
	    {VTOL_INTERCEPT_SENSOR, false, false, true},
	    {SUPER_SENSOR, true, true, true},
	};
	for (const auto &[type, standard, cb, intercept] : sensors)
	{
		sensor.type = type;
		EXPECT_EQ(structHasStandardSensor(&tower), standard) << type;
		EXPECT_EQ(structHasCBSensor(&tower), cb) << type;
		EXPECT_EQ(structHasVtolInterceptSensor(&tower), intercept) << type;
	}
	tower.pStructureType = nullptr;
}
} // namespace
