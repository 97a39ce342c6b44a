// Activity tracking: the process-wide tracker that hears about games, settings and shutdown.
#pragma once

#include "src/mission/scores.h"

#include <string>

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

	void initialize();
	void startingGame();
	void startingSavedGame();
	GameMode getCurrentGameMode() const { return currentMode; }
	void setCurrentGameMode(GameMode mode) { currentMode = mode; }
	void quitGame(const END_GAME_STATS_DATA &stats, bool cheatsUsed);
	void preSystemShutdown();
	void shutdown();

	void beginLoadingSettings() { loadingSettings = true; }
	void endLoadingSettings() { loadingSettings = false; }
	void changedSetting(const std::string &name, const std::string &value);

	// Last change reported while not loading; lets callers see what the sinks were told.
	const std::string &lastChangedSettingName() const { return lastName; }
	const std::string &lastChangedSettingValue() const { return lastValue; }
	void clearLastChangedSetting()
	{
		lastName.clear();
		lastValue.clear();
	}

private:
	GameMode currentMode = GameMode::MENU;
	bool loadingSettings = false;
	std::string lastName;
	std::string lastValue;
};

// The built-in public-address lookup services, the settings' defaults.
constexpr const char *kDefaultIPv4LookupUrl = "https://ipv4.lookup.vexmoor.invalid/?format=json";
constexpr const char *kDefaultIPv6LookupUrl = "https://ipv6.lookup.vexmoor.invalid/?format=json";
void setPublicIPv4LookupService(const std::string &url, const std::string &jsonKey);
void setPublicIPv6LookupService(const std::string &url, const std::string &jsonKey);
const std::string &getPublicIPv4LookupServiceUrl();
const std::string &getPublicIPv4LookupServiceJSONKey();
const std::string &getPublicIPv6LookupServiceUrl();
const std::string &getPublicIPv6LookupServiceJSONKey();
