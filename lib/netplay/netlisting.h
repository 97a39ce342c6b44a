// The hosted game on the lobby server and on the local router: the network core owns the listing while it hosts
// (created once it listens, kept current from the slot table and the game's settings, removed when joining stops)
// and asks the port-mapping manager to open the game port.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace netlobby
{
enum class HostJoinOptionType : uint8_t;
}

// What only the game knows of the game it hosts; the network core adds the rest (host, counts, lock).
struct NetLobbyListingSetup
{
	std::string gameName;
	std::string mapName;
	std::string mapHash; // 64 lower-case hex digits, or empty
	std::vector<std::pair<std::string, std::string>> mods; // name and hash text
	uint8_t alliance = 0;
	uint8_t blindMode = 0;
	uint8_t limits = 0;
};

// What the game hears of the listing: lines for the host command interface ("VXEVENT: ..." with its line feed),
// and the password lock changing while the game is listed.
struct NetLobbyListingHooks
{
	std::function<void(const std::string &line)> eventLine;
	std::function<void(bool locked)> gameLockChanged;
	// The lobby gave the game its id; the listing ended without the host removing it.
	std::function<void(const std::string &gameId)> gameListed;
	std::function<void()> listingGone;
};
void NETsetLobbyListingHooks(NetLobbyListingHooks hooks);
// Lists the game now hosted (when a lobby server is set and lobby support is available); false when it is not
// listed (the event line says why).
bool NETcreateLobbyListing(const NetLobbyListingSetup &setup);
// The host's own end of the listing (joining stopped, hosting closed).
void NETremoveLobbyListing(bool gameStarted);
// Called from the network loop: the handler's refresh and the slot counts published when they changed.
void NETrunLobbyListing();

std::string NETgetLobbyGameId();
std::optional<bool> NETisLobbyHostJoinOptionSupported(netlobby::HostJoinOptionType type);
// Field 1 the game name, 2 the map name, 3 the host name; republished.
void NETsetLobbyOptField(const char *value, int field);
void NETsetLobbyListingOptions(uint8_t alliance, uint8_t techLevel, uint8_t power, uint8_t base);
void NETsetLobbyListingLimitFlags(uint8_t flags);
// The stored lobby join options changed: the listing republishes them.
void NETlobbyHostJoinOptionsChanged();

bool NETisGamePasswordLocked();
void NETsetGamePassword(const char *password);
void NETresetGamePassword();
void NETGameLocked(bool locked);

// Asks the lobby whether a join that brought a lobby join token may go ahead; false when it cannot be asked
// (no listing). Otherwise `done` runs once on the main thread with the verdict and the lobby's reason.
bool NETcheckLobbyJoin(const std::string &joinToken, const std::string &address, const std::string &name,
                       const std::string &publicKeyBase64, bool asSpectator,
                       std::function<void(bool pass, const std::string &reason)> done);

// The lobby's connection check on the game port. In place of a joiner's two version words the lobby sends the four
// bytes of NET_LOBBY_CHECK_MARKER and the length of its check's JSON text (32 bits, network order, 1 to
// NET_LOBBY_CHECK_MAX_BYTES), then the text. The host answers with the length of its answer text in the same form and
// the text, and closes the connection; a check it does not answer is closed at once.
constexpr uint8_t NET_LOBBY_CHECK_MARKER[4] = {'V', 'X', 'L', 'C'};
constexpr uint32_t NET_LOBBY_CHECK_MAX_BYTES = 4096;
// The answer text to a connection check the lobby presented from `peerAddress`; nothing when the game is not listed
// or the check is not the listing's lobby's (logged, the two apart).
std::optional<std::string> NETanswerLobbyConnectionCheck(const std::string &requestJson,
                                                         const std::string &peerAddress);

// Opens the game port on the router (unless the player turned it off); the outcome is logged and told to the player
// (NetCoreHooks::playerNotice).
void NETinitPortMapping();
// Closes what NETinitPortMapping opened; a mapping the router may keep is told to the player. NETshutdown calls it.
void NETremRedirects();
// Whether a mapping NETinitPortMapping asked for has not been answered yet.
bool NETportMappingInProgress();
