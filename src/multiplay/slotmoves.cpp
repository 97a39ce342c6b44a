// Moves between player and spectator slots: a move always needs both sides' consent. A player or spectator asks the
// host; the host may ask a client, who answers through a pop-up. The host does the move itself in the network core.
#include "src/multiplay/slotmoves.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netslotmoves.h"
#include "lib/netplay/netstatus.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "src/multiplay/chatspam.h"
#include "src/control/launchstate.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/optionprefs.h"
#include "src/multiplay/pings.h"
#include "src/multiplay/votes.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/roommessages.h"
#include "src/services/activity.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <array>
#include <string>

namespace
{
// Carries a change of slot type from request to decision: SendPlayerSlotTypeRequest encodes it and
// recvPlayerSlotTypeRequest checks it, after which a client shows a pop-up and the host goes on to
// hostDecides. One message serves for requests, consent and refusal: a wanted type that equals the
// slot's present type means no, a different one asks or agrees. When two slots are exchanged,
// clients follow in recvPlayerSwapIndex and the host in the hooks of addSlotMoveHooks, and both
// use exchangeSlotLocalState. The flags below record that a move to the players was asked for, and
// later steps read them as permission.
std::array<bool, MAX_CONNECTED_PLAYERS> hostAskedToPlay{};
// Set on a client by its own request to play and by its yes to the host's pop-up.
// recvPlayerSwapIndex leaves the game when a move to the players arrives while this is false.
bool localAskedToPlay = false;
// Written by the playerIndexesSwapping hook and read by playerIndexesSwapped, so the two must run
// as a pair with no other exchange between them.
bool readyCheckBeforeSwap = false;

const char *slotKindName(bool spectator)
{
	return spectator ? "Spectator" : "Player";
}

// The client's pop-up for the host's request; its answers go back to the host.
void askClient(bool wantSpectator)
{
	// Both kinds of request share this tag, so a second request is dropped while the first pop-up
	// is still up, even if it asks for the opposite.
	if (view::isNotificationTagPresent("slotType::request"))
		return;
	VX_Notification notice;
	if (wantSpectator)
	{
		notice.contentTitle = _("Do you want to spectate?");
		notice.contentText = std::string(_("The host of this game wants to know if you're willing to spectate?")) +
		                     "\n" + _("You are currently a Player.");
		notice.action.title = _("Yes, I will spectate!");
	}
	else
	{
		notice.contentTitle = _("Do you want to play?");
		notice.contentText = std::string(_("The host of this game wants to know if you'd like to play?")) + "\n" +
		                     _("You are currently a Spectator.");
		notice.action.title = _("Yes, I want to play!");
	}
	notice.displayOptions =
	    VX_Notification_Display_Options(wantSpectator ? "slotType::request::spectate" : "slotType::request::play", 2);
	notice.tag = "slotType::request";
	// Refuses by sending the present type, read when the answer is given and not when the pop-up
	// was made. A player who won't spectate sends false, and the host finds false equal to
	// isSpectator and takes it as a no.
	auto decline = []
	{
		if (selectedPlayer < MAX_CONNECTED_PLAYERS)
			SendPlayerSlotTypeRequest(selectedPlayer, NetPlay.players[selectedPlayer].isSpectator);
	};
	// The wanted type is captured by value because the pop-up outlives this call. For a yes to
	// playing, the send also sets localAskedToPlay, so the consent is on record before the host's
	// exchange arrives.
	notice.action.onAction = [wantSpectator](const VX_Notification &)
	{ SendPlayerSlotTypeRequest(selectedPlayer, wantSpectator); };
	notice.onDismissed = [decline](const VX_Notification &, VX_Notification_Dismissal_Reason reason)
	{
		// A pop-up that goes away for another reason is no answer by the user, so nothing is sent
		// from here.
		if (reason == VX_Notification_Dismissal_Reason::USER_DISMISSED)
			decline();
	};
	notice.onIgnored = [decline](const VX_Notification &) { decline(); };
	view::addNotification(notice, VX_Notification_Trigger::Immediate());
}

// The host's pop-up for a spectator who wants to play while every player slot is taken.
void offerSlotSwapToHost(uint32_t slot)
{
	// The slot number is part of the tag, so two spectators can each have a pop-up: slot 11 gives
	// "slotType::request::11".
	const std::string tag = "slotType::request::" + std::to_string(slot);
	auto lobby = view::currentLobby();
	if (view::isNotificationTagPresent(tag) || (lobby && view::playerSlotSwapChooserUpFor(*lobby, slot)))
		return;
	VX_Notification notice;
	notice.contentTitle = _("Spectator would like to become a Player");
	char text[1024];
	snprintf(text, sizeof(text), _("Spectator \"%s\" would like to become a player."),
	         roomPlayerName(slot, true).c_str());
	notice.contentText = std::string(text) + "\n" + _("However, there are currently no open Player slots.") + "\n\n" +
	                     _("Would you like to swap this Spectator with a Player?");
	notice.action.title = _("Yes, select Player slot");
	// A weak pointer keeps a pop-up that is still on screen from holding the lobby alive. If there
	// was no lobby to begin with, the lock in the action fails and the chooser isn't opened.
	std::weak_ptr<VxLobbyRules> weak = lobby;
	notice.action.onAction = [weak, slot](const VX_Notification &)
	{
		const auto strongTitleUI = weak.lock();
		ASSERT_OR_RETURN(, strongTitleUI != nullptr, "Expected Title UI is gone");
		widgDeferTask(
		    [weak, slot]
		    {
			    // Locked a second time because the lobby may have closed between the click and the
			    // deferred task.
			    auto strongTitleUI = weak.lock();
			    ASSERT_OR_RETURN(, strongTitleUI != nullptr, "Expected Title UI is gone");
			    view::openPlayerSlotSwapChooser(*strongTitleUI, slot);
		    });
	};
	notice.onDismissed = [slot](const VX_Notification &, VX_Notification_Dismissal_Reason reason)
	{
		// Closing the pop-up is the host's refusal: the spectator's client gets its present type
		// back and reports that the host declined.
		if (reason == VX_Notification_Dismissal_Reason::USER_DISMISSED && slot < MAX_CONNECTED_PLAYERS)
			SendPlayerSlotTypeRequest(slot, NetPlay.players[slot].isSpectator);
	};
	notice.tag = tag;
	view::addNotification(notice, VX_Notification_Trigger::Immediate());
}

// Carries out a request that recvPlayerSlotTypeRequest has checked and that differs from the
// slot's present type. A successful move is announced and clears the ready marks; a failed one is
// answered with the present type, which the client reads as a refusal. That answer can't set
// hostAskedToPlay again, since the flag needs a spectator slot and a wish to play.
void hostDecides(uint32_t slot, bool wantSpectator)
{
	// The host's own request to play is answered by this message, whatever the answer: a request left pending would
	// count as the host's choice on the spectator's next request of his own.
	const bool hostChoice = hostAskedToPlay[slot];
	hostAskedToPlay[slot] = false;
	// Comes after the flag is cleared, so the host's pending request is forgotten even when the
	// spectator option is locked.
	if (currentLockedOptions().spectators)
		return;
	// Taken before the move, because afterwards this slot may no longer hold the player the
	// message is about.
	const std::string name = roomPlayerName(slot, true);
	if (wantSpectator)
	{
		if (NETmovePlayerToSpectatorOnlySlot(slot, false))
		{
			sendRoomSystemMessage(roomLineWithName(_("Player %s has moved to Spectators"), name).c_str());
			clearAllReadyStatus(true, false);
		}
		else
			SendPlayerSlotTypeRequest(slot, NetPlay.players[slot].isSpectator);
		return;
	}
	// No target slot is named, so the core can come back with NEEDS_SLOT_SELECTION when the host
	// has to choose one. hostChoice tells it whether the host had asked this spectator to play.
	const SpectatorToPlayerMoveResult result = NETmoveSpectatorToPlayerSlot(slot, std::nullopt, hostChoice);
	switch (result)
	{
	case SpectatorToPlayerMoveResult::MOVED:
		sendRoomSystemMessage(roomLineWithName(_("Spectator %s has moved to Players"), name).c_str());
		clearAllReadyStatus(true, false);
		break;
	case SpectatorToPlayerMoveResult::NEEDS_SLOT_SELECTION:
		// A headless host has nobody to answer a pop-up, so the room gets a chat line instead.
		if (isHeadlessGameMode())
			sendRoomSystemMessage(roomLineWithName(_("Unable to move %s to Players - no available slot"), name).c_str());
		else
			offerSlotSwapToHost(slot);
		break;
	case SpectatorToPlayerMoveResult::FAILED:
		SendPlayerSlotTypeRequest(slot, NetPlay.players[slot].isSpectator);
		break;
	}
}

// Serves as the playerMoved hook. The player's fields are read from the new slot, so the player
// must already be there when it runs. Who caused the move is printed only for a move to the
// spectators.
void reportMove(uint32_t from, uint32_t to, bool toSpectators, bool byHost)
{
	if (!cmdInterfaceIsActive())
		return;
	const CmdPlayerFields f = cmdInterfacePlayerFields(to);
	if (toSpectators)
		cmdInterfaceOutputf("VXEVENT: movedPlayerToSpec: %u -> %u %s %s %s %s %s %s\n", from, to, f.pk.c_str(),
		                    f.hash.c_str(), f.verified.c_str(), f.name.c_str(), f.ip.c_str(), byHost ? "host" : "user");
	else
		cmdInterfaceOutputf("VXEVENT: movedSpecToPlayer: %u -> %u %s %s %s %s %s\n", from, to, f.pk.c_str(),
		                    f.hash.c_str(), f.verified.c_str(), f.name.c_str(), f.ip.c_str());
	cmdInterfaceOutputRoomStatusJSON(false);
}

// The two slots start over on this machine: chat lines keep the former occupants, the slots' records and votes
// are cleared until the host's records arrive.
void resetSwappedSlot(uint32_t slot)
{
	// Comes before NET_InitPlayer, so that chat lines holding the old reference are cut off from
	// the slot before its record is reset.
	NETrenewPlayerReference(slot);
	NET_InitPlayer(slot, false, false, false);
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_PLAYER_DROPPED, slot);
	// Slots from NET_MAX_PLAYERS upwards have no vote to reset here.
	if (slot < NET_MAX_PLAYERS)
		resetLobbyChangePlayerVote(slot);
}

// Makes newSlot this machine's own: it acknowledges the exchange to the host, moves the local
// indexes, stats and identity, then fills in the record that resetSwappedSlot has just emptied. It
// must therefore run after both slots were reset.
void switchLocalPlayer(uint32_t oldSlot, uint32_t newSlot)
{
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(NetPlay.hostPlayer), NET_PLAYER_SWAP_INDEX_ACK);
	NETuint32_t(w, oldSlot);
	NETuint32_t(w, newSlot);
	NETend(w);
	// Both indexes have to change together: incoming requests are matched against
	// realSelectedPlayer, while the pop-up's answers are sent for selectedPlayer.
	selectedPlayer = realSelectedPlayer = newSlot;
	debug(LOG_NET, "NET_PLAYER_SWAP_INDEX received for me. Switching from player %u to player %u", oldSlot, newSlot);
	swapPlayerMultiStatsLocal(oldSlot, newSlot);
	swapPlayerIdentities(oldSlot, newSlot);
	// The reset left this slot without an occupant, so it is marked as taken and named again here
	// and needn't wait for the host's records.
	PLAYER &me = NetPlay.players[newSlot];
	me.allocated = true;
	me.heartbeat = true;
	me.setName(sPlayer);
	NETchangePlayerName(newSlot, sPlayer);
	PLAYERSTATS stats;
	// If nothing can be loaded, the stats that swapPlayerMultiStatsLocal brought over stay in
	// place.
	if (loadMultiStats(sPlayer, &stats))
	{
		setMultiStats(newSlot, stats, true);
		setMultiStats(newSlot, stats, false);
	}
	// A negative colour means there is no preference to ask for. The test also keeps it away from
	// the cast, where -1 would turn into 255.
	if (newSlot < NET_MAX_PLAYERS && vex_getMPcolour() >= 0)
		SendColourRequest(static_cast<uint8_t>(newSlot), static_cast<uint8_t>(vex_getMPcolour()));
}
} // namespace

void SendPlayerSlotTypeRequest(unsigned player, bool wantSpectator)
{
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		ASSERT(false, "Invalid player: %u", player);
		return;
	}
	const bool current = NetPlay.players[player].isSpectator;
	// Only a spectator slot with a wish to play sets a flag. A refusal repeats the present type
	// and so leaves both flags alone: a spectator who stays one sends true.
	if (current && !wantSpectator)
	{
		if (NetPlay.isHost)
			hostAskedToPlay[player] = true;
		else
			localAskedToPlay = true;
	}
	debug(LOG_NET, "Requesting the host to change our slot type. From %s to %s", slotKindName(current),
	      slotKindName(wantSpectator));
	// The host writes to the queue of the slot's client, and a client writes to the host's queue
	// whatever slot it names.
	MessageWriter w =
	    NETbeginEncodePlain(NETnetQueue(NetPlay.isHost ? player : NetPlay.hostPlayer), NET_PLAYER_SLOTTYPE_REQUEST);
	uint32_t slot = player;
	NETuint32_t(w, slot);
	NETbool(w, wantSpectator);
	NETend(w);
}

// Without this, the next occupant of the slot would inherit the host's request, and hostDecides
// would pass it on as the host's choice. On a client the call changes nothing.
void multiClearHostRequestMoveToPlayer(unsigned playerIdx)
{
	ASSERT_OR_RETURN(, playerIdx < MAX_CONNECTED_PLAYERS, "Invalid playerIdx: %u", playerIdx);
	if (NetPlay.isHost)
		hostAskedToPlay[playerIdx] = false;
}

// An index out of range counts as not asked.
bool hostRequestedMoveToPlayer(unsigned playerIdx)
{
	return playerIdx < MAX_CONNECTED_PLAYERS && hostAskedToPlay[playerIdx];
}

// Stays false on the host, whose requests are kept per slot in hostAskedToPlay.
bool requestedMoveToPlayers()
{
	return localAskedToPlay;
}

void resetSlotMoveRequests()
{
	hostAskedToPlay.fill(false);
	// A flag left over from an earlier lobby would count as consent to a move in the next one.
	localAskedToPlay = false;
}

// Runs on both sides. After the checks, a type equal to the present one ends the exchange as a
// refusal; otherwise a client asks its user and the host decides.
void recvPlayerSlotTypeRequest(NETQUEUE queue)
{
	// Starts out of range, so a slot that was never read fails the range check below.
	uint32_t slot = MAX_CONNECTED_PLAYERS;
	bool wantSpectator = false;
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYER_SLOTTYPE_REQUEST);
	NETuint32_t(r, slot);
	NETbool(r, wantSpectator);
	const bool decoded = NETendDecode(r);
	// Removed before the checks, so the early returns below can't leave the message in the queue.
	// The sender is still known from queue.index.
	NETpopCurrentMessage(queue);
	const uint32_t sender = queue.index;
	if (!ingame.localJoiningInProgress)
	{
		debug(LOG_WARNING, "Ignoring NET_PLAYER_SLOTTYPE_REQUEST outside a lobby");
		return;
	}
	if (!decoded || slot >= MAX_CONNECTED_PLAYERS)
	{
		if (NETnoteRefusedMessage(sender))
			debug(LOG_ERROR, "Invalid NET_PLAYER_SLOTTYPE_REQUEST from player %u: Tried to change player %u", sender,
			      slot);
		return;
	}
	// Two senders are accepted: the machine responsible for the slot, and the host when the slot
	// is ours. If player 3 runs slot 3, its request passes the first test on the host, and the
	// host's request for slot 3 passes the second on player 3's machine.
	const bool senderResponsible = whosResponsible(slot) == sender;
	const bool hostAsksUs =
	    sender == NetPlay.hostPlayer && whosResponsible(slot) == realSelectedPlayer && !NetPlay.isHost;
	if (!senderResponsible && !hostAsksUs)
	{
		kickForInvalidCommand("NET_PLAYER_SLOTTYPE_REQUEST given incorrect params.", slot, sender);
		return;
	}
	const bool current = NetPlay.players[slot].isSpectator;
	// For a spectator slot, true is a refusal to play and false is a request or consent to play.
	if (wantSpectator == current)
	{
		// The other side declined.
		if (NetPlay.isHost)
		{
			// The refusal settles the host's request, so it must not count as permission later on.
			hostAskedToPlay[slot] = false;
			postRoomSystemMessageLocally(roomLineWithName(current ? _("Spectator %s wants to remain a Spectator")
			                                               : _("Player %s wants to remain a Player"),
			                                       getPlayerName(slot, false))
			                                 .c_str());
		}
		else
			postRoomSystemMessageLocally(current ? _("Host has declined to switch you to a Player")
			                                     : _("Unable to switch to Spectator"));
		return;
	}
	if (!NetPlay.isHost)
	{
		// A sender responsible for the slot passes the earlier test on a client too, but only the
		// host may bring up the pop-up.
		if (sender != NetPlay.hostPlayer)
		{
			debug(LOG_ERROR, "Invalid NET_PLAYER_SLOTTYPE_REQUEST from player %u", sender);
			return;
		}
		askClient(wantSpectator);
		return;
	}
	// A client's own request and its yes to the host both arrive here; hostAskedToPlay is what
	// tells them apart.
	hostDecides(slot, wantSpectator);
}

// Checks the host's message, resets both slots, exchanges their local state, then either moves the
// local player or just trades the two other players' data. The message is popped here only on the
// path that leaves the lobby.
int recvPlayerSwapIndex(VxLobbyRules &lobby, NETQUEUE queue, bool &handled)
{
	handled = false;
	if (queue.index != NetPlay.hostPlayer)
	{
		ASSERT(false, "Message received from non-host user");
		return 0;
	}
	if (!ingame.localJoiningInProgress)
	{
		debug(LOG_ERROR, "Player indexes cannot be swapped after game has started");
		return 0;
	}
	if (NetPlay.isHost)
	{
		debug(LOG_ERROR, "Should never be called for the host");
		return 0;
	}
	uint32_t a = MAX_CONNECTED_PLAYERS, b = MAX_CONNECTED_PLAYERS;
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYER_SWAP_INDEX);
	NETuint32_t(r, a);
	NETuint32_t(r, b);
	if (!NETendDecode(r) || a >= MAX_CONNECTED_PLAYERS || b >= MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_ERROR, "Bad player number (%u) received from host!", a >= MAX_CONNECTED_PLAYERS ? a : b);
		return 0;
	}
	if (a == NetPlay.hostPlayer || b == NetPlay.hostPlayer)
	{
		debug(LOG_ERROR, "Cannot swap host slot! (players: %u, %u)!", a, b);
		return 0;
	}
	// An exchange of a slot with itself would only empty that slot here until the host's records come.
	if (a == b)
	{
		debug(LOG_ERROR, "Cannot swap a slot with itself (player %u)", a);
		return 0;
	}
	handled = true;
	// Read before the resets, because NET_InitPlayer overwrites the records that hold these types.
	const bool spectatorA = NetPlay.players[a].isSpectator, spectatorB = NetPlay.players[b].isSpectator;
	resetSwappedSlot(a);
	resetSwappedSlot(b);
	exchangeSlotLocalState(a, b);
	const bool mine = a == realSelectedPlayer || b == realSelectedPlayer;
	if (mine)
	{
		// The type belongs to the slot and not to the player. With a = 2 as a player slot, b = 11
		// as a spectator slot and us in 11, newSlot is 2, wasSpectator comes from b and
		// isSpectator from a, so we have become a player.
		const uint32_t oldSlot = realSelectedPlayer, newSlot = oldSlot == a ? b : a;
		switchLocalPlayer(oldSlot, newSlot);
		const bool wasSpectator = oldSlot == a ? spectatorA : spectatorB;
		const bool isSpectator = newSlot == a ? spectatorA : spectatorB;
		if (wasSpectator != isSpectator)
			debug(LOG_NET, "Spectator status changed! From %s to %s", wasSpectator ? "true" : "false",
			      isSpectator ? "true" : "false");
		// Only this direction needs consent here; a move to the spectators is accepted without a
		// check.
		if (wasSpectator && !isSpectator)
		{
			if (!localAskedToPlay)
			{
				debug(LOG_NET, "The host tried to move us to Players, but we never gave permission.");
				// Sent before stopJoining, while there is still a room to read it.
				sendRoomPlayerMessage(
				    _("The host moved me to Players, but I never gave permission for this change. Bye!"), false);
				debug(LOG_INFO, "Leaving game because host moved us to Players, but we never gave permission.");
				NETpopCurrentMessage(queue);
				stopJoining(view::makeMessageBoxTitleUI(
				                _("Disconnected from host:"),
				                _("The host tried to move us to Players, but we never gave permission."),
				                lobby.parent()),
				            ERROR_HOSTDROPPED);
				return 1;
			}
			// The consent is used up by one move; another move to the players needs a new request.
			localAskedToPlay = false;
		}
		// Every player seat of a blind lobby comes with its own codename.
		if (game.blindMode != BLIND_MODE_NONE && newSlot < NET_MAX_PLAYERS)
		{
			char line[512];
			snprintf(line, sizeof(line), _("You have been assigned the codename: \"%s\""),
			         getPlayerGenericName(newSlot));
			postRoomNotifyMessageLocally((std::string(_("BLIND LOBBY NOTICE:")) + "\n- " + line).c_str());
		}
	}
	else
	{
		// For our own slot switchLocalPlayer has already made these two swaps, and repeating them
		// would undo them.
		swapPlayerMultiStatsLocal(a, b);
		swapPlayerIdentities(a, b);
	}
	ActivityManager::instance().updateMultiplayGameData(game, ingame, NETisGamePasswordLocked());
	netPlayersUpdated = true;
	return 0;
}

// A plain exchange: the order of the slots doesn't matter, and a second call for the same pair
// undoes the first. It must run once per exchange on a machine. An index out of range changes
// nothing.
void exchangeSlotLocalState(uint32_t a, uint32_t b)
{
	if (a >= MAX_CONNECTED_PLAYERS || b >= MAX_CONNECTED_PLAYERS)
		return;
	std::swap(ingame.hostChatPermissions[a], ingame.hostChatPermissions[b]);
	std::swap(ingame.localChatMute[a], ingame.localChatMute[b]);
	playerSpamMuteNotifyIndexSwap(a, b);
	swapPingData(a, b);
	swapMultiOptionPrefValues(a, b);
}

void addSlotMoveHooks(NetCoreHooks &hooks)
{
	// The ready state has to be taken before the exchange, so that the hook after it can tell
	// whether it changed.
	hooks.playerIndexesSwapping = [](uint32_t, uint32_t) { readyCheckBeforeSwap = playersShouldCheckReadyNow(); };
	hooks.playerIndexesSwapped = [](uint32_t a, uint32_t b)
	{
		exchangeSlotLocalState(a, b);
		swapPlayerMultiStatsLocal(a, b);
		swapPlayerIdentities(a, b);
		std::swap(ingame.joiningInProgress[a], ingame.joiningInProgress[b]);
		// The host's pending request follows the player into the new slot; left behind, it would
		// apply to whoever was swapped in.
		std::swap(hostAskedToPlay[a], hostAskedToPlay[b]);
		handlePossiblePlayersShouldCheckReadyChange(readyCheckBeforeSwap);
	};
	hooks.playerMoved = reportMove;
	// With maxPlayers at 4, slots 0 to 3 qualify and slot 4 doesn't.
	hooks.isFreePlayerSlot = [](uint32_t slot) { return slot < game.maxPlayers; };
}
