// Each chunk keeps a ring of returned blocks; older chunks that empty out are given back,
// the newest chunk of a class always stays.
#include "lib/framework/memory_pool.h"

#include "lib/framework/debug.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Hands out blocks from size classes held in ascending order; each class is a list of chunks, and
// each chunk is one aligned allocation. A request takes the first class that fits, then a returned
// block, then a never-used one, and the class grows only when it has no free block. A chunk's
// freeCount covers both its ring and the blocks from nextUnused on, and totalFreeBlocks is the sum
// over the class, so the two counts must change together. Freeing repeats the class choice from
// size and alignment, then finds the chunk by address.
struct MemoryPool::Chunk
{
	Chunk(size_t blockSize_, size_t capacity_)
	    : blockSize(blockSize_), capacity(capacity_), freeCount(capacity_), ring(capacity_ + 1, nullptr)
	{
		// Aligned to the block size, so every block satisfies any alignment its class accepts.
		memory = static_cast<uint8_t *>(std::aligned_alloc(blockSize, blockSize * capacity));
		if (memory == nullptr)
		{
			throw std::bad_alloc();
		}
		std::memset(memory, 0, blockSize * capacity);
	}
	~Chunk() { std::free(memory); }
	Chunk(const Chunk &) = delete;
	Chunk &operator=(const Chunk &) = delete;

	bool contains(const void *p) const
	{
		const uint8_t *b = static_cast<const uint8_t *>(p);
		return b >= memory && b < memory + blockSize * capacity;
	}
	bool ringEmpty() const { return head == tail; }
	bool ringFull() const { return (tail + 1) % ring.size() == head; }

	size_t blockSize;
	size_t capacity;
	size_t freeCount;
	// Index of the first block never handed out; the blocks below it are in use or in the ring.
	size_t nextUnused = 0;
	uint8_t *memory = nullptr;
	// One slot more than the capacity: head == tail means empty, so a ring holding every block
	// needs a spare slot to look different. For 8 blocks it has 9 slots.
	std::vector<void *> ring;
	size_t head = 0;
	size_t tail = 0;
};

struct MemoryPool::SubPool
{
	size_t blockSize = 0;
	size_t totalFreeBlocks = 0;
	std::list<Chunk> chunks;
};

namespace
{
bool isPowerOfTwo(uint64_t v)
{
	// Clearing the lowest set bit leaves nothing of a power of two: 8 & 7 is 0, while 12 & 11 is
	// 8.
	return v != 0 && (v & (v - 1)) == 0;
}

uint64_t roundUpToPowerOfTwo(uint64_t v)
{
	uint64_t p = 1;
	while (p < v)
	{
		p <<= 1;
	}
	return p;
}

bool isAligned(const void *p, size_t alignment)
{
	return alignment == 0 || reinterpret_cast<uintptr_t>(p) % alignment == 0;
}
} // namespace

MemoryPool::MemoryPool(const MemoryPoolOptions &options)
{
	MemoryPoolOptions fixed = options;
	fixup_options(fixed);
	smallestBlockSize = fixed.minimal_supported_block_size;
	largestBlockSize = fixed.largest_required_block_size;
	capacityForSmallest = fixed.required_capacity_for_smallest_sub_pool;
	minimalCapacity = fixed.minimal_required_capacity;
	allocate_sub_pools();
}

// Defined here because the header only declares SubPool, and destroying the unique_ptrs needs the
// complete type.
MemoryPool::~MemoryPool() = default;

void MemoryPool::fixup_options(MemoryPoolOptions &o)
{
	ASSERT(isPowerOfTwo(o.minimal_supported_block_size) && isPowerOfTwo(o.largest_required_block_size),
	       "Block size should be a power of 2");
	ASSERT(o.minimal_required_capacity > 0, "Invalid minimal required size class capacity");
	ASSERT(o.required_capacity_for_smallest_sub_pool >= o.minimal_required_capacity,
	       "Invalid required capacity for smallest sub-pool");
	if (o.minimal_required_capacity == 0)
	{
		o.minimal_required_capacity = 8;
	}
	if (o.required_capacity_for_smallest_sub_pool < o.minimal_required_capacity)
	{
		o.required_capacity_for_smallest_sub_pool = 2 * o.minimal_required_capacity;
	}
	o.minimal_supported_block_size = roundUpToPowerOfTwo(o.minimal_supported_block_size);
	o.largest_required_block_size = roundUpToPowerOfTwo(o.largest_required_block_size);
}

void MemoryPool::allocate_sub_pools()
{
	for (size_t b = smallestBlockSize; b <= largestBlockSize; b *= 2)
	{
		auto pool = std::make_unique<SubPool>();
		pool->blockSize = b;
		// Classes start with equal bytes until the minimum takes over: with 512 blocks of 8 bytes
		// and a minimum of 8, the 64-byte class gets 64 blocks, the 512-byte class 8, and the
		// 1024-byte class 8 rather than 4.
		const size_t capacity = std::max(smallestBlockSize * capacityForSmallest / b, minimalCapacity);
		pool->chunks.emplace_back(b, capacity);
		pool->totalFreeBlocks = capacity;
		subPools.push_back(std::move(pool));
	}
}

MemoryPool::SubPool *MemoryPool::findSubPool(size_t size, size_t alignment)
{
	// The larger of size and alignment decides: 24 bytes aligned to 16 take a 32-byte block, 4
	// bytes aligned to 64 a 64-byte one. An alignment that is not a power of two, such as 3, fits
	// no class and gives null.
	const size_t need = std::max(size, alignment);
	for (auto &pool : subPools)
	{
		if (pool->blockSize >= need && (alignment == 0 || pool->blockSize % alignment == 0))
		{
			return pool.get();
		}
	}
	return nullptr;
}

void *MemoryPool::allocate_from_freelist(SubPool &pool, Chunk &chunk, size_t alignment)
{
	ASSERT_OR_RETURN(nullptr, !chunk.ringEmpty(), "Free list is empty");
	void *block = chunk.ring[chunk.head];
	ASSERT_OR_RETURN(nullptr, isAligned(block, alignment), "Block returned from free list is not properly aligned");
	chunk.head = (chunk.head + 1) % chunk.ring.size();
	--chunk.freeCount;
	--pool.totalFreeBlocks;
	return block;
}

void *MemoryPool::allocate_fresh(SubPool &pool, Chunk &chunk, size_t alignment)
{
	void *block = chunk.memory + chunk.nextUnused * chunk.blockSize;
	ASSERT_OR_RETURN(nullptr, isAligned(block, alignment), "Block returned is not properly aligned");
	++chunk.nextUnused;
	--chunk.freeCount;
	--pool.totalFreeBlocks;
	return block;
}

void *MemoryPool::allocate(size_t size, size_t alignment)
{
	ASSERT_OR_RETURN(nullptr, size != 0 && size <= largestBlockSize,
	                 "Invalid allocation size (doesn't fit into any available size class): %zu", size);
	SubPool *pool = findSubPool(size, alignment);
	ASSERT_OR_RETURN(nullptr, pool != nullptr, "No available blocks in any pool for size %zu and alignment %zu", size,
	                 alignment);
	if (pool->totalFreeBlocks > 0)
	{
		for (Chunk &chunk : pool->chunks)
		{
			if (!chunk.ringEmpty())
			{
				return allocate_from_freelist(*pool, chunk, alignment);
			}
		}
		// Untouched memory is used only when no chunk has a returned block. Fresh blocks are still
		// zero from the chunk's creation; reused ones are not cleared.
		for (Chunk &chunk : pool->chunks)
		{
			if (chunk.nextUnused < chunk.capacity)
			{
				return allocate_fresh(*pool, chunk, alignment);
			}
		}
		ASSERT(false, "totalFreeBlocks > 0 but no available block found");
		return nullptr;
	}
	// Doubles from the newest chunk: 8 blocks, then 16, then 32. The total rises only after the
	// chunk is built, so a failed allocation, which throws, leaves it unchanged.
	const size_t capacity = pool->chunks.back().capacity * 2;
	Chunk &chunk = pool->chunks.emplace_back(pool->blockSize, capacity);
	pool->totalFreeBlocks += capacity;
	return allocate_fresh(*pool, chunk, alignment);
}

void MemoryPool::deallocate(void *block, size_t size, size_t alignment)
{
	if (block == nullptr)
	{
		return;
	}
	SubPool *pool = findSubPool(size, alignment);
	ASSERT_OR_RETURN(, pool != nullptr, "No sub-pool found for deallocation (bytes=%zu, alignment=%zu)", size,
	                 alignment);
	auto it = std::find_if(pool->chunks.begin(), pool->chunks.end(), [&](const Chunk &c) { return c.contains(block); });
	if (it != pool->chunks.end())
	{
		const size_t offset = static_cast<size_t>(static_cast<uint8_t *>(block) - it->memory);
		if (offset % it->blockSize != 0)
		{
			ASSERT(false, "Pointer is not aligned to block size");
			it = pool->chunks.end();
		}
	}
	ASSERT_OR_RETURN(, it != pool->chunks.end(), "Pointer %p not from this pool", block);

	Chunk &chunk = *it;
	// This is the chunk's last block in use, so the whole chunk can go unless it is the newest.
	// Its other blocks are already in the total: at capacity 8, seven are counted, so the total
	// drops by 7.
	if (chunk.freeCount + 1 == chunk.capacity && std::next(it) != pool->chunks.end())
	{
		pool->totalFreeBlocks = pool->totalFreeBlocks + 1 - chunk.capacity;
		pool->chunks.erase(it);
		return;
	}
	// Counted free only once it is taken back: a block freed twice would otherwise leave the count above the blocks
	// the free lists hold, and allocation would look for one that is not there.
	ASSERT_OR_RETURN(, !chunk.ringFull(), "Free list is full");
	++pool->totalFreeBlocks;
	chunk.ring[chunk.tail] = block;
	chunk.tail = (chunk.tail + 1) % chunk.ring.size();
	++chunk.freeCount;
}

MemoryPool::SubPoolInfo MemoryPool::subPoolInfo(size_t index) const
{
	SubPoolInfo info;
	if (index < subPools.size())
	{
		const SubPool &pool = *subPools[index];
		info.blockSize = pool.blockSize;
		info.totalFreeBlocks = pool.totalFreeBlocks;
		for (const Chunk &c : pool.chunks)
		{
			info.chunkCapacities.push_back(c.capacity);
		}
	}
	return info;
}

MemoryPool &getNetMessageMemoryPool()
{
	// Never destroyed: messages held by other static objects may be freed after this one would go,
	// and the system reclaims the memory at exit anyway.
	static MemoryPool *pool = new MemoryPool(MemoryPoolOptions{8, 65536, 512, 8});
	return *pool;
}
