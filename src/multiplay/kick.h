// The host removes a player: a kick with reason and kick type (optionally banning the address), or a kick that
// sends the player to another game on the same machine.
#pragma once

#include "lib/netplay/netconstants.h"

#include <cstdint>
#include <optional>
#include <string>

struct NETQUEUE;

struct KickRedirectInfo;

// Host only: NET_KICK to everybody, then the slot's connection is closed.
void kickPlayer(unsigned player, const char *reason, LOBBY_ERROR_TYPES type, bool ban);
// Host only, before the game starts: the kicked player is told where to join instead; true when sent.
bool kickRedirectPlayer(unsigned player, const KickRedirectInfo &redirectInfo);
// The kick pop-up of the local player.
void displayKickReasonNotification(const std::string &reason);

// A NET_KICK as the host sent it.
struct ReceivedKick
{
	uint32_t player = 0;
	std::string reason;
	uint32_t type = 0;
	uint32_t sender = 0;
};
// Decodes the NET_KICK at the head of the queue; a kick that names no slot is logged and gives nothing.
std::optional<ReceivedKick> decodeKick(NETQUEUE queue);
// Whether a decoded kick is acted upon. A kick of the host's slot or one that does not come from the host is logged
// and refused; on the host its sender is kicked for it.
bool acceptKick(const ReceivedKick &kick);
// decodeKick, then acceptKick.
std::optional<ReceivedKick> recvKick(NETQUEUE queue);
// The reason as shown to the kicked player: everything from a tenth line break that is not its last character is
// dropped.
std::string kickReasonShown(const std::string &reason);
// A kick during a game: the kicked player is told why and its game goes on as after the host dropped; for anybody
// else the slot is let go.
void recvKickInGame(NETQUEUE queue);
// Why the host kicked this player out of the running game; empty when it did not.
const std::string &kickReasonInGame();
