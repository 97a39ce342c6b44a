// Opening a game with the local player as host.
#pragma once

// Opens the game and prepares the slots; false when hosting fails. Without network communication only the local
// side is set up.
bool hostCampaign(const char *gameName, const char *playerName, bool spectatorHost, bool automatic,
                  unsigned openSpectatorSlots);

// Joining: by an address text ("host", "host:port", "[v6]:port"), or a game listed by the lobby server; false when
// no join attempt started.
bool joinGameFromIPOrHostnameConnectionStr(const char *text, bool asSpectator);
bool joinGameFromLobbyId(const char *lobbyAddress, const char *gameId, bool asSpectator);
