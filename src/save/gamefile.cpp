// The game file reader: finds the document or the binary header, checks the version and applies the record.
#include "src/save/gamefile.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/notbuilt.h"
#include "lib/vxmap/mappackage.h"
#include "src/map/maplibraryio.h"
#include "src/save/jsonsave.h"
#include "src/save/loadstate.h"
#include "src/save/ruleset.h"

#include <nlohmann/json.hpp>

#include <physfs.h>

#include <cstring>
#include <optional>
#include <string>

namespace
{
constexpr uint32_t CURRENT_GAME_VERSION = 39;

struct GamePaths
{
	std::string saveFolder;
	std::string lastTried;
};

// The game data document beside a ".gam" name: "gam.json" in its folder, else "<segment>.json" there.
std::optional<nlohmann::json> readGamJson(const std::string &fileName, GamePaths &paths)
{
	if (fileName.size() < 4 || fileName.compare(fileName.size() - 4, 4, ".gam") != 0)
	{
		ASSERT(false, "hmm... not .gam?");
	}
	size_t slash = fileName.rfind('/');
	if (slash == 0)
	{
		ASSERT(false, "unexpected filename format: '%s'", fileName.c_str());
	}
	const std::string common = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
	const std::string rest = fileName.substr(common.size());
	const std::string segment = rest.size() >= 4 ? rest.substr(0, rest.size() - 4) : std::string();
	paths.saveFolder = common + segment + "/";
	paths.lastTried = paths.saveFolder + "gam.json";
	auto doc = parseJsonFile(paths.lastTried.c_str());
	if (!doc)
	{
		paths.lastTried = paths.saveFolder + segment + ".json";
		doc = parseJsonFile(paths.lastTried.c_str());
	}
	debug(LOG_SAVEGAME, "last segment was %s, common path %s, save-info %s", segment.c_str(), common.c_str(),
	      paths.lastTried.c_str());
	return doc;
}

void applyScrollLimits(VxMap::MapPackage::GamInfo &info)
{
	if (info.ScrollMinX >= 0 && uint32_t(info.ScrollMinX) > info.ScrollMaxX)
	{
		debug(LOG_ERROR, "ScrollMinX (%i) exceeds ScrollMaxX %u", info.ScrollMinX, info.ScrollMaxX);
		std::swap(reinterpret_cast<uint32_t &>(info.ScrollMinX), info.ScrollMaxX);
	}
	if (info.ScrollMinY >= 0 && uint32_t(info.ScrollMinY) > info.ScrollMaxY)
	{
		debug(LOG_ERROR, "ScrollMinY (%i) exceeds ScrollMaxY %u", info.ScrollMinY, info.ScrollMaxY);
		std::swap(reinterpret_cast<uint32_t &>(info.ScrollMinY), info.ScrollMaxY);
	}
	savedScrollMinX = info.ScrollMinX;
	savedScrollMinY = info.ScrollMinY;
	savedScrollWidth = int32_t(info.ScrollMaxX - uint32_t(info.ScrollMinX));
	savedScrollHeight = int32_t(info.ScrollMaxY - uint32_t(info.ScrollMinY));
}

// Versions 7 and 8: a level's starting state, from the document's keys or the 44 bytes after the header.
bool gameLoadV7(const std::string &fileName, const GamePaths &paths, bool fromDocument)
{
	VxMapPhysFSIO io;
	VxMapDebugLogger logger;
	std::optional<VxMap::MapPackage::GamInfo> info =
	    fromDocument ? VxMap::MapPackage::loadGamFile_JSON(paths.lastTried, io, &logger)
	                 : VxMap::MapPackage::loadGamFile_BIN(fileName, io);
	if (!info)
	{
		debug(LOG_ERROR, "gameLoadV7: error while reading file: %s", fileName.c_str());
		return false;
	}
	savedGameTime = info->gameTime;
	savedGameType = static_cast<GAME_TYPE>(info->GameType);
	applyScrollLimits(*info);
	if (savedGameType == GTYPE_SAVE_START)
	{
		debug(LOG_FATAL, "Should not be called with gameType GTYPE_SAVE_START");
	}
	gameIsScenario = true;
	return true;
}

bool readHeader(const std::string &fileName, char letters[4], uint32_t &version)
{
	std::vector<char> data;
	if (!PHYSFS_exists(fileName.c_str()) || !loadFileToBufferVector(fileName.c_str(), data, false, false) ||
	    data.size() < 8)
	{
		debug(LOG_ERROR, "gameLoad: error while reading header from file (%s): %s", fileName.c_str(),
		      "unexpected end of file");
		return false;
	}
	memcpy(letters, data.data(), 4);
	const auto *b = reinterpret_cast<const uint8_t *>(data.data() + 4);
	version = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
	if (version > 34)
	{
		version = uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
		debug(LOG_SAVE, "Version %u = (big-endian)", version);
	}
	else
	{
		debug(LOG_SAVE, "Version = %u (little-endian)", version);
	}
	return true;
}
} // namespace

bool gameLoad(const char *fileName)
{
	const std::string name = fileName ? std::string(fileName).substr(0, 1023) : std::string();
	GamePaths paths;
	const auto doc = readGamJson(name, paths);
	debug(LOG_INFO, "loading: %s", name.c_str());
	const bool haveGam = PHYSFS_exists(name.c_str()) != 0;
	char letters[4] = {'g', 'a', 'm', 'e'};
	uint32_t version = 0;
	if (doc)
	{
		const auto it = doc->find("version");
		if (it == doc->end() || !it->is_number_unsigned())
		{
			debug(LOG_ERROR, "gameLoad: %s has no valid \"version\"", paths.lastTried.c_str());
			return false;
		}
		version = it->get<uint32_t>();
	}
	else if (!haveGam)
	{
		return false;
	}
	else if (!readHeader(name, letters, version))
	{
		return false;
	}
	debug(LOG_VX, "gameLoad");
	if (memcmp(letters, "game", 4) != 0)
	{
		debug(LOG_ERROR,
		      "gameLoad: Weird file type found? Has header letters - '%c' '%c' '%c' '%c' (should be 'g' 'a' 'm' 'e')",
		      letters[0], letters[1], letters[2], letters[3]);
		return false;
	}
	debug(LOG_NEVER, "gl .gam file is version %u\n", version);
	loadRulesetJson();
	saveGameVersion = version;
	debug(LOG_SAVE, "file version is %u, (%s)", version, name.c_str());
	if (version <= 6)
	{
		debug(LOG_ERROR, "gameLoad: unsupported save format version %d", int(version));
		return false;
	}
	if (version <= 8)
	{
		return gameLoadV7(name, paths, doc.has_value());
	}
	if (version > CURRENT_GAME_VERSION)
	{
		debug(LOG_ERROR, "Unsupported main save format version %u", version);
		return false;
	}
	VX_NOT_BUILT_YET("gameLoadV");
	return false;
}
