// File transfer of maps and mods from the host, with progress, cancel and a SHA-256 check of what arrived.
// NET_FILE_REQUESTED: 32-byte hash. NET_FILE_CANCELLED: 32-byte hash.
// NET_FILE_PAYLOAD: 32-byte hash, u32 total size, u32 offset, bytes of the chunk (at most NET_FILE_CHUNK).
#pragma once

#include "lib/framework/crc.h"
#include "lib/netplay/netqueue.h"

#include <string>
#include <vector>

struct VXFile;

constexpr uint32_t NET_FILE_CHUNK = 16384;
// Files larger than this are neither sent nor accepted.
constexpr uint32_t NET_FILE_MAX_SIZE = 64u << 20;
// What a client takes from one host in all (the map and every mod) until its download list is cleared.
constexpr uint64_t NET_FILE_MAX_TOTAL = 256u << 20;

// Host: decodes a player's NET_FILE_REQUESTED; false when it does not decode or this process is not the host.
bool NETrecvFileRequest(NETQUEUE queue, Sha256 &hash);
// Host: starts sending the file at path (virtual file system) to the player, unless it is already on its way.
bool NETsendFile(uint32_t player, const Sha256 &hash, const std::string &path);
// Host: a player's NET_FILE_CANCELLED stops every transfer of that file to it.
bool NETrecvFileCancelled(NETQUEUE queue);
// Host: sends the next chunk of every transfer; called by NETflush.
void NETsendFileChunks();

// Client: asks the host for the file with the hash, to be written under fileName in the write directory. The bytes go
// to "<fileName>.part" and take fileName only once whole and checked, so a file already there is never cut short.
bool NETrequestFile(const Sha256 &hash, const std::string &fileName);
// Client: takes a NET_FILE_PAYLOAD. A finished file whose SHA-256 differs is deleted; one that matches is renamed to
// its name.
bool NETrecvFilePayload(NETQUEUE queue);
// Client: stops a download and tells the host.
void NETcancelFile(const Sha256 &hash);
const std::vector<VXFile> &NETgetDownloadingFileList();
// Client: forgets every download, deleting what is unfinished; the allowance of what one host may send starts anew.
void NET_clearDownloadingVXFiles();
// The lowest percentage of the player's running transfers; 100 when none runs.
unsigned NETgetDownloadProgress(uint32_t player);
// Client: files that arrived complete and checked, by name.
const std::vector<std::string> &NETgetCompletedDownloads();
