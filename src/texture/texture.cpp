// Terrain tile pages. The tile size is the largest one found in the data, halved while the card cannot hold 16
// tiles side by side and while the user's setting is smaller; layer t of every array belongs to tile t.
#include "src/texture/texture.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/ivis_opengl/ivimage.h"
#include "src/texture/radarcolours.h"
#include "src/map/mapgrid.h"

#include <physfs.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Turns a tileset name into texture arrays held in these four globals. texLoad finds the tile
// folder, picks the layer size, fills the radar table and lists the tile files, and only then
// deletes the old arrays and has the graphics context build new ones. The globals own their
// arrays: destroyArrays deletes them, and a null pointer means that no such array exists now. A
// new size setting just waits in textureSizeSetting until texLoad or texReloadCurrentTileset runs.
gfx_api::texture_array *decalTexArr = nullptr;
gfx_api::texture_array *decalNormalArr = nullptr;
gfx_api::texture_array *decalSpecularArr = nullptr;
gfx_api::texture_array *decalHeightArr = nullptr;

namespace
{
// The default lies above 512, the largest folder size searched for, so it reduces nothing until
// the user picks a smaller value.
int textureSizeSetting = 2048;
// 0 until the first load gets as far as choosing a size; texRelease leaves it unchanged.
int loadedTileSize = 0;

bool exists(const std::string &path)
{
	return PHYSFS_exists(path.c_str()) != 0;
}

bool endsWith(const char *name, const char *suffix)
{
	// The length test must come first: for a name shorter than the suffix, name + n - m would
	// point before the string.
	const size_t n = strlen(name), m = strlen(suffix);
	return n >= m && strcmp(name + n - m, suffix) == 0;
}

// "<dir>/tile-NN<suffix>.png"
std::string tileFileName(const std::string &dir, int tile, const char *suffix)
{
	// Numbers are padded to two digits but not cut: 7 gives "tile-07.png", 123 gives
	// "tile-123.png".
	char number[16];
	snprintf(number, sizeof(number), "%02d", tile);
	return dir + "/tile-" + number + suffix + ".png";
}

// Tries 512, 256, 128 and so on down to 1 and takes the first folder that holds tile 00 in either
// format. A folder without tile 00 is passed over even if it has other tiles; 0 means that no size
// matched.
int largestTileSize(const char *name)
{
	for (int size = 512; size >= 1; size /= 2)
	{
		const std::string dir = std::string(name) + "-" + std::to_string(size) + "/tile-00";
		if (exists(dir + ".ktx2") || exists(dir + ".png"))
			return size;
	}
	return 0;
}

// Reading stops at the first incomplete colour or when fewer than 6 characters remain after one.
bool loadRadarColours(const char *name)
{
	const std::string radarFile = std::string(name) + ".radar";
	char *text = nullptr;
	uint32_t size = 0;
	if (!loadFile(radarFile.c_str(), &text, &size, false))
	{
		debug(LOG_FATAL, "texLoad: Could not find radar colours at %s", radarFile.c_str());
		return false;
	}
	// sscanf needs text that ends in a null, which c_str() provides; after the copy the loaded
	// buffer can be freed at once.
	std::string buffer(text, size);
	free(text);
	size_t position = 0;
	for (unsigned k = 0; k < RADAR_TILE_COLOURS; ++k)
	{
		unsigned r = 0, g = 0, b = 0;
		int consumed = 0;
		// Each %2x takes up to two hex digits, so "ff8000" gives 255, 128, 0. %n does not count
		// towards the 3 results; it reports the characters read, including line breaks skipped
		// before the colour, so position moves exactly behind it. Table entries the file does not
		// reach keep their earlier colours.
		if (sscanf(buffer.c_str() + position, "%2x%2x%2x%n", &r, &g, &b, &consumed) != 3)
			break;
		setRadarTileColour(k, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
		position += static_cast<size_t>(consumed);
		if (position + 6 >= buffer.size())
			break;
	}
	return true;
}

// Resetting the pointers matters to texLoad as well: a kind the new tileset lacks stays null and
// is skipped when the arrays are flushed.
void destroyArrays()
{
	for (gfx_api::texture_array **array : {&decalTexArr, &decalNormalArr, &decalSpecularArr, &decalHeightArr})
	{
		delete *array;
		*array = nullptr;
	}
}

// One optional map kind. The member array points at the global pointer itself, so a single loop in
// texLoad can fill all three globals.
struct DecalKind
{
	const char *suffix;
	gfx_api::texture_type type;
	gfx_api::texture_array **array;
	const char *debugName;
	const char *failure;
	uint8_t fill;
	bool flatNormal;
};

// The position in this table is also the index into hasKind, decals and decalLayers in texLoad. A
// missing normal map gets red and green 127 and blue 255, which is about (0, 0, 1): a surface
// facing straight out. Missing specular and height maps are all 0.
const DecalKind decalKinds[3] = {
    {"_nm", gfx_api::texture_type::normals, &decalNormalArr, "decalNormalArr", "Failed to load tile normals", 127,
     true},
    {"_sm", gfx_api::texture_type::specular, &decalSpecularArr, "decalSpecularArr", "Failed to load tile specular maps",
     0, false},
    {"_hm", gfx_api::texture_type::heights, &decalHeightArr, "decalHeightArr", "Failed to load terrain height maps", 0,
     false},
};
} // namespace

void setTextureSize(int size)
{
	if (size < 16 || size % 16 != 0)
	{
		debug(LOG_ERROR, "Attempted to set bad texture size %d! Ignored.", size);
		return;
	}
	textureSizeSetting = size;
	debug(LOG_TEXTURE, "texture size set to %d", size);
}

int getTextureSizeSetting()
{
	return textureSizeSetting;
}

int getLoadedTileSize()
{
	return loadedTileSize;
}

TileSizeChoice texChooseTileSize(int dataSize, int maxTextureSize, int sizeSetting)
{
	// The level count is log2(size / 8): 128 gives 4, 16 gives 1, and anything below 16 gives 0.
	// The test for a positive quotient keeps log2 away from 0 for sizes under 8.
	TileSizeChoice choice{dataSize, dataSize / 8 > 0 ? static_cast<int>(std::log2(dataSize / 8)) : 0, false};
	// Each halving costs one level. With 128 pixel tiles and a card limit of 1024, 16 * 128 = 2048
	// is too wide, so the size becomes 64 with 3 levels, and 16 * 64 = 1024 fits.
	while (maxTextureSize < 16 * choice.tileSize)
	{
		choice.tileSize /= 2;
		--choice.mipmap_levels;
		debug(LOG_ERROR, "Max supported texture size %dx%d is too low - reducing texture detail to %dx%d.",
		      maxTextureSize, maxTextureSize, choice.tileSize, choice.tileSize);
		if (choice.mipmap_levels <= 0)
		{
			ASSERT(false, "Supported texture size %d is too low to load any mipmap levels!", maxTextureSize);
			// Tiles already below 16 pixels have no level to lose and go on at a smaller size; only a size
			// that falls to nothing cannot be loaded (and a card answering no size at all would halve it for ever).
			if (choice.mipmap_levels == 0 || choice.tileSize == 0)
			{
				choice.tooLow = true;
				return choice;
			}
		}
	}
	// The setting need not be a power of two: 48 takes 128 down to 64 and then 32, the first size
	// not above it. As setTextureSize accepts nothing under 16, power-of-two tiles stop at 16 or
	// more here, with a level left.
	while (sizeSetting < choice.tileSize)
	{
		--choice.mipmap_levels;
		choice.tileSize /= 2;
		debug(LOG_TEXTURE, "Downgrading texture quality to %d due to user setting %d", choice.tileSize, sizeSetting);
	}
	return choice;
}

bool texLoad(const char *fileName)
{
	// The old name is freed before fileName is copied, so a caller must not pass tilesetDir
	// itself. The new name is kept even if the load then fails, so a later reload tries it again.
	free(tilesetDir);
	tilesetDir = strdup(fileName);

	const int dataSize = largestTileSize(fileName);
	if (dataSize == 0)
	{
		// No tile folder at any size: nothing to build arrays from.
		debug(LOG_ERROR, "texLoad: No tiles found for %s", fileName);
		// Leaving here keeps the arrays of the previous tileset, as they are deleted further down.
		return false;
	}
	gfx_api::context &ctx = gfx_api::context::get();
	const int maxTextureSize = ctx.get_context_value(gfx_api::context::context_value::MAX_TEXTURE_SIZE);
	const TileSizeChoice choice = texChooseTileSize(dataSize, maxTextureSize, textureSizeSetting);
	if (choice.tooLow)
	{
		debug(LOG_FATAL, "Supported texture size %d is too low to load any mipmap levels!: %s", maxTextureSize,
		      fileName);
		exit(1);
	}
	loadedTileSize = choice.tileSize;

	// The ground and the radar cannot be drawn without the tileset's colours: the data is broken.
	if (!loadRadarColours(fileName))
		abort();

	// Files come from the folder of the size found, even when the layers are made smaller:
	// "<name>-128" can feed layers of 64 pixels.
	const std::string dir = std::string(fileName) + "-" + std::to_string(dataSize);
	// One matching file is enough to give a kind its own array, with a layer for every tile.
	bool hasKind[3] = {false, false, false};
	int maxTile = 0;
	VX_PHYSFS_enumerateFiles(dir.c_str(),
	                         [&](const char *name)
	                         {
		                         for (size_t k = 0; k < 3; ++k)
		                         {
			                         const std::string png = std::string(decalKinds[k].suffix) + ".png";
			                         const std::string ktx = std::string(decalKinds[k].suffix) + ".ktx2";
			                         if (endsWith(name, png.c_str()) || endsWith(name, ktx.c_str()))
				                         hasKind[k] = true;
		                         }
		                         int tile = 0;
		                         // sscanf returns 1 as soon as the number is read, whatever
		                         // follows it, so "tile-12_nm.png" and "tile-12.ktx2" both count
		                         // as tile 12.
		                         if (sscanf(name, "tile-%02d.png", &tile) == 1 && tile > maxTile)
			                         maxTile = tile;
		                         return true;
	                         });
	debug(LOG_TEXTURE, "texLoad: Found %d tiles", maxTile);
	const bool anyDecals = hasKind[0] || hasKind[1] || hasKind[2];

	destroyArrays();
	std::vector<std::string> colourLayers;
	std::vector<std::string> decalLayers[3];
	// Runs through every number up to the highest, gaps included, because the place in the list
	// becomes the layer number.
	for (int t = 0; t <= maxTile; ++t)
	{
		const std::string colour = gfx_api::imageLoadFilenameFromInputFilename(tileFileName(dir, t, ""));
		colourLayers.push_back(colour);
		if (!anyDecals)
			continue;
		std::string decals[3];
		std::vector<std::string> tileFiles = {colour};
		for (size_t k = 0; k < 3; ++k)
		{
			decals[k] = gfx_api::imageLoadFilenameFromInputFilename(tileFileName(dir, t, decalKinds[k].suffix));
			if (hasKind[k])
				tileFiles.push_back(decals[k]);
		}
		// Keeps maps from one package off a colour image from another. Only kinds found in the
		// folder take part, so a kind the tileset never has cannot spoil the match.
		if (!gfx_api::checkImageFilesWouldLoadFromSameParentMountPath(tileFiles, true))
		{
			debug(LOG_INFO,
			      "One of these images would load from a different path / package: %s, %s, %s, %s - defaulting to "
			      "using base texture only",
			      colour.c_str(), decals[0].c_str(), decals[1].c_str(), decals[2].c_str());
			for (std::string &decal : decals)
				decal.clear();
		}
		for (size_t k = 0; k < 3; ++k)
		{
			if (!hasKind[k])
				continue;
			if (!decals[k].empty() && !exists(decals[k]))
				decals[k].clear();
			// Exactly one entry is added for each tile, even an empty one; skipping it would shift
			// all later tiles onto the wrong layer.
			decalLayers[k].push_back(decals[k]);
		}
	}

	decalTexArr = ctx.loadTextureArrayFromFiles(
	    colourLayers, gfx_api::texture_type::world_colour, loadedTileSize, loadedTileSize,
	    [](int w, int h, int channels) { return defaultLayer(w, h, channels, 0, false); }, nullptr, "decalTexArr");
	for (size_t k = 0; k < 3 && anyDecals; ++k)
	{
		if (!hasKind[k])
			continue;
		const DecalKind &kind = decalKinds[k];
		*kind.array = ctx.loadTextureArrayFromFiles(
		    decalLayers[k], kind.type, loadedTileSize, loadedTileSize,
		    [kind](int w, int h, int channels) { return defaultLayer(w, h, channels, kind.fill, kind.flatNormal); },
		    nullptr, kind.debugName);
		ASSERT(*kind.array != nullptr, "%s", kind.failure);
	}
	// Kinds the tileset lacks are still null here, hence the test before the flush.
	for (gfx_api::texture_array *array : {decalTexArr, decalNormalArr, decalSpecularArr, decalHeightArr})
		if (array)
			array->flush();
	if (!decalTexArr)
		debug(LOG_FATAL, "Failed to load one or more terrain decals");
	return true;
}

bool texReloadCurrentTileset()
{
	if (!tilesetDir)
		return false;
	const std::string copy = tilesetDir; // texLoad replaces the stored name
	texLoad(copy.c_str());
	// The result of texLoad is not passed on: true says that a name was stored.
	return true;
}

void texRelease()
{
	destroyArrays();
}

std::unique_ptr<iV_Image> defaultLayer(int width, int height, int channels, uint8_t fill, bool flatNormal)
{
	auto image = std::make_unique<iV_Image>();
	if (!image->allocate(static_cast<unsigned>(width), static_cast<unsigned>(height), static_cast<unsigned>(channels),
	                     false))
		return nullptr;
	unsigned char *pixels = image->bmp_w();
	memset(pixels, fill, image->data_size());
	// Blue is byte 2 of each pixel: with 4 channels the loop sets bytes 2, 6, 10 and so on, and
	// alpha keeps the fill value. Images with one or two channels have no blue and stay evenly
	// filled.
	if (flatNormal && channels > 2)
		for (size_t p = 2; p < image->data_size(); p += static_cast<size_t>(channels))
			pixels[p] = 255;
	return image;
}
