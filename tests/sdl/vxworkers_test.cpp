// The tick's worker pool: every item of a phase runs once, on the lanes started, whether the workers spin or sleep
// when it starts, and the pool stops and restarts.
#include "lib/sdl/vxworkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(VxWorkers, EveryItemRunsOnceOnTheLanesStartedAndOneLaneIsTheCaller)
{
	struct Case
	{
		unsigned lanes, expected;
	};
	for (const Case c : {Case{1, 1}, Case{4, 4}, Case{0, 1}, Case{VX_MAX_WORKER_LANES + 5, VX_MAX_WORKER_LANES}})
	{
		ASSERT_TRUE(vxWorkersStart(c.lanes));
		EXPECT_EQ(vxWorkerLanes(), c.expected) << c.lanes;
		for (const size_t count : {size_t(0), size_t(1), size_t(3), size_t(1000)})
		{
			std::vector<std::atomic<int>> runs(count);
			std::vector<unsigned> laneOf(count, ~0u);
			std::atomic<bool> onlyOwnLane{true};
			vxParallelFor(count,
			              [&](size_t item, unsigned lane)
			              {
				              runs[item].fetch_add(1);
				              laneOf[item] = lane;
				              onlyOwnLane = onlyOwnLane && lane == vxWorkerLane();
			              });
			for (size_t i = 0; i < count; ++i)
			{
				ASSERT_EQ(runs[i].load(), 1) << "item " << i << " of " << count << ", lanes " << c.lanes;
				ASSERT_LT(laneOf[i], c.expected);
				if (c.expected == 1)
				{
					ASSERT_EQ(laneOf[i], 0u);
				}
			}
			EXPECT_TRUE(onlyOwnLane);
		}
		// Phases that find the workers asleep (the caller paused longer than they spin), or find them still spinning
		// right after the last, and items slow enough that the woken workers take some of them.
		for (int round = 0; round < 12; ++round)
		{
			if (round % 2 == 0)
			{
				std::this_thread::sleep_for(std::chrono::microseconds(300));
			}
			const size_t count = round < 6 ? c.expected : 16;
			std::vector<std::atomic<int>> runs(count);
			vxParallelFor(count,
			              [&](size_t item, unsigned)
			              {
				              if (round >= 6)
				              {
					              std::this_thread::sleep_for(std::chrono::microseconds(20));
				              }
				              runs[item].fetch_add(1);
			              });
			for (size_t i = 0; i < count; ++i)
			{
				ASSERT_EQ(runs[i].load(), 1) << "item " << i << " of round " << round << ", lanes " << c.lanes;
			}
		}
	}
	vxWorkersStop();
	EXPECT_EQ(vxWorkerLanes(), 1u);
	EXPECT_EQ(vxWorkerLane(), 0u);
	EXPECT_GE(vxWorkerLanesOfMachine(), 1u);
	EXPECT_LE(vxWorkerLanesOfMachine(), VX_MAX_WORKER_LANES);
}
