// "main.json": game-wide values in plain keys, written with every save and read in two passes on load.
#include "src/save/mainfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonvariant.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/control/viewhooks.h"
#include "src/data/modding.h"
#include "src/control/commandline.h"
#include "src/control/launchstate.h"
#include "src/map/danger.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/mission.h"
#include "src/mission/transporter.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/droidlife.h"
#include "src/objects/gamerandom.h"
#include "src/objects/gamesettings.h"
#include "src/objects/missionlists.h"
#include "src/objects/objmem.h"
#include "src/objects/offworld.h"
#include "src/save/droidfile.h"
#include "src/save/gamedata.h"
#include "src/save/inflight.h"
#include "src/save/jsonsave.h"
#include "src/save/loadstate.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/templaterules.h"
#include "src/stats/templatevalidation.h"
#include "src/mission/campaigninfo.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

using nlohmann::json;

namespace
{
// The 64-bit parameters hold the full range of signed and of unsigned 32-bit values, so either
// kind of coordinate is written unchanged.
json pair(int64_t a, int64_t b)
{
	return json::array({a, b});
}

// Largest first, as the heap gives them out.
std::vector<int32_t> recycledLargestFirst(uint32_t player)
{
	std::vector<int32_t> values = copyRecycledExperience(player);
	// readFinalValues queues the values in file order, so the order made here is also the order in
	// which they go back.
	std::sort(values.begin(), values.end(), std::greater<>());
	return values;
}

// Builds one item of "players". The reader finds the slot by "index" and not by the item's place
// in the array. The caller keeps i below both SAVE_PLAYER_SLOTS and the size of NetPlay.players,
// because i is used here directly as an index.
json playerEntry(uint32_t i)
{
	const PLAYER &p = NetPlay.players[i];
	const PLAYERSTATS &stats = multiStatsOf(i);
	json waiting = json::array();
	for (const PowerRequest &request : playerPowerRecord(i).powerQueue)
	{
		// The id comes first in the file, while PowerRequest is built with the amount first;
		// readFinalValues swaps the two back.
		waiting.push_back(json::array({request.id, request.amount}));
	}
	json alliesOf = json::array();
	// A full row of SAVE_PLAYER_SLOTS entries is written, whatever the number of players in the
	// game.
	for (uint32_t j = 0; j < SAVE_PLAYER_SLOTS; ++j)
	{
		alliesOf.push_back(alliances[i][j]);
	}
	// "power" and "powerFraction" belong together: the second pass of a load restores the fraction
	// only if the whole-number power still matches. recentScore and recentKills are written as
	// unsigned, so a score of -5 stands in the file as 4294967291 and is cast back when read.
	return json{{"index", i},
	            {"power", getPower(i)},
	            {"powerFraction", getPowerFraction(i)},
	            {"powerQueue", waiting},
	            {"iTranspEntryTile", pair(mission.iTranspEntryTileX[i], mission.iTranspEntryTileY[i])},
	            {"iTranspExitTile", pair(mission.iTranspExitTileX[i], mission.iTranspExitTileY[i])},
	            {"aDefaultSensor", aDefaultSensor[i]},
	            {"aDefaultECM", aDefaultECM[i]},
	            {"aDefaultRepair", aDefaultRepair[i]},
	            {"recycled_droids", recycledLargestFirst(i)},
	            {"alliances", alliesOf},
	            {"difficulty", int(p.difficulty)},
	            {"position", p.position},
	            {"colour", playerColourIndex(i)},
	            {"allocated", p.allocated},
	            {"faction", p.faction},
	            {"team", p.team},
	            {"ai", p.ai},
	            {"autoGame", p.autoGame},
	            {"ip", p.IPtextAddress},
	            {"name", getPlayerName(i)},
	            {"nameAI", getAIName(int(i))},
	            {"recentScore", uint32_t(stats.recentScore)},
	            {"recentKills", uint32_t(stats.recentKills)},
	            {"recentDroidsKilled", stats.recentDroidsKilled},
	            {"recentDroidsLost", stats.recentDroidsLost},
	            {"recentDroidsBuilt", stats.recentDroidsBuilt},
	            {"recentStructuresKilled", stats.recentStructuresKilled},
	            {"recentStructuresLost", stats.recentStructuresLost},
	            {"recentStructuresBuilt", stats.recentStructuresBuilt},
	            {"recentResearchComplete", stats.recentResearchComplete},
	            {"recentPowerLost", stats.recentPowerLost},
	            {"recentDroidPowerLost", stats.recentDroidPowerLost},
	            {"recentStructurePowerLost", stats.recentStructurePowerLost},
	            {"recentPowerWon", stats.recentPowerWon},
	            {"recentResearchPotential", stats.recentResearchPotential},
	            {"recentResearchPerformance", stats.recentResearchPerformance}};
}

// The document, or nothing when the file is missing or broken (each reported by the reader).
std::optional<json> readMainFile(const char *path)
{
	auto doc = parseJsonFile(path);
	// A well-formed file can still hold an array or a bare number. It is refused here so that both
	// load passes can look up keys in an object.
	if (doc && !doc->is_object())
	{
		debug(LOG_ERROR, "%s is not a JSON object", path);
		return std::nullopt;
	}
	return doc;
}

// A number or a boolean as an integer; the JSON library refuses to read a boolean as a number.
int64_t integerOf(const json &value)
{
	// True gives 1 and false 0, and a fraction is cut off, so 2.9 gives 2. An unsigned value above
	// the signed 64-bit range turns negative here and gets its old value back when the caller
	// casts it to uint64_t.
	return value.is_boolean() ? int64_t(value.get<bool>()) : value.get<int64_t>();
}

// Leaves the target as it is when the key is missing or holds something other than a number or
// boolean, so the value set before the call serves as the default. The static_cast also lets the
// target be an enum.
template <typename T> void readIf(const json &doc, const char *key, T &target)
{
	const auto it = doc.find(key);
	if (it != doc.end() && (it->is_number() || it->is_boolean()))
	{
		target = static_cast<T>(integerOf(*it));
	}
}

// Like readIf, but for one item and with an explicit fallback. Callers name T themselves, so that
// the type of a literal such as 0 does not decide the width of the result.
template <typename T> T memberOr(const json &item, const char *key, T fallback)
{
	const auto it = item.find(key);
	return it != item.end() && (it->is_number() || it->is_boolean()) ? static_cast<T>(integerOf(*it)) : fallback;
}

// Calls apply(slot, item) for each item of "players" with a valid index.
template <typename Apply> void forEachPlayerItem(const json &doc, Apply apply)
{
	const auto players = doc.find("players");
	if (players == doc.end() || !players->is_array())
	{
		return;
	}
	for (const json &item : *players)
	{
		if (!item.is_object())
		{
			continue;
		}
		// An item without an "index" counts as slot 0. Two items with the same index are both
		// applied, in file order.
		const int64_t index = memberOr<int64_t>(item, "index", 0);
		// The test is made on the 64-bit value, before the cast for apply: 4294967296 would
		// otherwise shrink to slot 0. A bad index costs only its own item, and the loop goes on
		// with the next.
		if (index < 0 || index >= int64_t(SAVE_PLAYER_SLOTS))
		{
			debug(LOG_ERROR, "Invalid player index: %d", int(index));
			continue;
		}
		apply(uint32_t(index), item);
	}
}
// Last of the whole load, so that the draws the load itself makes do not move the restored generator on.
void restoreGameRandom(const json &doc, const char *path)
{
	const auto it = doc.find("gameRandom");
	if (it == doc.end())
	{
		return; // an older save: the generator goes on as the load left it
	}
	std::vector<uint32_t> words;
	if (it->is_array())
	{
		for (const json &word : *it)
		{
			if (!word.is_number_unsigned() || word.get<uint64_t>() > UINT32_MAX)
			{
				// Stopping at the first bad word leaves the list shorter than the array, which the
				// size comparison below then notices.
				break;
			}
			words.push_back(word.get<uint32_t>());
		}
	}
	// The generator is touched only if every element was read, since a size mismatch skips the
	// call to gameRandSetState. A plain number or string has size 1 but gives no words, so it is
	// refused as well.
	if (words.size() != it->size() || !gameRandSetState(words))
	{
		debug(LOG_ERROR, "%s: invalid \"gameRandom\"", path);
	}
}

// A byte per tile as runs of equal bytes, [byte, count, byte, count, ...]: the danger maps are large fields of few
// values.
json runsOf(const std::vector<uint8_t> &bytes)
{
	// The bytes 5, 5, 5, 0 become [5, 3, 0, 1]: three tiles of 5, then one of 0. No bytes give an
	// empty array.
	json runs = json::array();
	for (size_t i = 0; i < bytes.size();)
	{
		size_t end = i;
		while (end < bytes.size() && bytes[end] == bytes[i])
		{
			++end;
		}
		runs.push_back(bytes[i]);
		runs.push_back(end - i);
		// The inner loop first compares a byte with itself, so end is at least i + 1. Each run
		// therefore has a count of 1 or more, which readRuns insists on, and the outer loop moves
		// forward.
		i = end;
	}
	return runs;
}

// False for anything but runs of bytes that fill exactly `count` tiles.
bool readRuns(const json &runs, size_t count, std::vector<uint8_t> &bytes)
{
	// The output is emptied first and filled run by run, so after a false result it may hold part
	// of a map and must not be used.
	bytes.clear();
	if (!runs.is_array() || runs.size() % 2 != 0)
	{
		return false;
	}
	for (size_t i = 0; i < runs.size(); i += 2)
	{
		const json &value = runs[i], &length = runs[i + 1];
		// The type tests come before the values are read as numbers. The length is compared with
		// the tiles still free, not added to a total, so a huge length cannot overflow; the
		// subtraction cannot wrap because earlier runs never exceeded count. With count 6 and 4
		// tiles filled, a length of 3 is refused because only 2 are left.
		if (!value.is_number_unsigned() || value.get<uint64_t>() > UINT8_MAX || !length.is_number_unsigned() ||
		    length.get<uint64_t>() == 0 || length.get<uint64_t>() > count - bytes.size())
		{
			return false;
		}
		bytes.insert(bytes.end(), size_t(length.get<uint64_t>()), uint8_t(value.get<uint64_t>()));
	}
	// Runs that end too early fail here. An empty array passes only when count is 0.
	return bytes.size() == count;
}

bool readDangerMaps(const json &doc, DangerMaps &maps)
{
	// Negative map dimensions count as 0, as the conversion to size_t would make them enormous.
	// The size is that of the map now in memory, so that map has to be loaded before this is
	// called.
	const size_t count = size_t(std::max(mapWidth, 0)) * size_t(std::max(mapHeight, 0));
	const auto players = doc.find("players"), pass = doc.find("pass");
	// There must be one map for each of the MAP_PLAYERS slots, in slot order, plus the shared
	// "pass" field. The "pass" runs are read as the last part of this test, after the cheaper
	// checks.
	if (!doc.is_object() || players == doc.end() || !players->is_array() || players->size() != size_t(MAP_PLAYERS) ||
	    pass == doc.end() || !readRuns(*pass, count, maps.pass))
	{
		return false;
	}
	for (const json &player : *players)
	{
		// emplace_back returns the new element, so the runs are unpacked straight into place.
		// After a failure maps is partly filled, and the caller has to drop it.
		if (!readRuns(player, count, maps.players.emplace_back()))
		{
			return false;
		}
	}
	return true;
}
} // namespace

// Gathers the whole document in memory and hands it to saveJSONToFile in one call. A key added
// here takes effect on load only if loadMainFile or readFinalValues, or another reader of the
// file, picks it up.
void writeMainFile(const char *path, GAME_TYPE saveType)
{
	ASSERT(isSaveGameType(saveType), "invalid save type");
	json doc = json::object();
	// Updates the global flag as a side effect, and has to come before "saveKey", which is built
	// from it.
	saveGameOnMission = missionIsOffworld();
	doc["version"] = MAIN_FILE_VERSION;
	doc["versionFile"] = 2;
	// The low byte holds the campaign number and the next bit the off-world flag. Campaign 2 gives
	// 2 at home and 2 + 256 = 258 off-world. The mask keeps a larger campaign number from spilling
	// into the flag.
	doc["saveKey"] = (getCampaignNumber() & 0xffu) | (saveGameOnMission ? 256u : 0u);
	doc["campaignName"] = getCampaignName();
	doc["gameTime"] = gameTime;
	doc["missionTime"] = mission.startTime;
	doc["scrollMin"] = pair(scrollMinX, scrollMinY);
	doc["scrollMax"] = pair(scrollMaxX, scrollMaxY);
	doc["saveType"] = int(saveType);
	if (strlen(aLevelName) >= MAX_LEVEL_SIZE)
	{
		ASSERT(false, "Unable to save level name - too long (max %d) - %s", int(MAX_LEVEL_SIZE), aLevelName);
		// With a level name that is too long, the document is still written, but it ends with the
		// keys set so far: no players, game settings or random state.
		saveJSONToFile(doc, path);
		return;
	}
	doc["levelName"] = aLevelName;
	doc["radarPermitted"] = radarPermitted;
	doc["allowDesign"] = allowDesign;
	doc["missionOffTime"] = mission.time;
	doc["missionETA"] = mission.ETA;
	doc["missionCheatTime"] = mission.cheatTime;
	doc["missionHomeLZ"] = pair(mission.homeLZ_X, mission.homeLZ_Y);
	doc["missionPlayerPos"] = pair(mission.playerX, mission.playerY);
	doc["missionScrollMin"] = pair(mission.scrollMinX, mission.scrollMinY);
	doc["missionScrollMax"] = pair(mission.scrollMaxX, mission.scrollMaxY);
	doc["offWorldKeepLists"] = offWorldKeepLists;
	doc["rubbleTile"] = getRubbleTile();
	doc["waterTile"] = getWaterTile();
	// "objId" is the single number that older saves also have. The two exact counters after it are
	// checked against it on load, so all three must be taken from the same moment.
	doc["objId"] = objIdCounterForSave();
	doc["objIdSynchronised"] = objIdCounters().synchronised;
	doc["objIdUnsynchronised"] = objIdCounters().unsynchronised;
	doc["radarZoom"] = view::radarZoomLevel();
	doc["droidsToSafetyFlag"] = getDroidsToSafetyFlag();
	doc["reinforceTime"] = getReinforceStartTime();
	doc["playCountDown"] = getPlayCountDown();
	json players = json::array();
	// The smaller of the two limits ends the loop: the slots of the save format or the players
	// that NetPlay really holds.
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS && i < NetPlay.players.size(); ++i)
	{
		players.push_back(playerEntry(i));
	}
	doc["players"] = players;
	CameraView camera{};
	view::getCameraState(camera);
	doc["camera_position"] = json::array({camera.p.x, camera.p.y, camera.p.z});
	doc["camera_rotation"] = json::array({camera.r.x, camera.r.y, camera.r.z});
	json zones = json::array();
	for (uint32_t i = 0; i < SAVE_LANDING_ZONES; ++i)
	{
		const LANDING_ZONE *zone = getLandingZone(int(i));
		// A landing zone is known only by its place in the array, so the order of the zones is
		// part of the format.
		zones.push_back(json{{"start", pair(zone->x1, zone->y1)}, {"end", pair(zone->x2, zone->y2)}});
	}
	doc["landing_zones"] = zones;
	doc["playerHasWon"] = hasPlayerWon();
	doc["playerHasLost"] = hasPlayerLost();
	doc["gameType"] = int(game.type);
	doc["scavengers"] = game.scavengers;
	doc["mapName"] = game.map;
	doc["maxPlayers"] = game.maxPlayers;
	doc["gameName"] = game.name;
	doc["powerSetting"] = game.power;
	doc["baseSetting"] = game.base;
	doc["allianceSetting"] = game.alliance;
	doc["mapHasScavengers"] = game.mapHasScavengers;
	doc["mapMod"] = game.isMapMod;
	doc["mapRandom"] = game.isRandom;
	doc["techLevel"] = game.techLevel;
	doc["gameHash"] = game.hash.toString();
	doc["selectedPlayer"] = selectedPlayer;
	doc["multiplayer"] = bMultiPlayer;
	doc["playerCount"] = NetPlay.playercount;
	doc["hostPlayer"] = NetPlay.hostPlayer;
	doc["bComms"] = NetPlay.bComms;
	doc["modList"] = getLoadedModListString();
	doc["playerBuiltHQ"] = playerBuiltHQ;
	doc["challengeFileName"] = challengeFileName();
	doc["challengeActive"] = challengeActive();
	doc["builtInMap"] = builtInMap;
	doc["useTerrainOverrides"] = useTerrainOverrides;
	doc["inactivityMinutes"] = game.inactivityMinutes;
	doc["gameTimeLimitMinutes"] = game.gameTimeLimitMinutes;
	doc["playerLeaveMode"] = int(game.playerLeaveMode);
	doc["blindMode"] = int(game.blindMode);
	doc["tweakOptions"] = getCampaignTweakOptions();
	json strings = json::array();
	for (const auto &table : NetPlay.scriptSetPlayerDataStrings)
	{
		json entry = json::object();
		for (const auto &[key, value] : table)
		{
			entry[key] = value;
		}
		// The place in the array is the slot, so an empty table is still written as an empty
		// object; leaving it out would shift the tables after it.
		strings.push_back(entry);
	}
	doc["scriptSetPlayerDataStrings"] = strings;
	// Not part of the older documents: without it a loaded game would draw other random numbers than the saved
	// one, and peers that load the same save would still agree but the game would not go on as it was.
	doc["gameRandom"] = gameRandGetState();
	doc["messagesInFlight"] = messagesInFlightForSave();
	const DangerSchedule danger = dangerGetSchedule();
	// The order is the time, unsigned, then the player, which may be negative. readFinalValues
	// accepts exactly these two number types in these places.
	doc["dangerSchedule"] = json::array({danger.lastUpdate, danger.player});
	// The maps themselves show the objects of each player's last refresh, which a load cannot compute again.
	const DangerMaps dangerMaps = dangerGetMaps();
	// Without maps the key is left out altogether, and the load then skips the restore without
	// reporting an error.
	if (!dangerMaps.players.empty())
	{
		// This array hides the outer one of the same name, which is already stored in the
		// document.
		json players = json::array();
		for (const std::vector<uint8_t> &map : dangerMaps.players)
		{
			players.push_back(runsOf(map));
		}
		doc["dangerMaps"] = {{"players", std::move(players)}, {"pass", runsOf(dangerMaps.pass)}};
	}
	// Also new, and ignored by older readers: what the whole-number power and the map file leave out.
	json fires = json::array();
	for (const BurningTile &tile : burningTiles())
	{
		// restoreBurningTile gets the three values back in this same order.
		fires.push_back(json::array({tile.x, tile.y, tile.endTime}));
	}
	doc["burningTiles"] = fires;
	saveJSONToFile(doc, path);
}

void loadMainFile(const char *path)
{
	const auto doc = readMainFile(path);
	const auto inFlight = doc ? doc->find("messagesInFlight") : json::const_iterator();
	// Runs before the early return, so that it is also called, with a null pointer, when the file
	// or the key is missing. The default iterator above is never compared, because the test of doc
	// comes first. The pointer leads into doc, which lasts until this function returns.
	readMessagesInFlight(doc && inFlight != doc->end() ? &*inFlight : nullptr, path);
	if (!doc)
	{
		return;
	}
	readIf(*doc, "gameType", game.type);
	const auto campaign = doc->find("campaignName");
	if (campaign != doc->end() && campaign->is_string())
	{
		// An empty name in the file clears the campaign name, while a missing key or a value of
		// another type leaves the current one alone.
		if (campaign->get_ref<const std::string &>().empty())
		{
			clearCampaignName();
		}
		else
		{
			setCampaignName(campaign->get<std::string>());
		}
	}
	const auto scavengers = doc->find("scavengers");
	if (scavengers != doc->end())
	{
		// Read as unsigned, so that a negative value is reported as the large number it becomes.
		const uint32_t value = json_variant(*scavengers).toUInt();
		if (value <= 2)
		{
			game.scavengers = uint8_t(value);
		}
		else
		{
			debug(LOG_ERROR, "Invalid scavengers value: %u", unsigned(value));
		}
	}
	// The game keeps its players in tables of 11 slots, and every loop over the players stops at this count: a
	// larger one would have them read past their tables.
	const auto maxPlayers = doc->find("maxPlayers");
	if (maxPlayers != doc->end() && (maxPlayers->is_number() || maxPlayers->is_boolean()))
	{
		const int64_t value = integerOf(*maxPlayers);
		// The limits are tested before the value is narrowed to 8 bits, where 257 would turn into
		// an acceptable 1. A refused value leaves game.maxPlayers as it was.
		if (value >= 0 && value <= int64_t(SAVE_PLAYER_SLOTS))
		{
			game.maxPlayers = uint8_t(value);
		}
		else
		{
			debug(LOG_ERROR, "Invalid maxPlayers value: %lld", static_cast<long long>(value));
		}
	}
	readIf(*doc, "mapHasScavengers", game.mapHasScavengers);
	readIf(*doc, "playerBuiltHQ", playerBuiltHQ);
	const auto challenge = doc->find("challengeFileName");
	if (challenge != doc->end() && challenge->is_string())
	{
		setChallengeFileName(challenge->get<std::string>());
	}
	// The flag is reached only through functions, so a local copy starts with the current state;
	// without the key, that same state is set again.
	bool active = challengeActive();
	readIf(*doc, "challengeActive", active);
	setChallengeActive(active);
	readIf(*doc, "builtInMap", builtInMap);
	readIf(*doc, "useTerrainOverrides", useTerrainOverrides);
	readIf(*doc, "inactivityMinutes", game.inactivityMinutes);
	readIf(*doc, "gameTimeLimitMinutes", game.gameTimeLimitMinutes);
	readIf(*doc, "playerLeaveMode", game.playerLeaveMode);
	readIf(*doc, "blindMode", game.blindMode);
	readIf(*doc, "multiplayer", bMultiPlayer);
	const auto tweaks = doc->find("tweakOptions");
	if (tweaks != doc->end())
	{
		// If the key exists, the options are replaced as a whole, and with nothing at all if the
		// value is neither object nor array. An array gets its positions as names: [true, false]
		// becomes "0": true and "1": false.
		json options = json::object();
		if (tweaks->is_object() || tweaks->is_array())
		{
			for (const auto &[name, value] : tweaks->items())
			{
				options[name] = value;
			}
		}
		setCampaignTweakOptions(options);
	}
	forEachPlayerItem(*doc,
	                  [](uint32_t slot, const json &item)
	                  {
		                  if (slot < NetPlay.players.size())
		                  {
			                  // A player item without "faction" resets the faction to 0 and does
			                  // not keep the earlier value. Slots beyond the player table are
			                  // passed over.
			                  NetPlay.players[slot].faction = memberOr<uint8_t>(item, "faction", 0);
		                  }
	                  });
	const auto strings = doc->find("scriptSetPlayerDataStrings");
	if (strings != doc->end() && strings->is_array())
	{
		// Stops at the shorter of the two lists, so slots for which the file has no entry keep
		// their tables.
		for (size_t i = 0; i < strings->size() && i < NetPlay.scriptSetPlayerDataStrings.size(); ++i)
		{
			const json &entry = (*strings)[i];
			if (!entry.is_object())
			{
				debug(LOG_ERROR, "%s: scriptSetPlayerDataStrings[%zu] is not an object", path, i);
				continue;
			}
			std::map<std::string, std::string> table;
			for (const auto &[key, value] : entry.items())
			{
				if (value.is_string())
				{
					table[key] = value.get<std::string>();
				}
			}
			// The new table takes the place of the old one, so keys that are not in the save
			// disappear. Values that are not strings have been left out.
			NetPlay.scriptSetPlayerDataStrings[i] = std::move(table);
		}
	}
}

namespace
{
// Parses the file a second time, since loadMainFile does not keep its document. It deals with
// values that depend on the state the load has built, such as the players' power and the size of
// the map.
void readFinalValues(const char *path)
{
	const auto doc = readMainFile(path);
	if (!doc)
	{
		return;
	}
	readIf(*doc, "techLevel", game.techLevel);
	// The id counters as they were, so that the objects made after the load get the ids they got in the game that
	// was saved; older saves have only the rounded number, which the load has taken.
	const auto objId = doc->find("objId"), synchronised = doc->find("objIdSynchronised"),
	           unsynchronised = doc->find("objIdUnsynchronised");
	// The call that sets the counters is the last term, so it runs only when all three numbers are
	// present and fit in 32 bits. The message appears only when that call refuses them; missing or
	// unusable keys are passed over silently.
	if (objId != doc->end() && synchronised != doc->end() && unsynchronised != doc->end() &&
	    objId->is_number_unsigned() && synchronised->is_number_unsigned() && unsynchronised->is_number_unsigned() &&
	    objId->get<uint64_t>() <= UINT32_MAX && synchronised->get<uint64_t>() <= UINT32_MAX &&
	    unsynchronised->get<uint64_t>() <= UINT32_MAX &&
	    !objIdCountersFromSave(objId->get<uint32_t>(),
	                           {synchronised->get<uint32_t>(), unsynchronised->get<uint32_t>()}))
	{
		debug(LOG_ERROR, "%s: the object id counters do not fit the saved id; they are rounded up", path);
	}
	forEachPlayerItem(*doc,
	                  [](uint32_t slot, const json &item)
	                  {
		                  const auto recycled = item.find("recycled_droids");
		                  if (recycled != item.end() && recycled->is_array())
		                  {
			                  for (const json &value : *recycled)
			                  {
				                  if (value.is_number_integer())
				                  {
					                  queueRecycledExperience(slot, value.get<int32_t>());
				                  }
			                  }
		                  }
		                  // Only where the load gave the player the saved power, not the level's starting power.
		                  const auto fraction = item.find("powerFraction");
		                  // If the save has power 1300 and the player now has 1300, the fraction
		                  // is put back; if the player has 2500, it is not, as it belongs to
		                  // another balance. A missing "power" is compared as -1.
		                  if (fraction != item.end() && fraction->is_number_unsigned() &&
		                      fraction->get<uint64_t>() <= UINT32_MAX &&
		                      memberOr<int64_t>(item, "power", -1) == getPower(slot))
		                  {
			                  setPowerFraction(slot, fraction->get<uint32_t>());
		                  }
		                  const auto waiting = item.find("powerQueue");
		                  if (waiting != item.end() && waiting->is_array())
		                  {
			                  std::vector<PowerRequest> queue;
			                  for (const json &request : *waiting)
			                  {
				                  // A malformed request, or one whose amount is not above 0, is
				                  // dropped, and the others keep their order. The size test has to
				                  // precede the use of the elements.
				                  if (request.is_array() && request.size() == 2 && request[0].is_number_unsigned() &&
				                      request[0].get<uint64_t>() <= UINT32_MAX && request[1].is_number_integer() &&
				                      request[1].get<int64_t>() > 0)
				                  {
					                  // The pair [7, 100] in the file is id 7 with amount 100, so
					                  // it becomes {100, 7} here.
					                  queue.push_back({request[1].get<int64_t>(), request[0].get<uint32_t>()});
				                  }
			                  }
			                  // An empty array still replaces the queue with an empty one; only a
			                  // missing or unusable key leaves the present queue alone.
			                  setPowerQueue(slot, std::move(queue));
		                  }
		                  // Starts from a copy of the current statistics, so that fields not
		                  // listed below keep their values. Those listed become 0 when the save
		                  // lacks them.
		                  PLAYERSTATS stats = multiStatsOf(slot);
		                  // Reading as unsigned and casting back undoes the conversion made on
		                  // writing: 4294967291 becomes -5 again.
		                  stats.recentScore = int32_t(memberOr<uint32_t>(item, "recentScore", 0));
		                  stats.recentKills = int32_t(memberOr<uint32_t>(item, "recentKills", 0));
		                  stats.recentDroidsKilled = memberOr<uint32_t>(item, "recentDroidsKilled", 0);
		                  stats.recentDroidsLost = memberOr<uint32_t>(item, "recentDroidsLost", 0);
		                  stats.recentDroidsBuilt = memberOr<uint32_t>(item, "recentDroidsBuilt", 0);
		                  stats.recentStructuresKilled = memberOr<uint32_t>(item, "recentStructuresKilled", 0);
		                  stats.recentStructuresLost = memberOr<uint32_t>(item, "recentStructuresLost", 0);
		                  stats.recentStructuresBuilt = memberOr<uint32_t>(item, "recentStructuresBuilt", 0);
		                  stats.recentResearchComplete = memberOr<uint32_t>(item, "recentResearchComplete", 0);
		                  stats.recentPowerLost = memberOr<uint64_t>(item, "recentPowerLost", 0);
		                  stats.recentDroidPowerLost = memberOr<uint64_t>(item, "recentDroidPowerLost", 0);
		                  stats.recentStructurePowerLost = memberOr<uint64_t>(item, "recentStructurePowerLost", 0);
		                  stats.recentPowerWon = memberOr<uint64_t>(item, "recentPowerWon", 0);
		                  stats.recentResearchPotential = memberOr<uint64_t>(item, "recentResearchPotential", 0);
		                  stats.recentResearchPerformance = memberOr<uint64_t>(item, "recentResearchPerformance", 0);
		                  setMultiStats(slot, stats, true);
	                  });
	const auto danger = doc->find("dangerSchedule");
	// The size is tested before the elements are touched, because indexing a constant JSON array
	// beyond its end is undefined.
	if (danger != doc->end() && danger->is_array() && danger->size() == 2 && (*danger)[0].is_number_unsigned() &&
	    (*danger)[1].is_number_integer())
	{
		dangerSetSchedule({(*danger)[0].get<uint32_t>(), (*danger)[1].get<int32_t>()});
	}
	const auto dangerMaps = doc->find("dangerMaps");
	if (dangerMaps != doc->end())
	{
		DangerMaps maps;
		// dangerSetMaps is reached only with completely read maps. A failure in either step gives
		// the same message, and the rest of the load goes on.
		if (!readDangerMaps(*dangerMaps, maps) || !dangerSetMaps(maps))
		{
			debug(LOG_ERROR, "%s: invalid danger maps; the computer players' maps are computed afresh", path);
		}
	}
	const auto fires = doc->find("burningTiles");
	if (fires != doc->end() && fires->is_array())
	{
		for (const json &fire : *fires)
		{
			// The end time has to fit in 16 bits because it is narrowed below, where 70000 would
			// become 4464. One bad entry is skipped without losing the other fires.
			if (!fire.is_array() || fire.size() != 3 || !fire[0].is_number_integer() ||
			    !fire[1].is_number_integer() || !fire[2].is_number_unsigned() || fire[2].get<uint64_t>() > UINT16_MAX)
			{
				// The text of the entry is cut to 40 characters, so that a large broken value does
				// not fill the log.
				debug(LOG_ERROR, "%s: invalid burning tile %s", path, fire.dump().substr(0, 40).c_str());
				continue;
			}
			restoreBurningTile({fire[0].get<int32_t>(), fire[1].get<int32_t>(), fire[2].get<uint16_t>()});
		}
	}
	restoreGameRandom(*doc, path);
}
} // namespace

// Each step reads or restores on its own: if the file cannot be read, readFinalValues returns
// early and the two steps after it still run.
void loadMainFileFinal(const char *path)
{
	// The game queues exist and the game time is set: the messages on their way at the save go back into them.
	restoreMessagesInFlight(path);
	readFinalValues(path);
	restartSavedRoutes();
	// Last, so that the tick under way goes on from the saved sync register whatever the load logged.
	restoreSyncRegister();
}

bool mapUsesTerrainOverrides(const char *levelName)
{
	// The comparison is exact and minds upper and lower case: one level name gives false, every
	// other name true. The name must not be null.
	return strcmp(levelName, "Zozuvid") != 0;
}
