// Building wave-cast tables. Directions are compared exactly with integers: by quadrant, then by cross product
// after turning both vectors into the first quadrant; the zero vector stands for the full turn.
#include "map/wavecast.h"

#include "lib/framework/trig.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// Builds, for a sight radius, the list of tiles around a corner point in diamond rings, with the
// span of directions each tile covers. Every span end starts as an exact integer vector and is
// finally replaced by its rank among the table's distinct directions, so callers compare plain
// indices. Finished tables are cached by radius.
struct Direction
{
	int32_t x, y;
};

int quadrant(Direction d)
{
	if (d.x == 0 && d.y == 0)
	{
		return 4;
	}
	if (d.y >= 0)
	{
		return d.x >= 0 ? 0 : 1;
	}
	return d.x < 0 ? 2 : 3;
}

Direction firstQuadrant(Direction d, int q)
{
	switch (q)
	{
	case 1:
		return {d.y, -d.x};
	case 2:
		return {-d.x, -d.y};
	case 3:
		return {-d.y, d.x};
	default:
		return d;
	}
}

bool before(Direction a, Direction b)
{
	const int qa = quadrant(a), qb = quadrant(b);
	if (qa != qb)
	{
		return qa < qb;
	}
	const Direction ra = firstQuadrant(a, qa), rb = firstQuadrant(b, qb);
	// Cross product test: a comes first when its slope y/x is smaller, so (2,1) precedes (1,1).
	// Parallel vectors of different length come out equal.
	return ra.y * rb.x < ra.x * rb.y;
}

std::vector<WavecastTile> buildTable(uint32_t radius)
{
	std::vector<WavecastTile> tiles;
	const int64_t r2 = int64_t(radius) * radius;
	// Tile centres of ring i lie at least i/sqrt(2) tiles from the corner, so rings beyond this
	// bound hold nothing in range.
	for (int32_t i = 1; 2 * int64_t(radius) >= 130 && int64_t(i) * 128 < 2 * int64_t(radius); ++i)
	{
		for (int q = 0; q < 4; ++q)
		{
			for (int32_t c = 0; c < i; ++c)
			{
				int32_t dx, dy;
				switch (q)
				{
				case 0:
					dx = i - c, dy = c + 1;
					break;
				case 1:
					dx = -c, dy = i - c;
					break;
				case 2:
					dx = c - i + 1, dy = -c;
					break;
				default:
					dx = c + 1, dy = c + 1 - i;
					break;
				}
				const int64_t t = int64_t(2 * dx - 1) * (2 * dx - 1) + int64_t(2 * dy - 1) * (2 * dy - 1);
				// t is the squared distance in half tiles of 64 units, hence 64 * 64 = 4096. The
				// nearest tiles have t = 2 and need a radius of 91.
				if (r2 >= t * 4096)
				{
					const int32_t inv = int32_t(i64Sqrt(uint64_t(8589934592ull / uint64_t(t))));
					tiles.push_back({int16_t(dx), int16_t(dy), inv, uint64_t(q), 0});
				}
			}
		}
	}
	static const int32_t cornerOffset[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
	std::vector<Direction> corners;
	corners.reserve(tiles.size() * 2);
	for (WavecastTile &tile : tiles)
	{
		const int q = int(tile.angleBegin); // the quadrant, kept there until now
		const int32_t v = cornerOffset[q][0], w = cornerOffset[q][1];
		const Direction begin{tile.dx + v - 1, tile.dy + w - 1};
		Direction end{tile.dx - v, tile.dy - w};
		// A fourth-quadrant tile ending on the positive x axis would wrap to angle zero; the zero
		// vector sorts last instead.
		if (before(end, begin))
		{
			end = {0, 0};
		}
		tile.angleBegin = corners.size();
		corners.push_back(begin);
		tile.angleEnd = corners.size();
		corners.push_back(end);
	}
	std::vector<Direction> sorted = corners;
	std::sort(sorted.begin(), sorted.end(), before);
	// Parallel corners share one rank, so neighbouring spans meet at equal indices.
	sorted.erase(std::unique(sorted.begin(), sorted.end(),
	                         [](Direction a, Direction b) { return !before(a, b) && !before(b, a); }),
	             sorted.end());
	auto index = [&](uint64_t i)
	{ return uint64_t(std::lower_bound(sorted.begin(), sorted.end(), corners[i], before) - sorted.begin()); };
	for (WavecastTile &tile : tiles)
	{
		tile.angleBegin = index(tile.angleBegin);
		tile.angleEnd = index(tile.angleEnd);
	}
	return tiles;
}
} // namespace

const WavecastTile *waveTableForRadius(uint32_t radius, size_t *count)
{
	// Map nodes stay put, so returned pointers survive later insertions.
	static std::map<uint32_t, std::vector<WavecastTile>> wavecastTables;
	auto it = wavecastTables.find(radius);
	if (it == wavecastTables.end())
	{
		it = wavecastTables.emplace(radius, buildTable(radius)).first;
	}
	*count = it->second.size();
	return it->second.data();
}
