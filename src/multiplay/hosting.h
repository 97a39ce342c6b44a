// Opening a game with the local player as host.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/netplay/joindescription.h"

#include <optional>
#include <string>
#include <vector>

// Opens the game and prepares the slots; false when hosting fails. Without network communication only the local
// side is set up.
bool hostCampaign(const char *gameName, const char *playerName, bool spectatorHost, bool automatic,
                  unsigned openSpectatorSlots);

// A lobby being set up to host: a local player left in a spectator seat (by hosting a game it only watched) takes the
// first player seat again, as a host that plays would.
void seatLocalPlayerAmongPlayers();

// Joining: by an address text ("host", "host:port", "[v6]:port"), or a game listed by the lobby server; false when
// no join attempt started.
bool joinGameFromIPOrHostnameConnectionStr(const char *text, bool asSpectator);
bool joinGameFromLobbyId(const char *lobbyAddress, const char *gameId, bool asSpectator);
// Joining through the given connections, tried in order by the joining screen; false when no join attempt started.
bool joinGame(const std::vector<JoinConnectionDescription> &connections, bool asSpectator);
// Joining by what a player typed: an IP address (with a port when given) joins it directly and gives false; any
// other text is taken as a lobby game id and gives true; an empty text gives nothing and does nothing.
std::optional<bool> joinGameFromConnectionStrOrGameId(const std::string &text, bool asSpectator);

// The map as the lobby server lists it: the name without its tech-level suffix, then the game's tech level and
// player count, as in "Ridge (T2 4P)".
VxString formatLobbyMapName(const VxString &mapName);

// "host", "host:port", "[v6]:port" or a bare IPv6 address: one description, port 0 when none was given.
std::optional<JoinConnectionDescription> parseJoinAddress(const std::string &text);
