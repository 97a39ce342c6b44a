// The terrain's shading qualities: which ground textures the search path mounts depends on the one in force.
#pragma once

enum TerrainShaderQuality
{
	TERRAIN_QUALITY_NOT_CHOSEN = -1, // until the settings or the start-up default choose one
	CLASSIC = 0,
	MEDIUM = 1,       // "Normal"
	HIGH_QUALITY = 2, // "Remastered (HQ)"
};

// The quality in force (TERRAIN_QUALITY_NOT_CHOSEN until one is applied): the world view sets it, the search path
// reads it to mount the ground textures of that quality.
TerrainShaderQuality &terrainShaderQualityInForce();
TerrainShaderQuality currentTerrainShaderQuality();
