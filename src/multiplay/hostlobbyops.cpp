// The host lobby operations behind the slash commands.
#include "src/multiplay/hostlobbyops.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netslotmoves.h"
#include "lib/sdl/vxwindow.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/kick.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/multiplay/slotmoves.h"
#include "src/objects/baseobject.h"

#include <cstdio>
#include <string>

namespace
{
// A game setting changed by the host: everybody readies again and learns it.
void gameSettingChanged(bool republishListing)
{
	// Ready flags are cleared first, because they were given for the old settings. The new options
	// then go out, and the host's own lobby view is refreshed only if a lobby exists and is the
	// screen being shown.
	clearAllReadyStatus(false, false);
	sendOptions();
	if (auto lobby = view::currentLobby(); lobby && view::lobbyIsCurrentScreen(*lobby))
		view::updateGameOptions(*lobby);
	// The listing takes alliance, tech level, power and base, so a change to one of these has to
	// be republished. Scavengers are not among them, which is why that change passes false here.
	if (republishListing)
		NETsetLobbyListingOptions(static_cast<uint8_t>(game.alliance), static_cast<uint8_t>(game.techLevel),
		                          static_cast<uint8_t>(game.power), game.base);
}

// A setting of the game not locked (the caller has checked the host and the range): stored, and everybody learns it
// and readies again.
bool changeGameSetting(uint8_t &setting, uint8_t value, bool locked, const char *lockedText, bool republishListing)
{
	// The lock is tested before the write, so a refused change leaves the setting, the ready flags
	// and the listing as they were.
	if (locked)
	{
		// The caller's text is the format string itself, so it must hold exactly one conversion
		// that fits a uint8_t, such as %hhu.
		debug(LOG_INFO, lockedText, value);
		return false;
	}
	// This reference points into game and must be written before the call below, which reads game
	// again for the listing. An equal value is not filtered out: choosing the current base once
	// more still makes everybody ready again.
	setting = value;
	gameSettingChanged(republishListing);
	return true;
}
} // namespace

// The range checks stand before the first use of player as an index into the slot table. The
// change itself goes to the global function of the same name, and its :: keeps this method from
// calling itself.
bool VxHostLobbyOperationsInterface::changeTeam(unsigned player, uint8_t team, unsigned responsibleIdx)
{
	if (!hostOnly() || !debugAssert(player < MAX_PLAYERS, "Invalid player: %u", player) ||
	    !debugAssert(team < MAX_PLAYERS, "Invalid team: %hhu", team))
		return false;
	if (currentLockedOptions().teams)
	{
		debug(LOG_INFO, "Unable to change team - teams are locked");
		return false;
	}
	// Asking for the team the player already has counts as success but returns early, so a
	// repeated command costs nobody their ready state.
	if (NetPlay.players[player].team == team)
		return true;
	::changeTeam(static_cast<uint8_t>(player), team, responsibleIdx);
	// The two simple-lobby blind modes ask for ready flags to be kept; in any other mode a team
	// change means readying again.
	const bool keepReadyFlags =
	    game.blindMode == BLIND_LOBBY_SIMPLE_LOBBY || game.blindMode == BLIND_GAME_SIMPLE_LOBBY;
	clearAllReadyStatus(false, keepReadyFlags);
	return true;
}

// A position is bounded by the game's player count, not by MAX_PLAYERS: with game.maxPlayers at 4,
// positions 0 to 3 pass and 4 is refused.
bool VxHostLobbyOperationsInterface::changePosition(unsigned player, uint8_t position, unsigned responsibleIdx)
{
	if (!hostOnly() || !debugAssert(player < MAX_PLAYERS, "Invalid player: %u", player) ||
	    !debugAssert(position < game.maxPlayers, "Invalid position: %hhu", position))
		return false;
	if (currentLockedOptions().position)
	{
		debug(LOG_INFO, "Unable to change position - positions are locked");
		return false;
	}
	if (NetPlay.players[player].position == position)
		return true;
	// The global function can refuse as well. Its false is handed on, and the room status is
	// written only after a change that took place.
	if (!::changePosition(static_cast<uint8_t>(player), position, responsibleIdx))
		return false;
	cmdInterfaceOutputRoomStatusJSON(true);
	return true;
}

// Just the three listed base kinds may reach game.base; any other number is refused before the
// lock is looked at.
bool VxHostLobbyOperationsInterface::changeBase(uint8_t baseValue)
{
	if (!hostOnly() || !debugAssert(baseValue == CAMP_CLEAN || baseValue == CAMP_BASE || baseValue == CAMP_WALLS,
	                                "Invalid baseValue: %hhu", baseValue))
		return false;
	return changeGameSetting(game.base, baseValue, currentLockedOptions().bases,
	                         "Unable to change bases to %hhu - bases are locked", true);
}

bool VxHostLobbyOperationsInterface::changeAlliances(uint8_t allianceValue)
{
	if (!hostOnly() || !debugAssert(allianceValue == NO_ALLIANCES || allianceValue == ALLIANCES ||
	                                    allianceValue == ALLIANCES_UNSHARED || allianceValue == ALLIANCES_TEAMS,
	                                "Invalid allianceValue: %hhu", allianceValue))
		return false;
	return changeGameSetting(game.alliance, allianceValue, currentLockedOptions().alliances,
	                         "Unable to change alliances to %hhu - alliances are locked", true);
}

bool VxHostLobbyOperationsInterface::changeScavengers(uint8_t scavsValue)
{
	if (!hostOnly() || !debugAssert(scavsValue == NO_SCAVENGERS || scavsValue == SCAVENGERS ||
	                                    scavsValue == ULTIMATE_SCAVENGERS,
	                                "Invalid scavsValue: %hhu", scavsValue))
		return false;
	return changeGameSetting(game.scavengers, scavsValue, currentLockedOptions().scavengers,
	                         "Unable to change scavengers to %hhu - scavengers are locked", false);
}

// Spectators can be kicked too, so the limit is MAX_CONNECTED_PLAYERS and the slot need only be
// allocated. The last parameter is unnamed because who asked for the kick plays no part here.
bool VxHostLobbyOperationsInterface::kickPlayer(unsigned player, const char *reason, bool ban, unsigned)
{
	if (!hostOnly() || !debugAssert(player != NetPlay.hostPlayer, "Unable to kick the host") ||
	    !debugAssert(player < MAX_CONNECTED_PLAYERS, "Invalid player id: %u", player))
		return false;
	if (!NetPlay.players[player].allocated)
	{
		debug(LOG_INFO, "Unable to kick player: %u - not a connected human player", player);
		return false;
	}
	// The line is composed and sent before the kick, while the slot still holds the name and the
	// spectator flag it reports.
	const std::string line = std::string("Kicking ") + (NetPlay.players[player].isSpectator ? "spectator" : "player") +
	                         ": " + getPlayerName(player, true);
	sendRoomSystemMessage(line.c_str());
	::kickPlayer(player, reason, ERROR_KICKED, ban);
	clearAllReadyStatus(false, keepReadyStatusOnLobbyChange());
	return true;
}

bool VxHostLobbyOperationsInterface::changeHostChatPermissions(unsigned player, bool freeChatEnabled)
{
	if (!hostOnly() || !debugAssert(player != NetPlay.hostPlayer, "Unable to mute the host") ||
	    !debugAssert(player < MAX_CONNECTED_PLAYERS, "Invalid player id: %u", player))
		return false;
	if (!NetPlay.players[player].allocated)
	{
		debug(LOG_INFO, "Unable to mute / unmute player: %u - not a connected human player", player);
		return false;
	}
	// An unchanged permission is a success without a new host config or another line in the room.
	if (ingame.hostChatPermissions[player] == freeChatEnabled)
		return true;
	// The new value must be in place before the host config is sent. Ready flags stay untouched,
	// as the permission changes nothing about the game being agreed on.
	ingame.hostChatPermissions[player] = freeChatEnabled;
	sendHostConfig();
	postRoomSystemMessageLocally(
	    roomLineWithName(freeChatEnabled ? _("Host: Free chat enabled for: %s") : _("Host: Free chat muted for: %s"),
	              roomPlayerName(player, false))
	        .c_str());
	cmdInterfaceOutputHostChatPermissions(player, freeChatEnabled);
	return true;
}

bool VxHostLobbyOperationsInterface::movePlayerToSpectators(unsigned player)
{
	if (!hostOnly() || !debugAssert(player != NetPlay.hostPlayer, "Unable to move the host") ||
	    !debugAssert(player < MAX_PLAYER_SLOTS, "Invalid player id: %u", player))
		return false;
	if (!isHumanPlayer(player))
	{
		debug(LOG_INFO, "Unable to move player: %u - not a connected human player", player);
		return false;
	}
	// The name is copied before the move, because afterwards this slot number no longer stands for
	// the same player.
	const std::string name = roomPlayerName(player, true);
	// When the move fails, the room hears nothing and the ready flags stay.
	if (!NETmovePlayerToSpectatorOnlySlot(player, true))
		return false;
	sendRoomSystemMessage(roomLineWithName(_("Moving %s to Spectators!"), name).c_str());
	clearAllReadyStatus(true, false);
	return true;
}

// This only asks: true means that the request went out, not that the spectator has changed seats.
// For that reason no ready flags are cleared here.
bool VxHostLobbyOperationsInterface::requestMoveSpectatorToPlayers(unsigned player)
{
	if (!hostOnly() || !debugAssert(player != NetPlay.hostPlayer, "Unable to move the host") ||
	    !debugAssert(player < MAX_CONNECTED_PLAYERS, "Invalid player id: %u", player))
		return false;
	if (!isHumanPlayer(player))
	{
		debug(LOG_INFO, "Unable to move player: %u - not a connected human player", player);
		return false;
	}
	if (!NetPlay.players[player].isSpectator)
	{
		debug(LOG_INFO, "Unable to move to players: %u (not a spectator)", player);
		return false;
	}
	const std::string name = roomPlayerName(player, true);
	SendPlayerSlotTypeRequest(player, false);
	sendRoomSystemMessage(roomLineWithName(_("Asking %s to move to Players..."), name).c_str());
	return true;
}

// Without host rights the call does nothing at all, so the program keeps running. The exit code is
// passed through to vxQuit unchanged.
void VxHostLobbyOperationsInterface::quitGame(int exitCode)
{
	if (!hostOnly())
		return;
	// An open lobby is closed down before quitting; with no lobby there is nothing to stop and the
	// quit follows directly.
	if (auto lobby = view::currentLobby())
		stopJoining(lobby->parent(), ERROR_NOERROR);
	vxQuit(exitCode);
}

namespace
{
// The one set of host operations, there from load to exit.
VxHostLobbyOperationsInterface hostOperations;
} // namespace

VxHostLobbyOperationsInterface &hostLobbyOperations()
{
	return hostOperations;
}
