// The lobby admins: players the host lets use the lobby's admin commands, by identity hash or public key.
#pragma once

#include <string>

class EcKey;

// Each adds an entry (no change when present) and returns true.
bool addLobbyAdminIdentityHash(const std::string &hash);
bool addLobbyAdminPublicKey(const std::string &publicKey);
// Each removes an entry; false when it was not there.
bool removeLobbyAdminIdentityHash(const std::string &hash);
bool removeLobbyAdminPublicKey(const std::string &publicKey);
// Whether the identity's public key or its identity hash is on the lists.
bool identityMatchesLobbyAdmin(const EcKey &identity);
// Whether the player may run the admin commands: the host always, a listed player once its identity is verified. A
// listed player not yet verified is told to wait, unless quiet.
bool senderHasLobbyCommandAdminPrivs(unsigned player, bool quiet);
