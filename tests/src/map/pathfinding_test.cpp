// Route search on blocking maps and the path-finding service with its workers.
#include "map_fixture.h"
#include "tilewalk.h"

#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "map/astar.h"
#include "map/pathfinding.h"
#include "tests/framework/log_capture.h"

#include <functional>

namespace
{
class PathTest : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		// Blocking maps and search contexts that earlier tests of the process left for this game time belong to
		// other maps; stopping the workers drops them, as ending a game does.
		fpathStopThreads();
		gameTime = 1000;
		// The searches are a computer player's (danger counts on its move maps); an earlier test may have seated
		// a human in slot 0.
		NetPlay.players[0].allocated = false;
	}
	void TearDown() override
	{
		fpathStopThreads();
		gameTime = 0;
		MapTest::TearDown();
	}

	// A map from rows of text: '#' cliff, '~' water, anything else grass.
	static VxMap::MapData fromText(const std::vector<std::string> &rows)
	{
		auto data = makeMap(uint32_t(rows[0].size()), uint32_t(rows.size()));
		for (uint32_t y = 0; y < rows.size(); ++y)
		{
			for (uint32_t x = 0; x < rows[y].size(); ++x)
			{
				setTile(data, x, y, rows[y][x] == '#' ? CLIFF : rows[y][x] == '~' ? WATER : GRASS);
			}
		}
		return data;
	}

	static Vector2i centre(int32_t tx, int32_t ty) { return {world_coord(tx) + 64, world_coord(ty) + 64}; }

	// Runs one search on a fresh execute context.
	static AStarResult search(FPathExecuteContext &context, Vector2i from, Vector2i to, MOVE_CONTROL &move,
	                          PROPULSION_TYPE propulsion = PROPULSION_TYPE_WHEELED,
	                          StructureBounds footprint = {{0, 0}, {-1, -1}})
	{
		PATHREQUEST request;
		request.origin = from;
		request.destination = to;
		request.propulsion = propulsion;
		request.targetFootprint = footprint;
		fpathSetBlockingMap(request);
		return fpathAStarRoute(context, move, request);
	}

	static bool pathCrosses(const std::vector<Vector2i> &path, int32_t tx, int32_t ty)
	{
		for (const Vector2i &p : path)
		{
			if (map_coord(p.x) == tx && map_coord(p.y) == ty)
			{
				return true;
			}
		}
		return false;
	}
};

const std::vector<std::string> wallMap = {
    "................", "................", "................", "......#.........",
    "......#.........", "......#.........", "......#.........", "......#.........",
    "......#.........", "................", "................", "................",
};
} // namespace

TEST_F(PathTest, RouteGoesAroundAWall)
{
	ASSERT_TRUE(load(fromText(wallMap)));
	auto context = fpathNewExecuteContext();
	MOVE_CONTROL move;
	const Vector2i from{world_coord(3) + 10, world_coord(5) + 20}, to{world_coord(10) + 30, world_coord(5) + 40};
	ASSERT_EQ(search(*context, from, to, move), ASR_OK);
	ASSERT_GE(move.asPath.size(), 2u);
	EXPECT_EQ(move.asPath.back(), to); // the exact destination
	EXPECT_EQ(move.moveDestination, to);
	EXPECT_EQ(map_coord(move.asPath.front().x), 3);
	EXPECT_EQ(map_coord(move.asPath.front().y), 5);
	for (int32_t y = 3; y <= 8; ++y)
	{
		EXPECT_FALSE(pathCrosses(move.asPath, 6, y)) << "through the wall at row " << y;
	}
	// The same destination again is answered from the kept context, which now searches from the destination;
	// a third request finds its origin already closed there and gives the same path.
	MOVE_CONTROL again, third;
	ASSERT_EQ(search(*context, from, to, again), ASR_OK);
	EXPECT_EQ(again.asPath.back(), to);
	ASSERT_EQ(search(*context, from, to, third), ASR_OK);
	EXPECT_EQ(third.asPath, again.asPath);
}

TEST_F(PathTest, EnclosedDestinationGivesNearestRoute)
{
	ASSERT_TRUE(load(fromText({
	    "............",
	    "............",
	    "............",
	    "......###...",
	    "......#.#...",
	    "......###...",
	    "............",
	    "............",
	})));
	auto context = fpathNewExecuteContext();
	MOVE_CONTROL move;
	ASSERT_EQ(search(*context, centre(2, 4), centre(7, 4), move), ASR_NEAREST);
	const Vector2i last = move.asPath.back();
	EXPECT_EQ(last, centre(5, 4)); // the reachable tile nearest to it, its centre
	// A target structure's footprint counts as passable, so the site itself can be reached.
	MOVE_CONTROL site;
	EXPECT_EQ(search(*context, centre(2, 4), centre(7, 4), site, PROPULSION_TYPE_WHEELED, {{6, 3}, {3, 3}}), ASR_OK);
	EXPECT_EQ(site.asPath.back(), centre(7, 4));
}

TEST_F(PathTest, FootprintPastTheMapEdgeNeverStepsOffTheMap)
{
	// A site at the corner whose footprint reaches past the edge: reaching it must not step onto the
	// footprint's off-map tiles, each of which is named as out of range when it is offered.
	ASSERT_TRUE(load(fromText({"............", "............", "............", "............"})));
	auto context = fpathNewExecuteContext();
	MOVE_CONTROL move;
	LogCapture log;
	EXPECT_EQ(search(*context, centre(8, 3), centre(0, 0), move, PROPULSION_TYPE_WHEELED, {{-1, -1}, {2, 2}}), ASR_OK);
	EXPECT_TRUE(log.contains("coordinate for path finding node is out of range!"));
	for (const Vector2i &p : move.asPath)
	{
		EXPECT_GE(p.x, 0);
		EXPECT_GE(p.y, 0);
	}
}

TEST_F(PathTest, MapTooLargeToSearchIsRefused)
{
	mapGridCreate(600, 8);
	mapGridFinish();
	auto context = fpathNewExecuteContext();
	MOVE_CONTROL move;
	LogCapture log;
	EXPECT_EQ(search(*context, centre(2, 3), centre(590, 3), move), ASR_FAILED);
	EXPECT_TRUE(log.contains("too large for path finding"));
	EXPECT_TRUE(move.asPath.empty());
}

TEST_F(PathTest, NoCornerCutting)
{
	// Two cliffs touching at a corner: the diagonal between them is closed.
	ASSERT_TRUE(load(fromText({
	    "..........",
	    "..........",
	    "..........",
	    "....#.....",
	    ".....#....",
	    "..........",
	    "..........",
	    "..........",
	})));
	auto context = fpathNewExecuteContext();
	MOVE_CONTROL move;
	ASSERT_EQ(search(*context, centre(4, 4), centre(5, 3), move), ASR_OK);
	EXPECT_GT(move.asPath.size(), 2u); // goes round, not straight through the gap
	EXPECT_TRUE(pathCrosses(move.asPath, 4, 4));
	EXPECT_TRUE(pathCrosses(move.asPath, 5, 3));
}

// A unit bumps into every structure, also its own closed gate and a building site it is sent to, though the
// search may route through them. Straight stretches of a route (between points more than a tile apart) never
// enter such a tile: the unit comes up to the gate and the site along the traced route.
TEST_F(PathTest, StraightStretchesCrossNoTileAUnitBumpsInto)
{
	std::vector<std::string> rows(16, std::string(24, '.'));
	for (int32_t y = 1; y < 15; ++y)
	{
		rows[size_t(y)][10] = y == 7 ? 'g' : '#';
	}
	ASSERT_TRUE(load(fromText(rows)));
	auxSetAll(10, 7, AUXBITS_BLOCK); // player 0's closed gate: only others' moves are barred
	for (int32_t p = 1; p < MAX_PLAYERS; ++p)
	{
		auxMaps[p][10 + 7 * 24] |= AUXBITS_MOVE;
	}
	const StructureBounds site{{15, 4}, {3, 3}};
	for (int32_t x = 15; x < 18; ++x)
	{
		for (int32_t y = 4; y < 7; ++y)
		{
			auxSetAll(x, y, AUXBITS_MOVE | AUXBITS_BLOCK);
		}
	}
	struct Case
	{
		const char *name;
		Vector2i from, to;
		StructureBounds footprint;
	};
	const Case cases[] = {
	    {"through the own gate", centre(2, 5), centre(21, 9), {{0, 0}, {-1, -1}}},
	    {"back through it", centre(21, 9), centre(2, 5), {{0, 0}, {-1, -1}}},
	    {"to a site straight above", centre(16, 13), centre(16, 5), site},
	    {"to a site at a slant", centre(12, 13), centre(16, 5), site},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		auto context = fpathNewExecuteContext();
		MOVE_CONTROL move;
		ASSERT_EQ(search(*context, c.from, c.to, move, PROPULSION_TYPE_WHEELED, c.footprint), ASR_OK);
		ASSERT_GE(move.asPath.size(), 2u);
		EXPECT_EQ(move.asPath.back(), c.to);
		for (size_t i = 1; i < move.asPath.size(); ++i)
		{
			const Vector2i a = move.asPath[i - 1], b = move.asPath[i];
			if (std::abs(map_coord(a.x) - map_coord(b.x)) <= 1 && std::abs(map_coord(a.y) - map_coord(b.y)) <= 1)
			{
				continue; // a step of the traced route itself
			}
			for (int32_t k = 0; k <= 64; ++k)
			{
				const int32_t tx = map_coord(a.x + (b.x - a.x) * k / 64), ty = map_coord(a.y + (b.y - a.y) * k / 64);
				if (tx == map_coord(a.x) && ty == map_coord(a.y))
				{
					continue; // leaving the gate it stands in
				}
				EXPECT_FALSE(fpathIsTileBlocking(tx, ty, PROPULSION_TYPE_WHEELED))
				    << "stretch " << i << " crosses tile " << tx << ", " << ty;
			}
		}
	}
}

TEST_F(PathTest, BlockingRulesByPropulsionAndMoveType)
{
	auto data = fromText(wallMap);
	setTile(data, 10, 10, WATER, 60);
	ASSERT_TRUE(load(data));
	EXPECT_TRUE(fpathIsTileBlockingFor(0, 5, PROPULSION_TYPE_LIFT, 0, FMT_MOVE)); // the edge
	EXPECT_TRUE(fpathIsTileBlockingFor(6, 4, PROPULSION_TYPE_WHEELED, 0, FMT_MOVE));
	EXPECT_FALSE(fpathIsTileBlockingFor(6, 4, PROPULSION_TYPE_LIFT, 0, FMT_MOVE));
	EXPECT_TRUE(fpathIsTileBlockingFor(10, 10, PROPULSION_TYPE_TRACKED, 0, FMT_MOVE));
	EXPECT_FALSE(fpathIsTileBlockingFor(10, 10, PROPULSION_TYPE_HOVER, 0, FMT_MOVE));
	EXPECT_FALSE(fpathIsTileBlockingFor(10, 10, PROPULSION_TYPE_PROPELLOR, 0, FMT_MOVE));
	EXPECT_TRUE(fpathIsTileBlockingFor(9, 9, PROPULSION_TYPE_PROPELLOR, 0, FMT_MOVE));
	EXPECT_TRUE(fpathIsTileBlockingFor(15, 5, PROPULSION_TYPE_WHEELED, 0, FMT_MOVE)); // scroll limit band
	EXPECT_FALSE(fpathIsTileBlockingFor(15, 5, PROPULSION_TYPE_LIFT, 0, FMT_MOVE));
	// A structure's bits block per owner and move type; a building on block map 0 blocks flying.
	auxMaps[2][3 + 3 * 16] = AUXBITS_MOVE;
	auxSetBlocking(4, 3, BLOCKMAP_BUILDING);
	EXPECT_TRUE(fpathIsTileBlockingFor(3, 3, PROPULSION_TYPE_WHEELED, 2, FMT_MOVE));
	EXPECT_FALSE(fpathIsTileBlockingFor(3, 3, PROPULSION_TYPE_WHEELED, 2, FMT_ATTACK));
	EXPECT_FALSE(fpathIsTileBlockingFor(3, 3, PROPULSION_TYPE_WHEELED, 1, FMT_MOVE));
	EXPECT_TRUE(fpathIsTileBlockingFor(4, 3, PROPULSION_TYPE_LIFT, 5, FMT_BLOCK));
}

TEST_F(PathTest, BlockingMapsAreSharedWithinAGameTime)
{
	ASSERT_TRUE(load(fromText(wallMap)));
	PATHREQUEST a, b, c;
	a.propulsion = b.propulsion = PROPULSION_TYPE_LIFT;
	a.owner = 1;
	b.owner = 4;
	b.moveType = FMT_ATTACK;
	c.propulsion = PROPULSION_TYPE_TRACKED;
	c.owner = 1;
	fpathSetBlockingMap(a);
	fpathSetBlockingMap(b);
	fpathSetBlockingMap(c);
	EXPECT_EQ(a.blockingMap, b.blockingMap); // lift maps serve every owner and move type
	EXPECT_NE(a.blockingMap, c.blockingMap);
	EXPECT_TRUE(c.blockingMap->isBlocked(6, 4));
	EXPECT_FALSE(a.blockingMap->isBlocked(6, 4));
	gameTime += 100;
	PATHREQUEST d = a;
	fpathSetBlockingMap(d);
	EXPECT_NE(d.blockingMap, a.blockingMap);
	EXPECT_EQ(d.blockingMap->key.gameTime, gameTime);
}

// A later tick may be given a copy of an earlier tick's map; whatever changed in between, it is the map a fresh build
// gives.
TEST_F(PathTest, ALaterTicksBlockingMapFollowsWhatChangedSince)
{
	const struct
	{
		const char *change;
		std::function<void()> apply;
	} cases[] = {
	    {"nothing", [] {}},
	    {"the owner's move bit on a tile", [] { auxMaps[1][3 + 3 * 16] |= AUXBITS_MOVE; }},
	    {"another owner's move bit", [] { auxMaps[2][4 + 3 * 16] |= AUXBITS_MOVE; }},
	    {"a threat on the owner's map", [] { auxMaps[1][5 + 8 * 16] |= AUXBITS_THREAT; }},
	    {"a building", [] { auxSetBlocking(9, 9, BLOCKMAP_BUILDING | BLOCKMAP_CLIFF); }},
	    {"the scroll limits", [] { scrollMaxX = 12; }},
	    {"a human in the owner's seat", [] { NetPlay.players[1].allocated = true; }},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.change);
		ASSERT_TRUE(load(fromText(wallMap)));
		const int32_t scroll = scrollMaxX;
		for (const FPATH_MOVETYPE moveType : {FMT_MOVE, FMT_BLOCK})
		{
			PATHREQUEST before;
			before.propulsion = PROPULSION_TYPE_TRACKED;
			before.owner = 1;
			before.moveType = moveType;
			gameTime += 100;
			fpathSetBlockingMap(before);
		}
		c.apply();
		for (const FPATH_MOVETYPE moveType : {FMT_MOVE, FMT_BLOCK})
		{
			SCOPED_TRACE(moveType == FMT_MOVE ? "move" : "block");
			gameTime += 100;
			PATHREQUEST after;
			after.propulsion = PROPULSION_TYPE_TRACKED;
			after.owner = 1;
			after.moveType = moveType;
			fpathSetBlockingMap(after);
			const auto fresh = fpathBuildBlockingMap({gameTime, after.propulsion, after.owner, after.moveType});
			EXPECT_EQ(after.blockingMap->key.gameTime, gameTime);
			EXPECT_EQ(after.blockingMap->blockBits, fresh->blockBits);
			EXPECT_EQ(after.blockingMap->dangerBits, fresh->dangerBits);
			EXPECT_EQ(after.blockingMap->blockSum, fresh->blockSum);
			EXPECT_EQ(after.blockingMap->dangerSum, fresh->dangerSum);
		}
		scrollMaxX = scroll;
		NetPlay.players[1].allocated = false;
	}
}

TEST_F(PathTest, WorkerCounts)
{
	for (auto [cpus, workers] : std::vector<std::pair<int, size_t>>{{1, 1}, {2, 1}, {3, 2}, {16, 2}})
	{
		EXPECT_EQ(fpathWorkerCountFor(cpus), workers) << cpus;
	}
}

TEST_F(PathTest, RouteRequestsAndCollection)
{
	ASSERT_TRUE(load(fromText(wallMap)));
	fpathStartWorkers(2);
	MOVE_CONTROL move;
	const auto route =
	    [&](Vector2i from, Vector2i to, PROPULSION_TYPE prop = PROPULSION_TYPE_WHEELED, bool nearest = true)
	{
		return fpathRoute(&move, 7, from.x, from.y, to.x, to.y, prop, DROID_WEAPON, FMT_MOVE, 0, nearest,
		                  {{0, 0}, {-1, -1}});
	};
	EXPECT_EQ(route(centre(3, 3), centre(3, 3)), FPR_FAILED); // nowhere to go
	{
		LogCapture log;
		EXPECT_EQ(route(centre(3, 3), {-1, 50}), FPR_FAILED);
		EXPECT_TRUE(log.contains("Droid trying to find path to/from invalid location"));
	}
	ASSERT_EQ(route(centre(3, 3), centre(10, 3)), FPR_WAIT);
	move.Status = MOVEWAITROUTE;
	ASSERT_EQ(route(centre(3, 3), centre(10, 3)), FPR_OK);
	EXPECT_EQ(move.Status, MOVENAVIGATE);
	EXPECT_EQ(move.asPath.back(), centre(10, 3));

	// A result for another destination is not used: a new job is queued.
	ASSERT_EQ(route(centre(3, 3), centre(10, 4)), FPR_WAIT);
	move.Status = MOVEWAITROUTE;
	EXPECT_EQ(route(centre(3, 3), centre(11, 9)), FPR_WAIT);
	move.Status = MOVEWAITROUTE; // as the movement code sets it for the new job
	EXPECT_EQ(route(centre(3, 3), centre(11, 9)), FPR_OK);

	// A nearest route is refused unless allowed.
	auto enclosed = fromText({"............", "............", "......###...", "......#.#...", "......###...",
	                          "............", "............", "............"});
	ASSERT_TRUE(load(enclosed));
	gameTime += 100;
	move.Status = MOVEINACTIVE;
	ASSERT_EQ(route(centre(2, 3), centre(7, 3), PROPULSION_TYPE_WHEELED, false), FPR_WAIT);
	move.Status = MOVEWAITROUTE;
	EXPECT_EQ(route(centre(2, 3), centre(7, 3), PROPULSION_TYPE_WHEELED, false), FPR_FAILED);

	// A forgotten unit's result is never collected.
	move.Status = MOVEINACTIVE;
	ASSERT_EQ(route(centre(2, 3), centre(9, 6)), FPR_WAIT);
	fpathForgetDroid(7);
	move.Status = MOVEWAITROUTE;
	LogCapture log;
	EXPECT_EQ(route(centre(2, 3), centre(9, 6)), FPR_FAILED);
	EXPECT_TRUE(log.contains("Missing path result promise"));
}

TEST_F(PathTest, FlyingUnitFallsBackToAStraightPath)
{
	ASSERT_TRUE(load(fromText(wallMap)));
	PATHREQUEST job;
	job.origin = {-500, 200}; // the search fails outright
	job.destination = centre(10, 3);
	job.propulsion = PROPULSION_TYPE_LIFT;
	job.droidType = DROID_WEAPON;
	fpathSetBlockingMap(job);
	auto context = fpathNewExecuteContext();
	LogCapture log;
	PATHRESULT result = fpathExecute(*context, job);
	EXPECT_EQ(result.retval, FPR_OK);
	EXPECT_EQ(result.sMove.asPath, std::vector<Vector2i>{job.destination});
	job.droidType = DROID_TRANSPORTER;
	EXPECT_EQ(fpathExecute(*context, job).retval, FPR_FAILED);
}

TEST_F(PathTest, NearestOpenPositionStaysInsideTheTile)
{
	ASSERT_TRUE(load(fromText(wallMap)));
	const Vector2i onWall{world_coord(6) + 100, world_coord(4) + 10};
	const Vector2i moved = fpathNearestOpenPosition(onWall, PROPULSION_TYPE_WHEELED, 0, FMT_MOVE);
	EXPECT_EQ(moved, (Vector2i{world_coord(7), world_coord(4) + 10})); // clamped into (7, 4), not its centre
	const Vector2i open{world_coord(3) + 3, world_coord(3) + 3};
	EXPECT_EQ(fpathNearestOpenPosition(open, PROPULSION_TYPE_WHEELED, 0, FMT_MOVE), open);
}

// The same batch of requests gives the same paths whatever the number of workers, and whatever order they are
// collected in: a result wanted before its worker got to it is searched by the collecting thread, after the jobs
// queued before it, on that worker's context.
TEST_F(PathTest, WorkerCountDoesNotChangePaths)
{
	std::vector<std::string> rows(40, std::string(40, '.'));
	for (int i = 5; i < 35; ++i)
	{
		rows[size_t(i)][20] = '#';
		rows[12][size_t(i)] = (i % 7 == 0) ? '.' : '#';
		rows[size_t(i)][size_t(i)] = (i % 5 == 0) ? '#' : rows[size_t(i)][size_t(i)];
	}
	ASSERT_TRUE(load(fromText(rows)));
	std::vector<std::vector<Vector2i>> reference;
	// Collecting the last result first usually finds it not started yet; a few tries make that near certain.
	const std::pair<size_t, bool> runs[] = {{1, false}, {2, false}, {4, false}, {1, true},
	                                        {2, true},  {1, true},  {2, true},  {1, true}};
	for (const auto &[workers, lastFirst] : runs)
	{
		fpathStartWorkers(workers);
		std::vector<MOVE_CONTROL> moves(60);
		for (uint32_t i = 0; i < moves.size(); ++i)
		{
			const Vector2i from = centre(2 + int32_t(i % 9), 3 + int32_t(i % 30));
			const Vector2i to = centre(30 + int32_t(i % 4), 34 - int32_t(i % 3));
			ASSERT_EQ(fpathRoute(&moves[i], 100 + i, from.x, from.y, to.x, to.y, PROPULSION_TYPE_WHEELED, DROID_WEAPON,
			                     FMT_MOVE, 0, true, {{0, 0}, {-1, -1}}),
			          FPR_WAIT);
		}
		std::vector<std::vector<Vector2i>> paths(moves.size());
		for (uint32_t n = 0; n < moves.size(); ++n)
		{
			const uint32_t i = lastFirst ? uint32_t(moves.size()) - 1 - n : n;
			const Vector2i from = centre(2 + int32_t(i % 9), 3 + int32_t(i % 30));
			const Vector2i to = centre(30 + int32_t(i % 4), 34 - int32_t(i % 3));
			moves[i].Status = MOVEWAITROUTE;
			ASSERT_EQ(fpathRoute(&moves[i], 100 + i, from.x, from.y, to.x, to.y, PROPULSION_TYPE_WHEELED, DROID_WEAPON,
			                     FMT_MOVE, 0, true, {{0, 0}, {-1, -1}}),
			          FPR_OK);
			paths[i] = moves[i].asPath;
		}
		fpathStopThreads();
		if (reference.empty())
		{
			reference = paths;
		}
		else
		{
			EXPECT_EQ(paths, reference) << workers << " workers" << (lastFirst ? ", last collected first" : "");
		}
	}
}

TEST(PathEstimate, SameIntegerAsTheHypotenuse)
{
	size_t wrong = 0;
	for (int32_t dx = 0; dx <= 520; ++dx)
	{
		for (int32_t dy = 0; dy <= 520; ++dy)
		{
			wrong += fpathEstimate(dx, dy) != uint32_t(iHypotenuse(140 * dx, 140 * dy));
		}
	}
	EXPECT_EQ(wrong, 0u);
	const int32_t far[][2] = {{-1, 0}, {-300, 7}, {5, -519}, {32767, 32767}, {-32767, 1}, {12345, -23456}};
	for (const auto &d : far)
	{
		EXPECT_EQ(fpathEstimate(d[0], d[1]), uint32_t(iHypotenuse(140 * d[0], 140 * d[1]))) << d[0] << "," << d[1];
	}
}

// Every returned point of a batch of searches, pinned by a checksum: any change to the costs, the open list's
// order, the smoothing or the reuse of a context changes the routes and so the sum. Ten
// requests a tick to two destinations (so contexts are reused and re-targeted), threat tiles on half the ticks;
// once to tiles and once to building sites whose footprint (passable, blocked tiles or not) holds the destination.
TEST_F(PathTest, RoutesStayExactlyTheSame)
{
	const struct
	{
		bool sites;
		uint64_t sum;
	} cases[] = {{false, 6454122400856532941ull}, {true, 14904542384000104509ull}};
	std::vector<std::string> rows(48, std::string(48, '.'));
	uint32_t seed = 777;
	auto next = [&seed](uint32_t limit)
	{
		seed = seed * 1103515245u + 12345u;
		return int32_t((seed >> 8) % limit);
	};
	for (int i = 0; i < 500; ++i)
	{
		rows[size_t(next(48))][size_t(next(48))] = '#';
	}
	ASSERT_TRUE(load(fromText(rows)));
	for (int32_t y = 8; y < 40; ++y)
	{
		for (int32_t x = 20; x < 26; ++x)
		{
			auxSetAll(x, y, AUXBITS_THREAT);
		}
	}
	const uint32_t mapSeed = seed;
	for (const auto &c : cases)
	{
		seed = mapSeed;
		auto context = fpathNewExecuteContext();
		uint64_t sum = 1469598103934665603ull;
		auto mix = [&sum](int32_t v) { sum = (sum ^ uint32_t(v)) * 1099511628211ull; };
		int counts[3] = {};
		size_t badLegs = 0;
		Vector2i destinations[2];
		for (uint32_t i = 0; i < 160; ++i)
		{
			if (i % 10 == 0)
			{
				gameTime = (c.sites ? 100000 : 1000) + 100 * i;
				destinations[0] = centre(next(48), next(48));
				destinations[1] = centre(next(48), next(48));
			}
			PATHREQUEST request;
			request.origin = {world_coord(next(48)) + 1 + next(127), world_coord(next(48)) + 1 + next(127)};
			request.destination = destinations[i % 2];
			request.moveType = (i / 10) % 2 ? FMT_BLOCK : FMT_MOVE; // a computer player's FMT_MOVE maps carry danger
			if (c.sites)
			{
				request.targetFootprint = {{map_coord(request.destination.x) - 1, map_coord(request.destination.y)},
				                           {3, 2}};
			}
			fpathSetBlockingMap(request);
			MOVE_CONTROL move;
			const AStarResult result = fpathAStarRoute(*context, move, request);
			++counts[result];
			mix(result);
			for (const Vector2i &p : move.asPath)
			{
				mix(p.x);
				mix(p.y);
			}
			// The route starts in the unit's tile, and no leg touches a tile the search may not enter.
			ASSERT_FALSE(move.asPath.empty());
			EXPECT_EQ(map_coord(move.asPath.front().x), map_coord(request.origin.x)) << i;
			EXPECT_EQ(map_coord(move.asPath.front().y), map_coord(request.origin.y)) << i;
			// Steps into a site may cut its corners, so legs to and from the site are not walked.
			const StructureBounds &f = request.targetFootprint;
			const auto inSite = [&f](Vector2i p)
			{
				const int32_t x = map_coord(p.x), y = map_coord(p.y);
				return x >= f.map.x && x < f.map.x + f.size.x && y >= f.map.y && y < f.map.y + f.size.y;
			};
			const auto blocked = [&](int32_t x, int32_t y) { return request.blockingMap->isBlocked(x, y); };
			if (!blocked(map_coord(request.origin.x), map_coord(request.origin.y)))
			{
				for (size_t k = 1; k < move.asPath.size(); ++k)
				{
					const Vector2i a = move.asPath[k - 1], b = move.asPath[k];
					badLegs += !inSite(a) && !inSite(b) && !tilewalk::segmentClear(a.x, a.y, b.x, b.y, blocked);
				}
			}
		}
		EXPECT_GT(counts[ASR_OK], 100) << c.sites;
		EXPECT_GT(counts[ASR_NEAREST], 0) << c.sites;
		EXPECT_EQ(badLegs, 0u) << c.sites;
		EXPECT_EQ(sum, c.sum) << c.sites;
	}
}

// Away from the edges the search reads a tile's steps from its blocking map's bit rows, which needs the spare word
// the map is built with; a map without it (one made by hand) takes the per-tile rules everywhere. Both give the
// same routes, on a map whose height is no power of two, with danger and with building sites.
TEST_F(PathTest, ABlockingMapWithoutItsSpareWordGivesTheSameRoutes)
{
	std::vector<std::string> rows(37, std::string(45, '.'));
	uint32_t seed = 4242;
	auto next = [&seed](uint32_t limit)
	{
		seed = seed * 1103515245u + 12345u;
		return int32_t((seed >> 8) % limit);
	};
	for (int i = 0; i < 380; ++i)
	{
		rows[size_t(next(37))][size_t(next(45))] = '#';
	}
	ASSERT_TRUE(load(fromText(rows)));
	for (int32_t y = 5; y < 30; ++y)
	{
		auxSetAll(17, y, AUXBITS_THREAT);
	}
	size_t found = 0;
	for (uint32_t i = 0; i < 60; ++i)
	{
		gameTime = 5000 + 100 * i;
		PATHREQUEST request;
		request.origin = centre(next(45), next(37));
		request.destination = centre(next(45), next(37));
		request.moveType = i % 2 ? FMT_BLOCK : FMT_MOVE;
		if (i % 3 == 0)
		{
			request.targetFootprint = {{map_coord(request.destination.x), map_coord(request.destination.y) - 1},
			                           {2, 3}};
		}
		fpathSetBlockingMap(request);
		auto bare = std::make_shared<PathBlockingMap>(*request.blockingMap);
		bare->blockBits.resize((size_t(bare->width) * size_t(bare->height) + 63) / 64);
		PATHREQUEST byRules = request;
		byRules.blockingMap = bare;
		auto context = fpathNewExecuteContext(), other = fpathNewExecuteContext();
		MOVE_CONTROL move, moveByRules;
		const AStarResult result = fpathAStarRoute(*context, move, request);
		ASSERT_EQ(fpathAStarRoute(*other, moveByRules, byRules), result) << i;
		EXPECT_EQ(moveByRules.asPath, move.asPath) << i;
		found += result == ASR_OK;
	}
	EXPECT_GT(found, 30u);
}

// Requests into walled pockets end at the tile nearest to them, where the search is re-rooted. Requests to that
// tile from elsewhere go to the worker of their own destination, yet get the same routes with any number of
// workers.
TEST_F(PathTest, RoutesToANearestTileDoNotDependOnTheWorkerCount)
{
	std::vector<std::string> rows(32, std::string(32, '.'));
	const Vector2i pockets[] = {{6, 6}, {25, 6}, {6, 25}, {25, 25}, {15, 15}, {20, 11}};
	for (const Vector2i &p : pockets)
	{
		for (int32_t dy = -1; dy <= 1; ++dy)
		{
			for (int32_t dx = -1; dx <= 1; ++dx)
			{
				rows[size_t(p.y + dy)][size_t(p.x + dx)] = dx == 0 && dy == 0 ? '.' : '#';
			}
		}
	}
	ASSERT_TRUE(load(fromText(rows)));
	std::vector<std::pair<Vector2i, Vector2i>> legs;
	for (int32_t k = 0; k < int32_t(std::size(pockets)); ++k)
	{
		const Vector2i pocket = centre(pockets[k].x, pockets[k].y), from = centre(2 + k, 16);
		auto context = fpathNewExecuteContext();
		MOVE_CONTROL move;
		ASSERT_EQ(search(*context, from, pocket, move), ASR_NEAREST);
		const Vector2i nearest = move.asPath.back();
		legs.push_back({from, pocket});
		legs.push_back({centre(29, 2 + 5 * k), nearest});
		legs.push_back({centre(16, 29 - 2 * k), nearest});
		legs.push_back({centre(2 + 4 * k, 2), nearest});
	}
	std::vector<std::vector<Vector2i>> reference;
	for (size_t workers : {size_t(1), size_t(2), size_t(4)})
	{
		fpathStartWorkers(workers);
		std::vector<MOVE_CONTROL> moves(legs.size());
		for (int pass = 0; pass < 2; ++pass)
		{
			for (uint32_t i = 0; i < moves.size(); ++i)
			{
				const auto &[from, to] = legs[i];
				const FPathResult r = fpathRoute(&moves[i], 300 + i, from.x, from.y, to.x, to.y,
				                                 PROPULSION_TYPE_WHEELED, DROID_WEAPON, FMT_MOVE, 0, true,
				                                 {{0, 0}, {-1, -1}});
				ASSERT_EQ(r, pass == 0 ? FPR_WAIT : FPR_OK) << i;
				moves[i].Status = MOVEWAITROUTE;
			}
		}
		fpathStopThreads();
		std::vector<std::vector<Vector2i>> paths;
		for (const MOVE_CONTROL &m : moves)
		{
			paths.push_back(m.asPath);
		}
		if (reference.empty())
		{
			reference = paths;
			continue;
		}
		for (size_t i = 0; i < paths.size(); ++i)
		{
			EXPECT_EQ(paths[i], reference[i]) << workers << " workers, request " << i;
		}
	}
}

// The inline answer for the usual tiles must be the full rules' answer for every input: tiles off the map and on its
// edge, a scroll window narrower than the map, every propulsion (an unknown one moves as ground), every owner with
// its maps, and move types outside the known three.
TEST_F(PathTest, TileBlockingSameForEveryInput)
{
	auto data = fromText(wallMap);
	setTile(data, 10, 10, WATER, 60);
	ASSERT_TRUE(load(data));
	auxSetAll(8, 8, AUXBITS_MOVE);
	auxSetAll(9, 8, AUXBITS_ATTACK | AUXBITS_BLOCK);
	auxSetBlocking(8, 9, BLOCKMAP_BUILDING);
	blockMaps[1][9 + 9 * mapWidth] |= BLOCKMAP_CLIFF;
	blockMaps[2][10 + 9 * mapWidth] |= BLOCKMAP_WATER;
	const PROPULSION_TYPE propulsions[] = {
	    PROPULSION_TYPE_WHEELED, PROPULSION_TYPE_TRACKED,   PROPULSION_TYPE_LEGGED,       PROPULSION_TYPE_HOVER,
	    PROPULSION_TYPE_LIFT,    PROPULSION_TYPE_PROPELLOR, PROPULSION_TYPE_HALF_TRACKED, PROPULSION_TYPE_NUM};
	const int32_t savedScroll[] = {scrollMinX, scrollMinY, scrollMaxX, scrollMaxY};
	struct Window
	{
		const char *name;
		int32_t minX, minY, maxX, maxY;
	};
	const Window windows[] = {
	    {"whole map", savedScroll[0], savedScroll[1], savedScroll[2], savedScroll[3]},
	    {"narrowed", 3, 2, 12, 11},
	    {"wider than the map", -4, -4, mapWidth + 4, mapHeight + 4},
	};
	for (const Window &w : windows)
	{
		SCOPED_TRACE(w.name);
		scrollMinX = w.minX, scrollMinY = w.minY, scrollMaxX = w.maxX, scrollMaxY = w.maxY;
		for (PROPULSION_TYPE propulsion : propulsions)
		{
			for (int owner = 0; owner < AUX_MAP_COUNT; ++owner)
			{
				for (int move = 0; move <= 3; ++move)
				{
					for (int32_t y = -2; y <= mapHeight + 1; ++y)
					{
						for (int32_t x = -2; x <= mapWidth + 1; ++x)
						{
							const auto type = FPATH_MOVETYPE(move);
							const bool full = fpathIsTileBlockingAnyTile(x, y, propulsion, owner, type);
							ASSERT_EQ(fpathIsTileBlockingFor(x, y, propulsion, owner, type), full)
							    << "tile " << x << ", " << y << " propulsion " << int(propulsion) << " owner "
							    << owner << " move type " << move;
							if (!tileOnMap(x, y) || x == 0 || y == 0)
							{
								ASSERT_TRUE(full) << "off the map or on its edge: " << x << ", " << y;
							}
						}
					}
				}
			}
		}
	}
	scrollMinX = savedScroll[0], scrollMinY = savedScroll[1], scrollMaxX = savedScroll[2], scrollMaxY = savedScroll[3];
	// Without the maps of a loaded game every tile blocks.
	auto aux = std::move(auxMaps[0]);
	EXPECT_TRUE(fpathIsTileBlocking(5, 5, PROPULSION_TYPE_WHEELED));
	auxMaps[0] = std::move(aux);
	EXPECT_FALSE(fpathIsTileBlocking(5, 5, PROPULSION_TYPE_WHEELED));
	auto blocks = std::move(blockMaps[0]);
	EXPECT_TRUE(fpathIsTileBlocking(5, 5, PROPULSION_TYPE_WHEELED));
	EXPECT_TRUE(fpathIsTileBlocking(5, 5, PROPULSION_TYPE_LIFT));
	blockMaps[0] = std::move(blocks);
}

// A maze of corridors four tiles wide between walls one tile thick, dug from cell to cell in a seeded order, gives
// long routes whose smoothed steps now and then trace a point onto a tile corner beside a wall's end.
TEST_F(PathTest, NoRouteLegTouchesAWallInAMazeOfWideCorridors)
{
	constexpr int CELLS = 24, WIDTH = 4, SIDE = CELLS * (WIDTH + 1) + 1;
	// Seeds whose mazes had routes passing a wall's end through the corner of a tile beside it.
	for (const uint32_t mazeSeed : {1u, 4u, 6u})
	{
		SCOPED_TRACE(mazeSeed);
		uint32_t seed = mazeSeed;
		auto next = [&seed](uint32_t limit)
		{
			seed = seed * 1103515245u + 12345u;
			return int32_t((seed >> 8) % limit);
		};
		std::vector<std::string> rows(size_t(SIDE), std::string(size_t(SIDE), '#'));
		const auto dig = [&rows](int x0, int y0, int w, int h)
		{
			for (int y = y0; y < y0 + h; ++y)
			{
				rows[size_t(y)].replace(size_t(x0), size_t(w), size_t(w), '.');
			}
		};
		const auto cellCorner = [](int c) { return 1 + c * (WIDTH + 1); };
		std::vector<bool> dug(size_t(CELLS * CELLS));
		std::vector<int> trail{0};
		dug[0] = true;
		dig(1, 1, WIDTH, WIDTH);
		while (!trail.empty())
		{
			const int cx = trail.back() % CELLS, cy = trail.back() / CELLS;
			const int stepX[4] = {1, -1, 0, 0}, stepY[4] = {0, 0, 1, -1};
			int open[4], count = 0;
			for (int d = 0; d < 4; ++d)
			{
				const int nx = cx + stepX[d], ny = cy + stepY[d];
				if (nx >= 0 && ny >= 0 && nx < CELLS && ny < CELLS && !dug[size_t(ny * CELLS + nx)])
				{
					open[count++] = d;
				}
			}
			if (count == 0)
			{
				trail.pop_back();
				continue;
			}
			const int d = open[next(uint32_t(count))], nx = cx + stepX[d], ny = cy + stepY[d];
			dug[size_t(ny * CELLS + nx)] = true;
			trail.push_back(ny * CELLS + nx);
			dig(cellCorner(nx), cellCorner(ny), WIDTH, WIDTH);
			if (stepX[d] != 0)
			{
				dig(cellCorner(std::min(cx, nx)) + WIDTH, cellCorner(cy), 1, WIDTH); // the wall between
			}
			else
			{
				dig(cellCorner(cx), cellCorner(std::min(cy, ny)) + WIDTH, WIDTH, 1);
			}
		}
		mapGridCreate(SIDE, SIDE);
		for (int y = 0; y < SIDE; ++y)
		{
			for (int x = 0; x < SIDE; ++x)
			{
				mapTile(x, y)->texture = rows[size_t(y)][size_t(x)] == '#' ? CLIFF : GRASS;
			}
		}
		mapGridFinish();
		auto context = fpathNewExecuteContext();
		const auto cellMiddle = [&cellCorner](int c)
		{ return Vector2i{world_coord(cellCorner(c % CELLS)) + WIDTH * 64, world_coord(cellCorner(c / CELLS)) + WIDTH * 64}; };
		for (int i = 0; i < 160; ++i)
		{
			gameTime += 100; // each request on a fresh blocking map and context, as in most ticks of a game
			PATHREQUEST request;
			request.origin = cellMiddle(next(CELLS * CELLS));
			request.destination = cellMiddle(next(CELLS * CELLS));
			request.moveType = FMT_BLOCK;
			fpathSetBlockingMap(request);
			MOVE_CONTROL move;
			ASSERT_EQ(fpathAStarRoute(*context, move, request), ASR_OK) << i; // every cell of the maze is reached
			const auto blocked = [&](int32_t x, int32_t y) { return request.blockingMap->isBlocked(x, y); };
			for (size_t k = 1; k < move.asPath.size(); ++k)
			{
				const Vector2i a = move.asPath[k - 1], b = move.asPath[k];
				EXPECT_TRUE(tilewalk::segmentClear(a.x, a.y, b.x, b.y, blocked))
				    << "route " << i << " leg (" << a.x << ", " << a.y << ") - (" << b.x << ", " << b.y << ")";
			}
		}
	}
}
