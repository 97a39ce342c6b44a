// Events reach the scripts that listen; groups lose members with notice; labels fire their events.
#include "script_fixture.h"

#include "lib/sequence/sequence.h"
#include "script/qjsinstance.h"
#include "src/objects/droidlife.h"
#include "src/main/loop.h"

#include <algorithm>

namespace
{
// Each handler pushes one array that begins with the event's name, so a single comparison of `got`
// checks which events arrived, in which order and with which arguments. The `=== undefined`
// entries show that an argument passed as null in C++ arrives as undefined and not as null.
const char *recorder =
    "var got = [];\n"
    "function eventDroidBuilt(d, f) { got.push(['built', d.id, d.player, f === undefined]); }\n"
    "function eventDroidIdle(d) { got.push(['idle', d.id]); }\n"
    "function eventChat(from, to, text) { got.push(['chat', from, to, text]); }\n"
    "function eventBeacon(x, y, from, to, text) { got.push(['beacon', x, y, text === undefined]); }\n";
} // namespace

// Three scripts see the same five triggers. The one for player 5 gets what concerns its own unit
// and the beacon sent to it, but neither chat, since both go to player 2. The watcher gets
// everything, and the one without handlers must be passed over without an error.
TEST_F(ScriptTest, EventsReachExactlyTheScriptsThatDefineTheirHandlers)
{
	auto *own = load("own.js", recorder, 5);
	auto *watcher = load("watcher.js", recorder, 2);
	auto *silent = load("silent.js", "var got = [];", 5);
	ASSERT_TRUE(own && watcher && silent);
	// Without this the watcher, a script of player 2, would not be expected to hear of player 5's
	// unit or of a beacon sent to player 5.
	watcher->setReceiveAllEvents(true);
	prepareScripts(false);
	DROID *unit = makeDroid(5);
	triggerEventDroidBuilt(unit, nullptr);
	triggerEventDroidIdle(unit);
	triggerEventChat(1, 2, "hi");
	triggerEventChat(2, 2, "self");
	// Sent from player 1 to player 5 at world position (-1, 300). Scripts get tiles of 128 units,
	// rounded down: 300 becomes 2, and -1 becomes -1, where a division that truncates would give 0
	// and put the beacon on the map.
	triggerEventBeacon(1, 5, nullptr, -1, 300);
	const int id = static_cast<int>(unit->id);
	EXPECT_EQ(globals(own)["got"],
	          nlohmann::json::parse("[[\"built\", " + std::to_string(id) + ", 5, true], [\"idle\", " +
	                                std::to_string(id) + "], [\"beacon\", -1, 2, true]]"));
	EXPECT_EQ(globals(watcher)["got"],
	          nlohmann::json::parse("[[\"built\", " + std::to_string(id) +
	                                ", 5, true], [\"chat\", 1, 2, \"hi\"], [\"chat\", 2, 2, \"self\"], "
	                                "[\"beacon\", -1, 2, true]]"));
	EXPECT_EQ(globals(silent)["got"], nlohmann::json::array());
}

// The handler runs in sloppy mode, where a write to a read-only property is ignored without an
// exception; that is why the script goes on after `d.x = 99` and still reads the old value. The -1
// in the result shows that `id` is left out when the keys are listed, although `d.id` can be read.
TEST_F(ScriptTest, ObjectsReachScriptsAsReadOnlySnapshots)
{
	auto *instance =
	    load("t.js", "var seen;\n"
	                 "function eventDroidIdle(d) { d.x = 99; seen = [d.x, d.y, d.z, Object.keys(d).indexOf('id'),\n"
	                 "  d.id > 0, d.type, d.group, d.weapons.length, d.range]; }");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	DROID *unit = makeDroid(0);
	// In tiles of 128 units this is 200 / 128 = 1, 300 / 128 = 2 and 260 / 128 = 2, the first
	// three values expected below; the height is converted like the other two.
	unit->pos = {200, 300, 260};
	triggerEventDroidIdle(unit);
	EXPECT_EQ(globals(instance)["seen"], nlohmann::json::parse("[1, 2, 2, -1, true, 0, null, 0, null]"));
}

// The triggers only mark the selection as changed, and the next tick delivers it. Two triggers
// before the tick at 1100 give one call with the one selected unit, and the tick at 1200 adds
// nothing because nothing changed in between.
TEST_F(ScriptTest, SelectionChangesGiveOneEventPerTick)
{
	auto *instance = load("t.js", "var counts = [];\n"
	                              "function eventSelectionChanged(list) { counts.push(list.length); }");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	makeDroid(0)->selected = true;
	triggerEventSelected();
	triggerEventSelected();
	tickAt(1100);
	tickAt(1200);
	EXPECT_EQ(globals(instance)["counts"], nlohmann::json::parse("[1]"));
}

TEST_F(ScriptTest, AttacksAreReportedAtMostOncePerSecond)
{
	auto *instance = load("t.js", "var hits = 0; function eventAttacked(v, a) { hits++; }");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	DROID *victim = makeDroid(0);
	DROID *attacker = makeDroid(1);
	gameTime = 5000;
	// The last argument is the time of the previous report. At game time 5000, 3000 is 2000 ms ago
	// and the event fires, while 4001 is 999 ms ago and it is held back.
	EXPECT_TRUE(triggerEventAttacked(victim, attacker, 3000));
	EXPECT_FALSE(triggerEventAttacked(victim, attacker, 4001));
	// Enough time has passed here (5000 ms), so the missing attacker alone is what stops the
	// event.
	EXPECT_FALSE(triggerEventAttacked(victim, nullptr, 0));
	EXPECT_EQ(globals(instance)["hits"], 1);
}

// The script groups both units as group 1 and then tries to add a droid that does not exist. That
// call must log its message and return, not end the handler, which `after` proves. The loss event
// reports the size after the removal: two members less one gives 1.
TEST_F(ScriptTest, GroupLosesItsDestroyedMemberAndTheScriptHearsOfIt)
{
	auto *instance =
	    load("t.js", "var losses = []; var g;\n"
	                 "function eventGroupLoss(obj, group, size) { losses.push([obj.id, group, size]); }\n"
	                 "function fill(list) { g = newGroup(); list.forEach(function(o) { groupAdd(g, o); }); }\n"
	                 "function eventGameInit() { var o = getObject(0, ids[0], 0), p = getObject(0, ids[1], 0);\n"
	                 "  fill([o, p]); groupAddDroid(3, {id: 5, player: 9}); after = true; }\n"
	                 "var ids = [], after = false;");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	DROID *a = makeDroid(0);
	DROID *b = makeDroid(0);
	// Set after loading, because the script's own `var ids = []` would overwrite an earlier value,
	// and before the game init event, whose handler reads it.
	instance->setSpecifiedGlobalVariable("ids", {a->id, b->id}, vxapi::ReadOnly);
	triggerEvent(TRIGGER_GAME_INIT);
	scriptRemoveObjectFromGroups(a);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["g"], 1);
	EXPECT_EQ(g["losses"], nlohmann::json::parse("[[" + std::to_string(a->id) + ", 1, 1]]"));
	EXPECT_EQ(g["after"], true);
	EXPECT_TRUE(log.contains("No such droid id 5 belonging to player 9"));
	EXPECT_EQ(scripting_engine::instance().getGroupMap(instance)->getGroupObjects(1),
	          std::vector<const BASE_OBJECT *>{b});
}

// A number counts as in use while its group has members. Numbers merely handed out stay free,
// which is why 1 can be returned again at the end.
TEST_F(ScriptTest, NewGroupNumbersSkipGroupsInUse)
{
	scripting_engine::GROUPMAP map;
	DROID *unit = makeDroid(0);
	map.insertObjectIntoGroup(unit, 5);
	std::vector<int> numbers;
	for (int i = 0; i < 5; ++i)
	{
		numbers.push_back(map.newGroupID());
	}
	EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 6}));
	// The next candidate would be INT32_MAX, which the line below occupies. The search must then
	// wrap round to 1 instead of overflowing the signed counter.
	map.lastNewGroupId = INT32_MAX - 1;
	map.insertObjectIntoGroup(makeDroid(0), INT32_MAX);
	EXPECT_EQ(map.newGroupID(), 1);
}

// A group lists its members in id order, whatever order they were added in or lie in memory: a script's orders to
// them go out in that order, and a loaded game, whose objects lie elsewhere, must give the same.
TEST_F(ScriptTest, AGroupListsItsMembersInIdOrder)
{
	scripting_engine::GROUPMAP map;
	std::vector<DROID *> units;
	for (int i = 0; i < 12; ++i)
	{
		units.push_back(makeDroid(0));
	}
	// 5 and 12 share no factor, so `(i * 5) % 12` visits each unit once in a scrambled order: 7,
	// 2, 9, 4 and so on. Testing before decrementing lets the unsigned index stop at 0.
	for (size_t i = units.size(); i-- > 0;)
	{
		map.insertObjectIntoGroup(units[(i * 5) % units.size()], 1);
	}
	std::vector<uint32_t> ids;
	for (const BASE_OBJECT *member : map.getGroupObjects(1))
	{
		ids.push_back(member->id);
	}
	// An empty or shortened list could be sorted too, so the count is checked first.
	ASSERT_EQ(ids.size(), units.size());
	EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

TEST_F(ScriptTest, AreaLabelFiresOnceWhenAUnitEnters)
{
	auto *instance = load("t.js",
	                      "var entered = [];\n"
	                      "function eventAreazone(d) { entered.push(d.id); }\n"
	                      "addLabel({type: AREA_, x: 2, y: 2, x2: 4, y2: 4}, 'zone', 0);\n"
	                      "var back = getObject('zone');",
	                      0);
	ASSERT_EQ(instance, nullptr); // AREA_ is not defined: the top level throws
	// The failed load left no label behind, as its arguments threw before `addLabel` was called.
	// The name 'zone' is therefore still free, and the area is now given by its number.
	instance = load("t.js", "var entered = [];\n"
	                        "function eventAreazone(d) { entered.push(d.id); }\n"
	                        "addLabel({type: 5, x: 2, y: 2, x2: 4, y2: 4}, 'zone', 0);\n"
	                        "var back = getObject('zone'); var names = enumLabels();");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	DROID *unit = makeDroid(0);
	// Tile 2 begins at 2 * 128 = 256, so this x lies exactly on the left edge and 257 is the first
	// position inside. The y of 300 is well within 256 to 512, leaving x to decide.
	unit->pos = {256, 300, 0};
	EXPECT_FALSE(triggerEventArea(unit)); // on the edge: not inside
	unit->pos = {257, 300, 0};
	EXPECT_TRUE(triggerEventArea(unit));
	// The unit is still inside, but the label has already fired and is not armed again.
	EXPECT_FALSE(triggerEventArea(unit));
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["entered"], nlohmann::json::array({unit->id}));
	EXPECT_EQ(g["back"], nlohmann::json::parse(R"({"type": 5, "x": 2, "y": 2, "x2": 4, "y2": 4})"));
	EXPECT_EQ(g["names"], nlohmann::json::parse(R"(["zone"])"));
}

TEST_F(ScriptTest, LabelsSurviveTheLabelsFile)
{
	auto *instance = load("t.js", "addLabel({type: 4, x: 3, y: 4}, 'pos');\n"
	                              "addLabel({type: 9, x: 5, y: 5, radius: 3}, 'circle', 0);\n"
	                              "addLabel({type: 8, id: 7}, 'grp');");
	ASSERT_NE(instance, nullptr);
	ASSERT_TRUE(writeLabels("labels.json"));
	auto &engine = scripting_engine::instance();
	// A copy, not a reference: the engine's labels are cleared on the next line and the loaded
	// ones are compared with these.
	const auto before = engine.labels;
	engine.labels.clear();
	ASSERT_TRUE(loadLabels("labels.json", {}, nullptr, true));
	// Asserted before the lookups below, since `operator[]` would quietly create an entry for a
	// label that failed to load.
	ASSERT_EQ(engine.labels.size(), 3u);
	EXPECT_EQ(engine.labels["pos"].pos2x, 3 * 128); // a position comes back with its second point on the first
	EXPECT_EQ(engine.labels["circle"].pos2x, before.at("circle").pos2x);
	EXPECT_EQ(engine.labels["circle"].triggered, 0);
	// The script's id of 7 is not kept for a group label; it comes back as -1.
	EXPECT_EQ(engine.labels["grp"].id, -1);
	EXPECT_FALSE(loadLabels("none.json", {}, nullptr, true));
}

TEST_F(ScriptTest, AScriptCannotGrowTheLabelsWithoutEnd)
{
	// Every label is walked by each moving unit and kept in saves: past the cap a new name is refused, while a
	// name already there can still be redefined.
	auto &engine = scripting_engine::instance();
	RecordingContext context;
	// The names p0 to p65535 fill the table exactly to its cap, so the next new name is the first
	// to be refused.
	for (int i = 0; i < 65536; ++i)
	{
		engine.addLabel(context, generic_script_object::fromPosition(1, 1), "p" + std::to_string(i), std::nullopt);
	}
	ASSERT_TRUE(context.reports.empty());
	engine.addLabel(context, generic_script_object::fromPosition(2, 2), "p7", std::nullopt);
	engine.addLabel(context, generic_script_object::fromPosition(1, 1), "one more", std::nullopt);
	EXPECT_EQ(engine.labels.size(), 65536u);
	EXPECT_EQ(engine.labels.count("one more"), 0u);
	EXPECT_EQ(engine.labels.at("p7").pos1x, 2 * 128);
	EXPECT_EQ(context.reports, std::vector<std::string>{"labels.size() < MAX_LABELS failed in addLabel"});
	EXPECT_TRUE(log.contains("Too many labels (65536): one more not added"));
	log.lines.clear();
	engine.labels.clear();
}

// Research events that arrive before the scripts are prepared are queued, then delivered by
// `prepareScripts`. A release in between must empty the queue, otherwise the handler would record
// two entries here instead of one.
TEST_F(ScriptTest, ResearchCompletedWhileLoadingArrivesOnceAfterPreparing)
{
	RESEARCH topic;
	topic.id = "R-Test";
	topic.index = 0;
	asResearch.assign(1, topic);
	playerResearchLists[0].assign(1, PlayerResearchState());
	playerResearchLists[0][0].ResearchStatus = RESEARCHED;
	// One completed while a level loaded that was released before its scripts were readied goes with that level.
	triggerEventResearched(&asResearch[0], nullptr, 0);
	shutdownScripts();
	auto *instance =
	    load("t.js", "var got = [];\n"
	                 "function eventResearched(r, lab, player) { got.push([r.id, r.done, lab, player]); }");
	ASSERT_NE(instance, nullptr);
	triggerEventResearched(&asResearch[0], nullptr, 0);
	EXPECT_EQ(globals(instance)["got"], nlohmann::json::array());
	prepareScripts(false);
	triggerEventResearched(&asResearch[0], nullptr, 1); // another player's topic: not this script's
	EXPECT_EQ(globals(instance)["got"], nlohmann::json::parse(R"([["R-Test", true, null, 0]])"));
	playerResearchLists[0].clear();
	asResearch.clear();
}

TEST_F(ScriptTest, AQueuedResearchEventWhoseTopicWasFreedIsDroppedNotDelivered)
{
	RESEARCH topic;
	topic.id = "R-Gone";
	topic.index = 0;
	asResearch.assign(1, topic);
	auto *instance = load("t.js", "var got = 0;\nfunction eventResearched(r, lab, player) { got++; }");
	ASSERT_NE(instance, nullptr);
	triggerEventResearched(&asResearch[0], nullptr, 0);
	// This destroys the topic the event was raised with, so delivery has to find out that topic 0
	// no longer exists rather than follow the old address.
	asResearch.clear(); // the level was released before the scripts were readied
	prepareScripts(false);
	EXPECT_EQ(globals(instance)["got"], 0);
	EXPECT_TRUE(log.contains("Research event for topic 0 dropped"));
}

// Commands run among the script's own globals, so an assignment lasts: 1 + 41 leaves 42 in `x`.
// Code that does not compile and code that throws both return false, but are logged with different
// messages.
TEST_F(ScriptTest, DebugCommandsRunInTheScriptAndReportErrors)
{
	auto *instance = load("t.js", "var x = 1;");
	ASSERT_NE(instance, nullptr);
	EXPECT_TRUE(instance->debugEvaluateCommand("x = x + 41"));
	EXPECT_EQ(globals(instance)["x"], 42);
	EXPECT_FALSE(instance->debugEvaluateCommand("x = ("));
	EXPECT_FALSE(instance->debugEvaluateCommand("throw new Error('no')"));
	EXPECT_TRUE(log.contains("Syntax error in x = ("));
	EXPECT_TRUE(log.contains("Uncaught exception in throw new Error('no')"));
}

// A full-screen video that ends (here: nothing to play, so in its first frame) tells the scripts waiting for it.
TEST_F(ScriptTest, TheEndOfAFullScreenVideoReachesTheScripts)
{
	auto *script = load("video.js", "var done = 0;\nfunction eventVideoDone() { done++; }\n", 0);
	ASSERT_TRUE(script);
	prepareScripts(false);
	seq_ResetSeqList();
	loop_SetVideoPlaybackMode();
	videoLoop();
	EXPECT_EQ(globals(script)["done"], 1);
	// The playback mode belongs to the main loop and not to the script, so it is wound back until
	// none is left, lest later tests start in video mode.
	while (loop_GetVideoMode() > 0)
		loop_ClearVideoPlaybackMode();
}

// A unit that the script's own eventGroupLoss destroys while groupAddArea walks the area is not added: the group
// keeps only living units.
TEST_F(ScriptTest, AUnitDestroyedWhileAnAreaIsGroupedStaysOutOfTheGroup)
{
	// Moving the first unit from g1 to g2 raises the loss event in the middle of the area walk,
	// and the handler destroys the other unit, which the walk has yet to reach. `killed` is set
	// before `destroyNow`, so a further loss raised during that call does nothing.
	auto *instance = load("area.js", "var ids = [], g1 = 0, g2 = 0, killed = false;\n"
	                                 "function eventGroupLoss(obj, group, size) {\n"
	                                 "  if (killed || group !== g1) return;\n"
	                                 "  killed = true;\n"
	                                 "  destroyNow(obj.id === ids[0] ? ids[1] : ids[0]);\n"
	                                 "}\n"
	                                 "function eventGameInit() {\n"
	                                 "  g1 = newGroup(); g2 = newGroup();\n"
	                                 "  ids.forEach(function (id) { groupAdd(g1, getObject(0, id, 0)); });\n"
	                                 "  groupAddArea(g2, 0, 0, 10, 10);\n"
	                                 "}\n");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	// Static because the lambda below is passed as a plain C function pointer and so cannot
	// capture a local variable.
	static std::vector<DROID *> units;
	units = {makeDroid(0), makeDroid(0)};
	for (DROID *d : units)
		d->pos = {300, 300, 0};
	// Destroys at once, as a unit's death in the middle of a script's call would.
	JSContext *ctx = static_cast<quickjs_scripting_instance *>(instance)->context();
	const JSValue destroyNow = JS_NewCFunction(
	    ctx,
	    [](JSContext *c, JSValueConst, int, JSValueConst *argv) -> JSValue
	    {
		    int32_t id = 0;
		    JS_ToInt32(c, &id, argv[0]);
		    for (DROID *d : units)
			    if (d->id == uint32_t(id))
				    removeDroidBase(d);
		    return JS_UNDEFINED;
	    },
	    "destroyNow", 1);
	JSValue global = JS_GetGlobalObject(ctx);
	// Setting the property takes over the reference to `destroyNow`, so it must not be freed here;
	// the global object's own reference must be.
	JS_SetPropertyStr(ctx, global, "destroyNow", destroyNow);
	JS_FreeValue(ctx, global);
	instance->setSpecifiedGlobalVariable("ids", {units[0]->id, units[1]->id}, vxapi::ReadOnly);
	triggerEvent(TRIGGER_GAME_INIT);
	// If the handler had never destroyed a unit, the checks below would say nothing about the case
	// under test.
	ASSERT_TRUE(globals(instance)["killed"]);
	const auto members = scripting_engine::instance().getGroupMap(instance)->getGroupObjects(2);
	ASSERT_EQ(members.size(), 1u);
	EXPECT_EQ(members[0]->died, 0u);
	// The vector outlives the test, so it is emptied to keep no pointers to units that are gone.
	units.clear();
}
