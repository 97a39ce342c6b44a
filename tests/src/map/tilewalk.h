// Every tile a straight segment between two world points touches, found exactly: a tile counts when the closed
// segment meets its closed square, so a segment through a tile corner touches all four tiles there (the diagonal
// step's no-corner-cutting rule) and one along a tile edge touches both sides. Work is linear in the length.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tilewalk
{
constexpr int64_t TILE = 128;

inline int64_t floorDiv(int64_t a, int64_t b) // b > 0
{
	return a >= 0 ? a / b : -((-a + b - 1) / b);
}
inline int64_t ceilDiv(int64_t a, int64_t b) // b > 0
{
	return -floorDiv(-a, b);
}

// Calls visit(tx, ty) for every tile the segment a-b touches; stops and returns false when visit returns false.
template <typename Visit> bool walkSegment(int64_t ax, int64_t ay, int64_t bx, int64_t by, Visit &&visit)
{
	if (ax > bx)
	{
		std::swap(ax, bx);
		std::swap(ay, by);
	}
	const int64_t dx = bx - ax, dy = by - ay;
	// Columns whose closed span [128 c, 128 c + 128] meets [ax, bx].
	const int64_t firstColumn = ceilDiv(ax, TILE) - 1, lastColumn = floorDiv(bx, TILE);
	for (int64_t c = firstColumn; c <= lastColumn; ++c)
	{
		const int64_t x0 = std::max(ax, c * TILE), x1 = std::min(bx, c * TILE + TILE);
		if (x0 > x1)
		{
			continue;
		}
		// y at x0 and x1 as fractions over dx (dx = 0: the whole segment).
		int64_t yLoNum, yHiNum, den;
		if (dx == 0)
		{
			yLoNum = std::min(ay, by);
			yHiNum = std::max(ay, by);
			den = 1;
		}
		else
		{
			const int64_t n0 = ay * dx + dy * (x0 - ax), n1 = ay * dx + dy * (x1 - ax);
			yLoNum = std::min(n0, n1);
			yHiNum = std::max(n0, n1);
			den = dx;
		}
		// Rows whose closed span [128 r, 128 r + 128] meets [yLo, yHi].
		const int64_t firstRow = ceilDiv(yLoNum, den * TILE) - 1, lastRow = floorDiv(yHiNum, den * TILE);
		for (int64_t r = firstRow; r <= lastRow; ++r)
		{
			if (!visit(int32_t(c), int32_t(r)))
			{
				return false;
			}
		}
	}
	return true;
}

// Whether no tile the segment touches is blocked.
template <typename Blocked> bool segmentClear(int64_t ax, int64_t ay, int64_t bx, int64_t by, Blocked &&blocked)
{
	return walkSegment(ax, ay, bx, by, [&](int32_t x, int32_t y) { return !blocked(x, y); });
}
} // namespace tilewalk
