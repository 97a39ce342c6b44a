// The script engine's small blocks: the sizes the engine sees are malloc's, and blocks keep their contents
// whatever is taken, freed and resized around them.
#include "script/qjsblocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
struct PoolDeleter
{
	void operator()(ScriptBlockPool *pool) const { deleteScriptBlockPool(pool); }
};
using Pool = std::unique_ptr<ScriptBlockPool, PoolDeleter>;

// The blocks malloc gives while its heap is still fresh: a heap that earlier tests of the process left full of
// holes may hand out a hole a little larger than the request, and its usable size then says more about those
// tests than about malloc's rule. Taken once, when the program starts.
struct BlockResize
{
	size_t from;
	size_t to;
	bool inPlace;
	bool pooledAfter;
};
const BlockResize kBlockResizes[] = {
    {40, 30, true, true},      // same block size
    {100, 80, true, true},     // 16 bytes would be left over: too small for a block of its own
    {100, 40, false, true},    // moves to the smaller size
    {24, 500, false, true},    // grows within the small sizes
    {500, 2000, false, false}, // grows past them, into malloc
    {2000, 100, true, false},  // a malloc block stays one
};
constexpr size_t kLargestMeasuredRequest = 2048;

struct FreshMallocSizes
{
	std::vector<size_t> usable;     // by request size
	std::vector<size_t> shrunkSize; // by entry of kBlockResizes: the usable size after realloc to the smaller size
	FreshMallocSizes()
	{
		// The smallest of a few blocks taken at once: a hole that fits a request exactly or splits leaves malloc's
		// own rule.
		for (size_t size = 0; size <= kLargestMeasuredRequest; ++size)
		{
			void *blocks[4];
			size_t smallest = SIZE_MAX;
			for (void *&block : blocks)
			{
				block = malloc(size);
				smallest = std::min(smallest, malloc_usable_size(block));
			}
			for (void *block : blocks)
			{
				free(block);
			}
			usable.push_back(smallest);
		}
		for (const BlockResize &r : kBlockResizes)
		{
			void *block = realloc(malloc(r.from), r.to);
			shrunkSize.push_back(malloc_usable_size(block));
			free(block);
		}
	}
};
const FreshMallocSizes kFreshMallocSizes;

size_t mallocUsable(size_t size)
{
	return kFreshMallocSizes.usable.at(size);
}

void fill(void *block, size_t size, uint32_t id)
{
	auto *bytes = static_cast<unsigned char *>(block);
	for (size_t i = 0; i < size; ++i)
	{
		bytes[i] = static_cast<unsigned char>(id * 31 + i);
	}
}

bool holds(const void *block, size_t size, uint32_t id)
{
	const auto *bytes = static_cast<const unsigned char *>(block);
	for (size_t i = 0; i < size; ++i)
	{
		if (bytes[i] != static_cast<unsigned char>(id * 31 + i))
		{
			return false;
		}
	}
	return true;
}
} // namespace

TEST(ScriptBlocks, EveryRequestGetsMallocsUsableSizeAndBlocksNeverOverlap)
{
	Pool pool(newScriptBlockPool());
	if (!pool)
	{
		GTEST_SKIP() << "no pool in this build (sanitizers watch malloc's blocks)";
	}
	struct Live
	{
		void *block;
		size_t usable;
	};
	std::vector<Live> live;
	for (size_t size = 0; size <= 1100; ++size)
	{
		void *block = scriptBlockAlloc(pool.get(), size);
		ASSERT_NE(block, nullptr);
		const size_t usable = scriptBlockUsableSize(block);
		// A block handed on to malloc has the size of the block malloc gave, hole or not.
		EXPECT_EQ(usable, scriptBlockOwns(block) ? mallocUsable(size) : malloc_usable_size(block)) << size;
		EXPECT_EQ(scriptBlockOwns(block), size <= 1016) << size;
		EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
		fill(block, usable, static_cast<uint32_t>(live.size()));
		live.push_back({block, usable});
	}
	for (size_t i = 0; i < live.size(); ++i)
	{
		EXPECT_TRUE(holds(live[i].block, live[i].usable, static_cast<uint32_t>(i))) << i;
		scriptBlockFree(live[i].block);
	}
}

TEST(ScriptBlocks, ResizingKeepsTheContentsAndShrinksInPlaceWhereMallocWould)
{
	Pool pool(newScriptBlockPool());
	if (!pool)
	{
		GTEST_SKIP() << "no pool in this build (sanitizers watch malloc's blocks)";
	}
	for (size_t i = 0; i < std::size(kBlockResizes); ++i)
	{
		const BlockResize &c = kBlockResizes[i];
		void *block = scriptBlockAlloc(pool.get(), c.from);
		fill(block, c.from, 7);
		void *resized = scriptBlockRealloc(pool.get(), block, c.to);
		ASSERT_NE(resized, nullptr) << c.from << " -> " << c.to;
		if (c.inPlace)
		{
			EXPECT_EQ(resized, block) << c.from << " -> " << c.to;
		}
		EXPECT_EQ(scriptBlockOwns(resized), c.pooledAfter) << c.from << " -> " << c.to;
		EXPECT_TRUE(holds(resized, std::min(c.from, c.to), 7)) << c.from << " -> " << c.to;
		// Shrinking in place is malloc's rule too, so the engine sees the usable size it saw with malloc alone.
		if (c.to < c.from)
		{
			EXPECT_EQ(scriptBlockUsableSize(resized), kFreshMallocSizes.shrunkSize[i]) << c.from << " -> " << c.to;
		}
		else
		{
			EXPECT_EQ(scriptBlockUsableSize(resized), c.pooledAfter ? mallocUsable(c.to) : malloc_usable_size(resized))
			    << c.from << " -> " << c.to;
		}
		scriptBlockFree(resized);
	}
}

TEST(ScriptBlocks, ManyBlocksTakenFreedAndResizedInTurnKeepTheirContents)
{
	Pool pool(newScriptBlockPool());
	if (!pool)
	{
		GTEST_SKIP() << "no pool in this build (sanitizers watch malloc's blocks)";
	}
	// Enough blocks of each size for many slabs, so slabs fill, empty, go back and come again.
	struct Live
	{
		void *block = nullptr;
		size_t size = 0;
		uint32_t id = 0;
	};
	std::vector<Live> live(20000);
	uint32_t state = 12345;
	auto next = [&state]
	{
		state = state * 1103515245u + 12345u;
		return state >> 8;
	};
	uint32_t ids = 0;
	for (int round = 0; round < 6; ++round)
	{
		for (Live &slot : live)
		{
			const uint32_t roll = next();
			if (slot.block && roll % 3 == 0)
			{
				ASSERT_TRUE(holds(slot.block, slot.size, slot.id));
				scriptBlockFree(slot.block);
				slot = Live{};
			}
			else if (slot.block && roll % 3 == 1)
			{
				const size_t size = next() % 1200;
				void *resized = scriptBlockRealloc(pool.get(), slot.block, size == 0 ? 1 : size);
				ASSERT_NE(resized, nullptr);
				ASSERT_TRUE(holds(resized, std::min(slot.size, size == 0 ? size_t(1) : size), slot.id));
				slot = Live{resized, size == 0 ? 1 : size, ++ids};
				fill(slot.block, slot.size, slot.id);
			}
			else if (!slot.block)
			{
				slot.size = next() % (round % 2 ? 64 : 1100);
				slot.block = scriptBlockAlloc(pool.get(), slot.size);
				ASSERT_NE(slot.block, nullptr);
				slot.id = ++ids;
				fill(slot.block, slot.size, slot.id);
			}
		}
	}
	for (const Live &slot : live)
	{
		if (slot.block)
		{
			EXPECT_TRUE(holds(slot.block, slot.size, slot.id));
			scriptBlockFree(slot.block);
		}
	}
}
