// Slot requests in the lobby: the host checks who asks, applies the change to its slot records and broadcasts them;
// a client only asks. The ready flag and the not-ready accounting that the automatic kicks read.
#include "src/objects/baseobject.h"
#include "src/multiplay/lobbyrequests.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/colournames.h"
#include "src/multiplay/faction.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/playercolour.h"
#include "src/multiplay/quickchat.h"
#include "src/multiplay/roommessages.h"
#include "src/multiplay/votes.h"
#include "src/objects/gamemode.h"

#include <algorithm>
#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

// Either of the two simple-lobby values of blindMode counts. In this mode the readiness rules are
// lifted: playersCanCheckReady and playersShouldCheckReadyNow both answer true whatever slots are
// open or teams are set.
bool isSimpleLobbyMode()
{
	return game.blindMode == BLIND_LOBBY_SIMPLE_LOBBY || game.blindMode == BLIND_GAME_SIMPLE_LOBBY;
}

// duration_cast cuts towards zero, so a period of 12.9 seconds counts as 12. Each finished period
// is cut separately before it is added to a total.
int64_t wholeSeconds(Clock::duration d)
{
	return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// Decodes a request of two one-byte fields.
bool decodePair(NETQUEUE queue, uint8_t type, uint8_t &player, uint8_t &value)
{
	MessageReader r = NETbeginDecodePlain(queue, type);
	NETuint8_t(r, player);
	NETuint8_t(r, value);
	return NETendDecode(r);
}

// A request the host refuses, or that is out of range or changes nothing, counts against its sender
// (NETnoteRefusedMessage): the host drops a peer that keeps sending them, and logs only the first few in full.

// The answer to a request refused without a line of its own, counted against its sender.
bool refused(uint32_t sender)
{
	NETnoteRefusedMessage(sender);
	return false;
}

// Admins may act for other slots. The size test stands before the lookup because sender is used as
// an index. Callers must range-check player first.
bool mayRequestFor(uint32_t sender, uint32_t player)
{
	return sender == whosResponsible(player) || (sender < NetPlay.players.size() && NetPlay.players[sender].isAdmin);
}

// Client side of decodePair: both fields are one byte and must be written in the order the host
// reads them, slot first and value second.
void sendPair(uint8_t type, uint8_t player, uint8_t value)
{
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(NetPlay.hostPlayer), type);
	NETuint8_t(w, player);
	NETuint8_t(w, value);
	NETend(w);
}

// Reads the ready flag from the slot record, so call it after setReadyStatus has stored the new
// value.
void outputReadyEvent(uint32_t player)
{
	const CmdPlayerFields f = cmdInterfacePlayerFields(player);
	cmdInterfaceOutputf("VXEVENT: readyStatus=%d: %u %s %s %s %s %s\n", NetPlay.players[player].ready ? 1 : 0, player,
	                    f.pk.c_str(), f.hash.c_str(), f.verified.c_str(), f.name.c_str(), f.ip.c_str());
}

// What kind of change an admin-action notice tells of.
using AdminChange = VxQuickChatDataContexts::INTERNAL_ADMIN_ACTION_NOTICE::Context;

// Tells everybody that the host or an admin changed another player's slot, and logs who did it.
void informIfAdminChanged(AdminChange kind, unsigned player, unsigned responsibleIdx, const std::string &newValue)
{
	// This test also range-checks both indices, so it has to come before the lookups below.
	if (!shouldInformOfAdminAction(player, responsibleIdx))
		return;
	sendQuickChat(
	    VxQuickChatMessage::INTERNAL_ADMIN_ACTION_NOTICE, realSelectedPlayer, VxQuickChatTargeting::targetAll(),
	    VxQuickChatDataContexts::INTERNAL_ADMIN_ACTION_NOTICE::constructMessageData(kind, responsibleIdx, player));
	// The public key goes into the log beside the display name, so the entry ties the action to an
	// identity and not just to a name.
	const std::string key = base64Encode(playerRealIdentity(responsibleIdx).toBytes(EcKey::Public));
	const char *admin = getPlayerName(responsibleIdx, false);
	const char *name = getPlayerName(player, false);
	// Callers announce after the change is stored, so for a position change this is already the
	// new position. That is why AdminChange::Position needs no newValue and its caller passes an
	// empty one.
	const int position = NetPlay.players[player].position;
	switch (kind)
	{
	case AdminChange::Team:
		debug(LOG_INFO, "Admin %s (%s) changed team of player ([%d] %s) to: %s", admin, key.c_str(), position, name,
		      newValue.c_str());
		break;
	case AdminChange::Position:
		debug(LOG_INFO, "Admin %s (%s) changed position of player (%s) to: %d", admin, key.c_str(), name, position);
		break;
	case AdminChange::Color:
		debug(LOG_INFO, "Admin %s (%s) changed color of player ([%d] %s) to: [%s] %s", admin, key.c_str(), position,
		      name, newValue.c_str(), getPlayerColourName(player).c_str());
		break;
	case AdminChange::Faction:
		debug(LOG_INFO, "Admin %s (%s) changed faction of player ([%d] %s) to: %s", admin, key.c_str(), position, name,
		      newValue.c_str());
		break;
	case AdminChange::None:
		break;
	}
}
} // namespace

void informIfAdminChangedOtherPosition(unsigned targetPlayerIdx, unsigned responsibleIdx)
{
	informIfAdminChanged(AdminChange::Position, targetPlayerIdx, responsibleIdx, {});
}

void informIfAdminChangedOtherColor(unsigned player, unsigned responsibleIdx)
{
	// Only player slots carry a colour; a spectator slot has none to announce.
	if (player < MAX_PLAYERS)
		informIfAdminChanged(AdminChange::Color, player, responsibleIdx, std::to_string(playerColourIndex(player)));
}

bool shouldInformOfAdminAction(unsigned targetPlayerIdx, unsigned responsibleIdx)
{
	ASSERT_OR_RETURN(false, targetPlayerIdx < MAX_CONNECTED_PLAYERS, "Invalid targetPlayerIdx: %u", targetPlayerIdx);
	ASSERT_OR_RETURN(false, responsibleIdx < MAX_CONNECTED_PLAYERS, "Invalid responsibleIdx: %u", responsibleIdx);
	// Changing one's own slot is never announced, even for the host or an admin.
	if (targetPlayerIdx == responsibleIdx)
		return false;
	// An unallocated target, such as an open slot, gives false, so rearranging empty slots stays
	// silent.
	if (responsibleIdx == NetPlay.hostPlayer || NetPlay.players[responsibleIdx].isAdmin)
		return NetPlay.players[targetPlayerIdx].allocated;
	return false;
}

bool hasOpenPlayerSlot()
{
	for (unsigned slot = 0; slot < MAX_PLAYERS && slot < NetPlay.players.size(); ++slot)
	{
		// A slot is open only when nobody holds it, its ai value is AI_OPEN and its position
		// exists on the map. On a map for 4, an unheld slot at position 6 does not count, so it
		// cannot hold up the ready check.
		const PLAYER &p = NetPlay.players[slot];
		if (!p.allocated && p.ai == AI_OPEN && p.position < static_cast<int32_t>(game.maxPlayers))
			return true;
	}
	return false;
}

bool isPlayerHostOrAdmin(unsigned playerIdx)
{
	ASSERT_OR_RETURN(false, playerIdx < MAX_CONNECTED_PLAYERS, "Invalid player idx: %u", playerIdx);
	return playerIdx == NetPlay.hostPlayer || NetPlay.players[playerIdx].isAdmin;
}

// ---- receivers ----

bool recvTeamRequest(NETQUEUE queue)
{
	// A client returns true without decoding or changing anything. On the host the checks run in a
	// fixed order: decode, range, permission, locks, then the change. Range must precede
	// permission because the permission test looks the slot up.
	if (!hostOnly())
		return true;
	uint8_t player = 0, team = 0;
	const uint32_t sender = queue.index;
	// A cut-short request would otherwise act on slot 0 with value 0.
	if (!decodePair(queue, NET_TEAMREQUEST, player, team))
		return refused(sender);
	if (player >= MAX_PLAYERS || team >= MAX_PLAYERS)
	{
		// The call both counts the refusal and tells whether to log it. These branches therefore
		// return false directly; going through refused() as well would count the same request
		// twice.
		if (NETnoteRefusedMessage(sender))
		{
			debug(LOG_NET, "NET_TEAMREQUEST invalid, player %d team, %d", player, team);
			debug(LOG_ERROR, "Invalid NET_TEAMREQUEST from player %d: Tried to change player %d (team %d)", sender,
			      player, team);
		}
		return false;
	}
	// Asking for a slot the sender has no right to is handled more strictly than a bad value: it
	// goes to kickForInvalidCommand instead of the refusal count.
	if (!mayRequestFor(sender, player))
	{
		kickForInvalidCommand("NET_TEAMREQUEST given incorrect params.", player, sender);
		return false;
	}
	// Teams can be chosen only under the two team alliances and while the host has not locked
	// them.
	if (currentLockedOptions().teams || (game.alliance != ALLIANCES_TEAMS && game.alliance != ALLIANCES_UNSHARED))
		return refused(sender);
	// Ready flags are cleared only for a real change, so repeating the current team cannot unready
	// the lobby. It happens before changeTeam, whose before-and-after comparison then starts from
	// the cleared state.
	if (NetPlay.players[player].team != team)
		clearAllReadyStatus(false, false);
	debug(LOG_NET, "%s is now part of team: %d", getPlayerName(player, false), team);
	// changeTeam answers false when the team is already set, so a request that changes nothing is
	// counted against its sender here.
	return changeTeam(player, team, sender) || (refused(sender));
}

// The colour value is not checked here: changeColour rejects one that is out of range, already
// worn or held by somebody the sender may not displace, and the last line counts that as a
// refusal.
bool recvColourRequest(NETQUEUE queue)
{
	if (!hostOnly())
		return true;
	uint8_t player = 0, colour = 0;
	const uint32_t sender = queue.index;
	if (!decodePair(queue, NET_COLOURREQUEST, player, colour))
		return refused(sender);
	if (player >= MAX_PLAYERS)
	{
		if (NETnoteRefusedMessage(sender))
			debug(LOG_ERROR, "Invalid NET_COLOURREQUEST from player %d: Tried to change player %d to colour %d",
			      sender, player, colour);
		return false;
	}
	if (!mayRequestFor(sender, player))
	{
		kickForInvalidCommand("NET_COLOURREQUEST given incorrect params.", player, sender);
		return false;
	}
	return changeColour(player, colour, sender) || (refused(sender));
}

bool recvFactionRequest(NETQUEUE queue)
{
	if (!hostOnly())
		return true;
	uint8_t player = 0, faction = 0;
	const uint32_t sender = queue.index;
	if (!decodePair(queue, NET_FACTIONREQUEST, player, faction))
		return refused(sender);
	if (player >= MAX_PLAYERS)
	{
		if (NETnoteRefusedMessage(sender))
			debug(LOG_ERROR, "Invalid NET_FACTIONREQUEST from player %d: Tried to change player %d to faction %d",
			      sender, player, faction);
		return false;
	}
	// A faction of 3 or more is treated like a request for a foreign slot and goes to
	// kickForInvalidCommand. This is the range check changeFaction relies on, since it has none of
	// its own.
	if (!mayRequestFor(sender, player) || faction >= 3)
	{
		kickForInvalidCommand("NET_FACTIONREQUEST given incorrect params.", player, sender);
		return false;
	}
	return changeFaction(player, faction, sender) || (refused(sender));
}

bool recvPositionRequest(NETQUEUE queue)
{
	if (!hostOnly())
		return true;
	uint8_t player = 0, position = 0;
	const uint32_t sender = queue.index;
	if (!decodePair(queue, NET_POSITIONREQUEST, player, position))
		return refused(sender);
	debug(LOG_NET, "Host received position request from player %d to %d", player, position);
	// A start position the map does not have would leave whoever takes the seat next without a start.
	if (player >= MAX_PLAYERS || position >= MAX_PLAYERS || position >= game.maxPlayers)
	{
		if (NETnoteRefusedMessage(sender))
			debug(LOG_ERROR, "Invalid NET_POSITIONREQUEST from player %d: Tried to change player %d to %d", sender,
			      player, position);
		return false;
	}
	if (!mayRequestFor(sender, player))
	{
		kickForInvalidCommand("NET_POSITIONREQUEST given incorrect params.", player, sender);
		return false;
	}
	// The lock is tested first, so with positions locked changePosition is not called and no slot
	// is touched.
	if (currentLockedOptions().position || !changePosition(player, position, sender))
		return refused(sender);
	cmdInterfaceOutputRoomStatusJSON(true);
	return true;
}

// ---- changes ----

bool changeTeam(uint8_t player, uint8_t team, unsigned responsibleIdx)
{
	if (team >= MAX_CONNECTED_PLAYERS || player >= MAX_CONNECTED_PLAYERS)
		return false;
	// Nothing changes, but the slot is still broadcast, so a client that showed a different team
	// gets the host's value again. The false result tells the caller that no change was made.
	if (NetPlay.players[player].team == team)
	{
		NETBroadcastSinglePlayerInfo(player);
		return false;
	}
	// Must be read before the team is written, because the answer depends on the teams. Example:
	// on a full map for two under team alliances, both players on team 0 give false. Moving one to
	// team 1 gives two sides, so the answer turns true and the call below starts the not-ready
	// clocks.
	const bool previous = playersShouldCheckReadyNow();
	NetPlay.players[player].team = team;
	debug(LOG_VX, "set %d as new team for player %d", team, player);
	NETBroadcastSinglePlayerInfo(player);
	informIfAdminChanged(AdminChange::Team, player, responsibleIdx, std::to_string(team));
	handlePossiblePlayersShouldCheckReadyChange(previous);
	netPlayersUpdated = true;
	return true;
}

void swapPlayerColours(unsigned player1, unsigned player2)
{
	ASSERT_OR_RETURN(, player1 < MAX_PLAYERS && player2 < MAX_PLAYERS,
	                 "player1 (%u) & player2 (%u) must be < MAX_PLAYERS", player1, player2);
	// Both colours are read before either is written; otherwise the second write would copy the
	// first player's new colour back.
	const uint8_t colour1 = playerColourIndex(player1), colour2 = playerColourIndex(player2);
	setPlayerColour(player1, colour2);
	setPlayerColour(player2, colour1);
}

// Keeps colours unique by swapping: whoever holds the wanted colour receives the player's old one.
// If player 1 has colour 4 and asks for 7, held by slot 5, slot 5 ends with 4. False means nothing
// was changed.
bool changeColour(unsigned player, unsigned colour, unsigned responsibleIdx)
{
	if (colour >= 10 || player >= MAX_PLAYERS || playerColourIndex(player) == colour)
		return false;
	// MAX_PLAYERS serves as "no holder found", as it is one past the last valid slot.
	unsigned holder = MAX_PLAYERS;
	for (unsigned i = 0; i < MAX_PLAYERS; ++i)
	{
		if (playerColourIndex(i) == colour)
		{
			holder = i;
			break;
		}
	}
	if (holder < MAX_PLAYERS)
	{
		// The index is tested first because isPlayerHostOrAdmin asserts on a bad one. Others can
		// take a colour only from a slot that is not allocated; the host and admins can also
		// displace a connected player.
		const bool privileged = responsibleIdx < MAX_CONNECTED_PLAYERS && isPlayerHostOrAdmin(responsibleIdx);
		if (NetPlay.players[holder].allocated && !privileged)
			return false;
		const unsigned old = playerColourIndex(player);
		debug(LOG_NET, "Swapping colours between players %d(%d) and %d(%d)", player, old, holder, colour);
		swapPlayerColours(player, holder);
		NETBroadcastTwoPlayerInfo(player, holder);
	}
	else
	{
		// No slot holds the colour, so there is nothing to swap with. The colour is then set
		// directly, but only for a slot number within the map's player count.
		debug(LOG_ERROR, "Failed to swap colours for player %d, colour %d", player, colour);
		if (player >= game.maxPlayers)
			return false;
		debug(LOG_NET, "corrupted colours: player (%u) new colour (%u) old colour (%d)", player, colour,
		      static_cast<int>(playerColourIndex(player)));
		setPlayerColour(player, colour);
		NETBroadcastSinglePlayerInfo(player);
	}
	// Called after the change because the notice reads the colour back from the slot.
	informIfAdminChangedOtherColor(player, responsibleIdx);
	netPlayersUpdated = true;
	return true;
}

// Several players may share a faction, so no swap is needed. The method checks only the slot and
// whether the value differs; the caller must pass a faction below 3.
bool changeFaction(unsigned player, uint8_t faction, unsigned responsibleIdx)
{
	if (player >= MAX_PLAYERS || NetPlay.players[player].faction == faction)
		return false;
	NetPlay.players[player].faction = faction;
	NETBroadcastSinglePlayerInfo(player);
	informIfAdminChanged(AdminChange::Faction, player, responsibleIdx, factionDisplayName(faction));
	return true;
}

// Keeps positions unique by swapping seats with the current holder. Nothing is written before the
// last check that can refuse, so a false result leaves all slots as they were.
bool changePosition(uint8_t player, uint8_t position, unsigned responsibleIdx)
{
	if (!hostOnly())
		return false;
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player idx: %hhu", player);
	PLAYER &p = NetPlay.players[player];
	if (p.position == position)
		return false;
	if (position >= game.maxPlayers)
	{
		debug(LOG_INFO, "Position %u is not on the map, which has %u", unsigned(position), unsigned(game.maxPlayers));
		return false;
	}
	// A human who is still joining loses the ready flag when moved and has to confirm the new
	// seat. The broadcast is skipped here because the callers below broadcast the finished slot
	// straight afterwards, flag included.
	auto unreadyIfJoining = [](unsigned slot)
	{
		if (NetPlay.players[slot].ready && isHumanPlayer(slot) && ingame.joiningInProgress[slot])
			setReadyStatus(slot, false, true);
	};
	unsigned holder = MAX_PLAYERS;
	for (unsigned i = 0; i < MAX_PLAYERS; ++i)
	{
		if (NetPlay.players[i].position == position)
		{
			holder = i;
			break;
		}
	}
	if (holder < MAX_PLAYERS)
	{
		PLAYER &other = NetPlay.players[holder];
		// Anyone allowed to move this slot may swap with one that no human holds. Displacing a
		// human takes the host or an admin.
		if (isHumanPlayer(holder) && !(responsibleIdx < MAX_CONNECTED_PLAYERS && isPlayerHostOrAdmin(responsibleIdx)))
		{
			debug(LOG_INFO, "Unable to swap positions between players %d(%d) and %d(%d) - lack of privileges", player,
			      p.position, holder, other.position);
			return false;
		}
		debug(LOG_NET, "Swapping positions between players %d(%d) and %d(%d)", player, p.position, holder,
		      other.position);
		// The team is swapped along with the position, so it stays with the seat. If one player
		// sits at position 0 on team 0 and the other at position 5 on team 1, the first ends at
		// position 5 on team 1.
		std::swap(p.position, other.position);
		std::swap(p.team, other.team);
		// Both players were moved, so both may have to ready up again. This comes before the
		// broadcast so that one message carries position, team and flag together.
		unreadyIfJoining(player);
		unreadyIfJoining(holder);
		NETBroadcastTwoPlayerInfo(player, holder);
	}
	else
	{
		debug(LOG_ERROR, "Failed to swap positions for player %d, position %d", player, position);
		// With no holder to swap with, the position is written directly, but only for a slot
		// number within the map's player count.
		if (player >= game.maxPlayers || position >= game.maxPlayers)
			return false;
		debug(LOG_NET, "corrupted positions: player (%u) new position (%u) old position (%d)", player, position,
		      p.position);
		p.position = position;
		unreadyIfJoining(player);
		NETBroadcastSinglePlayerInfo(player);
	}
	informIfAdminChangedOtherPosition(player, responsibleIdx);
	netPlayersUpdated = true;
	return true;
}

// ---- senders ----

bool SendColourRequest(uint8_t player, uint8_t colour)
{
	// The host applies the change at once under its own slot, without the receiver's checks, and
	// returns the real outcome. On a client true means only that the request was sent; the host
	// may still refuse it.
	if (NetPlay.isHost)
		return changeColour(player, colour, realSelectedPlayer);
	sendPair(NET_COLOURREQUEST, player, colour);
	return true;
}

void SendPositionRequest(uint8_t player, uint8_t position)
{
	// The host's own move skips the position lock, which is tested only in recvPositionRequest.
	if (NetPlay.isHost)
	{
		changePosition(player, position, realSelectedPlayer);
		return;
	}
	debug(LOG_NET, "Requesting the host to change our position. From %d to %d", player, position);
	sendPair(NET_POSITIONREQUEST, player, position);
}

void SendTeamRequest(uint8_t player, uint8_t team)
{
	// The host calls changeTeam directly, so the lock and alliance tests and the clearing of ready
	// flags in recvTeamRequest do not apply on this path.
	if (NetPlay.isHost)
	{
		changeTeam(player, team, realSelectedPlayer);
		return;
	}
	sendPair(NET_TEAMREQUEST, player, team);
}

void SendFactionRequest(uint8_t player, uint8_t faction)
{
	if (NetPlay.isHost)
	{
		changeFaction(player, faction, realSelectedPlayer);
		return;
	}
	sendPair(NET_FACTIONREQUEST, player, faction);
}

bool canChangeMapOrRandomize()
{
	if (!NetPlay.isHost)
	{
		ASSERT(false, "Host only routine detected for client!");
		return false;
	}
	if (!ingame.localJoiningInProgress)
	{
		debug(LOG_INFO, "Cannot randomize match options after game has started");
		return false;
	}
	// Both counts are taken before the reset, which would otherwise wipe the votes being judged.
	const int players = NETcountUnreadyPlayers();
	const uint32_t votes = getLobbyChangeVoteTotal();
	resetLobbyChangeVotes();
	// More than half is needed: 2 votes among 4 players give 0.5 and fail, 3 give 0.75 and pass.
	// When the count is exactly 1, no vote is needed.
	if (players == 1 || float(votes) / float(players) > 0.5f)
		return true;
	startLobbyChangeVote();
	postRoomSystemMessageLocally(_("Not enough votes to randomize or change the map."));
	return false;
}

// Gives every slot, including those beyond the player slots, its own index as position and team.
// No two slots share either afterwards, and earlier team choices are lost.
void resetPlayerPositionsAndTeams()
{
	for (uint32_t i = 0; i < MAX_CONNECTED_PLAYERS; ++i)
	{
		NetPlay.players[i].position = static_cast<int32_t>(i);
		NetPlay.players[i].team = static_cast<int32_t>(i);
		NETBroadcastSinglePlayerInfo(i);
	}
}

// Packs the humans into the lowest positions in slot order and leaves other slots' positions
// alone. The result is one past the last position given, or 0 without humans.
unsigned assignHumanPlayerPositions()
{
	unsigned next = 0;
	for (uint32_t i = 0; i < MAX_PLAYERS; ++i)
	{
		if (!isHumanPlayer(i))
			continue;
		// The scavengers' position is stepped over. With it at 2 and humans in slots 0, 3 and 5,
		// they get positions 0, 1 and 3, and the method returns 4.
		if (game.mapHasScavengers && next == scavengerSlotIndex())
			++next;
		NetPlay.players[i].position = static_cast<int32_t>(next);
		NETBroadcastSinglePlayerInfo(i);
		++next;
	}
	return next;
}

// ---- readiness ----

bool playersCanCheckReady()
{
	if (isSimpleLobbyMode())
		return true;
	// An open slot blocks readiness only while the readybeforefull option is locked. Without that
	// lock players may ready up early, though playersShouldCheckReadyNow does not yet expect it.
	if (currentLockedOptions().readybeforefull && hasOpenPlayerSlot())
		return false;
	// Only -1 permits readiness, so at least two sides are normally needed. An empty lobby gives
	// MAX_PLAYERS and is refused too. unsigned(-1) matches no slot, so none is left out.
	return soleTeamExcept(unsigned(-1)) == -1;
}

// Tracks the lowest and highest side seen; they are equal only when everybody shares one. Teams 2
// and 2 give 2, teams 2 and 5 give -1. With no occupied slot the start values remain and
// MAX_PLAYERS is returned.
int soleTeamExcept(unsigned excludedPlayer)
{
	// The smallest side starts above every real one and the largest at 0: a lone side below 0 (a team of -1) is
	// no common side.
	int smallest = MAX_PLAYERS, largest = 0;
	const bool teams = game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED;
	for (unsigned slot = 0; slot < game.maxPlayers && slot < NetPlay.players.size(); ++slot)
	{
		const PLAYER &p = NetPlay.players[slot];
		// Computer players count as occupants through ai >= 0, so a single human against one is
		// already two sides. Spectators and open slots have no say.
		if (slot == excludedPlayer || p.isSpectator || !(p.allocated || p.ai >= 0))
			continue;
		// Without team alliances each slot is its own side, so a common side exists only when a
		// single slot is occupied.
		const int side = teams ? p.team : static_cast<int>(slot);
		smallest = std::min(smallest, side);
		largest = std::max(largest, side);
	}
	return smallest == largest || smallest == MAX_PLAYERS ? smallest : -1;
}

// Stricter than playersCanCheckReady: outside simple lobby mode every player slot must also be
// filled. Not-ready time is counted only while this is true.
bool playersShouldCheckReadyNow()
{
	if (!playersCanCheckReady())
		return false;
	return isSimpleLobbyMode() || !hasOpenPlayerSlot();
}

// The caller must take previous before it alters anything the answer depends on, such as teams or
// slots. If the answer is the same, running clocks are left untouched.
void handlePossiblePlayersShouldCheckReadyChange(bool previous)
{
	const bool now = playersShouldCheckReadyNow();
	if (now == previous)
		return;
	// One time point is taken for all slots, so everyone's period begins at the same moment.
	const Clock::time_point t = Clock::now();
	if (now)
	{
		debug(LOG_NET, "Starting to track not-ready time");
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			// Humans who are already ready get no clock; setReadyStatus starts one if they
			// withdraw.
			if (isHumanPlayer(slot) && !NetPlay.players[slot].ready)
				ingame.lastNotReadyTimes[slot] = t;
		}
		if (NetPlay.isHost && bMultiPlayer && NetPlay.bComms)
		{
			using namespace VxQuickChatDataContexts;
			// Only a networked host sends the reminder. A negative kick setting is raised to 0
			// first, since the conversion to an unsigned number would turn it into a huge one.
			sendQuickChat(VxQuickChatMessage::INTERNAL_LOCALIZED_LOBBY_NOTICE, realSelectedPlayer,
			              VxQuickChatTargeting::targetAll(),
			              INTERNAL_LOCALIZED_LOBBY_NOTICE::constructMessageData(
			                  INTERNAL_LOCALIZED_LOBBY_NOTICE::Context::ReadyReminder, NetPlay.hostPlayer,
			                  uint32_t(std::max(vex_getHostAutoNotReadyKickSeconds(), 0))));
		}
	}
	else
	{
		debug(LOG_NET, "Stopping not-ready time tracking");
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			if (!isHumanPlayer(slot))
				continue;
			if (isSimpleLobbyMode())
			{
				if (ingame.lastNotReadyTimes[slot] && !NetPlay.players[slot].ready)
					ingame.secondsNotReady[slot] += wholeSeconds(t - *ingame.lastNotReadyTimes[slot]);
			}
			else
			{
				// Outside simple lobby mode the total starts again from zero when the lobby stops
				// being complete, so waiting before a slot opened is not held against anybody
				// later.
				ingame.secondsNotReady[slot] = 0;
			}
			// An empty time means no running period; left set, it would keep adding to
			// getPlayerNotReadySeconds while nobody is expected to be ready.
			ingame.lastNotReadyTimes[slot].reset();
		}
	}
	cmdInterfaceOutputRoomStatusJSON(true);
}

// Stores the flag first and does the accounting only on a real transition, so repeating the same
// value neither restarts nor ends a period. The broadcast, unless skipped, goes out even when the
// value is unchanged.
bool setReadyStatus(unsigned player, bool ready, bool skipBroadcast)
{
	if (player >= NetPlay.players.size() || player >= MAX_CONNECTED_PLAYERS)
		return false;
	const bool old = NetPlay.players[player].ready;
	NetPlay.players[player].ready = ready;
	if (ready && !old)
	{
		const Clock::time_point t = Clock::now();
		if (ingame.lastNotReadyTimes[player])
		{
			// Closes the running period: a total of 20 with a clock started 15.6 seconds ago
			// becomes 35. The reset keeps the same stretch from being counted again.
			ingame.secondsNotReady[player] += wholeSeconds(t - *ingame.lastNotReadyTimes[player]);
			ingame.lastNotReadyTimes[player].reset();
		}
		ingame.lastReadyTimes[player] = t;
	}
	else if (!ready && old)
	{
		// The clock starts only while players are expected to be ready. Withdrawing in a lobby
		// with open slots costs no time until handlePossiblePlayersShouldCheckReadyChange starts
		// the clocks.
		if (playersCanCheckReady() && (isSimpleLobbyMode() || !hasOpenPlayerSlot()))
			ingame.lastNotReadyTimes[player] = Clock::now();
	}
	if (!skipBroadcast && NetPlay.bComms)
		NETBroadcastSinglePlayerInfo(player);
	netPlayersUpdated = true;
	if (ingame.pingTimes[player] == PING_UNKNOWN_MS)
		ingame.pingTimes[player] = 1;
	return ready != old;
}

bool SendReadyRequest(uint8_t player, bool ready)
{
	if (NetPlay.isHost)
	{
		// The host sets the flag directly, without the file, identity and side checks of
		// recvReadyRequest. Unchanged values return false and produce no event.
		if (!setReadyStatus(player, ready, false))
			return false;
		if (cmdInterfaceIsActive())
		{
			outputReadyEvent(player);
			cmdInterfaceOutputRoomStatusJSON(false);
		}
		return true;
	}
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(NetPlay.hostPlayer), NET_READY_REQUEST);
	NETuint8_t(w, player);
	NETbool(w, ready);
	NETend(w);
	return true;
}

bool setLobbyPlayerReady(uint32_t player, bool ready)
{
	// Tested before the cast: a slot number of 256 would otherwise shrink to 0 and address the
	// wrong slot.
	if (player >= MAX_CONNECTED_PLAYERS)
		return false;
	return SendReadyRequest(static_cast<uint8_t>(player), ready);
}

// Order matters here: the slot is range-checked before it is used as an index, and every check
// that can refuse comes before setReadyStatus.
bool recvReadyRequest(NETQUEUE queue)
{
	if (!hostOnly())
		return true;
	uint8_t player = 0;
	bool ready = false;
	MessageReader r = NETbeginDecodePlain(queue, NET_READY_REQUEST);
	NETuint8_t(r, player);
	NETbool(r, ready);
	NETendDecode(r);
	const uint32_t sender = queue.index;
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		if (NETnoteRefusedMessage(sender))
			debug(LOG_ERROR, "Invalid NET_READY_REQUEST from player %d: player id = %d", sender, player);
		return false;
	}
	// Narrower than mayRequestFor: an admin cannot set another slot's ready flag with this
	// request.
	if (sender != whosResponsible(player))
	{
		kickForInvalidCommand("NET_READY_REQUEST given incorrect params.", player, sender);
		return false;
	}
	PLAYER &p = NetPlay.players[player];
	ASSERT(p.vxFiles != nullptr, "Null vxFiles");
	// While files are still being sent to the player the flag is frozen in both directions, since
	// the value asked for is not looked at.
	if (p.vxFiles && !p.vxFiles->empty())
	{
		if (NETnoteRefusedMessage(sender))
			debug(LOG_NET, "Ready request of %u ignored while files are sent to it", unsigned(player));
		return false;
	}
	// A player needs an identity to become ready, but may withdraw without one. Spectators are
	// exempt.
	if (multiStatsOf(player).identity.empty() && ready && !p.isSpectator)
	{
		debug(LOG_INFO, "Player has empty identity: (player: %u, name: \"%s\", IP: %s)", unsigned(player),
		      getPlayerName(player, false), p.IPtextAddress.c_str());
		kickForInvalidCommand("NET_READY_REQUEST failed due to player empty identity.", player, sender);
		return false;
	}
	// Spectators pass because the sides concern only players. For players this also refuses a
	// request to withdraw. The broadcast sends the host's value back, so the asking client does
	// not keep showing its own.
	if (!p.isSpectator && !playersCanCheckReady())
	{
		if (NETnoteRefusedMessage(sender))
			debug(LOG_NET, "Ready request of %u refused: players cannot be ready yet", unsigned(player));
		NETBroadcastSinglePlayerInfo(player);
		return false;
	}
	if (!setReadyStatus(player, ready, false))
		return refused(sender);
	if (cmdInterfaceIsActive())
	{
		outputReadyEvent(player);
		cmdInterfaceOutputRoomStatusJSON(false);
	}
	return true;
}

void refreshSpectatorReadyStatus()
{
	if (NetPlay.isHost || getMainGameStatus() == 1 || selectedPlayer >= NetPlay.players.size())
		return;
	const PLAYER &local = NetPlay.players[selectedPlayer];
	if (!local.isSpectator)
		return;
	// The flag follows the download list: any entry left means not ready. The local record is not
	// written here, only a request is sent, and only when the two differ.
	const bool wanted = NETgetDownloadingFileList().empty();
	if (wanted != local.ready)
		SendReadyRequest(static_cast<uint8_t>(selectedPlayer), wanted);
}

// Adds the running period without closing it, so it can be called at any time. A stored total of
// 40 with a clock running for 7.8 seconds gives 47.
int64_t getPlayerNotReadySeconds(unsigned player)
{
	if (player >= MAX_CONNECTED_PLAYERS)
		return 0;
	int64_t seconds = ingame.secondsNotReady[player];
	if (ingame.lastNotReadyTimes[player])
		seconds += wholeSeconds(Clock::now() - *ingame.lastNotReadyTimes[player]);
	return seconds;
}
