// Model levels and the registry of loaded models keyed by lower-cased file name.
#include "lib/ivis_opengl/imd.h"

#include "lib/framework/debug.h"
#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imd_priv.h"
#include "lib/ivis_opengl/imdload.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/tex.h"

#include <physfs.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

// Models are read on first request and kept under lower-cased names, each entry holding game-logic
// data copied from the model's own file and the chain of levels that is drawn. modelGet searches
// the model folders through tryLoad, which puts a graphics override in the drawn place when there
// is one. Texture pages are looked up when a level is first asked for them, using the current
// tileset; a tileset switch refreshes just the levels already looked up. A reload exchanges the
// content of the first drawn level in place, so pointers to it stay valid.
static std::unordered_map<std::string, std::unique_ptr<iIMDBaseShape>> models;
// Keys of the models being read right now, shared by nested modelGet calls.
static std::unordered_set<std::string> loadingModels;
static size_t failedModelCount = 0;
static size_t failedTextureCount = 0;
static size_t currentTilesetIdx = 0;

// Graphics overrides live under this prefix in front of a model's own directory.
static const char *const overridePrefix = "graphics_overrides/curr/";

iIMDShape::iIMDShape() = default;
// Defined here because the header only declares gfx_api::buffer, and destroying a unique_ptr to it
// needs the complete type.
iIMDShape::~iIMDShape() = default;

iIMDShape &iIMDShape::operator=(iIMDShape &&source) noexcept
{
	if (&source == this)
	{
		return *this;
	}
	// The old silhouette and buffers are dropped before the swaps, so they do not live on in
	// source. The rest is exchanged, and the old following levels go to source with next. A member
	// added to the class needs a swap here too, or a reload would keep its old value.
	shadowEdgeCache.clear();
	vertexBuffer.reset();
	texCoordBuffer.reset();
	normalBuffer.reset();
	indexBuffer.reset();
	tangentBuffer.reset();
	std::swap(modelName, source.modelName);
	std::swap(connectors, source.connectors);
	std::swap(boundsMin, source.boundsMin);
	std::swap(boundsMax, source.boundsMax);
	std::swap(sphereRadius, source.sphereRadius);
	std::swap(boxRadius, source.boxRadius);
	std::swap(sphereCentre, source.sphereCentre);
	std::swap(flags, source.flags);
	std::swap(numFrames, source.numFrames);
	std::swap(animInterval, source.animInterval);
	std::swap(shadowEdgeCache, source.shadowEdgeCache);
	std::swap(points, source.points);
	std::swap(polys, source.polys);
	std::swap(altShadowPoints, source.altShadowPoints);
	std::swap(altShadowPolys, source.altShadowPolys);
	std::swap(vertexBuffer, source.vertexBuffer);
	std::swap(texCoordBuffer, source.texCoordBuffer);
	std::swap(normalBuffer, source.normalBuffer);
	std::swap(indexBuffer, source.indexBuffer);
	std::swap(tangentBuffer, source.tangentBuffer);
	std::swap(vertexCount, source.vertexCount);
	std::swap(objanimdata, source.objanimdata);
	std::swap(objanimframes, source.objanimframes);
	std::swap(objanimtime, source.objanimtime);
	std::swap(objanimcycles, source.objanimcycles);
	std::swap(objanimpie, source.objanimpie);
	std::swap(interpolate, source.interpolate);
	std::swap(level, source.level);
	std::swap(textureFiles, source.textureFiles);
	std::swap(next, source.next);
	std::swap(loadedTextures, source.loadedTextures);
	return *this;
}

const std::vector<glm::vec3> &iIMDShape::shadowPoints() const
{
	// Points and polygons switch on the same condition, so the indices in shadowPolys go with
	// shadowPoints. One without the other counts as no shadow mesh.
	return !altShadowPoints.empty() && !altShadowPolys.empty() ? altShadowPoints : points;
}

const std::vector<iIMDPolygon> &iIMDShape::shadowPolys() const
{
	return !altShadowPoints.empty() && !altShadowPolys.empty() ? altShadowPolys : polys;
}

static std::string lowerName(std::string name)
{
	// tolower is undefined for most negative values, which a plain char can hold for bytes from
	// 128 up, hence the unsigned char parameter.
	std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	return name;
}

static const std::string &textureFileOf(const iIMDShape &shape, size_t tilesetIdx, ImdTextureKind kind)
{
	const size_t k = static_cast<size_t>(kind);
	// Tilesets past the third share its row, so index 5 reads row 2. An empty name falls back to
	// row 0.
	const std::string &own = shape.textureFiles[std::min<size_t>(tilesetIdx, 2)][k];
	return own.empty() ? shape.textureFiles[0][k] : own;
}

// Looks an optional map up; true with page 0 when the level names none. A map the level names itself is logged
// (`what` not null); one derived from the colour texture's name is not.
static bool loadOptionalPage(const iIMDShape &shape, const std::string &file, const char *what,
                             gfx_api::texture_type type, const char *failure, size_t &page)
{
	page = 0;
	if (file.empty())
	{
		return true;
	}
	if (what)
		debug(LOG_TEXTURE, "Loading %s %s for %s", what, file.c_str(), shape.modelName.c_str());
	std::optional<size_t> found = iV_GetTexture(file.c_str(), type);
	// The failure format must take two strings: the model name, then the file name.
	ASSERT_OR_RETURN(false, found.has_value(), failure, shape.modelName.c_str(), file.c_str());
	page = *found;
	return true;
}

bool _imd_load_level_textures(const iIMDShape &shape, size_t tilesetIdx, iIMDShapeTextures &textures)
{
	const std::string &texture = textureFileOf(shape, tilesetIdx, ImdTextureKind::texture);
	// A level without a colour texture succeeds with textures left untouched, and its optional
	// maps are not looked at.
	if (texture.empty())
	{
		return true;
	}
	std::optional<size_t> texpage = iV_GetTexture(texture.c_str(), gfx_api::texture_type::world_colour);
	ASSERT_OR_RETURN(false, texpage.has_value(), "%s could not load tex page %s", shape.modelName.c_str(),
	                 texture.c_str());
	std::string tcmask = textureFileOf(shape, tilesetIdx, ImdTextureKind::tcmask);
	const char *tcmaskWhat = "tcmask";
	// A mask file named by the level wins; with the flag alone, the name is derived from the
	// colour texture.
	if (tcmask.empty() && (shape.flags & iV_IMD_TEAMCOLOUR_MASK))
	{
		tcmask = pie_TCMaskPageName(texture) + ".png";
		tcmaskWhat = nullptr;
	}
	size_t tcmaskpage = 0, normalpage = 0, specpage = 0;
	if (!loadOptionalPage(shape, tcmask, tcmaskWhat, gfx_api::texture_type::mask_from_alpha,
	                      "%s could not load tcmask %s", tcmaskpage) ||
	    !loadOptionalPage(shape, textureFileOf(shape, tilesetIdx, ImdTextureKind::normalmap), "normal map",
	                      gfx_api::texture_type::normals, "%s could not load tex page %s", normalpage) ||
	    !loadOptionalPage(shape, textureFileOf(shape, tilesetIdx, ImdTextureKind::specularmap), "specular map",
	                      gfx_api::texture_type::specular, "%s could not load tex page %s", specpage))
	{
		return false;
	}
	// Written only after each lookup has succeeded, so a failure leaves the caller's pages as they
	// were, not half replaced.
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
		// Set after a failure too, so the level keeps its pages at 0, later calls do not repeat
		// the lookup and the failure is counted once.
		loadedTextures->initialised = true;
	}
	return *loadedTextures;
}

PIELIGHT iIMDShape::getTeamColourForModel(int team) const
{
	return pal_GetTeamColour(static_cast<uint32_t>(team));
}

// Every level of every entry's drawn chain.
template <typename Fn> static void forEachDisplayLevel(Fn &&fn)
{
	for (auto &entry : models)
	{
		for (iIMDShape *level = entry.second->displayModel(); level; level = level->next.get())
		{
			fn(*level);
		}
	}
}

void modelUpdateTilesetIdx(size_t tilesetIdx)
{
	if (tilesetIdx == currentTilesetIdx)
	{
		return;
	}
	currentTilesetIdx = tilesetIdx;
	forEachDisplayLevel(
	    [tilesetIdx](iIMDShape &level)
	    {
		    iIMDShapeTextures &textures = *level.loadedTextures;
		    // Such a level needs no work now: its first getTextures call will use the index stored
		    // above.
		    if (!textures.initialised)
		    {
			    return;
		    }
		    // Cleared first because a failed lookup writes nothing, and the old tileset's pages
		    // would otherwise remain.
		    textures = iIMDShapeTextures{};
		    _imd_load_level_textures(level, tilesetIdx, textures);
		    textures.initialised = true;
	    });
}

void modelReloadAllModelTextures()
{
	// A set, so that a page shared by several levels is passed on once.
	std::unordered_set<size_t> pages;
	forEachDisplayLevel(
	    [&pages](const iIMDShape &level)
	    {
		    // Looks the pages up if that has not happened yet, so this can load textures as well
		    // as collect them.
		    const iIMDShapeTextures &textures = level.getTextures();
		    for (size_t page : {textures.texpage, textures.tcmaskpage, textures.normalpage, textures.specpage})
		    {
			    if (page != 0)
			    {
				    pages.insert(page);
			    }
		    }
	    });
	debugReloadTexturesFromDisk(pages);
}

size_t modelTextureLoadFailureCount()
{
	return failedTextureCount;
}

// ownModel must not be null. Members are initialised in declaration order and m_displayModel is
// declared last, so the data is copied before the levels are moved away; declared earlier, it
// would leave the later copies reading through a null pointer.
iIMDBaseShape::iIMDBaseShape(std::unique_ptr<iIMDShape> ownModel, std::string directory, std::string name)
    : boundsMin(ownModel->boundsMin), boundsMax(ownModel->boundsMax), sphereRadius(ownModel->sphereRadius),
      boxRadius(ownModel->boxRadius), sphereCentre(ownModel->sphereCentre), connectors(ownModel->connectors),
      path(std::move(directory)), filename(std::move(name)), m_displayModel(std::move(ownModel))
{
}

iIMDBaseShape::~iIMDBaseShape() = default;

void fixupDisplayModelForBaseModel(const iIMDBaseShape &base, iIMDShape &display)
{
	const size_t had = display.connectors.size();
	if (had >= base.connectors.size())
	{
		return;
	}
	// Only the tail is added. With one connector in the override and three in the model, numbers 1
	// and 2 are copied and the override's own number 0 stays.
	display.connectors.insert(display.connectors.end(), base.connectors.begin() + std::ptrdiff_t(had),
	                          base.connectors.end());
	debug(LOG_INFO,
	      "Graphics override model %s is missing connectors (override connectors: %zu, base model connectors: %zu)",
	      base.filename.c_str(), had, base.connectors.size());
}

bool iIMDBaseShape::debugReloadDisplayModelInternal(bool recurse)
{
	ASSERT_OR_RETURN(false, m_displayModel != nullptr, "No display model??");
	const VxString name = VxString::fromUtf8(filename);
	// Read into a separate level, so that a failure leaves the drawn one as it was.
	std::unique_ptr<iIMDShape> fresh =
	    tryLoadDisplayModelInternal(VxString::fromUtf8(overridePrefix + path), name, false, true);
	if (!fresh)
	{
		fresh = tryLoadDisplayModelInternal(VxString::fromUtf8(path), name, false, true);
	}
	if (!fresh)
	{
		debug(LOG_ERROR, "Failed to reload display model?: %s%s", path.c_str(), filename.c_str());
		return false;
	}
	fixupDisplayModelForBaseModel(*this, *fresh);
	*m_displayModel = std::move(*fresh);
	if (recurse)
	{
		// These are the events of the model just read. They are reloaded without recursion, so
		// models that name each other cannot loop.
		for (iIMDBaseShape *event : m_displayModel->objanimpie)
		{
			if (event != nullptr)
			{
				event->debugReloadDisplayModelInternal(false);
			}
		}
	}
	return true;
}

bool iIMDBaseShape::debugReloadDisplayModel()
{
	return debugReloadDisplayModelInternal(true);
}

void debugReloadAllDisplayModels()
{
	for (auto &entry : models)
	{
		// No recursion is needed, because event models belong to the registry and get their own
		// turn in this loop.
		entry.second->debugReloadDisplayModelInternal(false);
	}
}

void enumerateLoadedModels(const std::function<void(const std::string &, iIMDBaseShape &)> &fn)
{
	for (auto &entry : models)
	{
		// fn must not add or remove models, as that can invalidate the iterator.
		fn(entry.first, *entry.second);
	}
}

const std::string &modelName(const iIMDShape *model)
{
	// Static because the function returns a reference, which has to outlive the call.
	static const std::string none;
	ASSERT_OR_RETURN(none, model != nullptr, "Null IMD pointer??");
	if (model->modelName.empty())
	{
		ASSERT(false, "An IMD pointer could not be backtraced to a filename!");
		debug(LOG_INFO, "Found one");
	}
	return model->modelName;
}

iIMDBaseShape *modelFind(const std::string &filename)
{
	auto it = models.find(lowerName(filename));
	return it != models.end() ? it->second.get() : nullptr;
}

bool tryLoad(const std::string &directory, const std::string &name)
{
	// The model's own file has to exist; an override alone is not enough.
	if (!PHYSFS_isInit() || !PHYSFS_exists((directory + name).c_str()))
	{
		return false;
	}
	const VxString vxName = VxString::fromUtf8(name);
	// Read before the model's own file, whose read is told whether an override was found.
	std::unique_ptr<iIMDShape> override =
	    tryLoadDisplayModelInternal(VxString::fromUtf8(overridePrefix + directory), vxName, false, false);
	std::unique_ptr<iIMDShape> own =
	    tryLoadDisplayModelInternal(VxString::fromUtf8(directory), vxName, override != nullptr, false);
	if (!own)
	{
		return false;
	}
	const std::string key = own->modelName;
	// The entry already present is kept, so pointers handed out for it stay valid.
	if (models.count(key) != 0)
	{
		ASSERT(false, "%s: Loaded duplicate model? (%s)", name.c_str(), key.c_str());
		return false;
	}
	auto entry = std::make_unique<iIMDBaseShape>(std::move(own), directory, name);
	if (override)
	{
		fixupDisplayModelForBaseModel(*entry, *override);
		// This destroys the model's own levels. The entry was built from them first, so their
		// bounds and connectors remain as copies.
		entry->m_displayModel = std::move(override);
	}
	models.emplace(key, std::move(entry));
	return true;
}

iIMDBaseShape *modelGet(const std::string &filename)
{
	const std::string key = lowerName(filename);
	if (iIMDBaseShape *known = modelFind(key))
	{
		return known;
	}
	// A model whose animation events name itself (directly or through others) would read forever.
	if (!loadingModels.insert(key).second)
	{
		// If a names b and b names a, both keys are in the set when a is requested again, and that
		// inner request gets null.
		debug(LOG_ERROR, "Model %s refers to itself while loading", key.c_str());
		return nullptr;
	}
	static const char *const searchDirectories[] = {
	    "structs/",  "misc/",        "effects/",    "components/prop/", "components/weapons/", "components/bodies/",
	    "features/", "misc/micnum/", "misc/minum/", "misc/mivnum/",     "misc/researchimds/",
	};
	bool loaded = false;
	// The first folder that yields a model wins. A file that cannot be read does not end the
	// search.
	for (const char *directory : searchDirectories)
	{
		if (tryLoad(directory, key))
		{
			loaded = true;
			break;
		}
	}
	// Removed after a failure too, or the next request for this name would be taken for a
	// self-reference.
	loadingModels.erase(key);
	if (!loaded)
	{
		debug(LOG_ERROR, "Could not find: %s", key.c_str());
		return nullptr;
	}
	return modelFind(key);
}

iIMDBaseShape *modelRegister(std::unique_ptr<iIMDShape> shape)
{
	// Key and name are copied out before shape is moved into the entry.
	std::string key = lowerName(shape->modelName);
	std::string name = shape->modelName;
	auto &slot = models[key];
	// Unlike tryLoad, this replaces an entry that already has the key; the old one is destroyed
	// and pointers to it dangle.
	slot = std::make_unique<iIMDBaseShape>(std::move(shape), std::string(), std::move(name));
	return slot.get();
}

void modelCountLoadFailure()
{
	++failedModelCount;
}

size_t modelLoadFailureCount()
{
	return failedModelCount;
}

void modelShutdown()
{
	// Invalidates each pointer handed out by modelGet, modelFind and modelRegister. Models refer
	// to their event models by plain pointers that are not followed on destruction, so the order
	// of destruction does not matter.
	models.clear();
	failedModelCount = 0;
	failedTextureCount = 0;
}
