// The network core's stored settings: hosting port and chat default, the lobby server and how hosts list on it,
// and the connection preferences that joining reads.
#pragma once

#include <cstdint>
#include <string>

constexpr int kDefaultGamePort = 2100;

// The port games are hosted on, stored as given.
void NETsetHostingPort(unsigned port);
unsigned NETgetHostingPort();
// The chat permission joining players get: true free chat, false quick chat only.
void NETsetHostingChatDefault(bool freeChat);
bool NETgetHostingChatDefault();
// Joining players wait for an asynchronous approval.
void NETsetAsyncJoinApprovalRequired(bool required);
bool NETgetAsyncJoinApprovalRequired();

const char *NETgetDefaultLobbyServerName();
void NETsetLobbyServerName(const std::string &name);
const std::string &NETgetLobbyServerName();
// Marks the lobby as unavailable and keeps the link that explains why.
void NETmarkLobbyUnavailable(const std::string &infoLink);
bool NETlobbyUnavailable();
const std::string &NETlobbyUnavailableInfoLink();

void NETsetPreferIPv6(bool prefer);
bool NETgetPreferIPv6();
void NETsetTCPNoDelay(bool noDelay);
bool NETgetTCPNoDelay();

// The host's lobby join options, each 0 to 2 as the settings file writes them.
struct LobbyHostJoinOptions
{
	int32_t botProtection = 0;
	int32_t proxyAddresses = 1; // block suspicious proxies / VPNs until the host chooses otherwise
	int32_t hostingAddresses = 0;
};
void NETsetLobbyHostJoinOptions(const LobbyHostJoinOptions &options);
LobbyHostJoinOptions NETgetLobbyHostJoinOptions();

// The host's policy for joins that do not come through the lobby server.
enum class LobbyHostDirectJoinOption : uint32_t
{
	Off = 0,
	Local = 1,
	AllowAll = 2,
};
void NETsetLobbyHostDirectJoinOption(LobbyHostDirectJoinOption option);
LobbyHostDirectJoinOption NETgetLobbyHostDirectJoinOption();
// Whether a join from this address that brought no lobby join token is let in under the current policy.
bool allowNonLobbyMediatedJoin(const std::string &address);
