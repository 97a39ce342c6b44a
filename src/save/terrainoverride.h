// Terrain-type overrides of a tileset from "tileset/tileTypes.json", restored with saved games.
#pragma once

// Applies the tileset's overrides to the terrain-type table; false on failure.
bool loadTerrainTypeMapOverride(int tileset);
