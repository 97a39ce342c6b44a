// Z-order point index: keys interleave the biased coordinates, x in the odd bits and y in the even bits, so that
// a rectangle splits into at most four key intervals that are searched with binary searches.
#include "map/pointtree.h"

#include <algorithm>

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

// hi with every bit below the highest bit in which lo and hi differ cleared; hi itself when equal.
uint32_t splitPoint(uint32_t lo, uint32_t hi)
{
	const uint32_t diff = lo ^ hi;
	if (diff == 0)
	{
		return hi;
	}
	uint32_t top = 0x80000000u;
	while (!(diff & top))
	{
		top >>= 1;
	}
	return hi & ~(top - 1);
}

// Follows the skip counts from i to the first point not excluded, pointing every entry passed straight there.
size_t skip(PointTree::Filter &filter, size_t i)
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
} // namespace

void PointTree::insert(void *data, int32_t x, int32_t y)
{
	points.emplace_back(keyOf(bias(x), bias(y)), data);
}

void PointTree::clear()
{
	points.clear();
}

void PointTree::sort()
{
	std::stable_sort(points.begin(), points.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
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

PointTree::ResultVector &PointTree::queryRect(Filter *filter, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY)
{
	lastQueryResults.clear();
	if (filter)
	{
		lastFilteredQueryIndices.clear();
	}
	const uint32_t x0 = bias(minX), y0 = bias(minY), x1 = bias(maxX), y1 = bias(maxY);
	if (x0 > x1 || y0 > y1)
	{
		return lastQueryResults;
	}
	// At most four key intervals, one per quadrant of the split; sorted and joined where they touch.
	const uint32_t xs = splitPoint(x0, x1), ys = splitPoint(y0, y1);
	std::pair<uint64_t, uint64_t> intervals[4];
	size_t count = 0;
	for (int px = 0; px < 2; ++px)
	{
		const uint32_t lx = px ? xs : x0, hx = px ? x1 : xs - 1;
		if ((px == 0 && xs == x0) || lx > hx)
		{
			continue;
		}
		for (int py = 0; py < 2; ++py)
		{
			const uint32_t ly = py ? ys : y0, hy = py ? y1 : ys - 1;
			if ((py == 0 && ys == y0) || ly > hy)
			{
				continue;
			}
			intervals[count++] = {keyOf(lx, ly), keyOf(hx, hy)};
		}
	}
	for (size_t n = 1; n < count; ++n) // a few entries: insertion sort
	{
		for (size_t m = n; m > 0 && intervals[m] < intervals[m - 1]; --m)
		{
			std::swap(intervals[m], intervals[m - 1]);
		}
	}
	size_t joined = 0;
	for (size_t n = 0; n < count; ++n)
	{
		if (joined > 0 && intervals[joined - 1].second + 1 >= intervals[n].first)
		{
			intervals[joined - 1].second = std::max(intervals[joined - 1].second, intervals[n].second);
		}
		else
		{
			intervals[joined++] = intervals[n];
		}
	}
	const uint64_t kx0 = keyOf(x0, 0) & X_BITS, kx1 = keyOf(x1, 0) & X_BITS;
	const uint64_t ky0 = keyOf(0, y0) & Y_BITS, ky1 = keyOf(0, y1) & Y_BITS;
	const auto keyBelow = [](const auto &p, uint64_t k) { return p.first < k; };
	const auto keyAbove = [](uint64_t k, const auto &p) { return k < p.first; };
	auto from = points.begin();
	for (size_t n = 0; n < joined; ++n)
	{
		const auto [start, end] = intervals[n];
		auto first = std::lower_bound(from, points.end(), start, keyBelow);
		auto last = std::upper_bound(first, points.end(), end, keyAbove);
		from = last;
		size_t i = size_t(first - points.begin());
		const size_t stop = size_t(last - points.begin());
		while (true)
		{
			if (filter)
			{
				i = skip(*filter, i);
			}
			if (i >= stop)
			{
				break;
			}
			const uint64_t k = points[i].first;
			const uint64_t kx = k & X_BITS, ky = k & Y_BITS;
			if (kx >= kx0 && kx <= kx1 && ky >= ky0 && ky <= ky1)
			{
				lastQueryResults.push_back(points[i].second);
				if (filter)
				{
					lastFilteredQueryIndices.push_back(uint32_t(i));
				}
			}
			++i;
		}
	}
	return lastQueryResults;
}
