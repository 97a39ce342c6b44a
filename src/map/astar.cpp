// A* route search. Each worker keeps search contexts keyed by destination: a context explored outward from a
// destination answers later requests to the same tile, usually without searching again.
#include "map/astar.h"

#include "droid/orderdef.h"
#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "map/mapgrid.h"
#include "map/pathfinding.h"
#include "src/objects/multiplaystate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
constexpr uint32_t STRAIGHT_COST = 140;
constexpr uint32_t DIAGONAL_COST = 198;
constexpr uint32_t DANGER_FACTOR = 5;

// T[k] = round(sqrt(140² − k²)): the cost of a straight step bent sideways by k.
struct SmoothTable
{
	uint8_t t[99];
	uint32_t reciprocal[99]; // 2^32 / T[k], rounded up
	SmoothTable()
	{
		for (int k = 0; k < 99; ++k)
		{
			t[k] = uint8_t(std::lround(std::sqrt(double(140 * 140 - k * k))));
			reciprocal[k] = uint32_t((uint64_t(1) << 32) / t[k] + 1);
		}
	}
	// n / T[k], truncated toward zero as the division operator does, for |n| < 2^15: the rounded-up reciprocal
	// is off by less than 2^-17 of a unit there, too little to reach the next integer, and spares a division.
	int32_t divide(int32_t n, uint32_t k) const
	{
		const int32_t sign = n >> 31;
		const uint32_t magnitude = uint32_t((n ^ sign) - sign);
		const int32_t q = int32_t((uint64_t(magnitude) * reciprocal[k]) >> 32);
		return (q ^ sign) - sign;
	}
};
const SmoothTable smooth;

// fpathEstimate read from a table for tiles less than 256 apart each way, the distances of almost every offer. An
// offer's estimate decides the heap comparisons that follow it, and those stall the search when mispredicted until
// the square root arrives; the table's entry arrives sooner, and the offers of one expansion read neighbouring
// entries. Filled from fpathEstimate itself, so every estimate, and every route, is the same.
struct EstimateTable
{
	static constexpr int32_t SIDE = 256;
	std::unique_ptr<uint16_t[]> e{new uint16_t[SIDE * SIDE]};
	EstimateTable()
	{
		static_assert(uint64_t(SIDE) * 140 * 3 / 2 < 65536, "an estimate fits 16 bits");
		for (int32_t dx = 0; dx < SIDE; ++dx)
		{
			for (int32_t dy = 0; dy < SIDE; ++dy)
			{
				e[size_t(dx * SIDE + dy)] = uint16_t(fpathEstimate(dx, dy));
			}
		}
	}
	uint32_t operator()(int32_t dx, int32_t dy) const
	{
		const uint32_t ax = uint32_t(std::abs(dx)), ay = uint32_t(std::abs(dy));
		if ((ax | ay) < uint32_t(SIDE))
		{
			return e[ax * SIDE + ay];
		}
		return fpathEstimate(dx, dy);
	}
};
const EstimateTable estimates;

struct PathTileCoord
{
	int16_t x = 0, y = 0;
	bool operator==(const PathTileCoord &) const = default;
};

struct IgnoreArea
{
	int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
	bool contains(int32_t x, int32_t y) const { return x >= minX && x < maxX && y >= minY && y < maxY; }
	bool operator==(const IgnoreArea &) const = default;
};

IgnoreArea ignoreAreaFrom(const StructureBounds &b)
{
	return {int16_t(b.map.x), int16_t(b.map.y), int16_t(b.map.x + b.size.x), int16_t(b.map.y + b.size.y)};
}

// Tile records are kept column by column, each column padded to a power of two: index x << shift | y, in the
// same order as x * height + y, and a tile's coordinates come back from its index without a division. Maps up to
// this size in either direction.
constexpr int32_t MAX_SEARCH_SIDE = 512;

// The open list: a 4-ary heap whose top is the smallest est, then the larger dist, x, y. The order is total, so
// pops come in the same order as from any heap with this order. A tile holds at most one node: a better
// candidate for an open tile lowers that node's key in place. Its superseded entry would only have been skipped
// when popped (the better one, with the same heuristic, always comes out first), so the result is the same.
// A node is one 64-bit key in that order: est, then the estimate est − dist (smaller for a larger dist at the same
// est), then the complement of the tile's record index (larger x, then larger y, comes first). On maps up to
// 512 × 512 a cost stays below 2^29 (at most 2^18 steps of at most 990), an estimate below 2^17 and an index
// below 2^18.
class PathNodeHeap
{
public:
	static constexpr unsigned INDEX_BITS = 18, ESTIMATE_BITS = 17;
	static constexpr size_t ARITY = 4;
	static constexpr uint64_t INDEX_MASK = (uint64_t(1) << INDEX_BITS) - 1;
	static constexpr uint32_t ESTIMATE_MASK = (uint32_t(1) << ESTIMATE_BITS) - 1;

	static uint64_t key(uint32_t dist, uint32_t estimate, uint32_t index)
	{
		return uint64_t(dist + estimate) << (INDEX_BITS + ESTIMATE_BITS) | uint64_t(estimate) << INDEX_BITS |
		       (INDEX_MASK - index);
	}
	static uint32_t indexOf(uint64_t k) { return uint32_t(INDEX_MASK - (k & INDEX_MASK)); }
	static uint32_t estimateOf(uint64_t k) { return uint32_t(k >> INDEX_BITS) & ESTIMATE_MASK; }
	static uint32_t estOf(uint64_t k) { return uint32_t(k >> (INDEX_BITS + ESTIMATE_BITS)); }

	// The heap's arrays and node count as plain values: the search works on a copy in its own variables, which
	// no store through a pointer can touch, and hands the count back when it stops.
	// A search also keeps one node out of the heap, the smallest pushed since the last one came out: often it is the
	// next to come out, which then costs no climb to the top and no sift down from it.
	struct View
	{
		uint64_t *keys;
		uint32_t *position; // heap index of each open tile's node, or HELD
		size_t count;
		uint64_t held = NONE;
		// The held node's tile, kept apart from its key: a tile popped from the held slot is known before the key's
		// estimate (a square root) is, so the next expansion's reads need not wait for it.
		uint32_t heldIndex = 0;

		static constexpr uint32_t HELD = UINT32_MAX;

		bool empty() const { return count == 0 && held == NONE; }
		void push(uint64_t k, uint32_t index)
		{
			if (k < held)
			{
				if (held != NONE)
				{
					heapPush(held);
				}
				held = k;
				heldIndex = index;
				position[index] = HELD;
			}
			else
			{
				heapPush(k);
			}
		}
		// The open tile's node, with its estimate, gets a smaller dist.
		void lower(uint32_t index, uint32_t dist)
		{
			const uint32_t at = position[index];
			if (at == HELD)
			{
				held = key(dist, estimateOf(held), index);
			}
			else
			{
				siftUp(at, key(dist, estimateOf(keys[at]), index));
			}
		}
		// The held node into the heap, so that the heap holds every node.
		void release()
		{
			if (held != NONE)
			{
				heapPush(held);
				held = NONE;
			}
		}
		void heapPush(uint64_t k)
		{
			keys[count + ARITY - 1] = NONE;
			siftUp(count++, k);
		}
		// The smallest node, and its tile.
		uint64_t pop(uint32_t &index)
		{
			if (held < keys[0]) // the top is NONE when the heap is empty
			{
				const uint64_t k = held;
				held = NONE;
				index = heldIndex;
				return k;
			}
			const uint64_t top = keys[0];
			index = indexOf(top);
			if (held != NONE)
			{
				// The held node takes the top's place: it is small, so it goes down a step or two, where the last
				// node would go down to the bottom, and it need not climb in later.
				siftDown(0, held);
				held = NONE;
				return top;
			}
			const uint64_t last = keys[--count];
			keys[count] = NONE;
			if (count != 0)
			{
				siftDown(0, last);
			}
			return top;
		}
		void place(size_t i, uint64_t k)
		{
			keys[i] = k;
			position[indexOf(k)] = uint32_t(i);
		}
		void siftUp(size_t i, uint64_t k)
		{
			while (i > 0)
			{
				const size_t parent = (i - 1) / ARITY;
				const uint64_t p = keys[parent];
				if (!(k < p))
				{
					break;
				}
				place(i, p);
				i = parent;
			}
			place(i, k);
		}
		void siftDown(size_t i, uint64_t k)
		{
			static_assert(ARITY == 4);
			for (;;)
			{
				const size_t first = ARITY * i + 1;
				if (first >= count)
				{
					break;
				}
				// The smallest of the four in two rounds of pairs, by arithmetic rather than branches (which child
				// wins is a coin toss).
				const uint64_t a = keys[first], b = keys[first + 1], c = keys[first + 2], d = keys[first + 3];
				const size_t ab = first + size_t(b < a), cd = first + 2 + size_t(d < c);
				const uint64_t abKey = std::min(a, b), cdKey = std::min(c, d);
				const uint64_t second = uint64_t(0) - uint64_t(cdKey < abKey);
				const size_t best = ab ^ ((ab ^ cd) & second);
				const uint64_t bestKey = abKey ^ ((abKey ^ cdKey) & second);
				if (!(bestKey < k))
				{
					break;
				}
				place(i, bestKey);
				i = best;
			}
			place(i, k);
		}
	};

	bool empty() const { return count == 0; }
	// Room for a node on every tile (a tile holds at most one).
	void resize(size_t tiles)
	{
		if (capacity != tiles)
		{
			keys = std::make_unique_for_overwrite<uint64_t[]>(tiles + ARITY - 1); // written before it is read
			position = std::make_unique_for_overwrite<uint32_t[]>(tiles);
			capacity = tiles;
		}
		clear();
	}
	void clear()
	{
		count = 0;
		if (keys)
		{
			std::fill_n(keys.get(), ARITY - 1, NONE);
		}
	}
	View view() { return {keys.get(), position.get(), count}; }
	// The view's count, after its held node has gone into the heap.
	void update(View &v)
	{
		v.release();
		count = v.count;
	}
	void push(uint64_t k)
	{
		View v = view();
		v.push(k, indexOf(k));
		update(v);
	}
	// Gives every node a new estimate toward another target, then restores the heap order.
	template <typename F> void reestimate(F &&estimate)
	{
		View v = view();
		for (size_t i = 0; i < count; ++i)
		{
			const uint32_t index = indexOf(keys[i]);
			v.place(i, key(estOf(keys[i]) - estimateOf(keys[i]), estimate(index), index));
		}
		for (size_t i = count / ARITY + 1; i-- > 0;)
		{
			if (i < count)
			{
				v.siftDown(i, keys[i]);
			}
		}
	}

private:
	// Past the last node lie ARITY − 1 keys larger than any node's, so a node with a child has ARITY children to
	// compare, with no count to check.
	static constexpr uint64_t NONE = UINT64_MAX;

	std::unique_ptr<uint64_t[]> keys;
	std::unique_ptr<uint32_t[]> position;
	size_t capacity = 0, count = 0;
};

// Eight bytes a tile in one word, written whole: the iteration (bits 0-15), the direction of the step that
// reached it (dx, dy: bits 16-23, 24-31), its cost (32-62, far below 2^31) and the closed mark (63). Iteration 0
// is never a search's, so zeroed memory holds fresh records.
struct PathTileState
{
	uint64_t bits = 0;

	static constexpr uint64_t VISITED = uint64_t(1) << 63;
	static uint64_t open(uint16_t iteration, int32_t dx, int32_t dy, uint32_t dist)
	{
		return uint64_t(dist & 0x7FFFFFFFu) << 32 | uint64_t(uint8_t(int8_t(dy))) << 24 |
		       uint64_t(uint8_t(int8_t(dx))) << 16 | iteration;
	}
	uint16_t iteration() const { return uint16_t(bits); }
	int32_t dx() const { return int8_t(uint8_t(bits >> 16)); }
	int32_t dy() const { return int8_t(uint8_t(bits >> 24)); }
	uint32_t dist() const { return uint32_t(bits >> 32) & 0x7FFFFFFFu; }
	bool visited() const { return bits & VISITED; }
	void close() { bits |= VISITED; }
};

struct PathfindContext
{
	PathTileCoord tileStart;
	// The destination of the request that made the context. Only requests to it may reuse the context: requests
	// are spread over the workers by destination, so a context re-rooted elsewhere (a nearest tile, a blocked
	// origin) would answer other requests with one worker than with several.
	PathTileCoord homeDest;
	uint32_t gameTime = 0;
	PathTileCoord nearestTile;
	uint16_t iteration = 0;
	PathNodeHeap nodes;
	// Zeroed on allocation: a large calloc takes fresh zero pages from the system, so a new context pays only for
	// the pages its searches touch.
	std::unique_ptr<PathTileState[], decltype(&std::free)> tiles{nullptr, &std::free};
	size_t tileCount = 0;
	// One bit per closed tile, laid out as the blocking map's bits, so that the closed neighbours of a tile are
	// read three bits a row like its blocked ones and never offered. Only the words in [closedLo, closedHi) may
	// hold a bit: the next search clears just those.
	std::vector<uint64_t> closedBits;
	size_t closedLo = 0, closedHi = 0;
	bool paddedRows = false; // the blocking map's bits have the word past the last tile's that blockOfBits reads
	std::shared_ptr<const PathBlockingMap> blockingMap;
	IgnoreArea ignoreArea;
	const PathBlockingMap *map = nullptr; // blockingMap, and its size, for the inner loop
	int32_t w = 0, h = 0;
	uint32_t shift = 0; // log2 of the column stride, the smallest power of two not below h

	int32_t width() const { return w; }
	int32_t height() const { return h; }
	bool onMap(int32_t x, int32_t y) const { return uint32_t(x) < uint32_t(w) && uint32_t(y) < uint32_t(h); }
	// Inside the ignore area, or on the map and not blocked.
	// The ignore area may reach past the map's edge; nothing off the map is ever a step.
	bool passable(int32_t x, int32_t y) const
	{
		return onMap(x, y) && (ignoreArea.contains(x, y) || !map->isBlocked(x, y));
	}
	uint32_t index(int32_t x, int32_t y) const { return uint32_t(x) << shift | uint32_t(y); }
	PathTileCoord coord(uint32_t index) const
	{
		return {int16_t(index >> shift), int16_t(index & ((uint32_t(1) << shift) - 1))};
	}
	PathTileState &tile(int32_t x, int32_t y) { return tiles[index(x, y)]; }
};

struct PathfindContextList
{
	std::vector<PathfindContext> contexts;
	std::vector<size_t> mru; // indices, most recently used first
	// Deleted contexts keep their tile records for the next new context: the iteration counter makes the
	// records count as new, so reusing them is the same as allocating fresh ones, without the cost.
	std::vector<PathfindContext> spare;

	void deleteAll()
	{
		for (PathfindContext &c : contexts)
		{
			c.nodes.clear();
			c.blockingMap.reset();
			spare.push_back(std::move(c));
		}
		contexts.clear();
		mru.clear();
	}
	PathfindContext &append()
	{
		if (spare.empty())
		{
			contexts.emplace_back();
		}
		else
		{
			contexts.push_back(std::move(spare.back()));
			spare.pop_back();
		}
		mru.push_back(contexts.size() - 1);
		return contexts.back();
	}
};

class FPathExecuteContextImpl : public FPathExecuteContext
{
public:
	PathfindContextList list;
	std::vector<Vector2i> scratchPath;
};

const int dirOffsets[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
// A step's cost in each direction, read rather than chosen: which kind of step comes next is a coin toss.
constexpr uint32_t stepCosts[8] = {STRAIGHT_COST, DIAGONAL_COST, STRAIGHT_COST, DIAGONAL_COST,
                                   STRAIGHT_COST, DIAGONAL_COST, STRAIGHT_COST, DIAGONAL_COST};

static_assert(std::endian::native == std::endian::little, "bit rows are read as bytes");

// The 3 × 3 bits around a tile, from bit index i on (its lower left corner) in rows stride bits apart: bits 0-2
// the row below (x − 1 to x + 1), 3-5 the tile's row, 6-8 the row above. One unaligned load a row, so the bits
// need one readable word past the last tile's.
inline uint32_t blockOfBits(const uint64_t *bits, size_t i, size_t stride)
{
	const auto *bytes = reinterpret_cast<const unsigned char *>(bits);
	const auto row = [bytes](size_t at)
	{
		uint64_t v;
		std::memcpy(&v, bytes + (at >> 3), sizeof v);
		return uint32_t(v >> (at & 7)) & 7;
	};
	return row(i) | row(i + stride) << 3 | row(i + 2 * stride) << 6;
}

// Three bits of the rows below, at and above a tile (x − 1 to x + 1 each) as one bit per direction.
constexpr uint32_t directionBits(uint32_t below, uint32_t row, uint32_t above)
{
	return ((above >> 1) & 1) << 0 | (above & 1) << 1 | (row & 1) << 2 | (below & 1) << 3 | ((below >> 1) & 1) << 4 |
	       ((below >> 2) & 1) << 5 | ((row >> 2) & 1) << 6 | ((above >> 2) & 1) << 7;
}

// For each 3 × 3 block of blocking bits (as blockOfBits reads it), the directions open from its middle: a
// diagonal (odd direction) needs both straight neighbours either side of it.
constexpr std::array<uint8_t, 512> stepsByBlock = []
{
	std::array<uint8_t, 512> t{};
	for (uint32_t b = 0; b < 512; ++b)
	{
		const uint32_t open = directionBits(~b & 7, ~(b >> 3) & 7, ~(b >> 6) & 7);
		const uint32_t rotl = ((open << 1) | (open >> 7)) & 0xFF, rotr = ((open >> 1) | (open << 7)) & 0xFF;
		t[b] = uint8_t(open & (0x55 | (rotl & rotr)));
	}
	return t;
}();
// For each 3 × 3 block of closed bits, the directions toward a closed tile.
constexpr std::array<uint8_t, 512> directionsByBlock = []
{
	std::array<uint8_t, 512> t{};
	for (uint32_t b = 0; b < 512; ++b)
	{
		t[b] = uint8_t(directionBits(b & 7, (b >> 3) & 7, (b >> 6) & 7));
	}
	return t;
}();

// The directions a unit may step in from (x, y) near the map's edges or the ignore area, one bit per direction. A
// diagonal also needs both tiles beside it (no corner cutting), unless this tile or the neighbour lies in the
// ignore area. Steps onto closed tiles are turned away by the offer.
__attribute__((noinline)) uint32_t fpathStepsNearEdges(const PathfindContext &ctx, int32_t x, int32_t y)
{
	const IgnoreArea &ig = ctx.ignoreArea;
	uint32_t open = 0;
	for (int dir = 0; dir < 8; ++dir)
	{
		const int32_t nx = x + dirOffsets[dir][0], ny = y + dirOffsets[dir][1];
		open |= uint32_t(ctx.passable(nx, ny)) << dir;
		// The ignore area offers every tile it holds, but one off the map cannot be a step.
		ASSERT(ctx.onMap(nx, ny) || !ig.contains(nx, ny),
		       "X (%d) or Y (%d) coordinate for path finding node is out of range!", nx, ny);
	}
	const bool hereIgnored = ig.contains(x, y);
	for (int dir = 1; dir < 8; dir += 2)
	{
		const bool besideOpen = ((open >> ((dir + 1) % 8)) & 1) && ((open >> (dir - 1)) & 1);
		if (!besideOpen && !hereIgnored && !ig.contains(x + dirOffsets[dir][0], y + dirOffsets[dir][1]))
		{
			open &= ~(1u << dir);
		}
	}
	return open;
}

thread_local uint64_t expansionCount = 0;

// One search's run toward a target, with everything the inner loop reads in variables of its own. DANGER: the
// blocking map has a danger map, whose tiles cost five times as much; without one every factor is 1 and the
// compiler drops the scaling.
template <bool DANGER> struct PathSearch
{
	PathNodeHeap::View open;
	PathTileState *tiles;
	const uint64_t *blockBits, *dangerBits;
	uint64_t *closedBits;
	size_t closedLo, closedHi;
	int32_t w, h;
	uint32_t shift;
	uint16_t iteration;
	// Tiles (x, y) with x − 1 < innerW and y − 1 < innerH (unsigned) lie a tile inside the edges; none if the bit
	// rows lack their spare word.
	uint32_t innerW, innerH;
	IgnoreArea ignore; // grown by a tile on every side: a tile outside it has no ignored tile around it
	PathTileCoord target;
	int32_t indexStep[8]; // index difference to the neighbour in each direction

	explicit PathSearch(PathfindContext &ctx, PathTileCoord to)
	    : open(ctx.nodes.view()), tiles(ctx.tiles.get()), blockBits(ctx.map->blockBits.data()),
	      dangerBits(ctx.map->dangerBits.data()), closedBits(ctx.closedBits.data()), closedLo(ctx.closedLo),
	      closedHi(ctx.closedHi), w(ctx.w), h(ctx.h), shift(ctx.shift), iteration(ctx.iteration),
	      innerW(ctx.paddedRows && ctx.w > 2 ? uint32_t(ctx.w - 2) : 0),
	      innerH(ctx.paddedRows && ctx.h > 2 ? uint32_t(ctx.h - 2) : 0), target(to)
	{
		const IgnoreArea &ig = ctx.ignoreArea;
		ignore = ig.maxX <= ig.minX || ig.maxY <= ig.minY ? IgnoreArea{}
		                                                  : IgnoreArea{int16_t(ig.minX - 1), int16_t(ig.minY - 1),
		                                                               int16_t(ig.maxX + 1), int16_t(ig.maxY + 1)};
		for (int dir = 0; dir < 8; ++dir)
		{
			indexStep[dir] = dirOffsets[dir][0] * (int32_t(1) << shift) + dirOffsets[dir][1];
		}
	}
	void handBack(PathfindContext &ctx)
	{
		ctx.nodes.update(open);
		ctx.closedLo = closedLo;
		ctx.closedHi = closedHi;
	}

	// Offers tile (x, y), at index, as the step in direction dir from a tile dist away from the start.
	inline __attribute__((always_inline)) void offer(uint32_t index, int32_t x, int32_t y, int dir, uint32_t prevDist)
	{
		const uint64_t old = tiles[index].bits;
		const PathTileState rec{old};
		const bool current = rec.iteration() == iteration;
		if (current && rec.visited())
		{
			return; // only near the edges: elsewhere closed tiles are never offered
		}
		uint32_t f = 1;
		if constexpr (DANGER)
		{
			const size_t i = size_t(x) + size_t(y) * size_t(w);
			f = (dangerBits[i >> 6] >> (i & 63)) & 1 ? DANGER_FACTOR : 1;
		}
		const bool diagonal = dir & 1; // the odd directions
		uint32_t dist = prevDist + f * stepCosts[dir];
		int32_t dirX = 64 * dirOffsets[dir][0], dirY = 64 * dirOffsets[dir][1];

		if (current)
		{
			const int32_t oldX = rec.dx(), oldY = rec.dy();
			const uint32_t oldDist = rec.dist();
			if (std::abs(dirX - oldX) + std::abs(dirY - oldY) == 64)
			{
				const uint32_t straightBack = (diagonal ? oldDist : dist) - STRAIGHT_COST * f;
				const uint32_t diagBack = (diagonal ? dist : oldDist) - DIAGONAL_COST * f;
				// Dividing by the constant, not by f, spares a hardware division.
				const uint32_t k = f == 1 ? straightBack - diagBack : (straightBack - diagBack) / DANGER_FACTOR;
				if (k >= 1 && k <= 98)
				{
					const int32_t tk = smooth.t[k];
					const int32_t sX = diagonal ? oldX : dirX, sY = diagonal ? oldY : dirY;
					const int32_t dX = diagonal ? dirX : oldX, dY = diagonal ? dirY : oldY;
					dist = straightBack + f * uint32_t(tk);
					// Directions stay within ±64, so the numerators below 2^15.
					dirX = smooth.divide(sX * (tk - int32_t(k)) + dX * int32_t(k), k);
					dirY = smooth.divide(sY * (tk - int32_t(k)) + dY * int32_t(k), k);
				}
			}
			if (dist >= oldDist)
			{
				return;
			}
		}
		tiles[index].bits = PathTileState::open(iteration, dirX, dirY, dist);
		if (current)
		{
			open.lower(index, dist); // its node already holds its estimate toward this target: no square root
		}
		else
		{
			// The estimate only for accepted candidates.
			open.push(PathNodeHeap::key(dist, estimates(x - target.x, y - target.y), index), index);
			// A new open tile is usually expanded soon, often next: have its neighbours' records on their way
			// (the offers wait on those loads). Beside the map's edge the addresses may lie outside the records;
			// a prefetch is only a hint and never faults.
			const uintptr_t column = reinterpret_cast<uintptr_t>(tiles + index);
			const auto ahead = [column](int32_t step)
			{ __builtin_prefetch(reinterpret_cast<const void *>(column + uintptr_t(intptr_t(step) * 8))); };
			static_assert(sizeof(PathTileState) == 8);
			ahead(indexStep[3]);
			ahead(indexStep[1]);
			ahead(indexStep[5]);
			ahead(indexStep[7]);
		}
	}

	// The directions open from (x, y) toward tiles not closed, one bit per direction.
	inline __attribute__((always_inline)) uint32_t steps(const PathfindContext &ctx, int32_t x, int32_t y) const
	{
		if (uint32_t(x - 1) < innerW && uint32_t(y - 1) < innerH && !ignore.contains(x, y))
		{
			// Away from the edges and with no ignored tile in the 3 × 3 block: read it from the bit rows directly.
			const size_t stride = size_t(w), i = size_t(x - 1) + size_t(y - 1) * stride;
			return stepsByBlock[blockOfBits(blockBits, i, stride)] &
			       ~directionsByBlock[blockOfBits(closedBits, i, stride)];
		}
		return fpathStepsNearEdges(ctx, x, y);
	}

	PathTileCoord run(const PathfindContext &ctx)
	{
		PathTileCoord nearest{0, 0};
		uint32_t nearestDist = UINT32_MAX;
		uint64_t closed = 0;
		const uint32_t yMask = (uint32_t(1) << shift) - 1;
		while (!open.empty())
		{
			uint32_t index;
			const uint64_t key = open.pop(index);
			const uint32_t remaining = PathNodeHeap::estimateOf(key);
			const int32_t x = int32_t(index >> shift), y = int32_t(index & yMask);
			PathTileState &rec = tiles[index];
			if (rec.visited())
			{
				continue;
			}
			// The tile's cost from its record, which holds the same cost as its node: the record is at hand before
			// the node's key is.
			const uint32_t dist = rec.dist();
			rec.close();
			// The steps before the tile's closed bit is set: their reads of the closed bits overlap the word that
			// store writes, which would make them wait for it.
			uint32_t open = steps(ctx, x, y);
			const size_t bit = size_t(x) + size_t(y) * size_t(w);
			closedBits[bit >> 6] |= uint64_t(1) << (bit & 63);
			closedLo = std::min(closedLo, bit >> 6);
			closedHi = std::max(closedHi, (bit >> 6) + 1);
			++closed;
			const bool found = x == target.x && y == target.y;
			if (remaining < nearestDist || found)
			{
				nearest = {int16_t(x), int16_t(y)};
			}
			nearestDist = std::min(nearestDist, remaining);

			// In the order of the directions, visiting only the open ones.
			for (; open != 0; open &= open - 1)
			{
				const int dir = __builtin_ctz(open);
				offer(uint32_t(int32_t(index) + indexStep[dir]), x + dirOffsets[dir][0], y + dirOffsets[dir][1], dir,
				      dist);
			}
			if (found)
			{
				break;
			}
		}
		expansionCount += closed;
		return nearest;
	}
};

template <bool DANGER> PathTileCoord fpathExploreToward(PathfindContext &ctx, PathTileCoord target)
{
	PathSearch<DANGER> search(ctx, target);
	const PathTileCoord nearest = search.run(ctx);
	search.handBack(ctx);
	return nearest;
}

PathTileCoord fpathExploreToward(PathfindContext &ctx, PathTileCoord target)
{
	return ctx.map->dangerBits.empty() ? fpathExploreToward<false>(ctx, target) : fpathExploreToward<true>(ctx, target);
}

void fpathInitContext(PathfindContext &ctx, std::shared_ptr<const PathBlockingMap> blockingMap, PathTileCoord start,
                      PathTileCoord target, IgnoreArea ignore)
{
	ctx.blockingMap = std::move(blockingMap);
	ctx.map = ctx.blockingMap.get();
	ctx.w = ctx.map->width;
	ctx.h = ctx.map->height;
	ctx.shift = 0;
	while ((int32_t(1) << ctx.shift) < ctx.h)
	{
		++ctx.shift;
	}
	ctx.tileStart = start;
	ctx.ignoreArea = ignore;
	ctx.gameTime = ctx.blockingMap->key.gameTime;
	const size_t closedWords = (size_t(ctx.w) * size_t(ctx.h) + 63) / 64 + 1; // a word more for blockOfBits
	ctx.paddedRows = ctx.map->blockBits.size() >= closedWords;
	if (ctx.closedBits.size() != closedWords)
	{
		ctx.closedBits.assign(closedWords, 0);
	}
	else if (ctx.closedLo < ctx.closedHi)
	{
		std::fill(ctx.closedBits.begin() + std::ptrdiff_t(ctx.closedLo),
		          ctx.closedBits.begin() + std::ptrdiff_t(ctx.closedHi), 0);
	}
	ctx.closedLo = SIZE_MAX;
	ctx.closedHi = 0;
	++ctx.iteration;
	const size_t count = size_t(ctx.width()) << ctx.shift;
	if (ctx.iteration == 0 || ctx.tileCount != count)
	{
		ctx.tiles.reset(static_cast<PathTileState *>(std::calloc(count, sizeof(PathTileState))));
		if (!ctx.tiles)
		{
			throw std::bad_alloc();
		}
		ctx.tileCount = count;
		ctx.iteration = 1;
	}
	ctx.nodes.resize(count);
	if (ctx.onMap(start.x, start.y))
	{
		// The start costs nothing, danger or not, and came from no direction.
		const uint32_t index = ctx.index(start.x, start.y);
		ctx.tiles[index].bits = PathTileState::open(ctx.iteration, 0, 0, 0);
		ctx.nodes.push(PathNodeHeap::key(0, fpathEstimate(start.x - target.x, start.y - target.y), index));
	}
	else
	{
		ASSERT(false, "X (%d) or Y (%d) coordinate for path finding node is out of range!", start.x, start.y);
	}
	ASSERT(!ctx.nodes.empty(), "fpathNewNode failed to add node.");
}

bool sameMap(const PathBlockKey &a, const PathBlockKey &b)
{
	int ca = fpathPropulsionClass(a.propulsion), cb = fpathPropulsionClass(b.propulsion);
	return ca == cb && (ca == 1 || (a.owner == b.owner && a.moveType == b.moveType));
}

std::vector<std::shared_ptr<PathBlockingMap>> blockingMapCache;
uint32_t blockingMapCacheTime = 0;

// A blocking map with everything it was built from, where the owner's maps exist: the propulsion class, owner and
// move type, whether the owner is human, the map's size, the scroll limits and the block and aux maps' tiles. A
// later tick asking for the same over the same inputs is given a copy instead of a new build, which would be equal.
struct KeptBlockingBuild
{
	int propulsionClass = 0;
	int32_t owner = 0;
	FPATH_MOVETYPE moveType = FMT_MOVE;
	bool human = false;
	int32_t width = 0, height = 0;
	std::array<int32_t, 4> scroll{};
	std::vector<uint8_t> blocks, aux;
	std::shared_ptr<const PathBlockingMap> map;
};
// Most recently used first; a few per player cover the keys one game asks for.
std::vector<KeptBlockingBuild> keptBlockingBuilds;
constexpr size_t KEPT_BLOCKING_BUILDS = 16;
} // namespace

uint64_t fpathExpansionCount()
{
	return expansionCount;
}

std::unique_ptr<FPathExecuteContext> fpathNewExecuteContext()
{
	return std::make_unique<FPathExecuteContextImpl>();
}

bool fpathIsTileBlockingAnyTile(int32_t x, int32_t y, PROPULSION_TYPE propulsion, int owner, FPATH_MOVETYPE moveType)
{
	if (x < 1 || y < 1 || x >= mapWidth || y >= mapHeight || !blockMaps[0])
	{
		return true;
	}
	const int cls = fpathPropulsionClass(propulsion);
	if (cls != 1 && (x <= scrollMinX || y <= scrollMinY || x >= scrollMaxX - 1 || y >= scrollMaxY - 1))
	{
		return true;
	}
	const size_t i = size_t(x) + size_t(y) * size_t(mapWidth);
	const uint8_t b = blockMaps[owner < 12 ? 0 : owner == 12 ? 1 : 2][i];
	if (cls == 1)
	{
		return (b & BLOCKMAP_BUILDING) != 0;
	}
	// The tile is on the map: auxTile's answer, read directly where the owner's map exists.
	const uint8_t a = owner >= 0 && owner < AUX_MAP_COUNT && auxMaps[owner] ? auxMaps[owner][i] : auxTile(x, y, owner);
	if (a & fpathMoveBit(moveType))
	{
		return true;
	}
	return (b & fpathTerrainMask(cls)) != 0;
}

namespace
{
// Every tile's answer, row by row, as bits gathered a word at a time, with the running number s of its place
// (s = 3s + 1 from tile to tile, going on from pass to pass) folded into the returned sum of the blocked ones.
// The answer is taken without a branch: which tiles block follows the ground, which a branch mispredicts.
template <typename Blocked> uint32_t gatherTileBits(uint64_t *bits, uint32_t &s, const Blocked &blocked)
{
	uint32_t sum = 0;
	uint64_t word = 0;
	size_t i = 0;
	for (int32_t y = 0; y < mapHeight; ++y)
	{
		for (int32_t x = 0; x < mapWidth; ++x, ++i)
		{
			s = 3 * s + 1;
			const bool b = blocked(x, y, i);
			word |= uint64_t(b) << (i & 63);
			sum ^= s & (0u - uint32_t(b));
			if ((i & 63) == 63)
			{
				bits[i >> 6] = word;
				word = 0;
			}
		}
	}
	if (i & 63)
	{
		bits[i >> 6] = word;
	}
	return sum;
}
} // namespace

std::shared_ptr<PathBlockingMap> fpathBuildBlockingMap(const PathBlockKey &key)
{
	auto map = std::make_shared<PathBlockingMap>();
	map->key = key;
	map->width = mapWidth;
	map->height = mapHeight;
	const size_t count = size_t(mapWidth) * size_t(mapHeight);
	map->blockBits.assign((count + 63) / 64 + 1, 0); // a word more, for the search's unaligned reads
	uint32_t s = 0;
	const bool validOwner = key.owner >= 0 && key.owner < AUX_MAP_COUNT;
	const uint8_t *aux = validOwner ? auxMaps[key.owner].get() : nullptr;
	// fpathIsTileBlockingFor's answer with what stays the same from tile to tile taken once; without the maps it
	// needs (or with an owner it reports), the call itself.
	const int cls = fpathPropulsionClass(key.propulsion);
	const uint8_t *blocks = blockMaps[0] ? blockMaps[key.owner < 12 ? 0 : key.owner == 12 ? 1 : 2].get() : nullptr;
	const uint8_t moveBit = fpathMoveBit(key.moveType);
	const uint8_t mask = fpathTerrainMask(cls);
	const bool direct = blocks != nullptr && (cls == 1 || aux != nullptr);
	uint64_t *bits = map->blockBits.data();
	if (!direct)
	{
		map->blockSum = gatherTileBits(bits, s,
		                               [&](int32_t x, int32_t y, size_t) {
			                               return fpathIsTileBlockingFor(x, y, key.propulsion, key.owner, key.moveType);
		                               });
	}
	else if (cls == 1)
	{
		map->blockSum = gatherTileBits(bits, s,
		                               [&](int32_t x, int32_t y, size_t i)
		                               { return (x < 1) | (y < 1) | ((blocks[i] & BLOCKMAP_BUILDING) != 0); });
	}
	else
	{
		map->blockSum = gatherTileBits(bits, s,
		                               [&](int32_t x, int32_t y, size_t i)
		                               {
			                               return (x < 1) | (y < 1) | (x <= scrollMinX) | (y <= scrollMinY) |
			                                      (x >= scrollMaxX - 1) | (y >= scrollMaxY - 1) |
			                                      ((aux[i] & moveBit) != 0) | ((blocks[i] & mask) != 0);
		                               });
	}
	if (key.moveType == FMT_MOVE && !isHumanPlayer(uint32_t(key.owner)))
	{
		map->dangerBits.assign((count + 63) / 64, 0);
		if (!validOwner)
		{
			ASSERT(false, "invalid player: %d", key.owner);
		}
		map->dangerSum =
		    gatherTileBits(map->dangerBits.data(), s,
		                   [&](int32_t x, int32_t y, size_t i)
		                   { return !validOwner || ((aux ? aux[i] : auxTile(x, y, key.owner)) & AUXBITS_THREAT); });
	}
	return map;
}

namespace
{
std::shared_ptr<PathBlockingMap> keptOrBuiltBlockingMap(const PathBlockKey &key)
{
	// The maps fpathBuildBlockingMap reads tile by tile, when it reads nothing else.
	const uint8_t *blocks = blockMaps[0] ? blockMaps[key.owner < 12 ? 0 : key.owner == 12 ? 1 : 2].get() : nullptr;
	const uint8_t *aux = key.owner >= 0 && key.owner < AUX_MAP_COUNT ? auxMaps[key.owner].get() : nullptr;
	if (blocks == nullptr || aux == nullptr || mapWidth <= 0 || mapHeight <= 0)
	{
		return fpathBuildBlockingMap(key);
	}
	const size_t count = size_t(mapWidth) * size_t(mapHeight);
	const int cls = fpathPropulsionClass(key.propulsion);
	const bool human = isHumanPlayer(uint32_t(key.owner));
	const std::array<int32_t, 4> scroll{scrollMinX, scrollMinY, scrollMaxX, scrollMaxY};
	for (size_t k = 0; k < keptBlockingBuilds.size(); ++k)
	{
		const KeptBlockingBuild &kept = keptBlockingBuilds[k];
		if (kept.propulsionClass == cls && kept.owner == key.owner && kept.moveType == key.moveType &&
		    kept.human == human && kept.width == mapWidth && kept.height == mapHeight && kept.scroll == scroll &&
		    std::memcmp(kept.blocks.data(), blocks, count) == 0 && std::memcmp(kept.aux.data(), aux, count) == 0)
		{
			auto map = std::make_shared<PathBlockingMap>(*kept.map);
			map->key = key;
			std::rotate(keptBlockingBuilds.begin(), keptBlockingBuilds.begin() + ptrdiff_t(k),
			            keptBlockingBuilds.begin() + ptrdiff_t(k) + 1);
			return map;
		}
	}
	auto map = fpathBuildBlockingMap(key);
	if (keptBlockingBuilds.size() < KEPT_BLOCKING_BUILDS)
	{
		keptBlockingBuilds.emplace_back();
	}
	std::rotate(keptBlockingBuilds.begin(), keptBlockingBuilds.end() - 1, keptBlockingBuilds.end());
	KeptBlockingBuild &kept = keptBlockingBuilds.front();
	kept.propulsionClass = cls;
	kept.owner = key.owner;
	kept.moveType = key.moveType;
	kept.human = human;
	kept.width = mapWidth;
	kept.height = mapHeight;
	kept.scroll = scroll;
	kept.blocks.assign(blocks, blocks + count);
	kept.aux.assign(aux, aux + count);
	kept.map = map;
	return map;
}
} // namespace

void fpathSetBlockingMap(PATHREQUEST &request)
{
	if (blockingMapCacheTime != gameTime)
	{
		blockingMapCache.clear();
		blockingMapCacheTime = gameTime;
	}
	const PathBlockKey key{gameTime, request.propulsion, request.owner, request.moveType};
	for (const auto &map : blockingMapCache)
	{
		if (map->key.gameTime == gameTime && sameMap(map->key, key))
		{
			syncLogLine(__func__, "blockingMap(%d,%d,%d,%d) = cached", int(gameTime), int(key.propulsion), key.owner,
			            int(key.moveType));
			request.blockingMap = map;
			return;
		}
	}
	auto map = keptOrBuiltBlockingMap(key);
	blockingMapCache.push_back(map);
	syncLogLine(__func__, "blockingMap(%d,%d,%d,%d) = %08X %08X", int(gameTime), int(key.propulsion), key.owner,
	            int(key.moveType), map->blockSum, map->dangerSum);
	request.blockingMap = map;
}

void fpathClearBlockingMapCache()
{
	blockingMapCache.clear();
	keptBlockingBuilds.clear();
}

AStarResult fpathAStarRoute(FPathExecuteContext &executeContext, MOVE_CONTROL &moveControl, const PATHREQUEST &request)
{
	auto &impl = static_cast<FPathExecuteContextImpl &>(executeContext);
	PathfindContextList &list = impl.list;
	const std::shared_ptr<const PathBlockingMap> blockingMap = request.blockingMap;
	if (!blockingMap || blockingMap->width <= 0 || blockingMap->height <= 0)
	{
		return ASR_FAILED;
	}
	if (blockingMap->width > MAX_SEARCH_SIDE || blockingMap->height > MAX_SEARCH_SIDE)
	{
		ASSERT(false, "Map too large for path finding: %d x %d", blockingMap->width, blockingMap->height);
		return ASR_FAILED;
	}
	if (!list.mru.empty() && list.contexts[list.mru.front()].gameTime != blockingMap->key.gameTime)
	{
		list.deleteAll();
	}
	const PathTileCoord tileDest{int16_t(map_coord(request.destination.x)), int16_t(map_coord(request.destination.y))};
	const PathTileCoord tileOrig{int16_t(map_coord(request.origin.x)), int16_t(map_coord(request.origin.y))};
	const IgnoreArea ignore = ignoreAreaFrom(request.targetFootprint);

	PathfindContext *ctx = nullptr;
	size_t used = 0;
	bool mustReverse = false;
	PathTileCoord endTile{};
	for (size_t m = 0; m < list.mru.size() && ctx == nullptr; ++m)
	{
		PathfindContext &c = list.contexts[list.mru[m]];
		if (c.gameTime != blockingMap->key.gameTime || c.blockingMap != blockingMap || !(c.tileStart == tileDest) ||
		    !(c.homeDest == tileDest) || !(c.ignoreArea == ignore) || !c.onMap(tileOrig.x, tileOrig.y))
		{
			continue;
		}
		const PathTileState &rec = c.tile(tileOrig.x, tileOrig.y);
		if (rec.iteration() == c.iteration && rec.visited())
		{
			endTile = tileOrig;
		}
		else
		{
			c.nodes.reestimate(
			    [&c, tileOrig](uint32_t index)
			    {
				    const PathTileCoord t = c.coord(index);
				    return fpathEstimate(t.x - tileOrig.x, t.y - tileOrig.y);
			    });
			endTile = fpathExploreToward(c, tileOrig);
		}
		if (endTile == tileOrig)
		{
			ctx = &c;
			used = m;
		}
	}
	if (ctx == nullptr)
	{
		// An origin off the map fails the search: a search that went on from an empty heap would answer with a
		// "nearest" route traced from the map's corner, and the caller (a flying unit's straight line, for one)
		// could not tell it from a real one.
		if (uint32_t(tileOrig.x) >= uint32_t(blockingMap->width) ||
		    uint32_t(tileOrig.y) >= uint32_t(blockingMap->height))
		{
			ASSERT(false, "X (%d) or Y (%d) coordinate for path finding node is out of range!", tileOrig.x, tileOrig.y);
			return ASR_FAILED;
		}
		ctx = &list.append();
		used = list.mru.size() - 1;
		fpathInitContext(*ctx, blockingMap, tileOrig, tileDest, ignore);
		ctx->homeDest = tileDest;
		ctx->nearestTile = fpathExploreToward(*ctx, tileDest);
		endTile = ctx->nearestTile;
		mustReverse = true;
	}
	const AStarResult result = ctx->nearestTile == tileDest ? ASR_OK : ASR_NEAREST;

	// Trace back from the end tile along the stored directions.
	std::vector<Vector2i> &path = impl.scratchPath;
	path.clear();
	const size_t limit = size_t(ctx->width()) * size_t(ctx->height());
	Vector2i p{world_coord(endTile.x) + TILE_UNITS / 2, world_coord(endTile.y) + TILE_UNITS / 2};
	for (;;)
	{
		if (!ctx->onMap(map_coord(p.x), map_coord(p.y)))
		{
			ASSERT(false, "Assigned XY coordinates (%d, %d) not on map!", p.x, p.y);
			return ASR_FAILED;
		}
		if (path.size() >= limit)
		{
			ASSERT(false, "Pathfinding got in a loop.");
			return ASR_FAILED;
		}
		path.push_back(p);
		const PathTileCoord t{int16_t(map_coord(p.x)), int16_t(map_coord(p.y))};
		if (t == ctx->tileStart)
		{
			break;
		}
		const PathTileState &rec = ctx->tile(t.x, t.y);
		Vector2i next{p.x - 2 * rec.dx(), p.y - 2 * rec.dy()};
		const int32_t tx = map_coord(next.x), ty = map_coord(next.y);
		const int32_t sideX = (next.x & (TILE_UNITS - 1)) <= TILE_UNITS / 2 ? tx - 1 : tx + 1;
		if (!ctx->passable(sideX, ty))
		{
			next.x = world_coord(tx) + TILE_UNITS / 2;
		}
		const int32_t sideY = (next.y & (TILE_UNITS - 1)) <= TILE_UNITS / 2 ? ty - 1 : ty + 1;
		if (!ctx->passable(tx, sideY))
		{
			next.y = world_coord(ty) + TILE_UNITS / 2;
		}
		// A point left on the tile's corner touches the tile diagonally across it, which the two checks above do
		// not look at: legs meeting there would pass between two tiles through that corner beside a blocked one,
		// the diagonal step the search never takes.
		if (((next.x | next.y) & (TILE_UNITS - 1)) == 0 && !ctx->passable(tx - 1, ty - 1))
		{
			next = {world_coord(tx) + TILE_UNITS / 2, world_coord(ty) + TILE_UNITS / 2};
		}
		if (next == p)
		{
			break;
		}
		p = next;
	}
	if (result != ASR_NEAREST)
	{
		(mustReverse ? path.front() : path.back()) = request.destination;
	}
	moveControl.asPath.assign(path.size(), Vector2i{});
	if (mustReverse)
	{
		std::reverse_copy(path.begin(), path.end(), moveControl.asPath.begin());
	}
	else
	{
		std::copy(path.begin(), path.end(), moveControl.asPath.begin());
	}

	if (mustReverse && ctx->passable(tileOrig.x, tileOrig.y))
	{
		// Re-root at the reached end, so later requests to it can reuse this search.
		const PathTileCoord nearest = ctx->nearestTile;
		fpathInitContext(*ctx, blockingMap, nearest, tileOrig, ignore);
		ctx->nearestTile = nearest;
	}
	const size_t index = list.mru[used];
	list.mru.erase(list.mru.begin() + std::ptrdiff_t(used));
	list.mru.insert(list.mru.begin(), index);
	moveControl.moveDestination = moveControl.asPath.back();
	return result;
}
