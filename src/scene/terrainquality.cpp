// The terrain quality in force, its choice at start-up and the textures it loads: ground arrays per ground type
// and the water textures of each quality.
#include "src/scene/terrainquality.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/resource.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/sdl/vxwindow.h"
#include "src/data/searchpath.h"
#include "src/map/groundtypes.h"
#include "src/map/mapgrid.h"
#include "src/scene/terrain_local.h"
#include "src/services/crashhandling.h"
#include "src/texture/texture.h"

#include <physfs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Picks a terrain quality for the machine and keeps the ground and water textures in step with it.
// Start-up checks the renderer first, fills in a quality and a mapping size where none was set,
// then applies the quality through the same switch that later changes use. That switch rebuilds
// the search path, reloads the tileset and ground types and loads textures last, because the file
// names come from the ground types. The textures sit in one shared struct whose slots are released
// before they are filled again.
TerrainTextures terrainTextures;

namespace
{
TerrainShaderQuality &terrainQuality = terrainShaderQualityInForce();
bool initializedTerrainShaderType = false;
// 0 means that no limit has been set yet; initTerrainShaderType then picks one, so a size set
// before start-up wins over the default.
int terrainMappingTexturesMaxSize = 0;

template <typename T> void release(T *&texture)
{
	delete texture;
	texture = nullptr;
}

int maxTextureSize()
{
	return gfx_api::context::get().get_context_value(gfx_api::context::context_value::MAX_TEXTURE_SIZE);
}

// The name when its file (or its ".ktx2" sibling) exists, else empty.
std::string resolved(const std::string &name)
{
	// The mapped name is what gets checked and returned, so callers must load the result and not
	// the name they passed in.
	const std::string file = gfx_api::imageLoadFilenameFromInputFilename(name);
	return PHYSFS_exists(file.c_str()) ? file : std::string();
}

std::string classicWaterFile()
{
	return std::string(tilesetDir ? tilesetDir : "texpages/tertilesc1hw") + "-" + std::to_string(getLoadedTileSize()) +
	       "/tile-17.png";
}
} // namespace

std::string terrainQualityDisplayName(int quality)
{
	switch (quality)
	{
	case CLASSIC:
		return _("Classic");
	case MEDIUM:
		return _("Normal");
	case HIGH_QUALITY:
		return _("Remastered (HQ)");
	default:
		return "";
	}
}

bool setTerrainMappingTexturesMaxSize(int size)
{
	if (size == 0)
		return false;
	// A power of two shares no bit with the number one below it: 512 & 511 is 0, while 768 & 767
	// is 512 and is refused. With the range check only 512 and 1024 pass. A refused size leaves
	// the previous limit as it was.
	if ((size & (size - 1)) != 0 || size < 512 || size > 1024)
	{
		debug(LOG_ERROR, "Attempted to set bad terrain mapping texture max size %d! Ignored.", size);
		return false;
	}
	terrainMappingTexturesMaxSize = size;
	debug(LOG_TEXTURE, "terrain mapping texture max size set to %d", size);
	return true;
}

int getTerrainShadingQuality()
{
	return terrainMappingTexturesMaxSize;
}

bool determineTerrainShaderRequirementsMet()
{
	gfx_api::context &ctx = gfx_api::context::get();
	if (!ctx.supports2DTextureArrays())
	{
		debug(LOG_ERROR, "Graphics context: supports2DTextureArrays = false");
		return false;
	}
	if (!ctx.supportsIntVertexAttributes())
	{
		debug(LOG_ERROR, "Graphics context: supportsIntVertexAttributes = false");
		return false;
	}
	const int layers = ctx.get_context_value(gfx_api::context::context_value::MAX_ARRAY_TEXTURE_LAYERS);
	if (layers <= 255)
	{
		debug(LOG_ERROR, "Graphics context: MAX_ARRAY_TEXTURE_LAYERS is insufficient: %d", layers);
		return false;
	}
	return true;
}

// Goes through the limits in order and returns at the first one that applies: memory, renderer
// name, null backend, then video memory. Only a machine that gets past them all is given
// HIGH_QUALITY; CLASSIC is not picked here.
TerrainShaderQuality determineDefaultTerrainQuality()
{
	gfx_api::context &ctx = gfx_api::context::get();
	// A negative reading is raised to 0 before the cast; cast as it is, it would turn into a huge
	// unsigned number and pass the memory test.
	const unsigned long long ram = static_cast<unsigned long long>(std::max(vxGetSystemRamMB(), 0));
	if (ram <= 8192)
	{
		debug(LOG_INFO, "Due to system RAM (%llu MiB), defaulting to terrain quality: Normal", ram);
		return MEDIUM;
	}
	const auto info = ctx.getBackendGameInfo();
	const auto renderer = info.find("openGL_renderer");
	if (renderer != info.end() && (renderer->second.rfind("Intel(R) HD Graphics", 0) == 0 ||
	                               renderer->second.rfind("Intel(R) Graphics Media Accelerator", 0) == 0))
		return MEDIUM;
	if (info.count("null_gfx_backend"))
	{
		debug(LOG_INFO, "Due to null gfx backend, defaulting to terrain quality: Normal");
		return MEDIUM;
	}
	const unsigned long long vram = ctx.get_estimated_vram_mb(false);
	// An estimate of 0 is outside this range and does not lower the quality; only a figure from 1
	// to 2047 does.
	if (vram >= 1 && vram <= 2047)
	{
		debug(LOG_INFO, "Due to estimated VRAM (%llu MiB), defaulting to terrain quality: Normal", vram);
		return MEDIUM;
	}
	return HIGH_QUALITY;
}

// Judges the machine afresh and not by the quality in force: with 8192 MiB of RAM the size is 512
// even when HIGH_QUALITY has been chosen.
int determineDefaultTerrainMappingTextureSize()
{
	if (determineDefaultTerrainQuality() == MEDIUM)
		return 512;
	const unsigned long long vram = gfx_api::context::get().get_estimated_vram_mb(true);
	if (vram <= 4096)
	{
		debug(LOG_INFO, "Due to estimated dedicated VRAM (%llu MiB), defaulting to terrain mapping texture size: 512",
		      vram);
		return 512;
	}
	return 1024;
}

void initTerrainShaderType()
{
	if (!determineTerrainShaderRequirementsMet())
	{
		captureCrashReportEvent("initTerrainShaderType", "NewTerrainRendererUnsupported", "", true, true, nullptr);
		debug(LOG_FATAL, "Your system does not support the terrain renderer. Please check your graphics drivers.");
		abort();
	}
	// Must be set before the call at the end: setTerrainShaderQuality would otherwise just store
	// the value and return, with no check and no reload.
	initializedTerrainShaderType = true;
	if (terrainQuality == TERRAIN_QUALITY_NOT_CHOSEN)
	{
		terrainQuality = determineDefaultTerrainQuality();
		debug(LOG_INFO, "Defaulting terrain quality to: %s", terrainQualityDisplayName(terrainQuality).c_str());
	}
	if (terrainMappingTexturesMaxSize == 0)
		terrainMappingTexturesMaxSize = determineDefaultTerrainMappingTextureSize();
	// Forced, because the quality passed is the one already in force and would be taken as no
	// change.
	setTerrainShaderQuality(terrainQuality, true, false);
}

void shutdownTerrainShaderType()
{
	initializedTerrainShaderType = false;
}

bool isSupportedTerrainShaderQualityOption(TerrainShaderQuality quality)
{
	ASSERT_OR_RETURN(false, initializedTerrainShaderType, "Should only be called after graphics context initialization");
	const auto available = listTerrainOverrides();
	return std::find(available.begin(), available.end(), quality) != available.end();
}

// Returns false when the requested quality has no texture pack and the old one stays. When the
// quality already in force has no pack, a forced call falls back to the last one available and
// still returns true; with none available it returns false and changes nothing.
bool setTerrainShaderQuality(TerrainShaderQuality quality, bool force, bool forceReloadTextures)
{
	if (!initializedTerrainShaderType)
	{
		terrainQuality = quality;
		return true;
	}
	const TerrainShaderQuality previous = terrainQuality;
	if (quality == previous && !force)
		return true;
	if (isSupportedTerrainShaderQualityOption(quality))
		terrainQuality = quality;
	else if (quality != previous)
	{
		debug(LOG_INFO, "Missing texture pack for %s terrain quality - reverting to %s terrain quality",
		      terrainQualityDisplayName(quality).c_str(), terrainQualityDisplayName(previous).c_str());
		return false;
	}
	else
	{
		const auto available = listTerrainOverrides();
		if (available.empty())
			return false;
		debug(LOG_INFO, "Missing texture pack for %s terrain quality - reverting to %s terrain quality",
		      terrainQualityDisplayName(quality).c_str(), terrainQualityDisplayName(available.back()).c_str());
		terrainQuality = available.back();
	}
	crashHandlingProviderSetTag("vx.terrain_quality", std::to_string(int(terrainQuality)));
	terrainMarkAllDirty();
	if (!rebuildCurrentSearchPath())
		debug(LOG_INFO, "Failed to swap terrain texture overrides");
	// Counted before the reload, because the ground texture arrays have one layer for each type
	// and must be rebuilt when the number changes.
	const size_t groundCount = groundTypeCount();
	if (tilesetDir)
	{
		texReloadCurrentTileset();
		mapReloadGroundTypes();
	}
	// A forced call that keeps the same quality, as at start-up, loads nothing here unless the
	// count changed or a reload was asked for.
	if ((terrainQuality != previous || groundTypeCount() != groundCount || forceReloadTextures) && groundTypeCount() > 0)
		loadTerrainTextures(mapTileset);
	return true;
}

bool applyTerrainShaderQuality(TerrainShaderQuality quality)
{
	return setTerrainShaderQuality(quality, false, false);
}

namespace
{
// Set when a level's end released the textures; cleared by the next load.
bool texturesReleased = false;
} // namespace

void releaseTerrainTextures()
{
	texturesReleased = true;
	release(terrainTextures.groundTexArr);
	release(terrainTextures.groundNormalArr);
	release(terrainTextures.groundSpecularArr);
	release(terrainTextures.groundHeightArr);
	release(terrainTextures.pWaterTexClassic);
	release(terrainTextures.waterTexturesNormal.tex1);
	release(terrainTextures.waterTexturesNormal.tex2);
	release(terrainTextures.waterTexturesHigh.tex);
	release(terrainTextures.waterTexturesHigh.tex_nm);
	release(terrainTextures.waterTexturesHigh.tex_sm);
}

namespace
{
void loadTerrainTextures_SinglePass()
{
	texturesReleased = false;
	gfx_api::context &ctx = gfx_api::context::get();
	const int T = maxTextureSize();
	// Sizes are kept within the renderer's limit but not below 512: with a limit of 16384, a
	// setting of 256 gives the ground 512, and a setting of 2048 with a mapping limit of 1024
	// gives the maps 1024. The lower bound is applied last and so wins.
	const int S = std::max(512, std::min(T, getTextureSizeSetting()));
	const int M = std::max(512, std::min({T, terrainMappingTexturesMaxSize, getTextureSizeSetting()}));
	release(terrainTextures.groundTexArr);
	release(terrainTextures.groundNormalArr);
	release(terrainTextures.groundSpecularArr);
	release(terrainTextures.groundHeightArr);
	release(terrainTextures.pWaterTexClassic);
	std::vector<std::string> lists[4];
	for (size_t i = 0; i < groundTypeCount(); ++i)
	{
		const GroundType &ground = groundTypeByIndex(i);
		const std::string *names[4] = {&ground.textureName, &ground.normalMapName, &ground.specularMapName,
		                               &ground.heightMapName};
		// An empty name is kept as an empty entry, so that layer i of an array belongs to ground
		// type i. Dropping it would shift the layers after it.
		for (int k = 0; k < 4; ++k)
			lists[k].push_back(names[k]->empty() ? std::string() : "texpages/" + *names[k]);
	}
	// A missing or broken page becomes a grey layer, so one bad file does not lose the whole ground.
	terrainTextures.groundTexArr = ctx.loadTextureArrayFromFiles(
	    lists[0], gfx_api::texture_type::world_colour, S, S, nullptr, resDoLoadCallback, "groundTexArr");
	ASSERT(terrainTextures.groundTexArr != nullptr, "Failed to load terrain textures");
	if (terrainQuality == HIGH_QUALITY)
	{
		// Ties a list of maps to the slot it fills. Since array is the address of a member of
		// terrainTextures, the loop writes straight into the shared struct. The entries must stay
		// in the order of lists[1] to lists[3]: normals, specular, heights.
		struct Kind
		{
			gfx_api::texture_type type;
			gfx_api::texture_array **array;
			uint8_t fill;
			bool flat;
			const char *failure;
		};
		const Kind kinds[3] = {
		    {gfx_api::texture_type::normals, &terrainTextures.groundNormalArr, 127, true, "Failed to load terrain normals"},
		    {gfx_api::texture_type::specular, &terrainTextures.groundSpecularArr, 0, false,
		     "Failed to load terrain specular maps"},
		    {gfx_api::texture_type::heights, &terrainTextures.groundHeightArr, 0, false,
		     "Failed to load terrain height maps"}};
		for (int k = 0; k < 3; ++k)
		{
			// If no ground type names a map of this kind, the slot stays null instead of getting
			// an array made only of filler layers.
			if (std::all_of(lists[k + 1].begin(), lists[k + 1].end(), [](const std::string &s) { return s.empty(); }))
				continue;
			const Kind kind = kinds[k];
			*kind.array = ctx.loadTextureArrayFromFiles(
			    lists[k + 1], kind.type, M, M,
			    [kind](int w, int h, int channels) { return defaultLayer(w, h, channels, kind.fill, kind.flat); },
			    resDoLoadCallback, "groundMaps");
			ASSERT(*kind.array != nullptr, "%s", kind.failure);
		}
	}
	loadWaterTextures(S, M);
}
} // namespace

void loadTerrainTextures(int)
{
	// Tools and rule tests load maps without a renderer: there is nothing to load textures into.
	if (!gfx_api::context::isInitialized())
		return;
	if (groundTypeCount() == 0)
	{
		ASSERT(false, "Ground type was not set, no textures will be seen.");
		return;
	}
	loadTerrainTextures_SinglePass();
}

void reloadReleasedTerrainTextures()
{
	if (texturesReleased && groundTypeCount() > 0)
		loadTerrainTextures(mapTileset);
}

// Loads on first use and keeps the texture until it is released. A failed load leaves the slot
// null, so the next call tries again.
gfx_api::texture *getClassicWaterTexture()
{
	if (!terrainTextures.pWaterTexClassic)
	{
		const int size = std::max(512, std::min(maxTextureSize(), getTextureSizeSetting()));
		terrainTextures.pWaterTexClassic = gfx_api::context::get().loadTextureFromFile(
		    classicWaterFile().c_str(), gfx_api::texture_type::world_colour, size, size);
	}
	return terrainTextures.pWaterTexClassic;
}

// Empties the slots of both water sets first, so after a switch only the quality in force holds
// textures there. The classic texture is not released here, since loadTerrainTextures_SinglePass
// does that before the call.
void loadWaterTextures(int maxSize, int maxMappingSize)
{
	gfx_api::context &ctx = gfx_api::context::get();
	release(terrainTextures.waterTexturesNormal.tex1);
	release(terrainTextures.waterTexturesNormal.tex2);
	release(terrainTextures.waterTexturesHigh.tex);
	release(terrainTextures.waterTexturesHigh.tex_nm);
	release(terrainTextures.waterTexturesHigh.tex_sm);
	switch (terrainQuality)
	{
	case CLASSIC:
		ASSERT(getClassicWaterTexture() != nullptr, "Failed to load classic water texture?");
		break;
	case MEDIUM:
	{
		const std::string one = resolved("texpages/page-80-water-1.png"), two = resolved("texpages/page-81-water-2.png");
		if (!one.empty())
			terrainTextures.waterTexturesNormal.tex1 =
			    ctx.loadTextureFromFile(one.c_str(), gfx_api::texture_type::world_colour, maxSize, maxSize);
		if (!two.empty())
			terrainTextures.waterTexturesNormal.tex2 =
			    ctx.loadTextureFromFile(two.c_str(), gfx_api::texture_type::specular, maxSize, maxSize);
		break;
	}
	case HIGH_QUALITY:
	{
		const std::vector<std::string> colour = {resolved("texpages/page-80-water-1.png"),
		                                         resolved("texpages/page-81-water-2.png")};
		// Both pages are needed as the two layers of one array, so with either missing all three
		// high-quality slots stay null.
		if (colour[0].empty() || colour[1].empty())
		{
			debug(LOG_FATAL, "Missing one or more base water textures?");
			return;
		}
		terrainTextures.waterTexturesHigh.tex = ctx.loadTextureArrayFromFiles(
		    colour, gfx_api::texture_type::world_colour, maxSize, maxSize, nullptr, resDoLoadCallback, "waterTexArr");
		const int m = maxMappingSize > 0 ? maxMappingSize : maxSize;
		const std::vector<std::string> normals = {resolved("texpages/page-80-water-1_nm.png"),
		                                          resolved("texpages/page-81-water-2_nm.png")};
		const std::vector<std::string> speculars = {resolved("texpages/page-80-water-1_sm.png"),
		                                            resolved("texpages/page-81-water-2_sm.png")};
		// One page is enough to build the array, with the callback there to supply a default
		// layer. With neither, the slot stays null.
		if (!normals[0].empty() || !normals[1].empty())
		{
			terrainTextures.waterTexturesHigh.tex_nm = ctx.loadTextureArrayFromFiles(
			    normals, gfx_api::texture_type::normals, m, m,
			    [](int w, int h, int c) { return defaultLayer(w, h, c, 127, true); }, nullptr, "waterNormals");
			ASSERT(terrainTextures.waterTexturesHigh.tex_nm != nullptr, "Failed to load water normals");
		}
		if (!speculars[0].empty() || !speculars[1].empty())
		{
			terrainTextures.waterTexturesHigh.tex_sm = ctx.loadTextureArrayFromFiles(
			    speculars, gfx_api::texture_type::specular, m, m,
			    [](int w, int h, int c) { return defaultLayer(w, h, c, 0, false); }, nullptr, "waterSpecular");
			ASSERT(terrainTextures.waterTexturesHigh.tex_sm != nullptr, "Failed to load water specular maps");
		}
		break;
	}
	default:
		ASSERT(false, "Unexpected terrainShaderQuality: %u", unsigned(terrainQuality));
	}
}
