// Designs from component names, production requests, units created directly and component availability, from
// real scripts.
#include "api_world.h"

#include "src/stats/availability.h"
#include "src/objects/missionlists.h"
#include "src/stats/research.h"
#include "src/stats/template.h"
#include "src/structure/factory.h"
#include "src/structure/structuredef.h"

#include <algorithm>

namespace
{
// Gives script tests a world where player 0 may use a light body, wheels and a gun but not the
// medium body, so that a design's outcome depends on availability. The fixture fills the
// availability table on top of the base world and frees it with the templates before the base is
// torn down. The tests then let scripts design, order, create or inspect units and compare the
// returned values with the templates, production runs and unit lists in the engine. Several tests
// hang pointers to local objects into these structures and must detach them before returning.
class ScriptProductionTest : public ScriptWorldTest
{
protected:
	void SetUp() override
	{
		ScriptWorldTest::SetUp();
		// The built-in sensor, ECM and repair parts go back to each table's first record, as at a level start; an
		// earlier game's research may have made another one the default, and a design would carry that part.
		ASSERT_TRUE(researchInitVars());
		// The table needs room for each component of each kind before single entries are written
		// in the next loop.
		for (int kind = 0; kind < COMP_NUMCOMPONENTS; ++kind)
		{
			ASSERT_TRUE(allocComponentAvailability(kind, componentCount(static_cast<COMPONENT_TYPE>(kind))));
		}
		// Medium is left out on purpose, and only player 0 gets anything. A candidate list of
		// Medium then Light therefore has to fall through to Light, and player 1 can design
		// nothing.
		for (const char *id : {"Light", "Wheels", "Gun"})
		{
			const COMPONENT_STATS *psComp = lookupStatsById(id);
			componentAvailability[0][psComp->compType][psComp->index] = ITEM_AVAILABLE;
		}
		for (const char *id : {"Light", "Medium", "Wheels", "Gun"})
		{
			lookupStatsById(id)->designable = true; // slot 0 is a human's
		}
		// The medium body carries the gun of the units made directly: a valid design needs a turret.
		static_cast<BODY_STATS *>(lookupStatsById("Medium"))->weaponSlots = 1;
	}
	void TearDown() override
	{
		// The tables set up by this class go first, while the world of the base class still
		// exists.
		freeComponentAvailability();
		freeAllTemplates();
		ScriptWorldTest::TearDown();
	}
	// Reads the raw table entry of any player, so a test can tell ITEM_ENABLED from
	// ITEM_AVAILABLE, which a yes or no from the script could not show.
	static uint8_t availability(int player, const char *id)
	{
		const COMPONENT_STATS *psComp = lookupStatsById(id);
		return componentAvailability[player][psComp->compType][psComp->index];
	}
};
} // namespace

TEST_F(ScriptProductionTest, TemplatesFromCandidateListsAndUnitsMadeDirectly)
{
	// Body candidates are tried in order, so the first two designs must come out equal. An unknown
	// turret name ends the design even though a usable Gun follows it. The last three calls differ
	// only in position: a tile on the map, one bad coordinate, and the pair (-1, -1).
	auto *instance = load("t.js", "var light = makeTemplate(0, 'Scout', ['Medium', 'Light'], 'Wheels', '', 'Gun');\n"
	                              "var direct = makeTemplate(0, 'Scout', 'Light', 'Wheels', '', 'Gun');\n"
	                              "var strict = makeTemplate(1, 'Tank', 'Medium', 'Wheels', '', 'Gun');\n"
	                              "var noTurret = makeTemplate(0, 'Bare', 'Light', 'Wheels', '', []);\n"
	                              "var unknownTurret = makeTemplate(0, 'Odd', 'Light', 'Wheels', '', 'Nope', 'Gun');\n"
	                              "var tank = addDroid(1, 4, 5, 'Tank', 'Medium', 'Wheels', '', '', 'Gun');\n"
	                              "var badPlace = addDroid(1, -1, 5, 'Tank', 'Medium', 'Wheels', '', '', 'Gun');\n"
	                              "var offWorld = addDroid(1, -1, -1, 'Tank', 'Medium', 'Wheels', '', '', 'Gun');\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["light"]["fullname"], "Scout");
	// The light body: the medium one is not available to player 0.
	EXPECT_EQ(g["light"], g["direct"]);
	EXPECT_EQ(g["strict"], nullptr); // nothing of it is available to player 1
	EXPECT_EQ(g["noTurret"], nullptr);
	EXPECT_TRUE(log.contains("No turrets provided"));
	EXPECT_EQ(g["unknownTurret"], nullptr);
	EXPECT_TRUE(log.contains("Wanted to build Odd but Nope does not exist"));
	ASSERT_EQ(apsDroidLists[1].size(), 1u); // availability does not hold back units made directly
	const DROID *tank = apsDroidLists[1].front();
	EXPECT_EQ(g["tank"]["id"], tank->id);
	// Units are placed at the centre of a tile. Tile 4 gives 4 * 128 + 64 = 576, and tile 5 gives
	// 704.
	EXPECT_EQ(tank->pos.x, 4 * 128 + 64);
	EXPECT_EQ(tank->pos.y, 5 * 128 + 64);
	EXPECT_EQ(tank->asBits[COMP_BODY], getCompIndexByName(COMP_BODY, "Medium"));
	// A single -1 is an invalid coordinate. Only both together mean off the map.
	EXPECT_EQ(g["badPlace"], nullptr);
	EXPECT_TRUE(log.contains("Invalid coordinates (-1, 5) for droid"));
	// (-1, -1): the unit waits off the map in the mission list.
	ASSERT_EQ(mission.apsDroidLists[1].size(), 1u);
	const DROID *waiting = mission.apsDroidLists[1].front();
	EXPECT_EQ(g["offWorld"]["id"], waiting->id);
	EXPECT_EQ(waiting->pos.x, OFF_MAP_POS);
	// The mission lists outlive this test, so the waiting unit is taken out of the list.
	mission.apsDroidLists[1].clear();
	EXPECT_FALSE(bMultiMessages == false); // restored after the creation
}

TEST_F(ScriptProductionTest, ComponentAvailabilityReadAndSet)
{
	// The reads before and after surround the changes, so Medium goes from false to true for
	// player 0. Gun gives the same answer with and without its component type. The unknown name
	// and player 11 are only logged, and the script carries on to its last line.
	auto *instance = load("c.js", "var before = [componentAvailable('Gun'), componentAvailable('WEAPON', 'Gun'),\n"
	                              "  componentAvailable('Medium'), componentAvailable('Nope')];\n"
	                              "makeComponentAvailable('Medium', 0); enableComponent('Medium', 2);\n"
	                              "makeComponentAvailable('Nope', 0); enableComponent('Gun', 11);\n"
	                              "var after = componentAvailable('Medium');\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["before"], nlohmann::json::parse("[true, true, false, false]"));
	EXPECT_TRUE(log.contains("No such component: Nope"));
	EXPECT_EQ(g["after"], true);
	// Enabling is a weaker state than making available: player 2 holds ITEM_ENABLED for Medium,
	// while player 0 was given the part outright.
	EXPECT_EQ(availability(2, "Medium"), ITEM_ENABLED);
	EXPECT_TRUE(log.contains("Bad component Nope"));
	EXPECT_TRUE(log.contains("Invalid player index 11"));
}

TEST_F(ScriptProductionTest, BuildDroidRequestsProductionOfAFittingDesign)
{
	STRUCTURE *factory = makeStructure(0, &asStructureStats[0]);
	// The production data lives in the functionality, so it must exist before the delivery point
	// and the run are set.
	factory->pFunctionality = new FUNCTIONALITY();
	STRUCTURE *lab = makeStructure(0, &asStructureStats[2]);
	(void)lab;
	// An older design of the same name that the factory has queued: the new one takes its place.
	DROID_TEMPLATE older;
	older.name = "Scout";
	older.multiPlayerID = 4242;
	// The design list now points at a local variable and has to be emptied before the test
	// returns.
	designTemplateList = {&older};
	FLAG_POSITION deliveryPoint; // the factory's production run is found through its delivery point
	factory->pFunctionality->factory.psAssemblyPoint = &deliveryPoint;
	clearProductionRuns(0);
	// The run is fetched after the delivery point is set, because it is found through it. Passing
	// true makes sure there is a run to return.
	ProductionList *run = factoryProductionRun(factory, true);
	ASSERT_NE(run, nullptr);
	// Queuing the older design makes the replacement visible: the request must also drop this
	// entry, or the run would keep a pointer to a deleted design.
	run->push_back(ProductionItem{2, 0, &older});
	auto *instance =
	    load("b.js", "var f = enumStruct(0, FACTORY)[0], lab = enumStruct(0, RESEARCH_LAB)[0];\n"
	                 "var results = [buildDroid(f, 'Scout', ['Medium', 'Light'], 'Wheels', '', '', 'Gun'),\n"
	                 "  buildDroid(lab, 'Scout', 'Light', 'Wheels', '', '', 'Gun'),\n"
	                 "  buildDroid(f, 'Scout', 'Light', 'Wheels', '', '')];\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(globals(instance)["results"], nlohmann::json::parse("[true, false, false]"));
	EXPECT_TRUE(log.contains("is not a factory"));
	EXPECT_TRUE(log.contains("No turrets provided"));
	EXPECT_TRUE(log.contains("deleting Scout for player 0"));
	// Compares addresses and not names, since the new design is also called Scout.
	EXPECT_TRUE(std::none_of(run->begin(), run->end(), [&](const ProductionItem &item)
	                         { return item.psTemplate == &older; }));
	// The design list, the run and the delivery point may refer to objects on this test's stack.
	// They are detached here, before those objects go out of scope and the fixture cleans up.
	designTemplateList.clear();
	clearProductionRuns(0);
	factory->pFunctionality->factory.psAssemblyPoint = nullptr;
	// The callback returns true to keep the walk going, so the count covers each stored template
	// of player 0. Exactly one is expected, with the light body: the two refused requests must
	// leave nothing behind.
	int stored = 0;
	enumerateTemplates(0,
	                   [&](DROID_TEMPLATE *psTemplate)
	                   {
		                   EXPECT_EQ(psTemplate->name, "Scout");
		                   EXPECT_EQ(psTemplate->asParts[COMP_BODY], getCompIndexByName(COMP_BODY, "Light"));
		                   ++stored;
		                   return true;
	                   });
	EXPECT_EQ(stored, 1);
}

TEST_F(ScriptProductionTest, WeaponFactsAndTemplateSwitches)
{
	auto design = std::make_unique<DROID_TEMPLATE>();
	design->id = "T1";
	design->multiPlayerID = 77;
	// The store takes over the design. The returned pointer is kept to watch the enabled flag
	// change from outside the script.
	DROID_TEMPLATE *stored = addTemplate(0, std::move(design));
	ASSERT_NE(stored, nullptr);
	auto *instance = load("w.js", "var gun = getWeaponInfo('Gun'), none = getWeaponInfo('Nope');\n"
	                              "var switched = [enableTemplate('T1'), enableTemplate('T2')];\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["gun"]["id"], "Gun");
	EXPECT_EQ(g["gun"]["name"], "Gun");
	EXPECT_EQ(g["gun"]["impactClass"], "KINETIC");
	EXPECT_EQ(g["gun"]["damage"], 10);
	EXPECT_TRUE(g["none"].is_null());
	EXPECT_TRUE(log.contains("No such weapon: Nope"));
	EXPECT_EQ(g["switched"], nlohmann::json::parse("[true, false]"));
	EXPECT_TRUE(log.contains("Template T2 was not found!"));
	EXPECT_TRUE(stored->enabled);
	// Removing a template by id clears its enabled flag but leaves the record in place, so the
	// stored pointer can still be read afterwards.
	ASSERT_TRUE(instance->debugEvaluateCommand("var removed = removeTemplate('T1');"));
	EXPECT_EQ(globals(instance)["removed"], true);
	EXPECT_FALSE(stored->enabled);
}

TEST_F(ScriptProductionTest, StatsHoldTheBaseValuesByDisplayName)
{
	// The gun goes into the second weapon slot while the first stays empty, to show that the
	// script's list closes the gap. These changes must come before the load, since the script
	// reads Stats as it loads.
	asStructureStats[0].psWeapStat[1] = &asWeaponStats[static_cast<size_t>(getCompIndexByName(COMP_WEAPON, "Gun"))];
	// The Building table is keyed by this name, which is how the script can reach
	// Stats.Building.Gate. The gate type is what makes its Type read Wall.
	asStructureStats[1].name = "Gate";
	asStructureStats[1].type = REF_GATE;
	auto *instance =
	    load("s.js", "var gun = Stats.Weapon.Gun, light = Stats.Body.Light, wheels = Stats.Propulsion.Wheels;\n"
	                 "var factory = Stats.Building.A0LightFactory, gate = Stats.Building.Gate;\n"
	                 "var classes = Stats.WeaponClass;\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["gun"]["Id"], "Gun");
	EXPECT_EQ(g["gun"]["Damage"], 10);
	EXPECT_EQ(g["gun"]["Rounds"], 2);
	// The two interfaces name this differently: KINETIC is ImpactType here but impactClass in
	// getWeaponInfo, and ImpactClass here holds CANNON.
	EXPECT_EQ(g["gun"]["ImpactType"], "KINETIC");
	EXPECT_EQ(g["gun"]["ImpactClass"], "CANNON");
	EXPECT_EQ(g["gun"]["Effect"], "ANTI TANK");
	EXPECT_EQ(g["gun"]["ShootOnGround"], true);
	EXPECT_EQ(g["gun"]["ShootInAir"], false);
	EXPECT_EQ(g["light"]["WeaponSlots"], 1);
	EXPECT_EQ(g["light"]["HitPoints"], 100);
	EXPECT_EQ(g["wheels"]["HitpointPctOfBody"], 50);
	// Scripts depend on the exact key, so the spelling with a capital P must not appear beside the
	// correct one.
	EXPECT_FALSE(g["wheels"].contains("HitPointPctOfBody"));
	EXPECT_EQ(g["factory"]["Type"], "Structure");
	EXPECT_EQ(g["factory"]["Weapons"], nlohmann::json::parse(R"(["Gun"])")); // empty slots are skipped
	EXPECT_EQ(g["gate"]["Type"], "Wall");
	EXPECT_EQ(g["gate"]["Weapons"], nlohmann::json::array());
	// The 17 classes have indexes 0 to 16, so EMP is the last one.
	ASSERT_EQ(g["classes"].size(), 17u);
	EXPECT_EQ(g["classes"][16], "EMP");
}

TEST_F(ScriptProductionTest, FactoryProductionSeenAsAUnitOutsideTheWorld)
{
	DROID_TEMPLATE tank =
	    makeTemplate(R"({"name":"Tank","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]})");
	STRUCTURE *busy = makeStructure(1, &asStructureStats[0]);
	busy->pFunctionality = new FUNCTIONALITY(); // the structure owns it
	// This pointer to the local design is what marks the factory as producing. The idle factory
	// has the same functionality without a subject.
	busy->pFunctionality->factory.psSubject = &tank;
	// World units: 5 * 128 is 640, which the script sees as tile 5.
	busy->pos = {5 * 128, 6 * 128, 0};
	STRUCTURE *idle = makeStructure(1, &asStructureStats[0]);
	idle->pFunctionality = new FUNCTIONALITY();
	makeStructure(1, &asStructureStats[2]);
	// Counted before the script runs, to prove later that describing the production added no unit
	// to player 1's list.
	const size_t units = apsDroidLists[1].size();
	auto *instance = load("p.js", "var s = enumStruct(1);\n"
	                              "var made = s.map(function(f) { return getDroidProduction(f); });\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json made = globals(instance)["made"];
	ASSERT_EQ(made.size(), 3u) << made.dump();
	// Newest structure first: the lab, the idle factory, the busy one.
	EXPECT_EQ(made[0], nullptr);
	EXPECT_EQ(made[1], nullptr); // nothing in production
	ASSERT_TRUE(made[2].is_object()) << made.dump();
	EXPECT_EQ(made[2]["name"], "Tank");
	EXPECT_EQ(made[2]["player"], 1);
	EXPECT_EQ(made[2]["x"], 5);
	EXPECT_EQ(made[2]["droidType"], DROID_WEAPON);
	// A unit described from production has no identity in the world yet, so its id reads 0.
	EXPECT_EQ(made[2]["id"], 0);
	EXPECT_EQ(made[2]["weapons"][0]["id"], "Gun");
	EXPECT_TRUE(log.contains("Structure not a factory"));
	EXPECT_EQ(apsDroidLists[1].size(), units); // the unit never joined the world
	// The design is a local variable, so the factory lets go of it before the test ends.
	busy->pFunctionality->factory.psSubject = nullptr;
}
