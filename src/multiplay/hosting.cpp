// Hosting a game: the local side of it. The network listing and the listen socket come with the network game.
#include "src/multiplay/hosting.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "src/control/viewhooks.h"
#include "src/data/levels.h"
#include "src/data/modding.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/multiplay.h"
#include "src/services/activity.h"

#include <arpa/inet.h>
#include <utility>
#include <vector>

namespace
{
bool hostingReported = false;

// Tells activity tracking that hosting started, once per hosted game: with the lobby's game id when the game is
// listed, without one otherwise.
void reportHosting(const std::string &gameName, const std::string &playerName, const std::string &lobbyGameId)
{
	if (hostingReported)
		return;
	hostingReported = true;
	ActivitySink::ListeningInterfaces interfaces;
	interfaces.ipv4 = true;
	interfaces.ipv4Port = NETgetListenPort();
	ActivityManager::instance().hostGame(gameName.c_str(), playerName.c_str(), NETgetLobbyServerName(), interfaces,
	                                     lobbyGameId);
}

// Lists the game on the lobby server with what only the game knows of it; the network core adds the rest.
void listHostedGame(const std::string &gameName, const std::string &playerName)
{
	hostingReported = false;
	NetLobbyListingHooks hooks;
	hooks.eventLine = [](const std::string &line) { cmdInterfaceOutputf("%s", line.c_str()); };
	hooks.gameLockChanged = [](bool locked)
	{ ActivityManager::instance().updateMultiplayGameData(game, ingame, locked); };
	hooks.gameListed = [gameName, playerName](const std::string &gameId) { reportHosting(gameName, playerName, gameId); };
	hooks.listingGone = [gameName, playerName] { reportHosting(gameName, playerName, ""); };
	NETsetLobbyListingHooks(std::move(hooks));
	NetLobbyListingSetup setup;
	setup.gameName = game.name;
	setup.mapName = formatLobbyMapName(VxString::fromUtf8(game.map)).toUtf8();
	setup.mapHash = game.hash.isZero() ? std::string() : game.hash.toString();
	for (VxMods::LoadedMod mod : getLoadedMods())
		setup.mods.emplace_back(mod.name, mod.getHash().isZero() ? std::string() : mod.getHash().toString());
	setup.alliance = game.alliance;
	setup.blindMode = static_cast<uint8_t>(game.blindMode);
	setup.limits = static_cast<uint8_t>(ingame.flags & 0x07);
	if (!NETcreateLobbyListing(setup))
		reportHosting(gameName, playerName, "");
}

// Moves the local player into another seat that no human holds. The seats keep their own position, colour, team and
// faction, as in any move between seats; the seat left behind waits for a joiner, or stays shut when it was a
// spectator seat.
void moveLocalPlayerToSeat(uint32_t slot)
{
	const uint32_t own = selectedPlayer;
	PLAYER &seat = NetPlay.players[slot];
	PLAYER &left = NetPlay.players[own];
	std::swap(seat, left);
	std::swap(seat.position, left.position);
	std::swap(seat.colour, left.colour);
	std::swap(seat.team, left.team);
	std::swap(seat.faction, left.faction);
	const bool toSpectators = slot >= NET_FIRST_SPECTATOR_ONLY_SLOT;
	// Spectator seats hold no computer player: the lobby lists a held one like an open one.
	seat.isSpectator = toSpectators;
	if (toSpectators)
		seat.ai = AI_OPEN;
	seat.ready = false;
	left.isSpectator = false;
	left.allocated = false;
	left.ready = false;
	left.ai = toSpectators ? AI_OPEN : AI_CLOSED;
	left.difficulty = AIDifficulty::DISABLED;
	clearPlayerName(own);
	ingame.hostChatPermissions[slot] = ingame.hostChatPermissions[own];
	selectedPlayer = slot;
	realSelectedPlayer = slot;
	netPlayersUpdated = true;
}

// The first seat from `from` up to (not including) `to` that nobody holds, or -1.
int firstFreeSeat(uint32_t from, uint32_t to)
{
	for (uint32_t slot = from; slot < to && slot < NetPlay.players.size(); ++slot)
	{
		if (!NetPlay.players[slot].allocated)
			return int(slot);
	}
	return -1;
}

// A host that only watches sits in the first free spectator seat.
bool moveHostToSpectatorSeat()
{
	if (selectedPlayer >= NET_FIRST_SPECTATOR_ONLY_SLOT)
	{
		NetPlay.players[selectedPlayer].isSpectator = true;
		NetPlay.players[selectedPlayer].ai = AI_OPEN;
		return true;
	}
	const int slot = firstFreeSeat(NET_FIRST_SPECTATOR_ONLY_SLOT, MAX_CONNECTED_PLAYERS);
	if (slot < 0)
	{
		debug(LOG_ERROR, "No spectator seat is free for the host");
		return false;
	}
	moveLocalPlayerToSeat(uint32_t(slot));
	debug(LOG_NET, "The host watches from spectator seat %d", slot);
	return true;
}

// A hosted game starts with exactly that many free spectator seats for joiners, whatever an earlier game left open;
// a host that only watches holds a seat beside them, so the last one may not fit.
void openSpectatorSeats(unsigned count)
{
	for (uint32_t slot = NET_FIRST_SPECTATOR_ONLY_SLOT; slot < MAX_CONNECTED_PLAYERS && slot < NetPlay.players.size();
	     ++slot)
	{
		PLAYER &seat = NetPlay.players[slot];
		if (!seat.allocated && seat.isSpectator)
		{
			seat.isSpectator = false;
			seat.ai = AI_CLOSED;
		}
	}
	unsigned opened = 0;
	while (opened < count && NETopenNewSpectatorSlot())
		++opened;
	if (opened < count)
		debug(LOG_NET, "Opened %u of %u spectator seats: no more are free", opened, count);
}
} // namespace

VxString formatLobbyMapName(const VxString &mapName)
{
	return VxString::fromUtf8(mapNameWithoutTechlevel(mapName.toUtf8().c_str())) + " (T" +
	       VxString::number(unsigned(game.techLevel)) + " " + VxString::number(unsigned(game.maxPlayers)) + "P)";
}

void seatLocalPlayerAmongPlayers()
{
	if (selectedPlayer < NET_FIRST_SPECTATOR_ONLY_SLOT || selectedPlayer >= NetPlay.players.size())
		return;
	const int slot = firstFreeSeat(0, uint32_t(MAX_PLAYERS));
	if (slot < 0)
		return;
	debug(LOG_NET, "The local player leaves spectator seat %u for seat %d", unsigned(selectedPlayer), slot);
	moveLocalPlayerToSeat(uint32_t(slot));
}

bool hostCampaign(const char *gameName, const char *playerName, bool spectatorHost, bool automatic,
                  unsigned openSpectatorSlots)
{
	debug(LOG_MAIN, "Hosting game %s as %s (automatic %d, spectator host %d, spectator slots %u)",
	      gameName ? gameName : "", playerName ? playerName : "", automatic, spectatorHost, openSpectatorSlots);
	if (selectedPlayer >= NetPlay.players.size())
		return false;
	// A game that fails to open leaves the seats as they were.
	const std::vector<PLAYER> seatsBefore = NetPlay.players;
	const uint32_t selectedBefore = selectedPlayer, realSelectedBefore = realSelectedPlayer;
	if (spectatorHost && !moveHostToSpectatorSeat())
		return false;
	if (NetPlay.bComms)
	{
		// Over the network (the network core and port mapping started with the menu or launch that led here): the
		// game listens and takes joins from now on.
		if (!NEThostGame(gameName, playerName, selectedPlayer, static_cast<uint16_t>(NETgetHostingPort())))
		{
			NetPlay.players = seatsBefore;
			selectedPlayer = selectedBefore;
			realSelectedPlayer = realSelectedBefore;
			return false;
		}
		listHostedGame(gameName ? gameName : "", playerName ? playerName : "");
	}
	NetPlay.isHost = true;
	NetPlay.hostPlayer = selectedPlayer;
	NetPlay.isHostAlive = true;
	PLAYER &host = NetPlay.players[selectedPlayer];
	host.allocated = true;
	host.isSpectator = spectatorHost;
	host.difficulty = AIDifficulty::HUMAN;
	setPlayerName(selectedPlayer, playerName ? playerName : "");
	if (NetPlay.bComms)
		openSpectatorSeats(openSpectatorSlots);
	return true;
}

bool joinGameFromIPOrHostnameConnectionStr(const char *text, bool asSpectator)
{
	const auto description = parseJoinAddress(text ? text : "");
	if (!description)
	{
		debug(LOG_ERROR, "Cannot join \"%s\": not an address", text ? text : "");
		return false;
	}
	return view::startJoiningAttempt(sPlayer, {*description}, asSpectator, ExpectedHostProperties());
}

bool joinGame(const std::vector<JoinConnectionDescription> &connections, bool asSpectator)
{
	return view::startJoiningAttempt(sPlayer, connections, asSpectator, ExpectedHostProperties());
}

bool joinGameFromLobbyId(const char *lobbyAddress, const char *gameId, bool asSpectator)
{
	return view::startLobbyJoiningAttempt(sPlayer, lobbyAddress ? lobbyAddress : "", gameId ? gameId : "", asSpectator,
	                                      ExpectedHostProperties());
}

std::optional<bool> joinGameFromConnectionStrOrGameId(const std::string &text, bool asSpectator)
{
	if (text.empty())
		return std::nullopt;
	// Only a literal address joins directly; a host name is as likely to be a game id.
	const auto description = parseJoinAddress(text);
	if (description)
	{
		unsigned char address[16];
		if (inet_pton(AF_INET, description->host.c_str(), address) == 1 ||
		    inet_pton(AF_INET6, description->host.c_str(), address) == 1)
		{
			view::startJoiningAttempt(sPlayer, {*description}, asSpectator, ExpectedHostProperties());
			return false;
		}
	}
	view::startLobbyJoiningAttempt(sPlayer, NETgetLobbyServerName(), text, asSpectator, ExpectedHostProperties());
	return true;
}

std::optional<JoinConnectionDescription> parseJoinAddress(const std::string &text)
{
	if (text.empty())
		return std::nullopt;
	std::string host = text;
	uint32_t port = 0;
	auto parsePort = [&port](const std::string &digits)
	{
		if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
			return false;
		const unsigned long value = std::stoul(digits);
		if (value == 0 || value > 65535)
			return false;
		port = static_cast<uint32_t>(value);
		return true;
	};
	if (text.front() == '[')
	{
		const size_t close = text.find(']');
		if (close == std::string::npos)
			return std::nullopt;
		host = text.substr(1, close - 1);
		if (close + 1 < text.size() && (text[close + 1] != ':' || !parsePort(text.substr(close + 2))))
			return std::nullopt;
	}
	else if (std::count(text.begin(), text.end(), ':') == 1)
	{
		const size_t colon = text.find(':');
		host = text.substr(0, colon);
		if (!parsePort(text.substr(colon + 1)))
			return std::nullopt;
	}
	if (host.empty())
		return std::nullopt;
	return JoinConnectionDescription(JoinConnectionDescription::JoinConnectionType::TCP_DIRECT, host, port);
}
