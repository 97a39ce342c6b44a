// Player identities: the key a slot really holds (apart from the throw-away one a blind game shows), the
// identities proved while joining, and the local database of players this user knows.
#pragma once

#include "lib/framework/crypto.h"

#include <cstdint>
#include <string>
#include <vector>

struct CheckedIdentity
{
	EcKey identity;
	bool verified = false;
};

// The slot's real identity: in a blind game the true key kept apart from the shown one, otherwise the
// statistics identity. Empty for an invalid slot.
EcKey playerRealIdentity(uint32_t player);
// The same, with whether this process has verified it.
CheckedIdentity playerRealIdentityChecked(uint32_t player);
// Keeps the slot's true key apart while a blind game shows another.
void setPlayerRealIdentity(uint32_t player, const EcKey &identity);
// The identity the slot proved when it joined; empty when none was proved.
EcKey getVerifiedJoinIdentity(uint32_t player);
// Records the identity the host proved while this client joined; false when the bytes are no public key.
bool multiStatsSetVerifiedHostIdentityFromJoin(const std::vector<uint8_t> &publicKeyBytes);
// Host: the identity a player proved while joining its slot; it also becomes the slot's statistics identity.
void setVerifiedJoinIdentity(uint32_t player, const EcKey &identity);
// Client: the identity the host says a slot proved while joining, revealed at the end of a blind game.
void setHostVerifiedIdentity(uint32_t player, const EcKey &identity);
// A new throw-away identity for a blind game; it becomes the one this process shows for its own slot.
EcKey generateBlindIdentity();
EcKey localBlindIdentity();
// The kept and proved identities of two slots change places (their players did).
void swapPlayerIdentities(uint32_t a, uint32_t b);
// Forgets every kept and proved identity.
void clearPlayerIdentities();

// The known-players database "knownplayers.db" in the configuration folder (SQLite): opened or created; false,
// with a log line, when it cannot be.
bool initKnownPlayers();
void shutdownKnownPlayers();
// Whether this name with this identity is in the database.
bool isLocallyKnownPlayer(const std::string &name, const EcKey &identity);
// Adds (or keeps) the name with the identity; false when the database is not open or the identity is empty.
bool addLocallyKnownPlayer(const std::string &name, const EcKey &identity);
