// Model levels and the registry of loaded models keyed by lower-cased file name.
#include "lib/ivis_opengl/imd.h"

#include "lib/framework/debug.h"
#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imdload.h"

#include <physfs.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

static std::map<std::string, std::unique_ptr<iIMDShape>> models;
static std::set<std::string> loadingModels;
static size_t failedModelCount = 0;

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
}
