// The replay options JSON: random seed, version, game settings, in-game state, player slots and statistics.
#include "src/multiplay/replayoptions.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/textformat.h"
#include "lib/framework/version.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/vxfile.h"
#include "lib/sdl/dialogs.h"
#include "src/data/datahash.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/searchpath.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/objects/baseobject.h"
#include "src/map/mapgrid.h"
#include "src/objects/gamerandom.h"
#include "src/objects/gamesettings.h"
#include "src/save/mainfile.h"
#include "src/mission/campaigninfo.h"
#include "src/services/activity.h"

#include <physfs.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Writes the state a recorded game starts from into JSON and puts it back for playback.
// saveOptions and saveMap produce the options and the map bytes, optionsUpdatePlayerInfo later
// refreshes the slot records in options already saved, and restoreOptions takes both back in. The
// ToJson and FromJson functions work in pairs, so a key renamed in one must be renamed in the
// other. Restoring parses and range-checks scratch records before it writes to game, ingame and
// NetPlay; when a later step returns false, those already hold the replay's values.
constexpr size_t kMaxEmbeddedMap = 153600;

// Cuts the text to size - 1 bytes and always ends it with a zero: "valley" into a 4-byte array
// gives "val". The size must be at least 1, since size - 1 would wrap around at 0. The cut counts
// bytes, not characters.
void copyText(char *out, size_t size, const std::string &text)
{
	const size_t n = std::min(text.size(), size - 1);
	std::memcpy(out, text.data(), n);
	out[n] = '\0';
}

} // namespace

// Enums go out as plain numbers and hashes as text, so gameFromJson has to cast and parse them
// back. Renumbering one of these enums would change the meaning of replays already saved.
nlohmann::json gameToJson(const MULTIPLAYERGAME &g)
{
	nlohmann::json j = nlohmann::json::object();
	j["type"] = static_cast<int>(g.type);
	j["scavengers"] = g.scavengers;
	j["map"] = g.map;
	j["maxPlayers"] = g.maxPlayers;
	j["name"] = g.name;
	j["hash"] = g.hash.toString();
	nlohmann::json mods = nlohmann::json::array();
	for (const Sha256 &mod : g.modHashes)
	{
		mods.push_back(mod.toString());
	}
	j["modHashes"] = mods;
	j["power"] = g.power;
	j["base"] = g.base;
	j["alliance"] = g.alliance;
	j["mapHasScavengers"] = g.mapHasScavengers;
	j["isMapMod"] = g.isMapMod;
	j["isRandom"] = g.isRandom;
	j["techLevel"] = g.techLevel;
	j["inactivityMinutes"] = g.inactivityMinutes;
	j["gameTimeLimitMinutes"] = g.gameTimeLimitMinutes;
	j["playerLeaveMode"] = static_cast<int>(g.playerLeaveMode);
	j["blindMode"] = static_cast<int>(g.blindMode);
	return j;
}

// Missing required keys and wrong types throw; the replay reader treats that as an unreadable replay.
MULTIPLAYERGAME gameFromJson(const nlohmann::json &j)
{
	MULTIPLAYERGAME g;
	// The cast accepts any number. Whether it is a type that can be played is decided afterwards
	// by gameInRange, so a record from here must not be used before that check.
	g.type = static_cast<LEVEL_TYPE>(j.at("type").get<int>());
	g.scavengers = j.at("scavengers").get<uint8_t>();
	copyText(g.map, sizeof(g.map), j.at("map").get<std::string>());
	g.maxPlayers = j.at("maxPlayers").get<uint8_t>();
	copyText(g.name, sizeof(g.name), j.at("name").get<std::string>());
	g.hash.fromString(j.at("hash").get<std::string>());
	for (const auto &mod : j.at("modHashes"))
	{
		Sha256 hash;
		hash.fromString(mod.get<std::string>());
		g.modHashes.push_back(hash);
	}
	g.power = j.at("power").get<uint32_t>();
	g.base = j.at("base").get<uint8_t>();
	g.alliance = j.at("alliance").get<uint8_t>();
	g.mapHasScavengers = j.at("mapHasScavengers").get<bool>();
	g.isMapMod = j.at("isMapMod").get<bool>();
	g.isRandom = j.at("isRandom").get<bool>();
	g.techLevel = j.at("techLevel").get<uint32_t>();
	// These last four keys may be missing, and the defaults then stand in: 4 for the inactivity
	// minutes, 0 for the rest. A key that is present with the wrong type still throws.
	g.inactivityMinutes = j.value("inactivityMinutes", 4u);
	g.gameTimeLimitMinutes = j.value("gameTimeLimitMinutes", 0u);
	g.playerLeaveMode = static_cast<PLAYER_LEAVE_MODE>(j.value("playerLeaveMode", 0));
	g.blindMode = static_cast<BLIND_MODE>(j.value("blindMode", 0));
	return g;
}

namespace
{
nlohmann::json ingameToJson(const MULTIPLAYERINGAME &in)
{
	nlohmann::json limits = nlohmann::json::array();
	for (const StructureLimitEntry &e : in.structureLimits)
	{
		limits.push_back({{"id", e.id}, {"limit", e.limit}});
	}
	// The side is stored as a bool, true for InGameSide::HOST_OR_SINGLEPLAYER. Every other value
	// reads back as MULTIPLAYER_CLIENT.
	return {{"side", in.side == InGameSide::HOST_OR_SINGLEPLAYER}, {"structureLimits", limits}, {"flags", in.flags}};
}

void ingameFromJson(const nlohmann::json &j, MULTIPLAYERINGAME &in)
{
	in = MULTIPLAYERINGAME();
	in.side = j.at("side").get<bool>() ? InGameSide::HOST_OR_SINGLEPLAYER : InGameSide::MULTIPLAYER_CLIENT;
	const nlohmann::json &limits = j.at("structureLimits");
	// Looping over a JSON value that is not an array raises no error by itself: null would pass as
	// an empty list and an object would yield its values. The check makes both count as
	// unreadable.
	if (!limits.is_array())
	{
		// Throws the library's own exception type, so callers handle this like any other key of
		// the wrong type.
		throw nlohmann::json::type_error::create(302, "structureLimits is not an array", &limits);
	}
	for (const auto &e : limits)
	{
		in.structureLimits.push_back({e.at("id").get<uint32_t>(), e.at("limit").get<uint32_t>()});
	}
	in.flags = j.at("flags").get<uint32_t>();
}

// "kick" is always written as false, whatever the slot holds, and playerFromJson does not read it.
// The download list is not recorded at all.
nlohmann::json playerToJson(const PLAYER &p)
{
	return {{"name", p.name},
	        {"position", p.position},
	        {"colour", p.colour},
	        {"allocated", p.allocated},
	        {"heartattacktime", p.heartattacktime},
	        {"heartbeat", p.heartbeat},
	        {"kick", false},
	        {"team", p.team},
	        {"ready", p.ready},
	        {"ai", p.ai},
	        {"difficulty", static_cast<int>(p.difficulty)},
	        {"faction", p.faction},
	        {"isSpectator", p.isSpectator},
	        {"isAdmin", p.isAdmin}};
}

// Only the recorded fields; the slot's other state (its download list) is the caller's.
void playerFromJson(const nlohmann::json &j, PLAYER &p)
{
	// Cut to NET_PLAYER_NAME_SIZE - 1 bytes, which leaves room for the closing zero.
	p.setName(j.at("name").get<std::string>().substr(0, NET_PLAYER_NAME_SIZE - 1).c_str());
	p.position = j.at("position").get<int32_t>();
	p.colour = j.at("colour").get<int32_t>();
	p.allocated = j.at("allocated").get<bool>();
	p.heartattacktime = j.at("heartattacktime").get<uint32_t>();
	p.heartbeat = j.at("heartbeat").get<bool>();
	p.team = j.at("team").get<int32_t>();
	p.ready = j.at("ready").get<bool>();
	p.ai = j.at("ai").get<int8_t>();
	p.difficulty = static_cast<AIDifficulty>(j.at("difficulty").get<int8_t>());
	p.faction = j.at("faction").get<uint8_t>();
	p.isSpectator = j.at("isSpectator").get<bool>();
	// The only optional key of a slot: a record without it loads as a player who is no admin.
	p.isAdmin = j.value("isAdmin", false);
}

// Both ends belong to the range. The values are compared as int64_t, so unsigned 32-bit settings
// and negative numbers such as a team of -1 are both judged without wrapping. SIZE_MAX as the slot
// means the option belongs to no slot and only selects the wording of the log line.
bool inRange(int64_t value, int64_t low, int64_t high, const char *what, size_t slot = SIZE_MAX)
{
	if (value >= low && value <= high)
	{
		return true;
	}
	if (slot == SIZE_MAX)
	{
		debug(LOG_ERROR, "Replay option %s is %lld, outside %lld to %lld", what, static_cast<long long>(value),
		      static_cast<long long>(low), static_cast<long long>(high));
	}
	else
	{
		debug(LOG_ERROR, "Replay option %s of slot %zu is %lld, outside %lld to %lld", what, slot,
		      static_cast<long long>(value), static_cast<long long>(low), static_cast<long long>(high));
	}
	return false;
}

} // namespace

// A value the game could never have been started with would play a different game, or part from the recorded
// checksums at every tick: such a replay is refused before anything of the running game changes.
bool gameInRange(const MULTIPLAYERGAME &g, const MULTIPLAYERINGAME &in)
{
	// Only skirmish and multiplayer types pass; a campaign type is refused here.
	const bool skirmishType =
	    g.type == SKIRMISH || g.type == MULTI_SKIRMISH2 || g.type == MULTI_SKIRMISH3 || g.type == MULTI_SKIRMISH4;
	if (!skirmishType)
	{
		debug(LOG_ERROR, "Replay option game type %d is not a skirmish or multiplayer game", int(g.type));
		return false;
	}
	// The chain stops at the first value out of range, so a refused replay logs one reason, not
	// all of them. The flags limit is the sum of all bits up to MPFLAGS_MAX: if the highest flag
	// were 8, it would be (8 << 1) - 1 = 15, and every combination of the lower flags would pass.
	return inRange(g.scavengers, NO_SCAVENGERS, ULTIMATE_SCAVENGERS, "scavengers") &&
	       inRange(g.maxPlayers, 1, MAX_PLAYERS, "maxPlayers") && inRange(g.base, CAMP_CLEAN, CAMP_WALLS, "base") &&
	       inRange(g.alliance, NO_ALLIANCES, ALLIANCES_UNSHARED, "alliance") &&
	       inRange(g.techLevel, TECH_1, TECH_4, "techLevel") &&
	       inRange(int64_t(g.playerLeaveMode), 0, int64_t(PLAYER_LEAVE_MODE::SPLIT_WITH_TEAM), "playerLeaveMode") &&
	       inRange(g.blindMode, BLIND_MODE_NONE, BLIND_GAME_SIMPLE_LOBBY, "blindMode") &&
	       inRange(in.flags, 0, (MPFLAGS_MAX << 1) - 1, "flags");
}

namespace
{
bool playerInRange(const PLAYER &p, size_t slot)
{
	constexpr int64_t lastSlot = MAX_CONNECTED_PLAYERS - 1;
	// Position, colour and team share the same limits, 0 to MAX_CONNECTED_PLAYERS - 1. The upper
	// limit for ai is simply the largest int8_t, so in practice only a number below AI_OPEN fails
	// there.
	return inRange(p.position, 0, lastSlot, "position", slot) && inRange(p.colour, 0, lastSlot, "colour", slot) &&
	       inRange(p.team, 0, lastSlot, "team", slot) && inRange(p.ai, AI_OPEN, INT8_MAX, "ai", slot) &&
	       inRange(int64_t(p.difficulty), int64_t(AIDifficulty::HUMAN), int64_t(AIDifficulty::INSANE), "difficulty",
	               slot) &&
	       inRange(p.faction, 0, 2, "faction", slot);
}

bool checkPlayersArray(const nlohmann::json &players)
{
	if (!players.is_array())
	{
		debug(LOG_ERROR, "Invalid netplay.players (not an array)");
		return false;
	}
	// Callers use the array index as the slot number, so a longer array would run past
	// NetPlay.players. A shorter one is accepted, and the slots beyond its end then keep what they
	// hold.
	if (players.size() > NetPlay.players.size())
	{
		debug(LOG_ERROR, "Unsupported netplay.players size (%zu)", players.size());
		return false;
	}
	return true;
}


// Only informs the player: it returns nothing, and the restore goes on after the dialog. It stays
// silent when both the version string and the replay format match.
void warnAboutVersion(const std::string &replayVersion, uint32_t major, uint32_t minor)
{
	const bool versionDiffers = replayVersion != vexmoorVersionNumber();
	if (!versionDiffers && NETisCurrentReplayFormat(major, minor))
	{
		return;
	}
	if (versionDiffers)
	{
		debug(LOG_INFO, "Version string mismatch: (replay: %s) - (current: %s)", replayVersion.c_str(),
		      vexmoorVersionNumber());
	}
	std::string text =
	    _("The version of Vexmoor used to save this replay file does not match the currently-running version.");
	text += "\n\n";
	text += astringf(_("Replay File Saved With: \"%s\""), replayVersion.c_str());
	text += "\n";
	// Names whatever differs. With equal version strings only the replay format can be the reason,
	// so its numbers are shown instead of the same version twice.
	if (versionDiffers)
	{
		text += astringf(_("Current Vexmoor Version: \"%s\""), vexmoorVersionNumber());
	}
	else
	{
		text += astringf("Replay File NetcodeVer: (0x%x, 0x%x)", major, minor);
		text += "\n";
		text += astringf("Current Vexmoor NetcodeVer: (0x%x, 0x%x)", NETreplayFormatMajor, NETreplayFormatMinor);
	}
	text += "\n\n";
	text += _("Replays should usually be played back with the same version used to save the replay.");
	text += "\n";
	text += _("The replay may not playback successfully, or there may be differences in the simulation.");
	// A different version brings up a warning. The same version with another replay format brings
	// up an error dialog.
	vxDisplayDialog(versionDiffers ? VX_DIALOG_WARNING : VX_DIALOG_ERROR, _("Replay Version Mismatch"), text.c_str());
}
// Every mod the game ran with must be present, whole, among the downloaded mods.
bool checkDownloadedMods(const std::vector<Sha256> &modHashes)
{
	// An empty list, a game without mods, passes at once. The first mod that fails ends the check,
	// so mods after it are not reported.
	for (const Sha256 &hash : modHashes)
	{
		const std::string path = "mods/downloads/" + hash.toString();
		if (!PHYSFS_exists(path.c_str()))
		{
			debug(LOG_ERROR, "Downloaded mod does not exist: %s", path.c_str());
			return false;
		}
		// A file is named after its hash, but a download that broke off has the right name too.
		// Only hashing the content shows that it is whole.
		if (sha256OfFile(path.c_str()) != hash)
		{
			debug(LOG_ERROR, "Downloaded mod is incomplete or corrupt: %s", path.c_str());
			return false;
		}
		debug(LOG_INFO, "Downloaded mod found: %s", path.c_str());
	}
	return true;
}
} // namespace

// Needs the global game state as it was at the start of the match. On false the options are
// already partly filled, so the caller has to discard them.
bool VXGameReplayOptionsHandler::saveOptions(nlohmann::json &options) const
{
	options = nlohmann::json::object();
	options["randSeed"] = gameRandGetSeed();
	options["versionString"] = vexmoorVersionNumber();
	nlohmann::json dataHash = nlohmann::json::array();
	// Recorded as information: restoreOptions does not read this key and resets DataHash instead.
	for (uint32_t slot : DataHash)
	{
		dataHash.push_back(slot);
	}
	options["dataHash"] = dataHash;
	options["game"] = gameToJson(game);
	options["ingame"] = ingameToJson(ingame);
	// Playback does not return to this slot; restoreOptions selects the viewer slot it adds.
	options["selectedPlayer"] = selectedPlayer;
	options["campaignName"] = getCampaignName();
	options["tweakOptions"] = getCampaignTweakOptions();
	nlohmann::json players = nlohmann::json::array();
	for (const PLAYER &p : NetPlay.players)
	{
		players.push_back(playerToJson(p));
	}
	// The dot is part of the key. These are flat entries of the top object, not members of a
	// "netplay" object, and they must be looked up by the full name.
	options["netplay.players"] = players;
	options["netplay.hostPlayer"] = NetPlay.hostPlayer;
	options["netplay.bComms"] = NetPlay.bComms;
	nlohmann::json stats;
	if (!saveMultiStatsToJSON(stats))
	{
		debug(LOG_ERROR, "Failed to save multistats info to JSON");
		return false;
	}
	options["multistats"] = stats;
	return true;
}

// True with no bytes is a normal result with three causes: a map mod, a map without a file of its
// own, and a file above the size limit. Playback must then find the map installed. False means
// that the map could not be found or read.
bool VXGameReplayOptionsHandler::saveMap(EmbeddedMapData &embeddedMapData) const
{
	ASSERT_OR_RETURN(false, embeddedMapData.mapBinaryData.empty(), "Non empty output buffer?");
	// restoreOptions accepts embedded bytes only with version 1, so a changed layout needs a new
	// number on both sides.
	embeddedMapData.dataVersion = 1;
	if (game.isMapMod)
	{
		return true;
	}
	LEVEL_DATASET *mapData = levFindDataSet(game.map, &game.hash);
	ASSERT_OR_RETURN(false, mapData != nullptr, "Unable to find map??");
	// No file name marks a built-in map; restoreOptions draws the same conclusion when it sets
	// builtInMap.
	if (mapData->realFileName == nullptr)
	{
		return true;
	}
	PHYSFS_Io *file = vxOpenReadStream(mapData->realFileName);
	if (!file)
	{
		debug(LOG_INFO, "Unable to open for reading: %s; error: %s", mapData->realFileName,
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		return false;
	}
	const PHYSFS_sint64 filesize = file->length(file);
	bool ok = filesize > 0;
	ASSERT(ok, "Invalid filesize");
	// The limit is 153600 bytes, or 150 KiB. A file of exactly that size is embedded, while one
	// byte more leaves the buffer empty and still counts as success.
	if (ok && static_cast<size_t>(filesize) <= kMaxEmbeddedMap)
	{
		embeddedMapData.mapBinaryData.resize(static_cast<size_t>(filesize));
		ok = vxReadStream(file, embeddedMapData.mapBinaryData.data(), static_cast<uint64_t>(filesize)) == filesize;
		ASSERT(ok, "Read failed");
	}
	// Every path after the opening has to come through here, as nothing else closes the stream.
	// That is why failures are collected in ok instead of returning early.
	file->destroy(file);
	return ok;
}

// Brings the player names in saved options up to date. Only the name comes from the live slot;
// position, team and the rest stay as they were at the start, because playback must begin from
// that state.
bool VXGameReplayOptionsHandler::optionsUpdatePlayerInfo(nlohmann::json &options) const
{
	// On a JSON object, this operator adds a missing key with a null value. The array check then
	// refuses it, so options without slots give false, not an exception.
	nlohmann::json &players = options["netplay.players"];
	if (!checkPlayersArray(players))
	{
		return false;
	}
	for (size_t i = 0; i < players.size(); ++i)
	{
		PLAYER record;
		try
		{
			// Reading the record and writing it again also validates it. Exceptions are caught
			// here, unlike in restoreOptions, where they go on to the caller. When slot i fails,
			// the slots before it have already been rewritten.
			playerFromJson(players[i], record);
		}
		catch (const nlohmann::json::exception &e)
		{
			debug(LOG_ERROR, "Invalid netplay.players[%zu]: %s", i, e.what());
			return false;
		}
		record.setName(NetPlay.players[i].name);
		players[i] = playerToJson(record);
	}
	// A blind game's replay was begun with the identities shown then; it keeps the ones the players proved.
	if (game.blindMode != BLIND_MODE_NONE && options.contains("multistats"))
	{
		return updateMultiStatsIdentitiesInJSON(options["multistats"], true);
	}
	return true;
}

bool VXGameReplayOptionsHandler::restoreOptions(const nlohmann::json &options, EmbeddedMapData &&embeddedMapData,
                                                uint32_t replayFormatMajor, uint32_t replayFormatMinor)
{
	// Everything is read and checked into scratch records first: a broken replay changes nothing.
	const uint32_t seed = options.at("randSeed").get<uint32_t>();
	const std::string versionString = options.at("versionString").get<std::string>();
	const MULTIPLAYERGAME newGame = gameFromJson(options.at("game"));
	MULTIPLAYERINGAME newIngame;
	ingameFromJson(options.at("ingame"), newIngame);
	const nlohmann::json &players = options.at("netplay.players");
	if (!checkPlayersArray(players))
	{
		return false;
	}
	// Starts from copies of the live slots rather than blank records, so that fields
	// playerFromJson does not set, such as vxFiles, are still there when the records are assigned
	// back.
	std::vector<PLAYER> newPlayers(NetPlay.players.begin(), NetPlay.players.begin() + std::ptrdiff_t(players.size()));
	for (size_t i = 0; i < players.size(); ++i)
	{
		playerFromJson(players[i], newPlayers[i]);
	}
	const uint32_t hostPlayer = options.at("netplay.hostPlayer").get<uint32_t>();
	const bool bComms = options.at("netplay.bComms").get<bool>();
	// The readers only make sure that keys exist and types fit; the values are judged here and in
	// the loop below. Both must stay ahead of gameSRand, the first call that touches the running
	// game.
	if (!gameInRange(newGame, newIngame) || !inRange(hostPlayer, 0, MAX_CONNECTED_PLAYERS - 1, "hostPlayer"))
	{
		return false;
	}
	for (size_t i = 0; i < newPlayers.size(); ++i)
	{
		if (!playerInRange(newPlayers[i], i))
		{
			return false;
		}
	}

	gameSRand(seed);
	warnAboutVersion(versionString, replayFormatMajor, replayFormatMinor);
	game = newGame;
	ingame = newIngame;
	const auto campaignName = options.find("campaignName");
	// A missing, non-text or empty name all mean that there is none. It is then cleared
	// explicitly, or the name of a game played earlier would remain in force; the tweak options
	// below follow the same rule.
	if (campaignName != options.end() && campaignName->is_string() && !campaignName->get<std::string>().empty())
	{
		setCampaignName(campaignName->get<std::string>());
	}
	else
	{
		clearCampaignName();
	}
	const auto tweakOptions = options.find("tweakOptions");
	if (tweakOptions != options.end() && tweakOptions->is_object())
	{
		setCampaignTweakOptions(*tweakOptions);
	}
	else
	{
		clearCampaignTweakOptions();
	}
	for (size_t i = 0; i < newPlayers.size(); ++i)
	{
		PLAYER &slot = NetPlay.players[i];
		slot = newPlayers[i];
		if (slot.vxFiles)
		{
			// The recorded slots have nothing to download, so entries left over from an earlier
			// session are dropped.
			slot.vxFiles->clear();
		}
		else
		{
			ASSERT(false, "Null vxFiles?");
		}
	}
	NetPlay.hostPlayer = hostPlayer;
	NetPlay.bComms = bComms;
	if (!loadMultiStatsFromJSON(options.at("multistats")))
	{
		debug(LOG_ERROR, "Failed to load multistats info from JSON");
		return false;
	}

	// The level list is rebuilt so that the replay's map, embedded or installed, is found as it was recorded.
	levFreeAllDataSets();
	// The order matters: the old data sets are freed before the list is reset, and the search path
	// is rebuilt before buildMapList looks for maps through it.
	levResetDataSetList();
	rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true);
	pal_Init();
	if (!buildMapList(false))
	{
		debug(LOG_ERROR, "Failed to build map list");
		return false;
	}

	// Empty data is no error: saveMap leaves it empty for map mods, built-in maps and large files.
	if (embeddedMapData.dataVersion == 1 && !embeddedMapData.mapBinaryData.empty())
	{
		if (embeddedMapData.mapBinaryData.size() <= kMaxEmbeddedMap)
		{
			// Has to happen before the lookup below, which is what finds the map. The bytes are
			// moved out, so embeddedMapData must not be read afterwards.
			setSpecialInMemoryMap(std::move(embeddedMapData.mapBinaryData));
		}
		else
		{
			// Too much data is logged and ignored, not refused outright. The replay can still play
			// if the same map is installed.
			debug(LOG_ERROR, "Embedded map data size (%zu) exceeds maximum supported size",
			      embeddedMapData.mapBinaryData.size());
		}
	}
	// Searched by name and hash together, so another map that merely shares the name is not taken
	// for the recorded one.
	LEVEL_DATASET *level = levFindDataSet(game.map, &game.hash);
	if (level == nullptr)
	{
		debug(LOG_POPUP, "Missing map used for replay: \"%s\" (hash: %s)", game.map, game.hash.toString().c_str());
		return false;
	}
	builtInMap = level->realFileName == nullptr;
	// Terrain overrides are considered for built-in maps only; for a map from a file the name is
	// not even looked up.
	useTerrainOverrides = builtInMap && mapUsesTerrainOverrides(level->name.c_str());
	if (!checkDownloadedMods(game.modHashes))
	{
		return false;
	}
	if (level->realFileName != nullptr && CheckForMod(level->realFileName))
	{
		// Only ever switched on: a replay recorded with a map mod keeps the flag even if this
		// check finds none.
		game.isMapMod = true;
	}
	// Replaces the recorded value with what the map found on this machine says.
	game.isRandom = CheckForRandom(level->realFileName, level->apDataFiles[0].c_str());
	resetDataHash();
	decideVRF();

	// The viewer's slot is appended at the end and must get the index MAX_CONNECTED_PLAYERS. If a
	// viewer from an earlier replay were still in the list, the new one would land one place
	// further on, so any other size is refused.
	if (NetPlay.players.size() != MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_ERROR, "Unexpected NetPlay.players.size(): %zu", NetPlay.players.size());
		return false;
	}
	NetPlay.players.emplace_back();
	const uint32_t viewer = MAX_CONNECTED_PLAYERS;
	NET_InitPlayer(viewer, false, false, false);
	NetPlay.players[viewer].allocated = true;
	NetPlay.players[viewer].setName("Replay Viewer");
	NetPlay.players[viewer].isSpectator = true;
	// The viewer takes a slot of its own behind the recorded ones, so watching does not put the
	// local player in the place of anyone who took part.
	selectedPlayer = realSelectedPlayer = viewer;
	// Runs up to and including the viewer, so the added slot gets a queue as well. All of them are
	// local only, since no other machine takes part in playback.
	for (uint32_t slot = 0; slot <= viewer; ++slot)
	{
		NETcreateQueue(NETgameQueue(slot));
		NETsetQueueLocalOnly(NETgameQueue(slot));
	}
	// The viewer hosts nothing: it runs the recorded ticks as fast as it is allowed to.
	NetPlay.isHost = false;
	NetPlay.isHostAlive = true;
	return true;
}

size_t VXGameReplayOptionsHandler::desiredBufferSize() const
{
	const auto mode = ActivityManager::instance().getCurrentGameMode();
	// The modes that return 0 are listed one by one, so a mode added later reaches the log line
	// below instead of quietly getting a size. Only multiplayer asks for a buffer, with the
	// largest value size_t can hold.
	switch (mode)
	{
	case ActivityManager::GameMode::MENUS:
	case ActivityManager::GameMode::CAMPAIGN:
	case ActivityManager::GameMode::CHALLENGE:
	case ActivityManager::GameMode::SKIRMISH:
		return 0;
	case ActivityManager::GameMode::MULTIPLAYER:
		return std::numeric_limits<size_t>::max();
	default:
		break;
	}
	debug(LOG_INFO, "Unhandled case: %u", static_cast<unsigned>(mode));
	return 0;
}

size_t VXGameReplayOptionsHandler::maximumEmbeddedMapBufferSize() const
{
	// The same limit saveMap writes by and restoreOptions checks, so a map that could be embedded
	// is not turned away for its size on reading.
	return kMaxEmbeddedMap;
}
