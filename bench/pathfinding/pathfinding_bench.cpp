// Times the game's route search on grid maps in the Moving AI format beside a tuned A* (binary heap, octile
// estimate, ties toward the larger cost so far, per-query generation stamps, the same neighbour rule), counts the
// tiles each expands, checks every leg of the game's routes with an exact tile walk and measures each route from
// the request's origin against the optimal costs of the scenario files. The expansion ratio is split in two: the
// tuned search with the game's straight-line estimate against the octile one (what the weaker estimate costs), and
// the game against that search (what the smoothed step costs, with the game's order among equal keys).
// Each map's times are the best of a few passes (the routes and counts are the same in every pass), so that a busy
// machine disturbs them less; the search passes only when it is no slower than the tuned A* on every map.
// Usage: pathfinding <folder with maps/ and scen/> [passes, default 3]. Exits non-zero when a goal is missed and
// names the maps that missed it.
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "map/astar.h"
#include "map/mapgrid.h"
#include "map/pathfinding.h"
#include "tests/src/map/tilewalk.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct GridMap
{
	int width = 0, height = 0;
	std::vector<uint8_t> blocked; // row-major
};

struct Scenario
{
	int sx, sy, gx, gy;
	uint64_t optimum;
};

bool readMap(const std::filesystem::path &path, GridMap &map)
{
	std::ifstream in(path);
	std::string word;
	while (in >> word && word != "map")
	{
		if (word == "height")
		{
			in >> map.height;
		}
		else if (word == "width")
		{
			in >> map.width;
		}
	}
	if (map.width <= 0 || map.height <= 0 || map.width > 256 || map.height > 256)
	{
		return false;
	}
	map.blocked.assign(size_t(map.width) * size_t(map.height), 1);
	std::string line;
	for (int y = 0; y < map.height && in >> line; ++y)
	{
		for (int x = 0; x < map.width && x < int(line.size()); ++x)
		{
			const char c = line[size_t(x)];
			map.blocked[size_t(x) + size_t(y) * size_t(map.width)] = !(c == '.' || c == 'G' || c == 'S');
		}
	}
	return true;
}

std::vector<Scenario> readScenarios(const std::filesystem::path &path)
{
	std::vector<Scenario> out;
	std::ifstream in(path);
	std::string line;
	std::getline(in, line); // version
	while (std::getline(in, line))
	{
		std::istringstream row(line);
		int bucket, w, h;
		std::string name;
		Scenario s{};
		if (row >> bucket >> name >> w >> h >> s.sx >> s.sy >> s.gx >> s.gy >> s.optimum)
		{
			out.push_back(s);
		}
	}
	return out;
}

// The map in the running tile grid, one blocked tile more on every side (the game's edge rule blocks the
// outer ring): tile (x + 1, y + 1) is map cell (x, y).
constexpr uint16_t CLIFF_TILE = 1;
void loadIntoGrid(const GridMap &map)
{
	tileTerrainTypes[CLIFF_TILE] = TER_CLIFFFACE;
	mapGridCreate(map.width + 2, map.height + 2);
	for (int y = 0; y < map.height + 2; ++y)
	{
		for (int x = 0; x < map.width + 2; ++x)
		{
			const bool inside = x >= 1 && y >= 1 && x <= map.width && y <= map.height;
			const bool blocked = !inside || map.blocked[size_t(x - 1) + size_t(y - 1) * size_t(map.width)];
			mapTile(x, y)->texture = blocked ? CLIFF_TILE : 0;
		}
	}
	mapGridFinish();
}

// Tuned A*: binary heap ordered by estimate, then the larger cost so far; the arrays are set up once per map and a
// generation stamp tells this query's records from older ones.
class TunedAStar
{
public:
	// hypotenuse: the game's own estimate (the straight-line distance) in place of the octile one, to tell how
	// many of the game's extra expansions its estimate costs and how many its smoothed step costs.
	explicit TunedAStar(const GridMap &map, bool hypotenuse = false)
	    : map(map), g(map.blocked.size(), 0), seen(map.blocked.size(), 0), closed(map.blocked.size(), 0),
	      hypotenuse(hypotenuse)
	{
	}

	// Cost of the best route in the 140/198 scale, or UINT64_MAX.
	uint64_t search(int sx, int sy, int gx, int gy)
	{
		++generation;
		expansions = 0;
		heap.clear();
		const uint32_t start = index(sx, sy), goal = index(gx, gy);
		g[start] = 0;
		seen[start] = generation;
		push(0, heuristic(sx, sy, gx, gy), start);
		static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
		while (!heap.empty())
		{
			std::pop_heap(heap.begin(), heap.end(), std::greater<uint64_t>());
			const uint32_t cur = uint32_t(heap.back() & 0xFFFF);
			heap.pop_back();
			if (closed[cur] == generation)
			{
				continue;
			}
			if (cur == goal)
			{
				return g[cur];
			}
			closed[cur] = generation;
			++expansions;
			const int x = int(cur % uint32_t(map.width)), y = int(cur / uint32_t(map.width));
			for (const auto &d : dirs)
			{
				const int nx = x + d[0], ny = y + d[1];
				if (!passable(nx, ny) || (d[0] && d[1] && (!passable(x + d[0], y) || !passable(x, y + d[1]))))
				{
					continue;
				}
				const uint32_t next = index(nx, ny);
				const uint32_t cost = g[cur] + ((d[0] && d[1]) ? 198 : 140);
				if (seen[next] != generation || cost < g[next])
				{
					seen[next] = generation;
					g[next] = cost;
					push(cost, heuristic(nx, ny, gx, gy), next);
				}
			}
		}
		return UINT64_MAX;
	}
	uint64_t expansions = 0;

private:
	// Key: estimate (cost + h), then h (a smaller h is a larger cost at the same estimate), then the tile.
	void push(uint32_t cost, uint32_t h, uint32_t tile)
	{
		heap.push_back(uint64_t(cost + h) << 32 | uint64_t(h) << 16 | tile);
		std::push_heap(heap.begin(), heap.end(), std::greater<uint64_t>());
	}
	uint32_t index(int x, int y) const { return uint32_t(x) + uint32_t(y) * uint32_t(map.width); }
	bool passable(int x, int y) const
	{
		return x >= 0 && y >= 0 && x < map.width && y < map.height && !map.blocked[index(x, y)];
	}
	uint32_t heuristic(int x, int y, int gx, int gy) const
	{
		if (hypotenuse)
		{
			return fpathEstimate(x - gx, y - gy);
		}
		const uint32_t dx = uint32_t(std::abs(x - gx)), dy = uint32_t(std::abs(y - gy));
		return 140 * std::max(dx, dy) + 58 * std::min(dx, dy);
	}

	const GridMap &map;
	std::vector<uint32_t> g, seen, closed;
	std::vector<uint64_t> heap;
	uint32_t generation = 0;
	bool hypotenuse;
};

Vector2i tileCentre(int mapX, int mapY)
{
	return {world_coord(mapX + 1) + TILE_UNITS / 2, world_coord(mapY + 1) + TILE_UNITS / 2};
}

// Length of a route from the origin through every point, in the 140-per-tile scale.
double pathLength(Vector2i origin, const std::vector<Vector2i> &path)
{
	double len = 0;
	Vector2i from = origin;
	for (const Vector2i &p : path)
	{
		len += std::hypot(double(p.x - from.x), double(p.y - from.y));
		from = p;
	}
	return len * 140.0 / TILE_UNITS;
}

// Legs of a route, from the origin on, that touch a blocked tile or cut a corner.
size_t badLegs(const PathBlockingMap &blocking, Vector2i origin, const std::vector<Vector2i> &path)
{
	size_t bad = 0;
	Vector2i from = origin;
	for (const Vector2i &p : path)
	{
		bad += !tilewalk::segmentClear(from.x, from.y, p.x, p.y,
		                               [&blocking](int32_t x, int32_t y) { return blocking.isBlocked(x, y); });
		from = p;
	}
	return bad;
}

struct Figures
{
	size_t scenarios = 0, solved = 0, longer = 0, tunedSolved = 0, badLegs = 0;
	double worstExcess = -1e9; // percent over the optimum (below 0: every route is shorter)
	double gameSeconds = 0, tunedSeconds = 0;
	uint64_t gameExpansions = 0, tunedExpansions = 0, hypotenuseExpansions = 0;
	// Every point of every route the game returned: the same number before and after a change to the search
	// shows the routes unchanged.
	uint64_t routeSum = 1469598103934665603ull;

	void mix(int32_t v) { routeSum = (routeSum ^ uint32_t(v)) * 1099511628211ull; }

	void add(const Figures &o)
	{
		scenarios += o.scenarios;
		solved += o.solved;
		longer += o.longer;
		tunedSolved += o.tunedSolved;
		badLegs += o.badLegs;
		worstExcess = std::max(worstExcess, o.worstExcess);
		gameSeconds += o.gameSeconds;
		tunedSeconds += o.tunedSeconds;
		gameExpansions += o.gameExpansions;
		tunedExpansions += o.tunedExpansions;
		hypotenuseExpansions += o.hypotenuseExpansions;
		mix(int32_t(o.routeSum));
		mix(int32_t(o.routeSum >> 32));
	}
	void print(const char *name) const
	{
		const double n = double(std::max<size_t>(scenarios, 1));
		const double game = gameSeconds / n * 1e6, tuned = tunedSeconds / n * 1e6;
		const auto ratio = [](uint64_t a, uint64_t b) { return b ? double(a) / double(b) : 0.0; };
		printf("%-26s solved %3zu/%3zu  bad legs %zu  longer %3zu  worst %+.3f%%  game %7.1f us %7.0f exp  "
		       "tuned %7.1f us %7.0f exp  time ratio %.2f  expansion ratio %.2f = estimate %.2f x smoothing %.2f\n",
		       name, solved, scenarios, badLegs, longer, worstExcess, game, double(gameExpansions) / n, tuned,
		       double(tunedExpansions) / n, tuned > 0 ? game / tuned : 0.0, ratio(gameExpansions, tunedExpansions),
		       ratio(hypotenuseExpansions, tunedExpansions), ratio(gameExpansions, hypotenuseExpansions));
	}
};

Figures runMap(const GridMap &map, const std::vector<Scenario> &scenarios)
{
	Figures f;
	loadIntoGrid(map);
	PathBlockKey key;
	key.propulsion = PROPULSION_TYPE_WHEELED;
	key.moveType = FMT_BLOCK;
	std::unique_ptr<FPathExecuteContext> context = fpathNewExecuteContext();
	TunedAStar tuned(map), hypotenuse(map, true);
	for (const Scenario &s : scenarios)
	{
		// Each request in its own tick, as most are in a game: a fresh blocking map, built on the main thread
		// and not timed.
		gameTime += 100;
		key.gameTime = gameTime;
		std::shared_ptr<const PathBlockingMap> blocking = fpathBuildBlockingMap(key);
		++f.scenarios;
		PATHREQUEST request;
		request.origin = tileCentre(s.sx, s.sy);
		request.destination = tileCentre(s.gx, s.gy);
		request.blockingMap = blocking;
		request.moveType = FMT_BLOCK;
		MOVE_CONTROL move;
		const uint64_t expandedBefore = fpathExpansionCount();
		auto t0 = Clock::now();
		const AStarResult result = fpathAStarRoute(*context, move, request);
		auto t1 = Clock::now();
		const uint64_t best = tuned.search(s.sx, s.sy, s.gx, s.gy);
		auto t2 = Clock::now();
		f.gameExpansions += fpathExpansionCount() - expandedBefore;
		f.tunedExpansions += tuned.expansions;
		f.gameSeconds += std::chrono::duration<double>(t1 - t0).count();
		f.tunedSeconds += std::chrono::duration<double>(t2 - t1).count();
		// Untimed: only its expansions count.
		const uint64_t viaHypotenuse = hypotenuse.search(s.sx, s.sy, s.gx, s.gy);
		f.hypotenuseExpansions += hypotenuse.expansions;
		f.tunedSolved += best == s.optimum && viaHypotenuse == s.optimum;
		f.mix(result);
		for (const Vector2i &p : move.asPath)
		{
			f.mix(p.x);
			f.mix(p.y);
		}
		if (result != ASR_OK || move.asPath.empty() || !(move.asPath.back() == request.destination))
		{
			continue;
		}
		++f.solved;
		f.badLegs += badLegs(*blocking, request.origin, move.asPath);
		const double length = pathLength(request.origin, move.asPath);
		const double excess = (length - double(s.optimum)) * 100.0 / double(std::max<uint64_t>(s.optimum, 1));
		f.longer += length > double(s.optimum) + 0.5;
		f.worstExcess = std::max(f.worstExcess, excess);
	}
	return f;
}

// 1,000 requests through the path service, queued in one tick and collected in the next.
double timeService(size_t workers)
{
	fpathStartWorkers(workers);
	gameTime += 100;
	std::vector<MOVE_CONTROL> moves(1000);
	uint32_t seed = 12345;
	auto next = [&seed](int limit)
	{
		seed = seed * 1103515245u + 12345u;
		return int((seed >> 8) % uint32_t(limit));
	};
	// Units in groups: 100 destinations, ten units each, from scattered origins.
	auto openTile = [&]()
	{
		for (;;)
		{
			const int32_t x = 1 + next(mapWidth - 2), y = 1 + next(mapHeight - 2);
			if (!fpathIsTileBlocking(x, y, PROPULSION_TYPE_WHEELED))
			{
				return Vector3i{world_coord(x) + 64, world_coord(y) + 64, 0};
			}
		}
	};
	std::vector<Vector3i> targets;
	while (targets.size() < 100)
	{
		targets.push_back(openTile());
	}
	std::vector<std::pair<Vector2i, Vector2i>> legs;
	for (size_t attempts = 0; legs.size() < moves.size(); ++attempts)
	{
		// A target on a small island gives way to the next one.
		const Vector3i a = openTile(), b = targets[(legs.size() / 10 + attempts / 1000) % targets.size()];
		if (!(a == b) && fpathCheck(a, b, PROPULSION_TYPE_WHEELED))
		{
			legs.push_back({{a.x, a.y}, {b.x, b.y}});
			attempts = 0;
		}
	}
	auto t0 = Clock::now();
	size_t ok = 0;
	for (int pass = 0; pass < 2; ++pass)
	{
		for (size_t i = 0; i < moves.size(); ++i)
		{
			const auto &[a, b] = legs[i];
			const FPathResult r = fpathRoute(&moves[i], uint32_t(i + 1), a.x, a.y, b.x, b.y, PROPULSION_TYPE_WHEELED,
			                                 DROID_WEAPON, FMT_BLOCK, 0, true, {{0, 0}, {-1, -1}});
			if (pass == 0)
			{
				moves[i].Status = MOVEWAITROUTE;
			}
			else
			{
				ok += r == FPR_OK;
			}
		}
	}
	auto t1 = Clock::now();
	fpathStopThreads();
	if (ok != moves.size())
	{
		printf("service: only %zu of %zu routes found\n", ok, moves.size());
	}
	return std::chrono::duration<double>(t1 - t0).count();
}
} // namespace

int main(int argc, char **argv)
{
	const int passes = argc >= 3 ? std::atoi(argv[2]) : 3;
	if (argc < 2 || argc > 3 || passes < 1)
	{
		fprintf(stderr, "usage: %s <pathfinding benchmark folder> [passes]\n", argv[0]);
		return 2;
	}
	trigInitialise();
	const std::filesystem::path folder = argv[1];
	std::vector<std::filesystem::path> maps;
	std::error_code ec;
	for (const auto &entry : std::filesystem::directory_iterator(folder / "maps", ec))
	{
		if (entry.path().extension() == ".map")
		{
			maps.push_back(entry.path());
		}
	}
	if (ec || maps.empty())
	{
		fprintf(stderr, "no maps in %s\n", (folder / "maps").c_str());
		return 2;
	}
	std::sort(maps.begin(), maps.end());
	Figures total;
	GridMap largest;
	std::vector<std::string> slower; // maps where the game's search took longer than the tuned one
	for (const auto &path : maps)
	{
		GridMap map;
		const auto scenarios = readScenarios(folder / "scen" / (path.filename().string() + ".int.scen"));
		if (!readMap(path, map) || scenarios.empty())
		{
			fprintf(stderr, "cannot read %s or its scenarios\n", path.c_str());
			return 2;
		}
		Figures f = runMap(map, scenarios);
		for (int pass = 1; pass < passes; ++pass)
		{
			const Figures again = runMap(map, scenarios);
			f.gameSeconds = std::min(f.gameSeconds, again.gameSeconds);
			f.tunedSeconds = std::min(f.tunedSeconds, again.tunedSeconds);
		}
		f.print(path.stem().c_str());
		total.add(f);
		if (f.gameSeconds > f.tunedSeconds)
		{
			char ratio[32];
			snprintf(ratio, sizeof ratio, " (%.2fx)", f.gameSeconds / f.tunedSeconds);
			slower.push_back(path.stem().string() + ratio);
		}
		if (map.width * map.height > largest.width * largest.height)
		{
			largest = map;
		}
	}
	total.print("total");
	printf("routes checksum %016llx\n", static_cast<unsigned long long>(total.routeSum));

	loadIntoGrid(largest);
	for (size_t workers : {size_t(1), size_t(2), size_t(4)})
	{
		const double seconds = timeService(workers);
		printf("service %zu worker%s: 1000 requests on %dx%d in %.1f ms (%.1f us per request)\n", workers,
		       workers == 1 ? "" : "s", largest.width, largest.height, seconds * 1e3, seconds * 1e3);
	}
	mapGridCreate(0, 0);

	bool ok = true;
	if (total.solved != total.scenarios)
	{
		printf("goal missed: %zu scenarios unsolved\n", total.scenarios - total.solved);
		ok = false;
	}
	if (total.badLegs != 0)
	{
		printf("goal missed: %zu route legs touch a blocked tile or cut a corner\n", total.badLegs);
		ok = false;
	}
	if (!slower.empty())
	{
		std::string names;
		for (const std::string &name : slower)
		{
			names += (names.empty() ? "" : ", ") + name;
		}
		printf("goal missed: slower than the tuned A* on %zu of %zu maps: %s\n", slower.size(), maps.size(),
		       names.c_str());
		ok = false;
	}
	if (total.tunedSolved != total.scenarios)
	{
		printf("yardstick: both tuned A* searches matched the optimum in %zu of %zu scenarios\n", total.tunedSolved,
		       total.scenarios);
		ok = false;
	}
	return ok ? 0 : 1;
}
