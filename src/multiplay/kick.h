// The host removes a player: a kick with reason and kick type (optionally banning the address), or a kick that
// sends the player to another game on the same machine.
#pragma once

#include "lib/netplay/netconstants.h"

#include <string>

struct KickRedirectInfo;

// Host only: NET_KICK to everybody, then the slot's connection is closed.
void kickPlayer(unsigned player, const char *reason, LOBBY_ERROR_TYPES type, bool ban);
// Host only, before the game starts: the kicked player is told where to join instead; true when sent.
bool kickRedirectPlayer(unsigned player, const KickRedirectInfo &redirectInfo);
// The kick pop-up of the local player.
void displayKickReasonNotification(const std::string &reason);
