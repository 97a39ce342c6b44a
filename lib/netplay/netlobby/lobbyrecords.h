// The records of the lobby server's JSON interface and their JSON forms. Sent records are written
// into insertion-ordered JSON (keys in interface order); readers accept any order, ignore unknown
// keys and throw the JSON library's errors on missing or mistyped keys (callers catch them).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace netlobby
{
using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

// Only equality is defined, not order, so two versions can be told to be the same or different but
// not which is newer.
struct NetcodeVer
{
	uint32_t major = 0;
	uint32_t minor = 0;
	bool operator==(const NetcodeVer &) const = default;
};

struct HostDetails
{
	std::string name;
	std::string pk; // Base64 of the public identity key
};

struct MapDetails
{
	std::string name;
	std::string hash; // 64 lower-case hex digits, or empty
};

struct ModDetails
{
	std::string name;
	std::string hash;
};

struct PlayerCounts
{
	uint32_t cur = 0;
	uint32_t max = 0;
	// The test comes first because the subtraction is unsigned: 9 of 8 gives 0 rather than
	// wrapping to 4294967295, and 3 of 8 gives 5.
	uint32_t availableSlots() const { return cur > max ? 0 : max - cur; }
};

struct GameDetails
{
	std::string version;
	NetcodeVer netcodeVersion;
	std::string name;
	HostDetails host;
	MapDetails map;
	std::vector<ModDetails> mods;
	PlayerCounts players;
	PlayerCounts spectators;
	uint8_t alliance = 0;
	uint8_t blindMode = 0;
	// The bits combine: 5 (bits 0 and 2) means no tanks and no VTOLs.
	uint8_t limits = 0; // bit 0 no tanks, bit 1 no cyborgs, bit 2 no VTOLs
	bool isPrivate = false;
};

// Has its own to_json and from_json below, which take precedence over the JSON library's built-in
// conversion of enums to and from integers.
enum class ConnectionMethod : uint8_t
{
	TCP = 0,
	GNS = 1
};

// Numbering starts at 1, so a zeroed value matches neither enumerator; having no version is an
// empty optional in ConnectionType.
enum class IPVersion : uint8_t
{
	ip4 = 1,
	ip6 = 2
};
std::string to_string(IPVersion version);

struct ConnectionType
{
	ConnectionMethod method = ConnectionMethod::TCP;
	// Equality covers this too: TCP with no version differs from TCP with ip4, while two TCP
	// entries without one are equal.
	std::optional<IPVersion> ipVersion;
	bool operator==(const ConnectionType &) const = default;
};

struct GameListing
{
	std::string id;
	GameDetails details;
	std::vector<ConnectionType> connectionTypes;
};

struct ListResponse
{
	std::vector<GameListing> games;
	std::string motd;
};

enum class HostJoinOptionValue : uint8_t
{
	Block = 0,
	BlockSuspicious = 1,
	Allow = 2
};

enum class HostJoinOptionType : uint8_t
{
	BotProtection = 0,
	ProxyIPs = 1,
	HostingIPs = 2
};

struct HostJoinOptions
{
	HostJoinOptionValue botProt = HostJoinOptionValue::Block;
	HostJoinOptionValue proxyIps = HostJoinOptionValue::BlockSuspicious;
	HostJoinOptionValue hostingIps = HostJoinOptionValue::Block;
};

struct HostGameContext
{
	std::string gameId;
	std::string hostToken;
	std::string lobbyToken;
};

struct WrappedCreateGameResponse
{
	HostGameContext context;
	std::string motd;
	// Tells kinds of option, not their settings; the set drops duplicates and iterates in the
	// enum's numeric order.
	std::set<HostJoinOptionType> hostJoinOpts;
};

struct ConnectionInfo
{
	ConnectionType type;
	std::string host;
	uint16_t port = 0;
};

enum class ConnectionStatus : uint8_t
{
	Submitted = 0,
	Validated = 1,
	Error = 2
};

struct HostGameStatus
{
	std::string gameId;
	bool published = false;
	// Pairs in a vector, since ConnectionType has equality but no ordering to key a std::map:
	// finding one type takes a linear search, and the container does not stop a type from
	// appearing twice.
	std::vector<std::pair<ConnectionType, ConnectionStatus>> connections;
};

struct JoinRequest
{
	std::string joinToken;
	std::string ip;
	std::string name;
	std::string pk;
	ConnectionMethod connMethod = ConnectionMethod::TCP;
	bool asSpec = false;
};

struct CheckJoinRequestResult
{
	// Starts false, so a result nobody has filled in counts as a refusal.
	bool pass = false;
	std::string error;
};

struct LobbyConnectCheckRequest
{
	std::string lobbyToken;
	std::string challenge;
};

struct RequestJoinResponse
{
	std::vector<ConnectionInfo> connections;
	std::string joinToken;
};

// Writers take ordered_json because plain nlohmann::json sorts object keys by name and would lose
// the interface order. The library finds these overloads by argument-dependent lookup, so they
// must stay in the namespace of their record types.
void to_json(ordered_json &j, const NetcodeVer &v);
void to_json(ordered_json &j, const HostDetails &v);
void to_json(ordered_json &j, const MapDetails &v);
void to_json(ordered_json &j, const ModDetails &v);
void to_json(ordered_json &j, const PlayerCounts &v);
void to_json(ordered_json &j, const GameDetails &v);
void to_json(ordered_json &j, const HostJoinOptions &v);
void to_json(ordered_json &j, const ConnectionMethod &v);
void to_json(ordered_json &j, const ConnectionType &v);
void to_json(ordered_json &j, const ConnectionInfo &v);
void to_json(ordered_json &j, const JoinRequest &v);

// The library's get<T>() default-constructs the record before calling its reader, so the records
// must stay default-constructible to be read that way.
void from_json(const json &j, NetcodeVer &v);
void from_json(const json &j, HostDetails &v);
void from_json(const json &j, MapDetails &v);
void from_json(const json &j, ModDetails &v);
void from_json(const json &j, PlayerCounts &v);
void from_json(const json &j, GameDetails &v);
void from_json(const json &j, GameListing &v);
void from_json(const json &j, HostGameContext &v);
void from_json(const json &j, WrappedCreateGameResponse &v);
void from_json(const json &j, ConnectionMethod &v);
void from_json(const json &j, ConnectionType &v);
void from_json(const json &j, ConnectionInfo &v);
void from_json(const json &j, ConnectionStatus &v);
void from_json(const json &j, HostGameStatus &v);
void from_json(const json &j, CheckJoinRequestResult &v);
void from_json(const json &j, LobbyConnectCheckRequest &v);
void from_json(const json &j, RequestJoinResponse &v);

std::string to_string(HostJoinOptionValue value); // "" for unknown values

struct ParsedURL
{
	// Optional, so that an address without a scheme can be told apart from one that has it.
	std::optional<std::string> protocol;
	std::string host;
};
ParsedURL parse_url(const std::string &url);
std::optional<std::string> url_string_get_protocol(const std::string &url);
// The default lobby server's host over https (or with no scheme).
bool isDefaultLobbyServerAddress(const std::string &address);
const std::string &defaultLobbyServerHost();
} // namespace netlobby
