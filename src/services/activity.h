// Activity tracking: the process-wide tracker that hears about games, settings and shutdown.
#pragma once

#include "src/mission/scores.h"

#include <memory>
#include <string>

class ActivityDBProtocol;

class ActivityManager
{
public:
	enum class GameMode
	{
		MENU = 0,
		CAMPAIGN = 2,
		CHALLENGE = 3,
		SKIRMISH = 4,
		MULTIPLAYER = 8
	};

	static ActivityManager &instance();

	// Opens "stats.db" in the write directory; the tracker works on without it when that fails.
	void initialize();
	std::shared_ptr<ActivityDBProtocol> getActivityDatabase() const { return activityDatabase; }
	void startingGame();
	void startingSavedGame();
	GameMode getCurrentGameMode() const { return currentMode; }
	void setCurrentGameMode(GameMode mode) { currentMode = mode; }
	void quitGame(const END_GAME_STATS_DATA &stats, bool cheatsUsed);
	// The mission's result screen opened: won (true) or lost.
	void completedMission(bool result, const END_GAME_STATS_DATA &stats, bool cheatsUsed);
	void preSystemShutdown();
	void shutdown();

	void beginLoadingSettings() { loadingSettings = true; }
	void endLoadingSettings() { loadingSettings = false; }
	void changedSetting(const std::string &name, const std::string &value);
	// A chat command that was used.
	void cheatUsed(const std::string &text);

	// Last change reported while not loading; lets callers see what the sinks were told.
	const std::string &lastChangedSettingName() const { return lastName; }
	const std::string &lastChangedSettingValue() const { return lastValue; }
	void clearLastChangedSetting()
	{
		lastName.clear();
		lastValue.clear();
	}

private:
	void _initializeDB();

	std::shared_ptr<ActivityDBProtocol> activityDatabase;
	GameMode currentMode = GameMode::MENU;
	bool loadingSettings = false;
	std::string lastName;
	std::string lastValue;
};
