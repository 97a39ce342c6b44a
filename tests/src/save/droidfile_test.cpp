// Units written to a save and built again from it, then their references to other objects restored.
#include "levelstart_fixture.h"

#include "src/droid/cmddroid.h"
#include "src/map/formation.h"
#include "src/mission/transporter.h"
#include "src/objects/missionlists.h"
#include "src/objects/droid.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/save/droidfile.h"
#include "src/save/jsonsave.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"
#include "src/save/objectrecords.h"
#include "lib/sdl/vxthreads.h"

#include <SDL3/SDL.h>

#include <ctime>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
class DroidFileTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		levelmap::LevelMap level;
		level.droids = {place("template", "Truck", 4, 10, 0), place("template", "Truck", 5, 11, 0),
		                place("template", "Truck", 6, 12, 0), place("template", "Truck", 9, 9, 1)};
		level.structures = {place("name", "A0LightFactory", 10, 5, 0)};
		ASSERT_TRUE(startLevel(level));
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		game.maxPlayers = 2;
	}
	static void freeDroids()
	{
		objmemFreeAllDroids();
		for (auto &list : apsDroidLists)
		{
			list.clear();
		}
	}
	static std::vector<uint32_t> ids(unsigned player)
	{
		std::vector<uint32_t> result;
		for (const DROID *psDroid : apsDroidLists[player])
		{
			result.push_back(psDroid->id);
		}
		return result;
	}
	static DROID *droidById(uint32_t id)
	{
		for (auto &list : apsDroidLists)
		{
			for (DROID *psDroid : list)
			{
				if (psDroid->id == id)
				{
					return psDroid;
				}
			}
		}
		return nullptr;
	}
};

TEST_F(DroidFileTest, UnitsComeBackWithTheirStateOrdersAndReferencesInListOrder)
{
	ASSERT_EQ(apsDroidLists[0].size(), 3u);
	ASSERT_FALSE(apsStructLists[0].empty());
	STRUCTURE *factory = *apsStructLists[0].begin();
	DROID *truck = *apsDroidLists[0].begin();
	DROID *target = *apsDroidLists[1].begin();
	truck->experience = 4096;
	truck->body = truck->originalBody / 2;
	truck->secondaryOrder = 0x123;
	truck->sMove.asPath = {Vector2i{100, 200}, Vector2i{300, 400}};
	truck->sMove.moveDestination = Vector2i{300, 400};
	truck->sMove.ticksNearTarget = 57; // creeping round its next point
	truck->lastHitSubClass = WSC_EMP;
	ASSERT_TRUE(formationNew(&truck->psFormation, 0, FS_LINE, 2000, 2000, 0));
	formationJoin(truck->psFormation, truck);
	truck->psFormation->speedLimit = 5; // the pace of a slower unit that has left it
	truck->group = 3;
	truck->psBaseStruct = factory;
	truck->psActionTarget[0] = target;
	truck->order.type = DORDER_BUILD;
	truck->order.pos = Vector2i{700, 900};
	truck->order.psStats = factory->pStructureType;
	truck->order.psObj = factory;
	truck->listSize = 2;
	truck->asOrderList = {DroidOrderInfo{}, DroidOrderInfo{}};
	truck->asOrderList[0].type = DORDER_MOVE;
	truck->asOrderList[0].pos = Vector2i{1000, 1100};
	truck->asOrderList[1].type = DORDER_ATTACK;
	truck->asOrderList[1].psObj = target;
	const uint32_t truckId = truck->id;
	const std::vector<uint32_t> order0 = ids(0), order1 = ids(1);
	ASSERT_TRUE(writeDroidFile("droid.json", apsDroidLists));
	const std::string saved = read("droid.json");
	const json document = json::parse(saved);
	ASSERT_EQ(document.size(), 4u);
	formationLeaveAny(truck);
	EXPECT_EQ(document["droid_0000000003"]["id"], target->id) << "player 1 follows player 0";

	freeDroids();
	ASSERT_TRUE(loadSaveDroid("droid.json", apsDroidLists));
	EXPECT_EQ(ids(0), order0) << "lists keep the saved order";
	EXPECT_EQ(ids(1), order1);
	DROID *back = droidById(truckId);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->psBaseStruct, nullptr) << "references wait for the fix-up";
	loadSaveDroidPointers("droid.json", apsDroidLists);
	EXPECT_EQ(back->experience, 4096u);
	EXPECT_EQ(back->body, back->originalBody / 2);
	EXPECT_EQ(back->secondaryOrder, 0x123u);
	EXPECT_EQ(back->secondaryOrderPending, 0x123u);
	EXPECT_EQ(back->sMove.asPath.size(), 2u);
	EXPECT_EQ(back->sMove.ticksNearTarget, 57u);
	EXPECT_EQ(back->lastHitSubClass, WSC_EMP);
	ASSERT_NE(back->psFormation, nullptr);
	EXPECT_EQ(back->psFormation->speedLimit, 5u);
	EXPECT_EQ(droidById(order0[1])->lastHitSubClass, WSC_NUM_WEAPON_SUBCLASSES) << "never hit";
	EXPECT_EQ(back->group, 3);
	EXPECT_EQ(back->psBaseStruct, factory);
	EXPECT_EQ(back->psActionTarget[0], droidById(target->id));
	EXPECT_EQ(back->order.type, DORDER_BUILD);
	EXPECT_EQ(back->order.psStats, factory->pStructureType);
	EXPECT_EQ(back->order.psObj, factory);
	ASSERT_EQ(back->listSize, 2);
	ASSERT_EQ(back->asOrderList.size(), 2u);
	EXPECT_EQ(back->asOrderList[0].pos, (Vector2i{1000, 1100}));
	EXPECT_EQ(back->asOrderList[1].psObj, droidById(target->id));
	EXPECT_EQ(back->listPendingBegin, 0u);

	ASSERT_TRUE(writeDroidFile("again.json", apsDroidLists));
	EXPECT_EQ(read("again.json"), saved) << "a second save is the same file";
}

TEST_F(DroidFileTest, BadRecordsAreSkippedOrRefused)
{
	freeDroids();
	const json document = {
	    {"droid_0000000000", {{"template", "NoSuchDesign"}, {"player", 0}, {"position", {640, 640, 0}}}},
	    {"droid_0000000001",
	     {{"template", "Truck"},
	      {"player", 0},
	      {"position", {40, 640, 0}},
	      {"underRepair", 70000},
	      {"id", 0},
	      {"pathLength", 4000000000LL}}},
	    {"droid_0000000002", {{"template", "Truck"}, {"player", 99}, {"position", {640, 640, 0}}}},
	    {"droid_0000000003",
	     {{"name", "Made"},
	      {"droidType", 0},
	      {"weapons", 4},
	      {"player", 1},
	      {"position", {40, 640, 0}},
	      {"onMission", true},
	      {"parts", {{"body", "NoSuchBody"}}}}},
	    {"droid_0000000004", 17}};
	writeFile(writeDir / "droid.json", document.dump());
	LogCapture log;
	ASSERT_TRUE(loadSaveDroid("droid.json", apsDroidLists));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Unable to find template for NoSuchDesign for player 0 -- unit skipped"));
	EXPECT_TRUE(log.contains("Out of bounds underRepair value: 70000"));
	EXPECT_TRUE(log.contains("Droid ID should never be zero here"));
	EXPECT_TRUE(log.contains("Invalid numWeaps (4)"));
	ASSERT_EQ(apsDroidLists[0].size(), 1u);
	const DROID *kept = *apsDroidLists[0].begin();
	EXPECT_EQ(kept->pos.x, 128) << "kept on the map";
	EXPECT_EQ(kept->underRepair, 65535);
	EXPECT_NE(kept->id, 0u);
	EXPECT_LE(kept->sMove.asPath.size(), 65535u);
	ASSERT_EQ(apsDroidLists[1].size(), 1u);
	const DROID *made = *apsDroidLists[1].begin();
	EXPECT_EQ(made->pos.x, 40) << "a unit on a mission is not kept on this map";
	EXPECT_EQ(made->numWeaps, 3);

	for (const char *content : {static_cast<const char *>(nullptr), "{\"droid_0000000000\": ", "[]"})
	{
		std::filesystem::remove(writeDir / "droid.json");
		if (content)
		{
			writeFile(writeDir / "droid.json", content);
		}
		EXPECT_FALSE(loadSaveDroid("droid.json", apsDroidLists)) << (content ? content : "(no file)");
	}
}

TEST_F(DroidFileTest, FixUpClampsQueuedOrdersAndStopsAtAMissingUnit)
{
	const uint32_t first = *ids(0).begin();
	const uint32_t second = ids(0)[1];
	struct Case
	{
		int64_t size;
		size_t expected;
	};
	for (const Case &c : {Case{-4, 0}, Case{3, 3}, Case{20000, 10000}})
	{
		SCOPED_TRACE(c.size);
		const json document = {
		    {"droid_0000000000", {{"id", 999999}, {"player", 0}}},
		    {"droid_0000000001", {{"id", first}, {"player", 0}, {"orderList/size", c.size}}},
		};
		const json ordered = {{"droid_0000000000", {{"id", first}, {"player", 0}, {"orderList/size", c.size}}},
		                      {"droid_0000000001", {{"id", 0}, {"player", 0}}},
		                      {"droid_0000000002",
		                       {{"id", second},
		                        {"player", 0},
		                        {"baseStruct/id", first},
		                        {"baseStruct/player", 0},
		                        {"baseStruct/type", 0}}}};
		writeFile(writeDir / "missing.json", document.dump());
		writeFile(writeDir / "ordered.json", ordered.dump());
		droidById(first)->listSize = 7;
		LogCapture log;
		loadSaveDroidPointers("missing.json", apsDroidLists);
		EXPECT_TRUE(log.contains("Droid 999999 not found"));
		EXPECT_EQ(droidById(first)->listSize, 7) << "records after a missing unit are not fixed up";
		loadSaveDroidPointers("ordered.json", apsDroidLists);
		EXPECT_EQ(droidById(first)->listSize, int32_t(c.expected));
		EXPECT_EQ(droidById(first)->asOrderList.size(), c.expected);
		EXPECT_TRUE(log.contains("Droid base structure not a structure"));
		EXPECT_EQ(droidById(second)->psBaseStruct, nullptr);
	}
}

// A unit found only in the other map's lists is named with the file and ends that file's fix-up; a commander that
// does not exist is reported and the saved order is still restored.
TEST_F(DroidFileTest, AUnitInTheWrongListEndsItsFileAndAMissingCommanderLeavesTheOrder)
{
	const uint32_t first = ids(0)[0];
	const json strayed = {{"droid_0000000000", {{"id", first}, {"player", 0}}}};
	writeFile(writeDir / "strayed.json", strayed.dump());
	for (unsigned p = 0; p < MAX_PLAYERS; ++p)
		std::swap(mission.apsDroidLists[p], apsDroidLists[p]);
	PerPlayerDroidLists empty;
	LogCapture log;
	loadSaveDroidPointers("strayed.json", empty);
	for (unsigned p = 0; p < MAX_PLAYERS; ++p)
		std::swap(mission.apsDroidLists[p], apsDroidLists[p]);
	EXPECT_TRUE(log.contains("was in wrong file/list (was in strayed.json)"));
	EXPECT_TRUE(log.contains("Droid " + std::to_string(first) + " not found"));

	const json leaderless = {{"droid_0000000000",
	                          {{"id", first}, {"player", 0}, {"commander", 999999}, {"order/type", int(DORDER_HOLD)}}}};
	writeFile(writeDir / "leaderless.json", leaderless.dump());
	loadSaveDroidPointers("leaderless.json", apsDroidLists);
	EXPECT_TRUE(log.contains("Failed to find droid commander"));
	EXPECT_TRUE(droidById(first)->psGroup == nullptr || droidById(first)->psGroup->psCommander == nullptr);
	EXPECT_EQ(droidById(first)->order.type, DORDER_HOLD);
}

TEST_F(DroidFileTest, DesignatedCommandersGoThroughTheirFile)
{
	DROID *commander = droidById(ids(1)[0]);
	commander->droidType = DROID_COMMAND; // the bundled rules have no commander design
	cmdDroidSetDesignator(commander);
	writeFile(writeDir / "firesupport.json", R"({"Player_5/id": 1})");
	ASSERT_TRUE(writeFireSupportFile("firesupport.json"));
	std::ifstream in(writeDir / "firesupport.json");
	EXPECT_EQ(json::parse(in), (json{{"Player_1/id", commander->id}})); // nothing of the older file survives
	// A write that fails is reported, and counted for the save that ignores no writer's failure.
	std::filesystem::create_directories(writeDir / "blocked/firesupport.json.part/in-the-way");
	const uint32_t failedBefore = failedSaveFileWrites();
	EXPECT_FALSE(writeFireSupportFile("blocked/firesupport.json"));
	EXPECT_EQ(failedSaveFileWrites(), failedBefore + 1);

	cmdDroidClearDesignator(1);
	loadSaveFireSupport("nofile.json");
	EXPECT_EQ(cmdDroidDesignatorOf(1), nullptr);
	loadSaveFireSupport("firesupport.json");
	EXPECT_EQ(cmdDroidDesignatorOf(1), commander);

	// An id of no unit, and a unit that is no commander, change nothing.
	writeFile(writeDir / "firesupport.json",
	          json{{"Player_0/id", 999999}, {"Player_1/id", ids(0)[0]}, {"Player_2/id", "x"}}.dump());
	LogCapture log;
	loadSaveFireSupport("firesupport.json");
	EXPECT_TRUE(log.contains("Invalid droid!"));
	EXPECT_EQ(cmdDroidDesignatorOf(0), nullptr);
	EXPECT_EQ(cmdDroidDesignatorOf(1), commander);
	// An id that names a structure is passed over without a word.
	writeFile(writeDir / "firesupport.json", json{{"Player_0/id", (*apsStructLists[0].begin())->id}}.dump());
	LogCapture structureLog;
	loadSaveFireSupport("firesupport.json");
	EXPECT_FALSE(structureLog.contains("Invalid droid!"));
	EXPECT_EQ(cmdDroidDesignatorOf(1), commander);
	cmdDroidResetDesignators();
}
} // namespace

namespace
{
// A file of many units, each aiming at the one before it, written from the units of the level.
std::string manyUnits(const json &truck, size_t count)
{
	json document = json::object();
	for (size_t i = 0; i < count; ++i)
	{
		json record = truck;
		record["id"] = 100000 + i;
		record["player"] = int(i % 2);
		if (i >= 2)
		{
			record["actionTarget/0/id"] = 100000 + i - 2;
			record["actionTarget/0/player"] = int(i % 2);
			record["actionTarget/0/type"] = 0;
		}
		document[objectRecordKey("droid_", i)] = std::move(record);
	}
	return document.dump();
}
} // namespace

// Reading a unit looks its references up, never walks the lists: a big battle loads in seconds, not hours.
TEST_F(DroidFileTest, AFileOfManyUnitsLoadsInTimeAndAQuitStopsIt)
{
	ASSERT_TRUE(writeDroidFile("one.json", apsDroidLists));
	const json truck = json::parse(read("one.json")).begin().value();
	constexpr size_t kUnits = 30000;
	writeFile(writeDir / "many.json", manyUnits(truck, kUnits));
	freeDroids();
	// The work is timed on this thread's processor clock: a machine busy with other programs stretches the
	// wall clock several times over, not the work done.
	const auto cpuSeconds = [] {
		timespec now{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
		return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
	};
	const double start = cpuSeconds();
	ASSERT_TRUE(loadSaveDroid("many.json", apsDroidLists));
	const double built = cpuSeconds();
	loadSaveDroidPointers("many.json", apsDroidLists);
	const double fixUp = cpuSeconds() - built;
	const double seconds = cpuSeconds() - start;
	std::printf("%zu units: built in %.2f s, references fixed up in %.2f s (processor time)\n", kUnits,
	            built - start, fixUp);
	EXPECT_EQ(apsDroidLists[0].size() + apsDroidLists[1].size(), kUnits);
	DROID *last = droidById(100000 + kUnits - 1);
	ASSERT_NE(last, nullptr);
	EXPECT_EQ(last->psActionTarget[0], droidById(100000 + kUnits - 3));
	// Walking the list for every record made both parts quadratic (the fix-up alone, minutes at this size);
	// looked up, the fix-up takes a few seconds (it reads the file again) and the whole load under a minute.
	EXPECT_LT(fixUp, 10.0);
	EXPECT_LT(seconds, 120.0);

	// A quit asked for by a signal while the file is read: the load stops, and the request waits for the loop.
	freeDroids();
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent()); // the event queue, which catches the signal
	struct sigaction current = {};
	ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
	ASSERT_NE(current.sa_handler, SIG_DFL) << "no one catches the signal";
	raise(SIGTERM);
	LogCapture log;
	EXPECT_FALSE(loadSaveDroid("many.json", apsDroidLists));
	EXPECT_TRUE(log.contains(LOG_ERROR, "The load stops: the program is asked to quit"));
	EXPECT_LT(apsDroidLists[0].size() + apsDroidLists[1].size(), 1000u);
	EXPECT_TRUE(SDL_HasEvent(SDL_EVENT_QUIT));
	SDL_FlushEvent(SDL_EVENT_QUIT);
	freeDroids();
}

// Units of records without ids get new ids in the order they are read: a commander is read before the units keyed
// before it, unless units are being moved to safety, when it is read in key order among them.
TEST_F(DroidFileTest, CommandersAreReadFirstUnlessUnitsAreMovedToSafety)
{
	for (const bool toSafety : {false, true})
	{
		freeDroids();
		setDroidsToSafetyFlag(toSafety);
		const json document = {
		    {"droid_0000000000", {{"template", "Truck"}, {"player", 0}, {"position", {640, 640, 0}}}},
		    {"droid_0000000001",
		     {{"name", "Leader"}, {"droidType", int(DROID_COMMAND)}, {"player", 0}, {"position", {768, 640, 0}}}}};
		writeFile(writeDir / "droid.json", document.dump());
		LogCapture log;
		ASSERT_TRUE(loadSaveDroid("droid.json", apsDroidLists));
		setDroidsToSafetyFlag(false);
		const DROID *leader = nullptr, *truck = nullptr;
		for (const DROID *psDroid : apsDroidLists[0])
		{
			(std::string(psDroid->name) == "Leader" ? leader : truck) = psDroid;
		}
		ASSERT_TRUE(leader != nullptr && truck != nullptr);
		EXPECT_EQ(leader->id < truck->id, !toSafety) << "moved to safety: " << toSafety;
	}
}
