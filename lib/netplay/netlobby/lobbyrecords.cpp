/*
 * Maps the lobby's records to and from JSON and takes server addresses apart. Outgoing records are
 * written as ordered_json, so members keep the order in which they are set; incoming ones are read
 * from json. Readers throw a JSON exception when a required member is missing or unusable, and
 * their callers must catch it. Integer fields go through readInteger, which refuses values outside
 * the field's range. Absent optional members are set to their defaults, so a reused record keeps
 * nothing from an earlier read.
 */
#include "lib/netplay/netlobby/lobbyrecords.h"

#include "lib/netplay/netsettings.h"

#include <nlohmann/json.hpp>
#include <re2/re2.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace netlobby
{
namespace
{
// Never returns, which lets readInteger and methodFromText end with a call to it instead of a
// return value.
[[noreturn]] void invalidValue(const char *what, const json &j)
{
	throw json::type_error::create(302, std::string("invalid value for ") + what + ": " + j.type_name(), &j);
}

// A number as the JSON library reads it (a float truncated, a boolean as 0 or 1, anything else its "must be number"
// error), except that a value the field cannot hold (negative or too large) is an invalid value rather than one cut
// down to the field's size: wrapped, a lobby's -1 would read as four billion seats, and an out-of-range float has
// no defined conversion at all.
template <typename T> T readInteger(const json &j, const char *what)
{
	// Must be tested first, because is_number_integer() is also true for unsigned values, and a
	// large one would not fit int64_t. For a 16-bit port, 65535 is accepted, while 65536 drops
	// through to invalidValue.
	if (j.is_number_unsigned())
	{
		const uint64_t value = j.get<uint64_t>();
		if (value <= std::numeric_limits<T>::max())
			return static_cast<T>(value);
	}
	else if (j.is_number_integer())
	{
		const int64_t value = j.get<int64_t>();
		// The sign is checked before the cast, so a negative value is never compared in wrapped
		// form.
		if (value >= 0 && static_cast<uint64_t>(value) <= std::numeric_limits<T>::max())
			return static_cast<T>(value);
	}
	else if (j.is_number_float())
	{
		// Truncated before the range check, so 65535.9 still fits a 16-bit field as 65535 and -0.5
		// counts as 0. The limits of the 8, 16 and 32-bit fields read here are exact as doubles.
		const double value = std::trunc(j.get<double>());
		if (value >= 0 && value <= static_cast<double>(std::numeric_limits<T>::max()))
			return static_cast<T>(value);
	}
	else
		return j.get<T>(); // a boolean, or the library's type error
	invalidValue(what, j);
}

template <typename T> T readOptionalInteger(const json &j, const char *key)
{
	// Only an absent key gives 0. A key that is present with null or an out-of-range number still
	// throws.
	return j.contains(key) ? readInteger<T>(j.at(key), key) : T{};
}

ConnectionMethod methodFromText(const std::string &text, const json &j)
{
	if (text == "tcp")
		return ConnectionMethod::TCP;
	if (text == "gns")
		return ConnectionMethod::GNS;
	invalidValue("ConnectionMethod", j);
}

const char *methodText(ConnectionMethod method)
{
	switch (method)
	{
	case ConnectionMethod::TCP:
		return "tcp";
	case ConnectionMethod::GNS:
		return "gns";
	}
	// Reached only by a value that is none of the enumerators, for instance one made by a cast.
	return "";
}

// The details' members read from an object that may carry other keys too (a listing).
void readDetails(const json &j, GameDetails &v)
{
	j.at("v").get_to(v.version);
	j.at("netv").get_to(v.netcodeVersion);
	j.at("name").get_to(v.name);
	j.at("host").get_to(v.host);
	j.at("map").get_to(v.map);
	v.mods.clear();
	if (j.contains("mods"))
		j.at("mods").get_to(v.mods);
	j.at("players").get_to(v.players);
	v.spectators = {};
	if (j.contains("specs"))
		j.at("specs").get_to(v.spectators);
	v.alliance = readOptionalInteger<uint8_t>(j, "ally");
	v.blindMode = readOptionalInteger<uint8_t>(j, "blind");
	v.limits = readOptionalInteger<uint8_t>(j, "lim");
	v.isPrivate = j.contains("private") ? j.at("private").get<bool>() : false;
}
} // namespace

std::string to_string(IPVersion version)
{
	switch (version)
	{
	case IPVersion::ip4:
		return "ip4";
	case IPVersion::ip6:
		return "ip6";
	}
	return "";
}

std::string to_string(HostJoinOptionValue value)
{
	switch (value)
	{
	case HostJoinOptionValue::Block:
		return "block";
	case HostJoinOptionValue::BlockSuspicious:
		return "blockSus";
	case HostJoinOptionValue::Allow:
		return "allow";
	}
	return "";
}

void to_json(ordered_json &j, const NetcodeVer &v)
{
	// Written as a bare pair, so 4 and 2 give [4,2]. The order matters, since from_json reads by
	// position; a map's name and hash follow the same scheme.
	j = ordered_json::array({v.major, v.minor});
}

void to_json(ordered_json &j, const HostDetails &v)
{
	j = ordered_json::object();
	j["name"] = v.name;
	j["pk"] = v.pk;
}

void to_json(ordered_json &j, const MapDetails &v)
{
	j = ordered_json::array({v.name, v.hash});
}

void to_json(ordered_json &j, const ModDetails &v)
{
	j = ordered_json::object();
	j["name"] = v.name;
	j["hash"] = v.hash;
}

void to_json(ordered_json &j, const PlayerCounts &v)
{
	j = ordered_json::object();
	j["cur"] = v.cur;
	j["max"] = v.max;
}

void to_json(ordered_json &j, const GameDetails &v)
{
	j = ordered_json::object();
	j["v"] = v.version;
	j["netv"] = v.netcodeVersion;
	j["name"] = v.name;
	j["host"] = v.host;
	j["map"] = v.map;
	// An empty mod list, a zero blind mode and a false private flag are left out; readDetails
	// gives the same values back when the keys are absent.
	if (!v.mods.empty())
		j["mods"] = v.mods;
	j["players"] = v.players;
	j["specs"] = v.spectators;
	j["ally"] = v.alliance;
	if (v.blindMode != 0)
		j["blind"] = v.blindMode;
	j["lim"] = v.limits;
	if (v.isPrivate)
		j["private"] = true;
}

void to_json(ordered_json &j, const HostJoinOptions &v)
{
	j = ordered_json::object();
	j["botProt"] = to_string(v.botProt);
	j["proxyIps"] = to_string(v.proxyIps);
	j["hostingIps"] = to_string(v.hostingIps);
}

void to_json(ordered_json &j, const ConnectionMethod &v)
{
	j = methodText(v);
}

void to_json(ordered_json &j, const ConnectionType &v)
{
	// Gives "tcp" when no IP version is set and "tcp:ip4" when one is; from_json splits the text
	// at the colon again.
	std::string text = methodText(v.method);
	if (v.ipVersion)
		text += ":" + to_string(*v.ipVersion);
	j = text;
}

void to_json(ordered_json &j, const ConnectionInfo &v)
{
	j = ordered_json::object();
	j["type"] = v.type;
	j["host"] = v.host;
	j["port"] = v.port;
}

void to_json(ordered_json &j, const JoinRequest &v)
{
	j = ordered_json::object();
	j["joinToken"] = v.joinToken;
	j["ip"] = v.ip;
	j["name"] = v.name;
	j["pk"] = v.pk;
	j["connMethod"] = v.connMethod;
	j["asSpec"] = v.asSpec;
}

void from_json(const json &j, NetcodeVer &v)
{
	// at() throws when the array has fewer than two elements; further elements are ignored.
	v.major = readInteger<uint32_t>(j.at(0), "netv");
	v.minor = readInteger<uint32_t>(j.at(1), "netv");
}

void from_json(const json &j, HostDetails &v)
{
	j.at("name").get_to(v.name);
	j.at("pk").get_to(v.pk);
}

void from_json(const json &j, MapDetails &v)
{
	j.at(0).get_to(v.name);
	j.at(1).get_to(v.hash);
}

void from_json(const json &j, ModDetails &v)
{
	j.at("name").get_to(v.name);
	j.at("hash").get_to(v.hash);
}

void from_json(const json &j, PlayerCounts &v)
{
	// The maximum is required, while a missing current count reads as 0.
	v.max = readInteger<uint32_t>(j.at("max"), "max");
	v.cur = readOptionalInteger<uint32_t>(j, "cur");
}

void from_json(const json &j, GameDetails &v)
{
	readDetails(j, v);
}

void from_json(const json &j, GameListing &v)
{
	j.at("id").get_to(v.id);
	// A listing is flat: the details sit beside "id" and "conn" in the same object, not in one of
	// their own.
	readDetails(j, v.details);
	j.at("conn").get_to(v.connectionTypes);
}

void from_json(const json &j, HostGameContext &v)
{
	j.at("gameId").get_to(v.gameId);
	j.at("hostToken").get_to(v.hostToken);
	j.at("lobbyToken").get_to(v.lobbyToken);
}

void from_json(const json &j, WrappedCreateGameResponse &v)
{
	// The context's members also lie directly in this object, so it is passed on whole.
	from_json(j, v.context);
	v.motd = j.contains("motd") ? j.at("motd").get<std::string>() : std::string();
	v.hostJoinOpts.clear();
	auto opts = j.find("hostJoinOpts");
	// A missing or non-array member means no options and is not an error.
	if (opts == j.end() || !opts->is_array())
		return;
	for (const auto &element : *opts)
	{
		// Caught per element, so one bad entry does not cost the others, and unknown texts are
		// passed over: ["botProt", 5, "other"] yields just BotProtection.
		try
		{
			const std::string text = element.get<std::string>();
			if (text == "botProt")
				v.hostJoinOpts.insert(HostJoinOptionType::BotProtection);
			else if (text == "proxyIps")
				v.hostJoinOpts.insert(HostJoinOptionType::ProxyIPs);
			else if (text == "hostingIps")
				v.hostJoinOpts.insert(HostJoinOptionType::HostingIPs);
		}
		catch (const json::exception &)
		{
			// An element that is no text names no option.
		}
	}
}

void from_json(const json &j, ConnectionMethod &v)
{
	v = methodFromText(j.get<std::string>(), j);
}

void from_json(const json &j, ConnectionType &v)
{
	const std::string text = j.get<std::string>();
	size_t colon = text.find(':');
	v.ipVersion.reset();
	if (colon == std::string::npos)
	{
		v.method = methodFromText(text, j);
		return;
	}
	// For "gns:ip6" the colon is at 3, which gives the method "gns" and the suffix "ip6". An
	// unknown method throws, but an unknown suffix only leaves ipVersion empty.
	v.method = methodFromText(text.substr(0, colon), j);
	const std::string suffix = text.substr(colon + 1);
	if (suffix == "ip4")
		v.ipVersion = IPVersion::ip4;
	else if (suffix == "ip6")
		v.ipVersion = IPVersion::ip6;
}

void from_json(const json &j, ConnectionInfo &v)
{
	j.at("type").get_to(v.type);
	j.at("host").get_to(v.host);
	v.port = readInteger<uint16_t>(j.at("port"), "port");
}

void from_json(const json &j, ConnectionStatus &v)
{
	const std::string text = j.get<std::string>();
	if (text == "submitted")
		v = ConnectionStatus::Submitted;
	else if (text == "validated")
		v = ConnectionStatus::Validated;
	else if (text == "error")
		v = ConnectionStatus::Error;
	else
		invalidValue("ConnectionStatus", j);
}

void from_json(const json &j, HostGameStatus &v)
{
	j.at("gameId").get_to(v.gameId);
	j.at("published").get_to(v.published);
	const json &connections = j.at("connections");
	// Checked by hand because the loop below would accept other types: null would pass as an empty
	// list, and an object would be walked through its values.
	if (!connections.is_array())
		throw json::type_error::create(302, std::string("type must be array, but is ") + connections.type_name(),
		                               &connections);
	v.connections.clear();
	for (const auto &entry : connections)
		v.connections.emplace_back(entry.at("type").get<ConnectionType>(), entry.at("status").get<ConnectionStatus>());
}

void from_json(const json &j, CheckJoinRequestResult &v)
{
	j.at("pass").get_to(v.pass);
	v.error = j.contains("error") ? j.at("error").get<std::string>() : std::string();
}

void from_json(const json &j, LobbyConnectCheckRequest &v)
{
	j.at("lobbyToken").get_to(v.lobbyToken);
	j.at("challenge").get_to(v.challenge);
}

void from_json(const json &j, RequestJoinResponse &v)
{
	j.at("connections").get_to(v.connections);
	j.at("joinToken").get_to(v.joinToken);
}

ParsedURL parse_url(const std::string &url)
{
	static const RE2 pattern("^(?:([^:/?#]+)://)?(?:[^/?#@]+@)?([^/?#:]+)");
	ParsedURL parsed;
	std::string protocol, host;
	if (RE2::PartialMatch(url, pattern, &protocol, &host))
	{
		// An absent scheme matches as empty text; protocol then stays unset, so callers can tell
		// that none was given.
		if (!protocol.empty())
			parsed.protocol = protocol;
		parsed.host = host;
	}
	return parsed;
}

std::optional<std::string> url_string_get_protocol(const std::string &url)
{
	size_t position = url.find("://");
	if (position == std::string::npos)
		return std::nullopt;
	// Takes whatever stands before the first "://" without checking it, unlike parse_url, which
	// also needs a host to follow.
	return url.substr(0, position);
}

const std::string &defaultLobbyServerHost()
{
	// Read and parsed on the first call only, so a default server name changed later is not
	// noticed.
	static const std::string host = parse_url(NETgetDefaultLobbyServerName()).host;
	return host;
}

bool isDefaultLobbyServerAddress(const std::string &address)
{
	ParsedURL parsed = parse_url(address);
	return parsed.host == defaultLobbyServerHost() && (!parsed.protocol || *parsed.protocol == "https");
}
} // namespace netlobby
