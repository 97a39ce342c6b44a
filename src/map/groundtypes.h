// Tileset ground types and decals: the tables read from a tileset's text files, and each tile's corner ground.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GroundType
{
	std::string textureName;
	float textureSize = 0.f;
	std::string normalMapName;
	std::string specularMapName;
	std::string heightMapName;
	bool hasExtraMaps = false;
};

constexpr int MAX_GROUND_TYPE_NAMES = 512;
constexpr int MAX_DECAL_TILES = 512;

extern std::vector<GroundType> groundTypes;
extern std::vector<std::string> groundTypeNames;
extern int groundTypeNameCount;
extern std::vector<uint32_t> tileCornerGrounds; // four per tile number
extern int tileCornerGroundCount;
extern std::vector<uint8_t> tileDecals; // MAX_DECAL_TILES entries

// Reads the current tileset's four files. A missing or mismatching file is reported and gives false.
bool mapLoadGroundTypes();
void groundFromMapTile();
bool mapReloadGroundTypes();
const GroundType &groundTypeByIndex(size_t i);
size_t groundTypeCount();
void groundTypesRelease();
