// Terrain tile pages: a tileset's numbered tile images (and their normal, specular and height maps) as texture
// arrays with one layer per tile, at the best size the data, the graphics card and the user allow.
#pragma once

#include "lib/ivis_opengl/gfx_api.h"

#include <memory>

class iV_Image;

extern gfx_api::texture_array *decalTexArr;
extern gfx_api::texture_array *decalNormalArr;
extern gfx_api::texture_array *decalSpecularArr;
extern gfx_api::texture_array *decalHeightArr;

// Accepted only when at least 16 and a multiple of 16; takes effect at the next load.
void setTextureSize(int size);
int getTextureSizeSetting();
int getLoadedTileSize();

struct TileSizeChoice
{
	int tileSize;      // size of the layers
	int mipmap_levels; // the mipmap levels the size allows
	bool tooLow;       // the card's maximum took away the last mipmap level (or every pixel): the tiles cannot load
};
// Reduces the size found in the data to what the card's maximum texture size and the user's setting allow.
TileSizeChoice texChooseTileSize(int dataSize, int maxTextureSize, int sizeSetting);

// A layer standing in for a missing image: every byte `fill`, with a flat normal (blue 255) when asked.
std::unique_ptr<iV_Image> defaultLayer(int width, int height, int channels, uint8_t fill, bool flatNormal);

// Loads the tileset whose folders are "<name>-<size>"; false when no tile folder exists. Stops the game when the
// radar colours are missing or the card cannot hold the tiles: the data or the machine cannot run it.
bool texLoad(const char *fileName);
// Loads the last tileset again; false, doing nothing, when none was loaded.
bool texReloadCurrentTileset();
// Deletes the tileset's arrays: the level's tileset data is released with its level, and the renderer must not
// outlive textures nobody draws any more. A terrain made again later without a new load keeps them, as it runs
// while its level's data is still loaded.
void texRelease();
