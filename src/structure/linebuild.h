// Lines of structures between two points, and how wall pieces find their neighbours.
#pragma once

#include <cstdint>

#include "structure/structuredef.h"

struct LineBuildPlan
{
	Vector2i start;
	Vector2i step;
	int32_t count = 0;
	Vector2i back() const { return {start.x + (count - 1) * step.x, start.y + (count - 1) * step.y}; }
	Vector2i operator[](int32_t i) const { return {start.x + i * step.x, start.y + i * step.y}; }
};

LineBuildPlan calcLineBuild(Vector2i size, STRUCTURE_TYPE kind, Vector2i pos1, Vector2i pos2);
LineBuildPlan calcLineBuildForStats(const STRUCTURE_STATS *stats, uint16_t direction, Vector2i pos1, Vector2i pos2);
bool structCanTakeModule(const STRUCTURE *psStruct);

// A 5 by 5 grid around a tile; cell (dx + 2) * 5 + (dy + 2). The caller clears both arrays.
void collectWallNeighbours(unsigned player, Vector2i tile, bool flags[25], STRUCTURE *structures[25]);
// Neighbour mask 0..15: 1 left, 2 right, 4 above, 8 below.
int wallNeighbourMask(bool flags[25], Vector2i tile);
// Wall shape (0 straight, 1 crossing, 2 T-junction, 3 corner) and direction of a neighbour mask.
int32_t wallTypeForMask(int mask);
uint16_t wallDirectionForMask(int mask);
// Whether the structure joins with walls as a wall does.
bool structureCombinesWithWall(const STRUCTURE *psStruct);
