// A spatial index of points: a sorted array of Z-order keys, answering rectangle and radius queries. Results come in
// key order whichever way a query finds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class PointTree
{
public:
	// Skip counts, one per point plus one: 0 keeps point i, k > 0 continues at point i + k.
	using Filter = std::vector<int32_t>;
	using ResultVector = std::vector<void *>;

	void insert(void *data, int32_t x, int32_t y);
	void clear();
	// Stable: points with equal keys keep their insertion order.
	void sort();
	size_t size() const { return points.size(); }

	// Every point with minX <= x <= maxX and minY <= y <= maxY; valid until the next query.
	ResultVector &query(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
	ResultVector &query(int32_t x, int32_t y, uint32_t radius);
	// The same, skipping points the filter excludes; lastFilteredQueryIndices holds each result's index.
	ResultVector &query(Filter &filter, int32_t x, int32_t y, uint32_t radius);

	std::vector<uint32_t> lastFilteredQueryIndices;

private:
	// A stretch of the sorted points: one cell's points, all inside the rectangle or only some.
	struct Run
	{
		uint32_t begin, end;
		bool whole;
	};

	// The cells a rectangle meets (in cells counted from biased zero) and the rectangle itself.
	struct CellWalk
	{
		uint32_t cx0, cy0, cx1, cy1;
		uint32_t x0, y0, x1, y1;
	};

	ResultVector &queryRect(Filter *filter, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
	void buildCells();
	void addCell(const CellWalk &walk, uint32_t cx, uint32_t cy);
	bool collectRuns(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);

	std::vector<std::pair<uint64_t, void *>> points;
	ResultVector lastQueryResults;

	// Aligned square cells over the points' bounding box, in biased coordinates. An aligned square is one
	// stretch of Z-order keys, so each cell is a run of the sorted points; empty when the box is too large.
	uint32_t cellOriginX = 0, cellOriginY = 0, cellLastX = 0, cellLastY = 0;
	uint32_t cellColumns = 0; // 0: no cells
	std::vector<std::pair<uint32_t, uint32_t>> cells;
	std::vector<Run> runs;
};
