// Map and mod transfers in the lobby: the host looks up what a client asks for; a client shows its finished map.
#include "src/multiplay/mapfiles.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netqueue.h"
#include "src/control/viewhooks.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"
#include "src/multiplay/multiplay.h"

#include <physfs.h>

#include <filesystem>

std::string mapDownloadPath(const char *mapName, const Sha256 &hash)
{
	// The player's own maps folder, which the map list reads. The name is the host's to choose: only letters,
	// digits, '-' and '_' of it are kept, and the digest keeps apart two maps of one name.
	std::string name;
	for (const char *c = mapName; c != nullptr && *c != '\0' && name.size() < 64; ++c)
	{
		const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
		                   *c == '-' || *c == '_';
		name += plain ? *c : '_';
	}
	return "maps/" + name + "-" + hash.toString() + ".vx";
}

namespace
{
// The level list is read again so that it holds what arrived in the maps folder (and the mods' levels); the host's
// mods that arrived are mounted by the forced rebuild.
void rebuildLevelList()
{
	rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true);
	rebuildMapListAfterModsChanged();
}

// A map that arrived whole and checked but that the map list cannot read: asking for it again would bring the same
// bytes, so it is not asked for again, and its file, of no use, is removed.
Sha256 unreadableMap;

void giveUpUnreadableMap(const std::string &path)
{
	debug(LOG_ERROR, "Map %s arrived as %s but cannot be loaded; the file is removed", game.map, path.c_str());
	unreadableMap = game.hash;
	if (!PHYSFS_delete(path.c_str()))
		debug(LOG_ERROR, "Cannot remove %s: %s", path.c_str(), PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
}
} // namespace

bool hostMapUnusable()
{
	return !game.hash.isZero() && unreadableMap == game.hash;
}

void discardDownloadedMapThatFailedToLoad()
{
	if (game.hash.isZero())
		return;
	const std::string path = mapDownloadPath(game.map, game.hash);
	const char *writeDir = PHYSFS_getWriteDir();
	const char *realDir = PHYSFS_getRealDir(path.c_str());
	std::error_code ec;
	if (writeDir != nullptr && realDir != nullptr && std::filesystem::equivalent(realDir, writeDir, ec))
		giveUpUnreadableMap(path);
}

void requestMissingMap()
{
	// An unreadable map is known before its file is read again: every settings message would otherwise hash a
	// package of up to 64 MB.
	if (game.hash.isZero() || unreadableMap == game.hash || levFindDataSet(game.map, &game.hash) != nullptr)
		return;
	const std::string path = mapDownloadPath(game.map, game.hash);
	if (PHYSFS_exists(path.c_str()) && sha256OfFile(path.c_str()) == game.hash)
	{
		rebuildLevelList();
		if (levFindDataSet(game.map, &game.hash) == nullptr)
			giveUpUnreadableMap(path);
		return;
	}
	debug(LOG_INFO, "Map %s is missing: asking the host for it", game.map);
	NETrequestFile(game.hash, path);
}

void recvMapFileRequested(NETQUEUE queue)
{
	Sha256 hash;
	if (!NETrecvFileRequest(queue, hash))
		return;
	std::string path;
	if (hash == game.hash)
	{
		const LEVEL_DATASET *map = levFindDataSet(game.map, &game.hash);
		if (map != nullptr && map->realFileName != nullptr)
			path = map->realFileName;
	}
	else
	{
		path = findLoadedModFileByHash(hash);
	}
	if (path.empty())
	{
		debug(LOG_INFO, "Unknown file requested by %u. (Hash: %s, loadedMods: %zu)", unsigned(queue.index),
		      hash.toString().c_str(), getLoadedMods().size());
		return;
	}
	NETsendFile(queue.index, hash, path);
}

bool recvMapFileData(NETQUEUE queue)
{
	const size_t completedBefore = NETgetCompletedDownloads().size();
	NETrecvFilePayload(queue);
	if (NETgetCompletedDownloads().size() == completedBefore)
		return false;
	rebuildLevelList();
	const std::string path = game.hash.isZero() ? std::string() : mapDownloadPath(game.map, game.hash);
	if (!path.empty() && NETgetCompletedDownloads().back() == path)
	{
		if (levFindDataSet(game.map, &game.hash) == nullptr)
		{
			giveUpUnreadableMap(path);
			return true;
		}
		view::loadMapPreview(false);
		VX_NOT_BUILT_YET("the \"Map Downloaded\" quick chat notice when a map has arrived (no rule says to whom)");
	}
	return true;
}

void sendMap()
{
	NETsendFileChunks();
}
