// Terrain quality levels; the search path mounts the override package of the one in force.
#pragma once

enum TerrainShaderQuality
{
	CLASSIC = 0,
	MEDIUM = 1,       // "Normal"
	HIGH_QUALITY = 2, // "Remastered"
};

TerrainShaderQuality currentTerrainShaderQuality();
// Switches the quality with default options.
void applyTerrainShaderQuality(TerrainShaderQuality quality);
