// Tile occupancy as a structure lookup.
#include "src/map/tilestructure.h"

#include "src/map/mapgrid.h"
#include "src/structure/structuredef.h"

// Checks the bounds before reading the tile and the object's type before the downcast, so any
// other object gives null.
STRUCTURE *getTileStructure(int tileX, int tileY)
{
	const TERRAIN_TILE *tile = tileOnMap(tileX, tileY) ? mapTile(tileX, tileY) : nullptr;
	BASE_OBJECT *obj = tile ? tile->psObject : nullptr;
	return obj && obj->type == OBJ_STRUCTURE ? static_cast<STRUCTURE *>(obj) : nullptr;
}
