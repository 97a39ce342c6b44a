// The statistics table and its JSON form.
#include "src/multiplay/multistats.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "objects/droid.h"
#include "objects/unitstats.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/multiplay.h"
#include "src/save/jsonsave.h"
#include "src/structure/structuredef.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
std::array<PLAYERSTATS, MAX_CONNECTED_PLAYERS> playerStats;

// The numeric fields by name, for writing and reading alike.
template <typename Stats, typename F> void forEachCounter(Stats &s, F &&f)
{
	f("played", s.played);
	f("wins", s.wins);
	f("losses", s.losses);
	f("totalKills", s.totalKills);
	f("totalScore", s.totalScore);
	f("droidsLost", s.droidsLost);
	f("structuresLost", s.structuresLost);
	f("droidsKilled", s.droidsKilled);
	f("structuresKilled", s.structuresKilled);
	f("droidsBuilt", s.droidsBuilt);
	f("structuresBuilt", s.structuresBuilt);
	f("researchComplete", s.researchComplete);
	f("recentScore", s.recentScore);
	f("recentKills", s.recentKills);
	f("recentDroidsKilled", s.recentDroidsKilled);
	f("recentDroidsLost", s.recentDroidsLost);
	f("recentDroidsBuilt", s.recentDroidsBuilt);
	f("recentStructuresKilled", s.recentStructuresKilled);
	f("recentStructuresLost", s.recentStructuresLost);
	f("recentStructuresBuilt", s.recentStructuresBuilt);
	f("recentResearchComplete", s.recentResearchComplete);
	f("recentPowerLost", s.recentPowerLost);
	f("recentDroidPowerLost", s.recentDroidPowerLost);
	f("recentStructurePowerLost", s.recentStructurePowerLost);
	f("recentPowerWon", s.recentPowerWon);
	f("recentResearchPotential", s.recentResearchPotential);
	f("recentResearchPerformance", s.recentResearchPerformance);
}

// Counters kept for players 0-10 only; the rest are ignored.
PLAYERSTATS *countedPlayer(int64_t player)
{
	if (player < 0 || player >= MAX_PLAYERS)
	{
		return nullptr;
	}
	return &playerStats[static_cast<size_t>(player)];
}

int32_t addClamped(int32_t value, int64_t delta)
{
	return static_cast<int32_t>(std::clamp<int64_t>(int64_t(value) + delta, std::numeric_limits<int32_t>::min(),
	                                                std::numeric_limits<int32_t>::max()));
}

// What losing the object cost its owner, in power.
uint64_t objectPowerCost(const BASE_OBJECT *psObj)
{
	if (psObj->type == OBJ_DROID)
	{
		return calcPower(static_cast<const DROID *>(psObj));
	}
	if (psObj->type == OBJ_STRUCTURE)
	{
		const STRUCTURE *psStruct = static_cast<const STRUCTURE *>(psObj);
		return psStruct->pStructureType ? psStruct->pStructureType->buildPower : 0;
	}
	return 0;
}

nlohmann::json countersToJSON(const PLAYERSTATS &stats)
{
	nlohmann::json entry = nlohmann::json::object();
	forEachCounter(stats, [&](const char *key, const auto &value) { entry[key] = value; });
	return entry;
}

// False when a counter is present but not an integer that fits. With `mend`, such a counter is taken at the end of
// its range it passed (or left at zero when it is no number) and the result is true: a profile's counters are not
// worth its player's identity.
bool countersFromJSON(const nlohmann::json &entry, PLAYERSTATS &stats, bool mend = false)
{
	bool ok = true;
	forEachCounter(stats,
	               [&](const char *key, auto &value)
	               {
		               using T = std::decay_t<decltype(value)>;
		               auto it = entry.find(key);
		               if (it == entry.end())
		               {
			               return;
		               }
		               if (it->is_number_unsigned() &&
		                   it->template get<uint64_t>() <= uint64_t(std::numeric_limits<T>::max()))
		               {
			               value = static_cast<T>(it->template get<uint64_t>());
		               }
		               else if (it->is_number_integer() && !it->is_number_unsigned() &&
		                        it->template get<int64_t>() >= int64_t(std::numeric_limits<T>::min()) &&
		                        (it->template get<int64_t>() < 0 ||
		                         uint64_t(it->template get<int64_t>()) <= uint64_t(std::numeric_limits<T>::max())))
		               {
			               value = static_cast<T>(it->template get<int64_t>());
		               }
		               else if (!mend)
		               {
			               ok = false;
		               }
		               else
		               {
			               debug(LOG_WARNING, "Profile counter \"%s\" is no number in its range; it is mended", key);
			               if (it->is_number())
			               {
				               const double v = it->template get<double>();
				               value = v <= double(std::numeric_limits<T>::min())   ? std::numeric_limits<T>::min()
				                       : v >= double(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
				                                                                    : static_cast<T>(v);
			               }
		               }
	               });
	return ok;
}
} // namespace

const PLAYERSTATS &multiStatsOf(uint32_t player)
{
	static const PLAYERSTATS empty;
	ASSERT_OR_RETURN(empty, player < playerStats.size(), "Invalid player: %u", player);
	return playerStats[player];
}

namespace
{
// A public key is a few dozen bytes; anything longer is no key of ours.
constexpr uint32_t MAX_IDENTITY_BYTES = 256;

std::vector<uint8_t> publicBytes(const EcKey &key)
{
	return key.empty() ? std::vector<uint8_t>() : key.toBytes(EcKey::Public);
}

// The counters in a fixed order, the same on both ends.
template <typename Coder> void codeCounters(Coder &c, PLAYERSTATS &s)
{
	forEachCounter(s,
	               [&](const char *, auto &value)
	               {
		               using T = std::decay_t<decltype(value)>;
		               if constexpr (std::is_same_v<T, uint64_t>)
		               {
			               uint32_t high = static_cast<uint32_t>(value >> 32), low = static_cast<uint32_t>(value);
			               NETuint32_t(c, high);
			               NETuint32_t(c, low);
			               value = (uint64_t(high) << 32) | low;
		               }
		               else if constexpr (std::is_same_v<T, int32_t>)
		               {
			               NETint32_t(c, value);
		               }
		               else
		               {
			               NETuint32_t(c, value);
		               }
	               });
}

// Bytes that are empty (no key) or a public key; false, with nothing set, for anything else.
bool keyFromBytes(const std::vector<uint8_t> &bytes, EcKey &key)
{
	key = EcKey();
	return bytes.empty() || key.fromBytes(bytes, EcKey::Public);
}

// One slot's statistics with the identity others are shown: slot, counters, identity and, from a client in a blind
// game, the throw-away identity the host is to show in place of the real one.
void sendMultiStats(NETQUEUE queue, uint32_t player, const PLAYERSTATS &stats, const EcKey &shown, const EcKey &blind)
{
	PLAYERSTATS counters = stats;
	MessageWriter w = NETbeginEncodePlain(queue, NET_PLAYER_STATS);
	NETuint32_t(w, player);
	codeCounters(w, counters);
	NETbytes(w, publicBytes(shown), MAX_IDENTITY_BYTES);
	NETbytes(w, publicBytes(blind), MAX_IDENTITY_BYTES);
	NETend(w);
}

// What the host shows the others of a slot: in a blind game its own slot shows its throw-away identity.
EcKey shownIdentity(uint32_t player)
{
	if (NetPlay.isHost && player == selectedPlayer && game.blindMode != BLIND_MODE_NONE)
	{
		return localBlindIdentity();
	}
	return playerStats[player].identity;
}

bool connectedToPeers()
{
	return NetPlay.bComms;
}
} // namespace

void setMultiStats(uint32_t player, const PLAYERSTATS &stats, bool localOnly)
{
	ASSERT_OR_RETURN(, player < playerStats.size(), "Invalid player: %u", player);
	playerStats[player] = stats;
	if (localOnly || !connectedToPeers())
	{
		return;
	}
	if (NetPlay.isHost)
	{
		sendMultiStats(NETbroadcastQueue(), player, stats, shownIdentity(player), EcKey());
		return;
	}
	// A client speaks for its own slot only, with the identity it proved while joining.
	ASSERT_OR_RETURN(, player == selectedPlayer, "A client cannot announce player %u", player);
	sendMultiStats(NETnetQueue(NetPlay.hostPlayer), player, stats, stats.identity,
	               game.blindMode != BLIND_MODE_NONE ? localBlindIdentity() : EcKey());
}

void sendAllMultiStatsTo(uint32_t player)
{
	if (!NetPlay.isHost || player >= playerStats.size() || !connectedToPeers())
	{
		return;
	}
	for (uint32_t slot = 0; slot < playerStats.size(); ++slot)
	{
		if (slot != player && NetPlay.players[slot].allocated && !shownIdentity(slot).empty())
		{
			sendMultiStats(NETnetQueue(player), slot, playerStats[slot], shownIdentity(slot), EcKey());
		}
	}
}

bool recvMultiStats(NETQUEUE queue)
{
	uint32_t player = 0;
	PLAYERSTATS stats;
	std::vector<uint8_t> identityBytes, blindBytes;
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYER_STATS);
	NETuint32_t(r, player);
	codeCounters(r, stats);
	NETbytes(r, identityBytes, MAX_IDENTITY_BYTES);
	NETbytes(r, blindBytes, MAX_IDENTITY_BYTES);
	EcKey identity, blind;
	if (!NETendDecode(r) || player >= playerStats.size())
	{
		debug(LOG_ERROR, "Refused NET_PLAYER_STATS from %u: cut short or for no slot", unsigned(queue.index));
		return false;
	}
	if (!keyFromBytes(identityBytes, identity) || !keyFromBytes(blindBytes, blind))
	{
		debug(LOG_ERROR, "Refused NET_PLAYER_STATS from %u for player %u: the identity is no public key",
		      unsigned(queue.index), player);
		return false;
	}
	if (!NetPlay.isHost)
	{
		if (queue.index != NetPlay.hostPlayer)
		{
			debug(LOG_ERROR, "Refused NET_PLAYER_STATS for player %u from %u: only the host sends them", player,
			      unsigned(queue.index));
			return false;
		}
		// Our own record stays ours: it holds the profile's secret key.
		if (player != selectedPlayer)
		{
			stats.identity = identity;
			playerStats[player] = stats;
		}
		return true;
	}
	// On the host: a client tells its own slot, with the identity it proved while joining.
	const EcKey proved = getVerifiedJoinIdentity(player);
	if (queue.index != player || player == selectedPlayer)
	{
		debug(LOG_ERROR, "Refused NET_PLAYER_STATS for player %u from player %u", player, unsigned(queue.index));
		return false;
	}
	if (proved.empty() || identity.empty() || publicBytes(identity) != publicBytes(proved))
	{
		// Also what a player who picks another profile in the lobby sends: its connection keeps the identity it
		// proved, and the others keep its last record.
		debug(LOG_INFO, "Refused NET_PLAYER_STATS from player %u: not the identity it proved while joining", player);
		return false;
	}
	if (game.blindMode != BLIND_MODE_NONE)
	{
		// The others see a throw-away identity; the true one stays here. A client that does not know yet that the
		// game is blind sends none (or its real key again): the host makes one for the slot and keeps it.
		if (blind.empty() || publicBytes(blind) == publicBytes(identity))
		{
			const EcKey &kept = playerStats[player].identity;
			blind = !kept.empty() && publicBytes(kept) != publicBytes(identity) ? kept : EcKey::generate();
		}
		setPlayerRealIdentity(player, identity);
		stats.identity = blind;
	}
	else
	{
		stats.identity = identity;
	}
	playerStats[player] = stats;
	sendMultiStats(NETbroadcastQueue(), player, stats, stats.identity, EcKey());
	return true;
}

void sendMultiStatsHostVerifiedIdentities(uint32_t player)
{
	if (!NetPlay.isHost || player >= playerStats.size() || !connectedToPeers())
	{
		return;
	}
	const EcKey verified = player == selectedPlayer ? playerRealIdentity(player) : getVerifiedJoinIdentity(player);
	if (verified.empty())
	{
		return;
	}
	MessageWriter w = NETbeginEncodePlain(NETbroadcastQueue(), NET_HOST_VERIFIED_IDENTITIES);
	NETuint32_t(w, player);
	NETbytes(w, publicBytes(verified), MAX_IDENTITY_BYTES);
	NETend(w);
}

bool recvMultiStatsHostVerifiedIdentities(NETQUEUE queue)
{
	uint32_t player = 0;
	std::vector<uint8_t> bytes;
	MessageReader r = NETbeginDecodePlain(queue, NET_HOST_VERIFIED_IDENTITIES);
	NETuint32_t(r, player);
	NETbytes(r, bytes, MAX_IDENTITY_BYTES);
	EcKey verified;
	if (!NETendDecode(r) || player >= playerStats.size() || NetPlay.isHost || queue.index != NetPlay.hostPlayer)
	{
		debug(LOG_ERROR, "Refused NET_HOST_VERIFIED_IDENTITIES from %u", unsigned(queue.index));
		return false;
	}
	if (bytes.empty() || !keyFromBytes(bytes, verified))
	{
		debug(LOG_ERROR, "Refused NET_HOST_VERIFIED_IDENTITIES for player %u: the identity is no public key", player);
		return false;
	}
	setHostVerifiedIdentity(player, verified);
	return true;
}

void swapPlayerMultiStatsLocal(uint32_t playerA, uint32_t playerB)
{
	ASSERT_OR_RETURN(, playerA < playerStats.size() && playerB < playerStats.size(), "Invalid players: %u, %u", playerA,
	                 playerB);
	std::swap(playerStats[playerA], playerStats[playerB]);
}

void clearMultiStats()
{
	playerStats.fill(PLAYERSTATS());
}

bool saveMultiStatsToJSON(nlohmann::json &json)
{
	json = nlohmann::json::array();
	for (const PLAYERSTATS &stats : playerStats)
	{
		nlohmann::json entry = countersToJSON(stats);
		entry["identity"] =
		    stats.identity.empty() ? std::string() : base64Encode(stats.identity.toBytes(EcKey::Public));
		json.push_back(std::move(entry));
	}
	return json.is_array();
}

namespace
{
// An array of at most one entry a slot; false, with the log line, for anything else.
bool isStatsArray(const nlohmann::json &json)
{
	if (!json.is_array())
	{
		debug(LOG_ERROR, "Expecting an array");
		return false;
	}
	if (json.size() > playerStats.size())
	{
		debug(LOG_ERROR, "Array size is too large: %zu", json.size());
		return false;
	}
	return true;
}
} // namespace

bool loadMultiStatsFromJSON(const nlohmann::json &json)
{
	if (!isStatsArray(json))
	{
		return false;
	}
	std::array<PLAYERSTATS, MAX_CONNECTED_PLAYERS> loaded;
	for (size_t i = 0; i < json.size(); ++i)
	{
		const nlohmann::json &entry = json[i];
		if (!entry.is_object())
		{
			debug(LOG_ERROR, "Statistics entry %zu is not an object", i);
			return false;
		}
		bool ok = countersFromJSON(entry, loaded[i]);
		const auto identity = entry.find("identity");
		if (identity != entry.end() && identity->is_string() && !identity->get<std::string>().empty() &&
		    !loaded[i].identity.fromBytes(base64Decode(identity->get<std::string>()), EcKey::Public))
		{
			ok = false;
		}
		if (!ok)
		{
			debug(LOG_ERROR, "Statistics entry %zu holds an invalid value", i);
			return false;
		}
	}
	playerStats = loaded;
	return true;
}

bool updateMultiStatsIdentitiesInJSON(nlohmann::json &json, bool useJoinIdentities)
{
	if (!isStatsArray(json))
	{
		return false;
	}
	for (uint32_t i = 0; i < json.size(); ++i)
	{
		if (!json[i].is_object())
		{
			debug(LOG_ERROR, "Statistics entry %u is not an object", i);
			return false;
		}
	}
	for (uint32_t i = 0; i < json.size(); ++i)
	{
		// This process's own slot proved nothing to itself: its own key is the one it holds.
		const EcKey identity =
		    useJoinIdentities && i != selectedPlayer ? getVerifiedJoinIdentity(i) : playerRealIdentity(i);
		json[i]["identity"] = identity.empty() ? std::string() : base64Encode(identity.toBytes(EcKey::Public));
	}
	return true;
}

void resetRecentMultiStats()
{
	for (PLAYERSTATS &stats : playerStats)
	{
		PLAYERSTATS fresh;
		fresh.played = stats.played;
		fresh.wins = stats.wins;
		fresh.losses = stats.losses;
		fresh.totalKills = stats.totalKills;
		fresh.totalScore = stats.totalScore;
		fresh.identity = stats.identity;
		stats = fresh;
	}
}

void countPlayedGame()
{
	if (PLAYERSTATS *stats = countedPlayer(selectedPlayer))
	{
		++stats->played;
	}
}

void countWonGame()
{
	if (PLAYERSTATS *stats = countedPlayer(selectedPlayer))
	{
		++stats->wins;
	}
}

void countLostGame()
{
	if (PLAYERSTATS *stats = countedPlayer(selectedPlayer))
	{
		++stats->losses;
	}
}

void updateMultiStatsDamage(unsigned attacker, unsigned victim, unsigned damage)
{
	PLAYERSTATS *stats = countedPlayer(attacker);
	if (stats == nullptr || attacker == victim)
	{
		return;
	}
	stats->totalScore = addClamped(stats->totalScore, damage);
	stats->recentScore = addClamped(stats->recentScore, damage);
}

void multiStatsCountKill(const BASE_OBJECT *psVictim, int attackerPlayer)
{
	ASSERT_OR_RETURN(, psVictim != nullptr, "No victim");
	const bool isDroid = psVictim->type == OBJ_DROID;
	if (!isDroid && psVictim->type != OBJ_STRUCTURE)
	{
		return;
	}
	const uint64_t cost = objectPowerCost(psVictim);
	if (PLAYERSTATS *victim = countedPlayer(psVictim->player))
	{
		++(isDroid ? victim->droidsLost : victim->structuresLost);
		++(isDroid ? victim->recentDroidsLost : victim->recentStructuresLost);
		victim->recentPowerLost += cost;
		(isDroid ? victim->recentDroidPowerLost : victim->recentStructurePowerLost) += cost;
	}
	PLAYERSTATS *attacker = countedPlayer(attackerPlayer);
	if (attacker == nullptr || unsigned(attackerPlayer) == psVictim->player)
	{
		return;
	}
	++attacker->totalKills;
	attacker->recentKills = addClamped(attacker->recentKills, 1);
	++(isDroid ? attacker->droidsKilled : attacker->structuresKilled);
	++(isDroid ? attacker->recentDroidsKilled : attacker->recentStructuresKilled);
	attacker->recentPowerWon += cost;
}

void multiStatsRecordBuilt(const BASE_OBJECT *psObj)
{
	ASSERT_OR_RETURN(, psObj != nullptr, "No object");
	PLAYERSTATS *stats = countedPlayer(psObj->player);
	if (stats == nullptr)
	{
		return;
	}
	if (psObj->type == OBJ_DROID)
	{
		++stats->droidsBuilt;
		++stats->recentDroidsBuilt;
	}
	else if (psObj->type == OBJ_STRUCTURE)
	{
		++stats->structuresBuilt;
		++stats->recentStructuresBuilt;
	}
}

void multiStatsRecordResearched(const RESEARCH *, unsigned player)
{
	if (PLAYERSTATS *stats = countedPlayer(player))
	{
		++stats->researchComplete;
		++stats->recentResearchComplete;
	}
}

void multiStatsAddResearchPotential(unsigned player, uint64_t amount)
{
	if (PLAYERSTATS *stats = countedPlayer(player))
	{
		stats->recentResearchPotential += amount;
	}
}

void multiStatsAddResearchPerformance(unsigned player, uint64_t amount)
{
	if (PLAYERSTATS *stats = countedPlayer(player))
	{
		stats->recentResearchPerformance += amount;
	}
}

int32_t playerRecentKills(unsigned player)
{
	return player < playerStats.size() ? playerStats[player].recentKills : 0;
}

int32_t playerRecentScore(unsigned player)
{
	return player < playerStats.size() ? playerStats[player].recentScore : 0;
}

// The player profile "multiplay/players/<name>.sta2" in the configuration folder: JSON with the format number,
// the lifetime counters and the identity's secret key in Base64. The file is readable by its owner only.
namespace
{
constexpr const char *PROFILE_FOLDER = "multiplay/players";
constexpr int PROFILE_FORMAT = 1;
// Copies of broken profiles kept: ".bak" the latest, then ".bak2" to ".bak5".
constexpr int PROFILE_BACKUPS = 5;
// A profile holds a name, some counters and a key: a few hundred bytes. A larger file is none of ours; it is kept
// unread, never copied to a ".bak".
constexpr uint64_t MAX_PROFILE_BYTES = 64 * 1024;

// The profile file of a name, or empty when the name cannot be a file name.
std::string profilePath(const char *name)
{
	if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
	    std::strpbrk(name, "/\\:") != nullptr || std::strlen(name) >= MULTIPLAY_NAME_SIZE)
	{
		debug(LOG_ERROR, "Invalid profile name \"%s\"", name ? name : "");
		return {};
	}
	return std::string(PROFILE_FOLDER) + "/" + name + ".sta2";
}

// A stored key pair whose public half does not belong to its secret half would sign what no one can verify.
bool keyPairMatches(const EcKey &identity)
{
	static const char probe[] = "profile identity";
	EcKey publicOnly;
	return publicOnly.fromBytes(identity.toBytes(EcKey::Public), EcKey::Public) &&
	       publicOnly.verify(identity.sign(probe, sizeof(probe)), probe, sizeof(probe));
}

// Creates the file empty and readable by its owner only, before any secret goes in.
void makeOwnerOnly(const std::string &path)
{
	PHYSFS_File *file = PHYSFS_openWrite(path.c_str());
	if (file != nullptr)
	{
		PHYSFS_close(file);
	}
	const char *writeDir = PHYSFS_getWriteDir();
	if (writeDir != nullptr)
	{
		const std::string real = std::string(writeDir) + PHYSFS_getDirSeparator() + path;
		if (chmod(real.c_str(), S_IRUSR | S_IWUSR) != 0)
		{
			debug(LOG_WARNING, "Could not make %s private", path.c_str());
		}
	}
}

// Profiles that are there but could not be read (their permissions, another owner, a read error), by path: the
// session plays on a profile kept in memory, and the file keeps the identity it holds.
std::map<std::string, PLAYERSTATS> &unreadableProfiles()
{
	static std::map<std::string, PLAYERSTATS> profiles;
	return profiles;
}
} // namespace

bool saveMultiStats(const char *fileName, const char *playerName, const PLAYERSTATS &stats)
{
	const std::string path = profilePath(fileName);
	if (path.empty())
	{
		return false;
	}
	const auto unreadable = unreadableProfiles().find(path);
	if (unreadable != unreadableProfiles().end())
	{
		unreadable->second = stats;
		return true;
	}
	nlohmann::json profile = nlohmann::json::object();
	profile["format"] = PROFILE_FORMAT;
	profile["name"] = playerName ? playerName : "";
	profile["stats"] = countersToJSON(stats);
	profile["identity"] = stats.identity.hasPrivate() ? base64Encode(stats.identity.toBytes(EcKey::Private)) : "";
	const std::string text = profile.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
	PHYSFS_mkdir(PROFILE_FOLDER);
	// Written aside and renamed over the profile: a write that fails part-way must not cost the player the
	// identity in the good profile.
	return writeFileReplacing(path.c_str(),
	                          [&](const char *temporary)
	                          {
		                          makeOwnerOnly(temporary);
		                          return saveFile(temporary, text.data(), static_cast<uint32_t>(text.size()));
	                          });
}

bool loadMultiStats(const char *profileName, PLAYERSTATS *stats)
{
	ASSERT_OR_RETURN(false, stats != nullptr, "No statistics record");
	const std::string path = profilePath(profileName);
	if (path.empty())
	{
		return false;
	}
	PLAYERSTATS loaded;
	if (const auto unreadable = unreadableProfiles().find(path); unreadable != unreadableProfiles().end())
	{
		*stats = unreadable->second;
		return true;
	}
	if (PHYSFS_exists(path.c_str()))
	{
		std::vector<char> data;
		PHYSFS_Stat st;
		const bool tooLarge = PHYSFS_stat(path.c_str(), &st) != 0 && st.filetype == PHYSFS_FILETYPE_REGULAR &&
		                      st.filesize > PHYSFS_sint64(MAX_PROFILE_BYTES);
		const VxFileRead read =
		    tooLarge ? VxFileRead::Unreadable : vxReadWholeFile(path.c_str(), data, MAX_PROFILE_BYTES);
		if (read == VxFileRead::Unreadable)
		{
			debug(
			    LOG_WARNING,
			    "Player profile %s could not be read%s; it is kept as it is, and this session plays on a new identity "
			    "that is not saved",
			    path.c_str(), tooLarge ? " (it is larger than a profile can be)" : "");
			loaded.identity = EcKey::generate();
			unreadableProfiles()[path] = loaded;
			*stats = loaded;
			return true;
		}
		bool ok = read == VxFileRead::Read;
		if (ok)
		{
			const nlohmann::json profile = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
			const auto identity = profile.is_object() ? profile.find("identity") : profile.end();
			ok = profile.is_object() && profile.value("format", 0) == PROFILE_FORMAT && profile.contains("stats") &&
			     profile["stats"].is_object() && countersFromJSON(profile["stats"], loaded, true) &&
			     identity != profile.end() && identity->is_string() &&
			     (identity->get<std::string>().empty() ||
			      (loaded.identity.fromBytes(base64Decode(identity->get<std::string>()), EcKey::Private) &&
			       keyPairMatches(loaded.identity)));
		}
		if (ok && !loaded.identity.empty())
		{
			*stats = loaded;
			return true;
		}
		if (!ok)
		{
			// Keep the broken profile beside the new one, so that its identity is not lost for good; the copies of
			// earlier broken profiles move down one number, the oldest of them going. Only what was read is kept:
			// a pipe or a folder in its place has nothing to keep.
			if (read != VxFileRead::Read)
			{
				debug(LOG_ERROR, "Player profile %s is not a file that can be read; a new one is made", path.c_str());
			}
			else
			{
				debug(LOG_ERROR, "Player profile %s is broken; it is kept as %s.bak and a new one is made",
				      path.c_str(), path.c_str());
				const std::vector<char> &broken = data;
				const std::string backup = path + ".bak";
				for (int n = PROFILE_BACKUPS - 1; n >= 1; --n)
				{
					const std::string from = n == 1 ? backup : backup + std::to_string(n);
					if (PHYSFS_exists(from.c_str()))
					{
						renameInWriteDir(from.c_str(), (backup + std::to_string(n + 1)).c_str());
					}
				}
				writeFileReplacing(backup.c_str(),
				                   [&](const char *temporary)
				                   {
					                   makeOwnerOnly(temporary);
					                   return saveFile(temporary, broken.data(), static_cast<uint32_t>(broken.size()));
				                   });
			}
			loaded = PLAYERSTATS();
		}
	}
	// A profile saved without an identity keeps its counters and gets one.
	loaded.identity = EcKey::generate();
	if (!saveMultiStats(profileName, profileName, loaded))
	{
		return false;
	}
	*stats = loaded;
	return true;
}

void multiStatsShutdown()
{
	unreadableProfiles().clear();
	shutdownKnownPlayers();
	clearPlayerIdentities();
	clearMultiStats();
}
