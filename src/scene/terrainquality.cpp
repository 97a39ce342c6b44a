// The terrain quality in force.
#include "terrainquality.h"

static TerrainShaderQuality terrainQuality = MEDIUM;

TerrainShaderQuality currentTerrainShaderQuality()
{
	return terrainQuality;
}

void applyTerrainShaderQuality(TerrainShaderQuality quality)
{
	terrainQuality = quality;
}
