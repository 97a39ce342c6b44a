// Small blocks for one script runtime's engine allocations. The engine makes and frees millions of small blocks
// (objects, property tables, layouts, strings) per game minute; general-purpose malloc spends most of its time on
// them binning, splitting and merging. Here each block size has its own 64 KB slabs and free lists.
//
// A block of a request of n bytes is exactly as large as malloc's fresh block for n (n plus its 8-byte header,
// rounded up to 16, at least 32) and reports the same usable size, so the engine's view of its heap (its totals,
// its memory limit, its collection threshold and the room it finds in a block) is what it was with malloc.
#pragma once

#include <cstddef>

class ScriptBlockPool;

// Null when no pool can be had (address space refused): the runtime then allocates with malloc alone.
ScriptBlockPool *newScriptBlockPool();
// Releases the pool's slabs; every block taken from it must have been freed.
void deleteScriptBlockPool(ScriptBlockPool *pool);

// A block of at least `size` bytes, or null when the size is not a small one or no slab can be had (then the
// caller falls back to malloc).
void *scriptBlockAlloc(ScriptBlockPool *pool, size_t size);
// Whether the block came from a pool (of any runtime).
bool scriptBlockOwns(const void *ptr);
// The usable size of a pooled block; malloc's usable size for any other block.
size_t scriptBlockUsableSize(const void *ptr);
// Frees a pooled block; others go to free().
void scriptBlockFree(void *ptr);
// Resizes a block of any origin as malloc's realloc would (same usable sizes for the same requests); a pooled
// block moves to the size that fits, or to malloc when it grows past the small sizes. Null when no room; the
// block is then unchanged.
void *scriptBlockRealloc(ScriptBlockPool *pool, void *ptr, size_t size);
