// Activity tracking: the mode the player is in, the record of the current game, and the fan-out of
// every change to the registered sinks; the logging sink that writes each event to the log.
#include "src/services/activity.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/replay.h"
#include "lib/online/activitydb.h"
#include "src/data/modding.h"
#include "src/multiplay/multiplay.h"
#include "src/mission/campaigninfo.h"
#include "src/mission/challengestate.h"

#include <physfs.h>

#include <algorithm>
#include <cstdio>
#include <map>

// Tracks the player's current mode and game record and passes each change to a list of sinks.
// Lobby calls set a lobby mode, and updateMultiplayGameData fills the record. startingGame or
// startingSavedGame then picks the mode of play, loadedLevel announces the level, and
// completedMission or quitGame reports its end once. The start and end events are chosen by the
// mode, so the mode must be set before the event is raised. One sink, defined here, writes the
// events to the log.
std::string to_string(ActivitySink::GameMode mode)
{
	using Mode = ActivitySink::GameMode;
	switch (mode)
	{
	case Mode::MENUS: return "Menus";
	case Mode::TUTORIAL: return "Tutorial";
	case Mode::CAMPAIGN: return "Campaign";
	case Mode::CHALLENGE: return "Challenge";
	case Mode::SKIRMISH: return "Skirmish";
	case Mode::HOSTING_IN_LOBBY: return "Hosting::InLobby";
	case Mode::JOINING_IN_PROGRESS: return "Joining::InProgress";
	case Mode::JOINING_IN_LOBBY: return "Joining::InLobby";
	case Mode::MULTIPLAYER: return "Multiplayer";
	}
	return {};
}

// Formats in two passes: the first snprintf only measures the text, the second writes it into a
// string of that size. A failed measurement gives an empty string.
std::string to_string(const END_GAME_STATS_DATA &stats)
{
	const char *format = "numUnits: %u, missionStartedTime: %u, unitsBuilt: %u, unitsLost: %u, unitsKilled: %u";
	const auto &d = stats.missionData;
	const int length = std::snprintf(nullptr, 0, format, stats.numUnits, d.missionStarted, d.unitsBuilt,
	                                 d.unitsLost, d.unitsKilled);
	if (length <= 0)
		return {};
	// snprintf also writes a terminating zero, so the buffer is one longer than the text; the
	// resize below drops it again.
	std::string text(static_cast<size_t>(length) + 1, '\0');
	std::snprintf(text.data(), text.size(), format, stats.numUnits, d.missionStarted, d.unitsBuilt, d.unitsLost,
	              d.unitsKilled);
	text.resize(static_cast<size_t>(length));
	return text;
}

// Counts the occupied or joinable player seats of each team and joins the sizes with "v". The map
// is ordered by team number, so teams 0, 0, 1, 2, 2 give "2v1v2". The seats are read from the live
// NetPlay list; info supplies the alliance type and one of the limits on how many are read.
std::string ActivitySink::getTeamDescription(const SkirmishGameInfo &info)
{
	if (info.game.alliance != ALLIANCES_TEAMS && info.game.alliance != ALLIANCES_UNSHARED)
		return {};
	std::map<int32_t, size_t> teamSizes;
	const size_t count =
	    std::min({info.players.size(), static_cast<size_t>(game.maxPlayers), NetPlay.players.size()});
	for (size_t i = 0; i < count; ++i)
	{
		const PLAYER &slot = NetPlay.players[i];
		// Closed slots and open spectator seats do not count towards a team, but an open player
		// seat does.
		if (slot.ai == AI_CLOSED || (slot.ai == AI_OPEN && slot.isSpectator))
			continue;
		++teamSizes[slot.team];
	}
	// With everyone on one team, or no seats counted, there is nothing to set against each other,
	// so no description is given.
	if (teamSizes.size() < 2)
		return {};
	std::string text;
	for (const auto &[team, size] : teamSizes)
	{
		if (!text.empty())
			text += "v";
		text += std::to_string(size);
	}
	return text;
}

namespace
{
// The empty string after the switch covers a value outside the enumeration, so the log format
// always gets a valid pointer.
const char *resultWord(ActivitySink::GameEndReason result)
{
	switch (result)
	{
	case ActivitySink::GameEndReason::WON: return "Won";
	case ActivitySink::GameEndReason::LOST: return "Lost";
	case ActivitySink::GameEndReason::QUIT: return "Quit";
	}
	return "";
}

// Writes one log line per event; nothing is formatted while the activity log part is off.
class LoggingActivitySink : public ActivitySink
{
public:
	void navigatedToMenu(const std::string &menuName) override
	{
		debug(LOG_ACTIVITY, "- navigatedToMenu: %s", menuName.c_str());
	}
	void startedCampaignMission(const std::string &campaign, const std::string &levelName) override
	{
		debug(LOG_ACTIVITY, "- startedCampaignMission: %s:%s", campaign.c_str(), levelName.c_str());
	}
	void endedCampaignMission(const std::string &campaign, const std::string &levelName, GameEndReason result,
	                          END_GAME_STATS_DATA stats, bool) override
	{
		debug(LOG_ACTIVITY, "- endedCampaignMission: %s:%s; result: %s; stats: (%s)", campaign.c_str(),
		      levelName.c_str(), resultWord(result), to_string(stats).c_str());
	}
	void startedChallenge(const std::string &challengeName) override
	{
		debug(LOG_ACTIVITY, "- startedChallenge: %s", challengeName.c_str());
	}
	void endedChallenge(const std::string &challengeName, GameEndReason result, const END_GAME_STATS_DATA &stats,
	                    bool) override
	{
		debug(LOG_ACTIVITY, "- endedChallenge: %s; result: %s; stats: (%s)", challengeName.c_str(),
		      resultWord(result), to_string(stats).c_str());
	}
	void startedSkirmishGame(const SkirmishGameInfo &info) override
	{
		debug(LOG_ACTIVITY, "- startedSkirmishGame: %s", info.game.name);
	}
	void endedSkirmishGame(const SkirmishGameInfo &info, GameEndReason result, const END_GAME_STATS_DATA &stats,
	                       bool) override
	{
		debug(LOG_ACTIVITY, "- endedSkirmishGame: %s; result: %s; stats: (%s)", info.game.name, resultWord(result),
		      to_string(stats).c_str());
	}
	void hostingMultiplayerGame(const MultiplayerGameInfo &info) override
	{
		// A game counts as a lobby game when it has a lobby id; an empty id means it is not
		// listed.
		debug(LOG_ACTIVITY, "- hostingMultiplayerGame: %s; isLobbyGame: %s", info.game.name,
		      info.lobbyGameId.empty() ? "false" : "true");
	}
	void joinedMultiplayerGame(const MultiplayerGameInfo &info) override
	{
		debug(LOG_ACTIVITY, "- joinedMultiplayerGame: %s", info.game.name);
	}
	void updateMultiplayerGameInfo(const MultiplayerGameInfo &info) override
	{
		// The casts make each argument match its format specifier, because the small counters
		// would otherwise be passed as plain int.
		debug(LOG_ACTIVITY,
		      "- updateMultiplayerGameInfo: (name: %s), (map: %s), maxPlayers: %u, numAvailableSlots: %zu, "
		      "numHumanPlayers: %u, numAIBotPlayers: %u",
		      info.game.name, info.game.map, unsigned(info.maxPlayers), size_t(info.numAvailableSlots),
		      unsigned(info.numHumanPlayers), unsigned(info.numAIBotPlayers));
	}
	void startedMultiplayerGame(const MultiplayerGameInfo &info) override
	{
		debug(LOG_ACTIVITY, "- startedMultiplayerGame: %s", info.game.name);
	}
	void endedMultiplayerGame(const MultiplayerGameInfo &info, GameEndReason result,
	                          const END_GAME_STATS_DATA &stats, bool) override
	{
		debug(LOG_ACTIVITY, "- endedMultiplayerGame: %s; result: %s; stats: (%s)", info.game.name,
		      resultWord(result), to_string(stats).c_str());
	}
	void changedSetting(const std::string &setting, const std::string &newValue) override
	{
		debug(LOG_ACTIVITY, "- changedSetting: %s = %s", setting.c_str(), newValue.c_str());
	}
	void cheatUsed(const std::string &cheatName) override
	{
		debug(LOG_ACTIVITY, "- cheatUsed: %s", cheatName.c_str());
	}
	void loadedModsChanged(const std::vector<Sha256> &modHashes) override
	{
		// The hash list is assembled before debug is reached, so the log part is tested here first
		// to spare that work.
		if (!debugPartEnabled[LOG_ACTIVITY])
			return;
		std::string text;
		if (modHashes.empty())
			text = "[no mods]";
		else
		{
			text = "[" + std::to_string(modHashes.size()) + " mods]:";
			for (const Sha256 &hash : modHashes)
				text += " " + hash.toString();
		}
		debug(LOG_ACTIVITY, "- loadedModsChanged: %s", text.c_str());
	}
	void gameExiting() override { debug(LOG_ACTIVITY, "- game exiting"); }
};
} // namespace

// Runs on the first call of instance, so PHYSFS has to be initialized before anything asks for the
// tracker.
ActivityManager::ActivityManager()
{
	ASSERT(PHYSFS_isInit() != 0, "PHYSFS must be initialized before the ActivityManager is created");
}

ActivityManager &ActivityManager::instance()
{
	static ActivityManager manager;
	return manager;
}

std::shared_ptr<ActivitySink> makeLoggingActivitySink()
{
	return std::make_shared<LoggingActivitySink>();
}

// The result does not depend on the database: if opening it fails, the logging sink is still
// registered. Call this once per run, since each call adds another logging sink.
bool ActivityManager::initialize()
{
	_initializeDB();
	addActivitySink(makeLoggingActivitySink());
	return true;
}

// Each failed check returns with the handle as it was. An exception from opening the file is
// caught here, so a damaged or locked database does not stop startup.
void ActivityManager::_initializeDB()
{
	ASSERT_OR_RETURN(, activityDatabase == nullptr, "DB already initialized?");
	ASSERT_OR_RETURN(, PHYSFS_isInit() != 0, "PHYSFS must be initialized before the ActivityManager is created");
	const char *writeDir = PHYSFS_getWriteDir();
	ASSERT_OR_RETURN(, writeDir != nullptr, "PHYSFS_getWriteDir returned null");
	const std::string path = std::string(writeDir) + "/stats.db";
	try
	{
		activityDatabase = std::make_shared<ActivityDatabase>(path);
	}
	catch (const std::exception &e)
	{
		// The tracker works on without a database.
		debug(LOG_ERROR, "Unable to load or initialize SQLite3 database (%s); error: %s", path.c_str(), e.what());
		activityDatabase.reset();
	}
}

std::shared_ptr<ActivityDBProtocol> ActivityManager::getActivityDatabase()
{
	return activityDatabase;
}

// Events raised after this reach no sink, so preSystemShutdown has to come first if the sinks are
// to hear of the exit. A caller still holding the shared database pointer keeps that object alive.
void ActivityManager::shutdown()
{
	activitySinks.clear();
	activityDatabase.reset();
}

// Sinks, the database handle, the game record and the last level name stay as they are; only the
// mode, the end flag, the cached level and the mod hashes are reset.
void ActivityManager::resetForTests()
{
	currentMode = GameMode::MENUS;
	endedCurrentMission = false;
	cachedLoadedLevelEvent.reset();
	lastLoadedModHashes.reset();
}

void ActivityManager::addActivitySink(std::shared_ptr<ActivitySink> sink)
{
	ASSERT_OR_RETURN(, sink != nullptr, "sink is null?");
	activitySinks.push_back(std::move(sink));
}

// Removes every registration of the same pointer; a sink that was not registered leaves the list
// unchanged.
void ActivityManager::removeActivitySink(const std::shared_ptr<ActivitySink> &sink)
{
	activitySinks.erase(std::remove(activitySinks.begin(), activitySinks.end(), sink), activitySinks.end());
}

// Calls the event on each sink in order of registration.
template <typename Event> void ActivityManager::notifySinks(Event &&event)
{
	// The loop goes by index and reads the size anew each time, because a sink may register
	// another one during its call. That can move the vector's storage, which would break an
	// iterator; the newcomer also gets the event.
	for (size_t i = 0; i < activitySinks.size(); ++i)
	{
		// The sink's own reference keeps it alive for the call even if its owner lets go meanwhile.
		std::shared_ptr<ActivitySink> sink = activitySinks[i];
		event(*sink);
	}
}

namespace
{
// A running challenge is tested first, so it wins over the game type. After that, anything but a
// skirmish type is a campaign, and the network flag separates multiplayer from skirmish.
ActivitySink::GameMode chooseGameMode()
{
	using Mode = ActivitySink::GameMode;
	if (challengeActive())
		return Mode::CHALLENGE;
	if (game.type != SKIRMISH)
		return Mode::CAMPAIGN;
	return NetPlay.bComms ? Mode::MULTIPLAYER : Mode::SKIRMISH;
}
} // namespace

// Call this before loadedLevel for a new game: while the mode is still MENUS, loadedLevel only
// caches the level instead of announcing it.
void ActivityManager::startingGame()
{
	endedCurrentMission = false;
	currentMode = chooseGameMode();
}

// A saved game can load its level before its mode is known. This sets the mode and then replays
// the level event that loadedLevel put aside meanwhile.
void ActivityManager::startingSavedGame()
{
	endedCurrentMission = false;
	const GameMode mode = chooseGameMode();
	// These modes refresh the record from the loaded globals, so the start event carries this
	// game's data. A live multiplayer game keeps the record it already has. The refresh runs
	// before the mode changes, so it acts under the previous mode.
	if (mode == GameMode::CHALLENGE || mode == GameMode::SKIRMISH ||
	    (mode == GameMode::MULTIPLAYER && NETisReplayPlayback()))
		updateMultiplayGameData(game, ingame, false);
	currentMode = mode;
	if (cachedLoadedLevelEvent)
	{
		// The event is moved out first, which leaves the cache empty for the next load. The mode
		// set above is never MENUS, so loadedLevel now announces the level rather than caching it
		// again.
		std::unique_ptr<LoadedLevelEvent> cached = std::move(cachedLoadedLevelEvent);
		loadedLevel(cached->type, cached->levelName);
	}
}

// Announces a level to the sinks according to the current mode, and allows one new end report by
// clearing the end flag. In the menus the level is only remembered for startingSavedGame.
void ActivityManager::loadedLevel(LEVEL_TYPE type, const std::string &levelName)
{
	endedCurrentMission = false;
	if (currentMode == GameMode::MENUS)
	{
		// The game is announced once its mode is known (a saved game is loaded before that).
		if (cachedLoadedLevelEvent)
		{
			ASSERT(false, "Missed a cached loaded level event?");
			cachedLoadedLevelEvent.reset();
		}
		cachedLoadedLevelEvent = std::make_unique<LoadedLevelEvent>(LoadedLevelEvent{type, levelName});
		return;
	}
	// Kept for _endedMission, which has to name the campaign level when its end is reported.
	lastLoadedLevelName = levelName;
	switch (currentMode)
	{
	case GameMode::CAMPAIGN:
	{
		const std::string campaign = getCampaignName();
		notifySinks([&](ActivitySink &s) { s.startedCampaignMission(campaign, levelName); });
		break;
	}
	case GameMode::CHALLENGE:
	{
		const char *name = currentChallengeName();
		const std::string challenge = name ? name : "";
		notifySinks([&](ActivitySink &s) { s.startedChallenge(challenge); });
		break;
	}
	case GameMode::SKIRMISH:
		notifySinks([&](ActivitySink &s) { s.startedSkirmishGame(currentMultiplayGameInfo); });
		break;
	case GameMode::MULTIPLAYER:
		notifySinks([&](ActivitySink &s) { s.startedMultiplayerGame(currentMultiplayGameInfo); });
		break;
	default:
		debug(LOG_ACTIVITY, "loadedLevel: %s; Unhandled case: %u", levelName.c_str(), unsigned(currentMode));
		break;
	}
}

// The mode stays as it is, so a campaign's next loadedLevel is announced without another
// startingGame.
void ActivityManager::completedMission(bool result, END_GAME_STATS_DATA stats, bool cheatsUsed)
{
	_endedMission(result ? ActivitySink::GameEndReason::WON : ActivitySink::GameEndReason::LOST, std::move(stats),
	              cheatsUsed);
}

// Quitting after a result was already reported adds no second end event, because _endedMission
// checks the flag; the mode still returns to the menus.
void ActivityManager::quitGame(END_GAME_STATS_DATA stats, bool cheatsUsed)
{
	if (currentMode != GameMode::MENUS)
		_endedMission(ActivitySink::GameEndReason::QUIT, std::move(stats), cheatsUsed);
	// The mode changes only after the report, since _endedMission chooses the event by it.
	currentMode = GameMode::MENUS;
}

// Reports one end per loaded level. If completedMission reports WON and the player then quits, the
// later QUIT is dropped; the flag is cleared when a game starts or a level loads.
void ActivityManager::_endedMission(ActivitySink::GameEndReason result, END_GAME_STATS_DATA stats, bool cheatsUsed)
{
	if (endedCurrentMission)
		return;
	switch (currentMode)
	{
	case GameMode::CAMPAIGN:
	{
		const std::string campaign = getCampaignName();
		notifySinks([&](ActivitySink &s)
		            { s.endedCampaignMission(campaign, lastLoadedLevelName, result, stats, cheatsUsed); });
		break;
	}
	case GameMode::CHALLENGE:
	{
		const char *name = currentChallengeName();
		const std::string challenge = name ? name : "";
		notifySinks([&](ActivitySink &s) { s.endedChallenge(challenge, result, stats, cheatsUsed); });
		break;
	}
	case GameMode::SKIRMISH:
		notifySinks([&](ActivitySink &s)
		            { s.endedSkirmishGame(currentMultiplayGameInfo, result, stats, cheatsUsed); });
		break;
	case GameMode::MULTIPLAYER:
		notifySinks([&](ActivitySink &s)
		            { s.endedMultiplayerGame(currentMultiplayGameInfo, result, stats, cheatsUsed); });
		break;
	default:
		debug(LOG_ACTIVITY, "endedMission: Unhandled case: %u", unsigned(currentMode));
		break;
	}
	endedCurrentMission = true;
}

// A game still running is ended as QUIT first, so the sinks see its end and final statistics
// before the exit event.
void ActivityManager::preSystemShutdown()
{
	if (currentMode != GameMode::MENUS)
		instance().quitGame(scoreGatherEndStats(), bCheated);
	notifySinks([](ActivitySink &s) { s.gameExiting(); });
}

void ActivityManager::navigateToMenu(const std::string &menuName)
{
	notifySinks([&](ActivitySink &s) { s.navigatedToMenu(menuName); });
}

void ActivityManager::changedSetting(const std::string &setting, const std::string &newValue)
{
	// Values set between beginLoadingSettings and endLoadingSettings come from reading the
	// settings, not from a change by the player, so they are not reported.
	if (isLoadingSettings)
		return;
	notifySinks([&](ActivitySink &s) { s.changedSetting(setting, newValue); });
}

void ActivityManager::cheatUsed(const std::string &cheatName)
{
	notifySinks([&](ActivitySink &s) { s.cheatUsed(cheatName); });
}

// Reports the mods only when the hash list differs from the last one reported. The stored list is
// optional, so the first call reports even an empty list, while a later call with the same list is
// silent.
void ActivityManager::rebuiltSearchPath()
{
	const std::vector<Sha256> &hashes = getModHashList();
	if (lastLoadedModHashes && *lastLoadedModHashes == hashes)
		return;
	notifySinks([&](ActivitySink &s) { s.loadedModsChanged(hashes); });
	lastLoadedModHashes = hashes;
}

// Sets the mode and the host's own fields, then announces the game. Map, slots and limits are not
// set here; they come from updateMultiplayGameData. A null player name becomes an empty one.
void ActivityManager::hostGame(const char *, const char *playerName, const std::string &lobbyAddress,
                               const ActivitySink::ListeningInterfaces &listeningInterfaces,
                               const std::string &lobbyGameId)
{
	currentMode = GameMode::HOSTING_IN_LOBBY;
	currentMultiplayGameInfo.hostName = playerName ? playerName : "";
	currentMultiplayGameInfo.listeningInterfaces = listeningInterfaces;
	currentMultiplayGameInfo.lobbyAddress = lobbyAddress;
	currentMultiplayGameInfo.lobbyGameId = lobbyGameId;
	currentMultiplayGameInfo.isHost = true;
	notifySinks([&](ActivitySink &s) { s.hostingMultiplayerGame(currentMultiplayGameInfo); });
}

// Counts only while hosting in the lobby. Once the game has started the mode is different, so a
// late call is logged and cannot throw the tracker back to the menus.
void ActivityManager::hostLobbyQuit(LOBBY_ERROR_TYPES type)
{
	if (currentMode != GameMode::HOSTING_IN_LOBBY)
	{
		debug(LOG_ACTIVITY, "Unexpected call to hostLobbyQuit - currentMode (%u) - ignoring", unsigned(currentMode));
		return;
	}
	currentMode = GameMode::MENUS;
	notifySinks([&](ActivitySink &s) { s.quitMultiplayerLobby(true, type); });
}

// No sink is told yet, because the game's data has not arrived. The first updateMultiplayGameData
// afterwards raises the joined event.
void ActivityManager::joinGameSucceeded(const char *, uint32_t)
{
	currentMode = GameMode::JOINING_IN_PROGRESS;
	currentMultiplayGameInfo.isHost = false;
}

void ActivityManager::joinLobbyGameSucceeded(const std::string &lobbyAddress, const std::string &lobbyGameId,
                                             const char *, uint32_t)
{
	currentMode = GameMode::JOINING_IN_PROGRESS;
	currentMultiplayGameInfo.isHost = false;
	currentMultiplayGameInfo.lobbyAddress = lobbyAddress;
	currentMultiplayGameInfo.lobbyGameId = lobbyGameId;
}

// Accepts both joining modes, so leaving before any game data arrived is also reported. In the
// menus a call is ignored silently; in any other mode it is logged as an error.
void ActivityManager::joinedLobbyQuit(LOBBY_ERROR_TYPES type)
{
	if (currentMode != GameMode::JOINING_IN_PROGRESS && currentMode != GameMode::JOINING_IN_LOBBY)
	{
		if (currentMode != GameMode::MENUS)
			debug(LOG_ERROR, "Unexpected call to joinedLobbyQuit - currentMode (%u) - ignoring",
			      unsigned(currentMode));
		return;
	}
	currentMode = GameMode::MENUS;
	notifySinks([&](ActivitySink &s) { s.quitMultiplayerLobby(false, type); });
}

// Rebuilds the game record from the given settings and the NetPlay slots, then tells the sinks if
// the player is in a lobby.
void ActivityManager::updateMultiplayGameData(const MULTIPLAYERGAME &multiplayGame,
                                              const MULTIPLAYERINGAME &multiplayInGame,
                                              std::optional<bool> privateGame)
{
	auto &info = currentMultiplayGameInfo;
	unsigned excluded = 0, humans = 0, available = 0, bots = 0, spectators = 0, openSpectatorSlots = 0;
	// Slots are read only as far as the player list, the game's limit and the network limit all
	// reach.
	const size_t usable = std::min({NetPlay.players.size(), static_cast<size_t>(multiplayGame.maxPlayers),
	                                static_cast<size_t>(NET_MAX_PLAYERS)});
	for (size_t i = 0; i < usable; ++i)
	{
		const PLAYER &slot = NetPlay.players[i];
		// The order of tests gives each slot one class. Of 8 slots with 1 closed, 1 spectator, 2
		// humans, 1 open and 3 computer players, 2 are excluded, so maxPlayers becomes 6, with 2
		// humans, 1 available and 3 bots.
		if (slot.ai == AI_CLOSED || slot.isSpectator)
			++excluded;
		else if (slot.allocated)
			++humans;
		else if (slot.ai == AI_OPEN)
			++available;
		else
			++bots;
	}
	// Spectators are counted over the whole list, because their slots may lie beyond the game's
	// player limit.
	for (const PLAYER &slot : NetPlay.players)
	{
		if (slot.isSpectator)
			++(slot.allocated ? spectators : openSpectatorSlots);
	}
	info.maxPlayers = static_cast<uint8_t>(multiplayGame.maxPlayers - excluded);
	info.numHumanPlayers = static_cast<uint8_t>(humans);
	info.numAvailableSlots = static_cast<uint8_t>(available);
	info.numSpectators = static_cast<uint8_t>(spectators);
	info.numOpenSpectatorSlots = static_cast<uint8_t>(openSpectatorSlots);
	const uint8_t alliance = multiplayGame.alliance;
	// Only alliance values 1 to 3 are passed on; anything else is recorded as 0.
	info.alliances = (alliance >= 1 && alliance <= 3) ? alliance : 0;
	// Without a value the earlier privacy setting is kept.
	if (privateGame.has_value())
		info.privateGame = *privateGame;
	info.game = multiplayGame;
	info.numAIBotPlayers = static_cast<uint8_t>(bots);
	info.currentPlayerIdx = selectedPlayer;
	info.players = NetPlay.players;
	info.players.resize(multiplayGame.maxPlayers);
	info.hostPlayer = NetPlay.hostPlayer;
	const uint32_t flags = multiplayInGame.flags;
	info.limit_no_tanks = (flags & (1u << 0)) != 0;
	info.limit_no_cyborgs = (flags & (1u << 1)) != 0;
	info.limit_no_vtols = (flags & (1u << 2)) != 0;
	info.limit_no_uplink = (flags & (1u << 3)) != 0;
	info.limit_no_lassat = (flags & (1u << 4)) != 0;
	info.force_limits = (flags & (1u << 5)) != 0;
	info.structureLimits = multiplayInGame.structureLimits;
	info.isReplay = NETisReplayPlayback();
	// A joining player learns the host's name from the slot list; when hosting, the name given to
	// hostGame stays. The index is checked against the list after its resize above.
	if ((currentMode == GameMode::JOINING_IN_PROGRESS || currentMode == GameMode::JOINING_IN_LOBBY) &&
	    info.hostPlayer < info.players.size())
		info.hostName = info.players[info.hostPlayer].name;

	// The sinks are told last, when the record is complete. Outside the lobby modes the record is
	// updated silently.
	switch (currentMode)
	{
	case GameMode::HOSTING_IN_LOBBY:
	case GameMode::JOINING_IN_LOBBY:
		notifySinks([&](ActivitySink &s) { s.updateMultiplayerGameInfo(info); });
		break;
	case GameMode::JOINING_IN_PROGRESS:
		// The first update after joining raises the joined event; later ones, now in
		// JOINING_IN_LOBBY, raise plain updates.
		currentMode = GameMode::JOINING_IN_LOBBY;
		notifySinks([&](ActivitySink &s) { s.joinedMultiplayerGame(info); });
		break;
	default:
		break;
	}
}
