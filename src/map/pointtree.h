// A spatial index of points: a sorted array of Z-order keys, answering rectangle and radius queries.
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
	ResultVector &queryRect(Filter *filter, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);

	std::vector<std::pair<uint64_t, void *>> points;
	ResultVector lastQueryResults;
};
