// Model levels and the registry of loaded models keyed by lower-cased file name.
#include "lib/ivis_opengl/imd.h"

#include "lib/framework/debug.h"
#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imdload.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/tex.h"

#include <physfs.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

static std::map<std::string, std::unique_ptr<iIMDShape>> models;
static std::set<std::string> loadingModels;
static size_t failedModelCount = 0;
static size_t failedTextureCount = 0;
static size_t currentTilesetIdx = 0;

iIMDShape::iIMDShape() = default;
iIMDShape::~iIMDShape() = default;

const std::vector<glm::vec3> &iIMDShape::shadowPoints() const
{
	return !altShadowPoints.empty() && !altShadowPolys.empty() ? altShadowPoints : points;
}

const std::vector<iIMDPolygon> &iIMDShape::shadowPolys() const
{
	return !altShadowPoints.empty() && !altShadowPolys.empty() ? altShadowPolys : polys;
}

static std::string lowerName(std::string name)
{
	std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	return name;
}

static const std::string &textureFileOf(const iIMDShape &shape, size_t tilesetIdx, ImdTextureKind kind)
{
	const size_t k = static_cast<size_t>(kind);
	const std::string &own = shape.textureFiles[std::min<size_t>(tilesetIdx, 2)][k];
	return own.empty() ? shape.textureFiles[0][k] : own;
}

// Looks an optional map up; true with page 0 when the level names none.
static bool loadOptionalPage(const iIMDShape &shape, const std::string &file, const char *what,
                             gfx_api::texture_type type, const char *failure, size_t &page)
{
	page = 0;
	if (file.empty())
	{
		return true;
	}
	debug(LOG_TEXTURE, "Loading %s %s for %s", what, file.c_str(), shape.modelName.c_str());
	std::optional<size_t> found = iV_GetTexture(file.c_str(), type);
	ASSERT_OR_RETURN(false, found.has_value(), failure, shape.modelName.c_str(), file.c_str());
	page = *found;
	return true;
}

bool _imd_load_level_textures(const iIMDShape &shape, size_t tilesetIdx, iIMDShapeTextures &textures)
{
	const std::string &texture = textureFileOf(shape, tilesetIdx, ImdTextureKind::texture);
	if (texture.empty())
	{
		return true;
	}
	std::optional<size_t> texpage = iV_GetTexture(texture.c_str(), gfx_api::texture_type::world_colour);
	ASSERT_OR_RETURN(false, texpage.has_value(), "%s could not load tex page %s", shape.modelName.c_str(),
	                 texture.c_str());
	std::string tcmask = textureFileOf(shape, tilesetIdx, ImdTextureKind::tcmask);
	if (tcmask.empty() && (shape.flags & iV_IMD_TEAMCOLOUR_MASK))
	{
		tcmask = pie_TCMaskPageName(texture) + ".png";
	}
	size_t tcmaskpage = 0, normalpage = 0, specpage = 0;
	if (!loadOptionalPage(shape, tcmask, "tcmask", gfx_api::texture_type::mask_from_alpha,
	                      "%s could not load tcmask %s", tcmaskpage) ||
	    !loadOptionalPage(shape, textureFileOf(shape, tilesetIdx, ImdTextureKind::normalmap), "normal map",
	                      gfx_api::texture_type::normals, "%s could not load tex page %s", normalpage) ||
	    !loadOptionalPage(shape, textureFileOf(shape, tilesetIdx, ImdTextureKind::specularmap), "specular map",
	                      gfx_api::texture_type::specular, "%s could not load tex page %s", specpage))
	{
		return false;
	}
	textures.texpage = *texpage;
	textures.tcmaskpage = tcmaskpage;
	textures.normalpage = normalpage;
	textures.specpage = specpage;
	return true;
}

const iIMDShapeTextures &iIMDShape::getTextures() const
{
	if (!loadedTextures->initialised)
	{
		if (!_imd_load_level_textures(*this, currentTilesetIdx, *loadedTextures))
		{
			++failedTextureCount;
		}
		loadedTextures->initialised = true;
	}
	return *loadedTextures;
}

PIELIGHT iIMDShape::getTeamColourForModel(int team) const
{
	return pal_GetTeamColour(static_cast<uint32_t>(team));
}

void modelUpdateTilesetIdx(size_t tilesetIdx)
{
	if (tilesetIdx == currentTilesetIdx)
	{
		return;
	}
	currentTilesetIdx = tilesetIdx;
	for (auto &entry : models)
	{
		for (iIMDShape *level = entry.second.get(); level; level = level->next.get())
		{
			iIMDShapeTextures &textures = *level->loadedTextures;
			if (!textures.initialised)
			{
				continue;
			}
			textures = iIMDShapeTextures{};
			_imd_load_level_textures(*level, tilesetIdx, textures);
			textures.initialised = true;
		}
	}
}

size_t modelTextureLoadFailureCount()
{
	return failedTextureCount;
}

iIMDShape *modelFind(const std::string &filename)
{
	auto it = models.find(lowerName(filename));
	return it != models.end() ? it->second.get() : nullptr;
}

// Reads directory + name into the registry; false when the file is not there, does not parse, or the key
// is already taken.
static bool tryLoad(const char *directory, const std::string &name)
{
	const std::string path = std::string(directory) + name;
	if (!PHYSFS_isInit() || !PHYSFS_exists(path.c_str()))
	{
		return false;
	}
	std::unique_ptr<iIMDShape> shape =
	    tryLoadDisplayModelInternal(VxString::fromUtf8(directory), VxString::fromUtf8(name), false, false);
	if (!shape)
	{
		++failedModelCount;
		return false;
	}
	shape->modelName = name;
	if (models.count(name) != 0)
	{
		ASSERT(false, "%s: Loaded duplicate model? (%s)", name.c_str(), name.c_str());
		return false;
	}
	models.emplace(name, std::move(shape));
	return true;
}

iIMDShape *modelGet(const std::string &filename)
{
	const std::string key = lowerName(filename);
	if (iIMDShape *known = modelFind(key))
	{
		return known;
	}
	// A model whose animation events name itself (directly or through others) would read forever.
	if (!loadingModels.insert(key).second)
	{
		debug(LOG_ERROR, "Model %s refers to itself while loading", key.c_str());
		return nullptr;
	}
	static const char *const searchDirectories[] = {
	    "structs/",  "misc/",        "effects/",    "components/prop/", "components/weapons/", "components/bodies/",
	    "features/", "misc/micnum/", "misc/minum/", "misc/mivnum/",     "misc/researchimds/",
	};
	bool loaded = false;
	for (const char *directory : searchDirectories)
	{
		if (tryLoad(directory, key))
		{
			loaded = true;
			break;
		}
	}
	loadingModels.erase(key);
	if (!loaded)
	{
		debug(LOG_ERROR, "Could not find: %s", key.c_str());
		return nullptr;
	}
	return modelFind(key);
}

iIMDShape *modelRegister(std::unique_ptr<iIMDShape> shape)
{
	std::string key = lowerName(shape->modelName);
	auto &slot = models[key];
	slot = std::move(shape);
	return slot.get();
}

size_t modelLoadFailureCount()
{
	return failedModelCount;
}

void modelShutdown()
{
	models.clear();
	failedModelCount = 0;
	failedTextureCount = 0;
}
