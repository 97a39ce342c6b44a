/*
 * Builds the signed JSON blocks that tie a lobby request or a connection check answer to a player
 * key. Each constructor encodes its fields and then signs them joined together, all but the public
 * key; the to_json overloads write the stored values out unchanged. The signature covers the
 * encoded forms, so a change of encoding or order changes the signed text.
 */
#include "lib/netplay/netlobby/attestation.h"

#include "lib/framework/crypto.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace netlobby
{
namespace
{
std::string nowSeconds()
{
	// Division drops the fraction: 1700000000999999 microseconds give "1700000000".
	auto micros =
	    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
	        .count();
	return std::to_string(micros / 1000000);
}

std::string signText(const EcKey &identity, const std::string &text)
{
	EcKey::Sig signature = identity.sign(text.data(), text.size());
	return signature.empty() ? std::string() : base64Encode(signature);
}

std::string nameText(const std::string &utf8Name)
{
	return base64Encode(std::vector<uint8_t>(utf8Name.begin(), utf8Name.end()));
}
} // namespace

RequestAttestation::RequestAttestation(const std::string &playerName, const EcKey &identity,
                                       const std::string &lobbyAddress, std::optional<std::string> gameId)
    : name(nameText(playerName)), pk(base64Encode(identity.toBytes(EcKey::Public))),
      n(base64Encode(genSecRandomByteVector(32))), at(nowSeconds()), l(lobbyAddress), gid(std::move(gameId))
{
	// Signed last because every part must be initialised first. An absent gid adds nothing to the
	// text, and to_json leaves its key out.
	sig = signText(identity, n + at + name + l + gid.value_or(""));
}

LobbyConnectCheckResponse::LobbyConnectCheckResponse(const std::string &gameId, const std::string &playerName,
                                                     const EcKey &identity, const LobbyConnectCheckRequest &request)
    : gid(gameId), name(nameText(playerName)), pk(base64Encode(identity.toBytes(EcKey::Public))), at(nowSeconds())
{
	// The tag and the lobby's challenge are signed but not stored here.
	sig = signText(identity, std::string(kLobbyConnectCheckTag) + request.challenge + at + name + gid);
}

void to_json(ordered_json &j, const RequestAttestation &v)
{
	j = ordered_json::object();
	j["pk"] = v.pk;
	j["name"] = v.name;
	j["n"] = v.n;
	j["l"] = v.l;
	if (v.gid)
		j["gid"] = *v.gid;
	j["at"] = v.at;
	j["sig"] = v.sig;
}

void to_json(ordered_json &j, const LobbyConnectCheckResponse &v)
{
	j = ordered_json::object();
	j["gid"] = v.gid;
	j["pk"] = v.pk;
	j["name"] = v.name;
	j["at"] = v.at;
	j["sig"] = v.sig;
}
} // namespace netlobby
