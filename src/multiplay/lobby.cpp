// The lobby's start path: apply the settings file, host or take the joined game's options, ready, start the game,
// and leave. The message loop is in lobbymessages.cpp.
#include "src/multiplay/lobby.h"
#include "src/control/viewhooks.h"
#include "src/save/savename.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/resource.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/netplay/netstatus.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "src/data/datahash.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/modding.h"
#include "src/control/commandline.h"
#include "src/control/launchstate.h"
#include "src/data/searchpath.h"
#include "src/save/savegamelocation.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/hosting.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/limits.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/mapfiles.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/optionprefs.h"
#include "src/multiplay/pings.h"
#include "src/multiplay/roommessages.h"
#include "src/multiplay/slotmoves.h"
#include "src/multiplay/votes.h"
#include "src/objects/baseobject.h"
#include "src/objects/gamerandom.h"
#include "src/services/activity.h"
#include "src/data/init.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <cstdlib>
#include <cstring>
#include <physfs.h>

namespace
{
bool lobbyActive = false;
bool hostedLocally = false;
// An automatic client's ready waits until it can load the host's map: ready before the map has arrived, it would
// let the host start a game it cannot load.
bool automaticReadyPending = false;

void appendTruncated(char *target, size_t size, const char *text)
{
	size_t used = strnlen(target, size);
	for (; *text && used + 1 < size; ++text)
		target[used++] = *text;
	target[used] = '\0';
}

bool automaticLaunch()
{
	return getHostLaunch() == HostLaunch::Skirmish || getHostLaunch() == HostLaunch::Autohost;
}

// A slot nobody holds, with no position, team or difficulty, as the next lobby finds it before it seats anyone. Its
// file transfers are kept: they end with their own transfer, not with the lobby. The computer player index 0 left in
// the spectator slots, which no lobby seats, never starts a game: only occupied player slots make the sides it needs.
void emptySlotRecord(PLAYER &player)
{
	const auto files = player.vxFiles;
	player = PLAYER();
	player.vxFiles = files;
	player.position = -1;
	player.heartbeat = false;
	player.team = -1;
	player.ai = 0;
	player.difficulty = AIDifficulty::DISABLED;
}
} // namespace

bool isLobbyActive()
{
	return lobbyActive;
}

void setLobbyActive(bool active)
{
	lobbyActive = active;
	// The chat options wait for the lobby's settings to be in place.
	view::lobbyChatOptionsChanged();
}

namespace
{
// Tells every connection that the game starts, with the seed all of them start their random numbers from.
void SendFireUp(uint32_t seed)
{
	debug(LOG_INFO, "Sending NET_FIREUP");
	if (!NetPlay.bComms)
		return;
	MessageWriter w = NETbeginEncodePlain(NETbroadcastQueue(), NET_FIREUP);
	NETuint32_t(w, seed);
	NETend(w);
	NETflush();
}
} // namespace

VxLobbyRules::VxLobbyRules(std::shared_ptr<VxTitleUI> parent) : parentTitleUI(std::move(parent))
{
}

VxLobbyRules::~VxLobbyRules() = default;

void VxLobbyRules::startLobby()
{
	const bool restart = performedFirstStart;
	performedFirstStart = true;
	netPlayersUpdated = true;
	// Without a window there is no screen: the lobby then runs on its messages alone.
	const bool headless = isHeadlessGameMode();
	if (!headless)
		view::addLobbyBackdrop(*this);
	// Hosting a challenge at first start builds the player box, options and chat box itself.
	bool panelsBuilt = false;
	if (restart)
		view::loadMapPreview(false);
	else
	{
		view::makeInlineChooserOverlay(*this);
		view::becomeCurrentLobby(*this);
		// Every pending request is forgotten, the host's too: a request left over from an earlier lobby would mark
		// a later spectator's move to the players as the host's own choice, which no refusal stops.
		resetSlotMoveRequests();
		initKnownPlayers();
		// Leaving a lobby hosted from a spectator seat restarts this screen with the local player still in that
		// seat; hosting the next game as a playing host would then put it among the spectators.
		if (ingame.side == InGameSide::HOST_OR_SINGLEPLAYER)
			seatLocalPlayerAmongPlayers();
		resetPlayerSlotsForLobby(true);
		currentLockedOptions() = LockedOptions();
		if (ingame.side == InGameSide::HOST_OR_SINGLEPLAYER)
		{
			setOption_SpectatorHost(false);
			game.blindMode = BLIND_MODE_NONE;
			// An earlier lobby's password stays behind when it closes: the new one starts without it, and a test,
			// autohost or challenge file read next may set one.
			NETresetGamePassword();
			// The players of an earlier lobby left with it: nobody who takes one of their seats is shown their
			// statistics and identities. The local player's own are read from its profile below.
			for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
				if (slot != selectedPlayer)
					setMultiStats(slot, PLAYERSTATS(), true);
			// The local player takes its slot of a game it is about to host: nobody can mute it there, so its
			// name can be typed before hosting starts (hosting grants the same).
			if (selectedPlayer < MAX_CONNECTED_PLAYERS)
				ingame.hostChatPermissions[selectedPlayer] = true;
		}
		// The player's own choice; a test, autohost or challenge file read next may name another.
		setOpenSpectatorSlots(vex_getOpenSpectatorSlotsMP());
		// A joined client takes the game's settings from the host.
		if (ingame.side == InGameSide::HOST_OR_SINGLEPLAYER && !loadMapChallengeAndPlayerSettings(true))
		{
			if (challengeActive())
			{
				view::switchTitleUI(view::makeMessageBoxTitleUI(
				    _("Failed to load challenge:"), _("Failed to load the challenge's map or config"), parentTitleUI));
				return;
			}
			if (getHostLaunch() == HostLaunch::Autohost && !isHeadlessGameMode())
			{
				char text[512];
				snprintf(text, sizeof(text), _("Failed to load the autohost map or config from: %s"),
				         testSettingsKey().c_str());
				view::switchTitleUI(
				    view::makeMessageBoxTitleUI(_("Failed to process autohost config:"), text, parentTitleUI));
				resetHostLaunch();
				return;
			}
			if (getHostLaunch() == HostLaunch::Autohost || getHostLaunch() == HostLaunch::Skirmish)
			{
				debug(LOG_ERROR, "Failed to load the test or autohost map or config from: %s",
				      testSettingsKey().c_str());
				// Nothing can start this launch any more: a headless run ends instead of waiting forever.
				if (isHeadlessGameMode())
				{
					vxQuit(1);
					return;
				}
			}
			// Otherwise the lobby goes on with the slots just reset, as after a good file.
		}
		game.isRandom = false;
		game.mapHasScavengers = true;
		game.isMapMod = false;
		view::forgetOpenChoosers(*this);
		// Each lobby asks again whether a player wants to move between players and spectators.
		view::removeNotificationPreferencesIf([](const std::string &key)
		                                      { return key.rfind("slotType::request::", 0) == 0; });
		ingame.localOptionsReceived = false;
		ingame.hostConfigReceived = false;
		PLAYERSTATS stats;
		if (selectedPlayer < MAX_CONNECTED_PLAYERS && loadMultiStats(sPlayer, &stats))
			setMultiStats(selectedPlayer, stats, false);
		// A challenge is hosted at once: its slots are set, and the player only has to check Ready.
		if (challengeActive() && !startHost())
		{
			debug(LOG_ERROR, "Failed to host the challenge.");
			return;
		}
		view::loadMapPreview(false);
		if (challengeActive())
		{
			panelsBuilt = true;
			if (!headless && ingame.side == InGameSide::HOST_OR_SINGLEPLAYER)
				view::printLobbyHints(*this);
			if (!headless && ingame.side != InGameSide::HOST_OR_SINGLEPLAYER && game.blindMode != BLIND_MODE_NONE)
				printBlindModeNotice();
		}
	}
	if (!panelsBuilt && !headless)
	{
		view::addPlayerBox(*this, false);
		view::addGameOptions(*this);
		view::addChatBox(*this, restart);
		if (ingame.side == InGameSide::HOST_OR_SINGLEPLAYER)
			view::printLobbyHints(*this);
		// A player who enters a blind lobby learns at once what it hides and the codename given to him.
		if (!restart && ingame.side != InGameSide::HOST_OR_SINGLEPLAYER && game.blindMode != BLIND_MODE_NONE)
			printBlindModeNotice();
	}
	if (!restart || challengeActive())
	{
		resetLimits();
		ingame.flags &= ~0x20u;
		createLimitSet();
		updateLimitFlags();
		view::updateGameOptions(*this);
	}
	if (isAutogameEnabled() || getHostLaunch() == HostLaunch::Autohost)
	{
		if (!ingame.localJoiningInProgress && !startHost())
			return;
		automaticReadyPending = false;
		if (!getHostLaunchStartNotReady())
		{
			if (NetPlay.isHost)
				SendReadyRequest(static_cast<uint8_t>(selectedPlayer), true);
			else
				automaticReadyPending = true;
		}
		if (getHostLaunch() == HostLaunch::Skirmish)
		{
			startMultiplayerGame();
			NETrecordPlayerConnectionEvent(4, 255);
		}
	}
}

void VxLobbyRules::runLobbyFrame()
{
	const bool headless = isHeadlessGameMode();
	if (frontendMultiMessages(false) == 1)
		return;
	if (NetPlay.isHost)
		sendMap();
	if (automaticReadyPending && !NetPlay.isHost && ingame.localOptionsReceived &&
	    NETgetDownloadingFileList().empty() && levFindDataSet(game.map, &game.hash) != nullptr)
	{
		automaticReadyPending = false;
		SendReadyRequest(static_cast<uint8_t>(selectedPlayer), true);
	}
	view::refreshPlayerBox(*this, headless);
	if (ingame.localOptionsReceived && ingame.localJoiningInProgress)
	{
		VX_NOT_BUILT_YET("the lobby's per-frame statistics step (what it should count is defined nowhere yet)");
		sendPing();
	}
	if (!headless)
		view::focusChatBox(*this);
	view::trimLobbyConsole();
	if (!headless && !view::runWidgets(*this))
		return;
	// A headless client has no window to show the loss in; it still has to notice it, or it would wait forever.
	if (ingame.side != InGameSide::HOST_OR_SINGLEPLAYER && !NetPlay.isHostAlive)
	{
		cancelVoteNotifications();
		dismissLobbyNotifications(true);
		stopJoining(view::makeMessageBoxTitleUI(_("Connection lost:"), _("The host has quit."), parentTitleUI),
		            ERROR_HOSTDROPPED);
		if (!headless)
			pie_ChooseBackdrop(0);
	}
}

bool VxLobbyRules::startHost()
{
	debug(LOG_NET, "MULTIOP_HOST enabled");
	resetAllVotes();
	resetDataHash();
	clearAllReadyStatus(false, false);
	for (PLAYER &player : NetPlay.players)
		player.ready = false;
	sanitizeFileNameText(sPlayer);
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		ingame.verifiedIdentity[slot] = false;
		ingame.joinTimes[slot].reset();
		ingame.joiningInProgress[slot] = false;
	}
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		resetMultiOptionPrefValues(slot);
	resetPingData();
	ingame.hostChatPermissions.fill(NETgetHostingChatDefault());
	if (selectedPlayer < MAX_CONNECTED_PLAYERS)
		ingame.hostChatPermissions[selectedPlayer] = true;
	if (game.blindMode != BLIND_MODE_NONE)
		generateBlindIdentity();
	const bool automatic = automaticLaunch();
	// In an automatic game a computer player plays the host's slot: the name the settings file gave it stays.
	const std::string slotName = selectedPlayer < NetPlay.players.size() ? NetPlay.players[selectedPlayer].name : "";
	const std::string hostName = automatic && isAutogameEnabled() && !slotName.empty() ? slotName : sPlayer;
	const bool hosted =
	    hostCampaign(game.name, hostName.c_str(), getOption_SpectatorHost(), automatic, getOpenSpectatorSlots());
	if (hosted)
	{
		if (NETlobbyUnavailable())
			displayLobbyDisabledNotification();
		setLobbyActive(true);
		hostedLocally = true;
		ingame.localOptionsReceived = true;
		ingame.localJoiningInProgress = true;
		view::addGameOptions(*this);
		view::addChatBox(*this, false);
		view::addPlayerBox(*this, true);
		if (game.blindMode != BLIND_MODE_NONE)
			printBlindModeNotice();
		return true;
	}
	postRoomSystemMessageLocally(_("Sorry! Failed to host the game."));
	cmdInterfaceOutputf("VXEVENT: hostingFailed\n");
	if (automatic && isHeadlessGameMode())
		vxQuit(1);
	return false;
}

void displayLobbyDisabledNotification()
{
	if (view::isNotificationTagPresent("lobbyDisabled", NotificationScope::DISPLAYED_AND_QUEUED))
		return;
	VX_Notification notification;
	notification.contentTitle = _("Multiplayer Lobby Support Unavailable");
	notification.contentText = std::string(_("Your client cannot connect to the mutiplayer lobby.")) + "\n\n" +
	                           _("Please click the button below for more information on how to fix it.");
	const std::string link = NETlobbyUnavailableInfoLink();
	notification.action = VX_Notification_ButtonAction{
	    _("More Information"), [link](const VX_Notification &)
	    {
		    vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
		        [link]
		        {
			        if (!openURLInBrowser(link.c_str()))
				        debug(LOG_ERROR, "Failed to open url in browser: \"%s\"", link.c_str());
		        }));
	    }};
	notification.tag = "lobbyDisabled";
	view::addNotification(notification, VX_Notification_Trigger(0));
}

void decideVRF()
{
	aLevelName[0] = '\0';
	appendTruncated(aLevelName, sizeof(aLevelName), MultiCustomMapsPath);
	appendTruncated(aLevelName, sizeof(aLevelName), game.map);
	appendTruncated(aLevelName, sizeof(aLevelName), ".vrf");
	debug(LOG_VX, "decideVRF: %s", aLevelName);
	if (!PHYSFS_exists(aLevelName))
		snprintf(aLevelName, sizeof(aLevelName), "%s", game.map);
}

void dismissLobbyNotifications(bool lobbyUnavailableToo)
{
	if (lobbyUnavailableToo)
		view::cancelOrDismissNotificationsWithTag("lobbyDisabled");
	view::cancelOrDismissNotificationIfTag([](const std::string &tag) { return tag.rfind("slotType", 0) == 0; });
}

void startMultiplayerGame()
{
	if (!NetPlay.isHost)
	{
		// The assertion's message is its information line.
		ASSERT(false, "Host only routine detected for client!");
		return;
	}
	cmdInterfaceOutputf("VXEVENT: startMultiplayerGame\n");
	debug(LOG_INFO, "startMultiplayerGame");
	dismissLobbyNotifications(true);
	decideVRF();
	bMultiPlayer = true;
	bMultiMessages = true;
	NETrecordPlayerConnectionEvent(4, 255);
	view::showLoadingScreen(true);
	if (!limiterDataLoaded())
	{
		debug(LOG_NET, "limiter was NOT activated, setting defaults");
		if (resLoad("vrf/limiter_data.vrf", 503))
			setLimiterDataLoaded(true);
		else
			debug(LOG_INFO, "Unable to load limiter_data.");
	}
	else
	{
		debug(LOG_NET, "limiter was activated");
	}
	resetDataHash();
	createLimitSet();
	// Offline too: nobody receives them, and the next network session starts without them.
	debug(LOG_NET, "sending our options to all clients");
	sendOptions();
	NEThaltJoining(true);
	ingame.startTime.reset();
	ingame.endTime.reset();
	ingame.dataIntegrityCheckDone = false;
	ingame.dataIntegrityOK.fill(false);
	const uint32_t seed = static_cast<uint32_t>(rand());
	SendFireUp(seed);
	printSearchPath();
	gameSRand(seed);
	debug(LOG_NET, "title mode STARTGAME is set--Starting Game!");
	view::switchToTitleMode(STARTGAME);
	sendRoomSystemMessage(_("Host is Starting Game"));
}

bool lobbyReadyToStart()
{
	bool ready = true;
	int participants = 0;
	for (const PLAYER &player : NetPlay.players)
	{
		if (!player.allocated)
		{
			participants += player.ai >= 0 ? 1 : 0;
			continue;
		}
		if (!player.ready || ingame.pingTimes[&player - NetPlay.players.data()] >= PING_UNKNOWN_MS)
		{
			ready = false;
			continue;
		}
		++participants;
	}
	if (!ready || participants < 2 || game.maxPlayers == 0)
		return false;
	// At least two sides.
	return soleTeamExcept(unsigned(-1)) == -1;
}

int getBoundedMinAutostartPlayerCount()
{
	const int wanted = autoStartPlayerCount();
	if (wanted <= 0)
		return -1;
	int slots = 0, computers = 0;
	for (unsigned i = 0; i < static_cast<unsigned>(MAX_PLAYERS) && i < NetPlay.players.size(); ++i)
	{
		const PLAYER &player = NetPlay.players[i];
		const bool inMap = player.position < static_cast<int>(game.maxPlayers);
		if ((player.allocated || player.ai == AI_OPEN) && inMap)
			++slots;
		if (!player.allocated && player.ai >= 0)
			++computers;
	}
	if (wanted > slots)
	{
		debug(LOG_WARNING,
		      "startplayers (%d) exceeds maxPlayerSlots (%d) - using the latter; (game.maxPlayers: %hhu, # ai players: "
		      "%d)",
		      wanted, slots, game.maxPlayers, computers);
		return slots;
	}
	return wanted;
}


bool lobbyStartLocked()
{
	if (!lobbyActive || !lobbyReadyToStart())
		return false;
	if (!NetPlay.isHost)
		return true;
	const int wanted = getBoundedMinAutostartPlayerCount();
	if (wanted < 1)
		return true;
	int allocated = 0;
	for (unsigned slot = 0; slot < static_cast<unsigned>(MAX_PLAYERS); ++slot)
		allocated += NetPlay.players[slot].allocated ? 1 : 0;
	return allocated >= wanted;
}

bool lobbyHostedLocally()
{
	return hostedLocally;
}

void setLobbyHostedLocally(bool hosted)
{
	hostedLocally = hosted;
}

void setDefaultLobbyMap()
{
	snprintf(game.map, sizeof(game.map), "%s", "Sk-Rush");
	game.maxPlayers = 4;
	game.hash = levGetMapNameHash(game.map);
}

void stopJoining(std::shared_ptr<VxTitleUI> next, LOBBY_ERROR_TYPES reason)
{
	setLobbyActive(false);
	view::reloadMPConfig();
	cancelVoteNotifications();
	dismissLobbyNotifications(false);
	debug(LOG_NET, "player %u (Host is %s) stopping.", selectedPlayer, NetPlay.isHost ? "true" : "false");
	// The menus shown next get a picture of their own: the lobby's map preview, with its start numbers, stayed
	// behind them.
	pie_ChooseBackdrop(0);
	screen_ClearMapPreviewPlayers();
	// The lobby is the host's own from the menu on, but it hosts only once hosting started (a skirmish too): leaving
	// one that never hosted leaves the lobby, where restarting it would keep the player in it.
	if (NetPlay.isHost && ingame.localJoiningInProgress)
	{
		debug(LOG_NET, "Host is quitting game...");
		// Offline nobody is there to be told, and a message left in the unsent queue would reach the players of
		// the next hosted game.
		if (NetPlay.bComms)
		{
			MessageWriter w = NETbeginEncodePlain(NETbroadcastQueue(), NET_HOST_DROPPED);
			NETend(w);
		}
		sendLeavingMsg();
		NETflush();
		NETclose();
		hostedLocally = false;
		ActivityManager::instance().hostLobbyQuit(reason);
		// The fresh lobby opens on the default map, which the settings' reload named.
		setDefaultLobbyMap();
		view::switchTitleUI(view::currentTitleUI());
		ingame.localJoiningInProgress = false;
		return;
	}
	if (ingame.localJoiningInProgress)
	{
		const bool wasClient = ingame.side == InGameSide::MULTIPLAYER_CLIENT;
		debug(LOG_NET, "Canceling game...");
		sendLeavingMsg();
		NETflush();
		NETclose();
		NET_clearDownloadingVXFiles();
		ingame.localOptionsReceived = false;
		ingame.hostConfigReceived = false;
		ingame.localJoiningInProgress = false;
		if (wasClient)
		{
			saveMultiOptionPrefValues(sPlayer, selectedPlayer);
			ingame.side = InGameSide::HOST_OR_SINGLEPLAYER;
			const bool hostModsMounted = !game.modHashes.empty();
			game.modHashes.clear();
			rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true);
			// The host's mods brought their own maps: the player's own list comes back without them.
			if (hostModsMounted)
			{
				rebuildMapListAfterModsChanged();
			}
		}
		ActivityManager::instance().joinedLobbyQuit(reason);
		if (wasClient && isHeadlessGameMode() && reason != ERROR_REDIRECT)
		{
			// Nobody can read the message or join another game: the process ends and says why.
			debug(LOG_INFO, "Left the host's lobby (reason %u); ending", unsigned(reason));
			vxQuit(1);
		}
		if (next)
			view::switchTitleUI(next);
		else
			view::switchToTitleMode(MULTIPLAYER);
		selectedPlayer = realSelectedPlayer = 0;
		return;
	}
	debug(LOG_NET, "We have stopped joining.");
	ActivityManager::instance().joinedLobbyQuit(reason);
	NETremRedirects();
	view::switchTitleUI(next);
	selectedPlayer = realSelectedPlayer = 0;
	for (PLAYER &player : NetPlay.players)
		emptySlotRecord(player);
	NetPlay.players.resize(MAX_CONNECTED_PLAYERS);
	for (auto &strings : NetPlay.scriptSetPlayerDataStrings)
		strings.clear();
}

void updateMapSettings(LEVEL_DATASET *mapData)
{
	ASSERT_OR_RETURN(, mapData != nullptr, "Invalid mapData?");
	snprintf(game.map, sizeof(game.map), "%s", mapData->name.c_str());
	game.hash = levGetFileHash(mapData);
	game.maxPlayers = static_cast<uint8_t>(mapData->players);
	game.isMapMod = mapData->realFileName != nullptr && CheckForMod(mapData->realFileName);
	game.isRandom =
	    CheckForRandom(mapData->realFileName, mapData->game >= 0 ? mapData->apDataFiles[mapData->game].c_str() : nullptr);
}
