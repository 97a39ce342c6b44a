// The error of every lobby operation: a code, a message and an optional JSON payload (for
// "CAPTCHA_REQUIRED" the challenge the server demands).
#pragma once

#include "lib/netplay/netlobby/lobbyrecords.h"

#include <memory>
#include <optional>
#include <string>

namespace netlobby
{
struct LobbyError
{
	std::string code;
	std::string message;
	std::shared_ptr<json> data;

	bool isResolvableLobbyError() const { return code == "CAPTCHA_REQUIRED"; }
};

void from_json(const json &j, LobbyError &v);
void to_json(json &j, const LobbyError &v);

// A translated text for the codes the player can act on; nothing for others.
std::optional<std::string> GetLocalizedLobbyErrorMessage(const LobbyError &error);

// What the player's answer to a resolvable error becomes.
class LobbyErrorResolutionData
{
public:
	virtual ~LobbyErrorResolutionData() = default;
};

class LobbyErrorResolutionJsonData : public LobbyErrorResolutionData
{
public:
	explicit LobbyErrorResolutionJsonData(const json &value);
	~LobbyErrorResolutionJsonData() override;
	const json &value() const;

private:
	std::unique_ptr<const json> stored; // behind a pointer, so includers need only the JSON declarations
};
} // namespace netlobby
