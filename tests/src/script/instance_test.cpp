// Loading scripts into their own engine instances: globals, errors, limits, includes and namespaces.
#include "script_fixture.h"

#include "lib/netplay/netconstants.h"
#include "script/qjsconvert.h"
#include "src/control/viewhooks.h"
#include "src/objects/missionlists.h"
#include "src/structure/structurestats.h"

#include <tuple>

// Runs small JavaScript sources in the game's script engine and compares what they leave behind
// with fixed JSON or log text. Top-level code runs inside load(), so its results can be read at
// once through globals(), while event handlers run when triggerEvent() fires them, after
// prepareScripts(). Scripts gather results in arrays, so a single comparison checks both values
// and their order. Player slots, game settings and view hooks are process-wide, so tests that
// change them put them back by hand. The conversion test at the end works on a bare QuickJS
// runtime without the fixture.
TEST_F(ScriptTest, ScriptSeesItsOwnGlobalsAndCannotOverwriteReadOnlyOnes)
{
	// The file name bot.ai.js must give the scriptName "bot", so everything after the first dot
	// goes, not just the last extension. The final argument is the player, which the script sees
	// as me.
	auto *instance =
	    load("multiplay/skirmish/bot.ai.js",
	         "var seen = [me, scriptName, scriptPath, typeof gameTime, setTimer.length, getObject.length,\n"
	         "            getObject === label, enumStruct.length, typeof Promise, typeof eval];\n"
	         "me = 5; var after = me;",
	         3);
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["seen"], nlohmann::json::parse(R"([3, "bot", "multiplay/skirmish", "number", 2, 1, false, 0,
	                                                "undefined", "undefined"])"));
	// Assigning 5 to me neither throws nor takes effect: a throw would have made the load fail,
	// and after still reads 3.
	EXPECT_EQ(g["after"], 3);
	// Engine globals given with "do not save" stay out; "me" and friends are saved.
	EXPECT_FALSE(g.contains("gameTime"));
	EXPECT_FALSE(g.contains("groupSizes"));
	EXPECT_EQ(g["me"], 3);
	EXPECT_EQ(g["scriptName"], "bot");
}

TEST_F(ScriptTest, BadScriptsLeaveNoInstanceAndTheGameGoesOn)
{
	struct Case
	{
		const char *source;
		const char *message;
	};
	// The first source fails while it is parsed, the second parses but throws while its top level
	// runs. The two stages report different messages, and both must end in a null instance.
	const Case cases[] = {
	    {"function (", "Syntax / compilation error in bad.js"},
	    {"throw new Error('top level');", "Unable to ready instance for execution: bad.js"},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(load("bad.js", c.source), nullptr) << c.source;
		EXPECT_TRUE(log.contains(c.message)) << c.source;
	}
	EXPECT_TRUE(scriptInstancesInOrder().empty());
	// Group data is kept per instance in the engine, so a failed load must also take its entry
	// away.
	EXPECT_TRUE(scripting_engine::instance().groupMaps.empty());
	EXPECT_EQ(loadPlayerScript(VxString::fromUtf8("missing.js"), 0, AIDifficulty::DISABLED), nullptr);
	// This script would fail to load for a valid player too, so null alone proves little. The log
	// line checked next shows that the player index was the reason.
	EXPECT_EQ(loadPlayerScript(VxString::fromUtf8("bad.js"), 11, AIDifficulty::DISABLED), nullptr);
	EXPECT_TRUE(log.contains("Player index 11 out of bounds"));
}

TEST_F(ScriptTest, ThrowingHandlerIsReportedAndTheNextEventStillRuns)
{
	// The counter goes up before the throw, so it counts calls that started, not calls that
	// finished. The second handler throws a bare string, which has no name or message to report.
	auto *instance = load("t.js", "var calls = 0;\n"
	                              "function eventStartLevel() { calls++; throw new TypeError('boom'); }\n"
	                              "function eventGameInit() { throw 'plain'; }");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_START_LEVEL);
	triggerEvent(TRIGGER_GAME_INIT);
	triggerEvent(TRIGGER_START_LEVEL);
	// Two start events give 2: neither the handler's own exception nor the one from eventGameInit
	// in between stops it from being called again.
	EXPECT_EQ(globals(instance)["calls"], 2);
	EXPECT_TRUE(log.contains("Uncaught exception calling function \"eventStartLevel\": TypeError - \"boom\""));
	EXPECT_TRUE(log.contains("Uncaught exception calling function \"eventGameInit\": "));
}

TEST_F(ScriptTest, EndlessLoopsAndEndlessAllocationAreStopped)
{
	// Each endless handler meets a different limit: the first only burns time, the second keeps
	// every 100000-element array reachable so that garbage collection cannot help.
	auto *instance =
	    load("t.js", "var after = 0;\n"
	                 "function eventStartLevel() { for (;;) {} }\n"
	                 "function eventGameInit() { var a = []; for (;;) { a.push(new Array(100000).fill(1)); } }\n"
	                 "function eventGameLoaded() { after++; }");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_START_LEVEL);
	EXPECT_TRUE(log.contains("stopped: it ran past its budget"));
	// No particular message is expected here. What counts is that the call returns and that the
	// same instance can still run eventGameLoaded, which raises after from 0 to 1.
	triggerEvent(TRIGGER_GAME_INIT);
	triggerEvent(TRIGGER_GAME_LOADED);
	EXPECT_EQ(globals(instance)["after"], 1);
}

TEST_F(ScriptTest, IncludesComeFromTheVirtualFileSystemAndNeverLeaveIt)
{
	writeFile("ai/lib/helper.js", "var helped = true;");
	writeFile("ai/data.json", R"({"a": [1, 2]})");
	writeFile("secret.js", "var leaked = true;");
	// Paths are taken relative to the including script, so lib/helper.js is found as
	// ai/lib/helper.js. From ai/, ../secret.js would name a file that does exist, so its false
	// comes from the refusal to climb, not from a missing file.
	auto *instance = load("ai/bot.js", "var results = [include('lib/helper.js'), include('../secret.js'),\n"
	                                   "               include('/secret.js'), include('helper.txt')];\n"
	                                   "var json = includeJSON('data.json');\n"
	                                   "var quiet = includeJSON('none.json', true);");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	// A leading '/' names the root of the game data, which the search tries first; nothing climbs above it.
	EXPECT_EQ(g["results"], nlohmann::json::parse("[true, false, true, null]"));
	EXPECT_EQ(g["helped"], true);
	// Set by the include with the leading slash; the ../ form returned false.
	EXPECT_EQ(g["leaked"], true);
	EXPECT_EQ(g["json"], nlohmann::json::parse(R"({"a": [1, 2]})"));
	// With true as the second argument a missing JSON file yields false, and the script carries
	// on.
	EXPECT_EQ(g["quiet"], false);
	EXPECT_TRUE(log.contains("Failed to find file: ../secret.js"));
	EXPECT_TRUE(log.contains("Include file must end in .js"));
}

TEST_F(ScriptTest, IncludeSearchTriesEachPlaceItsFlagsAllowInTurn)
{
	// The same request can be met in four places, so the path that comes back tells which place
	// won.
	writeFile("lib/both.js", "root");
	writeFile("scripts/lib/both.js", "scripts");
	writeFile("ai/both.js", "name only");
	writeFile("ai/lib/both.js", "whole path");
	auto *instance = load("ai/bot.js", "");
	ASSERT_NE(instance, nullptr);
	struct Case
	{
		unsigned flags;
		// Flag 1 looks beside the script for the bare file name, flag 2 for the whole path, and
		// flag 8 looks under scripts/. With 15 the root wins over all of them; 11 lacks only bit
		// 4, and then scripts/ wins, so the root goes with 4 and is tried before 8.
		const char *found; // null: nothing found
	} cases[] = {
	    {0, nullptr}, {15, "lib/both.js"}, {8 | 1 | 2, "scripts/lib/both.js"}, {1, "ai/both.js"}, {2, "ai/lib/both.js"}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "flags " << c.flags);
		// Lines from an earlier case would otherwise satisfy the check for the failure message.
		log.lines.clear();
		std::string foundPath;
		// Starts non-empty so that a failed search can be seen to clear the buffer.
		std::vector<char> data{'x'};
		const bool found = instance->loadFileForInclude("lib/both.js", foundPath, data, c.flags);
		EXPECT_EQ(found, c.found != nullptr);
		// Must be left before the path comparison below, since comparing a std::string with a null
		// pointer is undefined.
		if (c.found == nullptr)
		{
			EXPECT_TRUE(data.empty());
			EXPECT_TRUE(log.contains("Failed to find file: lib/both.js"));
			continue;
		}
		EXPECT_EQ(foundPath, c.found);
	}
}

TEST_F(ScriptTest, NamespacedHandlersRunBeforeThePlainOne)
{
	// Registering a_ twice is not merged, so its handler runs twice and the order starts "a", "a",
	// "plain". In g() the helper f() reports "g", called directly it reports "eventStartLevel",
	// and the innermost backtrace entry is the native debug function itself.
	auto *instance = load("t.js", "var order = [];\n"
	                              "namespace('a_'); namespace('a_');\n"
	                              "function a_eventGameInit() { order.push('a'); }\n"
	                              "function eventGameInit() { order.push('plain'); }\n"
	                              "function f() { return debugGetCallerFuncName(); }\n"
	                              "function g() { return f(); }\n"
	                              "function eventStartLevel() { order.push(g(), f(), debugGetBacktrace()[0].name); }");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_GAME_INIT);
	triggerEvent(TRIGGER_START_LEVEL);
	EXPECT_EQ(globals(instance)["order"],
	          nlohmann::json::parse(R"x(["a", "a", "plain", "g", "eventStartLevel", "(native)"])x"));
}

// The caller's function object, whatever holds it: a global function, a method, a function whose global name now
// holds another; a function the game called directly has no caller.
TEST_F(ScriptTest, TheCallersFunctionObjectIsFoundForMethodsAndShadowedFunctions)
{
	// After the reassignment the global shadowed holds another function of the same name. A lookup
	// by name would find that one and make kept() === kept false, so the running function itself
	// has to be found.
	auto *instance = load("c.js", "function who() { return debugGetCallerFuncObject(); }\n"
	                              "var tools = { nested: { method: function method() { return who() === tools.nested.method; } } };\n"
	                              "function shadowed() { return who(); }\n"
	                              "var kept = shadowed;\n"
	                              "shadowed = function shadowed() { return 1; };\n"
	                              "class Walker { step() { return who() === Walker.prototype.step; } }\n"
	                              "var walker = new Walker();\n"
	                              "var found = [];\n"
	                              "function eventGameInit() {\n"
	                              "  found.push(tools.nested.method(), kept() === kept, who() === eventGameInit, walker.step());\n"
	                              "  try { debugGetCallerFuncObject(); found.push('no error'); } catch (e) { found.push(e.message); }\n"
	                              "}\n");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_GAME_INIT);
	EXPECT_EQ(globals(instance)["found"],
	          nlohmann::json::parse(R"([true, true, true, true, "Unable to get caller function object"])"));
}

TEST_F(ScriptTest, GlobalsConvertToJsonAsSavedGamesNeedThem)
{
	// An object that contains itself cannot be written as JSON, but one object reached twice side
	// by side can. The check must therefore look at the chain of enclosing objects, not at every
	// object seen before.
	auto *instance = load("t.js", "var obj = {a: 1, b: [true, null, 's'], c: undefined};\n"
	                              "var half = 0.5, two = 2; var hole = [1,,3];\n"
	                              "var self = {}; self.me = self;\n"
	                              "var shared = {x: 1}; var twice = [shared, shared];\n"
	                              "var fn = function() {}; class K {}; var klass = K; var arrow = {f: () => 1};\n"
	                              "var hidden = 1; hackDoNotSave('hidden');");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	// An undefined member is kept as null instead of being dropped, and a hole in an array becomes
	// null in the same way, so later elements keep their index.
	EXPECT_EQ(g["obj"], nlohmann::json::parse(R"({"a": 1, "b": [true, null, "s"], "c": null})"));
	EXPECT_TRUE(g["half"].is_number_float());
	EXPECT_TRUE(g["two"].is_number_integer());
	EXPECT_EQ(g["hole"], nlohmann::json::parse("[1, null, 3]"));
	EXPECT_FALSE(g.contains("self"));
	EXPECT_TRUE(log.contains("Circular reference detected!"));
	EXPECT_EQ(g["twice"], nlohmann::json::parse(R"([{"x": 1}, {"x": 1}])"));
	EXPECT_FALSE(g.contains("fn"));
	// A class declaration makes no property on the global object, so the var klass is what exposes
	// the class to the conversion.
	EXPECT_FALSE(g.contains("klass"));
	// Functions are left out only as globals. Nested in an object, one becomes an object with its
	// length, here 0 for an arrow function without parameters.
	EXPECT_EQ(g["arrow"]["f"]["length"], 0);
	EXPECT_FALSE(g.contains("hidden"));
	// The debugger's view keeps the name and shows a text in place of the value that the saved
	// form omits.
	EXPECT_EQ(instance->debugGetAllScriptGlobals()["self"], "<ERROR: OBJECT WITH CIRCULAR REFERENCES>");
}

TEST_F(ScriptTest, StartAndOilPositionsBecomeReadOnlyGlobals)
{
	// Positions live outside any script instance, so clear what was set before.
	scriptResetPositions();
	game.maxPlayers = 4;
	scriptSetStartPos(2, 1000, 2000);
	scriptAddDerrickPos(300, 300);
	scriptAddDerrickPos(310, 320); // the same tile
	auto *instance = load("t.js", "var s = startPositions, d = derrickPositions;\n"
	                              "startPositions[0].x = 9; var kept = startPositions[0].x;");
	// Reset before the assertion, because a failed ASSERT returns from the test and would leave 4
	// players set for later ones.
	game.maxPlayers = 0;
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["s"].size(), 4u);
	// World coordinates become tile numbers, rounded down: 1000 / 128 gives 7 and 2000 / 128 gives
	// 15. Both derrick positions give tile (2, 2), so they are listed once.
	EXPECT_EQ(g["s"][2], nlohmann::json::parse(R"({"x": 7, "y": 15, "type": 4})"));
	EXPECT_EQ(g["d"], nlohmann::json::parse(R"([{"x": 2, "y": 2, "type": 4}])"));
	// The objects inside the array are read-only as well: writing 9 is ignored and the unset slot
	// 0 keeps 0.
	EXPECT_EQ(g["kept"], 0);
	// The C++ side still gets the world coordinates, not the tile.
	EXPECT_EQ(scriptGetStartPos(2), (Vector2i{1000, 2000}));
}

TEST_F(ScriptTest, ArgumentsConvertAsTheParametersNeed)
{
	auto *instance =
	    load("t.js", "addLabel({type: 4, x: 1, y: 1}, 'p'); addLabel({type: 5, x: 1, y: 1, x2: 2, y2: 2}, 'a');\n"
	                 "var kinds = [enumLabels(4.9), enumLabels('5'), enumLabels(undefined), enumLabels()];\n"
	                 "var objects = [getObject(), getObject('nothing'), getObject(3, 4), getObject(0, 12, 11)];\n"
	                 "var lengths = [label.length, addLabel.length, enumArea.length, setSunIntensity.length];\n"
	                 "var none = enumTemplates('0'); var after = true;");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	// The label type converts as a JavaScript number would: 4.9 is cut to 4, '5' becomes 5, and
	// undefined matches no label. Leaving the argument out is different from passing undefined, as
	// it lists labels of every type.
	EXPECT_EQ(g["kinds"], nlohmann::json::parse(R"([["p"], ["a"], [], ["a", "p"]])"));
	EXPECT_EQ(g["objects"], nlohmann::json::parse("[null, null, null, null]"));
	EXPECT_EQ(g["lengths"], nlohmann::json::parse("[1, 2, 1, 9]"));
	// A player number is stricter than a label type: the string '0' is refused. The call gives no
	// value, yet the script runs on and sets after.
	EXPECT_EQ(g["none"], nullptr);
	EXPECT_EQ(g["after"], true);
	EXPECT_TRUE(log.contains("Map position (3, 4) not on the map!"));
	EXPECT_TRUE(log.contains("Invalid player index 11"));
	EXPECT_TRUE(log.contains("Supplied parameter must be a player number"));
}

TEST_F(ScriptTest, OnlyTheHostRunsComputerPlayersAndTheScavengers)
{
	const auto savedPlayers = NetPlay.players;
	const bool savedHost = NetPlay.isHost;
	const uint32_t savedHostPlayer = NetPlay.hostPlayer;
	const auto savedMaxPlayers = game.maxPlayers;
	const auto savedScavengers = game.scavengers;
	game.maxPlayers = 4;
	game.scavengers = 1; // the scavengers play in slot 7
	NetPlay.hostPlayer = 0;
	struct Case
	{
		int player;
		bool host;
		bool human;
		// Here 0 is a computer player's index, while AI_OPEN and AI_CLOSED mean the slot has none.
		int8_t ai;
		bool expected;
	} cases[] = {
	    {1, true, false, 0, true},          // a computer player the host runs
	    {1, false, false, 0, false},        // the same slot seen from a client
	    {1, true, true, 0, false},          // a human's slot
	    {2, true, false, AI_OPEN, false},   // an open slot with no computer player
	    {7, true, false, AI_CLOSED, true},  // the scavengers, though their slot has no computer player's index
	    {7, false, false, AI_CLOSED, false} // and not on a client
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "player " << c.player << " host " << c.host << " human " << c.human);
		auto *instance = load("host" + std::to_string(c.player) + ".js", "", c.player);
		ASSERT_NE(instance, nullptr);
		// Changed after loading, since isHostAI() reads the network state at the time of the call.
		NetPlay.isHost = c.host;
		NetPlay.players[c.player].allocated = c.human;
		NetPlay.players[c.player].ai = c.ai;
		EXPECT_EQ(instance->isHostAI(), c.expected);
		// Undo this case's slot, so the next one starts from the saved players.
		NetPlay.players = savedPlayers;
	}
	// A slot the network state does not hold is refused, the assertion naming its condition as written.
	auto *outside = load("outside.js", "", 3);
	ASSERT_NE(outside, nullptr);
	NetPlay.isHost = true;
	// Leaves slots 0 to 2, so the instance's player 3 is the first index past the end.
	NetPlay.players.resize(3);
	EXPECT_FALSE(outside->isHostAI());
	EXPECT_TRUE(log.contains("(m_player >= 0 && m_player < NetPlay.players.size())"));
	NetPlay.players = savedPlayers;
	NetPlay.isHost = savedHost;
	NetPlay.hostPlayer = savedHostPlayer;
	game.maxPlayers = savedMaxPlayers;
	game.scavengers = savedScavengers;
}

TEST_F(ScriptTest, ScriptLogsAppendToTheScriptsOwnFileForThePlayerGiven)
{
	std::filesystem::create_directories(root / "logs");
	auto *instance = load("rules.js", "", 0);
	ASSERT_NE(instance, nullptr);
	instance->dumpScriptLog("one ");
	// Naming player 0 must reach the same file as the call above, which falls back to the
	// instance's own player, also 0.
	instance->dumpScriptLog("two", 0);
	instance->dumpScriptLog("other", 2);
	// A file that is missing reads as an empty string, so the comparison fails with a clear
	// message.
	const auto read = [this](const char *name)
	{
		std::ifstream in(root / "logs" / name);
		return std::string(std::istreambuf_iterator<char>(in), {});
	};
	EXPECT_EQ(read("rules.0.log"), "one two");
	EXPECT_EQ(read("rules.2.log"), "other");
}

TEST_F(ScriptTest, ObjectsAreFoundByIdForAnyPlayerAndRequestsAnswerOnlyTheirKind)
{
	DROID *psDroid = makeDroid(3);
	ASSERT_NE(psDroid, nullptr);
	EXPECT_EQ(objectFromTypeAndId(OBJ_DROID, psDroid->id, 3), psDroid);
	EXPECT_EQ(objectFromTypeAndId(OBJ_DROID, psDroid->id, ANYPLAYER), psDroid);
	EXPECT_EQ(objectFromTypeAndId(OBJ_DROID, psDroid->id, 2), nullptr);
	// -1 is not a wildcard; only ANYPLAYER searches every player.
	EXPECT_EQ(objectFromTypeAndId(OBJ_DROID, psDroid->id, -1), nullptr);
	EXPECT_EQ(objectFromTypeAndId(OBJ_PROJECTILE, psDroid->id, 3), nullptr);
	// A structure kept on the other map of a campaign mission is still the player's.
	static STRUCTURE_STATS stats;
	STRUCTURE *psStruct = makeStructure(3, &stats);
	// Relies on makeStructure() having put the new structure at the front of the player's list.
	apsStructLists[3].pop_front();
	mission.apsStructLists[3].push_back(psStruct);
	EXPECT_EQ(objectFromTypeAndId(OBJ_STRUCTURE, psStruct->id, 3), psStruct);
	EXPECT_EQ(objectFromTypeAndId(OBJ_STRUCTURE, psStruct->id, ANYPLAYER), psStruct);
	EXPECT_EQ(objectFromTypeAndId(OBJ_STRUCTURE, psStruct->id, 2), nullptr);
	// Move it back to the list it was created in, so that it is on one list again before the
	// fixture cleans up.
	mission.apsStructLists[3].pop_back();
	apsStructLists[3].push_back(psStruct);

	const vxapi::object_request position(3, 4);
	EXPECT_EQ(position.getMapPosition(), std::make_pair(3, 4));
	// Reading the position must not log this, or the same check further down would prove nothing.
	EXPECT_FALSE(log.contains("Not an object ID request"));
	// Asking for the wrong kind is logged, not fatal: the raw values 3 and 4 come back as type and
	// id, with -1 for the player.
	const vxapi::game_object_identifier asked = position.getObjectIDRequest();
	EXPECT_EQ(std::make_tuple(asked.type, asked.id, asked.player), std::make_tuple(3, 4, -1));
	EXPECT_TRUE(log.contains("Not an object ID request"));
}

// The debugger hears that labels changed whenever the scripts are readied, also for a saved game, whose labels
// came with it.
TEST_F(ScriptTest, TheDebuggerIsToldOfTheLabelsAlsoForASavedGame)
{
	ViewHooks &hooks = viewHooks();
	const auto saved = hooks.jsDebugNotifyLabelsChanged;
	int told = 0;
	// Holds a reference to the local told, so the old hook has to be restored before the test
	// returns.
	hooks.jsDebugNotifyLabelsChanged = [&told] { ++told; };
	prepareScripts(true);
	EXPECT_EQ(told, 1);
	shutdownScripts();
	prepareScripts(false);
	// One more than before: readying notifies once each time, and shutting down in between adds
	// nothing.
	EXPECT_EQ(told, 2);
	hooks.jsDebugNotifyLabelsChanged = saved;
}

// Texts reach the API as the plain text rule has them, in lists too: cut at the first NUL byte; a value without a
// text (a Symbol) gives an empty one and leaves its exception pending for the script.
TEST(ScriptConversion, TextsStopAtTheirFirstNulAndAFailedOneLeavesItsErrorPending)
{
	JSRuntime *rt = JS_NewRuntime();
	JSContext *ctx = JS_NewContext(rt);
	// The doubled backslash leaves the NUL escape to JavaScript, so the source text has no NUL
	// byte and only the resulting string does.
	const std::string source = "['a\\0b', 'c']";
	JSValue list = JS_Eval(ctx, source.c_str(), source.size(), "t.js", JS_EVAL_TYPE_GLOBAL);
	JSValue symbol = JS_Eval(ctx, "Symbol('s')", 11, "t.js", JS_EVAL_TYPE_GLOBAL);
	// These are borrowed values: the array owns nothing, and list and symbol are released
	// separately at the end.
	JSValueConst args[] = {list, symbol};
	// Shared by both conversions. The first consumes the list and moves it to 1, so the second
	// reads the symbol.
	size_t cursor = 0;
	EXPECT_EQ(vxqjs::unbox<vxapi::string_or_string_list>()(cursor, ctx, 2, args, "test").strings,
	          (std::vector<std::string>{"a", "c"}));
	EXPECT_FALSE(JS_HasException(ctx));
	EXPECT_EQ(vxqjs::unbox<std::string>()(cursor, ctx, 2, args, "test"), "");
	EXPECT_TRUE(JS_HasException(ctx));
	// JS_GetException() clears the pending exception and hands its value to the caller, who must
	// free it.
	JS_FreeValue(ctx, JS_GetException(ctx));
	// Values go before their context and the context before its runtime, as QuickJS requires.
	JS_FreeValue(ctx, list);
	JS_FreeValue(ctx, symbol);
	JS_FreeContext(ctx);
	JS_FreeRuntime(rt);
}
