// Size-segregated slabs for the script engine's small blocks (see qjsblocks.h).
#include "script/qjsblocks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define VX_SCRIPT_BLOCKS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VX_SCRIPT_BLOCKS_SANITIZED 1
#endif
#endif

namespace
{
// malloc's block geometry on this platform: an 8-byte size word before each block, 16-byte steps, 32 at least.
constexpr size_t BLOCK_HEADER = 8;
constexpr size_t BLOCK_STEP = 16;
constexpr size_t SMALLEST_BLOCK = 32;
// Blocks up to this size (header included) come from slabs; larger ones from malloc.
constexpr size_t LARGEST_BLOCK = 1024;
constexpr size_t SIZE_CLASSES = (LARGEST_BLOCK - SMALLEST_BLOCK) / BLOCK_STEP + 1;
constexpr size_t LARGEST_SMALL_REQUEST = LARGEST_BLOCK - BLOCK_HEADER;

constexpr size_t SLAB_BYTES = 64 * 1024;
constexpr size_t SLAB_HEADER = 64;
// Address space set aside once per process; pages are committed only as slabs are used. A runtime that finds
// it spent allocates with malloc.
constexpr size_t RESERVED_BYTES = size_t(8) << 30;
// Emptied slabs kept committed for reuse (64 MB) before further ones give their pages back: a collection empties
// many slabs at once that the next calls fill again, and giving pages back costs a fault for every page refilled.
constexpr size_t COMMITTED_SPARE_SLABS = 1024;

constexpr size_t blockSizeFor(size_t request)
{
	return request + BLOCK_HEADER + BLOCK_STEP - 1 < SMALLEST_BLOCK
	           ? SMALLEST_BLOCK
	           : (request + BLOCK_HEADER + BLOCK_STEP - 1) & ~(BLOCK_STEP - 1);
}

constexpr size_t classOf(size_t blockSize)
{
	return (blockSize - SMALLEST_BLOCK) / BLOCK_STEP;
}

struct Slab
{
	ScriptBlockPool *owner;
	Slab *prev; // neighbours in the owner's list of slabs of this size with room; `next` also links spare slabs
	Slab *next;
	void *freeBlocks; // freed blocks, linked through their first word
	uint32_t blockSize;
	uint32_t untouched; // offset of the first block never handed out
	uint32_t live;
	bool listed;
};
static_assert(sizeof(Slab) <= SLAB_HEADER && SLAB_HEADER % BLOCK_STEP == 0);

// The process's slab space: slabs handed out from `base` in order, emptied ones kept on a stack for reuse.
struct SlabSpace
{
	std::mutex lock;
	bool reserved = false;
	char *base = nullptr;
	size_t slabsUsed = 0;
	size_t slabCount = 0;
	Slab *spare = nullptr;
	size_t spareCount = 0;
};

SlabSpace &slabSpace()
{
	static SlabSpace space;
	return space;
}

// Read without the lock by every usable-size query; set once (zero until then).
std::atomic<uintptr_t> spaceBegin{0};

bool reserveSpace(SlabSpace &space)
{
	if (space.reserved)
	{
		return space.base != nullptr;
	}
	space.reserved = true;
	void *range = mmap(nullptr, RESERVED_BYTES + SLAB_BYTES, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
	                   -1, 0);
	if (range == MAP_FAILED)
	{
		return false;
	}
	const uintptr_t aligned = (reinterpret_cast<uintptr_t>(range) + SLAB_BYTES - 1) & ~(SLAB_BYTES - 1);
	space.base = reinterpret_cast<char *>(aligned);
	space.slabCount = RESERVED_BYTES / SLAB_BYTES;
	spaceBegin.store(aligned, std::memory_order_release);
	return true;
}

Slab *takeSlab()
{
	SlabSpace &space = slabSpace();
	std::lock_guard<std::mutex> guard(space.lock);
	if (space.spare)
	{
		Slab *slab = space.spare;
		space.spare = slab->next;
		--space.spareCount;
		return slab;
	}
	if (!reserveSpace(space) || space.slabsUsed == space.slabCount)
	{
		return nullptr;
	}
	char *slab = space.base + space.slabsUsed * SLAB_BYTES;
	if (mprotect(slab, SLAB_BYTES, PROT_READ | PROT_WRITE) != 0)
	{
		return nullptr;
	}
	++space.slabsUsed;
	return reinterpret_cast<Slab *>(slab);
}

void giveBackSlab(Slab *slab)
{
	SlabSpace &space = slabSpace();
	std::lock_guard<std::mutex> guard(space.lock);
	if (space.spareCount >= COMMITTED_SPARE_SLABS)
	{
		madvise(slab, SLAB_BYTES, MADV_DONTNEED);
	}
	slab->next = space.spare;
	space.spare = slab;
	++space.spareCount;
}

Slab *slabOf(const void *ptr)
{
	return reinterpret_cast<Slab *>(reinterpret_cast<uintptr_t>(ptr) & ~(SLAB_BYTES - 1));
}
} // namespace

class ScriptBlockPool
{
public:
	void *take(size_t blockSize)
	{
		const size_t sizeClass = classOf(blockSize);
		Slab *slab = withRoom[sizeClass];
		if (!slab)
		{
			slab = takeSlab();
			if (!slab)
			{
				return nullptr;
			}
			*slab = Slab{this, nullptr, nullptr, nullptr, static_cast<uint32_t>(blockSize), SLAB_HEADER, 0, false};
			list(sizeClass, slab);
		}
		void *block = slab->freeBlocks;
		if (block)
		{
			slab->freeBlocks = *static_cast<void **>(block);
			// The next block of this size is read for its link at the next call, and freed blocks have mostly
			// left the cache by then: waiting for that load was most of this function's time. Fetching it now
			// lets it arrive while the engine fills the block just taken.
			__builtin_prefetch(slab->freeBlocks, 1);
		}
		else
		{
			block = reinterpret_cast<char *>(slab) + slab->untouched;
			slab->untouched += static_cast<uint32_t>(blockSize);
		}
		++slab->live;
		++live;
		if (!slab->freeBlocks && slab->untouched + blockSize > SLAB_BYTES)
		{
			unlist(sizeClass, slab);
		}
		return block;
	}

	void give(Slab *slab, void *block)
	{
		const size_t sizeClass = classOf(slab->blockSize);
		*static_cast<void **>(block) = slab->freeBlocks;
		slab->freeBlocks = block;
		--slab->live;
		--live;
		if (!slab->listed)
		{
			list(sizeClass, slab);
		}
		// One slab of each size stays, so a size freed and taken in turn does not fetch a slab each time.
		if (slab->live == 0 && (slab->prev || slab->next))
		{
			unlist(sizeClass, slab);
			giveBackSlab(slab);
		}
	}

	// False when blocks are still out: the slabs then stay with the pool.
	bool release()
	{
		if (live != 0)
		{
			return false;
		}
		for (Slab *&head : withRoom)
		{
			while (Slab *slab = head)
			{
				head = slab->next;
				giveBackSlab(slab);
			}
		}
		return true;
	}

private:
	void list(size_t sizeClass, Slab *slab)
	{
		slab->prev = nullptr;
		slab->next = withRoom[sizeClass];
		if (slab->next)
		{
			slab->next->prev = slab;
		}
		withRoom[sizeClass] = slab;
		slab->listed = true;
	}

	void unlist(size_t sizeClass, Slab *slab)
	{
		(slab->prev ? slab->prev->next : withRoom[sizeClass]) = slab->next;
		if (slab->next)
		{
			slab->next->prev = slab->prev;
		}
		slab->prev = slab->next = nullptr;
		slab->listed = false;
	}

	Slab *withRoom[SIZE_CLASSES] = {};
	size_t live = 0;
};

ScriptBlockPool *newScriptBlockPool()
{
#ifdef VX_SCRIPT_BLOCKS_SANITIZED
	// The sanitizers watch malloc's blocks; pooled ones would hide the engine's use of freed memory from them.
	return nullptr;
#else
	return new ScriptBlockPool();
#endif
}

void deleteScriptBlockPool(ScriptBlockPool *pool)
{
	if (pool && pool->release())
	{
		delete pool;
	}
}

bool scriptBlockOwns(const void *ptr)
{
	const uintptr_t at = reinterpret_cast<uintptr_t>(ptr);
	const uintptr_t begin = spaceBegin.load(std::memory_order_acquire);
	return begin != 0 && at - begin < RESERVED_BYTES;
}

void *scriptBlockAlloc(ScriptBlockPool *pool, size_t size)
{
	if (pool && size <= LARGEST_SMALL_REQUEST)
	{
		if (void *block = pool->take(blockSizeFor(size)))
		{
			return block;
		}
	}
	return malloc(size);
}

size_t scriptBlockUsableSize(const void *ptr)
{
	if (scriptBlockOwns(ptr))
	{
		return slabOf(ptr)->blockSize - BLOCK_HEADER;
	}
	return malloc_usable_size(const_cast<void *>(ptr));
}

void scriptBlockFree(void *ptr)
{
	if (scriptBlockOwns(ptr))
	{
		Slab *slab = slabOf(ptr);
		slab->owner->give(slab, ptr);
		return;
	}
	free(ptr);
}

void *scriptBlockRealloc(ScriptBlockPool *pool, void *ptr, size_t size)
{
	if (!scriptBlockOwns(ptr))
	{
		return realloc(ptr, size);
	}
	const size_t oldBlock = slabOf(ptr)->blockSize;
	// Like realloc, a block shrinks in place unless what it would give back could be a block of its own.
	if (size <= LARGEST_SMALL_REQUEST && blockSizeFor(size) <= oldBlock &&
	    oldBlock - blockSizeFor(size) < SMALLEST_BLOCK)
	{
		return ptr;
	}
	void *moved = scriptBlockAlloc(pool, size);
	if (!moved)
	{
		return nullptr;
	}
	std::memcpy(moved, ptr, std::min(size, oldBlock - BLOCK_HEADER));
	scriptBlockFree(ptr);
	return moved;
}
