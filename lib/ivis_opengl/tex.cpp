// The texture page table: pages in order of addition, found by number or by the name they were added under.
#include "lib/ivis_opengl/tex.h"

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"

#include <cctype>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
// Keeps loaded textures in a vector whose index is the page number, with a map from name to index.
// iV_GetTexture answers from the map or loads the file and appends a page; replaceTexture and
// debugReloadTexturesFromDisk load first and then swap the new texture into the same index.
// Additions end in pie_AddTexPage_Impl, which updates map and table together. Pages leave the
// table only in pie_TexShutDown, so a number stays valid until then, while a texture pointer lasts
// only until its page is refilled.
struct TexPageEntry
{
	std::string name;
	std::unique_ptr<gfx_api::texture> texture;
	gfx_api::texture_type type = gfx_api::texture_type::interface_image;
};

std::vector<TexPageEntry> texPageTable;
std::unordered_map<std::string, size_t> _NAME_TO_TEX_PAGE_MAP;

// The page must already exist in the table. Resetting the owner deletes the texture the page held,
// so pointers taken from pie_PageTexture before a swap must not be used after it.
size_t pie_AddTexPage_Impl(gfx_api::texture *texture, const char *name, gfx_api::texture_type type, size_t page)
{
	ASSERT_OR_RETURN(0, texture && name, "Bad input parameter");
	_NAME_TO_TEX_PAGE_MAP[name] = page;
	debug(LOG_TEXTURE, "%s page=%zu", name, page);
	texPageTable[page].texture.reset(texture);
	texPageTable[page].type = type;
	return page;
}

// The graphics-override folder wins over the base texture folder.
gfx_api::texture *loadTexPageFile(const std::string &name, gfx_api::texture_type type, int maxWidth, int maxHeight)
{
	gfx_api::context &ctx = gfx_api::context::get();
	gfx_api::texture *texture =
	    ctx.loadTextureFromFile(("graphics_overrides/curr/texpages/" + name).c_str(), type, maxWidth, maxHeight, true);
	if (!texture)
	{
		texture = ctx.loadTextureFromFile(("texpages/" + name).c_str(), type, maxWidth, maxHeight, false);
	}
	return texture;
}
} // namespace

void pie_TexInit()
{
	debug(LOG_TEXTURE, "pie_TexInit successful");
}

size_t pie_AddTexPage(gfx_api::texture *texture, const char *name, gfx_api::texture_type type)
{
	ASSERT_OR_RETURN(0, texture && name, "Bad input parameter");
	ASSERT(_NAME_TO_TEX_PAGE_MAP.count(name) == 0, "tex page %s already exists", name);
	const size_t page = texPageTable.size();
	// The entry goes in without a texture and the shared helper fills it; the number is the size
	// before the push, so the first page is 0.
	texPageTable.push_back(TexPageEntry{name, nullptr, gfx_api::texture_type::interface_image});
	return pie_AddTexPage_Impl(texture, name, type, page);
}

size_t pie_AddTexPage(gfx_api::texture *texture, const char *name, gfx_api::texture_type type, size_t page)
{
	// Ownership passes in even on failure: a rejected texture is deleted here, so the caller must
	// not free or use it again.
	if (!texture || !name || page >= texPageTable.size())
	{
		ASSERT(false, "Bad input parameter");
		delete texture;
		return 0;
	}
	// The old name has to leave the map before the entry is renamed, or it would still lead to
	// this page.
	_NAME_TO_TEX_PAGE_MAP.erase(texPageTable[page].name);
	texPageTable[page].name = name;
	return pie_AddTexPage_Impl(texture, name, type, page);
}

std::optional<size_t> iV_GetTexture(const char *filename, gfx_api::texture_type type, int maxWidth, int maxHeight)
{
	ASSERT_OR_RETURN(std::nullopt, filename != nullptr, "filename must not be null");
	auto found = _NAME_TO_TEX_PAGE_MAP.find(filename);
	// A hit ignores the type and the size limits; they count only on the load that creates the
	// page.
	if (found != _NAME_TO_TEX_PAGE_MAP.end())
	{
		return found->second;
	}
	gfx_api::texture *texture = loadTexPageFile(filename, type, maxWidth, maxHeight);
	if (!texture)
	{
		debug(LOG_ERROR, "Failed to load %s", filename);
		return std::nullopt;
	}
	const size_t page = pie_AddTexPage(texture, filename, type);
	resDoLoadCallback();
	return page;
}

gfx_api::texture *pie_PageTexture(size_t page)
{
	return texPageTable[page].texture.get();
}

size_t pie_TexPageCount()
{
	return texPageTable.size();
}

std::string pie_TCMaskPageName(const std::string &name)
{
	// Names without the prefix come back unchanged. For page-17-hull.png the loop collects 17 and
	// stops at the dash, giving page-17_tcmask.
	if (name.compare(0, 5, "page-") != 0)
	{
		return name;
	}
	std::string digits;
	for (size_t i = 5; i + 1 < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
	{
		digits += name[i];
	}
	return "page-" + digits + "_tcmask";
}

bool replaceTexture(const std::string &oldFile, const std::string &newFile)
{
	auto found = _NAME_TO_TEX_PAGE_MAP.find(oldFile);
	if (found == _NAME_TO_TEX_PAGE_MAP.end())
	{
		debug(LOG_TEXTURE, "Nothing to replace - old (not found): %s, new (not used): %s", oldFile.c_str(),
		      newFile.c_str());
		return false;
	}
	const size_t page = found->second;
	gfx_api::context::get().debugStringMarker("Replacing texture");
	TexPageEntry &entry = texPageTable[page];
	debug(LOG_TEXTURE, "Replacing texture %s with %s from index %zu (tex id %u)", oldFile.c_str(), newFile.c_str(),
	      page, entry.texture ? entry.texture->id() : 0u);
	// Loading comes before any change to the table, so a failed load leaves the old texture and
	// name in place.
	gfx_api::texture *texture = loadTexPageFile(newFile, entry.type, -1, -1);
	if (!texture)
	{
		debug(LOG_TEXTURE, "Nothing to replace - old (not found): %s, new (not used): %s", oldFile.c_str(),
		      newFile.c_str());
		return false;
	}
	pie_AddTexPage(texture, newFile.c_str(), entry.type, page);
	return true;
}

bool debugReloadTexturesFromDisk(const std::unordered_set<size_t> &pages)
{
	for (size_t page : pages)
	{
		if (page >= texPageTable.size())
		{
			continue;
		}
		// A copy, because pie_AddTexPage assigns to the entry's name while it still needs the name
		// passed in.
		const std::string name = texPageTable[page].name;
		const gfx_api::texture_type type = texPageTable[page].type;
		debug(LOG_TEXTURE, "Reloading texture %s from index %zu", name.c_str(), page);
		gfx_api::texture *texture = loadTexPageFile(name, type, -1, -1);
		if (!texture)
		{
			debug(LOG_INFO, "Failed to reload texture: %s", name.c_str());
			continue;
		}
		pie_AddTexPage(texture, name.c_str(), type, page);
	}
	return true;
}

void pie_TexShutDown()
{
	debug(LOG_TEXTURE, "Cleaning out %u textures", static_cast<unsigned>(texPageTable.size()));
	while (!texPageTable.empty())
	{
		texPageTable.pop_back();
	}
	_NAME_TO_TEX_PAGE_MAP.clear();
}
