// The statistics table and its JSON form.
#include "src/multiplay/multistats.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/netplay/netconstants.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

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
} // namespace

const PLAYERSTATS &multiStatsOf(uint32_t player)
{
	static const PLAYERSTATS empty;
	ASSERT_OR_RETURN(empty, player < playerStats.size(), "Invalid player: %u", player);
	return playerStats[player];
}

void setMultiStats(uint32_t player, const PLAYERSTATS &stats, bool)
{
	ASSERT_OR_RETURN(, player < playerStats.size(), "Invalid player: %u", player);
	playerStats[player] = stats;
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
		nlohmann::json entry = nlohmann::json::object();
		forEachCounter(stats, [&](const char *key, const auto &value) { entry[key] = value; });
		entry["identity"] =
		    stats.identity.empty() ? std::string() : base64Encode(stats.identity.toBytes(EcKey::Public));
		json.push_back(std::move(entry));
	}
	return json.is_array();
}

bool loadMultiStatsFromJSON(const nlohmann::json &json)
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
	std::array<PLAYERSTATS, MAX_CONNECTED_PLAYERS> loaded;
	for (size_t i = 0; i < json.size(); ++i)
	{
		const nlohmann::json &entry = json[i];
		if (!entry.is_object())
		{
			debug(LOG_ERROR, "Statistics entry %zu is not an object", i);
			return false;
		}
		bool ok = true;
		forEachCounter(loaded[i],
		               [&](const char *key, auto &value)
		               {
			               using T = std::decay_t<decltype(value)>;
			               auto it = entry.find(key);
			               if (it != entry.end() && it->is_number_integer())
			               {
				               value = it->template get<T>();
			               }
			               else if (it != entry.end())
			               {
				               ok = false;
			               }
		               });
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
