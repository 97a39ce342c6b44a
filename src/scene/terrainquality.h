// Terrain qualities, the choice of one at start-up, the mapping-texture size limit, and the ground and water
// textures of the quality in force.
#pragma once

#include <string>

#include "src/data/terrainshaderquality.h"

bool setTerrainShaderQuality(TerrainShaderQuality quality, bool force, bool forceReloadTextures);
// Switches the quality with default options.
bool applyTerrainShaderQuality(TerrainShaderQuality quality);
bool isSupportedTerrainShaderQualityOption(TerrainShaderQuality quality);
// "Classic", "Normal", "Remastered (HQ)"; empty for any other value.
std::string terrainQualityDisplayName(int quality);
// Once after the renderer exists: checks the renderer, picks the defaults and applies the quality.
void initTerrainShaderType();
// With the renderer's shutdown: the quality in force stays, and the next renderer checks and applies it again
// (until then a quality set is taken as it is).
void shutdownTerrainShaderType();
bool determineTerrainShaderRequirementsMet();
TerrainShaderQuality determineDefaultTerrainQuality();
int determineDefaultTerrainMappingTextureSize();
// The limit of normal, specular and height map textures: 512 or 1024; 0 refused silently.
bool setTerrainMappingTexturesMaxSize(int size);
int getTerrainShadingQuality();
// Loads the ground texture arrays and the water textures of the current quality for the tileset.
void loadTerrainTextures(int tileset);
void loadWaterTextures(int maxTextureSize, int maxMappingSize = 0);
