// The lobby admins, kept for the life of the process and never saved.
#include "src/multiplay/lobbyadmins.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/roommessages.h"

#include <set>

namespace
{
// Entries are matched as exact text, so a hash must be written just as publicHashString() gives
// it.
std::set<std::string> lobbyAdminIdentityHashes;
// Public keys in the text form base64Encode() gives for the EcKey::Public bytes.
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
	// Erasing from a set gives 0 or 1. A player whose public key is also listed stays an admin
	// until that entry goes too.
	return lobbyAdminIdentityHashes.erase(hash) > 0;
}

bool removeLobbyAdminPublicKey(const std::string &publicKey)
{
	return lobbyAdminPublicKeys.erase(publicKey) > 0;
}

bool identityMatchesLobbyAdmin(const EcKey &identity)
{
	// One match on either list is enough; the hash is worked out only when the key is not listed.
	const std::string publicKey = identity.empty() ? std::string() : base64Encode(identity.toBytes(EcKey::Public));
	if (lobbyAdminPublicKeys.count(publicKey) > 0)
		return true;
	const std::string hash = identity.empty() ? std::string() : identity.publicHashString();
	return lobbyAdminIdentityHashes.count(hash) > 0;
}

bool senderHasLobbyCommandAdminPrivs(unsigned player, bool quiet)
{
	if (player >= MAX_CONNECTED_PLAYERS)
		return false;
	// Holds only in the host's own process: on a client isHost is false, so even the host's slot
	// goes through the lists.
	if (player == NetPlay.hostPlayer && NetPlay.isHost)
		return true;
	const CheckedIdentity checked = playerRealIdentityChecked(player);
	// An empty identity is turned away before the lists are asked.
	if (checked.identity.empty() || !identityMatchesLobbyAdmin(checked.identity))
		return false;
	if (checked.verified)
		return true;
	// From here the player is listed but unverified, so the answer is false either way; quiet only
	// skips the message and the log.
	if (quiet)
		return false;
	sendRoomSystemMessageToSingleReceiver(_("Waiting for sync (admin privileges not yet enabled)"), player, true);
	const std::string publicKey = base64Encode(checked.identity.toBytes(EcKey::Public));
	if (lobbyAdminPublicKeys.count(publicKey) > 0)
		debug(LOG_INFO,
		      "Received an admin check for player %u that passed (public key: %s), but they have not yet verified "
		      "their identity",
		      player, publicKey.c_str());
	else
		debug(LOG_INFO,
		      "Received an admin check for player %u that passed (public identity: %s), but they have not yet "
		      "verified their identity",
		      player, checked.identity.publicHashString().c_str());
	return false;
}
