// Timers fire at game time, repeat and go with their object; script state goes through a saved game.
#include "script_fixture.h"

#include "script/qjsinstance.h"

// Drives script timers by setting the game time by hand and running one script update per step,
// then reads the script's globals to see what ran. Timers and script instances live in one shared
// engine, so tests that load several times shut the scripts down in between. The saved state tests
// write globals and timers to a file and load them into a new instance of the same script, or feed
// in damaged files and check what survives.
TEST_F(ScriptTest, TimerFiresAtItsGameTimeAndRepeats)
{
	gameTime = 5000;
	auto *instance = load("t.js", "var at = [];\n"
	                              "function tick() { at.push(gameTime); }\n"
	                              "function once(arg) { at.push(arg); }\n"
	                              "setTimer('tick', 1000); queue('once', 0, 'q');\n"
	                              "var refused = [setTimer(tick, 10), setTimer('nothing', 10)];");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	// The queued call has no delay and runs at the first update, 5100. The timer set at 5000 is
	// due at 6000, so 5900 is too early and 6050 runs it; 6900 is again too early and 7050 runs it
	// a second time.
	for (uint32_t t : {5100u, 5900u, 6050u, 6900u, 7050u})
	{
		tickAt(t);
	}
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["at"], nlohmann::json::parse(R"(["q", 6050, 7050])"));
	EXPECT_EQ(g["refused"], nlohmann::json::parse("[null, null]"));
	EXPECT_TRUE(log.contains("Timer functions must be quoted"));
	EXPECT_TRUE(log.contains("No such function: nothing"));
}

// A refused timer call raises a reference error that names the check and the native, and the script goes on.
TEST_F(ScriptTest, ARefusedTimerCallRaisesTheChecksReferenceError)
{
	const struct
	{
		const char *call, *raised;
	} cases[] = {
	    {"setTimer('f')", "argc >= 2 failed in js_setTimer at line "},
	    {"setTimer(f, 10)", "JS_IsString(argv[0]) failed in js_setTimer at line "},
	    {"setTimer('nothing', 10)", "JS_IsFunction(ctx, funcObj) failed in js_setTimer at line "},
	    {"queue(5)", "JS_IsString(argv[0]) failed in js_queue at line "},
	    {"queue('nothing')", "JS_IsFunction(ctx, funcObj) failed in js_queue at line "},
	};
	for (const auto &c : cases)
	{
		// The variable after is set in the same statement as the refused call, so a value of 1
		// shows that the call did not stop the script.
		auto *instance = load("t.js", std::string("function f() {}\nvar r = ") + c.call + ", after = 1;");
		ASSERT_NE(instance, nullptr) << c.call;
		EXPECT_EQ(globals(instance)["after"], 1) << c.call;
		// The expected texts stop before the line number, so the checks may move within their
		// source without breaking this test.
		EXPECT_NE(
		    QuickJS_GetExceptionString(static_cast<quickjs_scripting_instance *>(instance)->context()).find(c.raised),
		    std::string::npos)
		    << c.call;
		shutdownScripts();
	}
}

TEST_F(ScriptTest, TimerIsRemovedWithItsObjectAndByName)
{
	gameTime = 1000;
	auto *instance = load(
	    "t.js", "var calls = 0, other = 0, removed;\n"
	            "function bound(o) { calls++; }\n"
	            "function free() { other++; }\n"
	            "function eventGameInit() { setTimer('bound', 100, getObject(0, id, 0)); setTimer('free', 100); }\n"
	            "function eventStartLevel() { removed = [removeTimer('free'), removeTimer('free')]; }\n"
	            "var id;");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	DROID *unit = makeDroid(0);
	// The droid is made after the script has loaded, so its id is handed over as a global. It has
	// to be there before the game init event, whose handler looks the object up.
	instance->setSpecifiedGlobalVariable("id", unit->id, vxapi::ReadOnly);
	triggerEvent(TRIGGER_GAME_INIT);
	tickAt(1100);
	// Both timers have run once at 1100. Taking the unit out must drop the timer bound to it, and
	// the start level event then removes the other by name, where the second removal finds nothing
	// and returns false. The ticks at 1200 and 1300 would raise a counter if either were left.
	scriptRemoveObjectFromGroups(unit);
	triggerEvent(TRIGGER_START_LEVEL);
	tickAt(1200);
	tickAt(1300);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["calls"], 1);
	EXPECT_EQ(g["other"], 1);
	EXPECT_EQ(g["removed"], nlohmann::json::parse("[true, false]"));
	EXPECT_TRUE(scripting_engine::instance().timers.empty());
}

TEST_F(ScriptTest, TimerIdsStartAtOneAndSkipLiveOnes)
{
	auto &engine = scripting_engine::instance();
	EXPECT_EQ(engine.getNextAvailableTimerID(), 1u);
	auto node = std::make_shared<scripting_engine::timerNode>();
	// Id 1 was handed out but no timer was added for it. The node takes 2, the next number in
	// line, so the engine has to pass over it and give 3.
	node->timerID = 2;
	engine.addTimerNode(node);
	EXPECT_EQ(engine.getNextAvailableTimerID(), 3u);
}

TEST_F(ScriptTest, SavedGlobalsAndTimersGiveAScriptThatBehavesTheSame)
{
	const char *source = "var count = 0, seen = [];\n"
	                     "function tick() { count++; seen.push(gameTime); }\n"
	                     "function eventStartLevel() { setTimer('tick', 500); }";
	gameTime = 1000;
	auto *instance = load("ai/t.js", source, 1);
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_START_LEVEL);
	tickAt(1500);
	tickAt(2000);
	// Saved after the ticks at 1500 and 2000, with count at 2. The first script then runs on to
	// 2500, and what it holds there is what the restored one must reach.
	ASSERT_TRUE(saveScriptStates("scriptstate.json"));
	tickAt(2500);
	const nlohmann::json expected = globals(instance);
	shutdownScripts();

	gameTime = 2000;
	instance = loadPlayerScript(VxString::fromUtf8("ai/t.js"), 1, AIDifficulty::DISABLED);
	ASSERT_NE(instance, nullptr);
	// The instance has to exist first, because saved state is matched to a script by player and
	// name. Only the game loaded event follows: the start level event would set a second timer,
	// and the count of one timer at the end would fail.
	ASSERT_TRUE(loadScriptStates("scriptstate.json"));
	prepareScripts(true);
	triggerEvent(TRIGGER_GAME_LOADED);
	tickAt(2500);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["count"], expected["count"]);
	EXPECT_EQ(g["seen"], expected["seen"]);
	EXPECT_EQ(scripting_engine::instance().timers.size(), 1u);
}

TEST_F(ScriptTest, BrokenSavedScriptStateLosesNothingElse)
{
	auto *instance = load("t.js", "var kept = 1;");
	ASSERT_NE(instance, nullptr);
	writeFile("broken.json", "{ this is not json");
	// Only globals_0 is complete. The first trigger block lacks its functions, one group has an
	// unknown name, and the last belongs to a script that is not loaded; each is logged and passed
	// over, and kept still becomes 2.
	writeFile("odd.json", R"({"triggers_0": {"me": 0, "scriptName": "t"}, "globals_0": {"me": 0, "scriptName": "t",
	                          "kept": 2}, "other": {"x": 1}, "triggers_1": {"me": 0, "scriptName": "gone"}})");
	debug_enable_switch("warning");
	EXPECT_TRUE(loadScriptStates("broken.json"));
	EXPECT_EQ(globals(instance)["kept"], 1);
	EXPECT_TRUE(loadScriptStates("odd.json"));
	EXPECT_EQ(globals(instance)["kept"], 2);
	EXPECT_TRUE(scripting_engine::instance().timers.empty());
	EXPECT_TRUE(log.contains("missing new functionRestoreInfo block"));
	EXPECT_TRUE(log.contains("Encountered unexpected group 'other' in loadScriptStates"));
	EXPECT_TRUE(log.contains("Script context for player 0 and script name gone not found"));
}
