// The room status line of the host command interface and the fields that event and chat lines share.
#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/optionprefs.h"
#include "src/multiplay/playerteam.h"
#include "src/multiplay/textmessage.h"
#include "src/objects/baseobject.h"
#include "src/objects/gamemode.h"

#include <nlohmann/json.hpp>

#include <ctime>

namespace
{
// Turns the state of the game room into text for the command interface: a JSON snapshot of the
// room, and the identity fields that event and chat lines carry. The snapshot starts with general
// data; on the host it also gets one entry for each slot that slotEntry does not drop. A deferred
// request only sets roomStatusPending, and the next frame update prints a single line for however
// many requests came in. An immediate print clears the flag too, as it already covers them. Names
// go out in base64 on the space-separated lines, but as plain text in the JSON.
bool roomStatusPending = false;

// The base64 alphabet has no space, so a name or chat text of several words stays one field on a
// space-separated line.
std::string base64Of(const std::string &text)
{
	return base64Encode(std::vector<uint8_t>(text.begin(), text.end()));
}

// Uses the steady clock, so a change of the system time does not disturb the result. Fractions are
// cut: 2.9 seconds give 2.
int64_t secondsSince(std::chrono::steady_clock::time_point t)
{
	return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t).count();
}

void appendPlayerDetails(nlohmann::ordered_json &entry, uint32_t slot, bool inLobby)
{
	const PLAYER &p = NetPlay.players[slot];
	entry["name"] = p.name;
	if (inLobby)
	{
		entry["ready"] = p.ready ? 1 : 0;
		if (NetPlay.isHost)
		{
			// A time that was not recorded leaves its key out instead of writing 0, so a reader
			// must expect the key to be absent.
			if (ingame.joinTimes[slot])
				entry["joinedfor"] = secondsSince(*ingame.joinTimes[slot]);
			if (p.ready && ingame.lastReadyTimes[slot])
				entry["readyfor"] = secondsSince(*ingame.lastReadyTimes[slot]);
			entry["notreadyfor"] = getPlayerNotReadySeconds(slot);
		}
	}
	else if (p.allocated)
	{
		std::string status = ingame.joiningInProgress[slot] ? "loading" : "active";
		// A pending leave overrides both "loading" and "active".
		if (ingame.pendingLeave[slot])
			status = "pendingleave";
		entry["status"] = status;
	}
	else
	{
		// Reached in a running game for a player slot that slotEntry let through although nobody
		// holds it any more.
		entry["status"] = "left";
		if (ingame.playerLeftGameTime[slot])
			entry["playerLeftGameTime"] = *ingame.playerLeftGameTime[slot];
	}
	// With blind mode on, the key comes from the verified join identity instead of the player's
	// stats. Either may be empty, which gives an empty "pk".
	const EcKey key = game.blindMode != BLIND_MODE_NONE ? getVerifiedJoinIdentity(slot) : multiStatsOf(slot).identity;
	entry["pk"] = key.empty() ? std::string() : base64Encode(key.toBytes(EcKey::Public));
	entry["ip"] = p.IPtextAddress;
	// The cast makes both branches signed, so the -1 for an unknown ping cannot turn into a huge
	// unsigned number.
	entry["ping"] = ingame.pingTimes[slot] == PING_UNKNOWN_MS ? -1 : static_cast<int64_t>(ingame.pingTimes[slot]);
	entry["admin"] = slot == NetPlay.hostPlayer || p.isAdmin ? 1 : 0;
	if (slot == NetPlay.hostPlayer)
		entry["host"] = 1;
	if (inLobby)
		entry["prefs"] = getMultiOptionPrefValuesJSON(slot);
}

// One slot's entry, or nothing when the slot is left out.
std::optional<nlohmann::ordered_json> slotEntry(uint32_t slot, bool inLobby, bool withTeamKeys)
{
	const PLAYER &p = NetPlay.players[slot];
	nlohmann::ordered_json entry = nlohmann::ordered_json::object();
	// withTeamKeys is true for the "players" list and false for "specs"; it also decides below
	// which slots are dropped.
	if (withTeamKeys)
	{
		entry["pos"] = p.position;
		entry["team"] = mapPlayerIndexForBlindGame(static_cast<int>(slot));
		entry["col"] = p.colour;
		entry["fact"] = p.faction;
	}
	if (p.ai == AI_CLOSED)
	{
		if (!withTeamKeys)
			return std::nullopt;
		entry["type"] = "closed";
		return entry;
	}
	// Every AI value other than open and closed is a bot; spectator slots only tell who sits in them.
	if (p.ai >= 0 && withTeamKeys)
	{
		entry["type"] = "bot";
		entry["name"] = getAIName(static_cast<int>(slot));
		entry["difficulty"] = static_cast<int>(p.difficulty);
		return entry;
	}
	// In the lobby an unallocated slot that gets here is "open". In a running game it is dropped,
	// except for a player slot with HUMAN difficulty, which goes on to be listed as "left".
	if (!p.allocated && (inLobby || p.difficulty != AIDifficulty::HUMAN || !withTeamKeys))
	{
		if (!inLobby)
			return std::nullopt;
		entry["type"] = "open";
		return entry;
	}
	entry["type"] = p.isSpectator ? "spec" : "player";
	appendPlayerDetails(entry, slot, inLobby);
	return entry;
}

// The fields of a slot; its identity texts only when asked for.
CmdPlayerFields playerFields(uint32_t player, bool withIdentity)
{
	CmdPlayerFields f;
	// Out-of-range numbers get the default fields, before any table is indexed with them.
	if (player >= MAX_CONNECTED_PLAYERS)
		return f;
	// Without withIdentity the key stays empty, which saves the lookup and leaves pk and hash at
	// their defaults.
	const EcKey key = withIdentity ? playerRealIdentity(player) : EcKey();
	if (!key.empty())
	{
		f.pk = base64Encode(key.toBytes(EcKey::Public));
		f.hash = key.publicHashString();
	}
	f.verified = ingame.verifiedIdentity[player] ? "V" : "?";
	f.name = base64Of(getPlayerName(player, false));
	f.ip = NetPlay.players[player].IPtextAddress;
	return f;
}
} // namespace

CmdPlayerFields cmdInterfacePlayerFields(uint32_t player)
{
	return playerFields(player, true);
}

void cmdInterfaceOutputHostChatPermissions(uint32_t player, bool allowed)
{
	if (!cmdInterfaceIsActive())
		return;
	const CmdPlayerFields f = playerFields(player, true);
	cmdInterfaceOutputf("VXEVENT: hostChatPermissions=%s: %u %u %s %s %s %s %s\n", allowed ? "Y" : "N", player, gameTime,
	                    f.pk.c_str(), f.hash.c_str(), f.verified.c_str(), f.name.c_str(), f.ip.c_str());
}

std::string cmdInterfaceRoomStatusJSON()
{
	const bool inLobby = getMainGameStatus() != 1;
	nlohmann::ordered_json root = nlohmann::ordered_json::object();
	root["ver"] = 1;
	nlohmann::ordered_json data = nlohmann::ordered_json::object();
	// endTime is tested first, so a finished game reads "ended" even if timeEveryoneIsInGame is
	// set.
	if (inLobby)
		data["state"] = "lobby";
	else
		data["state"] = ingame.endTime ? "ended" : ingame.timeEveryoneIsInGame ? "started" : "starting";
	if (NetPlay.isHost)
	{
		const std::string lobbyId = NETgetLobbyGameId();
		if (!lobbyId.empty())
			data["lobbyid"] = lobbyId;
	}
	data["map"] = game.map;
	data["blind"] = static_cast<int>(game.blindMode);
	data["unixtime"] = static_cast<int64_t>(std::time(nullptr));
	root["data"] = data;
	// A client's snapshot ends with "data"; both slot lists are written by the host alone.
	if (NetPlay.isHost)
	{
		nlohmann::ordered_json players = nlohmann::ordered_json::array();
		// Both bounds are needed: game.maxPlayers is a game setting, while the size of the table
		// is what keeps the index valid.
		for (uint32_t slot = 0; slot < game.maxPlayers && slot < NetPlay.players.size(); ++slot)
		{
			if (auto entry = slotEntry(slot, inLobby, true))
				players.push_back(*entry);
		}
		root["players"] = players;
		nlohmann::ordered_json specs = nlohmann::ordered_json::array();
		for (uint32_t slot = 13; slot < MAX_CONNECTED_PLAYERS && slot < NetPlay.players.size(); ++slot)
		{
			if (auto entry = slotEntry(slot, inLobby, false))
				specs.push_back(*entry);
		}
		root["specs"] = specs;
	}
	// Indent -1 keeps the JSON on one line, as the line-based output needs. The replace handler
	// swaps invalid UTF-8, for instance in a player's name, for a replacement character; the
	// default handler would throw.
	return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void cmdInterfaceOutputRoomStatusJSON(bool defer)
{
	if (!cmdInterfaceIsActive())
		return;
	if (defer)
	{
		roomStatusPending = true;
		return;
	}
	roomStatusPending = false;
	cmdInterfaceOutputStr("__VXROOMSTATUS__" + cmdInterfaceRoomStatusJSON() + "__ENDVXROOMSTATUS__\n");
}

void cmdInterfaceFrameUpdate()
{
	if (cmdInterfaceIsActive() && roomStatusPending)
		cmdInterfaceOutputRoomStatusJSON(false);
}

// A hash or key that the caller passes wins over the one looked up. Negative senders are dropped
// silently, too large ones with an assertion.
void cmdInterfaceLogChatMsg(const NetworkTextMessage &message, const char *prefix,
                            std::optional<std::string> identityHash, std::optional<std::string> publicKey)
{
	if (!cmdInterfaceIsActive() || message.sender < 0)
		return;
	if (message.sender >= static_cast<int32_t>(MAX_CONNECTED_PLAYERS))
	{
		// The assertion names the rule as written; the sender is known not to be negative here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
		ASSERT(message.sender < MAX_CONNECTED_PLAYERS, "Invalid message.sender (%d)", message.sender);
#pragma GCC diagnostic pop
		return;
	}
	// The identity is looked up if either text is missing, and skipped only when the caller gave
	// both.
	CmdPlayerFields f =
	    playerFields(static_cast<uint32_t>(message.sender), !identityHash.has_value() || !publicKey.has_value());
	if (identityHash)
		f.hash = *identityHash;
	if (publicKey)
		f.pk = *publicKey;
	// The field order differs from the hostChatPermissions line: here the address comes first and
	// the verified mark last.
	cmdInterfaceOutputf("%s: %i %s %s %s %s %s %s\n", prefix, message.sender, f.ip.c_str(), f.hash.c_str(), f.pk.c_str(),
	                    f.name.c_str(), base64Of(message.text).c_str(), f.verified.c_str());
}
