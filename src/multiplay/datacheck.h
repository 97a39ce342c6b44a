// The data check: a client that has loaded the game's data sends its data hash to the host, which compares it with
// its own and kicks a player whose rules or scripts differ.
#pragma once

#include "lib/netplay/netqueue.h"

// Called once the game's data is loaded, before any player's own script: a client sends the local data hash to the
// host (NET_DATA_CHECK: u8 player, then every hash slot as u32); the host keeps its own hash of this moment to compare
// with, since scripts loaded later (a player's automatic play) add to the hash on each machine at its own time.
void sendDataCheck();
// Host: checks a player's data hash; true when it matches the host's. A sender that names another slot is kicked
// for an invalid command, a player whose data differs for wrong data.
bool recvDataCheck(NETQUEUE queue);
