// The lobby's message loop: every message that reaches this process while the lobby is shown, on the host and on
// the clients, each acted upon where its sender may send it.
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netlogbudget.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netstatus.h"
#include "lib/sound/audio.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/quickchat.h"
#include "src/data/datahash.h"
#include "src/control/commandline.h"
#include "src/multiplay/alliances.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/hostlobbyops.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/kick.h"
#include "src/multiplay/kickredirect.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/mapfiles.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/optionprefs.h"
#include "src/multiplay/pings.h"
#include "src/multiplay/slashcommands.h"
#include "src/multiplay/slotmoves.h"
#include "src/multiplay/textmessage.h"
#include "src/multiplay/votes.h"
#include "src/objects/baseobject.h"
#include "src/objects/gamemode.h"
#include "src/objects/gamerandom.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/roommessages.h"
#include "src/services/activity.h"

#include <cstring>

namespace
{
// The short beep of a chat line arriving in the lobby.
constexpr int TRACK_MESSAGE_IN_LOBBY = 5;

bool fromHost(NETQUEUE queue)
{
	return queue.index == NetPlay.hostPlayer;
}

// A message the lobby does not act on; a peer that sends many is told of only so often, and dropped by the host.
void notHandled(NETQUEUE queue, uint8_t type)
{
	if (NETnoteRefusedMessage(queue.index))
		debug(LOG_ERROR, "Didn't handle %s message!", NETmessageTypeName(type));
}

void handleTextMessage(NETQUEUE queue)
{
	NetworkTextMessage message(0, "");
	if (!message.receive(queue))
	{
		if (NETnoteRefusedMessage(queue.index))
			debug(LOG_WARNING, "Refused NET_TEXTMSG from %u", unsigned(queue.index));
		return;
	}
	const bool slotSender = message.sender >= 0 && message.sender < static_cast<int32_t>(MAX_CONNECTED_PLAYERS);
	// A peer speaks only for itself; the host also passes on system lines.
	if (slotSender && static_cast<uint32_t>(message.sender) != queue.index && !fromHost(queue))
	{
		kickForInvalidCommand("NET_TEXTMSG given incorrect params.", static_cast<uint32_t>(message.sender),
		                      queue.index);
		return;
	}
	const bool suppressed =
	    slotSender && (isPlayerMuted(static_cast<uint32_t>(message.sender)) ||
	                   playerSpamMuteCheck(static_cast<uint32_t>(message.sender)).has_value());
	const auto show = [&message]
	{
		postRoomMessageLocally(buildMessage(message.sender, message.text.c_str()));
		audio_PlayTrack(TRACK_MESSAGE_IN_LOBBY);
	};
	if (!suppressed)
	{
		show();
		if (slotSender)
			playerSpamMuteRecordMessage(static_cast<uint32_t>(message.sender));
	}
	if (lobbySlashCommandsEnabled() && processChatLobbySlashCommands(message, hostLobbyOperations()))
	{
		// A muted player's command still shows with what it did.
		if (suppressed)
			show();
		return;
	}
	cmdInterfaceLogChatMsg(message, "VXCHATLOB");
}

void handleKick(VxLobbyRules &lobby, NETQUEUE queue, int &result)
{
	std::optional<ReceivedKick> kick = decodeKick(queue);
	if (!kick)
		return;
	// Whoever is named, even the host's own slot, has its pending vote on a lobby change cleared first.
	if (kick->player < NET_MAX_PLAYERS)
		resetLobbyChangePlayerVote(kick->player);
	if (!acceptKick(*kick))
		return;
	if (kick->player == selectedPlayer)
	{
		if (kick->type == ERROR_REDIRECT)
		{
			NETpopCurrentMessage(queue);
			lobby.handleKickRedirect(static_cast<uint8_t>(kick->sender), kick->reason);
			result = 1;
			return;
		}
		// The frame ends here, as it does for a lost host: the messages still queued came over the connection that
		// is now closed, and handling them (the host's options above all) would act on a lobby that was left.
		const std::string shown = kickReasonShown(kick->reason);
		auto box = view::makeMessageBoxTitleUI(_("You have been kicked: "), shown, lobby.parent());
		stopJoining(box, static_cast<LOBBY_ERROR_TYPES>(kick->type));
		debug(LOG_INFO, "You have been kicked, because %s ", shown.c_str());
		displayKickReasonNotification(shown);
		if (kick->sender < NetPlay.players.size())
			ActivityManager::instance().wasKickedByPlayer(NetPlay.players[kick->sender],
			                                              static_cast<LOBBY_ERROR_TYPES>(kick->type), kick->reason);
		result = 1;
		return;
	}
	NETplayerKicked(kick->player, kick->type == ERROR_REDIRECT);
}

bool handleFireUp(NETQUEUE queue)
{
	cancelVoteNotifications();
	dismissLobbyNotifications(true);
	if (!fromHost(queue))
	{
		kickForInvalidCommand("NET_FIREUP given incorrect params.", 255, queue.index);
		notHandled(queue, NET_FIREUP);
		return false;
	}
	debug(LOG_INFO, "NET_FIREUP was received ...");
	if (!ingame.localOptionsReceived)
	{
		debug(LOG_ERROR, "NET_FIREUP was received, but !ingame.localOptionsReceived.");
		ASSERT(false, "false");
		return false;
	}
	uint32_t seed = 0;
	MessageReader r = NETbeginDecodePlain(queue, NET_FIREUP);
	NETuint32_t(r, seed);
	NETendDecode(r);
	saveMultiOptionPrefValues(sPlayer, selectedPlayer);
	gameSRand(seed);
	debug(LOG_NET, "& local Options Received (MP game)");
	ingame.startTime.reset();
	ingame.endTime.reset();
	resetDataHash();
	decideVRF();
	bMultiPlayer = true;
	bMultiMessages = true;
	NETpopCurrentMessage(queue);
	view::switchToTitleMode(STARTGAME);
	return true;
}

// The game's map arrived but cannot be loaded here: the player cannot play this game, and is told so.
void leaveForUnusableMap(const std::shared_ptr<VxTitleUI> &parent)
{
	debug(LOG_ERROR, "Leaving the host: its map %s cannot be loaded", game.map);
	stopJoining(view::makeMessageBoxTitleUI(_("Disconnected from host:"),
	                                        _("The host's map arrived but cannot be loaded."), parent),
	            ERROR_CHEAT);
}

void handlePlayerDropped(VxLobbyRules &lobby, NETQUEUE queue)
{
	clearAllReadyStatus(false, keepReadyStatusOnLobbyChange());
	uint32_t player = MAX_CONNECTED_PLAYERS;
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYER_DROPPED);
	NETuint32_t(r, player);
	NETendDecode(r);
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		if (NETnoteRefusedMessage(queue.index))
			debug(LOG_INFO, "** player %u has dropped - huh?", player);
		return;
	}
	if (queue.index != whosResponsible(player) && !fromHost(queue))
	{
		kickForInvalidCommand("NET_PLAYER_DROPPED given incorrect params.", player, queue.index);
		return;
	}
	debug(LOG_INFO, "** player %u has dropped!", player);
	releaseDroppedSlot(player);
	NETrecordPlayerConnectionEvent(0, player);
	if (player < NET_MAX_PLAYERS)
		resetLobbyChangePlayerVote(player);
	ActivityManager::instance().updateMultiplayGameData(game, ingame, NETisGamePasswordLocked());
	if (player == NetPlay.hostPlayer || player == selectedPlayer)
		stopJoining(lobby.parent(), ERROR_NOERROR);
	// A lobby that was just left has no options panel to refresh.
	if (view::lobbyIsCurrentScreen(lobby))
		view::updateGameOptions(lobby);
}

} // namespace

int VxLobbyRules::frontendMultiMessages(bool)
{
	NETQUEUE queue;
	uint8_t type = 0;
	while (NETrecvNet(&queue, &type))
	{
		// What the message makes the log say is its sender's, until its handler returns.
		NetLogCharge charge(queue.index);
		if (!shouldProcessMessage(queue, type))
		{
			NETpopCurrentMessage(queue);
			continue;
		}
		int result = 0;
		switch (type)
		{
		case NET_PING:
			recvPing(queue);
			break;
		case NET_TEXTMSG:
			if (ingame.localOptionsReceived)
				handleTextMessage(queue);
			break;
		case NET_PLAYERRESPONDING:
			recvPlayerResponding(queue);
			break;
		case NET_OPTIONS:
			if (!fromHost(queue))
			{
				kickForInvalidCommand("NET_OPTIONS should be sent by host", 255, queue.index);
				notHandled(queue, type);
				break;
			}
			if (!recvOptions(queue))
			{
				NETpopCurrentMessage(queue);
				stopJoining(view::makeMessageBoxTitleUI(_("Disconnected from host:"),
				                                        _("Host supplied invalid options"), parentTitleUI),
				            ERROR_CHEAT);
				return 1;
			}
			if (!NetPlay.isHost && hostMapUnusable())
			{
				NETpopCurrentMessage(queue);
				leaveForUnusableMap(parentTitleUI);
				return 1;
			}
			setLobbyActive(true);
			ingame.localOptionsReceived = true;
			refreshSpectatorReadyStatus();
			if (view::lobbyIsCurrentScreen(*this))
			{
				// The host's map may have changed with its options: its preview is drawn anew.
				view::loadMapPreview(false);
				view::addGameOptions(*this);
				view::addChatBox(*this, false);
			}
			break;
		case NET_KICK:
			handleKick(*this, queue, result);
			break;
		case NET_FIREUP:
			if (handleFireUp(queue))
				return 1;
			break;
		case NET_COLOURREQUEST:
		case NET_FACTIONREQUEST:
		case NET_TEAMREQUEST:
		case NET_POSITIONREQUEST:
			if (lobbyStartLocked())
			{
				notHandled(queue, type);
				break;
			}
			if (type == NET_COLOURREQUEST)
				recvColourRequest(queue);
			else if (type == NET_FACTIONREQUEST)
				recvFactionRequest(queue);
			else if (type == NET_TEAMREQUEST)
				recvTeamRequest(queue);
			else
				recvPositionRequest(queue);
			break;
		case NET_READY_REQUEST:
			if (lobbyStartLocked())
			{
				notHandled(queue, type);
				break;
			}
			recvReadyRequest(queue);
			// The game the last ready starts is the host's own doing.
			charge.end();
			if (startGameIfLobbyReady())
			{
				NETpopCurrentMessage(queue);
				return 1;
			}
			break;
		case NET_PLAYER_DROPPED:
			handlePlayerDropped(*this, queue);
			break;
		// A joined client announces itself (statistics, identity, option preferences) and says goodbye while the
		// lobby runs: the lobby's admins, rows and room status depend on these.
		case NET_PLAYER_LEAVING:
			recvPlayerLeft(queue);
			break;
		case NET_HOST_DROPPED:
			// Only the network core itself says so, in the host's queue; a peer cannot end our lobby.
			if (!fromHost(queue) || NetPlay.isHost)
			{
				kickForInvalidCommand("NET_HOST_DROPPED given incorrect params.", 255, queue.index);
				break;
			}
			NETpopCurrentMessage(queue);
			// The lobby has been left: what else came from the closed connection is not acted on.
			stopJoining(view::makeMessageBoxTitleUI(_("Connection lost:"), _("No connection to host."), parentTitleUI),
			            ERROR_HOSTDROPPED);
			debug(LOG_NET, "The host has quit!");
			return 1;
		case NET_FILE_REQUESTED:
			recvMapFileRequested(queue);
			break;
		case NET_FILE_CANCELLED:
			if (!NetPlay.isHost)
			{
				ASSERT(false, "Host only routine detected for client!");
				break;
			}
			NETrecvFileCancelled(queue);
			break;
		case NET_FILE_PAYLOAD:
			if (!fromHost(queue))
			{
				kickForInvalidCommand("NET_FILE_PAYLOAD given incorrect params.", 255, queue.index);
				notHandled(queue, type);
				break;
			}
			if (recvMapFileData(queue))
			{
				if (hostMapUnusable())
				{
					NETpopCurrentMessage(queue);
					leaveForUnusableMap(parentTitleUI);
					return 1;
				}
				// Only a finished file changes what the options show; the rows draw a download's progress
				// themselves.
				if (view::lobbyIsCurrentScreen(*this))
					view::updateGameOptions(*this);
			}
			refreshSpectatorReadyStatus();
			break;
		case NET_HOST_CONFIG:
			if (!fromHost(queue))
			{
				kickForInvalidCommand("NET_HOST_CONFIG should be sent by host", 255, queue.index);
				notHandled(queue, type);
				break;
			}
			if (!recvHostConfig(queue))
			{
				stopJoining(view::makeMessageBoxTitleUI(_("Disconnected from host:"),
				                                        _("Host supplied invalid host config"), parentTitleUI),
				            ERROR_CHEAT);
				break;
			}
			// The free-chat permission may have changed: the chat box follows it (a box already shown keeps its lines
			// and only changes its mode).
			if (view::lobbyIsCurrentScreen(*this))
				view::addChatBox(*this, false);
			break;
		case NET_QUICK_CHAT_MSG:
			if (ingame.localOptionsReceived)
				recvQuickChat(queue);
			break;
		case NET_OPTION_PREFERENCES:
			recvMultiOptPreferences(queue);
			break;
		case NET_VOTE:
			if (NetPlay.isHost && ingame.localOptionsReceived && recvVote(queue, true) &&
			    view::lobbyIsCurrentScreen(*this))
				view::updateGameOptions(*this);
			break;
		case NET_VOTE_REQUEST:
			if (!NetPlay.isHost && selectedPlayer < MAX_CONNECTED_PLAYERS && !NetPlay.players[selectedPlayer].isSpectator)
				recvVoteRequest(queue);
			break;
		case NET_PLAYER_SLOTTYPE_REQUEST:
			// The handler drops the message itself, before it may move slots.
			recvPlayerSlotTypeRequest(queue);
			continue;
		case NET_PLAYER_SWAP_INDEX:
		{
			bool handled = false;
			if (recvPlayerSwapIndex(*this, queue, handled) == 1)
				return 1;
			if (!handled)
				notHandled(queue, type);
			break;
		}
		case NET_PLAYER_STATS:
			if (recvMultiStats(queue))
				netPlayersUpdated = true;
			break;
		case NET_HOST_VERIFIED_IDENTITIES:
			recvMultiStatsHostVerifiedIdentities(queue);
			break;
		case GAME_ALLIANCE:
			recvAlliance(queue, false);
			break;
		default:
			notHandled(queue, type);
			break;
		}
		if (result == 1)
			return 1;
		NETpopCurrentMessage(queue);
	}
	const auto now = std::chrono::steady_clock::now();
	autoLagKickRoutine(now);
	autoLobbyNotReadyKickRoutine(now);
	return 0;
}

bool startGameIfLobbyReady()
{
	if (!NetPlay.isHost || !lobbyReadyToStart())
		return false;
	const int wanted = getBoundedMinAutostartPlayerCount();
	int allocated = 0;
	for (unsigned slot = 0; slot < static_cast<unsigned>(MAX_PLAYERS); ++slot)
		allocated += NetPlay.players[slot].allocated ? 1 : 0;
	if (wanted <= 0 || allocated >= wanted)
	{
		startMultiplayerGame();
		return true;
	}
	char line[128];
	snprintf(line, sizeof(line), "Game will not start until there are %d players.", wanted);
	sendRoomSystemMessage(line);
	return false;
}

void VxLobbyRules::handleKickRedirect(uint8_t kickerPlayerIdx, const std::string &redirectString)
{
	ASSERT_OR_RETURN(, !NetPlay.isHost, "Host shouldn't be processing kick redirect");
	ASSERT_OR_RETURN(, (GetGameMode() != GS_NORMAL), "Game must not be started");
	if (kickerPlayerIdx < NetPlay.players.size())
		ActivityManager::instance().wasKickedByPlayer(NetPlay.players[kickerPlayerIdx], ERROR_REDIRECT, redirectString);
	const std::optional<std::string> hostAddress = NETgetCurrentHostAddress();
	const EcKey hostKey = getVerifiedJoinIdentity(NetPlay.hostPlayer);
	auto leaveWith = [this](const char *logLine, const char *text)
	{
		debug(LOG_ERROR, "%s", logLine);
		stopJoining(view::makeMessageBoxTitleUI(_("Disconnected from host:"), text, parentTitleUI), ERROR_REDIRECT);
	};
	if (!hostAddress)
	{
		leaveWith("Unable to get current host's address?", _("Unable to handle host redirect"));
		return;
	}
	const auto redirect = parseKickRedirectInfo(redirectString, *hostAddress);
	if (!redirect)
	{
		leaveWith("Unable to parse kick redirect info", _("Unable to process redirect"));
		return;
	}
	if (redirect->connections.empty())
	{
		debug(LOG_ERROR, "No valid connection descriptions in redirect: %s", redirectString.c_str());
		stopJoining(
		    view::makeMessageBoxTitleUI(_("Disconnected from host:"), _("Unable to process redirect"), parentTitleUI),
		    ERROR_REDIRECT);
		return;
	}
	auto parentScreen = parentTitleUI;
	stopJoining(parentScreen, ERROR_REDIRECT);
	ExpectedHostProperties expected;
	expected.hostPublicKey = hostKey.toBytes(EcKey::Public);
	expected.gamePassword = redirect->password;
	if (!view::startJoiningAttemptFromRedirect(sPlayer, redirect->connections, redirect->joinAsSpectator, expected))
	{
		debug(LOG_INFO, "startJoinRedirectAttempt failed");
		view::switchTitleUI(view::makeMessageBoxTitleUI(
		    _("Disconnected from host:"), _("Unable to process repeated or invalid redirects"), parentScreen));
	}
}
