// Opening a game with the local player as host.
#pragma once

// Opens the game and prepares the slots; false when hosting fails. Without network communication only the local
// side is set up.
bool hostCampaign(const char *gameName, const char *playerName, bool spectatorHost, bool automatic,
                  unsigned openSpectatorSlots);
