// Objects removed by scripts: queued and removed after the guarded step; structures removed at once on request.
#include "api_world.h"

#include "script/api/apiremoval.h"

TEST_F(ScriptWorldTest, RemovalWaitsForTheEndOfTheStep)
{
	runFrames(2); // a unit destroyed at game time 0 would not count as dead
	debug_enable_switch("message");
	DROID *quiet = unit(0);
	DROID *loud = unit(0);
	STRUCTURE *factory = makeStructure(1, &asStructureStats[0]);
	auto *instance = load("r.js", "function byId(id) { return enumDroid(0).filter(function(d) { return d.id == id; "
	                              "})[0]; }\n"
	                              "var results = [];\n");
	ASSERT_NE(instance, nullptr);
	const std::string step =
	    "results = [removeObject(byId(" + std::to_string(quiet->id) + ")), removeObject(byId(" +
	    std::to_string(loud->id) + "), true), removeObject(byId(" + std::to_string(loud->id) +
	    "), true), enumDroid(0).length, typeof removeStruct(enumStruct(1)[0]), enumStruct(1).length];";
	executeFnAndProcessScriptQueuedRemovals(
	    [&]
	    {
		    ASSERT_TRUE(instance->debugEvaluateCommand(step));
		    EXPECT_TRUE(vxapi::scriptIsObjectQueuedForRemoval(quiet));
		    EXPECT_EQ(quiet->died, 0u); // still alive until the step ends
	    });
	// Both units still counted inside the step; the structure went at once.
	EXPECT_EQ(globals(instance)["results"], nlohmann::json::parse(R"([true, true, true, 2, "boolean", 0])"));
	EXPECT_NE(quiet->died, 0u);
	EXPECT_NE(loud->died, 0u);
	EXPECT_NE(factory->died, 0u);
	EXPECT_TRUE(log.contains("is already dead, not processing")); // the second entry of the same unit
	EXPECT_TRUE(vxapi::scriptQueuedObjectRemovals().empty());
	EXPECT_FALSE(vxapi::scriptIsObjectQueuedForRemoval(quiet));

	log.lines.clear();
	ASSERT_TRUE(instance->debugEvaluateCommand("results = [removeObject(null), removeStruct(null)];"));
	EXPECT_EQ(globals(instance)["results"], nlohmann::json::parse("[false, false]"));
	EXPECT_TRUE(log.contains("No valid object provided"));
	EXPECT_TRUE(log.contains("No valid structure provided"));
}

// A structure a script removes in this step does not stand in the way of a new one on its tiles.
TEST_F(ScriptWorldTest, AStructureQueuedForRemovalDoesNotBlockANewOneOnItsTiles)
{
	runFrames(2);
	STRUCTURE_STATS *stats = &asStructureStats[0];
	const int32_t x = world_coord(8), y = world_coord(8);
	STRUCTURE *old = buildStructureDir(stats, x, y, 0, 0, true, generateSynchronisedObjectId());
	ASSERT_NE(old, nullptr);
	auto *instance = load("r.js", "");
	ASSERT_NE(instance, nullptr);
	STRUCTURE *built = nullptr;
	executeFnAndProcessScriptQueuedRemovals(
	    [&]
	    {
		    ASSERT_TRUE(instance->debugEvaluateCommand("removeObject(enumStruct(0)[0]);"));
		    built = buildStructureDir(stats, x, y, 0, 0, true, generateSynchronisedObjectId());
	    });
	ASSERT_NE(built, nullptr) << "the queued structure blocked the placement";
	EXPECT_NE(old->died, 0u);
	EXPECT_EQ(built->died, 0u);
	EXPECT_EQ(mapTile(8, 8)->psObject, built) << "the removal leaves the new structure's tiles alone";
	EXPECT_FALSE(log.contains("already at"));
}
