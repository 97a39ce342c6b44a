// The favourite structures file.
#include "src/structure/favoritestructs.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/jsonfile.h"
#include "src/structure/structurestats.h"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <physfs.h>

namespace
{
// Keeps a list of structure ids in memory and moves it between a JSON file and the isFavorite
// flags of the structure stats. Loading only fills the list, so the flags change when
// parseFavoriteStructs runs afterwards with the stats present. In the other direction,
// packFavoriteStructs rebuilds the list from the flags and must run before saving, or the file
// gets the old list.
constexpr PHYSFS_sint64 maxFileSize = 2097152;
constexpr unsigned currentVersion = 1;
std::vector<std::string> favorites;
} // namespace

bool loadFavoriteStructsFile(const char *path)
{
	favorites.clear();
	PHYSFS_Stat stat;
	// PHYSFS_stat returns zero on failure, so a missing file passes this test and is reported by
	// the load below.
	if (PHYSFS_stat(path, &stat) != 0 && stat.filesize > maxFileSize)
	{
		debug(LOG_ERROR, "%s: has too large a file size (%llu) - skipping load", path,
		      static_cast<unsigned long long>(stat.filesize));
		return false;
	}
	std::optional<nlohmann::json> document = vxLoadJsonObjectFromFile(path);
	if (!document)
	{
		debug(LOG_VX, "%s not found (or loadable)", path);
		return false;
	}
	try
	{
		if (document->contains("version"))
		{
			// A negative version is rejected too: -1 becomes 4294967295, which exceeds 1. A file
			// without the key is accepted.
			const auto version = static_cast<unsigned>(document->at("version").get<int64_t>());
			if (version > currentVersion)
			{
				debug(LOG_ERROR, "%s: \"version\" (%u) is newer than this version of VX supports - ignoring file", path,
				      version);
				return false;
			}
		}
		auto list = document->find("favoriteStructures");
		if (list == document->end())
		{
			debug(LOG_ERROR, "%s: Missing expected \"favoriteStructures\" key", path);
			return false;
		}
		if (!list->is_array())
		{
			debug(LOG_ERROR, "%s: \"favoriteStructures\" is not an array", path);
			return false;
		}
		for (const auto &id : *list)
			favorites.push_back(id.get<std::string>());
	}
	catch (const nlohmann::json::exception &e)
	{
		debug(LOG_ERROR, "%s: Failed to parse JSON; error: %s", path, e.what());
		// A non-string entry throws midway through the loop, so the ids already added are dropped.
		favorites.clear();
		return false;
	}
	return true;
}

bool saveFavoriteStructsFile(const char *path)
{
	const nlohmann::json document = {{"version", currentVersion}, {"favoriteStructures", favorites}};
	// Invalid UTF-8 in an id is replaced, where the default handler would throw.
	const std::string text = document.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
	return saveFile(path, text.data(), static_cast<uint32_t>(text.size()));
}

void parseFavoriteStructs()
{
	if (asStructureStats.empty())
	{
		debug(LOG_WARNING, "asStructureStats was null?");
		return;
	}
	for (STRUCTURE_STATS &stats : asStructureStats)
	{
		stats.isFavorite = std::find(favorites.begin(), favorites.end(), stats.id) != favorites.end();
	}
}

void packFavoriteStructs()
{
	// Returning before the clear keeps the loaded list when there are no stats to rebuild it from.
	if (asStructureStats.empty())
	{
		debug(LOG_WARNING, "asStructureStats was null?");
		return;
	}
	favorites.clear();
	for (const STRUCTURE_STATS &stats : asStructureStats)
	{
		if (!stats.isFavorite)
		{
			continue;
		}
		ASSERT(!stats.id.empty(), "Invalid struct stats - empty id");
		if (!stats.id.empty())
		{
			favorites.push_back(stats.id);
		}
	}
}

const std::vector<std::string> &favoriteStructIds()
{
	return favorites;
}
