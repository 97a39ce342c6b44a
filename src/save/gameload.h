// Loading a game state into the running game: a level's scenario file, a map package or a user's saved game.
#pragma once

#include <cstdint>
#include <string>

enum LEVEL_TYPE : uint8_t;

// What to load and from where.
struct GameLoadDetails
{
	enum class Kind
	{
		LevelFile,
		MapPackage,
		UserSaveGame,
	};
	Kind kind = Kind::LevelFile;
	std::string path;

	static GameLoadDetails makeLevelFileLoad(const std::string &path) { return {Kind::LevelFile, path}; }
	static GameLoadDetails makeMapPackageLoad(const std::string &path) { return {Kind::MapPackage, path}; }
	static GameLoadDetails makeUserSaveGameLoad(const std::string &path) { return {Kind::UserSaveGame, path}; }
};

// Loads a saved game into the running game; false when it cannot be loaded.
bool loadGame(const GameLoadDetails &details, bool keepObjects, bool userSaveGame);
// Loads a saved game's mission extras (messages and their view data).
bool loadMissionExtras(const char *saveGameName, LEVEL_TYPE levelType);
// Loads the script system state of a mid-mission save.
bool loadScriptState(const char *saveGameName);
