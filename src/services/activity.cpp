// Activity tracking: so far it keeps the game mode and the last reported setting; sinks come later.
#include "src/services/activity.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/frontend.h"

ActivityManager &ActivityManager::instance()
{
	static ActivityManager manager;
	return manager;
}

void ActivityManager::initialize()
{
	debug(LOG_ACTIVITY, "Activity tracking started");
}

void ActivityManager::startingGame()
{
	debug(LOG_ACTIVITY, "Starting game");
	if (challengeActive())
		currentMode = GameMode::CHALLENGE;
	else if (game.type != SKIRMISH)
		currentMode = GameMode::CAMPAIGN;
	else
		currentMode = NetPlay.bComms ? GameMode::MULTIPLAYER : GameMode::SKIRMISH;
}

void ActivityManager::startingSavedGame()
{
	debug(LOG_ACTIVITY, "Starting saved game");
}

void ActivityManager::quitGame(const END_GAME_STATS_DATA &, bool)
{
	debug(LOG_ACTIVITY, "Game quit");
	currentMode = GameMode::MENU;
}

void ActivityManager::preSystemShutdown()
{
	debug(LOG_ACTIVITY, "Program is exiting");
}

void ActivityManager::shutdown()
{
	currentMode = GameMode::MENU;
}

void ActivityManager::changedSetting(const std::string &name, const std::string &value)
{
	if (loadingSettings)
		return;
	lastName = name;
	lastValue = value;
	debug(LOG_ACTIVITY, "Setting changed: %s = %s", name.c_str(), value.c_str());
}

namespace
{
std::string ipv4Url = "https://ipv4.lookup.invalid/?format=json";
std::string ipv4Key = "ip";
std::string ipv6Url = "https://ipv6.lookup.invalid/?format=json";
std::string ipv6Key = "ip";
}

void setPublicIPv4LookupService(const std::string &url, const std::string &jsonKey)
{
	ipv4Url = url;
	ipv4Key = jsonKey;
}

void setPublicIPv6LookupService(const std::string &url, const std::string &jsonKey)
{
	ipv6Url = url;
	ipv6Key = jsonKey;
}

const std::string &getPublicIPv4LookupServiceUrl()
{
	return ipv4Url;
}

const std::string &getPublicIPv4LookupServiceJSONKey()
{
	return ipv4Key;
}

const std::string &getPublicIPv6LookupServiceUrl()
{
	return ipv6Url;
}

const std::string &getPublicIPv6LookupServiceJSONKey()
{
	return ipv6Key;
}
