// Writes the running map and its terrain types through the map library, under a temporary name first.
#include "src/save/mapfiles.h"

#include "lib/framework/debug.h"
#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/terraintypes.h"
#include "src/map/mapgrid.h"
#include "src/map/maplibraryio.h"
#include "src/save/jsonsave.h"
#include "src/script/scriptmanager.h"

#include <physfs.h>

#include <cstring>
#include <string>

namespace
{
constexpr size_t SAVED_TERRAIN_TYPES = 255;

// Shared by both map writers. The callback gets the temporary path, not the final one, and its
// result tells writeFileReplacing whether the writing worked. The file access object and the
// logger live for that one call.
template <typename Write> bool writeReplacing(const char *fileName, Write write)
{
	return writeFileReplacing(fileName,
	                          [&](const char *temporary)
	                          {
		                          VxMapPhysFSIO io;
		                          VxMapDebugLogger logger;
		                          return write(std::string(temporary), io, logger);
	                          });
}
} // namespace

bool writeMapFile(const char *fileName)
{
	if (!debugAssert(fileName != nullptr, "filename is null"))
	{
		return false;
	}
	VxMap::MapData data;
	// The export comes before any file is opened for writing, so if it fails, an existing file
	// stays as it was.
	if (!mapSaveToVxMapData(data))
	{
		return false;
	}
	return writeReplacing(fileName, [&data](const std::string &path, VxMapPhysFSIO &io, VxMapDebugLogger &logger)
	                      { return VxMap::writeMapData(data, path, io, VxMap::OutputFormat::VER3, &logger); });
}

bool writeTerrainTypeMapFile(const char *fileName)
{
	VxMap::TerrainTypeData types;
	for (size_t i = 0; i < SAVED_TERRAIN_TYPES; ++i)
	{
		// Entries beyond TILE_TYPE_COUNT are filled with 0, so the table has its fixed length.
		const uint8_t type = i < TILE_TYPE_COUNT ? tileTerrainTypes[i] : 0;
		if (type >= TER_MAX)
		{
			// The type is reported but still written, which keeps the later entries at their
			// places.
			debug(LOG_ERROR, "Terrain type exceeds TER_MAX: %hhu", type);
		}
		types.terrainTypes.push_back(static_cast<VxMap::TYPE_OF_TERRAIN>(type));
	}
	return writeReplacing(fileName, [&types](const std::string &path, VxMapPhysFSIO &io, VxMapDebugLogger &logger)
	                      { return VxMap::writeTerrainTypes(types, path, io, VxMap::OutputFormat::VER3, &logger); });
}

bool saveScriptStatesBesideSave(const char *path)
{
	static constexpr char fileName[] = "/scriptstate.json";
	std::string folder(path, strnlen(path, 1023));
	const size_t slash = folder.rfind('/');
	// sizeof counts the closing zero, so the name takes 18 bytes. A slash at position 1006 just
	// fits, as 1006 + 18 = 1024.
	if (slash == std::string::npos || slash + sizeof(fileName) > 1024)
	{
		debug(LOG_ERROR, "No room for the script state beside \"%s\"", path);
		return false;
	}
	// Cuts off the slash too, since fileName brings its own: "a/b/main.json" becomes "a/b" and
	// then "a/b/scriptstate.json".
	folder.resize(slash);
	return saveScriptStates((folder + fileName).c_str());
}
