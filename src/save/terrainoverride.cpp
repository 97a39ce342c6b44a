// Terrain-type overrides of a tileset: read by the saved-game code, which is not built yet.
#include "save/terrainoverride.h"

#include "lib/framework/notbuilt.h"

bool loadTerrainTypeMapOverride(int)
{
	VX_NOT_BUILT_YET("loadTerrainTypeMapOverride");
	return true;
}
