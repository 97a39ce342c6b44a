// Map and mod transfers in the lobby: the host looks up what a client asks for; a client shows its finished map.
#include "src/multiplay/mapfiles.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netqueue.h"
#include "src/data/levels.h"
#include "src/data/modding.h"
#include "src/multiplay/lobbymappreview.h"
#include "src/multiplay/multiplay.h"

std::string mapDownloadPath(const Sha256 &hash)
{
	return std::string("maps/downloads/") + hash.toString() + ".vx";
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
	if (!game.hash.isZero() && NETgetCompletedDownloads().back() == mapDownloadPath(game.hash))
		loadMapPreview(false);
	return true;
}

void sendMap()
{
	NETsendFileChunks();
}
