// File transfer: uploads on the host, one chunk per transfer per flush; downloads on the client, written in order
// and checked against their hash.
#include "lib/netplay/netfiles.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay_local.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/pendingwrites.h"
#include "lib/netplay/vxfile.h"

#include <physfs.h>

#include <algorithm>

namespace
{
std::vector<VXFile> downloads;
std::vector<std::string> completedDownloads;
// Bytes of every download the host announced since the list was last cleared.
uint64_t announcedDownloadBytes = 0;

Sha256 hashOf(const std::array<uint8_t, 32> &bytes)
{
	Sha256 h;
	h.bytes = bytes;
	return h;
}

std::vector<VXFile> &uploadsOf(uint32_t player)
{
	PLAYER &p = NetPlay.players[player];
	if (!p.vxFiles)
	{
		p.vxFiles = std::make_shared<std::vector<VXFile>>();
	}
	return *p.vxFiles;
}

// A download is written under this name and renamed to its own only once whole and checked: a map list built
// meanwhile never reads half a package, and asking for a file again never cuts short one that arrived before.
std::string partName(const std::string &name)
{
	return name + ".part";
}

bool readHash(MessageReader &r, Sha256 &hash)
{
	NETcodeFixedBytes(r, hash.bytes.data(), hash.bytes.size());
	return !r.failed();
}

void finishDownload(std::vector<VXFile>::iterator it)
{
	const std::string name = it->name;
	const Sha256 expected = hashOf(it->hash);
	if (!it->closeFile())
	{
		debug(LOG_ERROR, "Could not close file handle after trying to save map: %s", name.c_str());
	}
	downloads.erase(it);
	const std::string part = partName(name);
	const Sha256 got = sha256OfFile(part.c_str());
	if (got != expected)
	{
		debug(LOG_ERROR, "Downloaded file %s does not match its hash; deleted", name.c_str());
		PHYSFS_delete(part.c_str());
		return;
	}
	if (!renameInWriteDir(part.c_str(), name.c_str()))
	{
		PHYSFS_delete(part.c_str());
		return;
	}
	debug(LOG_NET, "Downloaded %s", name.c_str());
	completedDownloads.push_back(name);
}
} // namespace

bool NETrecvFileRequest(NETQUEUE queue, Sha256 &hash)
{
	MessageReader r = NETbeginDecodePlain(queue, NET_FILE_REQUESTED);
	return readHash(r, hash) && NETendDecode(r) && NetPlay.isHost && queue.index < MAX_CONNECTED_PLAYERS;
}

bool NETsendFile(uint32_t player, const Sha256 &hash, const std::string &path)
{
	if (!NetPlay.isHost || player >= MAX_CONNECTED_PLAYERS)
	{
		return false;
	}
	std::vector<VXFile> &uploads = uploadsOf(player);
	if (std::any_of(uploads.begin(), uploads.end(), [&](const VXFile &f) { return f.hash == hash.bytes; }))
	{
		return true; // already being sent
	}
	// Sent from the handle that was judged, so a pipe swapped in after the look never holds up the host.
	PHYSFS_Io *stream = vxOpenReadStream(path.c_str());
	if (!stream)
	{
		debug(LOG_ERROR, "Cannot open %s for sending", path.c_str());
		return false;
	}
	const PHYSFS_sint64 length = stream->length(stream);
	if (length < 0 || length > PHYSFS_sint64(NET_FILE_MAX_SIZE))
	{
		stream->destroy(stream);
		return false;
	}
	VXFile file(stream, path);
	file.hash = hash.bytes;
	file.size = static_cast<uint32_t>(length);
	uploads.push_back(std::move(file));
	debug(LOG_NET, "Sending %s to %u", path.c_str(), unsigned(player));
	return true;
}

bool NETrecvFileCancelled(NETQUEUE queue)
{
	Sha256 hash;
	MessageReader r = NETbeginDecodePlain(queue, NET_FILE_CANCELLED);
	if (!readHash(r, hash) || !NETendDecode(r) || queue.index >= MAX_CONNECTED_PLAYERS)
	{
		return false;
	}
	const uint8_t player = static_cast<uint8_t>(queue.index);
	const std::shared_ptr<std::vector<VXFile>> &uploads = NetPlay.players[player].vxFiles;
	ASSERT_OR_RETURN(false, uploads != nullptr, "Null vxFiles (player: %hhu)", player);
	const size_t before = uploads->size();
	uploads->erase(
	    std::remove_if(uploads->begin(), uploads->end(), [&](const VXFile &f) { return f.hash == hash.bytes; }),
	    uploads->end());
	if (uploads->size() == before)
	{
		debug(LOG_WARNING, "Received file cancel request from player %u, they weren't expecting the file.",
		      unsigned(player));
	}
	return true;
}

void NETsendFileChunks()
{
	if (!NetPlay.isHost)
	{
		return;
	}
	std::vector<uint8_t> chunk;
	for (uint32_t player = 0; player < MAX_CONNECTED_PLAYERS; ++player)
	{
		if (!NetPlay.players[player].vxFiles)
		{
			continue;
		}
		IClientConnection *conn = netCore().connections[player];
		if (conn && conn->pendingBytes() > kMaxPendingBytesPerConnection / 4)
		{
			// The receiver has not taken the last chunks yet: a slow reader is not buried in the file.
			continue;
		}
		std::vector<VXFile> &uploads = *NetPlay.players[player].vxFiles;
		for (auto it = uploads.begin(); it != uploads.end();)
		{
			const uint32_t n = std::min(NET_FILE_CHUNK, it->size - it->pos);
			chunk.resize(n);
			if (n > 0 && vxReadStream(it->stream(), chunk.data(), n) != int64_t(n))
			{
				debug(LOG_ERROR, "Cannot read %s; transfer to %u stopped", it->name.c_str(), unsigned(player));
				it = uploads.erase(it);
				continue;
			}
			MessageWriter w = NETbeginEncodePlain(NETnetQueue(player), NET_FILE_PAYLOAD);
			NETcodeFixedBytes(w, it->hash.data(), it->hash.size());
			NETuint32_t(w, it->size);
			NETuint32_t(w, it->pos);
			NETbytes(w, chunk, NET_FILE_CHUNK);
			NETend(w);
			it->pos += n;
			it = it->pos >= it->size ? uploads.erase(it) : std::next(it);
		}
	}
}

bool NETrequestFile(const Sha256 &hash, const std::string &fileName)
{
	if (std::any_of(downloads.begin(), downloads.end(), [&](const VXFile &f) { return f.hash == hash.bytes; }))
	{
		return true;
	}
	if (fileName.empty() || fileName.find("..") != std::string::npos)
	{
		return false;
	}
	const size_t slash = fileName.rfind('/');
	if (slash != std::string::npos)
	{
		PHYSFS_mkdir(fileName.substr(0, slash).c_str());
	}
	// What an interrupted download of the file left behind is of no use: the download starts from its first byte.
	const std::string part = partName(fileName);
	if (PHYSFS_delete(part.c_str()))
	{
		debug(LOG_NET, "Removed %s, left by an interrupted download", part.c_str());
	}
	PHYSFS_File *handle = PHYSFS_openWrite(part.c_str());
	if (!handle)
	{
		debug(LOG_ERROR, "Cannot write %s", part.c_str());
		return false;
	}
	VXFile file(handle, fileName);
	file.hash = hash.bytes;
	downloads.push_back(std::move(file));
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(NetPlay.hostPlayer), NET_FILE_REQUESTED);
	NETcodeFixedBytes(w, hash.bytes.data(), hash.bytes.size());
	return NETend(w);
}

bool NETrecvFilePayload(NETQUEUE queue)
{
	Sha256 hash;
	uint32_t size = 0, offset = 0;
	std::vector<uint8_t> chunk;
	MessageReader r = NETbeginDecodePlain(queue, NET_FILE_PAYLOAD);
	readHash(r, hash);
	NETuint32_t(r, size);
	NETuint32_t(r, offset);
	NETbytes(r, chunk, NET_FILE_CHUNK);
	if (!NETendDecode(r) || queue.index != NetPlay.hostPlayer)
	{
		return false;
	}
	auto it = std::find_if(downloads.begin(), downloads.end(), [&](const VXFile &f) { return f.hash == hash.bytes; });
	if (it == downloads.end())
	{
		return false; // cancelled, or never asked for
	}
	// Chunks come in order over one stream; anything else is refused and the download stopped. A host cannot fill
	// the disk either: all its files together stay within NET_FILE_MAX_TOTAL.
	const bool first = it->pos == 0 && it->size == 0;
	if (size > NET_FILE_MAX_SIZE || offset != it->pos || uint64_t(offset) + chunk.size() > size ||
	    (!first && size != it->size) || (first && announcedDownloadBytes + size > NET_FILE_MAX_TOTAL))
	{
		debug(LOG_ERROR, "Bad chunk of %s from the host; download stopped", it->name.c_str());
		const std::string part = partName(it->name);
		downloads.erase(it);
		PHYSFS_delete(part.c_str());
		return false;
	}
	if (first)
	{
		announcedDownloadBytes += size;
	}
	it->size = size;
	if (!chunk.empty() && PHYSFS_writeBytes(it->handle(), chunk.data(), chunk.size()) != PHYSFS_sint64(chunk.size()))
	{
		debug(LOG_ERROR, "Cannot write %s", it->name.c_str());
		return false;
	}
	it->pos += static_cast<uint32_t>(chunk.size());
	if (it->pos >= it->size)
	{
		finishDownload(it);
	}
	return true;
}

void NETcancelFile(const Sha256 &hash)
{
	auto it = std::find_if(downloads.begin(), downloads.end(), [&](const VXFile &f) { return f.hash == hash.bytes; });
	if (it == downloads.end())
	{
		return;
	}
	const std::string part = partName(it->name);
	downloads.erase(it);
	PHYSFS_delete(part.c_str());
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(NetPlay.hostPlayer), NET_FILE_CANCELLED);
	NETcodeFixedBytes(w, hash.bytes.data(), hash.bytes.size());
	NETend(w);
}

const std::vector<VXFile> &NETgetDownloadingFileList()
{
	return downloads;
}

void NET_clearDownloadingVXFiles()
{
	// What is left unfinished is of no use (a download starts again from its first byte) and would otherwise add up
	// on the disk, host after host.
	for (VXFile &file : downloads)
	{
		const std::string part = partName(file.name);
		file.closeFile();
		PHYSFS_delete(part.c_str());
	}
	downloads.clear();
	announcedDownloadBytes = 0;
}

unsigned NETgetDownloadProgress(uint32_t player)
{
	const std::vector<VXFile> *files = nullptr;
	if (player == selectedPlayer)
	{
		files = &downloads;
	}
	else if (player < NetPlay.players.size() && NetPlay.players[player].vxFiles)
	{
		files = NetPlay.players[player].vxFiles.get();
	}
	unsigned lowest = 100;
	if (files)
	{
		for (const VXFile &f : *files)
		{
			const unsigned percent = f.size == 0 ? 0 : unsigned(uint64_t(f.pos) * 100 / f.size);
			lowest = std::min(lowest, percent);
		}
	}
	return lowest;
}

const std::vector<std::string> &NETgetCompletedDownloads()
{
	return completedDownloads;
}
