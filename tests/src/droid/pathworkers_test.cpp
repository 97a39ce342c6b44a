// The same battle with one and with four path workers, each in its own process on a busy machine: every tick
// ends with the same checksum, because results are collected in the same ticks whatever the threads do.
#include "battleworld.h"

#include "droid/order.h"
#include "lib/netplay/syncdebug.h"
#include "map/pathfinding.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
class PathWorkers : public Battle
{
protected:
	void TearDown() override
	{
		tileTerrainTypes[CLIFF] = 0;
		Battle::TearDown();
	}

	static constexpr uint16_t CLIFF = 1;

	// A cliff across the middle with three gaps, and a walled pocket on each side that no unit can enter.
	static void buildMap()
	{
		tileTerrainTypes[CLIFF] = TER_CLIFFFACE;
		const auto cliff = [](int32_t x, int32_t y) { mapTile(x, y)->texture = CLIFF; };
		for (int32_t y = 2; y < 30; ++y)
		{
			if (y != 8 && y != 16 && y != 23)
			{
				cliff(16, y);
			}
		}
		for (int32_t px : {9, 22})
		{
			for (int32_t x = px - 1; x <= px + 1; ++x)
			{
				for (int32_t y = 3; y <= 5; ++y)
				{
					if (x != px || y != 4)
					{
						cliff(x, y);
					}
				}
			}
		}
		mapGridFinish();
		mapFloodFillContinents();
	}

	// Four players of thirty armed units; most cross to the far side, every fifth heads for a pocket.
	void deploy()
	{
		for (unsigned player = 0; player < 4; ++player)
		{
			const bool west = player < 2;
			for (int i = 0; i < 30; ++i)
			{
				const int32_t tx = west ? 2 + i % 4 : 29 - i % 4, ty = 2 + (i / 4) * 3 + int32_t(player % 2);
				DROID *d = unitAt(tx, ty, player, true);
				const int32_t gx = i % 5 == 0 ? (west ? 22 : 9) : (west ? 27 - i % 3 : 4 + i % 3);
				const int32_t gy = i % 5 == 0 ? 4 : 2 + (i * 7) % 27;
				orderDroidLoc(d, DORDER_SCOUT, world_coord(gx) + 64, world_coord(gy) + 64, ModeImmediate);
			}
		}
	}

	// Checksums of the battle's ticks: the tick's sync log and where every unit is and how it fares.
	static std::vector<uint64_t> fight(size_t workers, int ticks)
	{
		fpathStartWorkers(workers);
		std::atomic<bool> busy{true};
		std::vector<std::thread> load;
		for (int i = 0; i < 4; ++i)
		{
			load.emplace_back(
			    [&busy]
			    {
				    volatile uint64_t spin = 0;
				    while (busy.load(std::memory_order_relaxed))
				    {
					    spin = spin + 1;
				    }
			    });
		}
		std::vector<uint64_t> sums;
		for (int t = 0; t < ticks; ++t)
		{
			tick();
			uint64_t sum = syncLogGetCrc();
			for (unsigned player = 0; player < 4; ++player)
			{
				for (const DROID *d : apsDroidLists[player])
				{
					for (uint64_t v : {uint64_t(d->id), uint64_t(d->pos.x), uint64_t(d->pos.y), uint64_t(d->body),
					                   uint64_t(d->died), uint64_t(d->sMove.Status), uint64_t(d->sMove.asPath.size())})
					{
						sum = (sum ^ v) * 1099511628211ull;
					}
				}
			}
			nextDebugSyncAt(gameTime);
			sums.push_back(sum);
		}
		busy = false;
		for (std::thread &t : load)
		{
			t.join();
		}
		fpathStopThreads();
		return sums;
	}
};

TEST_F(PathWorkers, OneOrFourWorkersPlayTheSameBattle)
{
	constexpr int TICKS = 400;
	armGun(6, 0, 0);
	buildMap();
	deploy();
	int pipeEnds[2];
	ASSERT_EQ(pipe(pipeEnds), 0);
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		close(pipeEnds[0]);
		const std::vector<uint64_t> sums = fight(4, TICKS);
		const size_t bytes = sums.size() * sizeof(uint64_t);
		const bool written = write(pipeEnds[1], sums.data(), bytes) == ssize_t(bytes);
		close(pipeEnds[1]);
		_exit(written ? 0 : 1);
	}
	close(pipeEnds[1]);
	const std::vector<uint64_t> mine = fight(1, TICKS);
	std::vector<uint64_t> theirs(TICKS);
	size_t got = 0;
	while (got < TICKS * sizeof(uint64_t))
	{
		const ssize_t n = read(pipeEnds[0], reinterpret_cast<char *>(theirs.data()) + got, TICKS * sizeof(uint64_t) - got);
		if (n <= 0)
		{
			break;
		}
		got += size_t(n);
	}
	close(pipeEnds[0]);
	int status = 0;
	waitpid(child, &status, 0);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	ASSERT_EQ(got, TICKS * sizeof(uint64_t));
	int firstDifference = -1;
	for (int t = 0; t < TICKS && firstDifference < 0; ++t)
	{
		firstDifference = mine[size_t(t)] != theirs[size_t(t)] ? t : -1;
	}
	EXPECT_EQ(firstDifference, -1) << "the first tick that differs";
	size_t alive = 0;
	for (unsigned player = 0; player < 4; ++player)
	{
		for (const DROID *d : apsDroidLists[player])
		{
			alive += d->died == 0;
		}
	}
	EXPECT_LT(alive, 120u); // there was a battle
}
} // namespace

namespace
{
// How long a unit takes to set out after a move order, to ground near or far, seen by its player or never seen.
class OrderToMove : public Battle
{
protected:
	struct Start
	{
		int ticks = -1;
		double ms = 0;
	};

	Start setOut(int32_t tx, int32_t ty, bool seen)
	{
		mapGridCreate(96, 96);
		mapFloodFillContinents();
		gridShutDown();
		gridInitialise();
		for (int32_t i = 0; i < mapWidth * mapHeight; ++i)
		{
			psMapTiles[size_t(i)].tileExploredBits = seen ? 1 : 0;
			std::fill(std::begin(psMapTiles[size_t(i)].watchers), std::end(psMapTiles[size_t(i)].watchers), seen);
		}
		DROID *d = unitAt(4, 4, 0, false);
		const Vector3i from = d->pos;
		const auto began = std::chrono::steady_clock::now();
		orderDroidLoc(d, DORDER_MOVE, world_coord(tx) + 64, world_coord(ty) + 64, ModeImmediate);
		Start s;
		for (int t = 0; t < 100 && s.ticks < 0; ++t)
		{
			gridReset();
			droidUpdate(d);
			gameTime += deltaGameTime;
			if (d->pos.x != from.x || d->pos.y != from.y)
			{
				s.ticks = t + 1;
			}
		}
		s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
		killDroid(d);
		return s;
	}
};

TEST_F(OrderToMove, AFarUnseenOrderSetsOutAsSoonAsANearSeenOne)
{
	fpathStartWorkers(2);
	const Start nearSeen = setOut(8, 7, true);
	ASSERT_GT(nearSeen.ticks, 0);
	const struct
	{
		const char *name;
		int32_t x, y;
		bool seen;
	} cases[] = {{"near unseen", 8, 7, false}, {"far seen", 90, 88, true}, {"far unseen", 90, 88, false}};
	printf("near seen: first move after %d ticks, %.1f ms\n", nearSeen.ticks, nearSeen.ms);
	for (const auto &c : cases)
	{
		const Start s = setOut(c.x, c.y, c.seen);
		printf("%s: first move after %d ticks, %.1f ms\n", c.name, s.ticks, s.ms);
		EXPECT_GT(s.ticks, 0) << c.name;
		EXPECT_LE(s.ticks, nearSeen.ticks + 1) << c.name;
	}
}
} // namespace
