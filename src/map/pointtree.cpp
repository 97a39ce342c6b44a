// Z-order point index: keys interleave the biased coordinates, x in the odd bits and y in the even bits. A rectangle's
// points lie between the keys of its corners; the scan jumps over the stretches of keys that leave the rectangle.
#include "map/pointtree.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr uint64_t X_BITS = 0xaaaaaaaaaaaaaaaaull;
constexpr uint64_t Y_BITS = 0x5555555555555555ull;

uint64_t spread(uint32_t v)
{
	uint64_t r = v;
	r = (r | (r << 16)) & 0x0000ffff0000ffffull;
	r = (r | (r << 8)) & 0x00ff00ff00ff00ffull;
	r = (r | (r << 4)) & 0x0f0f0f0f0f0f0f0full;
	r = (r | (r << 2)) & 0x3333333333333333ull;
	r = (r | (r << 1)) & 0x5555555555555555ull;
	return r;
}

uint32_t bias(int32_t v)
{
	return uint32_t(v) + 0x80000000u;
}

uint64_t keyOf(uint32_t x, uint32_t y)
{
	return (spread(x) << 1) | spread(y);
}

// The finest cells are 512 x 512 (four tiles a side): a unit's neighbour searches cover a few of them. Sight searches
// reach several times further and take cells twice or four times as large, so that no search walks more than a few
// cells a side. Bounding boxes needing more of the finest cells than the limit (points far off any map) leave the
// search to the key walk.
constexpr uint32_t CELL_SHIFT = 9;
constexpr uint64_t MAX_CELLS = 1u << 16;
// A search meeting at most this many of the finest cells a side walks them; more, the next size up, and so on.
constexpr uint32_t CELLS_A_SIDE[] = {3, 4};

// The smallest key above k inside the rectangle whose corner keys are zmin and zmax (zmin <= k <= zmax, k outside);
// UINT64_MAX when there is none. Walks the bits from the top, narrowing the rectangle to the half k lies in.
uint64_t nextKeyInside(uint64_t k, uint64_t zmin, uint64_t zmax)
{
	uint64_t best = UINT64_MAX;
	const uint64_t differ = zmin ^ zmax;
	for (int bit = differ ? 63 - __builtin_clzll(differ) : -1; bit >= 0; --bit)
	{
		const uint64_t b = 1ull << bit;
		const uint64_t below = (bit & 1 ? X_BITS : Y_BITS) & (b - 1); // the lower bits of the same coordinate
		const bool v = k & b, lo = zmin & b, hi = zmax & b;
		if (lo == hi)
		{
			if (v != lo)
			{
				return v ? best : zmin; // k left the rectangle: past it, or before its remaining part
			}
			continue;
		}
		// The rectangle straddles this bit: lo = 0, hi = 1.
		const uint64_t upperMin = (zmin & ~below) | b; // the upper half's smallest key
		if (v)
		{
			zmin = upperMin;
		}
		else
		{
			best = upperMin;
			zmax = (zmax & ~b) | below; // the lower half's largest key
		}
	}
	return best;
}

// Follows the skip counts from i to the first point not excluded, pointing every entry passed straight there.
[[gnu::noinline]] size_t skipExcluded(PointTree::Filter &filter, size_t i)
{
	size_t end = i;
	while (end < filter.size() && filter[end] > 0)
	{
		end += size_t(filter[end]);
	}
	while (i < end)
	{
		const size_t next = i + size_t(filter[i]);
		filter[i] = int32_t(end - i);
		i = next;
	}
	return end;
}

// The same, with a point not excluded, which a search meets at every point it keeps, answered in place.
inline size_t skip(PointTree::Filter &filter, size_t i)
{
	if (i >= filter.size() || filter[i] <= 0)
	{
		return i;
	}
	return skipExcluded(filter, i);
}
// Sorts by insertion, giving up (the entries still all there, in some order) once more than `budget` of them have
// been moved along by one.
template <typename T> bool sortNearlySorted(std::vector<T> &v, size_t budget)
{
	size_t moves = 0;
	for (size_t i = 1; i < v.size(); ++i)
	{
		const T entry = v[i];
		size_t j = i;
		for (; j > 0 && entry < v[j - 1]; --j)
		{
			v[j] = v[j - 1];
		}
		v[j] = entry;
		moves += i - j;
		if (moves > budget)
		{
			return false;
		}
	}
	return true;
}
} // namespace

uint32_t PointTree::insert(void *data, int32_t x, int32_t y)
{
	points.emplace_back(keyOf(bias(x), bias(y)), data);
	insertedAt.push_back({x, y});
	cellColumns = 0; // unsorted: the cells describe the points only after the next sort
	return uint32_t(points.size() - 1);
}

void PointTree::clear()
{
	points.clear();
	insertedAt.clear();
	entries.clear();
	sortedAt.clear();
	cellColumns = 0;
}

void PointTree::sort()
{
	// Sorted by key and insertion number, which orders equal keys as a stable sort would and yields where each
	// inserted point went, so that the caller need not visit its points again to learn their places.
	// The pairs are all different, so every way of sorting them ends in the same order. The tree is mostly refilled
	// with the last sort's points, inserted in the same order and hardly moved: their last order, with the keys they
	// have now, is nearly sorted, and an insertion sort finishes it in about a pass. That order is a permutation of
	// the insertion numbers only when the count is the same; otherwise, or when the pass finds much to move, the
	// full sort takes over.
	if (sortOrder.size() == points.size())
	{
		for (std::pair<uint64_t, uint32_t> &entry : sortOrder)
		{
			entry.first = points[entry.second].first;
		}
		if (!sortNearlySorted(sortOrder, 4 * sortOrder.size() + 64))
		{
			std::sort(sortOrder.begin(), sortOrder.end());
		}
	}
	else
	{
		sortOrder.resize(points.size());
		for (size_t i = 0; i < points.size(); ++i)
		{
			sortOrder[i] = {points[i].first, uint32_t(i)};
		}
		std::sort(sortOrder.begin(), sortOrder.end());
	}
	entries.resize(points.size());
	sortedAt.resize(points.size());
	std::vector<std::pair<uint64_t, void *>> &sorted = sortScratch;
	sorted.resize(points.size());
	std::vector<Position> &home = insertedScratch;
	home.resize(points.size());
	for (size_t i = 0; i < points.size(); ++i)
	{
		const uint32_t from = sortOrder[i].second;
		void *const data = points[from].second;
		sorted[i] = {sortOrder[i].first, data};
		sortedAt[from] = uint32_t(i);
		home[i] = insertedAt[from];
		entries[i] = {data, home[i]}; // its key's position, as given
	}
	points.swap(sorted);
	insertedAt.swap(home); // a later insert numbers the points in their new order
	buildCells();
}

PointTree::Position PointTree::sortedPositionAt(size_t i) const
{
	return insertedAt[i];
}

void PointTree::buildCells()
{
	static_assert(std::size(CELLS_A_SIDE) + 1 == CELL_LEVELS);
	cellColumns = 0;
	if (points.empty() || points.size() > UINT32_MAX - 1)
	{
		return;
	}
	// Where each point stood at the sort, biased: the coordinates its key interleaves.
	uint32_t minX = UINT32_MAX, minY = UINT32_MAX, maxX = 0, maxY = 0;
	for (const Position &p : insertedAt)
	{
		const uint32_t x = bias(p.x), y = bias(p.y);
		minX = std::min(minX, x);
		maxX = std::max(maxX, x);
		minY = std::min(minY, y);
		maxY = std::max(maxY, y);
	}
	const uint32_t originX = minX >> CELL_SHIFT << CELL_SHIFT, originY = minY >> CELL_SHIFT << CELL_SHIFT;
	const uint64_t columns = ((maxX - originX) >> CELL_SHIFT) + 1, rows = ((maxY - originY) >> CELL_SHIFT) + 1;
	if (columns * rows > MAX_CELLS)
	{
		return;
	}
	cellOriginX = originX;
	cellOriginY = originY;
	cellLastX = maxX;
	cellLastY = maxY;
	for (size_t l = 0; l < CELL_LEVELS; ++l)
	{
		CellLevel &level = levels[l];
		level.shift = CELL_SHIFT + uint32_t(l);
		level.firstColumn = minX >> level.shift;
		level.firstRow = minY >> level.shift;
		level.columns = (maxX >> level.shift) - level.firstColumn + 1;
		level.cells.assign(size_t(level.columns) * ((maxY >> level.shift) - level.firstRow + 1), {0, 0});
	}
	// Taken a stretch of points in one finest cell at a time (points in key order share cells in stretches): the
	// stretch's points share every larger cell too, so each cell starts at its first point and ends after its last
	// as it would point by point.
	const uint32_t count = uint32_t(points.size());
	for (uint32_t i = 0, next; i < count; i = next)
	{
		const uint32_t x = bias(insertedAt[i].x), y = bias(insertedAt[i].y);
		for (next = i + 1; next < count && (bias(insertedAt[next].x) >> CELL_SHIFT) == (x >> CELL_SHIFT) &&
		                   (bias(insertedAt[next].y) >> CELL_SHIFT) == (y >> CELL_SHIFT);
		     ++next)
		{
		}
		for (CellLevel &level : levels)
		{
			auto &cell = level.cells[size_t((y >> level.shift) - level.firstRow) * level.columns +
			                         ((x >> level.shift) - level.firstColumn)];
			if (cell.first == cell.second)
			{
				cell.first = i;
			}
			cell.second = next;
		}
	}
	cellColumns = uint32_t(columns);
}

bool PointTree::collectRuns(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
	Scratch &s = scratch();
	s.runCount = 0;
	if (cellColumns == 0)
	{
		return false;
	}
	if (x1 < cellOriginX || y1 < cellOriginY || x0 > cellLastX || y0 > cellLastY)
	{
		return true;
	}
	// The part of the rectangle over the points' bounding box, and the cell size that meets few cells of it a side.
	const uint32_t bx0 = std::max(x0, cellOriginX), by0 = std::max(y0, cellOriginY);
	const uint32_t bx1 = std::min(x1, cellLastX), by1 = std::min(y1, cellLastY);
	const uint32_t side =
	    std::max((bx1 >> CELL_SHIFT) - (bx0 >> CELL_SHIFT), (by1 >> CELL_SHIFT) - (by0 >> CELL_SHIFT)) + 1;
	size_t l = 0;
	while (l < std::size(CELLS_A_SIDE) && side > CELLS_A_SIDE[l])
	{
		++l;
	}
	const CellLevel &level = levels[l];
	// In whole cells counted from zero at biased coordinate zero.
	const uint32_t cx0 = bx0 >> level.shift, cy0 = by0 >> level.shift, cx1 = bx1 >> level.shift,
	               cy1 = by1 >> level.shift;
	const size_t most = size_t(cx1 - cx0 + 1) * size_t(cy1 - cy0 + 1);
	if (s.runs.size() < most)
	{
		s.runs.resize(most);
	}
	Run *const runs = s.runs.data();
	const uint32_t cellSide = (1u << level.shift) - 1;
	const auto *const cells = level.cells.data();
	size_t n = 0;
	// Column by column: a key holds each level's x bit above its y bit, so a column's cells come in key order and
	// the columns' runs interleave only where a column crosses a larger cell's edge, leaving the sort little to move.
	// Every cell is written and only one with points is kept, without a branch on whether it has any.
	for (uint32_t cx = cx0; cx <= cx1; ++cx)
	{
		const uint32_t lowX = cx << level.shift;
		const bool wholeX = x0 <= lowX && lowX + cellSide <= x1;
		const auto *cell = cells + size_t(cy0 - level.firstRow) * level.columns + (cx - level.firstColumn);
		for (uint32_t cy = cy0; cy <= cy1; ++cy, cell += level.columns)
		{
			const uint32_t lowY = cy << level.shift;
			runs[n] = {cell->first, cell->second, bool(wholeX & (y0 <= lowY) & (lowY + cellSide <= y1))};
			n += cell->first != cell->second;
		}
	}
	s.runCount = n;
	// Then put in key order, which is the order of their runs (the runs of cells with points never share a start).
	if (n > 16)
	{
		std::sort(runs, runs + n, [](const Run &a, const Run &b) { return a.begin < b.begin; });
		return true;
	}
	for (size_t i = 1; i < n; ++i)
	{
		const Run r = runs[i];
		size_t j = i;
		for (; j > 0 && runs[j - 1].begin > r.begin; --j)
		{
			runs[j] = runs[j - 1];
		}
		runs[j] = r;
	}
	return true;
}

#if defined(__SSE2__)
// For each set of four points (bit k: point k inside), the places of the inside ones in order, and how many.
struct InsideOfFour
{
	alignas(16) uint32_t place[16][4];
	uint8_t count[16];
};
constexpr InsideOfFour makeInsideOfFour()
{
	InsideOfFour t{};
	for (uint32_t mask = 0; mask < 16; ++mask)
	{
		uint32_t n = 0;
		for (uint32_t k = 0; k < 4; ++k)
		{
			if (mask & (1u << k))
			{
				t.place[mask][n++] = k;
			}
		}
		t.count[mask] = uint8_t(n);
	}
	return t;
}
constexpr InsideOfFour INSIDE_OF_FOUR = makeInsideOfFour();
#endif

size_t PointTree::collectInside(const CoordBox &box)
{
	Scratch &s = scratch();
	// Without a branch per point: whether a point of a cell the rectangle only partly covers is inside follows no
	// pattern a branch predictor could learn.
	size_t total = 0;
	for (const Run &r : s.foundRuns())
	{
		total += r.end - r.begin;
	}
	// Four more than can be kept: four places are written at a time, kept or not.
	if (s.visitIndices.size() < total + 4)
	{
		s.visitIndices.resize(total + 4);
	}
	uint32_t *const inside = s.visitIndices.data();
	const Position *const home = insertedAt.data();
	// As CoordBox::inside, unbiased: a coordinate below the lower bound wraps round to above the span.
	const uint32_t lowX = box.x0 - 0x80000000u, lowY = box.y0 - 0x80000000u;
	const uint32_t spanX = box.x1 - box.x0, spanY = box.y1 - box.y0;
	size_t n = 0;
	for (const Run &r : s.foundRuns())
	{
		const uint32_t begin = r.begin, end = r.end;
		if (r.whole)
		{
			for (uint32_t j = begin; j < end; ++j)
			{
				inside[n++] = j;
			}
			continue;
		}
		uint32_t j = begin;
#if defined(__SSE2__)
		// Four points at a time: an unsigned comparison is a signed one with both sides' top bits flipped.
		const __m128i low = _mm_set_epi32(int(lowY), int(lowX), int(lowY), int(lowX));
		const __m128i top = _mm_set1_epi32(int(0x80000000u));
		const __m128i span = _mm_set_epi32(int(spanY ^ 0x80000000u), int(spanX ^ 0x80000000u),
		                                   int(spanY ^ 0x80000000u), int(spanX ^ 0x80000000u));
		for (; j + 4 <= end; j += 4)
		{
			const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(home + j));
			const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(home + j + 2));
			// Per coordinate: all ones where it lies outside its bound.
			__m128i outA = _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(first, low), top), span);
			__m128i outB = _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(second, low), top), span);
			// Per point (the even lanes): outside on either axis.
			outA = _mm_or_si128(outA, _mm_srli_epi64(outA, 32));
			outB = _mm_or_si128(outB, _mm_srli_epi64(outB, 32));
			const int out = _mm_movemask_ps(
			    _mm_shuffle_ps(_mm_castsi128_ps(outA), _mm_castsi128_ps(outB), _MM_SHUFFLE(2, 0, 2, 0)));
			const int in = out ^ 15;
			const __m128i places = _mm_add_epi32(
			    _mm_load_si128(reinterpret_cast<const __m128i *>(INSIDE_OF_FOUR.place[in])), _mm_set1_epi32(int(j)));
			_mm_storeu_si128(reinterpret_cast<__m128i *>(inside + n), places); // written always, kept only inside
			n += INSIDE_OF_FOUR.count[in];
		}
#endif
		for (; j < end; ++j)
		{
			const Position p = home[j];
			inside[n] = j; // written always, kept only inside
			n += (uint32_t(p.x) - lowX <= spanX) & (uint32_t(p.y) - lowY <= spanY);
		}
	}
	return n;
}

PointTree::ResultVector &PointTree::query(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY)
{
	return queryRect(nullptr, minX, minY, maxX, maxY);
}

PointTree::ResultVector &PointTree::query(int32_t x, int32_t y, uint32_t radius)
{
	return queryRect(nullptr, int32_t(uint32_t(x) - radius), int32_t(uint32_t(y) - radius),
	                 int32_t(uint32_t(x) + radius), int32_t(uint32_t(y) + radius));
}

PointTree::ResultVector &PointTree::query(Filter &filter, int32_t x, int32_t y, uint32_t radius)
{
	return queryRect(&filter, int32_t(uint32_t(x) - radius), int32_t(uint32_t(y) - radius),
	                 int32_t(uint32_t(x) + radius), int32_t(uint32_t(y) + radius));
}

PointTree::Walk PointTree::prepare(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, CoordBox &box)
{
	box = {bias(minX), bias(minY), bias(maxX), bias(maxY)};
	if (box.x0 > box.x1 || box.y0 > box.y1)
	{
		return Walk::Nothing;
	}
	return collectRuns(box.x0, box.y0, box.x1, box.y1) ? Walk::Runs : Walk::Keys;
}

PointTree::ResultVector &PointTree::queryRect(Filter *filter, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY,
                                              std::vector<uint32_t> *indices)
{
	Scratch &s = scratch();
	s.lastQueryResults.clear();
	if (indices)
	{
		indices->clear();
	}
	if (filter)
	{
		s.lastFilteredQueryIndices.clear();
	}
	CoordBox rect;
	const Walk walk = prepare(minX, minY, maxX, maxY, rect);
	if (walk == Walk::Nothing)
	{
		return s.lastQueryResults;
	}
	if (walk == Walk::Runs)
	{
		const Position *const home = insertedAt.data();
		const auto inside = [&rect, home](uint32_t j) { return rect.inside(home[j]); };
		if (!filter && indices)
		{
			for (const Run &r : s.foundRuns())
			{
				for (uint32_t j = r.begin; j < r.end; ++j)
				{
					if (r.whole || inside(j))
					{
						s.lastQueryResults.push_back(points[j].second);
						indices->push_back(j);
					}
				}
			}
			return s.lastQueryResults;
		}
		if (!filter)
		{
			size_t total = 0;
			for (const Run &r : s.foundRuns())
			{
				total += r.end - r.begin;
			}
			s.lastQueryResults.resize(total);
			void **out = s.lastQueryResults.data();
			const std::pair<uint64_t, void *> *const sorted = points.data();
			size_t n = 0;
			for (const Run &r : s.foundRuns())
			{
				if (r.whole)
				{
					for (uint32_t j = r.begin; j < r.end; ++j)
					{
						out[n++] = sorted[j].second;
					}
					continue;
				}
				for (uint32_t j = r.begin; j < r.end; ++j)
				{
					out[n] = sorted[j].second; // written always, kept only inside: no branch to mispredict
					n += inside(j);
				}
			}
			s.lastQueryResults.resize(n);
			return s.lastQueryResults;
		}
		for (const Run &r : s.foundRuns())
		{
			for (size_t i = r.begin;; ++i)
			{
				i = skip(*filter, i);
				if (i >= r.end)
				{
					break;
				}
				if (r.whole || inside(uint32_t(i)))
				{
					s.lastQueryResults.push_back(points[i].second);
					s.lastFilteredQueryIndices.push_back(uint32_t(i));
				}
			}
		}
		return s.lastQueryResults;
	}
	// Without cells: walk the keys between the corners'. Every key inside the rectangle lies between the keys of its
	// corners; a key between them but outside the rectangle jumps to the next key inside it.
	const uint64_t zmin = keyOf(rect.x0, rect.y0), zmax = keyOf(rect.x1, rect.y1);
	const KeyBox box{zmin & X_BITS, zmax & X_BITS, zmin & Y_BITS, zmax & Y_BITS};
	const auto inside = [&box](uint64_t k) { return box.inside(k); };
	const auto keyBelow = [](const auto &p, uint64_t k) { return p.first < k; };
	const auto keyAbove = [](uint64_t k, const auto &p) { return k < p.first; };
	const auto first = std::lower_bound(points.begin(), points.end(), zmin, keyBelow);
	const size_t stop = size_t(std::upper_bound(first, points.end(), zmax, keyAbove) - points.begin());
	// The first index at or after from whose key is at least next: usually near, sometimes far.
	const auto gallop = [&](size_t from, uint64_t next)
	{
		size_t lo = from, step = 1;
		while (lo + step < stop && points[lo + step - 1].first < next)
		{
			lo += step;
			step *= 2;
		}
		const size_t hi = std::min(lo + step, stop);
		return size_t(std::lower_bound(points.begin() + ptrdiff_t(lo), points.begin() + ptrdiff_t(hi), next, keyBelow) -
		              points.begin());
	};
	size_t i = size_t(first - points.begin());
	if (!filter)
	{
		// Blocks of points tested without branches; a block wholly outside jumps to the next key inside.
		constexpr size_t BLOCK = 8;
		while (i < stop)
		{
			const size_t end = std::min(i + BLOCK, stop);
			// Kept on the stack first: growing the result by a block and shrinking it back zero-fills every block.
			void *out[BLOCK];
			uint32_t at[BLOCK];
			const std::pair<uint64_t, void *> *const block = points.data() + i; // not reloaded after each store
			size_t n = 0;
			for (size_t j = 0; j < end - i; ++j)
			{
				out[n] = block[j].second;
				at[n] = uint32_t(i + j);
				n += inside(block[j].first);
			}
			s.lastQueryResults.insert(s.lastQueryResults.end(), out, out + n);
			if (indices)
			{
				indices->insert(indices->end(), at, at + n);
			}
			i = n == 0 && end < stop ? gallop(end, nextKeyInside(points[end - 1].first, zmin, zmax)) : end;
		}
		return s.lastQueryResults;
	}
	int misses = 0;
	while (true)
	{
		i = skip(*filter, i);
		if (i >= stop)
		{
			break;
		}
		const uint64_t k = points[i].first;
		if (inside(k))
		{
			s.lastQueryResults.push_back(points[i].second);
			s.lastFilteredQueryIndices.push_back(uint32_t(i));
			++i;
			misses = 0;
			continue;
		}
		if (++misses < 8) // short stretches outside are cheaper to step over
		{
			++i;
			continue;
		}
		misses = 0;
		i = gallop(i + 1, nextKeyInside(k, zmin, zmax));
	}
	return s.lastQueryResults;
}
