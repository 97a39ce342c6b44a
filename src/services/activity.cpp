// Activity tracking: the game mode, the last reported setting and the statistics database; sinks come later.
#include "src/services/activity.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/online/activitydb.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/frontend.h"

#include <physfs.h>

ActivityManager &ActivityManager::instance()
{
	static ActivityManager manager;
	return manager;
}

void ActivityManager::initialize()
{
	_initializeDB();
	debug(LOG_ACTIVITY, "Activity tracking started");
}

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
		debug(LOG_ERROR, "Unable to load or initialize SQLite3 database (%s); error: %s", path.c_str(), e.what());
		activityDatabase.reset();
	}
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

void ActivityManager::completedMission(bool result, const END_GAME_STATS_DATA &, bool cheatsUsed)
{
	debug(LOG_ACTIVITY, "Mission %s%s (mode %d)", result ? "won" : "lost", cheatsUsed ? " with cheats" : "",
	      int(currentMode));
	VX_NOT_BUILT_YET("activity sinks: the ended-mission event, sent once per mission");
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
	activityDatabase.reset();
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

void ActivityManager::cheatUsed(const std::string &text)
{
	debug(LOG_ACTIVITY, "Cheat used: %s", text.c_str());
}
