// Signed proofs that a lobby request comes from the holder of a player identity key.
#pragma once

#include "lib/netplay/netlobby/lobbyrecords.h"

class EcKey;

namespace netlobby
{
// Marks a signed text as the answer to a lobby connection check; the lobby server uses the same.
constexpr const char *kLobbyConnectCheckTag = "VXCC:";

struct RequestAttestation
{
	RequestAttestation(const std::string &playerName, const EcKey &identity, const std::string &lobbyAddress,
	                   std::optional<std::string> gameId = std::nullopt);
	std::string name, pk, n, at, l;
	std::optional<std::string> gid;
	std::string sig;
};

struct LobbyConnectCheckResponse
{
	LobbyConnectCheckResponse(const std::string &gameId, const std::string &playerName, const EcKey &identity,
	                          const LobbyConnectCheckRequest &request);
	std::string gid, name, pk, at, sig;
};

void to_json(ordered_json &j, const RequestAttestation &v);
void to_json(ordered_json &j, const LobbyConnectCheckResponse &v);
} // namespace netlobby
