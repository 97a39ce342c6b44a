// Building the level list from level-list files and map packages.
#include "maplist.h"

#include "lib/framework/debug.h"
#include "src/data/levels.h"
#include "lib/framework/file.h"

#include <cstring>
#include <physfs.h>
#include <string>
#include <unordered_map>

namespace
{
struct LoadedMapInfo
{
	bool isMapMod = false;
	bool isScriptGenerated = false;
};
std::unordered_map<std::string, LoadedMapInfo> mapInfoTable;
} // namespace

bool loadLevFile(const char *filename, searchPathMode datadir, bool skipDataFiles, const char *realFileName)
{
	if (realFileName)
	{
		debug(LOG_VX, "Loading lev file: \"%s\" from \"%s\"\n", filename, realFileName);
	}
	else
	{
		debug(LOG_VX, "Loading lev file: \"%s\", builtin\n", filename);
	}
	char *buffer = nullptr;
	uint32_t size = 0;
	if (!PHYSFS_exists(filename) || !loadFile(filename, &buffer, &size, true))
	{
		debug(LOG_ERROR, "File not found: %s\n", filename);
		return false;
	}
	const bool parsed = levParse(buffer, size, datadir, skipDataFiles, realFileName);
	free(buffer);
	if (!parsed)
	{
		debug(LOG_ERROR, "Parse error in %s\n", filename);
		return false;
	}
	return true;
}

std::vector<std::string> listMapFiles()
{
	std::vector<std::string> files;
	VX_PHYSFS_enumerateFiles("maps", [&](const char *entry) -> bool {
		const std::string name = entry;
		if (name.empty() || name[0] == '.')
		{
			return true;
		}
		const size_t dot = name.rfind('.');
		const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
		if (extension == "vx")
		{
			files.push_back("maps/" + name);
		}
		return true;
	});
	return files;
}

bool buildMapList(bool campaignOnly)
{
	if (!loadLevFile("gamedesc.lev", SEARCH_PATH_CAMPAIGN, false, nullptr))
	{
		return false;
	}
	if (!campaignOnly)
	{
		loadLevFile("addon.lev", SEARCH_PATH_MULTIPLAY, false, nullptr);
	}
	mapInfoTable.clear();
	return true;
}

bool CheckForMod(const char *realFileName)
{
	if (!realFileName)
	{
		return false;
	}
	auto it = mapInfoTable.find(realFileName);
	if (it == mapInfoTable.end())
	{
		debug(LOG_ERROR, "Couldn't find map %s", realFileName);
		return false;
	}
	return it->second.isMapMod;
}

bool CheckForRandom(const char *realFileName, const char *dataFile)
{
	if (realFileName)
	{
		auto it = mapInfoTable.find(realFileName);
		if (it == mapInfoTable.end())
		{
			debug(LOG_ERROR, "Couldn't find map %s", realFileName);
			return false;
		}
		return it->second.isScriptGenerated;
	}
	if (!dataFile || strlen(dataFile) <= 4)
	{
		return false;
	}
	const std::string path = std::string(dataFile, strlen(dataFile) - 4) + "/game.js";
	return PHYSFS_exists(path.c_str()) != 0;
}
