// generateFractalValueNoise: layers, random draws, rigged regions, ordering and argument checks.
#include "lib/vxmap/mapscript.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

#include <random>

using namespace VxMapTest;

namespace
{

// Runs a script and returns what it logged, or the error lines when the run failed.
std::vector<std::string> runLogged(const std::string &script, uint32_t seed = 3)
{
	CaptureLogger logger;
	std::vector<char> buffer(script.begin(), script.end());
	buffer.push_back(0);
	auto map = VxMap::runMapScript(buffer, "n.js", seed, false, &logger);
	// Every path through the native functions, failed checks included, releases what it took.
	EXPECT_FALSE(logger.contains("QuickJS FreeRuntime leak")) << script;
	std::vector<std::string> out;
	for (const auto &line : logger.lines)
	{
		if (line.function == "runMap_log")
		{
			out.push_back(line.message.substr(10, line.message.size() - 11));
		}
		else if (!map && line.level == VxMap::LoggingProtocol::LogLevel::Error)
		{
			out.push_back("error: " + line.message);
		}
	}
	return out;
}

bool anyContains(const std::vector<std::string> &lines, const std::string &text)
{
	for (const auto &l : lines)
	{
		if (l.find(text) != std::string::npos)
		{
			return true;
		}
	}
	return false;
}

} // namespace

TEST(VxMapNoise, DrawCountsAndTrivialFields)
{
	// One layer of cell size 1 adds nothing but draws the 2 x 2 lattice.
	auto lines = runLogged("log(generateFractalValueNoise(1, 1, 10, 10, 2).join(',')); log(gameRand());", 3);
	std::mt19937 rng(3);
	rng.discard(4);
	EXPECT_EQ(lines, (std::vector<std::string>{"0", std::to_string(rng())}));

	// No layer runs: zeros and no draws.
	lines = runLogged("log(generateFractalValueNoise(4, 3, 1, 1, 8).join(',')); log(gameRand());", 3);
	std::mt19937 fresh(3);
	EXPECT_EQ(lines, (std::vector<std::string>{"0,0,0,0,0,0,0,0,0,0,0,0", std::to_string(fresh())}));

	// A region over the whole map that always answers 0 draws nothing either.
	lines = runLogged(
	    R"(var r = generateFractalValueNoise(9, 9, 100, 5, 8, 0, [[0, 0, 255, 255, function() { return 0; }]]);
		log(Math.max.apply(null, r)); log(gameRand());)",
	    3);
	EXPECT_EQ(lines, (std::vector<std::string>{"0", std::to_string(std::mt19937(3)())}));
}

TEST(VxMapNoise, LayerSizesAndRanges)
{
	auto lines = runLogged(R"(var seen = {};
		var order = [];
		generateFractalValueNoise(64, 64, 100, 5, 64, 0, [[0, 0, 1000, 1000, function(x, y, layer, range) {
			if (!(layer in seen)) { seen[layer] = range; order.push(layer + ':' + range + ':' + (this === globalThis)); }
			return range - 1;
		}]]);
		log(order.join(' '));)");
	EXPECT_EQ(lines, std::vector<std::string>{"0:50:true 1:25:true 2:12:true 3:6:true 4:3:true 5:1:true"});
}

TEST(VxMapNoise, BilinearInterpolationOfOneLayer)
{
	// Crispness 10 keeps the range; scale 4 gives a layer of cell size 2, then one of size 1 that adds nothing.
	// Lattice values come from a callback, so the result is exactly ((N-1)^2 a + ...) / N^2 per position.
	auto lines = runLogged(R"(var v = {'0,0': 4, '2,0': 8, '0,2': 0, '2,2': 9};
		log(generateFractalValueNoise(2, 2, 10, 10, 4, 0, [[0, 0, 2, 2, function(x, y) { return v[x + ',' + y] || 0; }]]).join(','));)");
	// N = 2: positions (0,0) (0,1) (1,0) (1,1) in column order; a=4 b=8 c=0 d=9.
	// (0,0): 1*4/4 = 1; (0,1): (4 + 1*(0-4))/4 = 0; (1,0): (4 + (8-4))/4 = 2; (1,1): (4 + 4 - 4 + (4+9-8-0))/4 = 2
	EXPECT_EQ(lines, std::vector<std::string>{"1,0,2,2"});
}

TEST(VxMapNoise, OrderingAndNormalisation)
{
	auto lines = runLogged(R"(var a = generateFractalValueNoise(3, 2, 1000, 8, 2, 0, [], false);
		log(a.join(','));)",
	                       9);
	auto rowMajor = runLogged(R"(var a = generateFractalValueNoise(3, 2, 1000, 8, 2, 0, [], true);
		log(a.join(','));)",
	                          9);
	ASSERT_EQ(lines.size(), 1u);
	ASSERT_EQ(rowMajor.size(), 1u);
	// Column order x*2+y against row order y*3+x of the same six values.
	std::vector<std::string> col, row;
	std::stringstream a(lines[0]), b(rowMajor[0]);
	for (std::string v; std::getline(a, v, ',');)
	{
		col.push_back(v);
	}
	for (std::string v; std::getline(b, v, ',');)
	{
		row.push_back(v);
	}
	ASSERT_EQ(col.size(), 6u);
	for (int x = 0; x < 3; ++x)
	{
		for (int y = 0; y < 2; ++y)
		{
			EXPECT_EQ(col[x * 2 + y], row[y * 3 + x]);
		}
	}

	auto normalised = runLogged(R"(var a = generateFractalValueNoise(40, 30, 1000, 7, 16, 255);
		log(Math.min.apply(null, a) + ',' + Math.max.apply(null, a));
		var flat = generateFractalValueNoise(5, 5, 1, 1, 4, 100);
		log(Math.max.apply(null, flat));)");
	EXPECT_EQ(normalised, (std::vector<std::string>{"0,255", "0"}));
}

TEST(VxMapNoise, PartialEdgeCellsStayInsideTheLattice)
{
	auto lines = runLogged("log(generateFractalValueNoise(7, 4, 1000, 10, 8).length);"
	                       "log(generateFractalValueNoise(255, 255, 100000, 9, 256).length);"
	                       "log(generateFractalValueNoise(3, 256, 5000, 9, 1).length);");
	EXPECT_EQ(lines, (std::vector<std::string>{"28", "65025", "768"}));
}

TEST(VxMapNoise, ArgumentChecks)
{
	const std::pair<const char *, const char *> cases[] = {
	    {"generateFractalValueNoise(1, 1, 1, 1)", "Must have 5 to 8 parameters"},
	    {"generateFractalValueNoise('1', 1, 1, 1, 1)", "width must be number"},
	    {"generateFractalValueNoise(1, 1, 0, 1, 1)", "range must be > 0"},
	    {"generateFractalValueNoise(-1, 1, 1, 1, 1)", "width must be <= 256"},
	    {"generateFractalValueNoise(256, 256, 10, 10, 2)", "Requested data too large to fit into Array"},
	    {"generateFractalValueNoise(2, 2, 10, 10, 2, -1)", "normalizeToRange must be positive or zero"},
	    {"generateFractalValueNoise(2, 2, 10, 10, 2, 0, 5)", "VX_QJS_IsArray(ctx, jsVal_riggedRegions)"},
	    {"generateFractalValueNoise(2, 2, 10, 10, 2, 0, [[0, 0, 1]])",
	     "riggedRegion[0] length must be 5; actual length 3"},
	    {"generateFractalValueNoise(2, 2, 10, 10, 2, 0, [[0, 0, 1, 1, 5]])", "riggedRegion[0][4] must be function"},
	    {"generateFractalValueNoise(2, 2, 10, 10, 2, 0, [[0, 0, 9, 9, function(x, y, l, r) { return r; }]])",
	     "riggedRegion callback must return non-negative number within range"},
	    {"generateFractalValueNoise(2, 2, 10, 10, 2, 0, [[0, 0, 9, 9, function() { return -1; }]])",
	     "riggedRegion callback must return non-negative number within range"},
	    {"generateFractalValueNoise(2, 2, 10, 10, 2, 0, [[0, 0, 9, 9, function() { throw 1; }]])",
	     "riggedRegion callback must return number"},
	    {"generateFractalValueNoise(2, 2, 10, 10, 2, 0, [], 1)", "rowMajorOrder must be bool"},
	};
	for (const auto &[call, message] : cases)
	{
		auto lines = runLogged(std::string(call) + ";");
		EXPECT_TRUE(anyContains(lines, message)) << call;
		EXPECT_TRUE(anyContains(lines, "Uncaught exception in n.js: ReferenceError")) << call;
	}
	EXPECT_EQ(runLogged("log(generateFractalValueNoise(256, 255, 10, 10, 2).length);"),
	          std::vector<std::string>{"65280"});
}
