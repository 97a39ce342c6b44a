// The game history log: start records, frames every interval of game time, research completions and the
// end-of-game report. Reports are compact one-line JSON between marker strings.
#include "src/mission/gamestory.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/version.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/data/modding.h"
#include "src/control/gameloopstate.h"
#include "src/objects/gamesettings.h"
#include "src/objects/unitcounts.h"
#include "src/mission/scores.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

#include <chrono>
#include <physfs.h>

namespace
{
// Collects a multiplayer game's history in memory and turns it into JSON lines for the host
// interface and a log file. Starting a game clears the old records, opens the file and stores one
// start record per slot; frames and research completions are then appended as the game runs.
// Reports join a frame's statistics with the start records by slot number, so both must keep slot
// order. Game over adds a last frame, writes the extended report and closes the file.
int64_t nowUs()
{
	return std::chrono::duration_cast<std::chrono::microseconds>(
	           std::chrono::system_clock::now().time_since_epoch())
	    .count();
}

std::string compact(const nlohmann::ordered_json &json)
{
	// Invalid UTF-8, for instance in a player name, is replaced instead of making dump throw. The
	// indent of -1 keeps the report on one line, as the line-based output needs.
	return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char *statName(const char *key, int naming)
{
	// Any naming value other than AutohosterClassic, unknown ones included, yields the default
	// names.
	if (naming != GameStoryLogger::AutohosterClassic)
		return key;
	static const std::pair<const char *, const char *> classic[] = {
	    {"droidsLost", "droidLost"},       {"structuresLost", "structureLost"},
	    {"structureKills", "structureKill"}, {"droidsBuilt", "droidBuilt"},
	    {"structuresBuilt", "structBuilt"}, {"droids", "droid"},
	    {"structs", "struct"},             {"recentResearchPotential", "labResearchPotential"},
	    {"recentResearchPerformance", "labResearchPerformance"}};
	// Keys without an entry, such as "kills", keep their name in the classic naming too.
	for (const auto &[from, to] : classic)
	{
		if (strcmp(from, key) == 0)
			return to;
	}
	return key;
}

// Objects built from player data keep their keys in byte order.
nlohmann::json playerObject(const GameStoryLogger::PlayerFrame &f, int naming)
{
	nlohmann::json o = nlohmann::json::object();
	o[statName("droidsLost", naming)] = f.droidsLost;
	o[statName("structuresLost", naming)] = f.structuresLost;
	o[statName("kills", naming)] = f.kills;
	o[statName("structureKills", naming)] = f.structureKills;
	o[statName("droidsBuilt", naming)] = f.droidsBuilt;
	o[statName("structuresBuilt", naming)] = f.structuresBuilt;
	o[statName("droids", naming)] = f.droids;
	o[statName("structs", naming)] = f.structs;
	o[statName("researchComplete", naming)] = f.researchComplete;
	o[statName("power", naming)] = f.power;
	o[statName("score", naming)] = f.score;
	o[statName("hp", naming)] = f.hp;
	o[statName("summExp", naming)] = f.summExp;
	o[statName("oilRigs", naming)] = f.oilRigs;
	o[statName("recentPowerLost", naming)] = f.recentPowerLost;
	o[statName("recentDroidPowerLost", naming)] = f.recentDroidPowerLost;
	o[statName("recentStructurePowerLost", naming)] = f.recentStructurePowerLost;
	o[statName("recentPowerWon", naming)] = f.recentPowerWon;
	o[statName("recentResearchPotential", naming)] = f.recentResearchPotential;
	o[statName("recentResearchPerformance", naming)] = f.recentResearchPerformance;
	// The classic naming also changes this value: "contender" is reported as "fighter", and other
	// user types pass through.
	const bool fighter = naming == GameStoryLogger::AutohosterClassic && f.usertype == "contender";
	o["usertype"] = fighter ? std::string("fighter") : f.usertype;
	// Left out entirely when no leaving time was recorded, so readers must not expect the key.
	if (f.playerLeftGameTime)
		o["playerLeftGameTime"] = *f.playerLeftGameTime;
	return o;
}
} // namespace

GameStoryLogger &GameStoryLogger::instance()
{
	static GameStoryLogger logger;
	return logger;
}

// Switching the log file off closes it at once. Switching it on opens nothing: the file is opened
// by logStartGame, so the modes must be set before the game starts.
void GameStoryLogger::setOutputModes(OutputModes newModes)
{
	modes = newModes;
	if (!modes.toLogFile)
		closeFile();
}

void GameStoryLogger::closeFile()
{
	// Clearing the pointer afterwards makes repeated calls harmless and makes outputLine skip the
	// file.
	if (file)
		PHYSFS_close(file);
	file = nullptr;
}

// Drops the records of the previous game but keeps the output modes, key, naming and interval,
// which are settings rather than game data.
void GameStoryLogger::reset()
{
	lastFrameTime = 0;
	starts.clear();
	frames.clear();
	frames.reserve(128);
	research.clear();
	startTimeUs = endTimeUs = 0;
	// Without this the next game's frame reports would carry the previous game's settings.
	cachedGame.reset();
	closeFile();
}

std::string GameStoryLogger::getLogOutputFilename() const
{
	// The name comes from the start time in milliseconds, so 5000000 microseconds give
	// "gamelog_5000.log". Before a game has started the number is 0.
	return "gamelog_" + std::to_string(startTimeUs / 1000) + ".log";
}

void GameStoryLogger::logStartGame()
{
	// Runs before the multiplayer check, so entering a single-player game also discards old
	// records and closes an open log.
	reset();
	if (!bMultiPlayer)
		return;
	// Must be set before the file name is built from it.
	startTimeUs = nowUs();
	if (modes.toLogFile)
	{
		const std::string path = "logs/" + getLogOutputFilename();
		file = PHYSFS_openWrite(path.c_str());
		// A failed open is not fatal: file stays null, records are still collected and the command
		// interface still gets its lines.
		if (!file)
		{
			debug(LOG_ERROR, "%s could not be opened: %s", path.c_str(),
			      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		}
		else
		{
			physfsSetBuffer(file, 4096, __func__, __LINE__);
		}
	}
	const auto &ais = getAIData();
	for (unsigned slot = 0; slot < game.maxPlayers && slot < NetPlay.players.size(); ++slot)
	{
		const PLAYER &player = NetPlay.players[slot];
		StartRecord record;
		record.name = player.allocated ? getPlayerName(slot) : "";
		record.position = player.position;
		record.colour = player.colour;
		record.team = player.team;
		record.faction = player.faction;
		record.publicKey = base64Encode(playerRealIdentity(slot).toBytes(EcKey::Public));
		// Values from 0 to 126 are treated as computer players. An index beyond the loaded AI list
		// is still recorded, under a placeholder name.
		if (player.ai >= 0 && player.ai <= 126)
		{
			const size_t index = static_cast<size_t>(player.ai);
			record.ai = AIPlayerAttributes{index < ais.size() ? ais[index].js : std::string("<unknown ai>"),
			                               static_cast<int8_t>(player.difficulty)};
		}
		// Unallocated slots get a record too, with an empty name. Skipping them would shift the
		// later ones, and starts[slot] would describe the wrong player.
		starts.push_back(std::move(record));
	}
}

GameStoryLogger::GameFrame GameStoryLogger::genCurrentFrame() const
{
	GameFrame frame;
	for (unsigned slot = 0; slot < game.maxPlayers; ++slot)
	{
		PlayerFrame f;
		const PLAYERSTATS &stats = multiStatsOf(slot);
		// From here to the research values the numbers are copied from the running statistics; the
		// unit, structure and power figures further down are measured at the moment of the call.
		f.droidsLost = stats.droidsLost;
		f.structuresLost = stats.structuresLost;
		f.kills = stats.droidsKilled;
		f.structureKills = stats.structuresKilled;
		f.droidsBuilt = stats.droidsBuilt;
		f.structuresBuilt = stats.structuresBuilt;
		f.researchComplete = stats.researchComplete;
		f.score = stats.totalScore;
		f.recentPowerLost = stats.recentPowerLost;
		f.recentDroidPowerLost = stats.recentDroidPowerLost;
		f.recentStructurePowerLost = stats.recentStructurePowerLost;
		f.recentPowerWon = stats.recentPowerWon;
		f.recentResearchPotential = stats.recentResearchPotential;
		f.recentResearchPerformance = stats.recentResearchPerformance;
		if (slot < NetPlay.players.size() && slot < NetPlay.scriptSetPlayerDataStrings.size())
		{
			const auto &strings = NetPlay.scriptSetPlayerDataStrings[slot];
			auto it = strings.find("usertype");
			if (it != strings.end())
				f.usertype = it->second;
		}
		if (slot < ingame.playerLeftGameTime.size())
			f.playerLeftGameTime = ingame.playerLeftGameTime[slot];
		f.droids = getNumDroids(slot);
		f.power = static_cast<uint32_t>(getPower(slot));
		// Structure counts and the unit and structure lists exist only for the playing slots.
		if (slot < static_cast<unsigned>(MAX_PLAYERS))
		{
			// Negative counts are taken as 0, since adding them to the unsigned sum would wrap
			// around.
			for (const STRUCTURE_STATS &kind : asStructureStats)
				f.structs += static_cast<uint32_t>(std::max(kind.curCount[slot], 0));
			for (const STRUCTURE *structure : apsStructLists[slot])
			{
				if (!structure->died && structure->pStructureType &&
				    structure->pStructureType->type == REF_RESOURCE_EXTRACTOR)
					++f.oilRigs;
			}
			uint64_t hpSum = 0, live = 0, experience = 0;
			for (const DROID *droid : apsDroidLists[slot])
			{
				if (droid->died)
					continue;
				++live;
				// Health is a truncated percentage per unit. Units at 50 of 200 and 100 of 100
				// give 25 and 100, an average of 62. The check on originalBody avoids dividing by
				// zero; a unit skipped here still counts as live and lowers the average.
				if (droid->body != 0 && droid->originalBody != 0)
					hpSum += static_cast<uint64_t>(droid->body * (100.0 / droid->originalBody));
				// The low 16 bits are a fraction, so 98304 adds 1.
				experience += droid->experience >> 16;
			}
			// No living units gives 0 rather than a division by zero.
			f.hp = live ? static_cast<uint32_t>(hpSum / live) : 0;
			f.summExp = static_cast<uint32_t>(experience);
		}
		frame.players.push_back(std::move(f));
	}
	frame.gameTime = gameTime;
	return frame;
}

nlohmann::ordered_json GameStoryLogger::gameObject() const
{
	nlohmann::ordered_json g;
	g["alliancesType"] = game.alliance;
	g["baseType"] = game.base;
	// Limits are kept in minutes and reported in milliseconds: 30 becomes 1800000.
	g["gameLimit"] = game.gameTimeLimitMinutes * 60000u;
	g["idleTime"] = game.inactivityMinutes * 60000u;
	// A map without a hash has no "mapHash" key.
	if (!game.hash.isZero())
		g["mapHash"] = game.hash.toString();
	g["mapName"] = game.map;
	g["maxPlayers"] = game.maxPlayers;
	g["mods"] = getLoadedModListString();
	g["multiTechLevel"] = game.techLevel;
	g["powerType"] = game.power;
	g["scavengers"] = game.scavengers;
	g["startDate"] = startTimeUs / 1000;
	g["version"] = vexmoorVersionNumber();
	return g;
}

nlohmann::ordered_json GameStoryLogger::playerArray(const GameFrame &frame, int key, int naming) const
{
	nlohmann::ordered_json array = nlohmann::ordered_json::array();
	// Frames can hold more slots than there are start records; the shorter of the two sets the
	// end.
	for (size_t slot = 0; slot < frame.players.size() && slot < starts.size(); ++slot)
	{
		const StartRecord &start = starts[slot];
		nlohmann::json o = playerObject(frame.players[slot], naming);
		o["name"] = start.name;
		o["position"] = start.position;
		o["index"] = slot;
		o["team"] = start.team;
		o["colour"] = start.colour;
		o["faction"] = start.faction;
		o["publicKey"] = start.publicKey;
		if (start.ai)
			o["ai"] = {{"difficulty", start.ai->difficulty}, {"scriptName", start.ai->scriptName}};
		// Keyed by position, a negative position goes to element 0. Players sharing a position
		// share an element, and the higher slot overwrites the lower.
		const size_t index = key == PlayerPosition ? static_cast<size_t>(std::max(start.position, 0)) : slot;
		// Positions may arrive in any order, so the array grows as needed and gaps stay null.
		// Position 3 coming first gives four elements, three of them null until filled.
		if (array.size() <= index)
			array.get_ref<nlohmann::ordered_json::array_t &>().resize(index + 1);
		array[index] = nlohmann::ordered_json(o);
	}
	return array;
}

nlohmann::ordered_json GameStoryLogger::genFrameReport(const GameFrame &frame, int key, int naming)
{
	// The game settings are captured for the first frame report and reused until reset. The
	// end-of-game report builds them afresh.
	if (!cachedGame)
		cachedGame = gameObject();
	nlohmann::ordered_json report;
	report["JSONversion"] = 12;
	report["game"] = *cachedGame;
	report["gameTime"] = frame.gameTime;
	report["playerData"] = playerArray(frame, key, naming);
	return report;
}

nlohmann::ordered_json GameStoryLogger::genEndOfGameReport(int key, int naming, bool timeout) const
{
	nlohmann::ordered_json report;
	report["JSONversion"] = 12;
	report["gameTime"] = gameTime;
	// The player data is the last stored frame, not the current state, so logGameOver appends a
	// frame before asking for the report. With no frames the key is absent.
	if (!frames.empty())
		report["playerData"] = playerArray(frames.back(), key, naming);
	nlohmann::ordered_json done = nlohmann::ordered_json::array();
	for (const ResearchRecord &r : research)
	{
		nlohmann::json o;
		o["name"] = r.id;
		// A player number without a start record cannot be turned into a position, so such an
		// entry keeps the raw number under "player".
		const bool byPosition = key == PlayerPosition && r.player >= 0 && static_cast<size_t>(r.player) < starts.size();
		if (byPosition)
			o["position"] = starts[r.player].position;
		else
			o["player"] = r.player;
		o["struct"] = r.structure;
		o["time"] = r.time;
		done.push_back(nlohmann::ordered_json(o));
	}
	report["researchComplete"] = done;
	nlohmann::ordered_json g = gameObject();
	g["timeGameEnd"] = gameTime;
	g["timeout"] = timeout;
	g["cheated"] = bCheated;
	report["game"] = g;
	report["endDate"] = endTimeUs / 1000;
	return report;
}

void GameStoryLogger::logGameFrame()
{
	if (!bMultiPlayer)
		return;
	// A last frame time of 0 lets the call through. With the interval at 15000 and a frame at 100,
	// the next is taken from 15100 on. Interval 0 stops periodic frames once one has been stored
	// at a nonzero time.
	if (lastFrameTime != 0 && (frameIntervalMs == 0 || gameTime - lastFrameTime < frameIntervalMs))
		return;
	frames.push_back(genCurrentFrame());
	lastFrameTime = gameTime;
	const bool spectator =
	    selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isSpectator;
	// Frames are stored for everyone, but the periodic report is written only when the local
	// player is a spectator. The final report has no such condition.
	if ((modes.toCmdInterface || modes.toLogFile) && spectator)
		outputLine("__REPORT__" + compact(genFrameReport(frames.back(), outputKey, outputNaming)) +
		           "__ENDREPORT__");
}

void GameStoryLogger::logResearchCompleted(const RESEARCH *researched, const STRUCTURE *facility, int player)
{
	if (!bMultiPlayer || !researched)
		return;
	// Research finished without a facility is stored with structure id 0.
	research.push_back({researched->id, facility ? facility->id : 0u, player, gameTime});
}

// Unlike the other log calls this one has no multiplayer check, so the line is also written in
// single-player games.
void GameStoryLogger::logDebugModeChange(bool enabled)
{
	debugModeChanges.emplace_back(enabled, gameTime);
	if (modes.toCmdInterface || modes.toLogFile)
		outputLine(std::string("__DEBUGMODE__") + (enabled ? "true" : "false") + "__ENDDEBUGMODE__");
}

void GameStoryLogger::logGameOver()
{
	if (!bMultiPlayer)
		return;
	// The end time, the final frame and then the report: the report reads both of the others.
	endTimeUs = nowUs();
	frames.push_back(genCurrentFrame());
	lastFrameTime = gameTime;
	if (modes.toCmdInterface || modes.toLogFile)
	{
		// Derived from the clock: with a limit of 30 minutes, any end at or after 1800000 ms is
		// reported as a timeout, whatever ended the game. A limit of 0 means none.
		const bool timeout =
		    game.gameTimeLimitMinutes != 0 && gameTime >= game.gameTimeLimitMinutes * 60u * 1000u;
		outputLine("__REPORTextended__" + compact(genEndOfGameReport(outputKey, outputNaming, timeout)) +
		           "__ENDREPORTextended__");
	}
	// Closed last, because outputLine drops the file copy once the pointer is null.
	closeFile();
}

void GameStoryLogger::outputLine(std::string line)
{
	line += "\n";
	if (modes.toCmdInterface)
		cmdInterfaceOutputStr(line);
	if (modes.toLogFile && file)
	{
		const auto written = PHYSFS_writeBytes(file, line.data(), line.size());
		// A short write counts as failure too. The file is then closed for the rest of the game,
		// while the command interface goes on receiving lines.
		if (written == static_cast<PHYSFS_sint64>(line.size()))
		{
			// Flushing after each line hands finished reports on at once instead of leaving them
			// in the 4096-byte buffer.
			PHYSFS_flush(file);
		}
		else
		{
			debug(LOG_ERROR, "Could not write to output file; PHYSFS error: %s",
			      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
			closeFile();
		}
	}
}
