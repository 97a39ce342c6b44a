// The game data record of a save: gathered from the running game, written as "gam.json" and read back.
#include "src/save/gamedata.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/control/viewhooks.h"
#include "src/map/mapgrid.h"
#include "src/mission/mission.h"
#include "src/multiplay/playercolour.h"
#include "src/stats/templatevalidation.h"
#include "src/control/commandline.h"
#include "src/control/launchstate.h"
#include "src/objects/missionlists.h"
#include "src/objects/offworld.h"
#include "src/mission/transporter.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/objmem.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/mission/campaigninfo.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <nlohmann/json.hpp>

#include <cstring>

// Gathers the state of the running game into a SAVE_GAME record, writes that record as JSON and
// reads it back. fillSaveGameData builds the whole record and ends with fillSaveGameSettings;
// serializeSaveGameData_json then copies it out, taking a few values straight from the running
// game. Both ways of reading share readSaveGame: checkSaveGameData_json works on a scratch record,
// while deserializeSaveGameData_json fills savedGameData and also sets selectedPlayer and
// game.scavengers. Members are looked up with at(), so a missing one throws, and the caller gets
// false.
SAVE_GAME savedGameData;

using nlohmann::json;

namespace
{
// Limits a text to a field that counts a closing zero: fieldSize 64 leaves at most 63 bytes, so a
// text of 64 bytes loses its last one and a text of 63 stays whole. fieldSize must be at least 1,
// as 0 would wrap in the subtraction.
std::string cut(std::string text, size_t fieldSize)
{
	if (text.size() >= fieldSize)
	{
		text.resize(fieldSize - 1);
	}
	return text;
}

json coords(const SaveGameCoords &c)
{
	return json{{"x", c.x}, {"y", c.y}, {"z", c.z}};
}

// Takes the same three keys that coords writes, so a renamed key has to change in both. A missing
// coordinate throws instead of reading as 0.
SaveGameCoords readCoords(const json &j)
{
	return SaveGameCoords{j.at("x").get<int32_t>(), j.at("y").get<int32_t>(), j.at("z").get<int32_t>()};
}

// Copies the network slots that exist both in the save and in NetPlay.players; record slots past
// the end of the player list keep what they held before the call.
void fillNetState(SAVE_GAME &record)
{
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS && i < NetPlay.players.size(); ++i)
	{
		const PLAYER &p = NetPlay.players[i];
		SaveGameNetSlot &slot = record.netPlayers[i];
		slot.position = p.position;
		slot.name = cut(p.name, 64);
		slot.difficulty = static_cast<int8_t>(p.difficulty);
		slot.allocated = p.allocated;
		slot.ai = p.ai;
		slot.colour = p.colour;
		slot.team = p.team;
		// In a campaign only slot 0 may be human. Another slot marked so is saved as disabled; the
		// correction goes into the record alone, and NetPlay keeps its value.
		if (game.type == CAMPAIGN && i >= 1 && slot.difficulty == static_cast<int8_t>(AIDifficulty::HUMAN))
		{
			ASSERT(false, "savegame corruption!");
			debug(LOG_ERROR,
			      "Savegame corruption detected, trying to salvage. Please report this problem. "
			      "players[i].difficulty was %d, level %s / %s, ",
			      int(slot.difficulty), aLevelName, game.map);
			slot.difficulty = static_cast<int8_t>(AIDifficulty::DISABLED);
		}
	}
	record.netPlayerCount = NetPlay.playercount;
	record.netHostPlayer = NetPlay.hostPlayer;
	record.netbComms = NetPlay.bComms;
}
} // namespace

// Fills a record from the running game. On false the record is blank and must not be written.
bool fillSaveGameData(SAVE_GAME &record)
{
	// Starting from a blank record matters: fields such as ScrollMinX, VTOLReturnPos and runData
	// are not set here but are still written to the file, and would otherwise carry over what the
	// caller's record held.
	record = SAVE_GAME{};
	// Reading cuts the level name to MAX_LEVEL_SIZE - 1 bytes, so a longer one would come back as
	// the name of another level. The save is refused rather than shortened.
	if (strlen(aLevelName) >= MAX_LEVEL_SIZE)
	{
		ASSERT(false, "Unable to save level name - too long (max %d) - %s", int(MAX_LEVEL_SIZE), aLevelName);
		return false;
	}
	record.gameTime = gameTime;
	record.GameType = 0; // set by the save sequence
	record.levelName = aLevelName;
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		record.power[i].currentPower = uint32_t(getPower(i));
		record.data[i].aDefaultSensor = uint32_t(aDefaultSensor[i]);
		record.data[i].aDefaultECM = uint32_t(aDefaultECM[i]);
		record.data[i].aDefaultRepair = uint32_t(aDefaultRepair[i]);
		for (uint32_t j = 0; j < SAVE_PLAYER_SLOTS; ++j)
		{
			record.alliances[i][j] = alliances[i][j];
		}
		record.colours[i] = playerColourIndex(i);
		// A computer player's slot is saved under the name of its AI; a challenge, a human's slot
		// and a slot without an AI use the player name. The size test has to stand before the
		// tests of players[i], as it keeps them from indexing past the end.
		record.playerNames[i] = cut(challengeActive() || i >= NetPlay.players.size() || NetPlay.players[i].ai < 0 ||
		                                    NetPlay.players[i].allocated
		                                ? std::string(getPlayerName(i))
		                                : getAIName(int(i)),
		                            64);
		record.sPlayerIndices[i] = i;
	}
	// The extra power values of players 0 and 1 carry the radar and design flags; the others are 0.
	record.power[0].extractedPower = radarPermitted ? 1 : 0;
	record.power[1].extractedPower = allowDesign ? 1 : 0;
	CameraView camera{};
	view::getCameraState(camera);
	record.viewDataP = SaveGameCoords{camera.p.x, camera.p.y, camera.p.z};
	record.viewDataR = SaveGameCoords{camera.r.x, camera.r.y, camera.r.z};
	record.missionTime = uint32_t(mission.startTime);
	// The low 8 bits hold the campaign number and bit 8 tells whether the mission is off world:
	// campaign 2 off world gives 2 | 256 = 258, at home just 2.
	record.saveKey = (getCampaignNumber() & 0xff) | (missionIsOffworld() ? 256 : 0);
	record.missionOffTime = mission.time;
	record.missionETA = mission.ETA;
	record.missionHomeLZ_X = mission.homeLZ_X;
	record.missionHomeLZ_Y = mission.homeLZ_Y;
	record.missionPlayerX = mission.playerX;
	record.missionPlayerY = mission.playerY;
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		record.data[i].iTranspEntryTileX = mission.iTranspEntryTileX[i];
		record.data[i].iTranspEntryTileY = mission.iTranspEntryTileY[i];
		record.data[i].iTranspExitTileX = mission.iTranspExitTileX[i];
		record.data[i].iTranspExitTileY = mission.iTranspExitTileY[i];
	}
	record.offWorldKeepLists = offWorldKeepLists ? 1 : 0;
	record.RubbleTile = getRubbleTile();
	record.WaterTile = getWaterTile();
	for (uint32_t i = 0; i < SAVE_LANDING_ZONES; ++i)
	{
		const LANDING_ZONE *zone = getLandingZone(int(i));
		record.landingZones[i] = SaveGameLandingZone{zone->x1, zone->y1, zone->x2, zone->y2};
	}
	record.radarZoom = view::radarZoomLevel();
	record.bDroidsToSafetyFlag = getDroidsToSafetyFlag() ? 1 : 0;
	record.reinforceTime = getReinforceStartTime();
	record.bPlayCountDown = getPlayCountDown() ? 1 : 0;
	record.objId = objIdCounterForSave();
	record.bPlayerHasWon = hasPlayerWon() ? 1 : 0;
	record.bPlayerHasLost = hasPlayerLost() ? 1 : 0;
	record.missionCheatTime = int32_t(mission.cheatTime);
	// The scroll limits are narrowed to 16 bits here, and reading takes them back at the same
	// width.
	record.missionScrollMinX = uint16_t(mission.scrollMinX);
	record.missionScrollMinY = uint16_t(mission.scrollMinY);
	record.missionScrollMaxX = uint16_t(mission.scrollMaxX);
	record.missionScrollMaxY = uint16_t(mission.scrollMaxY);
	fillSaveGameSettings(record);
	return true;
}

// Sets only the game settings, the network slots and the local player, and does not clear the
// record first. It can therefore be called on a record that is already filled, to renew these
// parts while the rest stays.
void fillSaveGameSettings(SAVE_GAME &record)
{
	record.multiType = int32_t(game.type);
	record.multiMapName = cut(game.map, MULTIPLAY_NAME_SIZE);
	record.multiMaxPlayers = game.maxPlayers;
	record.multiGameName = cut(game.name, MULTIPLAY_NAME_SIZE);
	record.multiPower = game.power;
	record.multiBase = game.base;
	record.multiAlliance = game.alliance;
	record.multiHash = game.hash;
	fillNetState(record);
	record.savePlayer = selectedPlayer;
	record.sPname = cut(getPlayerName(selectedPlayer), 32);
	record.multiPlayer = bMultiPlayer ? 1 : 0;
}

// Adds the record's members to the document without clearing it, so members set before under other
// names stay. Reading also demands a "modList" member, which is not written here: the document
// needs it before it can be read back. Each key and its type must match what the deserialize
// functions ask for.
void serializeSaveGameData_json(json &document, const SAVE_GAME &r)
{
	json &d = document;
	d["gameTime"] = r.gameTime;
	d["GameType"] = r.GameType;
	d["ScrollMinX"] = r.ScrollMinX;
	d["ScrollMinY"] = r.ScrollMinY;
	d["ScrollMaxX"] = r.ScrollMaxX;
	d["ScrollMaxY"] = r.ScrollMaxY;
	d["levelName"] = r.levelName;
	json power = json::array(), data = json::array(), zones = json::array(), allies = json::array();
	json colours = json::array(), vtol = json::array(), run = json::array(), net = json::array();
	json indices = json::array(), names = json::array();
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		power.push_back({{"currentPower", r.power[i].currentPower}, {"extractedPower", r.power[i].extractedPower}});
		const SaveGamePlayerData &pd = r.data[i];
		data.push_back({{"iTranspEntryTileX", pd.iTranspEntryTileX},
		                {"iTranspEntryTileY", pd.iTranspEntryTileY},
		                {"iTranspExitTileX", pd.iTranspExitTileX},
		                {"iTranspExitTileY", pd.iTranspExitTileY},
		                {"aDefaultSensor", pd.aDefaultSensor},
		                {"aDefaultECM", pd.aDefaultECM},
		                {"aDefaultRepair", pd.aDefaultRepair}});
		for (uint32_t j = 0; j < SAVE_PLAYER_SLOTS; ++j)
		{
			// The alliance table is written as one flat array, row after row. With 11 slots, the
			// entry of player 2 towards player 3 would stand at 2 * 11 + 3 = 25, and reading
			// computes the same index.
			allies.push_back(r.alliances[i][j]);
		}
		colours.push_back(r.colours[i]);
		vtol.push_back({{"x", r.VTOLReturnPos[i].x}, {"y", r.VTOLReturnPos[i].y}});
		const SaveGameRunData &rd = r.runData[i];
		run.push_back({{"x", rd.x},
		               {"y", rd.y},
		               {"forceLevel", rd.forceLevel},
		               {"healthLevel", rd.healthLevel},
		               {"leadership", rd.leadership}});
		const SaveGameNetSlot &s = r.netPlayers[i];
		// The AI is saved by name and not by its number s.ai, so reading can look it up again in
		// the list of AIs it finds then. The name comes from the running game, not from the
		// record, so this has to run while the game being saved is still in place.
		net.push_back({{"position", s.position},
		               {"name", s.name},
		               {"aiName", getAIName(int(i))},
		               {"difficulty", s.difficulty},
		               {"allocated", s.allocated ? 1u : 0u},
		               {"colour", s.colour},
		               {"team", s.team}});
		indices.push_back(r.sPlayerIndices[i]);
		names.push_back(r.playerNames[i]);
	}
	for (const SaveGameLandingZone &z : r.landingZones)
	{
		zones.push_back({{"x1", z.x1}, {"y1", z.y1}, {"x2", z.x2}, {"y2", z.y2}});
	}
	d["power"] = power;
	d["viewDataP"] = coords(r.viewDataP);
	d["viewDataR"] = coords(r.viewDataR);
	d["missionTime"] = r.missionTime;
	d["saveKey"] = r.saveKey;
	d["missionOffTime"] = r.missionOffTime;
	d["missionETA"] = r.missionETA;
	d["missionHomeLZ_X"] = r.missionHomeLZ_X;
	d["missionHomeLZ_Y"] = r.missionHomeLZ_Y;
	d["missionPlayerX"] = r.missionPlayerX;
	d["missionPlayerY"] = r.missionPlayerY;
	d["data"] = data;
	d["offWorldKeepLists"] = r.offWorldKeepLists;
	d["RubbleTile"] = r.RubbleTile;
	d["WaterTile"] = r.WaterTile;
	d["landingZones"] = zones;
	d["objId"] = r.objId;
	d["buildDate"] = r.buildDate;
	d["oldestVersion"] = r.oldestVersion;
	d["validityKey"] = r.validityKey;
	d["alliances"] = allies;
	d["colours"] = colours;
	d["radarZoom"] = r.radarZoom;
	d["bDroidsToSafetyFlag"] = r.bDroidsToSafetyFlag;
	d["VTOLReturnPos"] = vtol;
	d["runData"] = run;
	d["reinforceTime"] = r.reinforceTime;
	d["bPlayCountDown"] = r.bPlayCountDown;
	d["bPlayerHasWon"] = r.bPlayerHasWon;
	d["bPlayerHasLost"] = r.bPlayerHasLost;
	d["missionScrollMinX"] = r.missionScrollMinX;
	d["missionScrollMinY"] = r.missionScrollMinY;
	d["missionScrollMaxX"] = r.missionScrollMaxX;
	d["missionScrollMaxY"] = r.missionScrollMaxY;
	d["scrGameLevel"] = r.scrGameLevel;
	d["bExtraVictoryFlag"] = r.bExtraVictoryFlag;
	d["bExtraFailFlag"] = r.bExtraFailFlag;
	d["bTrackTransporter"] = r.bTrackTransporter;
	d["missionCheatTime"] = r.missionCheatTime;
	d["multiType"] = r.multiType;
	d["multiMapName"] = r.multiMapName;
	d["multiMaxPlayers"] = r.multiMaxPlayers;
	d["multiGameName"] = r.multiGameName;
	d["multiPower"] = r.multiPower;
	d["multiBase"] = r.multiBase;
	d["multiAlliance"] = r.multiAlliance;
	d["multiHashBytes"] = 32;
	d["multiHash"] = r.multiHash.toString();
	d["netPlayers"] = net;
	d["netbComms"] = r.netbComms;
	d["netPlayerCount"] = r.netPlayerCount;
	d["netHostPlayer"] = r.netHostPlayer;
	// These two values also come from the running game, as the record has no part in them; reading
	// puts them straight back there.
	d["netSelectedPlayer"] = selectedPlayer;
	d["netScavengers"] = game.scavengers;
	d["sPname"] = r.sPname;
	d["multiPlayer"] = r.multiPlayer;
	d["savePlayer"] = r.savePlayer;
	d["sPlayerIndices"] = indices;
	d["playerNames"] = names;
}

namespace
{
// One slot of the network state; p is the slot's entry of "netPlayers".
void deserializePlayer_json(const json &p, uint32_t i, SaveGameNetSlot &s, bool apply)
{
	// The assertion only reports the wrong type. What ends the read is the first at() below, which
	// throws on anything but an object.
	if (!p.is_object())
	{
		ASSERT(false, "unexpected type, wanted object");
	}
	// A slot past the game's players must not keep the computer player of an earlier load: restored into the
	// running game, it would come back as a computer player the save never had, and saving the loaded game
	// would write another name for it.
	s = SaveGameNetSlot{};
	s.name = cut(p.at("name").get<std::string>(), 64);
	const std::string aiName = cut(p.at("aiName").get<std::string>(), 40);
	s.difficulty = p.at("difficulty").get<int8_t>();
	s.allocated = p.at("allocated").get<uint32_t>() != 0;
	// The check leaves out the AI lookup, so a save naming an unknown AI still passes it, and the
	// scratch slot keeps its default ai.
	if (apply)
	{
		// A slot without a computer player was written with the word its name falls back to, which names no
		// computer player: it reads back as an unknown one (-99), neither closed nor open, so that a human's
		// slot still counts as played, and saving the loaded game writes the same word again.
		const int ai = findAIByName(aiName.c_str());
		// A slot past the game's players keeps the computer player it named too, so that saving the loaded
		// game writes the same slots again; only a playing slot needs one that exists.
		if (i < game.maxPlayers || ai >= 0)
		{
			// The limit is the running game's maxPlayers, not the multiMaxPlayers read into the
			// record. With 4 players, slot 2 naming an unknown AI stores -99, while slot 6 with
			// the same name keeps the default ai.
			s.ai = int8_t(ai);
		}
		// The word a slot without a computer player is written with is no missing computer player: every save
		// of a human's or a campaign's slots holds it, and an assertion at each load would only cry wolf.
		ASSERT(i >= game.maxPlayers || ai != -99 || aiNameIsNoComputerPlayer(aiName),
		       "AI \"%s\" not found -- script loading will fail (player %d / %d)", aiName.c_str(), int(i),
		       int(game.maxPlayers));
	}
	s.position = p.at("position").get<int32_t>();
	s.colour = p.at("colour").get<int32_t>();
	s.team = p.at("team").get<int32_t>();
}

// With apply false nothing outside the record changes: the check made before a load releases the running game.
void deserializeNetPlay_json(const json &d, SAVE_GAME &r, bool apply)
{
	const json &players = d.at("netPlayers");
	if (!players.is_array())
	{
		ASSERT(false, "unexpected type, wanted array");
		// Leaving here throws nothing, so the rest of the save is still read; the counts,
		// selectedPlayer and the scavengers keep their earlier values.
		return;
	}
	// The array needs an entry for every save slot, also for those past the game's players, as
	// at() throws beyond its end.
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		deserializePlayer_json(players.at(i), i, r.netPlayers[i], apply);
	}
	r.netPlayerCount = d.at("netPlayerCount").get<uint32_t>();
	// get<bool> accepts only a JSON boolean; a 0 or 1 here throws.
	r.netbComms = d.at("netbComms").get<bool>();
	const uint32_t player = d.at("netSelectedPlayer").get<uint32_t>();
	if (player >= MAX_PLAYERS)
	{
		// Every per-player table is indexed by it.
		throw std::out_of_range("netSelectedPlayer " + std::to_string(player) + " is not a player slot");
	}
	if (apply)
	{
		selectedPlayer = player;
	}
	// Read outside the apply branch, so that the check too fails on a missing or mistyped value.
	const uint8_t scavengers = d.at("netScavengers").get<uint8_t>();
	if (apply)
	{
		game.scavengers = scavengers;
	}
}

// Player power and the camera view. If "power" is no array, the assertion reports it and the first
// at() throws, which makes the whole read fail.
void deserializeSaveGameV10Data_json(const json &d, SAVE_GAME &r)
{
	const json &power = d.at("power");
	ASSERT(power.is_array(), "unexpected type");
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		r.power[i].currentPower = power.at(i).at("currentPower").get<uint32_t>();
		r.power[i].extractedPower = power.at(i).at("extractedPower").get<uint32_t>();
	}
	r.viewDataP = readCoords(d.at("viewDataP"));
	r.viewDataR = readCoords(d.at("viewDataR"));
}

// Mission state, per-player mission data, landing zones, alliances and colours. Numbers are
// converted to the width asked for without a range check: a landing zone edge of 300 would be
// stored as 44.
void deserializeSaveGameV14Data_json(const json &d, SAVE_GAME &r)
{
	r.missionTime = d.at("missionTime").get<uint32_t>();
	r.saveKey = d.at("saveKey").get<uint32_t>();
	r.missionOffTime = d.at("missionOffTime").get<int32_t>();
	r.missionETA = d.at("missionETA").get<int32_t>();
	r.missionHomeLZ_X = d.at("missionHomeLZ_X").get<uint16_t>();
	r.missionHomeLZ_Y = d.at("missionHomeLZ_Y").get<uint16_t>();
	r.missionPlayerX = d.at("missionPlayerX").get<int32_t>();
	r.missionPlayerY = d.at("missionPlayerY").get<int32_t>();
	const json &data = d.at("data");
	if (data.is_array())
	{
		for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
		{
			const json &e = data.at(i);
			SaveGamePlayerData &pd = r.data[i];
			pd.iTranspEntryTileX = e.at("iTranspEntryTileX").get<uint16_t>();
			pd.iTranspEntryTileY = e.at("iTranspEntryTileY").get<uint16_t>();
			pd.iTranspExitTileX = e.at("iTranspExitTileX").get<uint16_t>();
			pd.iTranspExitTileY = e.at("iTranspExitTileY").get<uint16_t>();
			pd.aDefaultSensor = e.at("aDefaultSensor").get<uint32_t>();
			pd.aDefaultECM = e.at("aDefaultECM").get<uint32_t>();
			pd.aDefaultRepair = e.at("aDefaultRepair").get<uint32_t>();
		}
	}
	else
	{
		// Unlike a missing member, a "data" of the wrong type does not fail the read: the record
		// keeps the per-player values it had.
		ASSERT(false, "unexpected type, wanted array");
	}
	r.offWorldKeepLists = d.at("offWorldKeepLists").get<int32_t>();
	r.RubbleTile = d.at("RubbleTile").get<uint32_t>();
	r.WaterTile = d.at("WaterTile").get<uint32_t>();
	// The file has no member for these words, so they are cleared here; otherwise savedGameData
	// would keep those of an earlier load.
	r.unusedWords = {};
	const json &zones = d.at("landingZones");
	for (uint32_t i = 0; i < SAVE_LANDING_ZONES; ++i)
	{
		const json &z = zones.at(i);
		r.landingZones[i] = SaveGameLandingZone{z.at("x1").get<uint8_t>(), z.at("y1").get<uint8_t>(),
		                                        z.at("x2").get<uint8_t>(), z.at("y2").get<uint8_t>()};
	}
	r.objId = d.at("objId").get<uint32_t>();
	r.buildDate = cut(d.at("buildDate").get<std::string>(), 256);
	r.oldestVersion = d.at("oldestVersion").get<uint32_t>();
	r.validityKey = d.at("validityKey").get<uint32_t>();
	const json &allies = d.at("alliances");
	const json &colours = d.at("colours");
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		for (uint32_t j = 0; j < SAVE_PLAYER_SLOTS; ++j)
		{
			// Undoes the row by row layout of the writer. Both sides must use the same
			// SAVE_PLAYER_SLOTS: another row length would shift every row after the first.
			r.alliances[i][j] = allies.at(i * SAVE_PLAYER_SLOTS + j).get<uint8_t>();
		}
		r.colours[i] = colours.at(i).get<uint8_t>();
	}
	r.radarZoom = d.at("radarZoom").get<uint32_t>();
	r.bDroidsToSafetyFlag = d.at("bDroidsToSafetyFlag").get<uint32_t>();
}

// Return positions, run data, mission outcome and scroll limits. The return positions need an
// entry for each slot or the read fails, whereas a "runData" that is no array is reported and
// passed over, leaving the record's values.
void deserializeSaveGameV22Data_json(const json &d, SAVE_GAME &r)
{
	const json &vtol = d.at("VTOLReturnPos");
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		r.VTOLReturnPos[i].x = vtol.at(i).at("x").get<int32_t>();
		r.VTOLReturnPos[i].y = vtol.at(i).at("y").get<int32_t>();
	}
	const json &run = d.at("runData");
	if (run.is_array())
	{
		for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
		{
			const json &e = run.at(i);
			r.runData[i] =
			    SaveGameRunData{e.at("x").get<int32_t>(), e.at("y").get<int32_t>(), e.at("forceLevel").get<uint8_t>(),
			                    e.at("healthLevel").get<uint8_t>(), e.at("leadership").get<uint8_t>()};
		}
	}
	else
	{
		ASSERT(false, "unexpected type, wanted array");
	}
	r.reinforceTime = d.at("reinforceTime").get<uint32_t>();
	r.bPlayCountDown = d.at("bPlayCountDown").get<uint8_t>();
	r.bPlayerHasWon = d.at("bPlayerHasWon").get<uint8_t>();
	r.bPlayerHasLost = d.at("bPlayerHasLost").get<uint8_t>();
	r.missionScrollMinX = d.at("missionScrollMinX").get<uint16_t>();
	r.missionScrollMinY = d.at("missionScrollMinY").get<uint16_t>();
	r.missionScrollMaxX = d.at("missionScrollMaxX").get<uint16_t>();
	r.missionScrollMaxY = d.at("missionScrollMaxY").get<uint16_t>();
	r.scrGameLevel = d.at("scrGameLevel").get<int32_t>();
	r.bExtraVictoryFlag = d.at("bExtraVictoryFlag").get<uint8_t>();
	r.bExtraFailFlag = d.at("bExtraFailFlag").get<uint8_t>();
	r.bTrackTransporter = d.at("bTrackTransporter").get<uint8_t>();
}

void deserializeSaveGameV33Data_json(const json &d, SAVE_GAME &r)
{
	r.missionCheatTime = d.at("missionCheatTime").get<int32_t>();
	r.multiType = d.at("multiType").get<int32_t>();
	r.multiMapName = cut(d.at("multiMapName").get<std::string>(), MULTIPLAY_NAME_SIZE);
	// Taken at 64 bits so that the test sees the number before it is narrowed: read straight into
	// a byte, 260 would become 4 and pass. A negative number turns into a huge one and is refused
	// as well.
	const uint64_t maxPlayers = d.at("multiMaxPlayers").get<uint64_t>();
	if (maxPlayers > SAVE_PLAYER_SLOTS)
	{
		// Every per-player loop of the game runs to it.
		throw std::out_of_range("multiMaxPlayers " + std::to_string(maxPlayers) + " is not a number of players");
	}
	r.multiMaxPlayers = uint8_t(maxPlayers);
	r.multiGameName = cut(d.at("multiGameName").get<std::string>(), MULTIPLAY_NAME_SIZE);
	r.multiPower = d.at("multiPower").get<uint32_t>();
	r.multiBase = d.at("multiBase").get<uint8_t>();
	r.multiAlliance = d.at("multiAlliance").get<uint8_t>();
	r.multiHash.fromString(d.at("multiHash").get<std::string>());
	r.savePlayer = d.at("savePlayer").get<uint32_t>();
}

// The profile name, the game kind and the player names, read after the network state.
void readSaveGameProfileAndNames(const json &d, SAVE_GAME &r)
{
	r.sPname = cut(d.at("sPname").get<std::string>(), 32);
	r.multiPlayer = d.at("multiPlayer").get<int32_t>();
	const json &indices = d.at("sPlayerIndices");
	if (indices.is_array())
	{
		// An array shorter than the number of slots throws, and so does a short "playerNames"
		// below; longer ones are accepted and their extra entries ignored.
		for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
		{
			r.sPlayerIndices[i] = indices.at(i).get<uint32_t>();
		}
	}
	else
	{
		ASSERT(false, "unexpected type, wanted array");
	}
	const json &names = d.at("playerNames");
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		r.playerNames[i] = cut(names.at(i).get<std::string>(), 64);
	}
	// This member has to be in the document even when no mods are in use, as its absence fails the
	// read.
	r.modList = cut(d.at("modList").get<std::string>(), 255);
}

// Fills the record member by member, without clearing it first, and stops at the first exception
// with the earlier members already replaced. The network step is the only one that touches the
// running game; as it comes after the four data steps, a fault in the mission data or a player
// count out of range is found before selectedPlayer changes.
void readSaveGame(const json &d, SAVE_GAME &r, bool apply)
{
	r.gameTime = d.at("gameTime").get<uint32_t>();
	r.GameType = d.at("GameType").get<uint32_t>();
	r.ScrollMinX = d.at("ScrollMinX").get<int32_t>();
	r.ScrollMinY = d.at("ScrollMinY").get<int32_t>();
	r.ScrollMaxX = d.at("ScrollMaxX").get<uint32_t>();
	r.ScrollMaxY = d.at("ScrollMaxY").get<uint32_t>();
	r.levelName = cut(d.at("levelName").get<std::string>(), MAX_LEVEL_SIZE);
	deserializeSaveGameV10Data_json(d, r);
	deserializeSaveGameV14Data_json(d, r);
	deserializeSaveGameV22Data_json(d, r);
	deserializeSaveGameV33Data_json(d, r);
	deserializeNetPlay_json(d, r, apply);
	readSaveGameProfileAndNames(d, r);
}
} // namespace

// Returns false on any exception, whether from the JSON library or from the range checks above.
// Nothing is rolled back then: savedGameData may be partly overwritten, and selectedPlayer and
// game.scavengers may already be those of the save. Running checkSaveGameData_json on the same
// document beforehand finds such errors while the game is still untouched.
bool deserializeSaveGameData_json(const json &document)
{
	try
	{
		readSaveGame(document, savedGameData, true);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "%s", e.what());
		return false;
	}
	return true;
}

bool checkSaveGameData_json(const json &document)
{
	try
	{
		// A local record takes the values and is thrown away, so savedGameData keeps its contents
		// whatever the outcome. With apply false the same members are read and the same range
		// checks run as in a real load.
		SAVE_GAME scratch;
		readSaveGame(document, scratch, false);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "%s", e.what());
		return false;
	}
	return true;
}
