// Activity tracking: the process-wide tracker that hears what the player is doing (menus, missions,
// games, lobbies, settings, cheats, mods, exit), keeps the current mode and the current game's record,
// and hands each change to every registered sink on the main thread.
#pragma once

#include "src/services/activitysink.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ActivityDBProtocol;

// The sink that writes one line per event under the log part "activity"; initialize registers one.
std::shared_ptr<ActivitySink> makeLoggingActivitySink();

class ActivityManager
{
public:
	using GameMode = ActivitySink::GameMode;

	static ActivityManager &instance();

	// Opens "stats.db" in the write directory and registers the logging sink; always true.
	bool initialize();
	// Drops every sink and the database handle.
	void shutdown();
	void addActivitySink(std::shared_ptr<ActivitySink> sink);
	void removeActivitySink(const std::shared_ptr<ActivitySink> &sink);
	// Null when "stats.db" could not be opened: the tracker works on without it.
	std::shared_ptr<ActivityDBProtocol> getActivityDatabase();
	GameMode getCurrentGameMode() const { return currentMode; }
	// For tests and tools that need the tracker in a given mode without playing there.
	void setCurrentGameMode(GameMode mode) { currentMode = mode; }
	// For tests of the one process-wide tracker: back to the menus with nothing reported yet (no mods, no cached
	// level), as a fresh process starts.
	void resetForTests();

	void startingGame();
	void startingSavedGame();
	void loadedLevel(LEVEL_TYPE type, const std::string &levelName);
	// The mission's result screen opened: won (true) or lost.
	void completedMission(bool result, END_GAME_STATS_DATA stats, bool cheatsUsed);
	void quitGame(END_GAME_STATS_DATA stats, bool cheatsUsed);
	void preSystemShutdown();

	void navigateToMenu(const std::string &menuName);
	void beginLoadingSettings() { isLoadingSettings = true; }
	void endLoadingSettings() { isLoadingSettings = false; }
	void changedSetting(const std::string &setting, const std::string &newValue);
	void cheatUsed(const std::string &cheatName);
	void rebuiltSearchPath();

	void hostGame(const char *gameName, const char *playerName, const std::string &lobbyAddress,
	              const ActivitySink::ListeningInterfaces &listeningInterfaces, const std::string &lobbyGameId);
	void hostLobbyQuit(LOBBY_ERROR_TYPES type);
	void joinGameFailed() {}
	void joinGameSucceeded(const char *host, uint32_t port);
	void joinLobbyGameSucceeded(const std::string &lobbyAddress, const std::string &lobbyGameId, const char *host,
	                            uint32_t port);
	void joinedLobbyQuit(LOBBY_ERROR_TYPES type);
	void hostKickPlayer(const PLAYER &, LOBBY_ERROR_TYPES, const std::string &) {}
	void wasKickedByPlayer(const PLAYER &, LOBBY_ERROR_TYPES, const std::string &) {}
	void updateMultiplayGameData(const MULTIPLAYERGAME &game, const MULTIPLAYERINGAME &ingame,
	                             std::optional<bool> privateGame);
	const ActivitySink::MultiplayerGameInfo &currentGameInfo() const { return currentMultiplayGameInfo; }

private:
	ActivityManager();
	void _initializeDB();
	void _endedMission(ActivitySink::GameEndReason result, END_GAME_STATS_DATA stats, bool cheatsUsed);
	template <typename Event> void notifySinks(Event &&event);

	struct LoadedLevelEvent
	{
		LEVEL_TYPE type;
		std::string levelName;
	};

	std::vector<std::shared_ptr<ActivitySink>> activitySinks;
	std::shared_ptr<ActivityDBProtocol> activityDatabase;
	bool isLoadingSettings = false;
	GameMode currentMode = GameMode::MENUS;
	bool endedCurrentMission = false;
	ActivitySink::MultiplayerGameInfo currentMultiplayGameInfo;
	std::unique_ptr<LoadedLevelEvent> cachedLoadedLevelEvent;
	std::string lastLoadedLevelName;
	std::optional<std::vector<Sha256>> lastLoadedModHashes;
};
