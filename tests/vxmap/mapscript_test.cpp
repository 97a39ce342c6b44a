// Map-generation scripts: the runner's limits, the script functions and their checks.
#include "lib/vxmap/mapscript.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

using namespace VxMapTest;

namespace
{

std::vector<char> scriptBuffer(const std::string &text)
{
	// runMapScript wants the terminating zero inside the buffer, so the text "1;" is passed as
	// three bytes.
	std::vector<char> buffer(text.begin(), text.end());
	buffer.push_back(0);
	return buffer;
}

struct Run
{
	// Null when the script was refused or ended in an uncaught error.
	std::shared_ptr<VxMap::Map> map;
	CaptureLogger logger;
};

std::unique_ptr<Run> run(const std::string &script, uint32_t seed = 1)
{
	// The logger sits in the heap object, so the address given to runMapScript stays valid for as
	// long as the caller keeps the Run.
	auto result = std::make_unique<Run>();
	result->map = VxMap::runMapScript(scriptBuffer(script), "s.js", seed, false, &result->logger);
	// Every path through the native functions, failed checks included, releases what it took.
	EXPECT_FALSE(result->logger.contains("QuickJS FreeRuntime leak")) << script;
	return result;
}

// The text passed to log() by the script, in order.
std::vector<std::string> logged(const Run &r)
{
	std::vector<std::string> out;
	for (const auto &line : r.logger.lines)
	{
		// Native functions log under their own names, so this leaves out messages from
		// runMap_setMapData and from the runner.
		if (line.function == "runMap_log")
		{
			// The prefix is 10 characters and the closing quote one more: for game.js: "5", 12
			// characters long, this takes substr(10, 1), which is 5.
			out.push_back(line.message.substr(10, line.message.size() - 11)); // strip game.js: "..."
		}
	}
	return out;
}

std::string readSource(const std::string &relative)
{
	// VX_TEST_SOURCE_DIR comes from the build. A file that cannot be opened gives an empty string
	// here, and the caller's checks on the result then fail.
	std::ifstream in(std::string(VX_TEST_SOURCE_DIR) + "/" + relative);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// A minimal valid call, with one object of the given kind built from `fields`.
std::string setMapDataWith(const std::string &kind, const std::string &fields)
{
	// The fields become the body of an object literal, and kind selects which of the three lists
	// receives it while the other two stay empty. The 2 x 2 tiles are valid, so a refusal can only
	// come from the object.
	std::string s = "var o = {" + fields + "};\n";
	s += "setMapData(2, 2, [0,0,0,0], [0,0,0,0], ";
	s += kind == "structure" ? "[o], " : "[], ";
	s += kind == "droid" ? "[o], " : "[], ";
	s += kind == "feature" ? "[o]);" : "[]);";
	return s;
}

} // namespace

TEST(VxMapScript, GeneratorIsDeterministicPerSeed)
{
	const std::string islands = readSource("tests/vxmap/data/islands.js");
	auto a = run(islands, 42);
	auto b = run(islands, 42);
	auto c = run(islands, 43);
	ASSERT_TRUE(a->map && b->map && c->map);
	// The pointers are dereferenced to compare contents. Two runs never share a map object, so
	// comparing the pointers would tell nothing.
	EXPECT_EQ(*a->map->mapData(), *b->map->mapData());
	EXPECT_EQ(*a->map->mapFeatures(), *b->map->mapFeatures());
	EXPECT_NE(*a->map->mapData(), *c->map->mapData());
	EXPECT_EQ(a->map->mapData()->width, 48u);
	EXPECT_EQ(a->map->mapStructures()->size(), 3u);
	EXPECT_EQ((*a->map->mapStructures())[1].player, 1);
	EXPECT_EQ((*a->map->mapStructures())[2].modules, 1);
	EXPECT_EQ(a->map->mapDroids()->size(), 2u);
	EXPECT_EQ(logged(*a), std::vector<std::string>{"islands 48x40"});
}

TEST(VxMapScript, GameRandFollowsMersenneTwister)
{
	// Each call takes one number from the generator, including those with an argument. An argument
	// of 0 means no limit, and -1 is converted to the unsigned value 4294967295.
	auto r = run("log([gameRand(), gameRand(), gameRand(6), gameRand(0), gameRand(-1)].join(','));", 7);
	ASSERT_TRUE(r->map);
	std::mt19937 rng(7);
	// The draws must stay in this order to match the script's calls from left to right; each
	// declarator is finished before the next begins.
	const uint32_t a = rng(), b = rng(), c = rng(), d = rng(), e = rng();
	std::ostringstream expected;
	// The last remainder differs from e only when e is 4294967295 itself, which gives 0.
	expected << a << ',' << b << ',' << (c % 6) << ',' << d << ',' << (e % 4294967295u);
	EXPECT_EQ(logged(*r), std::vector<std::string>{expected.str()});
}

TEST(VxMapScript, GlobalsAndIsolation)
{
	auto r = run(R"(
		XFLIP = 1;
		var names = [];
		for (var k in globalThis) { names.push(k); }
		log([XFLIP, YFLIP, ROTMASK, ROTSHIFT, TRIFLIP, preview, names.join('|'), typeof Date, typeof JSON,
		     typeof eval, typeof Proxy, typeof Map, typeof WeakSet, typeof gameRand.length].join(','));
		gameRand = 5;
		log(String(gameRand));
	)");
	ASSERT_TRUE(r->map);
	// XFLIP still reads 32768, so the assignment was ignored without an error. Only the script's
	// own names and k show up in the loop, which means the provided globals are not enumerable.
	// gameRand, in contrast, can be replaced, as the 5 shows.
	EXPECT_EQ(
	    logged(*r),
	    (std::vector<std::string>{
	        "32768,16384,12288,12,2048,false,names|k,undefined,undefined,undefined,undefined,function,function,number",
	        "5"}));
	// Finishing without a setMapData call is no failure: the map exists and has size 0.
	EXPECT_EQ(r->map->mapData()->width, 0u); // never called setMapData
}

TEST(VxMapScript, RunFailures)
{
	// For the endless array and the endless recursion only the common prefix is compared, because
	// the text after it depends on which engine limit is hit. The syntax error has a prefix of its
	// own, as it arises before anything runs.
	const struct
	{
		std::string script;
		const char *message;
	} cases[] = {
	    {"var x = ;", "Syntax / compilation error in s.js: SyntaxError"},
	    {"throw new Error('boom');", "Uncaught exception in s.js: Error: boom\n"},
	    {"var d = new Date();", "Uncaught exception in s.js: ReferenceError: 'Date' is not defined"},
	    {"JSON.stringify({});", "Uncaught exception in s.js: ReferenceError: 'JSON' is not defined"},
	    {"var a = []; while (true) { a.push(new Array(100000).fill(1)); }", "Uncaught exception in s.js"},
	    {"function f() { return f() + 1; } f();", "Uncaught exception in s.js"},
	    {"log();", "argc == 1 failed in runMap_log"},
	};
	for (const auto &c : cases)
	{
		auto r = run(c.script);
		EXPECT_FALSE(r->map) << c.script;
		EXPECT_TRUE(r->logger.contains(c.message)) << c.script;
	}
	CaptureLogger logger;
	// These two calls bypass run(), because scriptBuffer would add the very terminator whose
	// absence is tested.
	EXPECT_FALSE(VxMap::runMapScript(std::vector<char>{'1', ';'}, "s.js", 1, false, &logger));
	EXPECT_TRUE(logger.contains("fileBuffer must be null-terminated"));
	EXPECT_FALSE(VxMap::runMapScript(std::vector<char>{}, "s.js", 1, false, &logger));
	EXPECT_TRUE(logger.contains("fileBuffer is empty"));
}

TEST(VxMapScript, NoPathCompilesCodeAtRunTime)
{
	// The routes are the Function constructor, the same constructor reached through a function
	// object, its generator counterpart, and eval. Each would produce 7 if the text were compiled.
	for (const char *expression : {"Function('return 7')()", "(function() {}).constructor('return 7')()",
	                               "Object.getPrototypeOf(function*() {}).constructor('yield 7')().next().value",
	                               "globalThis.eval === undefined ? 'no eval' : eval('7')"})
	{
		// Errors are caught inside the script and their name is logged, so the map must exist in
		// every case and a logged 7 is the only sign that code was compiled.
		auto r = run(std::string("var v; try { v = ") + expression + "; } catch (e) { v = e.name; } log(String(v));");
		ASSERT_TRUE(r->map) << expression;
		const auto lines = logged(*r);
		ASSERT_EQ(lines.size(), 1u) << expression;
		EXPECT_NE(lines[0], "7") << expression;
	}
}

TEST(VxMapScript, NativeCopiesCountAgainstTheMemoryLimit)
{
	// 2000 features sharing one 64 KiB name: 128 MiB once copied out of the engine.
	auto r = run(R"(
		var name = 'x'.repeat(65536);
		var features = [];
		for (var i = 0; i < 2000; ++i) { features.push({name: name}); }
		setMapData(2, 2, [0,0,0,0], [0,0,0,0], [], [], features);
	)");
	// The engine holds the name once, but every feature copies it: 2000 * 65536 = 131072000 bytes,
	// more than the 104857600 used as the bound below.
	EXPECT_FALSE(r->map);
	EXPECT_TRUE(r->logger.contains("Uncaught exception in s.js: InternalError: out of memory"));

	// Calls that each fit but together do not: once the budget is spent every further call fails,
	// and what was stored stays within it.
	r = run(R"(
		var name = 'y'.repeat(65536);
		var features = [];
		for (var i = 0; i < 100; ++i) { features.push({name: name}); }
		var failed = 0;
		for (var k = 0; k < 30; ++k) {
			try { setMapData(2, 2, [0,0,0,0], [0,0,0,0], [], [], features); } catch (e) { ++failed; }
		}
		log(String(failed));
	)");
	ASSERT_TRUE(r->map);
	ASSERT_EQ(logged(*r).size(), 1u);
	// One call copies 100 * 65536 = 6553600 bytes, and 104857600 / 6553600 = 16. At most 16 of the
	// 30 calls can fit, so at least 14 fail; the check asks for 10 and leaves some room.
	EXPECT_GE(std::stoi(logged(*r)[0]), 10);
	// Features from successive calls add up in one list, so its length shows how much was stored
	// in total.
	EXPECT_LT(r->map->mapFeatures()->size() * 65536, size_t(104857600));
}

// CTest runs this on a clock ten times as fast where libfaketime is installed; the runner reads the same clock.
TEST(VxMapScript, EndlessScriptIsStopped)
{
	const auto start = std::chrono::steady_clock::now();
	auto r = run("for (;;) {}");
	const auto ran = std::chrono::steady_clock::now() - start;
	EXPECT_FALSE(r->map);
	EXPECT_TRUE(r->logger.contains("Uncaught exception in s.js: InternalError: interrupted"));
	// The lower bound matters as much as the stop itself: a runner that interrupts too early would
	// cut off slow but valid scripts.
	EXPECT_GE(ran, std::chrono::seconds(30)) << "the script was stopped before its 30 seconds";
}

TEST(VxMapScript, SetMapDataSizes)
{
	const struct
	{
		int w, h;
		const char *message; // null: accepted
	} cases[] = {
	    {256, 256, nullptr},
	    {257, 2, "Map width too large"},
	    {256, 257, "Map size out of bounds"},
	    {1, 100, "Map size out of bounds"},
	    {-1, 2, "Map size out of bounds"},
	};
	for (const auto &c : cases)
	{
		// A negative product becomes 0, because new Array(-2) would throw a RangeError in the
		// script before setMapData could refuse the size.
		const std::string n = std::to_string(c.w * c.h < 0 ? 0 : c.w * c.h);
		auto r = run("var t = new Array(" + n + ").fill(0); setMapData(" + std::to_string(c.w) + ", " +
		             std::to_string(c.h) + ", t, t, [], [], []);");
		if (c.message == nullptr)
		{
			ASSERT_TRUE(r->map);
			// The only accepted case is 256 x 256, hence the fixed 65536.
			EXPECT_EQ(r->map->mapData()->mMapTiles.size(), 65536u);
		}
		else
		{
			EXPECT_FALSE(r->map) << c.w << "x" << c.h;
			EXPECT_TRUE(r->logger.contains(c.message)) << c.w << "x" << c.h;
			// A failed check reports the native function it happened in, in addition to its own
			// message.
			EXPECT_TRUE(r->logger.contains("failed in runMap_setMapData at line")) << c.w << "x" << c.h;
		}
	}
}

TEST(VxMapScript, SetMapDataValues)
{
	auto r = run("setMapData(2, 2, [1, 2, 3, 65535], [0, 600, 510, 2], [], [], []);");
	ASSERT_TRUE(r->map);
	const auto &tiles = r->map->mapData()->mMapTiles;
	// A height above the limit is lowered to 510 and logged, and the map is kept. A texture above
	// 65535 is refused instead, as the first case below shows.
	EXPECT_EQ(tiles[1].height, 510);
	EXPECT_EQ(tiles[3].texture, 65535);
	EXPECT_TRUE(r->logger.contains("tile height (600) exceeds TILE_MAX_HEIGHT (510)"));

	const struct
	{
		std::string script;
		const char *message;
	} refused[] = {
	    {"setMapData(2, 2, [65536, 0, 0, 0], [0, 0, 0, 0], [], [], []);", "texture value exceeds uint16::max: 65536"},
	    {"setMapData(2, 2, [0, 0, 0], [0, 0, 0, 0], [], [], []);", "texture array length must equal"},
	    {"setMapData(2, 2, [0, 0, 0, 0], 5, [], [], []);", "height must be array"},
	    {"setMapData('2', 2, [0, 0, 0, 0], [0, 0, 0, 0], [], [], []);", "mapWidth must be number"},
	    {"setMapData(2, 2, [0, 0, 0, 0], [0, 0, 0, 0], [], []);", "Must have 7 parameters"},
	    {setMapDataWith("structure", "name: 'A', position: [1, 2, 3]"), "position array length must equal 2"},
	    {setMapDataWith("structure", "name: 'A', modules: 255"), "Invalid modules (255) for structure"},
	    {setMapDataWith("structure", "name: 'A', direction: -1"), "Invalid direction (-1) for structure"},
	    {setMapDataWith("droid", "name: 'A', player: 11"), "Invalid player (11) for droid"},
	    {setMapDataWith("structure", "name: 'A', player: -2"), "Invalid player (-2) for structure"},
	    {setMapDataWith("feature", "name: 'A', direction: 65536"), "Invalid direction (65536) for feature"},
	};
	for (const auto &c : refused)
	{
		auto rr = run(c.script);
		EXPECT_FALSE(rr->map) << c.script;
		EXPECT_TRUE(rr->logger.contains(c.message)) << c.script;
	}
}

TEST(VxMapScript, ObjectFieldsAndDefaults)
{
	auto r = run(R"(setMapData(2, 2, [0,0,0,0], [0,0,0,0],
		[{name: 'A', position: [5, 6], direction: 65535, modules: 254, player: 10}, {player: -1}],
		[{name: 'T', position: 'x', player: -1}],
		[{name: 'OilResource', position: [1, 1], player: 3}]);)");
	ASSERT_TRUE(r->map);
	const auto &s = *r->map->mapStructures();
	ASSERT_EQ(s.size(), 2u);
	EXPECT_EQ(s[0].position, (VxMap::WorldPos{5, 6}));
	EXPECT_EQ(s[0].direction, 65535);
	EXPECT_EQ(s[0].modules, 254);
	EXPECT_EQ(s[0].player, 10);
	// A missing name is not an error: JavaScript's undefined is turned into text and stored.
	EXPECT_EQ(s[1].name, "undefined");
	EXPECT_EQ(s[1].position, (VxMap::WorldPos{0, 0}));
	EXPECT_EQ(s[1].player, -1);
	EXPECT_FALSE(s[0].id.has_value());
	// A position that is not an array counts as absent and gives 0, 0. An array of the wrong
	// length is refused, as SetMapDataValues shows.
	EXPECT_EQ((*r->map->mapDroids())[0].position, (VxMap::WorldPos{0, 0}));
	// The player given for the feature is not taken over.
	EXPECT_FALSE((*r->map->mapFeatures())[0].player.has_value());
}

TEST(VxMapScript, CaughtErrorsKeepWhatWasStored)
{
	auto r = run(R"(
		try {
			setMapData(3, 2, [1,1,1,1,1,1], [2,2,2,2,2,2], [{name: 'ok'}, {name: 'bad', modules: 300}], [], []);
		} catch (e) { log(e.message); }
		setMapData(2, 2, [0,0,0,0], [0,0,0,0], [{name: 'second'}], [], []);
	)");
	ASSERT_TRUE(r->map);
	auto names = *r->map->mapStructures();
	// Objects are stored one by one and not rolled back, so "ok" survives the error raised by its
	// neighbour. The next call appends to the list, while the tiles and the size are replaced.
	ASSERT_EQ(names.size(), 2u);
	EXPECT_EQ(names[0].name, "ok");
	EXPECT_EQ(names[1].name, "second");
	EXPECT_EQ(r->map->mapData()->width, 2u);
	ASSERT_EQ(logged(*r).size(), 1u);
	// The message quotes the failed condition as written in the source, so rewording that check in
	// runMap_setMapData also changes this text.
	EXPECT_NE(logged(*r)[0].find("modules < static_cast<uint32_t>(std::numeric_limits<uint8_t>::max()) failed in "
	                             "runMap_setMapData at line"),
	          std::string::npos);
}

TEST(VxMapScript, ReentrantSetMapDataFromAGetterIsSafe)
{
	// A getter that shrinks the map while the outer call is still writing tiles.
	auto r = run(R"(
		var t = new Array(65536).fill(0);
		var h = new Array(65536).fill(0);
		Object.defineProperty(h, 5, {get: function() { setMapData(2, 2, [0,0,0,0], [0,0,0,0], [], [], []); return 1; }});
		setMapData(256, 256, t, h, [], [], []);
	)");
	// The getter runs when height 5 is read. By then the inner call has cut the map to 4 tiles, so
	// index 5 no longer exists, yet the script still ends normally and a map is returned.
	ASSERT_TRUE(r->map);
	EXPECT_EQ(r->map->mapData()->width, 2u);            // the inner call's size stands
	EXPECT_EQ(r->map->mapData()->mMapTiles.size(), 4u); // and the outer call wrote nothing past it
}
