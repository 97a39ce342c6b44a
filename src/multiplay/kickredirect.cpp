// JSON of connection descriptions and kick redirects.
#include "src/multiplay/kickredirect.h"

#include "lib/framework/debug.h"

#include <nlohmann/json.hpp>

// Converts connection descriptions and redirects to and from JSON through the to_json and
// from_json overloads that nlohmann::json finds by argument type, so a redirect converts its list,
// each description and each type in turn. Reading reports bad input by throwing;
// parseKickRedirectInfo catches this and turns it into an empty result, then filters what was
// read.
void to_json(nlohmann::json &j, const JoinConnectionDescription::JoinConnectionType &type)
{
	j = JoinConnectionDescription::connectiontype_to_string(type);
}

void from_json(const nlohmann::json &j, JoinConnectionDescription::JoinConnectionType &type)
{
	const std::string text = j.get<std::string>();
	const auto parsed = JoinConnectionDescription::connectiontype_from_string(text);
	// One unknown type name fails the whole redirect, including its other connections.
	if (!parsed)
		throw nlohmann::json::type_error::create(302, "JoinConnectionType value is unknown: \"" + text + "\"", &j);
	type = *parsed;
}

void to_json(nlohmann::json &j, const JoinConnectionDescription &description)
{
	j = nlohmann::json::object();
	j["h"] = description.host;
	j["p"] = description.port;
	j["t"] = description.type;
}

// All three keys are required: at() throws when one is missing.
void from_json(const nlohmann::json &j, JoinConnectionDescription &description)
{
	description.host = j.at("h").get<std::string>();
	description.port = j.at("p").get<uint32_t>();
	description.type = j.at("t").get<JoinConnectionDescription::JoinConnectionType>();
}

void to_json(nlohmann::json &j, const KickRedirectInfo &info)
{
	j = nlohmann::json::object();
	j["c"] = info.connections;
	// The key is left out when there is no password, so an empty password stays distinct from
	// none.
	if (info.password)
		j["p"] = *info.password;
	j["s"] = info.joinAsSpectator ? 1 : 0;
}

void from_json(const nlohmann::json &j, KickRedirectInfo &info)
{
	info.connections = j.at("c").get<std::vector<JoinConnectionDescription>>();
	info.password.reset();
	if (j.contains("p"))
		info.password = j.at("p").get<std::string>();
	// Optional: without "s" the player joins as a player, and any integer other than 0 means
	// spectator.
	info.joinAsSpectator = j.contains("s") && j.at("s").get<int64_t>() != 0;
}

std::string joinConnectionDescriptionCompactJSON(const JoinConnectionDescription &description)
{
	nlohmann::ordered_json j = nlohmann::ordered_json::object();
	j["h"] = description.host;
	j["p"] = description.port;
	j["t"] = JoinConnectionDescription::connectiontype_to_string(description.type);
	return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<KickRedirectInfo> parseKickRedirectInfo(const std::string &redirectString,
                                                      const std::string &currentHostAddress)
{
	KickRedirectInfo info;
	try
	{
		info = nlohmann::json::parse(redirectString, nullptr, true, false).get<KickRedirectInfo>();
	}
	catch (const std::exception &)
	{
		debug(LOG_ERROR, "Invalid redirect string - could not be processed: %s", redirectString.c_str());
		return std::nullopt;
	}
	std::vector<JoinConnectionDescription> kept;
	for (JoinConnectionDescription &description : info.connections)
	{
		// The placeholder must be filled in before the comparison below, or such an entry would be
		// dropped. Hosts are compared as exact text, so another spelling of the same machine does
		// not match. Port 1024 is dropped, 1025 kept.
		if (description.host.empty() || description.host == "=")
			description.host = currentHostAddress;
		if (description.host == currentHostAddress && description.port >= 1025)
			kept.push_back(description);
	}
	info.connections = std::move(kept);
	// The list may be empty here: a readable redirect whose connections were all dropped still
	// gives a value, so callers have to check for that.
	return info;
}
