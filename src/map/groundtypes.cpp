// Tileset ground types and decals: the enum, ground-type, corner-ground and decal files of the three tilesets,
// and the weighted vote that picks each tile corner's ground.
#include "map/groundtypes.h"
#include "objects/controlhooks.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "map/mapgrid.h"

#include <physfs.h>

#include <cstdio>
#include <cstring>

std::vector<GroundType> groundTypes;
std::vector<std::string> groundTypeNames;
int groundTypeNameCount = 0;
std::vector<uint32_t> tileCornerGrounds;
int tileCornerGroundCount = 0;
std::vector<uint8_t> tileDecals;

namespace
{
struct TilesetFiles
{
	const char *enumFile, *enumName, *gtypeFile, *groundFile, *groundName, *decalFile, *decalName;
};

const TilesetFiles tilesetFiles[3] = {
    {"tileset/arizona_enum.txt", "arizona_enum", "tileset/tertilesc1hwGtype.txt", "tileset/arizonaground.txt",
     "arizona_ground", "tileset/arizonadecals.txt", "arizona_decals"},
    {"tileset/urban_enum.txt", "urban_enum", "tileset/tertilesc2hwGtype.txt", "tileset/urbanground.txt", "urban_ground",
     "tileset/urbandecals.txt", "urban_decals"},
    {"tileset/rockie_enum.txt", "rockie_enum", "tileset/tertilesc3hwGtype.txt", "tileset/rockieground.txt",
     "rockie_ground", "tileset/rockiedecals.txt", "rockie_decals"},
};

// One text file read line by line after its "name,count" header.
struct TableFile
{
	std::vector<char> text;
	size_t pos = 0;
	char name[256] = {};
	int count = 0;

	bool load(const char *path)
	{
		if (!PHYSFS_exists(path) || !loadFileToBufferVector(path, text, false, true))
		{
			return false;
		}
		return true;
	}
	bool header()
	{
		int n = 0;
		if (sscanf(text.data(), "%255[^,'\r\n],%d%n", name, &count, &n) != 2)
		{
			return false;
		}
		pos = size_t(n);
		endLine();
		return true;
	}
	// The next record's start, past the line break.
	const char *next()
	{
		while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'))
		{
			++pos;
		}
		return text.data() + pos;
	}
	void advance(int consumed) { pos += size_t(consumed); }
	// Past the rest of the current record's line: each record is one line, so a line that does not parse (or
	// holds more than its record) is one record, and the next record is read from the next line.
	void endLine()
	{
		while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n' && text[pos] != 0)
		{
			++pos;
		}
	}
};

int groundNumber(const char *name)
{
	for (int i = 0; i < groundTypeNameCount; ++i)
	{
		if (groundTypeNames[size_t(i)] == name)
		{
			return i;
		}
	}
	return -1;
}

std::string groundMapFileName(const std::string &name, const char *suffix)
{
	size_t dot = name.rfind('.');
	std::string candidate = dot == std::string::npos ? name + suffix : name.substr(0, dot) + suffix + name.substr(dot);
	// Looked up as the texture loader resolves it: a missing image may stand as its compressed twin.
	return PHYSFS_exists(gfx_api::imageLoadFilenameFromInputFilename("texpages/" + candidate).c_str()) ? candidate
	                                                                                                   : std::string();
}

// A missing or mismatching tileset file fails the map load, which its caller reports, instead of ending the
// process: a broken or modded data file must not take the running game down with it.
bool init_tileNames(const TilesetFiles &files)
{
	TableFile f;
	if (!f.load(files.enumFile))
	{
		debug(LOG_ERROR, "%s not found.  Aborting.", files.enumFile);
		return false;
	}
	if (!f.header() || strcmp(f.name, files.enumName) != 0)
	{
		debug(LOG_ERROR, "%s found, but was expecting %s, aborting.", f.name, files.enumName);
		return false;
	}
	debug(LOG_TERRAIN, "name: %s, with %d entries", f.name, f.count);
	if (f.count < 1 || f.count > MAX_GROUND_TYPE_NAMES)
	{
		debug(LOG_ERROR, "Rockie_enum parameter is out of range (%d). Aborting.", f.count);
		return false;
	}
	groundTypeNames.assign(size_t(f.count), std::string());
	groundTypeNameCount = f.count;
	for (int i = 0; i < f.count; ++i)
	{
		char name[256] = {};
		int n = 0;
		if (sscanf(f.next(), "%255[^,'\r\n]%n", name, &n) == 1)
		{
			groundTypeNames[size_t(i)] = name;
			f.advance(n);
		}
		f.endLine();
	}
	return true;
}

bool mapLoadTertiles(const TilesetFiles &files)
{
	if (useTerrainOverrides && !control::loadTerrainTypeMapOverride(mapTileset))
	{
		debug(LOG_POPUP, "Failed to load terrain type override");
	}
	if (!init_tileNames(files))
	{
		return false;
	}
	TableFile f;
	if (!f.load(files.gtypeFile))
	{
		debug(LOG_ERROR, "%s not found, aborting.", files.gtypeFile);
		return false;
	}
	if (!f.header() || strstr(files.gtypeFile, f.name) == nullptr)
	{
		debug(LOG_ERROR, "%s found, but was expecting %s!  Aborting.", f.name, files.gtypeFile);
		return false;
	}
	debug(LOG_TERRAIN, "tilename: %s, with %d entries", f.name, f.count);
	if (f.count < 0)
	{
		return false;
	}
	// Sized to the larger of the two counts, so every enum number has an entry.
	groundTypes.assign(size_t(std::max(f.count, groundTypeNameCount)), GroundType());
	for (int i = 0; i < f.count; ++i)
	{
		char ground[256] = {}, texture[256] = {};
		double size = 0;
		int n = 0;
		const bool parsed = sscanf(f.next(), "%255[^,'\r\n],%255[^,'\r\n],%lf%n", ground, texture, &size, &n) == 3;
		f.endLine();
		if (!parsed)
		{
			continue;
		}
		int number = groundNumber(ground);
		if (number < 0)
		{
			debug(LOG_ERROR, "unknown type [%s] found, aborting!", ground);
			return false;
		}
		GroundType &g = groundTypes[size_t(number)];
		g.textureName = texture;
		g.textureSize = float(size);
		g.normalMapName = groundMapFileName(g.textureName, "_nm");
		g.specularMapName = groundMapFileName(g.textureName, "_sm");
		g.heightMapName = groundMapFileName(g.textureName, "_hm");
		g.hasExtraMaps = !g.normalMapName.empty() || !g.specularMapName.empty() || !g.heightMapName.empty();
	}
	return true;
}

bool SetGroundForTile(const char *path, const char *expected)
{
	TableFile f;
	if (!f.load(path))
	{
		debug(LOG_ERROR, "%s not found, aborting.", path);
		return false;
	}
	if (!f.header() || strcmp(f.name, expected) != 0 || f.count < 0)
	{
		debug(LOG_ERROR, "%s found, but was expecting %s, aborting.", f.name, expected);
		return false;
	}
	debug(LOG_TERRAIN, "tilename: %s, with %d entries", f.name, f.count);
	tileCornerGroundCount = f.count;
	tileCornerGrounds.assign(size_t(f.count) * 4, 0);
	for (int i = 0; i < f.count; ++i)
	{
		char g[4][256] = {};
		int n = 0;
		const bool parsed = sscanf(f.next(), "%255[^,'\r\n],%255[^,'\r\n],%255[^,'\r\n],%255[^,'\r\n]%n", g[0], g[1],
		                           g[2], g[3], &n) == 4;
		f.endLine();
		if (!parsed)
		{
			continue;
		}
		static const int order[4] = {3, 1, 2, 0}; // entries 0..3 take g4, g2, g3, g1
		for (int k = 0; k < 4; ++k)
		{
			int number = groundNumber(g[order[k]]);
			if (number < 0)
			{
				debug(LOG_ERROR, "unknown type [%s] found, aborting!", g[order[k]]);
				return false;
			}
			tileCornerGrounds[size_t(i) * 4 + size_t(k)] = uint32_t(number);
		}
	}
	return true;
}

bool SetDecals(const char *path, const char *expected)
{
	TableFile f;
	if (!f.load(path))
	{
		debug(LOG_POPUP, "%s not found, aborting.", path);
		return false;
	}
	if (!f.header() || strcmp(f.name, expected) != 0)
	{
		debug(LOG_POPUP, "%s found, but was expecting %s, aborting.", f.name, expected);
		return false;
	}
	debug(LOG_TERRAIN, "reading: %s, with %d entries", path, f.count);
	tileDecals.assign(MAX_DECAL_TILES, 0);
	for (int i = 0; i < f.count; ++i)
	{
		int number = -1, n = 0;
		if (sscanf(f.next(), "%d%n", &number, &n) != 1)
		{
			number = -1; // a line without a number
		}
		f.endLine();
		if (number >= 0 && number < MAX_DECAL_TILES)
		{
			tileDecals[size_t(number)] = 1;
		}
		else
		{
			debug(LOG_ERROR, "Tile index is out of range!  Was %d, our max is %d", number, MAX_DECAL_TILES);
		}
	}
	return true;
}
} // namespace

bool mapLoadGroundTypes()
{
	debug(LOG_TERRAIN, "tileset: %s", tilesetDir ? tilesetDir : "");
	int set = mapTileset;
	if (set < 0 || set > 2)
	{
		debug(LOG_ERROR, "unsupported tileset: %s", tilesetDir ? tilesetDir : "");
		debug(LOG_POPUP,
		      "This is a UNSUPPORTED map with a custom tileset.\nDefaulting to tertilesc1hw -- map may look strange!");
		set = 0;
	}
	const TilesetFiles &files = tilesetFiles[set];
	if (!mapLoadTertiles(files) || !SetGroundForTile(files.groundFile, files.groundName))
	{
		return false;
	}
	if (set != mapTileset)
	{
		debug(LOG_ERROR, "unsupported tileset: %s", tilesetDir ? tilesetDir : "");
	}
	return SetDecals(files.decalFile, files.decalName);
}

static uint32_t cornerGround(int32_t tx, int32_t ty, int a, int b)
{
	uint16_t texture = tileOnMap(tx, ty) ? mapTile(tx, ty)->texture : 0;
	unsigned number = texture & TILE_NUMBER_MASK;
	int r = (texture & TILE_ROTATION_MASK) >> TILE_ROTATION_SHIFT;
	int mx = (texture & TILE_MIRROR_X) ? 1 : 0, my = (texture & TILE_MIRROR_Y) ? 1 : 0;
	int X = (1 - a) ^ mx, Y = (1 - b) ^ my;
	static const int cTable[4] = {0, 3, 1, 2};
	static const int pq[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	int c = cTable[X * 2 + Y];
	int s = ((c - r) % 4 + 4) % 4;
	if (int(number) >= tileCornerGroundCount)
	{
		debug(LOG_INFO, "Invalid ground tile number: %d", int(number));
		return 0;
	}
	return tileCornerGrounds[size_t(number) * 4 + size_t(pq[s][0] * 2 + pq[s][1])];
}

static int cornerWeight(int32_t tx, int32_t ty)
{
	if (!tileOnMap(tx, ty))
	{
		return 10;
	}
	uint8_t type = terrainType(mapTile(tx, ty));
	return type == TER_CLIFFFACE ? 100 : type == TER_WATER ? 1 : 10;
}

void groundFromMapTile()
{
	for (int32_t y = 0; y < mapHeight; ++y)
	{
		for (int32_t x = 0; x < mapWidth; ++x)
		{
			static const int around[4][2] = {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}};
			uint32_t candidate[4];
			int weight[4];
			for (int k = 0; k < 4; ++k)
			{
				int32_t tx = x + around[k][0], ty = y + around[k][1];
				candidate[k] = cornerGround(tx, ty, tx == x - 1, ty == y - 1);
				weight[k] = cornerWeight(tx, ty);
			}
			uint32_t best = 0;
			int bestScore = -1;
			for (int k = 0; k < 4; ++k)
			{
				int score = 0;
				for (int j = 0; j < 4; ++j)
				{
					score += candidate[j] == candidate[k] ? weight[j] : 0;
				}
				if (score > bestScore || (score == bestScore && candidate[k] < best))
				{
					best = candidate[k];
					bestScore = score;
				}
			}
			TERRAIN_TILE *tile = mapTile(x, y);
			tile->ground = uint8_t(best);
			unsigned number = tile->texture & TILE_NUMBER_MASK;
			bool decal = number < tileDecals.size() && tileDecals[number];
			tile->tileInfoBits =
			    decal ? uint8_t(tile->tileInfoBits | TILEINFO_DECAL) : uint8_t(tile->tileInfoBits & ~TILEINFO_DECAL);
		}
	}
}

bool mapReloadGroundTypes()
{
	if (tilesetDir == nullptr)
	{
		return false;
	}
	mapLoadGroundTypes();
	groundFromMapTile();
	return true;
}

const GroundType &groundTypeByIndex(size_t i)
{
	return groundTypes[i];
}

size_t groundTypeCount()
{
	return groundTypes.size();
}

void groundTypesRelease()
{
	tileDecals.clear();
	tileCornerGrounds.clear();
	tileCornerGroundCount = 0;
	groundTypes.clear();
	groundTypeNames.clear();
	groundTypeNameCount = 0;
}
