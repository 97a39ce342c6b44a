// The point index against a plain search, formations, and the tile ray cast.
#include "map_fixture.h"

#include "map/formation.h"
#include "map/pointtree.h"
#include "map/raycast.h"
#include "objects/droid.h"
#include "scene/terrainpitch.h"
#include "tests/framework/log_capture.h"

#include <algorithm>
#include <random>

// Points spread over a map are found through cells; with two at the far corners of the key space, by walking keys.
TEST(PointTree, MatchesAPlainSearchInStoredOrder)
{
	for (const bool farCorners : {false, true})
	{
		SCOPED_TRACE(farCorners ? "far corners" : "one map");
		std::mt19937 rng(20261216); // fixed seed
		std::uniform_int_distribution<int32_t> coord(-300, 3000);
		struct P
		{
			int32_t x, y;
		};
		std::vector<P> pts(500);
		pts.reserve(502); // the tree holds pointers into it
		PointTree tree;
		for (P &p : pts)
		{
			p = {coord(rng), coord(rng)};
			if (&p - pts.data() < 100) // on the first or last row and column of a cell (512 a side)
			{
				p.x = (p.x & ~511) | (p.x & 1 ? 511 : 0);
				p.y = (p.y & ~511) | (p.y & 1 ? 511 : 0);
			}
			tree.insert(&p, p.x, p.y);
		}
		for (size_t i = 0; i < 40; ++i)
		{
			tree.insert(&pts[i], pts[i].x, pts[i].y); // a second entry at the same place comes after the first
		}
		if (farCorners)
		{
			pts.push_back({INT32_MIN, INT32_MAX});
			pts.push_back({INT32_MAX, INT32_MIN});
			tree.insert(&pts[500], pts[500].x, pts[500].y);
			tree.insert(&pts[501], pts[501].x, pts[501].y);
		}
		tree.sort();
		// Results come in the order the points are stored, which the whole space lists.
		const std::vector<void *> stored = tree.query(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
		ASSERT_EQ(stored.size(), pts.size() + 40);
		PointTree::Filter filter(tree.size() + 1, 0);
		std::vector<void *> excluded;
		for (int q = 0; q < 300; ++q)
		{
			int32_t x0 = coord(rng), y0 = coord(rng), x1 = x0 + coord(rng) / 4, y1 = y0 + coord(rng) / 4;
			if (q % 50 == 0)
			{
				x0 = INT32_MIN, x1 = INT32_MAX;
			}
			else if (q % 10 == 0)
			{
				// Whole cells, or one row or column short at either end: borders on the cells' edges.
				const int32_t in = q / 10 % 4;
				x0 = (x0 & ~511) + (in == 1), y0 = (y0 & ~511) + (in == 2);
				x1 = (x0 | 511) + 512 - (in == 3), y1 = (y0 | 511) - (in == 0);
			}
			std::vector<void *> want;
			for (void *data : stored)
			{
				const P &p = *static_cast<P *>(data);
				if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1)
				{
					want.push_back(data);
				}
			}
			ASSERT_EQ(tree.query(x0, y0, x1, y1), want) << x0 << "," << y0 << " " << x1 << "," << y1;

			// A radius query with a filter skips what earlier queries excluded; every third result is excluded
			// next (an entry's second place is a result of its own).
			const int32_t cx = x0 / 2 + x1 / 2, cy = y0 / 2 + y1 / 2;
			const uint32_t radius =
			    uint32_t(std::max<int64_t>(std::min<int64_t>(int64_t(x1) - x0, int64_t(y1) - y0) / 2, 0));
			if (q % 50 != 0)
			{
				// Visiting hands over every point of the plain radius query, in its order.
				std::vector<void *> visited, whole;
				tree.visit(cx, cy, radius,
				           [&](void *data, const PointTree::Position &at)
				           {
					           // Each point comes with where it is, which is where it was put until it moves.
					           const P &p = *static_cast<P *>(data);
					           EXPECT_TRUE(at.x == p.x && at.y == p.y);
					           visited.push_back(data);
				           });
				for (void *data : stored)
				{
					const P &p = *static_cast<P *>(data);
					if (std::abs(int64_t(p.x) - cx) <= radius && std::abs(int64_t(p.y) - cy) <= radius)
					{
						whole.push_back(data);
					}
				}
				ASSERT_EQ(visited, whole) << cx << "," << cy << " r " << radius;

				std::vector<void *> square;
				std::vector<size_t> places;
				for (size_t i = 0; i < stored.size(); ++i)
				{
					const P &p = *static_cast<P *>(stored[i]);
					if (std::abs(int64_t(p.x) - cx) <= radius && std::abs(int64_t(p.y) - cy) <= radius &&
					    std::find(excluded.begin(), excluded.end(), reinterpret_cast<void *>(i)) == excluded.end())
					{
						square.push_back(stored[i]);
						places.push_back(i);
					}
				}
				const std::vector<void *> got = tree.query(filter, cx, cy, radius);
				ASSERT_EQ(got, square) << cx << "," << cy << " r " << radius;
				ASSERT_EQ(tree.lastFilteredQueryIndices(), std::vector<uint32_t>(places.begin(), places.end()));
				for (size_t i = 0; i < got.size(); i += 3)
				{
					filter[tree.lastFilteredQueryIndices()[i]] = 1;
					excluded.push_back(reinterpret_cast<void *>(places[i]));
				}
			}
		}
	}
}

TEST(PointTree, BordersNegativesAndEqualPoints)
{
	int a, b, c, d;
	PointTree tree;
	const uint32_t numbers[] = {tree.insert(&a, 10, 10), tree.insert(&b, -5, -5), tree.insert(&c, 10, 10),
	                            tree.insert(&d, 20, 10)};
	tree.sort();
	// Each insertion number leads to its own point, equal points too; a number never given leads nowhere.
	const void *const data[] = {&a, &b, &c, &d};
	for (size_t i = 0; i < 4; ++i)
	{
		EXPECT_TRUE(tree.holds(tree.sortedIndex(numbers[i]), data[i])) << i;
	}
	EXPECT_FALSE(tree.holds(tree.sortedIndex(4), &a));
	EXPECT_EQ(tree.query(10, 10, 20, 10), (PointTree::ResultVector{&a, &c, &d})); // borders included, order kept
	EXPECT_EQ(tree.query(-5, -5, 0u), (PointTree::ResultVector{&b}));
	EXPECT_EQ(tree.query(10, 10, 0u), (PointTree::ResultVector{&a, &c}));

	// An excluded point stays out of later filtered queries; another filter still sees it.
	PointTree::Filter f(tree.size() + 1, 0), g(tree.size() + 1, 0);
	auto &first = tree.query(f, 10, 10, 10);
	ASSERT_EQ(first.size(), 3u);
	f[tree.lastFilteredQueryIndices()[0]] = 1; // exclude a
	EXPECT_EQ(tree.query(f, 10, 10, 10), (PointTree::ResultVector{&c, &d}));
	EXPECT_EQ(tree.query(g, 10, 10, 10), (PointTree::ResultVector{&a, &c, &d}));
}

// A tree refilled and sorted again holds its points exactly as a fresh tree given the same points does, whether they
// hardly moved, all moved far, or came in another number.
TEST(PointTree, ARefillSortsAsAFreshTree)
{
	struct P
	{
		int32_t x, y;
	};
	std::mt19937 rng(20270102); // fixed seed
	std::uniform_int_distribution<int32_t> coord(0, 4000), step(-40, 40);
	std::vector<P> first(300);
	for (P &p : first)
	{
		p = {coord(rng), coord(rng)};
	}
	for (size_t i = 0; i < 30; ++i)
	{
		first[i + 30] = first[i]; // equal points: their insertion order decides
	}
	const auto nudged = [&]
	{
		std::vector<P> v = first;
		for (P &p : v)
		{
			p = {p.x + step(rng), p.y + step(rng)};
		}
		std::copy(v.begin(), v.begin() + 30, v.begin() + 30); // still equal
		return v;
	};
	const auto scattered = [&]
	{
		std::vector<P> v = first;
		for (P &p : v)
		{
			p = {coord(rng), coord(rng)};
		}
		return v;
	};
	const auto fewer = [&] { return std::vector<P>(first.begin() + 1, first.end()); };
	const struct
	{
		const char *name;
		std::vector<P> second;
	} cases[] = {{"hardly moved", nudged()}, {"all moved far", scattered()}, {"one fewer", fewer()}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<int> tags(std::max(first.size(), c.second.size()));
		PointTree reused, fresh;
		for (size_t i = 0; i < first.size(); ++i)
		{
			reused.insert(&tags[i], first[i].x, first[i].y);
		}
		reused.sort();
		reused.clear();
		for (size_t i = 0; i < c.second.size(); ++i)
		{
			reused.insert(&tags[i], c.second[i].x, c.second[i].y);
			fresh.insert(&tags[i], c.second[i].x, c.second[i].y);
		}
		reused.sort();
		fresh.sort();
		ASSERT_EQ(reused.query(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
		          fresh.query(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
		for (uint32_t i = 0; i < c.second.size(); ++i)
		{
			const size_t at = reused.sortedIndex(i);
			ASSERT_EQ(at, fresh.sortedIndex(i)) << i;
			EXPECT_EQ(reused.positionAt(at).x, c.second[i].x) << i;
			EXPECT_EQ(reused.positionAt(at).y, c.second[i].y) << i;
		}
		for (int q = 0; q < 50; ++q)
		{
			const int32_t x = coord(rng), y = coord(rng);
			const uint32_t radius = uint32_t(coord(rng) / 8);
			ASSERT_EQ(reused.query(x, y, radius), fresh.query(x, y, radius)) << x << "," << y << " r " << radius;
		}
	}
}

TEST(Formations, FindJoinAndLeave)
{
	formationClearAll();
	DROID fast(1, 2), slow(2, 2), other(3, 4);
	fast.baseSpeed = 400;
	slow.baseSpeed = 150;
	UNIT_FORMATION *older = nullptr, *newer = nullptr;
	ASSERT_TRUE(formationNew(&older, 2, FS_LINE, 1000, 1000, 0));
	ASSERT_TRUE(formationNew(&newer, 2, FS_COLUMN, 1000, 1000, 0));
	EXPECT_EQ(formationFind(2, 1000, 1000), newer);
	EXPECT_EQ(formationFind(2, 1063, 1000), newer);
	EXPECT_EQ(formationFind(2, 1064, 1000), nullptr); // 64 units is too far
	{
		LogCapture log;
		UNIT_FORMATION *bad = nullptr;
		EXPECT_FALSE(formationNew(&bad, 11, FS_LINE, 0, 0, 0));
		EXPECT_FALSE(formationNew(&bad, 0, FORMATION_SHAPE(2), 0, 0, 0));
		formationJoin(newer, &other); // another player's unit
		EXPECT_EQ(newer->refCount, 0);
	}
	formationJoin(newer, &fast);
	formationJoin(newer, &slow);
	EXPECT_EQ(newer->speedLimit, 150u);
	formationLeave(newer, &slow);
	EXPECT_EQ(newer->speedLimit, 150u); // never raised again
	formationLeave(newer, &fast);       // the last unit frees it
	EXPECT_EQ(formationFind(2, 1000, 1000), older);
	formationShutDown();
	EXPECT_EQ(formationFind(2, 1000, 1000), nullptr);
}

namespace
{
struct Visit
{
	Vector2i p;
	int32_t d;
};
bool record(Vector2i p, int32_t d, void *data)
{
	static_cast<std::vector<Visit> *>(data)->push_back({p, d});
	return true;
}
bool recordTile(Vector2i p, void *data)
{
	static_cast<std::vector<Vector2i> *>(data)->push_back(p);
	return true;
}
bool recordTileOnly(int32_t tx, int32_t ty, void *data)
{
	static_cast<std::vector<Vector2i> *>(data)->push_back({tx, ty});
	return true;
}
} // namespace

TEST_F(MapTest, RayCastVisitsEachTileOnce)
{
	ASSERT_TRUE(load(makeMap(8, 8)));
	std::vector<Visit> v;
	rayCast({300, 300}, {300, 300}, record, &v);
	ASSERT_EQ(v.size(), 1u);
	EXPECT_EQ(v[0].d, 0);

	v.clear();
	rayCast({150, 200}, {600, 200}, record, &v);
	std::vector<int32_t> xs;
	for (const Visit &s : v)
	{
		EXPECT_EQ(s.p.y, 200);
		xs.push_back(s.p.x);
	}
	EXPECT_EQ(xs, (std::vector<int32_t>{150, 203, 320, 448, 600})); // start, mid-way, centres, end

	v.clear();
	rayCast({500, 500}, {2000, 600}, record, &v); // leaves the map at x = 1024
	ASSERT_FALSE(v.empty());
	EXPECT_LT(v.back().p.x, 1024);
	for (size_t i = 1; i < v.size(); ++i)
	{
		EXPECT_GT(v[i].d, v[i - 1].d);
	}

	// A walk that takes no distances visits the same points, and one that takes only tiles their tiles.
	const std::pair<Vector2i, Vector2i> rays[] = {
	    {{300, 300}, {300, 300}}, {{150, 200}, {600, 200}}, {{500, 500}, {2000, 600}}, {{900, 100}, {100, 700}},
	    {{1000, 1000}, {20, 30}},  {{64, 900}, {1000, 10}},  {{700, 300}, {-300, 420}}, {{200, 600}, {260, -500}},
	    {{256, 256}, {768, 768}},  {{640, 130}, {641, 1020}}};
	for (const auto &[from, to] : rays)
	{
		v.clear();
		rayCast(from, to, record, &v);
		std::vector<Vector2i> points, tiles;
		rayCast(from, to, recordTile, &points);
		rayCastTiles(from, to, recordTileOnly, &tiles);
		ASSERT_EQ(points.size(), v.size()) << from.x << "," << from.y;
		ASSERT_EQ(tiles.size(), v.size()) << from.x << "," << from.y;
		for (size_t i = 0; i < v.size(); ++i)
		{
			EXPECT_EQ(points[i], v[i].p) << i;
			EXPECT_EQ(tiles[i], (Vector2i{map_coord(v[i].p.x), map_coord(v[i].p.y)})) << i;
		}
	}

	uint16_t pitch = 1;
	rayTerrainPitch(400, 400, 0, &pitch);
	EXPECT_EQ(pitch, 0); // flat ground
}

#include "map/wavecast.h"

TEST(Wavecast, TablesByRadius)
{
	size_t count = 99;
	waveTableForRadius(90, &count);
	EXPECT_EQ(count, 0u);
	for (auto [radius, entries] : std::vector<std::pair<uint32_t, size_t>>{{91, 4}, {203, 12}, {512, 52}, {1024, 208}})
	{
		waveTableForRadius(radius, &count);
		EXPECT_EQ(count, entries) << radius;
	}
	const WavecastTile *ring = waveTableForRadius(91, &count);
	ASSERT_EQ(count, 4u);
	const std::vector<std::pair<int, int>> order{{1, 1}, {0, 1}, {0, 0}, {1, 0}};
	uint64_t largest = 0;
	for (size_t i = 0; i < count; ++i)
	{
		EXPECT_EQ(std::make_pair(int(ring[i].dx), int(ring[i].dy)), order[i]);
		EXPECT_EQ(ring[i].inverseDistance, 65536);
		largest = std::max({largest, ring[i].angleBegin, ring[i].angleEnd});
	}
	EXPECT_EQ(ring[0].angleBegin, 0u);               // (1, 1) spans from the +x axis ...
	EXPECT_EQ(ring[0].angleEnd, ring[1].angleBegin); // ... to the +y axis, where (0, 1) begins
	EXPECT_EQ(ring[3].angleEnd, largest);            // (1, 0) ends at the full turn
	size_t again = 0;
	EXPECT_EQ(waveTableForRadius(91, &again), ring);
	EXPECT_EQ(again, 4u);
}
