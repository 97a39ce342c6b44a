/*
 * Converts lobby errors to and from JSON, supplies translated texts for some codes and holds the
 * player's answer as JSON. Reading demands "code", while "message" and "data" may be absent.
 */
#include "lib/netplay/netlobby/lobbyerror.h"

#include "lib/framework/i18n.h"

#include <nlohmann/json.hpp>

namespace netlobby
{
void from_json(const json &j, LobbyError &v)
{
	j.at("code").get_to(v.code);
	// Emptied first, so that a reused error does not keep the message of an earlier reply.
	v.message.clear();
	if (j.contains("message"))
		j.at("message").get_to(v.message);
	v.data.reset();
	if (auto it = j.find("data"); it != j.end())
		v.data = std::make_shared<json>(*it);
}

void to_json(json &j, const LobbyError &v)
{
	// The payload in data is not written, so an error read back from this JSON has none.
	j = json::object();
	j["code"] = v.code;
	j["message"] = v.message;
}

std::optional<std::string> GetLocalizedLobbyErrorMessage(const LobbyError &error)
{
	if (error.code == "GAME_NOT_FOUND")
		return std::string(_("Game not found in lobby.")) + "\n" +
		       _("The game may have already started, or the host may have disbanded the game lobby.");
	if (error.code == "HOST_DISALLOWED_JOIN_SOURCE")
		return std::string(_("This host has disallowed joins from certain hosting providers, VPNs, and/or proxies.")) +
		       "\n" + _("Please try another room or disable any proxies / VPNs and try again.");
	return std::nullopt;
}
LobbyErrorResolutionJsonData::LobbyErrorResolutionJsonData(const json &value) : stored(std::make_unique<json>(value)) {}

// Defined here, where the JSON type is complete, as destroying stored requires.
LobbyErrorResolutionJsonData::~LobbyErrorResolutionJsonData() = default;

const json &LobbyErrorResolutionJsonData::value() const
{
	return *stored;
}
} // namespace netlobby
