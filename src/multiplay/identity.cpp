// Player identities and the known-players database.
#include "src/multiplay/identity.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/lobbyadmins.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <physfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

namespace
{
std::array<EcKey, MAX_CONNECTED_PLAYERS> realIdentities;
std::array<EcKey, MAX_CONNECTED_PLAYERS> joinIdentities;
// The throw-away identity this process shows for its own slot in a blind game.
EcKey blindIdentity;
std::unique_ptr<SQLite::Database> knownPlayers;

constexpr const char *KNOWN_PLAYERS_FILE = "knownplayers.db";
// Another game running from the same configuration folder may hold the database for a moment.
constexpr int KNOWN_PLAYERS_BUSY_MS = 1000;
} // namespace

EcKey playerRealIdentity(uint32_t player)
{
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		return EcKey();
	}
	if (game.blindMode != BLIND_MODE_NONE && !realIdentities[player].empty())
	{
		return realIdentities[player];
	}
	return multiStatsOf(player).identity;
}

CheckedIdentity playerRealIdentityChecked(uint32_t player)
{
	CheckedIdentity result;
	result.identity = playerRealIdentity(player);
	result.verified = player < MAX_CONNECTED_PLAYERS && ingame.verifiedIdentity[player] && !result.identity.empty();
	return result;
}

void setPlayerRealIdentity(uint32_t player, const EcKey &identity)
{
	ASSERT_OR_RETURN(, player < MAX_CONNECTED_PLAYERS, "Invalid player %u", player);
	realIdentities[player] = identity;
}

EcKey getVerifiedJoinIdentity(uint32_t player)
{
	return player < MAX_CONNECTED_PLAYERS ? joinIdentities[player] : EcKey();
}

bool multiStatsSetVerifiedHostIdentityFromJoin(const std::vector<uint8_t> &publicKeyBytes)
{
	EcKey hostKey;
	if (NetPlay.hostPlayer >= MAX_CONNECTED_PLAYERS || !hostKey.fromBytes(publicKeyBytes, EcKey::Public))
	{
		debug(LOG_ERROR, "Invalid host identity");
		return false;
	}
	joinIdentities[NetPlay.hostPlayer] = hostKey;
	return true;
}

void setVerifiedJoinIdentity(uint32_t player, const EcKey &identity)
{
	ASSERT_OR_RETURN(, player < MAX_CONNECTED_PLAYERS, "Invalid player %u", player);
	joinIdentities[player] = identity;
	// A newcomer starts without the counters of whoever held the slot before; it announces its own. In a blind
	// game the others are shown the throw-away identity it announces, never this one.
	PLAYERSTATS stats;
	if (game.blindMode != BLIND_MODE_NONE)
	{
		realIdentities[player] = identity;
	}
	else
	{
		stats.identity = identity;
	}
	setMultiStats(player, stats, true);
	ingame.verifiedIdentity[player] = !identity.empty();
	// The host's verdict on a room admin travels with the slot record to everybody.
	if (NetPlay.isHost)
		NetPlay.players[player].isAdmin = !identity.empty() && identityMatchesLobbyAdmin(identity);
}

void setHostVerifiedIdentity(uint32_t player, const EcKey &identity)
{
	ASSERT_OR_RETURN(, player < MAX_CONNECTED_PLAYERS, "Invalid player %u", player);
	joinIdentities[player] = identity;
	realIdentities[player] = identity;
}

EcKey generateBlindIdentity()
{
	blindIdentity = EcKey::generate();
	return blindIdentity;
}

EcKey localBlindIdentity()
{
	return blindIdentity;
}

void swapPlayerIdentities(uint32_t a, uint32_t b)
{
	ASSERT_OR_RETURN(, a < MAX_CONNECTED_PLAYERS && b < MAX_CONNECTED_PLAYERS, "Invalid players: %u, %u", a, b);
	std::swap(realIdentities[a], realIdentities[b]);
	std::swap(joinIdentities[a], joinIdentities[b]);
}

void clearPlayerIdentities()
{
	realIdentities.fill(EcKey());
	joinIdentities.fill(EcKey());
	blindIdentity = EcKey();
}

bool initKnownPlayers()
{
	if (knownPlayers)
	{
		return true;
	}
	const char *writeDir = PHYSFS_getWriteDir();
	if (writeDir == nullptr)
	{
		debug(LOG_ERROR, "No configuration folder for the known-players database");
		return false;
	}
	const std::string path = std::string(writeDir) + PHYSFS_getDirSeparator() + KNOWN_PLAYERS_FILE;
	// A database is read page by page: its size is not bounded, only its kind.
	if (!vxRealFileIsReadable(path, UINT64_MAX))
	{
		// What the game may not open (its permissions, another owner) is unreadable; anything else refused is no
		// regular file.
		const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
		const bool mayNotRead = fd < 0 && (errno == EACCES || errno == EPERM);
		if (fd >= 0)
			close(fd);
		debug(LOG_ERROR, "Could not open the known-players database %s: %s", path.c_str(),
		      mayNotRead ? "it cannot be read" : "not a regular file");
		return false;
	}
	try
	{
		auto db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
		db->setBusyTimeout(KNOWN_PLAYERS_BUSY_MS);
		db->exec("CREATE TABLE IF NOT EXISTS known_players (name TEXT NOT NULL, pk TEXT NOT NULL, "
		         "PRIMARY KEY (name, pk))");
		knownPlayers = std::move(db);
		return true;
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Could not open the known-players database %s: %s", path.c_str(), e.what());
		return false;
	}
}

void shutdownKnownPlayers()
{
	knownPlayers.reset();
}

bool isLocallyKnownPlayer(const std::string &name, const EcKey &identity)
{
	if (!knownPlayers || identity.empty())
	{
		return false;
	}
	try
	{
		SQLite::Statement query(*knownPlayers, "SELECT 1 FROM known_players WHERE name = ? AND pk = ?");
		query.bind(1, name);
		query.bind(2, base64Encode(identity.toBytes(EcKey::Public)));
		return query.executeStep();
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Known-players lookup failed: %s", e.what());
		return false;
	}
}

bool addLocallyKnownPlayer(const std::string &name, const EcKey &identity)
{
	if (!knownPlayers || identity.empty())
	{
		return false;
	}
	try
	{
		SQLite::Statement insert(*knownPlayers, "INSERT OR IGNORE INTO known_players (name, pk) VALUES (?, ?)");
		insert.bind(1, name);
		insert.bind(2, base64Encode(identity.toBytes(EcKey::Public)));
		insert.exec();
		return true;
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Could not add a known player: %s", e.what());
		return false;
	}
}
