// Factories and research facilities at work, and the player's power balance through it all.
#include "structureworld.h"

#include "src/objects/viewnotify.h"

#include "src/objects/missionlists.h"
#include "src/multiplay/multistats.h"
#include "src/objects/unitstats.h"
#include "src/stats/availability.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/stats/researchresult.h"
#include "src/stats/templaterules.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structureupdate.h"
#include "tests/src/data/datatest.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace
{
// Runs placed factories and labs one tick at a time and checks what comes out: units, finished
// research, messages and the player's power. SetUp gives each test the tank design and the one
// topic Alloys. A test places a structure, gives it a subject and calls run(), which moves the
// clock, updates that structure and, for a factory, applies the production choice left pending by
// the update. The tests expect a starting balance of 1000, so power checks read as 1000 minus what
// was paid.
class Production : public StructureWorld
{
protected:
	void SetUp() override
	{
		StructureWorld::SetUp();
		selectedPlayer = 0;
		tank =
		    makeTemplate(R"({"name":"Tank","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]})");
		// Topics are released before the new ones are read, so Alloys is the only one a test
		// finds. It costs 30 power and 40 points; at the 20 points a second these labs give, that
		// is 2 seconds of work.
		researchReleaseAll();
		ASSERT_TRUE(researchInitVars());
		ASSERT_TRUE(loadResearch(nlohmann::json::parse(R"({
			"Alloys": {"name": "Alloys", "researchPoints": 40, "researchPower": 30}
		})"),
		                         "test.json"));
	}
	void TearDown() override
	{
		// Research goes before the world it was loaded on top of, the reverse of SetUp.
		researchReleaseAll();
		StructureWorld::TearDown();
	}

	// What the structure-info message does when it comes back: apply the pending start.
	static void applyPending(STRUCTURE *factory)
	{
		auto &f = factory->pFunctionality->factory;
		// Only state 1 with a subject starts a unit. Any other pending state is dropped below
		// without effect, so these tests never apply a pending hold or cancel this way.
		if (f.pendingState == 1 && f.pendingSubject != nullptr)
		{
			structSetManufacture(factory, f.pendingSubject, ModeImmediate);
		}
		// Cleared in every case, so that one request is not applied again after the next update.
		f.pendingSubject = nullptr;
		f.pendingState = 0;
		f.pendingMessages = 0;
	}

	// A tick is 100 ms, so run(s, 300) is 30 seconds. Only s is updated; other structures on the
	// map stand still. The clock moves before the update, so each update has new time to work
	// with. The pending choice is applied after it, so the next unit of a run gets its first work
	// in the following tick.
	void run(STRUCTURE *s, int ticks)
	{
		for (int i = 0; i < ticks; ++i)
		{
			tick();
			structureUpdate(s, false);
			if (s->isFactory())
			{
				applyPending(s);
			}
		}
	}

	size_t unitCount(unsigned player) { return apsDroidLists[player].size(); }

	// Factories hold a pointer to this design while they build it, so it lives in the fixture and
	// not in a helper's local variable.
	DROID_TEMPLATE tank;
};

TEST_F(Production, ARunOfThreeSpendsItsPowerAndDeliversTheUnits)
{
	STRUCTURE *factory = place(FACTORY, 14, 14);
	ASSERT_NE(factory, nullptr);
	const int32_t cost = int32_t(calcPower(&tank));
	ASSERT_GT(cost, 0);
	// Each call adds one to the quantity. The adjustments leave the start only pending, which is
	// why applyPending() has to follow before psSubject is set.
	for (int i = 0; i < 3; ++i)
	{
		factoryProdAdjust(factory, &tank, true);
	}
	EXPECT_EQ(factoryProductionEntry(factory, &tank).quantity, 3);
	applyPending(factory);
	ASSERT_EQ(factory->pFunctionality->factory.psSubject, &tank);
	// Read first and subtracted later, so the check does not depend on what the statistics held
	// before.
	const uint32_t builtBefore = multiStatsOf(0).recentDroidsBuilt;
	run(factory, 300);
	EXPECT_EQ(unitCount(0), 3u);
	EXPECT_EQ(multiStatsOf(0).recentDroidsBuilt - builtBefore, 3u) << "counted in the game statistics";
	// Each unit is paid for once, and nothing is taken for a fourth.
	EXPECT_EQ(getPower(0), 1000 - 3 * cost);
	EXPECT_EQ(factory->pFunctionality->factory.psSubject, nullptr);
	EXPECT_EQ(factoryProductionEntry(factory, &tank).quantity, 0);
	const FLAG_POSITION *flag = factory->pFunctionality->factory.psAssemblyPoint;
	ASSERT_NE(flag, nullptr);
	for (const DROID *unit : apsDroidLists[0])
	{
		// A tile is 128 units wide, so a unit may stand at most three tiles from the factory's
		// centre on each axis.
		EXPECT_LE(std::abs(unit->pos.x - factory->pos.x), 3 * 128) << "placed next to the factory";
		EXPECT_LE(std::abs(unit->pos.y - factory->pos.y), 3 * 128) << "placed next to the factory";
		// The unit's tile must hold no map object, so it was not put down inside a building.
		EXPECT_EQ(mapTile(map_coord(unit->pos.x), map_coord(unit->pos.y))->psObject, nullptr);
	}
	// The move to the flag travels as a queued order message, which the game loop delivers.
}

// A new VTOL first goes to a rearm pad.
TEST_F(Production, ANewVtolGoesToRearmFirst)
{
	// The stats record is changed before place(), so the factory is of the VTOL kind from the
	// start.
	stats(FACTORY)->type = REF_VTOL_FACTORY;
	DROID_TEMPLATE vtol =
	    makeTemplate(R"({"name":"Wasp","type":"WEAPON","body":"Light","propulsion":"Rotor","weapons":["Bomb"]})");
	STRUCTURE *factory = place(FACTORY, 14, 14);
	STRUCTURE *pad = place(PAD, 20, 20);
	ASSERT_NE(factory, nullptr);
	ASSERT_NE(pad, nullptr);
	ASSERT_TRUE(structSetManufacture(factory, &vtol, ModeImmediate));
	// Stops at the tick in which the unit appears, so the order checked is the one it got on
	// delivery and not one from later updates.
	for (int i = 0; i < 300 && unitCount(0) == 0; ++i)
	{
		run(factory, 1);
	}
	ASSERT_EQ(unitCount(0), 1u);
	const DROID *made = apsDroidLists[0].front();
	ASSERT_TRUE(made->isVtol());
	EXPECT_EQ(made->order.type, DORDER_REARM);
	EXPECT_EQ(made->order.psObj, pad);
}

// Player 1 is not the selected player and has no production run here. The factory builds the one
// unit asked for and then goes idle; 300 ticks are enough for three tanks in the first test, so a
// repeat would show.
TEST_F(Production, AnotherPlayersFactoryBuildsOnePerRequest)
{
	STRUCTURE *factory = place(FACTORY, 14, 14, 1);
	EXPECT_TRUE(structSetManufacture(factory, &tank, ModeImmediate));
	run(factory, 300);
	EXPECT_EQ(unitCount(1), 1u);
	EXPECT_EQ(factory->pFunctionality->factory.psSubject, nullptr);
}

TEST_F(Production, AFactoryWorkingWhileItsOwnerIsAwayPutsTheUnitInTheOffWorldList)
{
	STRUCTURE *factory = place(FACTORY, 14, 14, 1);
	// A recognisable set of bits, to find again in the finished unit.
	factory->pFunctionality->factory.secondaryOrder = 0x1234;
	EXPECT_TRUE(structSetManufacture(factory, &tank, ModeImmediate));
	for (int i = 0; i < 300; ++i)
	{
		tick();
		// The second argument says the factory is working off the map. run() passes false, so the
		// loop is written out here.
		structureUpdate(factory, true);
	}
	EXPECT_EQ(unitCount(1), 0u) << "nothing appears on the map";
	ASSERT_EQ(mission.apsDroidLists[1].size(), 1u);
	const DROID *unit = mission.apsDroidLists[1].front();
	EXPECT_EQ(unit->pos.x, OFF_MAP_POS);
	EXPECT_EQ(unit->died, 1u) << "marked as kept off the map";
	EXPECT_EQ(unit->psBaseStruct, factory);
	// Masked because the unit may carry further bits of its own; only those from the factory must
	// be there.
	EXPECT_EQ(unit->secondaryOrder & 0x1234, 0x1234u);
	EXPECT_EQ(factory->pFunctionality->factory.psSubject, nullptr);
	// The unit was put in the mission's list, so the test empties that list itself.
	mission.apsDroidLists[1].clear();
}

// A factory keeps feeding a commander that is only off the map (aboard a transporter, away on a mission) and lets go
// of a destroyed one.
TEST_F(Production, AFactoryLetsGoOnlyOfADestroyedCommander)
{
	struct Case
	{
		const char *name;
		uint32_t died;
		bool kept;
	};
	// The value of died tells the cases apart: 1 is the mark for a unit kept off the map, while a
	// larger value such as 500 belongs to a destroyed one.
	const Case cases[] = {{"off the map", 1, true}, {"destroyed", 500, false}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		STRUCTURE *factory = place(FACTORY, 14, 14, 0);
		DROID *commander = makeDroid(0, DROID_COMMAND);
		factory->pFunctionality->factory.psCommander = commander;
		commander->died = c.died;
		run(factory, 1);
		EXPECT_EQ(factory->pFunctionality->factory.psCommander == commander, c.kept);
		// The link and the mark are undone before the factory goes, so its removal does not meet a
		// commander that counts as dead. The next case then places a new factory on the same tile.
		factory->pFunctionality->factory.psCommander = nullptr;
		commander->died = 0;
		removeStruct(factory, true);
	}
}

// A factory feeding a commander shows no delivery point; a commander lost while the player is away on an off-world
// mission gives it back in the home lists, which come back when the player does.
TEST_F(Production, ACommanderLostOffWorldGivesTheHomeFactoryItsFlagBackAtHome)
{
	STRUCTURE *factory = place(FACTORY, 14, 14, 0);
	FLAG_POSITION *flag = factory->pFunctionality->factory.psAssemblyPoint;
	ASSERT_NE(flag, nullptr);
	DROID *commander = makeDroid(0, DROID_COMMAND);
	// Assigning a commander takes the delivery point out of the player's list, as the check below
	// confirms.
	assignFactoryCommandDroid(factory, commander);
	auto listed = [flag](const std::list<FLAG_POSITION *> &list)
	{ return std::find(list.begin(), list.end(), flag) != list.end(); };
	EXPECT_FALSE(listed(apsFlagPositions[0]));

	// Off world, as the mission start leaves it: the home flags wait in the mission's lists.
	mission.type = LDS_MKEEP;
	std::swap(apsFlagPositions[0], mission.apsFlagPosLists[0]);
	// Released while the lists are swapped, so the flag has to go into the mission's list. Put
	// into apsFlagPositions, it would show on the away map and be missing after the swap back.
	assignFactoryCommandDroid(factory, nullptr);
	EXPECT_FALSE(listed(apsFlagPositions[0])) << "not on the away map";
	std::swap(apsFlagPositions[0], mission.apsFlagPosLists[0]);
	mission.type = LDS_NONE;
	EXPECT_TRUE(listed(apsFlagPositions[0]));
	EXPECT_EQ(factory->pFunctionality->factory.psCommander, nullptr);
	// After the second swap this holds what was the away map's list, so it is emptied for the next
	// test.
	mission.apsFlagPosLists[0].clear();
}

TEST_F(Production, UnitLimitHaltsProductionAndTellsThePlayerAtMostEveryFortySeconds)
{
	// The old callbacks are put back at the end, because the new one captures the local variable
	// lines and must not outlive it.
	const ViewNotifications saved = viewNotifications();
	std::vector<std::string> lines;
	viewNotifications().consoleLine = [&](const std::string &text, int, int) { lines.push_back(text); };
	selectedPlayer = 0;
	structureInitVars();
	STRUCTURE *factory = place(FACTORY, 14, 14);
	// With a limit of zero the first unit is already one too many, so nothing is built and, as
	// checked below, nothing is paid.
	setMaxDroids(0, 0);
	structSetManufacture(factory, &tank, ModeImmediate);
	run(factory, 50);
	EXPECT_EQ(unitCount(0), 0u);
	EXPECT_EQ(getPower(0), 1000);
	EXPECT_EQ(lines,
	          std::vector<std::string>{"Can't build any more units, Unit Limit Reached \u2014 Production Halted"});
	// The first 50 ticks are 5 seconds and bring one message. By the end 45 seconds have passed:
	// the second message is due after 40, a third not before 80.
	run(factory, 400);
	EXPECT_EQ(lines.size(), 2u);
	setMaxDroids(0, 32767);
	viewNotifications() = saved;
}

TEST_F(Production, PowerIsNeitherMadeNorLostByStartingHoldingAndCancelling)
{
	STRUCTURE *factory = place(FACTORY, 14, 14);
	STRUCTURE *lab = place(LAB, 6, 6);
	const int32_t cost = int32_t(calcPower(&tank));
	RESEARCH *topic = getResearch("Alloys");
	PlayerResearchState &progress = playerResearchLists[0][topic->index];

	structSetManufacture(factory, &tank, ModeImmediate);
	// One tick is enough for the whole price to be taken; it is not spread over the building time.
	run(factory, 1);
	EXPECT_EQ(getPower(0), 1000 - cost);
	holdProduction(factory, ModeImmediate);
	// On hold the remaining work must not change, and the price must not be taken a second time.
	const int32_t remaining = factory->pFunctionality->factory.buildPointsRemaining;
	run(factory, 5);
	EXPECT_EQ(factory->pFunctionality->factory.buildPointsRemaining, remaining);
	EXPECT_EQ(getPower(0), 1000 - cost);
	releaseProduction(factory, ModeImmediate);
	cancelProduction(factory, ModeImmediate, true);
	EXPECT_EQ(getPower(0), 1000) << "a started unit is refunded in full";

	// The topic is set directly in the lab, without a research order; the first update then takes
	// the 30 power.
	lab->pFunctionality->researchFacility.psSubject = topic;
	run(lab, 1);
	EXPECT_EQ(getPower(0), 1000 - 30);
	holdResearch(lab, ModeImmediate);
	const uint32_t points = progress.currentPoints;
	run(lab, 5);
	EXPECT_EQ(progress.currentPoints, points);
	cancelResearch(lab, ModeImmediate);
	// The same topic is started again by hand with no hold time, so the lab works on it at once.
	// Its stored points show that it was already paid for.
	lab->pFunctionality->researchFacility.psSubject = topic;
	lab->pFunctionality->researchFacility.timeStartHold = 0;
	run(lab, 1);
	EXPECT_EQ(getPower(0), 1000 - 30) << "paid research keeps its progress and is not paid again";
	EXPECT_GT(progress.currentPoints, points);

	// Too little for the tank, so the price stays in the queue as a request. Cancelling must
	// withdraw that request but refund nothing, since nothing was paid: power stays at 10 and the
	// queue returns to 0.
	setPower(0, 10);
	structSetManufacture(factory, &tank, ModeImmediate);
	run(factory, 5);
	EXPECT_EQ(getPower(0), 10) << "an unpaid unit waits";
	EXPECT_EQ(getQueuedPower(0), cost);
	cancelProduction(factory, ModeImmediate, true);
	EXPECT_EQ(getPower(0), 10);
	EXPECT_EQ(getQueuedPower(0), 0);
}

TEST_F(Production, ResearchCompletesAndReachesThePlayer)
{
	STRUCTURE *lab = place(LAB, 6, 6);
	RESEARCH *topic = getResearch("Alloys");
	// A copy, not a reference, so it keeps the old counts while the lab works.
	const PLAYERSTATS before = multiStatsOf(0);
	run(lab, 3); // idle: could have researched, did not
	lab->pFunctionality->researchFacility.psSubject = topic;
	// Two points a tick make 38 of the 40 after 19 ticks, so the topic is one tick short.
	run(lab, 19);
	EXPECT_FALSE(IsResearchCompleted(&playerResearchLists[0][topic->index]));
	run(lab, 1); // 20 points a second: 40 points in 2 s
	EXPECT_TRUE(IsResearchCompleted(&playerResearchLists[0][topic->index]));
	// Potential counts every tick in which the lab could work: 3 idle, 19 and 1 make 23.
	// Performance counts only the 20 with a topic.
	EXPECT_EQ(multiStatsOf(0).recentResearchPotential - before.recentResearchPotential, 23u);
	EXPECT_EQ(multiStatsOf(0).recentResearchPerformance - before.recentResearchPerformance, 20u);
	EXPECT_EQ(lab->pFunctionality->researchFacility.psSubject, nullptr);
	// The finished topic leaves psSubject but is remembered here.
	EXPECT_EQ(lab->pFunctionality->researchFacility.psBestTopic, topic);
	EXPECT_EQ(getPower(0), 1000 - 30);
}

TEST_F(Production, RunsCountLoopsAndWrapQuantities)
{
	STRUCTURE *factory = place(FACTORY, 14, 14);
	factoryProdAdjust(factory, &tank, false);
	EXPECT_EQ(factoryProductionEntry(factory, &tank).quantity, 9) << "removing from nothing wraps to nine";
	factoryProdAdjust(factory, &tank, true);
	EXPECT_EQ(factoryProductionEntry(factory, &tank).quantity, 0) << "ten removes the entry";
	// A reference, so each step below sets the factory's own counter before adjusting it.
	uint8_t &loops = factory->pFunctionality->factory.productionLoops;
	// The counter runs in a ring from 0 to 9: 8 up gives 9, 9 up gives 0, and 0 down gives 9.
	const std::pair<uint8_t, bool> steps[] = {{8, true}, {9, true}, {0, false}};
	const uint8_t expected[] = {9, 0, 9};
	for (size_t i = 0; i < 3; ++i)
	{
		loops = steps[i].first;
		factoryLoopAdjust(factory, steps[i].second);
		EXPECT_EQ(loops, expected[i]);
	}
}

// A topic that replaces a weapon changes every matching slot of the player's designs and buildings but only the
// first weapon of a unit; a pair of two kinds of component only makes the old one redundant.
TEST_F(Production, AReplacingTopicSwapsTheWeaponWhereThePlayerUsesIt)
{
	// Component availability has no tables until they are allocated, one for each kind with a slot
	// per component; the test writes to them and frees them at the end.
	for (int kind = 0; kind < COMP_NUMCOMPONENTS; ++kind)
	{
		allocComponentAvailability(kind, componentCount(static_cast<COMPONENT_TYPE>(kind)));
	}
	researchReleaseAll();
	// Each pair is written old:new. Gun to Bomb stays within one kind and is swapped; Wheels to
	// Light goes from a propulsion to a body and is not.
	ASSERT_TRUE(loadResearch(nlohmann::json::parse(R"({
		"Better": {"name": "Better", "replacedComponents": ["Gun:Bomb", "Wheels:Light"]}
	})"),
	                         "test.json"));
	const uint32_t gun = uint32_t(getCompFromID(COMP_WEAPON, "Gun"));
	const uint32_t bomb = uint32_t(getCompFromID(COMP_WEAPON, "Bomb"));
	const int wheels = getCompFromID(COMP_PROPULSION, "Wheels");
	const int light = getCompFromID(COMP_BODY, "Light");
	// Made available first, so that the change to superseded can be seen.
	componentAvailability[0][COMP_PROPULSION][wheels] = ITEM_AVAILABLE;
	const char *twin =
	    R"({"name":"Twin","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun","Gun"]})";
	DROID *unit = designedUnit(twin, 640, 640, 0);
	unit->numWeaps = 2;
	// The second slot is filled by hand, so the unit surely carries two guns and the untouched one
	// can be checked.
	unit->asWeaps[1].nStat = gun;
	DROID_TEMPLATE *design = copyTemplateForPlayer(0, makeTemplate(twin));
	STRUCTURE *tower = place(TOWER, 20, 20);
	tower->numWeaps = 2;
	tower->asWeaps[0].nStat = tower->asWeaps[1].nStat = gun;

	researchResult(getResearch("Better")->index, 0, false, nullptr);
	EXPECT_EQ(unit->asWeaps[0].nStat, bomb);
	EXPECT_EQ(unit->asWeaps[1].nStat, gun) << "a unit changes its first weapon only";
	EXPECT_EQ(design->asWeaps[0], bomb);
	EXPECT_EQ(design->asWeaps[1], bomb);
	EXPECT_EQ(tower->asWeaps[0].nStat, bomb);
	EXPECT_EQ(tower->asWeaps[1].nStat, bomb);
	EXPECT_EQ(unit->asBits[COMP_PROPULSION], wheels) << "a body does not replace a propulsion";
	EXPECT_EQ(unit->asBits[COMP_BODY], light);
	EXPECT_EQ(componentAvailability[0][COMP_PROPULSION][wheels], ITEM_SUPERSEDED);
	freeComponentAvailability();
}

// A design deleted on the design screen leaves every factory's run at once; the other designs keep their order.
TEST_F(Production, ADeletedDesignLeavesEveryRun)
{
	DROID_TEMPLATE scout = tank, truck = tank;
	// The three designs are copies of one, so each gets its own id to be told apart.
	tank.multiPlayerID = 11;
	scout.multiPlayerID = 12;
	truck.multiPlayerID = 13;
	STRUCTURE *first = place(FACTORY, 6, 14);
	STRUCTURE *second = place(FACTORY, 14, 14);
	// The tank stands in the middle, so its removal must close the gap without changing the order
	// of the other two.
	for (DROID_TEMPLATE *t : {&scout, &tank, &truck})
	{
		factoryProdAdjust(first, t, true);
	}
	factoryProdAdjust(second, &tank, true);
	deleteTemplateFromProduction(&tank, 0, ModeQueue);
	const ProductionList *run = factoryProductionRun(first, false);
	ASSERT_NE(run, nullptr);
	ASSERT_EQ(run->size(), 2u);
	EXPECT_EQ((*run)[0].psTemplate, &scout);
	EXPECT_EQ((*run)[1].psTemplate, &truck);
	EXPECT_EQ(factoryProductionEntry(second, &tank).quantity, 0);
}

TEST_F(Production, TemplatesAPlayerMayNotBuildAreRefused)
{
	STRUCTURE *factory = place(FACTORY, 14, 14);
	// The same call succeeds in the other tests outside multiplayer. Here the design is not among
	// the player's own, so it is refused before a subject is set or power is taken.
	bMultiPlayer = true;
	datatest::LogCapture log;
	EXPECT_FALSE(structSetManufacture(factory, &tank, ModeImmediate));
	EXPECT_TRUE(log.contains("Wrong template for player 0 factory"));
	EXPECT_EQ(factory->pFunctionality->factory.psSubject, nullptr);
	EXPECT_EQ(getPower(0), 1000);
	bMultiPlayer = false;
}

// What the manufacture panel lists: the player's own designs once their parts are researched (here by the give-all
// cheat), each only in a factory of its kind with modules enough for its body, and in a multiplayer game only the
// trucks until the player has a headquarters.
TEST_F(Production, TheFactoryListsTheDesignsItsKindAndModulesCanMake)
{
	for (int kind = 0; kind < COMP_NUMCOMPONENTS; ++kind)
	{
		allocComponentAvailability(kind, componentCount(static_cast<COMPONENT_TYPE>(kind)));
	}
	// Each row is an id and its design. The Warden differs from the Scout by its Medium body and
	// the Flyer by its Rotor.
	const char *designs[][2] = {
	    {"Truck", R"({"name":"Truck","type":"CONSTRUCT","body":"Light","propulsion":"Wheels","construct":"Arm"})"},
	    {"Scout", R"({"name":"Scout","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]})"},
	    {"Warden", R"({"name":"Warden","type":"WEAPON","body":"Medium","propulsion":"Wheels","weapons":["Gun"]})"},
	    {"Flyer", R"({"name":"Flyer","type":"WEAPON","body":"Light","propulsion":"Rotor","weapons":["Bomb"]})"},
	    {"OldGame", R"({"name":"OldGame","type":"WEAPON","body":"Light","propulsion":"Wheels","weapons":["Gun"]})"},
	};
	for (const auto &d : designs)
	{
		DROID_TEMPLATE t = makeTemplate(d[1]);
		t.id = d[0];
		// A stored design read back while designing is off stays disabled; the others passed the design screen.
		t.enabled = std::string(d[0]) != "OldGame";
		t.stored = true;
		localTemplates.push_back(t);
	}
	STRUCTURE *factory = place(FACTORY, 14, 14);
	// Asks the factory anew at each call, so the text follows the changes the cases make. Ids are
	// joined by spaces in list order, so order is checked too.
	auto offered = [&]
	{
		std::string names;
		for (const DROID_TEMPLATE *t : factoryTemplateList(factory))
		{
			names += (names.empty() ? "" : " ") + t->id;
		}
		return names;
	};
	EXPECT_EQ(offered(), "") << "nothing researched yet";
	makeEverythingAvailable();
	struct Case
	{
		bool multiplayer, builtHQ;
		uint8_t capacity;
		const char *expected;
	};
	// The Warden needs one module, so it is missing at capacity 0 and listed at 1. Without a
	// headquarters in multiplayer, even two modules leave just the Truck. The Flyer appears in no
	// row, as this is no VTOL factory, nor does the disabled OldGame.
	const Case cases[] = {
	    {false, false, 0, "Truck Scout"},  {false, false, 1, "Truck Scout Warden"},
	    {true, false, 2, "Truck"},         {true, true, 0, "Truck Scout"},
	    {true, true, 1, "Truck Scout Warden"},
	};
	for (const Case &c : cases)
	{
		bMultiPlayer = c.multiplayer;
		playerBuiltHQ = c.builtHQ;
		factory->capacity = c.capacity;
		EXPECT_EQ(offered(), c.expected) << "multiplayer " << c.multiplayer << ", headquarters " << c.builtHQ
		                                 << ", modules " << int(c.capacity);
	}
	bMultiPlayer = false;
	playerBuiltHQ = false;
	freeComponentAvailability();
}

TEST_F(Production, DeliveryPointsAvoidBlockedTiles)
{
	STRUCTURE *factory = place(FACTORY, 14, 14);
	FLAG_POSITION *flag = factory->pFunctionality->factory.psAssemblyPoint;
	ASSERT_NE(flag, nullptr);
	// The factory's centre is 14 * 128 + 64 = 1856. The flag starts two tiles further on both
	// axes, at 2112, which is in tile 16.
	EXPECT_EQ(flag->coords.x, 14 * 128 + 64 + 256);
	EXPECT_EQ(flag->coords.y, 14 * 128 + 64 + 256);
	// This point lies in tile 14, under the factory. The flag must end outside the block of tiles
	// 13 to 15 on at least one axis.
	setAssemblyPoint(flag, 14 * 128 + 10, 14 * 128 + 10, 0, true);
	EXPECT_FALSE(flag->coords.x / 128 >= 13 && flag->coords.x / 128 <= 15 && flag->coords.y / 128 >= 13 &&
	             flag->coords.y / 128 <= 15)
	    << "moved off the factory";
	// A point on open ground is moved to the middle of its tile: 300 is in tile 2, so 2 * 128 + 64
	// = 320, and 600 is in tile 4, so 576.
	setAssemblyPoint(flag, 300, 600, 0, false);
	EXPECT_EQ(flag->coords.x, 320);
	EXPECT_EQ(flag->coords.y, 576);
	EXPECT_EQ(findDeliveryPointOwner(flag), factory);
}
} // namespace
