// Scripts a mod could ship that try to crash, hang or exhaust the game: each is refused or stopped, says so
// in the log, and the game (and, where it is still allowed to, the script) goes on.
#include "api_world.h"

#include "src/input/keybind.h"
#include "src/map/visibility.h"
#include "src/script/qjssandbox.h"

#include <chrono>

namespace
{
// Features of the language that are refused before a script runs, next to look-alikes that are fine.
TEST_F(ScriptTest, AsyncFunctionsAndImportAreRefusedBeforeTheScriptRuns)
{
	const char *refused[] = {
	    "async function f() {}",
	    "var f = async () => 1;",
	    "var f = async x => x;",
	    "var o = { async m() {} };",
	    "async function* g() {}",
	    "var o = { async *g() {} };",
	    "var p = import('x.js');",
	    "var a = 1; /* async */ async /* x */ function f() {}",
	    "var t = `${ async function () {} }`;",
	    "var f = async(a, b) => a;",
	    "class A { static async m() {} }",
	    "var o = { async 'm'() {}, async [1 + 1]() {} };",
	    "class B { async *[Symbol.iterator]() {} }",
	    "class C { async in() {} }",
	    "class D { async #p() {} }",
	    "var o = { async of() {} };",
	    "var f = async of => of;",
	    // A line break between the ')' and the '{' ends a statement: a dynamic import, then a block.
	    "import('x.js')\n{}",
	    "import('x.js') /*\n*/ {}",
	    "import('x.js')\u2028{}",
	    // Blanks outside ASCII separate words as a space does.
	    "async\u3000function f() {}",
	    "var p = import\u2003('x.js');",
	    // Code that one reading of a '/' would take for a regular expression or a string.
	    "if (1) /'/; var p = import('x.js'); //'/",
	    "var a = {} / 1; var p = import('x.js'); // /",
	    "var f = function () {} / 1; async function g() {} // /",
	    "var a = 1; a++ / 2; var p = import('x.js'); // /",
	    "var await = 1; await / 1; var p = import('x.js'); // /",
	    "var of = 1; of / 1; var p = import('x.js'); // /",
	    "try { class A extends /'/ {} } catch (e) {} var p = import('x.js'); //'/",
	    "var t = `${/'/}`; var p = import('x.js'); //'",
	    "var t = `${1}${/'/}`; var p = import('x.js'); //'",
	    "class A { #if(x) { return x; } m() { return this.#if(1) / 2; } } var p = import('x.js'); // /",
	    "class A { #return = 4; m() { return this.#return / 2; } } var p = import('x.js'); // /",
	    // A statement that ends at a line break, so that a '/' opening the next line begins a regular expression.
	    "var x\n/'/; var p = import('x.js'); //'/",
	    "debugger\n/'/; var p = import('x.js'); //'/",
	    "a: for (;;) { break a\n/'/; var p = import('x.js'); //'/\n}",
	    // Line breaks the engine knows: after a backslash inside a text, and ending a comment.
	    "var s = 'a\\\r\n'; var p = import('x.js'); //'",
	    "var a = 1; // \u2028var p = import('x.js');",
	    "var a = 1; // \u2029var p = import('x.js');",
	    // Comments the engine knows: a first line "#!", "<!--" and a line beginning "-->".
	    "#! `\nvar p = import('x.js');\n// `",
	    "<!-- `\nvar p = import('x.js');\n// `",
	    "var a = 1;\n--> `\nvar p = import('x.js');\n// `",
	    // Spelt with escapes, beside names, texts and expressions that hold the words.
	    "var f = function () { return async () => 1; }, s = 'async', t = `${1 / 2}`, n = 4\n/ 2 / 1;",
	    "var n = 1 / 2, r = /import\\(/g; var p = import(`${n}`);",
	    "var p = 1 <import('x.js');",
	    "var o = { import: 1 }, p = o.import + import('x.js');",
	    "class E { static { } async m() {} }",
	    "var t = `${n / 2}${`${async function () {}}`}`;",
	    "var f = async /* */ function () {};",
	    "var p = import /* */ ('x');",
	    "var f = async\u00a0x => x;",
	    "class C { static async *#g() {} }",
	    "var f = [async () => 1];",
	    "var o = { async\u2002m() {} };",
	};
	for (const char *source : refused)
	{
		log.lines.clear();
		EXPECT_EQ(load("r.js", source), nullptr) << source;
		EXPECT_TRUE(log.contains("Syntax / compilation error in r.js")) << source;
		EXPECT_TRUE(log.contains("not available")) << source;
	}
	auto *fine = load("fine.js", "var async = 1, o = { async: 2, import: 3 }, t = 'async function f() {}';\n"
	                             "// async function g() {}\n"
	                             "var r = [async + o.async, /async function/.test(t), o.import, `async ${1}`];\n"
	                             "var o2 = { async: function (v) { return v; } }, m = o2.async(4);\n");
	ASSERT_NE(fine, nullptr);
	// The static forms of import do not compile in a script at all.
	for (const char *source : {"import x from 'x.js';", "import 'x.js';", "import * as n from 'x.js';",
	                           "import { a } from 'x.js';", "var m = import.meta;"})
	{
		log.lines.clear();
		EXPECT_EQ(load("s.js", source), nullptr) << source;
		EXPECT_TRUE(log.contains("Syntax / compilation error in s.js")) << source;
	}
	EXPECT_EQ(globals(fine)["r"], nlohmann::json::parse(R"([3, true, 3, "async 1"])"));
	// `async` and `import` as the plain names of a function, a method, a variable or a property.
	auto *names = load("names.js", "function async(cb) { return cb(); }\n"
	                               "var o = { async: 2 };\n"
	                               "class K { import() { return 8; } async() { return 9; } }\n"
	                               "var r = [async(function () { return 5; }), o.async, async in o, typeof (async * 1),\n"
	                               "  { async() { return 7; } }.async(), new K().import(), new K().async(),\n"
	                               "  (function () { var async = [1, 2]; return async[1]; })(), async.length,\n"
	                               "  (function () { var s = 0; for (var async of [3, 4]) { s += async; } return s; })(),\n"
	                               "  { import(a) { return a; } }.import(6),\n"
	                               "  [1].map(function (x) { return x; })[0] / 2, /import('x')/.source.length,\n"
	                               "  new (class { #import(a) { return a; } #async(a) { return a + 1; }\n"
	                               "    m() { return this.#import(2) + this.#async(3); } })().m(), `${/'/.source}`,\n"
	                               "  (function () { var h = 6\n    / 3; return h; })(), 'a\\\r\nb'];\n"
	                               "if (r) /async function () {}/.test('');\n");
	ASSERT_NE(names, nullptr) << (log.lines.empty() ? "" : log.lines.back().text);
	EXPECT_EQ(globals(names)["r"],
	          nlohmann::json::parse(R"([5, 2, false, "number", 7, 8, 9, 2, 1, 7, 6, 0.5, 11, 6, "'", 2, "ab"])"));

	// An include is checked as the script is, and so is the debugger's command.
	writeFile("lib.js", "async function f() {}");
	auto *includer = load("inc.js", "var included = include('lib.js');");
	ASSERT_NE(includer, nullptr);
	EXPECT_EQ(globals(includer)["included"], false);
	EXPECT_TRUE(log.contains("Syntax error in include file lib.js"));
	EXPECT_FALSE(includer->debugEvaluateCommand("import('x')"));
}

// Scripts that use neither async functions nor import() load, however many of their '/' divide or begin a
// regular expression and however they spell the two words in names, texts and expressions.
TEST_F(ScriptTest, ScriptsWithoutAsyncFunctionsOrImportLoad)
{
	const auto repeated = [](const char *start, const char *line, int times)
	{
		std::string text = start;
		for (int i = 0; i < times; ++i)
		{
			text += line;
		}
		return text;
	};
	const std::string fine[] = {
	    repeated("var total = 6, count = 3, t;\n", "var t = total\n/ count;\n", 9),
	    repeated("var n, i = 0;\n", "n = i++ / 2;\n", 12),
	    repeated("var x = 0, y = 1;\n", "x++ / 2; y--\n/ 2 / 1; if (x) { } /async function/.test('');\n", 300),
	    "var r = [/async function f() {}/.test('async function f() {}'), `${'import'}(${1 / 2})`,\n"
	    "  /[async-z]/.test('y'), '\\x0async', '\\u000async'.length, /import\\('x'\\)/.source];\n"
	    "// import('x.js'); async function g() {}\n/* var f = async () => 1; */",
	    // Names that spell the words with escapes, and the same names without.
	    "async: for (;;) { break asyn\\u0063; }\nvar \\u0061sync = 1, a = async;",
	    "class P { #asyn\\u0063 = 1; m() { return this.#async + this.#a\\u{73}ync; } }",
	    // Group names and private names that hold the words and their near twins.
	    "var g = /(?<import>a)(?<export>b)\\k<import>/.exec('aba').groups.export;",
	    "class Q { #import = 1; #export = 2; m() { return this.#import + this.#export; } }",
	    "var o = { import: 1, export: 2, async: 3 }, v = o.import + o.export;\n"
	    "class K { import() { return 8; } static import = 1; async\n m() {} }\n"
	    "var async = 'import', q = { async() { return 7; } }, w = async in o;",
	    // Names that hold the letters a renaming might use.
	    "var \u4e00 = 1, a\u4e00c = 2, async = 3; var s = \u4e00 + a\u4e00c + async;",
	    "let a\\u4e00c = 1; let async = 2; let b = typeof a\u4e01c;",
	    // A line break after async ends a statement: a name, then a plain function.
	    "var async = 1;\nasync\nfunction g() { return 1; }",
	    // Class ranges that end in the words' first letters: "i", and "\u{61}" read without the u flag as "u".
	    "var r = [/[f-import]/.test('g'), /[h-import]+/.exec('mi')[0], /[f-import]/u];",
	    "var r = /[b-\\u{61}sync]/.test('q');",
	    // Other escapes and names beside the words.
	    "var async = function (v) { return v; };\n"
	    "var a = [async\n(1), async`x`, async?.length, typeof async, (async) => 1];",
	    "for (async in {}) ; var { async: b, import: c } = { async: 1, import: 2 };",
	    "var o = { get async() { return 1; }, set async(v) {}, get import() { return function (v) { return v; }; } };\n"
	    "var i = o?.import(1) + o.import\n(1);",
	    "var r = [/\\u{61}sync/u, /[\\u{61}sync-z]/u, /(?<async>a)\\k<async>/u, '\\u{61}sync', `\\u{61}sync`,\n"
	    "  /[a-asyn\\u{63}]/];",
	    "var \\u{61}sync = 1, b\\u0061sync = 2; x: { break x; } var s = \\u0061sync + basync;",
	    "class Z { static import() {} get import() { return 1; } set import(v) {} static async = 1; import = 2;\n"
	    "  async\n import\n(){} }",
	    "var r = [/x{1,import}/, /\\cimport/, '\\import', /\\x1import/];",
	    "var r = /(?<import>a)|(?<async>b)/; var n = r.exec('b').groups.async;",
	};
	for (const std::string &source : fine)
	{
		log.lines.clear();
		EXPECT_NE(load("fine.js", source), nullptr) << source;
	}
}

// The check takes time in proportion to the script's length, and a script that exhausts the engine while it
// compiles is refused with the engine's error.
TEST(ScriptCheckTest, CheckingAScriptTakesTimeInProportionToItsLength)
{
	JSRuntime *rt = JS_NewRuntime();
	JSContext *ctx = JS_NewContext(rt);
	const char *lines[] = {"x = async(x) / 2;\n", "o.async[0] = async * 2 / i++;\n",
	                       "s = `${async / 2}` + 'import' + o.import;\n"};
	for (const char *line : lines)
	{
		SCOPED_TRACE(line);
		const auto seconds = [&](int times)
		{
			std::string text = "var x = 1, i = 0, o = { async: [1] }, async = 2, s;\n";
			for (int i = 0; i < times; ++i)
			{
				text += line;
			}
			const auto start = std::chrono::steady_clock::now();
			std::string error;
			JSValue compiled = compileScript(ctx, text.c_str(), text.size(), "t.js", error);
			EXPECT_FALSE(JS_IsException(compiled)) << error;
			JS_FreeValue(ctx, compiled);
			return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		};
		// The best of three runs of each, so that a busy machine's pauses do not decide it. Ten times the length takes
		// about ten times as long; a check that rescans what it read takes about a hundred times.
		const double small = std::min({seconds(5000), seconds(5000), seconds(5000)});
		const double large = std::min({seconds(50000), seconds(50000), seconds(50000)});
		EXPECT_LT(large, 30 * small + 0.1) << small << " s for 5,000, " << large << " s for 50,000";
	}
	std::string deep = "async " + std::string(2000000, '[');
	std::string error;
	EXPECT_TRUE(JS_IsException(compileScript(ctx, deep.c_str(), deep.size(), "t.js", error)));
	EXPECT_FALSE(error.empty());
	JS_FreeContext(ctx);
	JS_FreeRuntime(rt);
}

// Outside a campaign no script compiles code at run time, and none may block.
TEST_F(ScriptTest, CodeIsNotCompiledAtRunTimeAndNothingBlocks)
{
	auto *instance = load("c.js", "var r = [];\n"
	                              "function attempt(f) { try { f(); r.push('ran'); } catch (e) { r.push(e.name); } }\n"
	                              "attempt(function () { Function('return 1')(); });\n"
	                              "attempt(function () { new Function('return 1'); });\n"
	                              "attempt(function () { (function () {}).constructor('return 1'); });\n"
	                              "attempt(function () { Object.getPrototypeOf(function* () {}).constructor('yield 1'); });\n"
	                              "attempt(function () { Object.getPrototypeOf(Object.getPrototypeOf(function* () {})\n"
	                              "  .constructor)('return 1'); });\n"
	                              "attempt(function () { eval('1'); });\n"
	                              "attempt(function () { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0); });\n"
	                              "r.push(function () {} instanceof Function, typeof Function.prototype.call);\n");
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(globals(instance)["r"],
	          nlohmann::json::parse(R"(["EvalError", "EvalError", "EvalError", "EvalError", "ran",
	                                    "ReferenceError", "TypeError", true, "function"])"));
}

// Attacks made when the game calls the script: each is stopped with a log line, and the script is still
// called afterwards.
TEST_F(ScriptWorldTest, HostileCallsAreStoppedAndTheGameGoesOn)
{
	struct Case
	{
		const char *name;
		const char *attack; // the body of eventGameInit
		const char *logged;
	};
	const Case cases[] = {
	    {"a loop of searches through a long text", "var s = 'a'.repeat(5e7); for (;;) s.indexOf('b');",
	     "ran past its budget"},
	    {"one search for a long pattern", "var s = 'a'.repeat(2e6); s.indexOf(s.slice(1e6) + 'b');",
	     "ran past its budget"},
	    {"a walk over a huge array-like", "[].forEach.call({ length: Math.pow(2, 53) - 1 }, function () {});",
	     "ran past its budget"},
	    {"joining a huge sparse array", "new Array(4e9).join('');", "ran past its budget"},
	    {"a list of texts from a huge sparse array", "pursueResearch(null, new Array(4e9));", "ran past its budget"},
	    {"a spotter that sees the whole world", "addSpotter(1, 1, 0, 2e9, false, 0);", nullptr},
	    {"spotters of ever new ranges", "for (var r = 1; r < 200; r++) addSpotter(1, 1, 0, r * 7, false, 0);",
	     "Too many different spotter ranges"},
	    {"more spotters than a script may have", "for (var i = 0; i < 300; i++) addSpotter(1, 1, 0, 300, false, 0);",
	     "Too many spotters"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		log.lines.clear();
		auto *instance = load("h.js", std::string("var after = 0;\n"
		                                          "function eventGameInit() { ") +
		                                  c.attack +
		                                  " }\n"
		                                  "function eventGameLoaded() { after++; }\n");
		ASSERT_NE(instance, nullptr);
		prepareScripts(false);
		triggerEvent(TRIGGER_GAME_INIT);
		triggerEvent(TRIGGER_GAME_LOADED);
		if (c.logged)
		{
			EXPECT_TRUE(log.contains(c.logged));
		}
		EXPECT_EQ(globals(instance)["after"], 1);
		shutdownScripts();
	}
}

// A queued call that queues two more of itself fills the timer list up to the bound, no further.
TEST_F(ScriptTest, TimersAreBoundedPerScript)
{
	auto *instance = load("q.js", "var runs = 0; function q() { runs++; queue('q'); queue('q'); } q();");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	for (uint32_t t = 1; t <= 20; ++t)
	{
		tickAt(t * 100);
	}
	EXPECT_LE(scripting_engine::instance().timerCount(instance), 4096u);
	EXPECT_TRUE(log.contains("Too many timers and queued calls"));
}

// Saving runs getters and proxy traps of the script's globals: they are held to the run budget, and values
// nested without end are left out with a message, while the other globals are saved.
TEST_F(ScriptTest, SavingHostileGlobalsEndsAndKeepsTheOthers)
{
	auto *instance = load("s.js", "var kept = 5;\n"
	                              "Object.defineProperty(this, 'loops', { enumerable: true, get: function () { for (;;) {} } });\n"
	                              "var trap = new Proxy({}, { ownKeys: function () { for (;;) {} } });\n"
	                              "var deep = []; for (var i = 0; i < 100000; i++) deep = [deep];\n"
	                              "var partly = [1, 2, 3];\n"
	                              "Object.defineProperty(partly, 1, { get: function () { throw 'unreadable'; } });\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["kept"], 5);
	EXPECT_FALSE(g.contains("deep"));
	// An element that cannot be read is lost alone; the others keep their places.
	EXPECT_EQ(g["partly"], nlohmann::json::parse("[1, null, 3]"));
	EXPECT_TRUE(log.contains("Got an exception trying to get the value of element 1?"));
	EXPECT_TRUE(log.contains("ran past its budget"));
	EXPECT_TRUE(log.contains("Nested deeper than"));
}

// A script that keeps running past its budget is stopped each time and, after the third, no longer called.
TEST_F(ScriptTest, AScriptThatKeepsOverrunningIsDisabled)
{
	auto *instance = load("d.js", "var calls = 0; function eventGameLoaded() { calls++; for (;;) {} }");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	for (int i = 0; i < 5; ++i)
	{
		triggerEvent(TRIGGER_GAME_LOADED);
	}
	EXPECT_EQ(globals(instance)["calls"], 3);
	EXPECT_TRUE(log.contains("disabled: it ran past its budget 3 times"));
}

} // namespace

namespace
{
// A script that has filled its heap still gets its events: the engine converts their objects in room kept
// for it, and a conversion that fails all the same loses the event with a message instead of the game.
TEST_F(ScriptTest, AScriptAtItsMemoryLimitStillReceivesItsEvents)
{
	auto *instance = load("m.js", "var hog = [], seen = -1;\n"
	                              "function eventGameInit() { try { for (;;) hog.push('x'.repeat(1e6) + hog.length); }\n"
	                              "  catch (e) {} }\n"
	                              "function eventDroidIdle(d) { seen = d.id; }\n");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_GAME_INIT);
	DROID *unit = makeDroid(0);
	triggerEventDroidIdle(unit);
	EXPECT_EQ(globals(instance)["seen"], static_cast<int>(unit->id));
}

// Garbage held in cycles is collected both within one long call and across many calls: more of it passes
// through the script than its memory limit holds, and the script never runs out of memory.
TEST_F(ScriptTest, CyclicGarbageIsCollectedWithinACallAndBetweenCalls)
{
	auto *instance = load("g.js", "var made = 0, failed = '';\n"
	                              "function churn(n) { try { for (var i = 0; i < n; ++i, ++made) {\n"
	                              "  var a = { text: 'x'.repeat(1e6) + made }; a.self = a; } }\n"
	                              "  catch (e) { failed = String(e); } }\n"
	                              "function eventGameInit() { churn(400); }\n"
	                              "function eventGameLoaded() { churn(6); }\n");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_GAME_INIT);
	for (int i = 0; i < 70; ++i)
	{
		triggerEvent(TRIGGER_GAME_LOADED);
	}
	const nlohmann::json values = globals(instance);
	EXPECT_EQ(values["failed"], "");
	EXPECT_EQ(values["made"], 400 + 70 * 6);
}

// The level's first event sees the map as it is at the start: visibility is brought up to date first.
TEST_F(ScriptWorldTest, TheLevelStartSeesTheMapAsItIs)
{
	FEATURE &tree = featureStorage().emplace(generateSynchronisedObjectId(), &asFeatureStats[0]);
	tree.pos = {600, 600, 0};
	addFeatureToLists(&tree);
	selectedPlayer = 0;
	godMode = true; // player 0 sees everything once visibility is brought up to date
	auto *instance = load("v.js", "var seen = -1; function eventStartLevel() { seen = enumFeature(me).length; }");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_START_LEVEL);
	godMode = false;
	EXPECT_EQ(globals(instance)["seen"], 1);
}
} // namespace

namespace
{
// In a campaign `eval` can still compile an async function; freeing that script's runtime reports what it
// left alive instead of letting the engine abort the process.
TEST_F(ScriptTest, ACampaignScriptThatLeaksIsReportedAtTeardown)
{
	const LEVEL_TYPE before = game.type;
	game.type = LEVEL_TYPE::CAMPAIGN;
	auto *instance = load("leak.js", "var f = eval('(async function () {})'); var r = 0; try { f(); } catch (e) { r = 1; }");
	game.type = before;
	ASSERT_NE(instance, nullptr);
	shutdownScripts();
	EXPECT_TRUE(log.contains("QuickJS FreeRuntime leak: "));
}
} // namespace
