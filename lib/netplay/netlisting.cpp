// The network core's side of the lobby listing and of port mapping: it owns the hosting handler, fills the listed
// details from the slot table and the game's settings, republishes what changed, has the lobby check joins that
// came through it, and opens the game port on the router.
#include "lib/netplay/netlisting.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/version.h"
#include "lib/framework/vxstring.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netlobby/hostinghandler.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplay_local.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/netplay/portmapping.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <cerrno>
#include <cstring>

namespace
{
struct ListingState
{
	std::shared_ptr<netlobby::LobbyServerHostingHandlerProtocol> handler;
	netlobby::GameDetails details;
	netlobby::HostJoinOptions joinOptions;
	std::string gameId;
	NetLobbyListingHooks hooks;
	struct PortMapping
	{
		PortMappingRequestHandle handle;
		uint16_t port = 0;
		PortMappingInternetProtocol protocol = PortMappingInternetProtocol::TCP_IPV4;
	};
	std::vector<PortMapping> portMappings;
	// The address the router maps the game port to, once a mapping succeeded.
	std::string mappedAddress;
	// Hosting started and the controller has not been told yet that joins can come.
	bool readyForJoinsPending = false;
};

ListingState &listing()
{
	static ListingState state;
	return state;
}

void eventLine(const std::string &line)
{
	if (listing().hooks.eventLine)
		listing().hooks.eventLine(line);
}

netlobby::HostJoinOptionValue joinOptionValue(int32_t value)
{
	return value >= 0 && value <= 2 ? static_cast<netlobby::HostJoinOptionValue>(value)
	                                : netlobby::HostJoinOptionValue::Block;
}

netlobby::HostJoinOptions currentJoinOptions()
{
	const LobbyHostJoinOptions options = NETgetLobbyHostJoinOptions();
	return {joinOptionValue(options.botProtection), joinOptionValue(options.proxyAddresses),
	        joinOptionValue(options.hostingAddresses)};
}

// The seats as the game list shows them: taken and open seats of players and of spectators.
void countSeats(netlobby::GameDetails &details)
{
	details.players = {};
	details.spectators = {};
	for (uint32_t slot = 0; slot < NetPlay.players.size() && slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		const PLAYER &p = NetPlay.players[slot];
		netlobby::PlayerCounts &counts = p.isSpectator ? details.spectators : details.players;
		if (p.allocated)
		{
			++counts.cur;
			++counts.max;
		}
		else if (p.ai == AI_OPEN)
		{
			++counts.max;
		}
	}
}

// A lobby on this machine reaches the host over loopback; any other one through the host's own interfaces.
bool isLoopbackLobby(const std::string &lobbyAddress)
{
	const std::string host = netlobby::parse_url(lobbyAddress).host;
	return host == "localhost" || host.rfind("127.", 0) == 0;
}

std::vector<netlobby::ConnectionInfo> hostConnections(const std::string &lobbyAddress, uint16_t port)
{
	std::vector<netlobby::ConnectionInfo> connections;
	const netlobby::ConnectionType tcp4{netlobby::ConnectionMethod::TCP, netlobby::IPVersion::ip4};
	if (isLoopbackLobby(lobbyAddress))
	{
		connections.push_back({tcp4, "127.0.0.1", port});
		return connections;
	}
	ifaddrs *interfaces = nullptr;
	if (getifaddrs(&interfaces) != 0)
	{
		debug(LOG_ERROR, "Cannot list the network interfaces: %s", strerror(errno));
		return connections;
	}
	for (ifaddrs *entry = interfaces; entry; entry = entry->ifa_next)
	{
		if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP) ||
		    (entry->ifa_flags & IFF_LOOPBACK))
			continue;
		char text[INET_ADDRSTRLEN] = {};
		if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(entry->ifa_addr)->sin_addr, text, sizeof(text)))
			connections.push_back({tcp4, text, port});
	}
	freeifaddrs(interfaces);
	return connections;
}

void republish()
{
	ListingState &state = listing();
	if (state.handler)
		state.handler->updateGameListing(NETgetHostIdentity(), state.details, state.joinOptions);
}

void reportListingGone(const std::optional<netlobby::LobbyError> &error)
{
	listing().gameId.clear();
	if (listing().hooks.listingGone)
		listing().hooks.listingGone();
	if (!error)
	{
		// Without a reason the lobby server could not be reached or stopped answering: common for a game on a
		// network without the internet, and the game itself goes on, so the player is not shown an error for it.
		debug(LOG_WARNING, "The game is no longer listed on the lobby server (it could not be reached)");
		eventLine("VXEVENT: lobbyerror (UNKNOWN): No details\n");
		return;
	}
	debug(LOG_ERROR, "The game is no longer listed on the lobby server: [%s] %s", error->code.c_str(),
	      error->message.c_str());
	const std::vector<uint8_t> message(error->message.begin(), error->message.end());
	eventLine("VXEVENT: lobbyerror (" + error->code + "): " + base64Encode(message) + "\n");
}
} // namespace

void NETsetLobbyListingHooks(NetLobbyListingHooks hooks)
{
	listing().hooks = std::move(hooks);
}

bool NETcreateLobbyListing(const NetLobbyListingSetup &setup)
{
	ListingState &state = listing();
	NETremoveLobbyListing(false);
	const std::string &lobbyAddress = NETgetLobbyServerName();
	if (NETlobbyUnavailable() || lobbyAddress.empty())
	{
		debug(LOG_INFO, "The game is not listed on a lobby server (%s)",
		      lobbyAddress.empty() ? "none is set" : "lobby support is unavailable");
		eventLine("VXEVENT: lobbyerror: Client support disabled / unavailable\n");
		return false;
	}
	netlobby::GameDetails &details = state.details;
	details = netlobby::GameDetails();
	details.version = getVersionNumberString();
	details.netcodeVersion = {NETreplayFormatMajor, NETreplayFormatMinor};
	details.name = setup.gameName;
	if (NetPlay.hostPlayer < NetPlay.players.size())
		details.host.name = NetPlay.players[NetPlay.hostPlayer].name;
	details.host.pk = base64Encode(NETgetHostIdentity().toBytes(EcKey::Public));
	details.map = {setup.mapName, setup.mapHash};
	for (const auto &[name, hash] : setup.mods)
		details.mods.push_back({name, hash});
	details.alliance = setup.alliance;
	details.blindMode = setup.blindMode;
	details.limits = setup.limits & 0x07;
	details.isPrivate = NetPlay.GamePassworded;
	countSeats(details);
	state.joinOptions = currentJoinOptions();

	netlobby::LobbyServerHostingHandlerProtocol::EventCallbacks callbacks;
	callbacks.onGameCreated = [](std::string gameId)
	{
		debug(LOG_INFO, "The lobby server lists the game as %s", gameId.c_str());
		listing().gameId = gameId;
		eventLine("VXEVENT: lobbyid: " + gameId + "\n");
		if (listing().hooks.gameListed)
			listing().hooks.gameListed(gameId);
	};
	callbacks.onGamePublished = [](std::string gameId, std::string motd)
	{
		debug(LOG_INFO, "The game %s is published on the lobby server", gameId.c_str());
		if (!motd.empty())
			debug(LOG_INFO, "Lobby message: %s", motd.c_str());
	};
	callbacks.onGameListingGone = [](std::optional<netlobby::LobbyError> error) { reportListingGone(error); };
	state.handler = netlobby::MakeLobbyHostListingHandler(lobbyAddress, std::move(callbacks));
	if (!state.handler->createGameListing(NETgetHostIdentity(), details, state.joinOptions,
	                                      hostConnections(lobbyAddress, NETgetListenPort())))
	{
		state.handler.reset();
		debug(LOG_ERROR, "Failed to create the game listing on the lobby server");
		eventLine("VXEVENT: lobbyerror: Failed to create game listing\n");
		return false;
	}
	return true;
}

void NETremoveLobbyListing(bool gameStarted)
{
	ListingState &state = listing();
	if (state.handler)
		state.handler->removeGameListing(gameStarted);
	state.handler.reset();
	state.gameId.clear();
}

void NETrunLobbyListing()
{
	ListingState &state = listing();
	if (!state.handler)
		return;
	const netlobby::PlayerCounts players = state.details.players, spectators = state.details.spectators;
	countSeats(state.details);
	if (state.details.players.cur != players.cur || state.details.players.max != players.max ||
	    state.details.spectators.cur != spectators.cur || state.details.spectators.max != spectators.max)
		republish();
	state.handler->run();
}

std::string NETgetLobbyGameId()
{
	return listing().gameId;
}

std::optional<bool> NETisLobbyHostJoinOptionSupported(netlobby::HostJoinOptionType type)
{
	if (!listing().handler)
		return std::nullopt;
	return listing().handler->isHostJoinOptionSupportedByLobby(type);
}

void NETsetLobbyOptField(const char *value, int field)
{
	netlobby::GameDetails &details = listing().details;
	std::string *target = field == 1   ? &details.name
	                      : field == 2 ? &details.map.name
	                      : field == 3 ? &details.host.name
	                                   : nullptr;
	if (!target)
	{
		debug(LOG_ERROR, "Invalid field specified for NETsetGameOptField()");
		return;
	}
	*target = value ? value : "";
	republish();
}

void NETsetLobbyListingOptions(uint8_t alliance, uint8_t, uint8_t, uint8_t)
{
	listing().details.alliance = alliance;
	republish();
}

void NETsetLobbyListingLimitFlags(uint8_t flags)
{
	const uint8_t limits = flags & 0x07;
	if (listing().details.limits == limits)
		return;
	listing().details.limits = limits;
	republish();
}

void NETlobbyHostJoinOptionsChanged()
{
	listing().joinOptions = currentJoinOptions();
	republish();
}

bool NETisGamePasswordLocked()
{
	return NetPlay.GamePassworded;
}

void NETsetGamePassword(const char *password)
{
	snprintf(NetPlay.gamePassword, sizeof(NetPlay.gamePassword), "%s", password ? password : "");
	NETGameLocked(true);
}

void NETresetGamePassword()
{
	NetPlay.gamePassword[0] = '\0';
	NETGameLocked(false);
}

void NETGameLocked(bool locked)
{
	if (NetPlay.GamePassworded == locked)
		return;
	NetPlay.GamePassworded = locked;
	listing().details.isPrivate = locked;
	if (NetPlay.isHost && listing().handler)
	{
		republish();
		if (listing().hooks.gameLockChanged)
			listing().hooks.gameLockChanged(locked);
	}
}

bool NETcheckLobbyJoin(const std::string &joinToken, const std::string &address, const std::string &name,
                       const std::string &publicKeyBase64, bool asSpectator,
                       std::function<void(bool pass, const std::string &reason)> done)
{
	ListingState &state = listing();
	if (!state.handler)
		return false;
	netlobby::JoinRequest request;
	request.joinToken = joinToken;
	request.ip = address;
	request.name = name;
	request.pk = publicKeyBase64;
	request.asSpec = asSpectator;
	return state.handler->checkJoinRequest(
	    request,
	    [done](tl::expected<netlobby::CheckJoinRequestResult, netlobby::LobbyError> result)
	    {
		    if (!result.has_value())
			    done(false, result.error().code + ": " + result.error().message);
		    else
			    done(result->pass, result->error);
	    });
}

std::optional<std::string> NETanswerLobbyConnectionCheck(const std::string &requestJson, const std::string &peerAddress)
{
	using CheckError = netlobby::LobbyServerHostingHandlerProtocol::LobbyConnectionCheckRequestError;
	ListingState &state = listing();
	tl::expected<std::string, CheckError> answer = tl::unexpected(CheckError::NoListing);
	if (state.handler)
	{
		const char *hostName =
		    NetPlay.hostPlayer < NetPlay.players.size() ? NetPlay.players[NetPlay.hostPlayer].name : "";
		answer =
		    state.handler->respondToLobbyConnectionCheckRequest(requestJson, VxString(hostName), NETgetHostIdentity());
	}
	if (answer.has_value())
	{
		debug(LOG_NET, "Answered the lobby's connection check from %s", peerAddress.c_str());
		return *answer;
	}
	if (answer.error() == CheckError::NoListing)
		debug(LOG_NET, "A lobby connection check from %s came while the game is not listed", peerAddress.c_str());
	else
		debug(LOG_INFO, "Refused a lobby connection check from %s that is not the listing's lobby's",
		      peerAddress.c_str());
	return std::nullopt;
}

namespace
{
const char *protocolName(PortMappingInternetProtocol protocol)
{
	return protocol == PortMappingInternetProtocol::UDP_IPV4 || protocol == PortMappingInternetProtocol::UDP_IPV6
	           ? "UDP"
	           : "TCP";
}

// What came of the game port on the router is the player's to know: only then can they open or close it by hand.
void tellPlayer(const char *format, uint16_t port, PortMappingInternetProtocol protocol)
{
	char text[512];
	snprintf(text, sizeof(text), format, unsigned(port), protocolName(protocol));
	debug(LOG_INFO, "%s", text);
	if (netCore().hooks.playerNotice)
		netCore().hooks.playerNotice(text);
}
} // namespace

void NETinitPortMapping()
{
	if (!NetPlay.isPortMappingEnabled)
	{
		debug(LOG_INFO, "Automatic port mapping setup disabled by user.");
		return;
	}
	auto &core = netCore();
	// Asked for when hosting is chosen, before the game listens: the port it will listen on is the configured one.
	const uint16_t port = NETgetListenPort() != 0 ? NETgetListenPort() : static_cast<uint16_t>(NETgetHostingPort());
	if (!core.provider || port == 0)
		return;
	NETremRedirects();
	listing().mappedAddress.clear();
	PortMappingManager &manager = PortMappingManager::instance();
	manager.init();
	const PortMappingInternetProtocolMask wanted =
	    core.provider->portMappingProtocolTypes() & (static_cast<uint8_t>(PortMappingInternetProtocol::TCP_IPV4) |
	                                                 static_cast<uint8_t>(PortMappingInternetProtocol::UDP_IPV4));
	for (const PortMappingInternetProtocol protocol :
	     {PortMappingInternetProtocol::TCP_IPV4, PortMappingInternetProtocol::UDP_IPV4})
	{
		if (!(wanted & static_cast<uint8_t>(protocol)))
			continue;
		PortMappingRequestHandle handle = manager.create_port_mapping(port, protocol);
		if (!handle)
		{
			tellPlayer(_("Port mapping of port %u (%s) could not be started. Open the port on your router by hand so "
			             "that players from the internet can join."),
			           port, protocol);
			continue;
		}
		manager.attach_callback(
		    handle,
		    [port, protocol](std::string externalAddress, uint16_t externalPort)
		    {
			    debug(LOG_INFO, "Game port mapped: %s:%u", externalAddress.c_str(), unsigned(externalPort));
			    listing().mappedAddress = externalAddress;
			    tellPlayer(_("Port mapping of port %u (%s) succeeded: players from the internet can join."), port,
			               protocol);
			    NETannounceReadyForJoins();
		    },
		    [port, protocol](PortMappingDiscoveryStatus status)
		    {
			    debug(LOG_INFO, "Port mapping of port %u failed (%d)", unsigned(port), static_cast<int>(status));
			    tellPlayer(status == PortMappingDiscoveryStatus::TIMEOUT
			                   ? _("Port mapping of port %u (%s) timed out. Open the port on your router by hand so "
			                       "that players from the internet can join.")
			                   : _("Port mapping of port %u (%s) failed. Open the port on your router by hand so that "
			                       "players from the internet can join."),
			               port, protocol);
			    NETannounceReadyForJoins();
		    });
		listing().portMappings.push_back({std::move(handle), port, protocol});
	}
}

void NETannounceReadyForJoins()
{
	auto &core = netCore();
	ListingState &state = listing();
	if (!state.readyForJoinsPending || !core.listenSocket || !core.provider || NETportMappingInProgress())
		return;
	state.readyForJoinsPending = false;
	NETeventLinef("VXEVENT: readyForJoins: %s %hu %s %s\n", to_string(core.provider->type()).c_str(), core.listenPort,
	              state.mappedAddress.empty() ? "unknown" : state.mappedAddress.c_str(),
	              NetPlay.GamePassworded ? NetPlay.gamePassword : "");
}

void NETexpectReadyForJoins()
{
	listing().readyForJoinsPending = true;
	NETannounceReadyForJoins();
}

bool NETportMappingInProgress()
{
	for (const auto &mapping : listing().portMappings)
		if (PortMappingManager::instance().get_status(mapping.handle) == PortMappingDiscoveryStatus::IN_PROGRESS)
			return true;
	return false;
}

void NETremRedirects()
{
	for (const auto &mapping : listing().portMappings)
		if (!PortMappingManager::instance().destroy_port_mapping(mapping.handle))
			tellPlayer(_("The port mapping of port %u (%s) could not be removed. Remove it from your router by hand."),
			           mapping.port, mapping.protocol);
	listing().portMappings.clear();
}
