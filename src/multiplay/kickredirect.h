// Where a host sends a player instead: the JSON forms of connection descriptions and redirects, and reading a
// received redirect so that it can only lead to another port of the same machine.
#pragma once

#include "lib/netplay/joindescription.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

struct KickRedirectInfo
{
	std::vector<JoinConnectionDescription> connections; // "c"
	std::optional<std::string> password;                // "p"
	bool joinAsSpectator = false;                       // "s"
};

void to_json(nlohmann::json &j, const JoinConnectionDescription::JoinConnectionType &type);
void from_json(const nlohmann::json &j, JoinConnectionDescription::JoinConnectionType &type);
void to_json(nlohmann::json &j, const JoinConnectionDescription &description);
void from_json(const nlohmann::json &j, JoinConnectionDescription &description);
void to_json(nlohmann::json &j, const KickRedirectInfo &info);
void from_json(const nlohmann::json &j, KickRedirectInfo &info);

// The description in its compact JSON form, keys in the order "h", "p", "t".
std::string joinConnectionDescriptionCompactJSON(const JoinConnectionDescription &description);

// Reads a redirect text; an empty or "=" host becomes the current host, and only descriptions of that host at ports
// of 1025 and more are kept. Nothing when the text cannot be read.
std::optional<KickRedirectInfo> parseKickRedirectInfo(const std::string &redirectString,
                                                      const std::string &currentHostAddress);
