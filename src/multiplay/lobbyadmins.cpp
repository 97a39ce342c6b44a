// The lobby admins, kept for the life of the process and never saved.
#include "src/multiplay/lobbyadmins.h"

#include <set>

namespace
{
std::set<std::string> lobbyAdminIdentityHashes;
std::set<std::string> lobbyAdminPublicKeys;
} // namespace

bool addLobbyAdminIdentityHash(const std::string &hash)
{
	lobbyAdminIdentityHashes.insert(hash);
	return true;
}

bool addLobbyAdminPublicKey(const std::string &publicKey)
{
	lobbyAdminPublicKeys.insert(publicKey);
	return true;
}

bool removeLobbyAdminIdentityHash(const std::string &hash)
{
	return lobbyAdminIdentityHashes.erase(hash) > 0;
}

bool removeLobbyAdminPublicKey(const std::string &publicKey)
{
	return lobbyAdminPublicKeys.erase(publicKey) > 0;
}
