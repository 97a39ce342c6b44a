// The game's side of map and mod transfers in the lobby: which file a client's request names, and what a finished
// download changes.
#pragma once

#include <string>

struct NETQUEUE;
struct Sha256;

// Where a client keeps the map package of the given digest that it downloads from the host.
std::string mapDownloadPath(const Sha256 &hash);
// Host: answers a player's file request: the game's map package, or a loaded mod, with that digest.
void recvMapFileRequested(NETQUEUE queue);
// Host: sends the next chunks of every file a player asked for; the lobby calls it once a frame.
void sendMap();
// Client: stores a chunk the host sent; true when it completed a file. A completed map is shown at once.
bool recvMapFileData(NETQUEUE queue);
