// Line build arithmetic and wall neighbourhoods.
#include "structure/linebuild.h"

#include <cstdlib>

#include "lib/framework/debug.h"
#include "map/mapgrid.h"
#include "src/objects/multiplaystate.h"

namespace
{
// Tiles left free between neighbours in a line. The kinds listed may stand side by side, while the
// others keep one tile between them.
int lineGap(STRUCTURE_TYPE kind)
{
	switch (kind)
	{
	case REF_RESOURCE_EXTRACTOR:
	case REF_DEFENSE:
	case REF_WALL:
	case REF_CORNER_WALL:
	case REF_REARM_PAD:
	case REF_MISSILE_SILO:
	case REF_GATE:
		return 0;
	default:
		return 1;
	}
}

// Clearing the low bits rounds down for negative values too, which a division would not do: with
// 128-unit tiles 200 gives 128 and -1 gives -128. It needs TILE_UNITS to be a power of two.
int32_t floorToTile(int32_t v)
{
	return v & ~(TILE_UNITS - 1);
}

// Both tables are indexed by the neighbour mask and must be changed together. Mask 7 (left, right,
// above) gives a T-junction at direction 0, and mask 11 (left, right, below) gives the same shape
// turned by 32768, half a turn.
const int32_t wallTypes[16] = {0, 0, 0, 0, 0, 3, 3, 2, 0, 3, 3, 2, 0, 2, 2, 1};
const uint16_t wallDirections[16] = {0,     0,     32768, 0,     49152, 0,     49152, 0,
                                     16384, 16384, 32768, 32768, 49152, 16384, 49152, 0};
} // namespace

LineBuildPlan calcLineBuild(Vector2i size, STRUCTURE_TYPE kind, Vector2i pos1, Vector2i pos2)
{
	LineBuildPlan plan;
	ASSERT_OR_RETURN(plan, size.x > 0 && size.y > 0, "Zero-size building");
	const int gap = lineGap(kind);
	const int32_t lx = (size.x + gap) * TILE_UNITS;
	const int32_t ly = (size.y + gap) * TILE_UNITS;
	const int32_t hx = size.x * TILE_UNITS / 2;
	const int32_t hy = size.y * TILE_UNITS / 2;
	// Snaps the footprint's corner to the nearest tile and then returns to its centre. With
	// 128-unit tiles and x = 300, a one-tile structure centres on 320, mid-tile, and a two-tile
	// one on 256, a tile edge.
	plan.start = {floorToTile(pos1.x - hx + TILE_UNITS / 2) + hx, floorToTile(pos1.y - hy + TILE_UNITS / 2) + hy};
	const int32_t dx = pos2.x - plan.start.x;
	const int32_t dy = pos2.y - plan.start.y;
	// Distances are scaled so that one structure plus its gap measures TILE_UNITS, with half a
	// unit added for rounding. A wall line with dx = 300 gives ax = 364, and (364 + 128) >> 7
	// makes 3 pieces.
	const int32_t ax = (std::abs(dx) + lx / 2) / (size.x + gap);
	const int32_t ay = (std::abs(dy) + ly / 2) / (size.y + gap);
	plan.count = std::max(ax + TILE_UNITS, ay + TILE_UNITS) >> TILE_SHIFT;
	// Leaving here also keeps count - 1 from being a zero divisor below.
	if (plan.count < 2)
	{
		return plan;
	}
	// The longer axis advances by the full pitch. The other spreads its distance over the steps,
	// rounded to whole tiles so that each piece stays on the grid: dy = 200 over 3 pieces steps by
	// 128.
	if (ax > ay)
	{
		plan.step.x = dx >= 0 ? lx : -lx;
		plan.step.y = floorToTile(dy / (plan.count - 1) + TILE_UNITS / 2);
	}
	else
	{
		plan.step.x = floorToTile(dx / (plan.count - 1) + TILE_UNITS / 2);
		plan.step.y = dy >= 0 ? ly : -ly;
	}
	return plan;
}

LineBuildPlan calcLineBuildForStats(const STRUCTURE_STATS *stats, uint16_t direction, Vector2i pos1, Vector2i pos2)
{
	ASSERT_OR_RETURN({}, stats != nullptr, "Invalid stats");
	// True when the direction is nearest to an odd quarter turn, where width and breadth swap.
	// 0x4000 + 0x2000 has bit 0x4000 set, while 0x8000 + 0x2000 does not.
	const bool turned = ((direction + 0x2000) & 0x4000) != 0;
	Vector2i size =
	    turned ? Vector2i{stats->baseBreadth, stats->baseWidth} : Vector2i{stats->baseWidth, stats->baseBreadth};
	return calcLineBuild(size, stats->type, pos1, pos2);
}

bool structCanTakeModule(const STRUCTURE *psStruct)
{
	if (psStruct == nullptr || psStruct->pStructureType == nullptr || psStruct->status != STATUS_BUILT)
	{
		return false;
	}
	// Capacity serves as the number of modules fitted: factories take two, generators and research
	// facilities one.
	if (psStruct->isFactory())
	{
		return psStruct->capacity < 2;
	}
	const STRUCTURE_TYPE kind = psStruct->pStructureType->type;
	return (kind == REF_POWER_GEN || kind == REF_RESEARCH) && psStruct->capacity == 0;
}

bool structureCombinesWithWall(const STRUCTURE *psStruct)
{
	const STRUCTURE_STATS *stats = psStruct->pStructureType;
	return stats != nullptr && (isWallType(stats->type) || stats->type == REF_GATE || stats->combinesWithWall);
}

void collectWallNeighbours(unsigned player, Vector2i tile, bool flags[25], STRUCTURE *structures[25])
{
	// The player test sits in the loop condition, so an out-of-range player skips the scan and
	// never indexes alliances.
	for (int dx = -2; player < unsigned(MAX_PLAYERS) && dx <= 2; ++dx)
	{
		for (int dy = -2; dy <= 2; ++dy)
		{
			const TERRAIN_TILE *psTile =
			    tileOnMap(tile.x + dx, tile.y + dy) ? mapTile(tile.x + dx, tile.y + dy) : nullptr;
			BASE_OBJECT *psObj = psTile != nullptr ? psTile->psObject : nullptr;
			if (psObj == nullptr || psObj->type != OBJ_STRUCTURE)
			{
				continue;
			}
			auto *psStruct = static_cast<STRUCTURE *>(psObj);
			// The player's own pieces pass through the same test, so alliances[player][player] has
			// to read ALLIANCE_FORMED for them to join.
			if (structureCombinesWithWall(psStruct) && alliances[player][psStruct->player] == ALLIANCE_FORMED)
			{
				flags[(dx + 2) * 5 + (dy + 2)] = true;
				structures[(dx + 2) * 5 + (dy + 2)] = psStruct;
			}
		}
	}
	// The centre is marked even when nothing stands there yet, so a planned wall counts as
	// present; its structures entry may then stay empty.
	flags[12] = true;
}

int wallNeighbourMask(bool flags[25], Vector2i tile)
{
	// Cells 7 and 17 are the tiles left and right, 11 and 13 those above and below. With 7 and 13
	// set the mask is 1 + 8 = 9, a corner.
	int mask = flags[7] + 2 * flags[17] + 4 * flags[11] + 8 * flags[13];
	if (mask != 0)
	{
		return mask;
	}
	// With no wall beside it, the piece takes its direction from blocked surroundings instead:
	// water, cliff or an occupied tile. Tiles off the map do not count.
	auto closed = [](int32_t x, int32_t y)
	{
		if (!tileOnMap(x, y))
		{
			return false;
		}
		const TERRAIN_TILE *psTile = mapTile(x, y);
		const uint8_t kind = terrainType(psTile);
		return kind == TER_WATER || kind == TER_CLIFFFACE || psTile->psObject != nullptr;
	};
	// This overwrites the caller's four side flags, so afterwards they mean blocked tiles and no
	// longer joining walls.
	flags[11] = closed(tile.x, tile.y - 1);
	flags[13] = closed(tile.x, tile.y + 1);
	flags[7] = closed(tile.x - 1, tile.y);
	flags[17] = closed(tile.x + 1, tile.y);
	const int h = flags[7] + 2 * flags[17];
	const int v = 4 * flags[11] + 8 * flags[13];
	// Only one axis may decide. Water left and right gives 3, but water left and above gives 0, so
	// the fallback never forms a corner or junction.
	if (h != 0)
	{
		return v != 0 ? 0 : h;
	}
	return v;
}

int32_t wallTypeForMask(int mask)
{
	return wallTypes[mask & 15];
}

uint16_t wallDirectionForMask(int mask)
{
	return wallDirections[mask & 15];
}
