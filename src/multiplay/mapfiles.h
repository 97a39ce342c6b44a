// The game's side of map and mod transfers in the lobby: which file a client's request names, and what a finished
// download changes.
#pragma once

#include <string>

struct NETQUEUE;
struct Sha256;

// Where a client keeps the map package of the given name and digest that it downloads from the host: its own maps
// folder, so that the map list reads it like any other package.
std::string mapDownloadPath(const char *mapName, const Sha256 &hash);
// Client: asks the host for the game's map unless the level list has it. A map already received is never asked for
// again: when the list does not hold it yet, the list is read again.
void requestMissingMap();
// Client: whether the game's map arrived whole and checked but cannot be loaded. Its file is removed then, and it is
// not asked for again: the player cannot play this game.
bool hostMapUnusable();
// The game's level failed to load: when its map is one that was downloaded, the package is of no use, so it is
// removed and not asked for again. A player's own maps are never touched.
void discardDownloadedMapThatFailedToLoad();
// Host: answers a player's file request: the game's map package, or a loaded mod, with that digest.
void recvMapFileRequested(NETQUEUE queue);
// Host: sends the next chunks of every file a player asked for; the lobby calls it once a frame.
void sendMap();
// Client: stores a chunk the host sent; true when it completed a file. The level list then learns of what arrived, and
// a completed map is shown at once.
bool recvMapFileData(NETQUEUE queue);
