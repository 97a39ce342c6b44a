// Unit orders and single-object actions from real scripts in a small local game: orders travel through the
// droid-information queue and take effect a few ticks later.
#include "api_world.h"

#include "src/droid/projectile.h"

// Gives units orders, damage, flags and weapon fire from scripts and compares the answers with the
// units themselves. An order has two stages: the call checks its arguments and answers at once,
// and the unit changes after runFrames() has carried the message through the queue. Health,
// experience and flags are instead in place as soon as the script has loaded. Refused calls answer
// false or create no shot, and the tests look for the log line that tells why.
TEST_F(ScriptWorldTest, OrdersAreQueuedAndStartALaterTick)
{
	DROID *mover = unit(0);
	DROID *attacker = unit(0, DROID_WEAPON, true);
	DROID *truck = unit(0, DROID_CONSTRUCT);
	DROID *stopped = unit(0);
	DROID *rearming = unit(0);
	DROID *enemy = unit(1);
	// The unit already has the order it is about to be given, and asking for it again must still
	// answer true.
	stopped->order.type = DORDER_STOP;
	// Units are looked up by id because enumDroid does not list them in the order they were made.
	// The first four orders and the last are valid; the seven between are each refused for one
	// reason, such as x = 16 on a map 16 tiles wide, y = -1, an order of the wrong kind for the
	// function, or a structure that cannot be built.
	auto *instance = load("o.js", "var mine = enumDroid(0), enemy = enumDroid(1)[0];\n"
	                              "function unit(id) { return mine.filter(function(d) { return d.id == id; })[0]; }\n"
	                              "function give(ids) {\n"
	                              "  return [orderDroidLoc(unit(ids[0]), DORDER_MOVE, 5, 6),\n"
	                              "    orderDroidObj(unit(ids[1]), DORDER_ATTACK, enemy),\n"
	                              "    orderDroidBuild(unit(ids[2]), DORDER_BUILD, 'A0LightFactory', 3, 4, 90),\n"
	                              "    orderDroid(unit(ids[3]), DORDER_STOP),\n"
	                              "    orderDroidLoc(unit(ids[0]), DORDER_MOVE, mapWidth, 0),\n"
	                              "    orderDroidLoc(unit(ids[0]), DORDER_MOVE, mapWidth - 1, -1),\n"
	                              "    orderDroidLoc(unit(ids[0]), DORDER_ATTACK, 1, 1),\n"
	                              "    orderDroid(unit(ids[0]), DORDER_MOVE),\n"
	                              "    orderDroidBuild(unit(ids[2]), DORDER_BUILD, 'A0ADemolishStructure', 1, 1),\n"
	                              "    orderDroidBuild(unit(ids[2]), DORDER_MOVE, 'A0LightFactory', 1, 1),\n"
	                              "    orderDroidBuild(unit(ids[2]), DORDER_BUILD, 'NoSuchThing', 1, 1),\n"
	                              "    orderDroid(unit(ids[4]), DORDER_REARM)];\n"
	                              "}\n");
	ASSERT_NE(instance, nullptr);
	ASSERT_TRUE(instance->debugEvaluateCommand(
	    "var given = give([" + std::to_string(mover->id) + "," + std::to_string(attacker->id) + "," +
	    std::to_string(truck->id) + "," + std::to_string(stopped->id) + "," + std::to_string(rearming->id) + "])"));
	// True means that the order was accepted and queued, not that it was carried out: the rearm
	// order answers true although the unit ends up doing something else.
	EXPECT_EQ(globals(instance)["given"],
	          nlohmann::json::parse("[true, true, true, true, false, false, false, false, false, false, false, true]"));
	for (const char *message :
	     {"Outside map bounds (16, 0)", "Outside map bounds (15, -1)", "Invalid location based order: DORDER_ATTACK",
	      "Invalid order: DORDER_MOVE", "Cannot build demolition", "Invalid order", "Structure NoSuchThing not found"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}
	EXPECT_EQ(mover->order.type, DORDER_NONE); // nothing happens before the message comes back

	runFrames(5);
	EXPECT_EQ(mover->order.type, DORDER_MOVE);
	// The tile given by the script becomes world units at the tile's corner, 640 and 768, without
	// half a tile added.
	EXPECT_EQ(mover->order.pos, Vector2i(5 * 128, 6 * 128));
	EXPECT_EQ(attacker->order.type, DORDER_ATTACK);
	EXPECT_EQ(attacker->order.psObj, enemy);
	EXPECT_EQ(stopped->order.type, DORDER_STOP);
	// Without a rearm pad the unit is sent back to base instead.
	EXPECT_NE(rearming->order.type, DORDER_REARM);
	EXPECT_FALSE(log.contains("not built yet: findNearestReArmPad"));
}

TEST_F(ScriptWorldTest, HealthExperienceFlagsAndUnitQuestions)
{
	DROID *unit = makeDroid(0);
	unit->originalBody = 200;
	unit->body = 200;
	// The path is in world units and holds six points. With the index at 3, the list for the
	// script starts at point 2, (500, 260), and has four entries.
	unit->sMove.asPath = {{100, 100}, {300, 100}, {500, 260}, {700, 400}, {900, 900}, {1900, 1000}};
	unit->sMove.pathIndex = 3;
	mapTile(2, 3)->tileInfoBits |= TILEINFO_BURNING;
	auto *instance = load("h.js", "var u = enumDroid(0)[0];\n"
	                              "var results = [setHealth(u, 50), setHealth(u, 0), isVTOL(u), tileIsBurning(2, 3),\n"
	                              "  tileIsBurning(3, 3), safeDest(0, 1, 1), safeDest(11, 1, 1), safeDest(0, 16, 1),\n"
	                              "  typeof terrainType(-1, -1)];\n"
	                              "setDroidExperience(u, 2.5); setObjectFlag(u, 3, true); setObjectFlag(u, 4, true);\n"
	                              "var path = getDroidPath(u);\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	// A bad player, a tile outside the map and a health of 0 answer false instead of stopping the
	// script. terrainType gives a number even for (-1, -1).
	EXPECT_EQ(g["results"],
	          nlohmann::json::parse(R"([true, false, false, true, false, true, false, false, "number"])"));
	// Health is a percentage of the original body: 50 percent of 200 is 100. The refused call with
	// 0 comes later and must leave that value alone.
	EXPECT_EQ(unit->body, 100u);
	EXPECT_TRUE(log.contains("Bad health value 0"));
	EXPECT_TRUE(log.contains("Out of bounds coordinates(16, 1)"));
	// Experience is stored in 1/65536 parts, so 2.5 becomes 2.5 * 65536 = 163840.
	EXPECT_EQ(unit->experience, 163840u);
	// A flag number is a bit position, so flag 3 sets the value 8. Number 4 is already out of
	// range and must leave the other bits as they are.
	EXPECT_EQ(unit->flags, 1u << 3);
	EXPECT_TRUE(log.contains("Bad flag value 4"));
	// From the point before the current one to the end, in tiles.
	EXPECT_EQ(g["path"], nlohmann::json::parse(R"([{"type": 4, "x": 3, "y": 2}, {"type": 4, "x": 5, "y": 3},
	                                               {"type": 4, "x": 7, "y": 7}, {"type": 4, "x": 14, "y": 7}])"));
}

TEST_F(ScriptWorldTest, WeaponsFiredByNoOneAtAPlaceOrAnObject)
{
	// The projectile system has to be running before the script loads, because the weapons fire
	// during the load.
	ASSERT_TRUE(projInitialise());
	DROID *target = unit(1);
	gameTime = 1000;
	auto *instance = load("f.js", "fireWeaponAtLoc('Gun', 3, 4);\n"
	                              "fireWeaponAtLoc('Gun', 3, 4, 1, true);\n"
	                              "fireWeaponAtObj('Gun', getObject(DROID, " +
	                                  std::to_string(target->id) +
	                                  ", 1));\n"
	                                  "fireWeaponAtLoc('ZNULLWEAPON', 3, 4);\n"
	                                  "fireWeaponAtLoc('Gun', 3, 4, 11);\n"
	                                  "fireWeaponAtObj('Gun', null);\n");
	ASSERT_NE(instance, nullptr);
	// Three of the six calls are valid. The unknown weapon, player 11 and the null target must
	// each be refused before a projectile is made, or the count would be higher.
	EXPECT_EQ(projActiveCount(), 3u);
	for (const char *message : {"No such weapon: ZNULLWEAPON", "Invalid player index 11", "No valid object provided"})
	{
		EXPECT_TRUE(log.contains(message)) << message;
	}
	// The shots are still in flight here, so they are cleared away before the next test.
	projShutdown();
}
