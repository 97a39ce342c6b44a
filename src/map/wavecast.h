// Wave-cast tables: the tiles around a viewer ring by ring, each with its angular span as indices into the
// sorted corner directions and an inverse distance, so the visibility walk needs no trigonometry.
#pragma once

#include <cstddef>
#include <cstdint>

struct WavecastTile
{
	int16_t dx, dy;
	int32_t inverseDistance; // 2^16 / distance in tiles, from the table's corner origin
	uint64_t angleBegin, angleEnd;
};

// The table for a sight radius in world units, built on first use and kept for the rest of the process.
const WavecastTile *waveTableForRadius(uint32_t radius, size_t *count);
