// The lobby admins: players the host lets use the lobby's admin commands, by identity hash or public key.
#pragma once

#include <string>

// Each adds an entry (no change when present) and returns true.
bool addLobbyAdminIdentityHash(const std::string &hash);
bool addLobbyAdminPublicKey(const std::string &publicKey);
// Each removes an entry; false when it was not there.
bool removeLobbyAdminIdentityHash(const std::string &hash);
bool removeLobbyAdminPublicKey(const std::string &publicKey);
