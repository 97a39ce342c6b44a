// Game options from the host, the ready reset, kicks for invalid commands, loaded-player messages and the
// network core's join and drop hooks.
#include "src/multiplay/multioptions.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netnamechange.h"
#include "lib/netplay/netlogbudget.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/netplay/netstatus.h"
#include "lib/gamelib/gtime.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/netplay/vxfile.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/gamehold.h"
#include "src/multiplay/quickchat.h"
#include "src/data/levels.h"
#include "src/objects/baseobject.h"
#include "src/objects/gamemode.h"
#include "src/multiplay/challengesettings.h"
#include "src/data/modding.h"
#include "src/control/launchstate.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/kick.h"
#include "src/multiplay/limits.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/mapfiles.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/optionprefs.h"
#include "src/multiplay/replayoptions.h"
#include "src/multiplay/slotmoves.h"
#include "src/multiplay/textmessage.h"
#include "src/objects/viewnotify.h"
#include "src/multiplay/cmdinterface.h"
#include "src/control/viewhooks.h"
#include "src/script/scriptevents.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace
{
constexpr uint32_t kMaxLimits = 4096;
// Mods a game may ask its players to load; each missing one is downloaded from the host.
constexpr uint32_t kMaxGameMods = 64;

void encodeOptions(NETQUEUE queue)
{
	game.modHashes = getModHashList();
	nlohmann::json settings = gameToJson(game);
	settings.erase("modHashes");
	MessageWriter w = NETbeginEncodePlain(queue, NET_OPTIONS);
	NETstring(w, settings.dump(), 65535);
	uint32_t mods = static_cast<uint32_t>(game.modHashes.size());
	NETuint32_t(w, mods);
	for (Sha256 &hash : game.modHashes)
		NETcodeFixedBytes(w, hash.bytes.data(), hash.bytes.size());
	uint32_t limits = static_cast<uint32_t>(ingame.structureLimits.size());
	NETuint32_t(w, limits);
	for (StructureLimitEntry &entry : ingame.structureLimits)
	{
		NETuint32_t(w, entry.id);
		NETuint32_t(w, entry.limit);
	}
	NETuint32_t(w, ingame.flags);
	NETend(w);
}
} // namespace

void sendOptions()
{
	if (!NetPlay.isHost)
	{
		debug(LOG_INFO, "Host only routine detected for client!");
		ASSERT(false, "false");
		return;
	}
	// The flags go out with the options: recompute them so that the players never get stale ones.
	updateLimitFlags();
	encodeOptions(NETbroadcastQueue());
}

void sendOptionsTo(uint32_t player)
{
	if (NetPlay.isHost && player < MAX_CONNECTED_PLAYERS)
		encodeOptions(NETnetQueue(player));
}

bool recvOptions(NETQUEUE queue)
{
	std::string settingsText;
	uint32_t mods = 0, limits = 0, flags = 0;
	std::vector<Sha256> modHashes;
	std::vector<StructureLimitEntry> structureLimits;
	MessageReader r = NETbeginDecodePlain(queue, NET_OPTIONS);
	NETstring(r, settingsText, 65535);
	NETuint32_t(r, mods);
	for (uint32_t i = 0; i < mods && i < kMaxGameMods; ++i)
	{
		Sha256 hash;
		NETcodeFixedBytes(r, hash.bytes.data(), hash.bytes.size());
		modHashes.push_back(hash);
	}
	NETuint32_t(r, limits);
	for (uint32_t i = 0; i < limits && i < kMaxLimits; ++i)
	{
		StructureLimitEntry entry;
		NETuint32_t(r, entry.id);
		NETuint32_t(r, entry.limit);
		structureLimits.push_back(entry);
	}
	NETuint32_t(r, flags);
	if (!NETendDecode(r) || mods > kMaxGameMods || limits > kMaxLimits)
	{
		debug(LOG_ERROR, "NET_OPTIONS cut short or too large");
		return false;
	}
	MULTIPLAYERGAME received;
	try
	{
		nlohmann::json settings = nlohmann::json::parse(settingsText);
		settings["modHashes"] = nlohmann::json::array();
		received = gameFromJson(settings);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "NET_OPTIONS settings cannot be read: %s", e.what());
		return false;
	}
	MULTIPLAYERINGAME check;
	check.flags = flags;
	if (!gameInRange(received, check))
		return false;
	received.modHashes = modHashes;
	received.structureLimits = game.structureLimits;
	game = received;
	ingame.structureLimits = structureLimits;
	ingame.flags = flags;
	// A client plays with the host's mods, mounted from "mods/downloads" when the game's search path is built; those
	// it does not have yet are asked of the host.
	for (const Sha256 &hash : modHashes)
	{
		const std::string path = "mods/downloads/" + hash.toString();
		if (!hash.isZero() && !PHYSFS_exists(path.c_str()))
		{
			debug(LOG_INFO, "Mod %s is missing: asking the host for it", hash.toString().c_str());
			NETrequestFile(hash, path);
		}
	}
	// A map this client does not have is asked of the host; its package arrives by file transfer.
	requestMissingMap();
	return true;
}

bool keepReadyStatusOnLobbyChange()
{
	if (game.blindMode == BLIND_LOBBY_SIMPLE_LOBBY || game.blindMode == BLIND_GAME_SIMPLE_LOBBY)
		return true;
	return false;
}

void clearAllReadyStatus(bool sendOptionsFirst, bool keep)
{
	if (sendOptionsFirst && NetPlay.isHost)
		sendOptions();
	netPlayersUpdated = true;
	if (!NetPlay.isHost || keep)
		return;
	cmdInterfaceOutputf("VXEVENT: readyStatus=RESET\n");
	const bool automaticHost = getHostLaunch() == HostLaunch::Autohost;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS && slot < NetPlay.players.size(); ++slot)
	{
		if (!NetPlay.players[slot].allocated || !ingame.joiningInProgress[slot])
			continue;
		if (automaticHost && slot == selectedPlayer)
			continue;
		setReadyStatus(slot, false);
	}
	cmdInterfaceOutputRoomStatusJSON(true);
}

void kickForInvalidCommand(const char *text, uint32_t player, uint32_t sender)
{
	char line[256];
	snprintf(line, sizeof(line), "!!>Msg: %s, Actual: %d, Bad: %d", text, static_cast<int>(sender),
	         static_cast<int>(player));
	NETlogEntry(line, 0x10000000, sender);
	if (!NetPlay.isHost || sender >= MAX_CONNECTED_PLAYERS || !NetPlay.players[sender].allocated)
		return;
	char reason[256];
	snprintf(reason, sizeof(reason), _("Auto kicking player %s, invalid command received."),
	         getPlayerName(sender, true));
	debug(LOG_INFO, "%s", reason);
	kickPlayer(sender, reason, ERROR_CHEAT, false);
}

void sendPlayerResponding()
{
	if (NetPlay.bComms)
	{
		MessageWriter w = NETbeginEncodePlain(NETbroadcastQueue(), NET_PLAYERRESPONDING);
		uint32_t player = selectedPlayer;
		NETuint32_t(w, player);
		NETend(w);
	}
	if (selectedPlayer < MAX_CONNECTED_PLAYERS)
		ingame.joiningInProgress[selectedPlayer] = false;
}

void recvPlayerResponding(NETQUEUE queue)
{
	uint32_t player = MAX_CONNECTED_PLAYERS;
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYERRESPONDING);
	NETuint32_t(r, player);
	NETendDecode(r);
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		if (NETnoteRefusedMessage(queue.index))
			debug(LOG_ERROR, "Bad NET_PLAYERRESPONDING received, ID is %d", static_cast<int>(player));
		return;
	}
	if (queue.index == whosResponsible(player) || queue.index == NetPlay.hostPlayer)
	{
		// The controller hears of a player who finished joining once, not of a repeated message.
		const bool wasJoining = ingame.joiningInProgress[player];
		ingame.joiningInProgress[player] = false;
		ingame.dataIntegrityOK[player] = false;
		if (wasJoining && NetPlay.isHost && cmdInterfaceIsActive())
		{
			const CmdPlayerFields f = cmdInterfacePlayerFields(player);
			cmdInterfaceOutputf("VXEVENT: playerResponding: %u %s %s %s %s %s\n", player, f.pk.c_str(), f.hash.c_str(),
			                    f.verified.c_str(), f.name.c_str(), f.ip.c_str());
			cmdInterfaceOutputRoomStatusJSON(false);
		}
	}
	else
	{
		kickForInvalidCommand("NET_PLAYERRESPONDING given incorrect params.", player, queue.index);
	}
}

namespace
{
// Whether players were expected to check ready before the slot now being dropped was emptied.
bool readyCheckBeforeDrop = false;
bool seatedBeforeDrop = false;
} // namespace

void installMultiplayerNetHooks()
{
	NetCoreHooks hooks;
	hooks.playerJoined = [](uint32_t player, const EcKey &identity)
	{
		setVerifiedJoinIdentity(player, identity);
		if (NetPlay.players[player].isAdmin)
			NETBroadcastSinglePlayerInfo(player);
		if (cmdInterfaceIsActive())
		{
			const CmdPlayerFields f = cmdInterfacePlayerFields(player);
			// The identity is set, and the join handshake has proved it: the controller hears both in turn.
			if (identity.empty())
			{
				cmdInterfaceOutputf("VXEVENT: player identity EMPTY: %u\n", player);
			}
			else
			{
				cmdInterfaceOutputf("VXEVENT: player identity UNVERIFIED: %u %s %s %s %s\n", player,
				                    base64Encode(identity.toBytes(EcKey::Public)).c_str(),
				                    identity.publicHashString().c_str(), f.name.c_str(), f.ip.c_str());
				const EcKey &shown = multiStatsOf(player).identity;
				cmdInterfaceOutputf("VXEVENT: player identity VERIFIED: %u %s %s %s\n", player,
				                    shown.empty() ? "" : base64Encode(shown.toBytes(EcKey::Public)).c_str(),
				                    shown.empty() ? "" : shown.publicHashString().c_str(), f.ip.c_str());
			}
			cmdInterfaceOutputf("VXEVENT: player join: %u %s %s %s %s\n", player, f.pk.c_str(), f.hash.c_str(),
			                    f.ip.c_str(), f.name.c_str());
		}
		// The slot's chat flood history was its last occupant's.
		playerSpamMuteReset(player);
		// A newcomer is loading until its NET_PLAYERRESPONDING; it learns the options at once.
		const bool previous = playersShouldCheckReadyNow();
		ingame.joiningInProgress[player] = true;
		ingame.joinTimes[player] = std::chrono::steady_clock::now();
		ingame.pingTimes[player] = PING_UNKNOWN_MS;
		ingame.hostChatPermissions[player] = NETgetHostingChatDefault();
		// The mute was set against the slot's last occupant, not the newcomer.
		ingame.localChatMute[player] = 0;
		netPlayersUpdated = true;
		sendOptionsTo(player);
		sendAllMultiStatsTo(player);
		sendHostConfig();
		handlePossiblePlayersShouldCheckReadyChange(previous);
		cmdInterfaceOutputRoomStatusJSON(false);
	};
	hooks.playerDropping = [](uint32_t player)
	{
		readyCheckBeforeDrop = playersShouldCheckReadyNow();
		seatedBeforeDrop = player < NetPlay.players.size() && NetPlay.players[player].allocated;
	};
	hooks.playerDropped = [](uint32_t player)
	{
		if (player >= MAX_CONNECTED_PLAYERS)
			return;
		ingame.joiningInProgress[player] = false;
		if (getMainGameStatus() == GS_NORMAL)
		{
			if (!((seatedBeforeDrop || gameTimeSlotIsLeaving(player)) && leaveInStep(player)))
				MultiPlayerLeave(player);
		}
		else
		{
			// The clients hear NET_PLAYER_DROPPED and clear the slot; the host, which sent it, clears it here
			// alike. A slot that kept its name (or anything else the game's checksum covers) on one machine only
			// would part the game from its first tick.
			clearAllReadyStatus(false, keepReadyStatusOnLobbyChange());
			releaseDroppedSlot(player);
			// The seat it leaves may be the room's only open one: the room then stops expecting ready.
			if (NetPlay.isHost)
				handlePossiblePlayersShouldCheckReadyChange(readyCheckBeforeDrop);
		}
		netPlayersUpdated = true;
		// The controller sees the room without the player once this frame's changes are done.
		cmdInterfaceOutputRoomStatusJSON(true);
	};
	hooks.playersInitialised = []
	{
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			playerSpamMuteReset(slot);
	};
	addSlotMoveHooks(hooks);
	hooks.messageRelayed = reportRelayedChatMessage;
	hooks.eventLine = [](const std::string &line) { cmdInterfaceOutputStr(line); };
	// In the lobby the chat box shows console lines as notices; in a game the console itself.
	hooks.playerNotice = [](const std::string &text)
	{ view::consoleMessage(text, CONSOLE_JUSTIFY_LEFT, CONSOLE_NOTICE); };
	NETsetCoreHooks(std::move(hooks));
	// Names are part of a running game's state: one taken as each machine hears of it would part their games, and
	// only the lobby offers a rename.
	NETsetPlayerNameChangeRule([](uint32_t) { return !currentLockedOptions().name && GetGameMode() != GS_NORMAL; });
}

void sendLeavingMsg()
{
	if (!NetPlay.bComms || selectedPlayer >= MAX_CONNECTED_PLAYERS)
		return;
	MessageWriter w = NETbeginEncodePlain(NETbroadcastQueue(), NET_PLAYER_LEAVING);
	uint32_t player = selectedPlayer;
	NETuint32_t(w, player);
	NETend(w);
}

void recvPlayerLeft(NETQUEUE queue)
{
	uint32_t player = MAX_CONNECTED_PLAYERS;
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYER_LEAVING);
	NETuint32_t(r, player);
	if (!NETendDecode(r) || player >= MAX_CONNECTED_PLAYERS)
		return;
	if (player != queue.index && queue.index != NetPlay.hostPlayer)
	{
		kickForInvalidCommand("NET_PLAYER_LEAVING given incorrect params.", player, queue.index);
		return;
	}
	debug(LOG_INFO, "Player %u (%s) has left", player, getPlayerName(player, false));
	if (cmdInterfaceIsActive())
	{
		const CmdPlayerFields f = cmdInterfacePlayerFields(player);
		cmdInterfaceOutputf("VXEVENT: playerLeft: %u %u %s %s %s %s %s\n", player, gameTime, f.pk.c_str(),
		                    f.hash.c_str(), f.verified.c_str(), f.name.c_str(), f.ip.c_str());
	}
	if (!(NetPlay.players[player].allocated && leaveInStep(player)))
		MultiPlayerLeave(player);
	// The host closes the connection; the others hear NET_PLAYER_DROPPED from it.
	if (NetPlay.isHost && player != NetPlay.hostPlayer)
		NETplayerDropped(player);
	cmdInterfaceOutputRoomStatusJSON(false);
}

bool leaveInStep(uint32_t player)
{
	if (getMainGameStatus() != GS_NORMAL || player >= MAX_CONNECTED_PLAYERS || player == selectedPlayer)
		return false;
	// It no longer holds the start; its seat (which the game's checksum covers) stays until its tick, on the host too,
	// whose network core has let it go already.
	ingame.joiningInProgress[player] = false;
	NetPlay.players[player].allocated = true;
	gameTimeSlotLeaving(player);
	netPlayersUpdated = true;
	return true;
}

void finishLeavesInStep()
{
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		if (gameTimeTakeGoneSlot(slot))
		{
			MultiPlayerLeave(slot);
			NetPlay.players[slot].allocated = false;
		}
	}
}

void releaseDroppedSlot(uint32_t player)
{
	MultiPlayerLeave(player);
	NET_InitPlayer(player, false, false, false);
	clearSlotChatState(player);
	resetMultiOptionPrefValues(player);
	// The statistics and identity the slot showed were the leaver's: whoever takes it next has none until he
	// announces his own (a ready request without one is refused, a command naming the leaver's identity hits nobody).
	if (player < MAX_CONNECTED_PLAYERS)
		setMultiStats(player, PLAYERSTATS(), true);
}

void clearSlotChatState(uint32_t player)
{
	if (player >= MAX_CONNECTED_PLAYERS)
		return;
	ingame.hostChatPermissions[player] = false;
	ingame.localChatMute[player] = 0;
}

void MultiPlayerLeave(uint32_t player)
{
	if (player >= MAX_CONNECTED_PLAYERS)
		return;
	if (PLAYER &p = NetPlay.players[player]; p.vxFiles)
		p.vxFiles->clear();
	ingame.joiningInProgress[player] = false;
	multiClearHostRequestMoveToPlayer(player);
	// Chat lines keep showing the player who left, not whoever takes the slot next.
	NETrenewPlayerReference(player);
	// During a game everybody is told, once, whether the player said goodbye or the connection was lost; the
	// scripts hear it too, so that the rules and computer players can react.
	if (getMainGameStatus() == GS_NORMAL && !ingame.playerLeftGameTime[player])
	{
		ingame.playerLeftGameTime[player] = gameTime;
		char text[256];
		snprintf(text, sizeof(text), _("%s has left the game"), getPlayerName(player, true));
		notifyConsoleLine(text, CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
		triggerEventPlayerLeft(int(player));
	}
	if (player != selectedPlayer)
		NetPlay.players[player].allocated = false;
	netPlayersUpdated = true;
}

bool isPlayerMuted(uint32_t sender)
{
	if (sender >= MAX_CONNECTED_PLAYERS)
	{
		ASSERT(false, "Invalid sender: %u", sender);
		return false;
	}
	return ingame.localChatMute[sender] != 0 || !ingame.hostChatPermissions[sender];
}

void setPlayerMuted(uint32_t player, bool muted)
{
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		ASSERT(false, "Invalid playerIdx: %u", player);
		return;
	}
	ingame.localChatMute[player] = muted ? 1 : 0;
}

bool isHostOrAdmin()
{
	return NetPlay.isHost || (selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isAdmin);
}

bool updateLockedOptionsOnHost(const LockedOptions &newLocks)
{
	if (!NetPlay.isHost)
	{
		ASSERT(false, "Host only routine detected for client!");
		return false;
	}
	if (newLocks == currentLockedOptions())
		return false;
	currentLockedOptions() = newLocks;
	sendHostConfig();
	return true;
}

bool updateLockedOptionsFromHost(const LockedOptions &received)
{
	ASSERT_OR_RETURN(false, !NetPlay.isHost, "Should not be called for the host");
	if (received == currentLockedOptions())
		return false;
	currentLockedOptions() = received;
	return true;
}

void sendHostConfig()
{
	if (!NetPlay.isHost)
		return;
	const LockedOptions &l = currentLockedOptions();
	const bool locks[12] = {l.scavengers, l.alliances, l.teams, l.power, l.difficulty, l.ai,
	                        l.position, l.bases, l.spectators, l.name, l.readybeforefull, l.cheats};
	MessageWriter w = NETbeginEncodePlain(NETbroadcastQueue(), NET_HOST_CONFIG);
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		uint8_t permission = ingame.hostChatPermissions[slot] ? 1 : 0;
		NETuint8_t(w, permission);
	}
	for (bool lock : locks)
	{
		uint8_t value = lock ? 1 : 0;
		NETuint8_t(w, value);
	}
	NETend(w);
}

bool recvHostConfig(NETQUEUE queue)
{
	uint8_t permissions[MAX_CONNECTED_PLAYERS] = {};
	uint8_t locks[12] = {};
	MessageReader r = NETbeginDecodePlain(queue, NET_HOST_CONFIG);
	for (uint8_t &permission : permissions)
		NETuint8_t(r, permission);
	for (uint8_t &lock : locks)
		NETuint8_t(r, lock);
	if (!NETendDecode(r))
		return false;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		ingame.hostChatPermissions[slot] = permissions[slot] != 0;
	ingame.hostConfigReceived = true;
	LockedOptions l;
	bool *fields[12] = {&l.scavengers, &l.alliances, &l.teams, &l.power, &l.difficulty, &l.ai,
	                    &l.position, &l.bases, &l.spectators, &l.name, &l.readybeforefull, &l.cheats};
	for (size_t i = 0; i < 12; ++i)
		*fields[i] = locks[i] != 0;
	if (!NetPlay.isHost)
		updateLockedOptionsFromHost(l);
	// The name lock and the free-chat permission decide whether the local player may rename.
	if (auto lobby = view::currentLobby(); lobby && view::lobbyIsCurrentScreen(*lobby))
		view::updatePlayerNameBox(*lobby);
	return true;
}

namespace
{
using KickTimers = std::array<std::optional<std::chrono::steady_clock::time_point>, MAX_CONNECTED_PLAYERS>;

// The host's automatic kick of another human, told why; the event line names the kind of kick.
void autoKick(uint32_t slot, const char *kind, const char *text, LOBBY_ERROR_TYPES type)
{
	{
		NetLogEvent event;
		debug(LOG_INFO, "Automatic %s of player %u: %s", kind, slot, text);
	}
	if (cmdInterfaceIsActive())
		cmdInterfaceOutputf("VXEVENT: %s: %u %s %s\n", kind, slot, NetPlay.players[slot].IPtextAddress.c_str(),
		                    cmdInterfacePlayerFields(slot).pk.c_str());
	kickPlayer(slot, text, type, false);
}

// The host's automatic kick of every other human for whom `failing` has held for `limit` seconds without a break;
// the event line names the kind of kick.
template <typename Failing>
void autoKickAfter(KickTimers &since, std::chrono::steady_clock::time_point now, int limit, const char *kind,
                   const char *reason, LOBBY_ERROR_TYPES type, Failing failing)
{
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		if (!isHumanPlayer(slot) || slot == NetPlay.hostPlayer || !failing(slot))
		{
			since[slot].reset();
			continue;
		}
		if (!since[slot])
			since[slot] = now;
		if (now - *since[slot] < std::chrono::seconds(limit))
			continue;
		since[slot].reset();
		char text[128];
		snprintf(text, sizeof(text), reason, getPlayerName(slot, true), limit);
		autoKick(slot, kind, text, type);
	}
}
} // namespace

void autoLagKickRoutine(std::chrono::steady_clock::time_point now)
{
	static KickTimers lagSince;
	const int limit = vex_getHostAutoLagKickSeconds();
	if (!NetPlay.isHost || !NetPlay.bComms || limit <= 0)
		return;
	autoKickAfter(lagSince, now, limit, "lag-kick", "Player %s did not answer for %d seconds.", ERROR_CONNECTION,
	              [](uint32_t slot) { return ingame.pingTimes[slot] >= PING_UNKNOWN_MS; });
}

void autoDesyncKickRoutine(std::chrono::steady_clock::time_point now)
{
	static KickTimers desyncSince;
	const int limit = vex_getHostAutoDesyncKickSeconds();
	if (!NetPlay.isHost || !NetPlay.bComms || limit <= 0)
	{
		desyncSince.fill(std::nullopt);
		return;
	}
	// A desynchronised player keeps failing the check with every game-time message, so the status stays set.
	const auto desynced = [](uint32_t slot) { return NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_DESYNC, slot); };
	// When two or more players all differ from the host, it is the host that is out of step: kicking them would
	// leave the host playing on alone in a game nobody else has, so nobody is kicked.
	uint32_t clients = 0, outOfStep = 0;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		// Spectators' checksums are not compared.
		if (isHumanPlayer(slot) && slot != NetPlay.hostPlayer && !NetPlay.players[slot].isSpectator)
		{
			++clients;
			outOfStep += desynced(slot) ? 1 : 0;
		}
	}
	static bool hostAloneReported = false;
	if (clients >= 2 && outOfStep == clients)
	{
		if (!hostAloneReported)
		{
			debug(LOG_ERROR, "The host is out of sync with every other player; nobody is kicked");
			hostAloneReported = true;
		}
		desyncSince.fill(std::nullopt);
		return;
	}
	hostAloneReported = false;
	autoKickAfter(desyncSince, now, limit, "desync-kick",
	              _("Player %s has been out of sync with the host for %d seconds."), ERROR_CONNECTION, desynced);
}

int silentPlayerLimitSeconds(bool loading)
{
	const int lagKick = vex_getHostAutoLagKickSeconds();
	const int limit = lagKick > 0 ? lagKick : SILENT_PLAYER_LIMIT_WITHOUT_LAG_KICK;
	return loading ? std::max(limit, SILENT_LOADING_PLAYER_LIMIT_SECONDS) : limit;
}

void autoSilentPlayerKickRoutine(std::chrono::steady_clock::time_point now)
{
	using Clock = std::chrono::steady_clock;
	// What each player has held the game: the start counts from when it began waiting for the player's loading; a
	// running game counts the time its due tick waits on the player's own progress, as VxGameHold weighs it. Bytes
	// that arrive are no progress: only a whole message that advances the player's game time, or the end of its
	// loading, moves the game on.
	struct Hold
	{
		std::optional<Clock::time_point> loadingSince;
		Clock::duration held{};
		VxGameHold inGame;
	};
	static std::array<Hold, MAX_CONNECTED_PLAYERS> holds;
	static std::optional<Clock::time_point> lastRun;
	static uint32_t lastGameTime = 0;
	if (!NetPlay.isHost || !NetPlay.bComms)
	{
		holds.fill(Hold());
		lastRun.reset();
		return;
	}
	const uint32_t ticksRun = lastRun && gameTime > lastGameTime ? (gameTime - lastGameTime) / GAME_TICKS_PER_UPDATE : 0;
	lastGameTime = gameTime;
	// A host that was itself held up (a long frame) does not count that time against anybody.
	const Clock::duration step =
	    lastRun ? std::clamp<Clock::duration>(now - *lastRun, Clock::duration::zero(), std::chrono::seconds(1))
	            : Clock::duration::zero();
	lastRun = now;
	const bool starting = allPlayersLoading || !ingame.timeEveryoneIsInGame;
	std::optional<uint32_t> heldLongest;
	Clock::duration longest{};
	int heldLongestLimit = 0;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		Hold &hold = holds[slot];
		if (!NETpeerConnected(slot) || !isHumanPlayer(slot) || slot == NetPlay.hostPlayer)
		{
			hold = Hold();
			continue;
		}
		int limit = 0;
		if (starting)
		{
			if (!ingame.joiningInProgress[slot])
			{
				hold = Hold();
				continue;
			}
			if (!hold.loadingSince)
				hold.loadingSince = now;
			hold.held = now - *hold.loadingSince;
			limit = silentPlayerLimitSeconds(true);
		}
		else
		{
			if (hold.loadingSince)
				hold = Hold(); // what it held the start is not held against it in the game
			limit = silentPlayerLimitSeconds(false);
			hold.inGame.update(now, gameTimeWaitsOnSlot(slot) ? step : Clock::duration::zero(), ticksRun,
			                   std::chrono::seconds(limit));
			hold.held = hold.inGame.held();
		}
		if (hold.held < std::chrono::seconds(limit) || (heldLongest && hold.held <= longest))
			continue;
		heldLongest = slot;
		longest = hold.held;
		heldLongestLimit = limit;
	}
	if (!heldLongest)
		return;
	const uint32_t slot = *heldLongest;
	holds[slot] = Hold();
	char text[128];
	snprintf(text, sizeof(text), _("Player %s held up the game for %d seconds."), getPlayerName(slot, true),
	         heldLongestLimit);
	autoKick(slot, "lag-kick", text, ERROR_CONNECTION);
}

void autoLobbyNotReadyKickRoutine(std::chrono::steady_clock::time_point)
{
	// The seconds left at which a player who is still not ready is warned (the last warning is the one the rest of
	// the room is shown too); a player first seen with less time left is warned at once.
	constexpr int64_t warnings[] = {10, 5};
	static std::array<std::optional<int64_t>, MAX_PLAYERS> warnedAt;
	const int limit = vex_getHostAutoNotReadyKickSeconds();
	if (!NetPlay.isHost || !NetPlay.bComms || limit <= 0)
	{
		warnedAt.fill(std::nullopt);
		return;
	}
	using namespace VxQuickChatDataContexts;
	const auto notice = [](INTERNAL_LOCALIZED_LOBBY_NOTICE::Context context, uint32_t slot, int64_t value) {
		sendQuickChat(VxQuickChatMessage::INTERNAL_LOCALIZED_LOBBY_NOTICE, realSelectedPlayer,
		              VxQuickChatTargeting::targetAll(),
		              INTERNAL_LOCALIZED_LOBBY_NOTICE::constructMessageData(context, slot, static_cast<uint32_t>(value)));
	};
	for (uint32_t slot = 0; slot < MAX_PLAYERS; ++slot)
	{
		if (!isHumanPlayer(slot) || slot == NetPlay.hostPlayer || NetPlay.players[slot].isSpectator)
		{
			warnedAt[slot].reset();
			continue;
		}
		const int64_t left = limit - getPlayerNotReadySeconds(slot);
		if (left > warnings[0])
		{
			warnedAt[slot].reset();
			continue;
		}
		if (left > 0)
		{
			const bool due = !warnedAt[slot] || (left < *warnedAt[slot] &&
			                                     std::find(std::begin(warnings), std::end(warnings), left) != std::end(warnings));
			if (due)
			{
				warnedAt[slot] = left;
				notice(INTERNAL_LOCALIZED_LOBBY_NOTICE::Context::NotReadyKickWarning, slot, left);
			}
			continue;
		}
		warnedAt[slot].reset();
		notice(INTERNAL_LOCALIZED_LOBBY_NOTICE::Context::NotReadyKicked, slot, 0);
		if (cmdInterfaceIsActive())
			cmdInterfaceOutputf("VXEVENT: notready-kick: %u %s %s\n", slot,
			                    NetPlay.players[slot].IPtextAddress.c_str(), cmdInterfacePlayerFields(slot).pk.c_str());
		kickPlayer(slot, _("Not ready for too long."), ERROR_KICKED, false);
	}
}
