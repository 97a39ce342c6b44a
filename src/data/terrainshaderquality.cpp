// The terrain quality in force, kept where the search path that mounts its textures can read it.
#include "src/data/terrainshaderquality.h"

TerrainShaderQuality &terrainShaderQualityInForce()
{
	static TerrainShaderQuality quality = TERRAIN_QUALITY_NOT_CHOSEN;
	return quality;
}

TerrainShaderQuality currentTerrainShaderQuality()
{
	return terrainShaderQualityInForce();
}
