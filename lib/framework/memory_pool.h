// Fixed-size blocks from power-of-two size classes, each class growing in chunks of doubling capacity,
// so short-lived buffers (network messages, instanced mesh arrays) avoid the general heap.
// A pool takes no lock: use each pool from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

struct MemoryPoolOptions
{
	uint64_t minimal_supported_block_size = 8;
	uint64_t largest_required_block_size = 65536;
	uint64_t required_capacity_for_smallest_sub_pool = 512;
	uint64_t minimal_required_capacity = 8;
};

class MemoryPool
{
public:
	explicit MemoryPool(const MemoryPoolOptions &options);
	~MemoryPool();
	MemoryPool(const MemoryPool &) = delete;
	MemoryPool &operator=(const MemoryPool &) = delete;

	// Null (with an assertion) for sizes outside the classes or impossible alignments.
	void *allocate(size_t size, size_t alignment);
	// Size and alignment must be those of the allocation: they select the size class.
	void deallocate(void *block, size_t size, size_t alignment);
	size_t largest_supported_block_size() const { return largestBlockSize; }

	// What a size class holds now, for diagnostics and tests.
	struct SubPoolInfo
	{
		size_t blockSize = 0;
		size_t totalFreeBlocks = 0;
		std::vector<size_t> chunkCapacities;
	};
	size_t subPoolCount() const { return subPools.size(); }
	SubPoolInfo subPoolInfo(size_t index) const;

private:
	struct Chunk;
	struct SubPool;

	void fixup_options(MemoryPoolOptions &options);
	void allocate_sub_pools();
	SubPool *findSubPool(size_t size, size_t alignment);
	void *allocate_from_freelist(SubPool &pool, Chunk &chunk, size_t alignment);
	void *allocate_fresh(SubPool &pool, Chunk &chunk, size_t alignment);

	size_t smallestBlockSize = 0;
	size_t largestBlockSize = 0;
	size_t capacityForSmallest = 0;
	size_t minimalCapacity = 0;
	std::vector<std::unique_ptr<SubPool>> subPools;
};

// The process-wide pool of network message payloads: classes 8 … 65536 bytes, created on first use
// (thread-safe) and kept until the process ends.
MemoryPool &getNetMessageMemoryPool();
