// The building that stands on a tile.
#pragma once

struct STRUCTURE;

// The structure on the tile, or null (also off the map).
STRUCTURE *getTileStructure(int tileX, int tileY);
