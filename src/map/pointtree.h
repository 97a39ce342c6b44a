// A spatial index of points: a sorted array of Z-order keys, answering rectangle and radius queries. Results come in
// key order whichever way a query finds them.
#pragma once

#include "lib/sdl/vxworkers.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

class PointTree
{
public:
	// Skip counts, one per point plus one: 0 keeps point i, k > 0 continues at point i + k.
	using Filter = std::vector<int32_t>;
	using ResultVector = std::vector<void *>;
	// Where a point is now, kept beside the sorted keys so that a search compares positions in contiguous memory.
	struct Position
	{
		int32_t x, y;
	};

	// Returns the point's insertion number, which sortedIndex turns into its index after the sort.
	uint32_t insert(void *data, int32_t x, int32_t y);
	void clear();
	// Stable: points with equal keys keep their insertion order. Every point's position starts as its key's.
	void sort();
	size_t size() const { return points.size(); }
	// The data of the i-th point in key order, valid after sort: a moved point is found by this index.
	void *dataAt(size_t i) const { return points[i].second; }
	// The index in key order of the point inserted as the given number; size() for a number not inserted.
	size_t sortedIndex(uint32_t inserted) const { return inserted < sortedAt.size() ? sortedAt[inserted] : size(); }
	// A point that moved since the sort: its key stays (searches still find it by where it was), its position
	// follows it, so that what a search hands on is judged by where the point is now.
	void setPosition(size_t i, int32_t x, int32_t y) { entries[i].at = {x, y}; }
	// Whether the i-th point of the last sort is data's (an index kept from an earlier sort may be another's now).
	bool holds(size_t i, const void *data) const { return i < entries.size() && entries[i].data == data; }
	const Position &positionAt(size_t i) const { return entries[i].at; }
	// Where the i-th point stood at the sort: its key's position.
	Position sortedPositionAt(size_t i) const;

	// Every point with minX <= x <= maxX and minY <= y <= maxY; valid until the next query.
	ResultVector &query(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
	ResultVector &query(int32_t x, int32_t y, uint32_t radius);
	// The same, skipping points the filter excludes; lastFilteredQueryIndices() holds each result's index.
	ResultVector &query(Filter &filter, int32_t x, int32_t y, uint32_t radius);
	const std::vector<uint32_t> &lastFilteredQueryIndices() { return scratch().lastFilteredQueryIndices; }

	// Every point query(x, y, radius) finds, in the same order, handed to keep(data, position) as it is found, or to
	// keep(data, position, index) with its index into the sorted points.
	template <typename Keep>
	void visit(int32_t x, int32_t y, uint32_t radius, Keep &&keep);

private:
	// A rectangle as bounds on the x and y bits of the keys inside it.
	struct KeyBox
	{
		uint64_t kx0, kx1, ky0, ky1;
		bool inside(uint64_t k) const
		{
			// Unsigned: a key's bits below the lower bound wrap round to above the span.
			const uint64_t kx = k & 0xaaaaaaaaaaaaaaaaull, ky = k & 0x5555555555555555ull;
			return (kx - kx0 <= kx1 - kx0) & (ky - ky0 <= ky1 - ky0);
		}
	};
	// A rectangle in biased coordinates, tested against where a point stood at the sort: the coordinates its key
	// interleaves, so that it holds exactly the keys the corners' key bounds hold.
	struct CoordBox
	{
		uint32_t x0, y0, x1, y1;
		bool inside(const Position &at) const
		{
			// Unsigned: a coordinate below the lower bound wraps round to above the span.
			return (uint32_t(at.x) + 0x80000000u - x0 <= x1 - x0) & (uint32_t(at.y) + 0x80000000u - y0 <= y1 - y0);
		}
	};
	enum class Walk
	{
		Nothing, // the rectangle is empty
		Runs,    // runs holds the stretches of points to look at, in key order
		Keys     // no cells: the keys between the corners' must be walked
	};
	// The rectangle's bounds and how to find its points; the key walk works out the keys' bounds itself.
	Walk prepare(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, CoordBox &box);

	// A stretch of the sorted points: one cell's points, all inside the rectangle or only some.
	struct Run
	{
		uint32_t begin, end;
		bool whole;
	};

	// Aligned square cells of one size over the points' bounding box: the runs of the sorted points in each.
	struct CellLevel
	{
		uint32_t shift = 0;
		uint32_t firstColumn = 0, firstRow = 0; // the bounding box's first cell, counted from biased zero
		uint32_t columns = 0;
		std::vector<std::pair<uint32_t, uint32_t>> cells;
	};

	// With indices, also each result's index into the sorted points.
	ResultVector &queryRect(Filter *filter, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY,
	                        std::vector<uint32_t> *indices = nullptr);
	void buildCells();
	bool collectRuns(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
	// Puts the index of every point of the runs inside the rectangle into visitIndices, in order; returns how many.
	size_t collectInside(const CoordBox &box);

	std::vector<std::pair<uint64_t, void *>> points;
	// What a search hands on of each point, by index into the sorted points: its data and where it is now, side by
	// side so that handing on a point reads one place.
	struct Entry
	{
		void *data;
		Position at;
	};
	std::vector<Entry> entries;
	std::vector<Position> insertedAt; // where each point of points was inserted, by its index there
	std::vector<Position> insertedScratch; // the next insertedAt, while a sort builds it
	std::vector<uint32_t> sortedAt;  // by insertion number, the index into the sorted points
	// Kept between sorts: the last sort's order, where the next sort starts, and the memory.
	std::vector<std::pair<uint64_t, uint32_t>> sortOrder;
	std::vector<std::pair<uint64_t, void *>> sortScratch;
	// What a search writes as it goes, one set per worker lane, so that the lanes of a phase search at once; a
	// result is valid until the next search on the same lane. Each set starts a cache line, so that no two lanes
	// write one line.
	struct alignas(64) Scratch
	{
		ResultVector lastQueryResults;
		std::vector<uint32_t> lastFilteredQueryIndices;
		std::vector<uint32_t> lastQueryIndices; // each unfiltered result's index, when a visit needs them
		std::vector<uint32_t> visitIndices;     // a visit's points inside its rectangle, before they are handed on
		std::vector<Run> runs; // the first runCount of them: room kept between searches
		size_t runCount = 0;
		std::span<const Run> foundRuns() const { return {runs.data(), runCount}; }
	};
	Scratch lanes[VX_MAX_WORKER_LANES];
	Scratch &scratch() { return lanes[vxWorkerLane()]; }

	// Aligned square cells over the points' bounding box, in biased coordinates, in three sizes: a query takes the
	// size that meets only a few cells a side. An aligned square is one stretch of Z-order keys, so each cell is a
	// run of the sorted points; no cells when the box is too large.
	static constexpr size_t CELL_LEVELS = 3;
	uint32_t cellOriginX = 0, cellOriginY = 0, cellLastX = 0, cellLastY = 0;
	uint32_t cellColumns = 0; // 0: no cells
	CellLevel levels[CELL_LEVELS];
};

template <typename Keep>
void PointTree::visit(int32_t x, int32_t y, uint32_t radius, Keep &&keep)
{
	const int32_t minX = int32_t(uint32_t(x) - radius), minY = int32_t(uint32_t(y) - radius);
	const int32_t maxX = int32_t(uint32_t(x) + radius), maxY = int32_t(uint32_t(y) + radius);
	CoordBox box;
	switch (prepare(minX, minY, maxX, maxY, box))
	{
	case Walk::Nothing: return;
	case Walk::Runs:
	{
		const size_t n = collectInside(box);
		const uint32_t *const inside = scratch().visitIndices.data();
		const Entry *const found = entries.data();
		for (size_t k = 0; k < n; ++k)
		{
			const Entry &e = found[inside[k]];
			if constexpr (std::is_invocable_v<Keep &, void *, const Position &, size_t>)
			{
				keep(e.data, e.at, size_t(inside[k]));
			}
			else
			{
				keep(e.data, e.at);
			}
		}
		return;
	}
	case Walk::Keys:
	{
		std::vector<uint32_t> &indices = scratch().lastQueryIndices;
		queryRect(nullptr, minX, minY, maxX, maxY, &indices);
		for (const uint32_t i : indices)
		{
			if constexpr (std::is_invocable_v<Keep &, void *, const Position &, size_t>)
			{
				keep(entries[i].data, entries[i].at, size_t(i));
			}
			else
			{
				keep(entries[i].data, entries[i].at);
			}
		}
		return;
	}
	}
}
