// Size classes, chunk growth and release, misuse answered without a crash, and the container allocator.
#include "lib/framework/memory_pool.h"
#include "lib/framework/pool_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
MemoryPoolOptions netOptions()
{
	return MemoryPoolOptions{8, 65536, 512, 8};
}

// Index of the class with the given block size.
size_t classOf(const MemoryPool &pool, size_t blockSize)
{
	for (size_t i = 0; i < pool.subPoolCount(); ++i)
	{
		if (pool.subPoolInfo(i).blockSize == blockSize)
		{
			return i;
		}
	}
	return SIZE_MAX;
}
} // namespace

TEST(MemoryPool, ClassesAndFirstChunkCapacities)
{
	MemoryPool pool(netOptions());
	ASSERT_EQ(pool.subPoolCount(), 14u);
	const size_t expected[] = {512, 256, 128, 64, 32, 16, 8, 8, 8, 8, 8, 8, 8, 8};
	for (size_t i = 0; i < 14; ++i)
	{
		const auto info = pool.subPoolInfo(i);
		EXPECT_EQ(info.blockSize, size_t(8) << i);
		EXPECT_EQ(info.chunkCapacities, std::vector<size_t>{expected[i]});
		EXPECT_EQ(info.totalFreeBlocks, expected[i]);
	}
	MemoryPool mesh(MemoryPoolOptions{32, 65536, 512, 8});
	EXPECT_EQ(mesh.subPoolCount(), 12u);
	EXPECT_EQ(mesh.largest_supported_block_size(), 65536u);
}

TEST(MemoryPool, RequestsPickTheSmallestFittingClass)
{
	MemoryPool pool(netOptions());
	struct Case
	{
		size_t size, alignment, blockSize;
	};
	for (const Case &c : {Case{9, 1, 16}, Case{65536, 8, 65536}, Case{8, 64, 64}, Case{1, 1, 8}, Case{100, 4, 128}})
	{
		const size_t cls = classOf(pool, c.blockSize);
		const size_t before = pool.subPoolInfo(cls).totalFreeBlocks;
		void *p = pool.allocate(c.size, c.alignment);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
		EXPECT_EQ(pool.subPoolInfo(cls).totalFreeBlocks, before - 1) << c.size;
		std::memset(p, 0xAB, c.size); // the block is really that large
		pool.deallocate(p, c.size, c.alignment);
		EXPECT_EQ(pool.subPoolInfo(cls).totalFreeBlocks, before) << c.size;
	}
	EXPECT_EQ(pool.allocate(65537, 1), nullptr);
	EXPECT_EQ(pool.allocate(0, 1), nullptr);
	EXPECT_EQ(pool.allocate(8, 3), nullptr); // no class is a multiple of 3
	pool.deallocate(nullptr, 8, 1);
}

TEST(MemoryPool, ChunksGrowByDoublingAndOlderEmptyChunksAreReleased)
{
	MemoryPool pool(netOptions());
	std::vector<void *> first, second;
	for (int i = 0; i < 512; ++i)
	{
		first.push_back(pool.allocate(8, 8));
	}
	EXPECT_EQ(pool.subPoolInfo(0).chunkCapacities, (std::vector<size_t>{512}));
	EXPECT_EQ(pool.subPoolInfo(0).totalFreeBlocks, 0u);
	second.push_back(pool.allocate(8, 8)); // the 513th
	EXPECT_EQ(pool.subPoolInfo(0).chunkCapacities, (std::vector<size_t>{512, 1024}));
	EXPECT_EQ(pool.subPoolInfo(0).totalFreeBlocks, 1023u);
	for (int i = 1; i < 1024; ++i)
	{
		second.push_back(pool.allocate(8, 8));
	}
	void *third = pool.allocate(8, 8);
	EXPECT_EQ(pool.subPoolInfo(0).chunkCapacities, (std::vector<size_t>{512, 1024, 2048}));
	pool.deallocate(third, 8, 8);

	// The newest chunk stays when it empties; an older one that empties is given back.
	for (void *p : first)
	{
		pool.deallocate(p, 8, 8);
	}
	EXPECT_EQ(pool.subPoolInfo(0).chunkCapacities, (std::vector<size_t>{1024, 2048}));
	EXPECT_EQ(pool.subPoolInfo(0).totalFreeBlocks, 2048u);

	// Returned blocks are handed out again before fresh ones.
	pool.deallocate(second[5], 8, 8);
	EXPECT_EQ(pool.allocate(8, 8), second[5]);
}

TEST(MemoryPool, ForeignAndOffsetPointersChangeNothing)
{
	MemoryPool pool(netOptions());
	MemoryPool other(netOptions());
	void *mine = pool.allocate(16, 8);
	void *foreign = other.allocate(16, 8);
	const size_t before = pool.subPoolInfo(1).totalFreeBlocks;
	pool.deallocate(foreign, 16, 8);
	pool.deallocate(static_cast<uint8_t *>(mine) + 4, 16, 4);
	int onStack = 0;
	pool.deallocate(&onStack, 16, 8);
	EXPECT_EQ(pool.subPoolInfo(1).totalFreeBlocks, before);
	pool.deallocate(mine, 16, 8);
	EXPECT_EQ(pool.subPoolInfo(1).totalFreeBlocks, before + 1);
	other.deallocate(foreign, 16, 8);
}

// Every block of the one chunk given back, then one of them again: the full free list refuses it, and a block not
// taken back is not counted free (the count would promise a block that no free list holds).
TEST(MemoryPool, ABlockFreedTwiceIntoAFullFreeListIsNotCounted)
{
	MemoryPool pool(netOptions());
	const size_t capacity = pool.subPoolInfo(1).totalFreeBlocks;
	std::vector<void *> blocks;
	for (size_t i = 0; i < capacity; ++i)
	{
		blocks.push_back(pool.allocate(16, 8));
	}
	ASSERT_EQ(pool.subPoolInfo(1).totalFreeBlocks, 0u);
	for (void *block : blocks)
	{
		pool.deallocate(block, 16, 8);
	}
	ASSERT_EQ(pool.subPoolInfo(1).totalFreeBlocks, capacity);
	pool.deallocate(blocks[0], 16, 8);
	EXPECT_EQ(pool.subPoolInfo(1).totalFreeBlocks, capacity);
}

TEST(MemoryPool, BadOptionsAreFixedUp)
{
	MemoryPool pool(MemoryPoolOptions{5, 100, 2, 0});
	EXPECT_EQ(pool.largest_supported_block_size(), 128u);
	EXPECT_EQ(pool.subPoolInfo(0).blockSize, 8u);
	EXPECT_EQ(pool.subPoolInfo(0).chunkCapacities, std::vector<size_t>{16}); // 2 < 8 becomes 16
	EXPECT_NE(pool.allocate(100, 4), nullptr);
}

TEST(PoolAllocator, SmallAndOversizedBuffers)
{
	MemoryPool pool(netOptions());
	const size_t freeBefore = pool.subPoolInfo(classOf(pool, 1024)).totalFreeBlocks;
	{
		std::vector<uint8_t, PoolAllocator<uint8_t>> v{PoolAllocator<uint8_t>(pool)};
		v.reserve(1000);
		EXPECT_EQ(pool.subPoolInfo(classOf(pool, 1024)).totalFreeBlocks, freeBefore - 1);
		v.assign(1000, 7);
		auto moved = std::move(v);
		std::vector<uint8_t, PoolAllocator<uint8_t>> big(100000, 1, PoolAllocator<uint8_t>(pool));
		EXPECT_EQ(big[99999], 1);
		auto copy = big;
		EXPECT_EQ(copy.size(), 100000u);
	}
	EXPECT_EQ(pool.subPoolInfo(classOf(pool, 1024)).totalFreeBlocks, freeBefore);

	PoolAllocator<uint64_t> alloc(pool);
	PoolAllocator<uint64_t> stranger(pool);
	uint64_t *big = alloc.allocate(10000);
	stranger.deallocate(big, 10000); // not this allocator's: asserted and left alone
	alloc.deallocate(big, 10000);
	EXPECT_FALSE(alloc == stranger);
	EXPECT_TRUE(alloc == PoolAllocator<uint8_t>(alloc));
}

TEST(PoolAllocator, MovedFromAllocatorsAndContainersStayUsable)
{
	MemoryPool pool(netOptions());
	PoolAllocator<uint8_t> alloc(pool);
	PoolAllocator<uint8_t> moved(std::move(alloc));
	EXPECT_TRUE(alloc == moved); // a move leaves the source equal to the result
	PoolAllocator<uint8_t> assigned(pool);
	assigned = std::move(moved);
	EXPECT_TRUE(assigned == moved);

	// A container emptied by a move takes a large buffer again through the allocator it kept.
	std::vector<uint8_t, PoolAllocator<uint8_t>> v(100000, 1, PoolAllocator<uint8_t>(pool));
	auto taken = std::move(v);
	v.assign(100000, 2);
	EXPECT_EQ(v[99999], 2);
	EXPECT_TRUE(v.get_allocator() == taken.get_allocator());
	std::vector<uint8_t, PoolAllocator<uint8_t>> target(PoolAllocator<uint8_t>{pool});
	target = std::move(taken);
	taken.assign(70000, 3);
	EXPECT_EQ(target[0], 1);
	EXPECT_EQ(taken[69999], 3);
}

TEST(PoolAllocator, CopiesOnTwoThreadsFreeLargeBlocks)
{
	MemoryPool pool(netOptions());
	const PoolAllocator<uint8_t> shared(pool);
	auto churn = [copy = shared]() mutable
	{
		for (int i = 0; i < 100000; ++i)
		{
			uint8_t *block = copy.allocate(70000 + size_t(i % 7));
			copy.deallocate(block, 70000 + size_t(i % 7));
		}
	};
	std::thread a(churn);
	std::thread b(churn);
	a.join();
	b.join();
	// Every block went back: a block the set lost would now be refused here.
	PoolAllocator<uint8_t> copy(shared);
	uint8_t *last = copy.allocate(80000);
	copy.deallocate(last, 80000);
}
