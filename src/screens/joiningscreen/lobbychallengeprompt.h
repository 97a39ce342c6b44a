// The prompt that lets the player answer a lobby server's challenge while joining.
#pragma once

#include "lib/netplay/netlobby/lobbyerror.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

class WIDGET;

using LobbyErrorResultHandler = std::function<void(std::shared_ptr<netlobby::LobbyErrorResolutionData>)>;

// The handler gets the player's answer, ready to send back. Null when the error carries no challenge that can be
// shown (the reason is logged).
std::shared_ptr<WIDGET> GetLobbyErrorResolveWidget(const netlobby::LobbyError &error,
                                                   const LobbyErrorResultHandler &resultHandler);
// The prompt for a challenge payload ("captcha", "slide" or "dragdrop"); null when it cannot be read.
std::shared_ptr<WIDGET> constructChallengeResolveWidgetFromErrorJson(const nlohmann::json &payload,
                                                                     const LobbyErrorResultHandler &resultHandler);
