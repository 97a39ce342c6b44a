// What a load names (a user's save, a level's game file or a map package) and the first steps of loading it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace VxMap
{
class LoggingProtocol;
class Map;
class MapPackage;
} // namespace VxMap

enum LEVEL_TYPE : uint8_t;

// What to load and from where.
struct GameLoadDetails
{
	enum class GameLoadType : uint32_t
	{
		UserSaveGame = 0,
		LevelDataFile = 1,
		MapPackage = 2,
	};

	GameLoadType loadType = GameLoadType::UserSaveGame;
	std::string filePath;
	std::shared_ptr<VxMap::LoggingProtocol> mapLogger;
	// Opened on first use and shared by every copy made after that.
	mutable std::shared_ptr<VxMap::MapPackage> mapPackage;

	static GameLoadDetails makeUserSaveGameLoad(const std::string &path);
	static GameLoadDetails makeLevelFileLoad(const std::string &path);
	static GameLoadDetails makeMapPackageLoad(const std::string &path);

	// filePath without a final ".gam", with "/" appended.
	std::string getMapFolderPath() const;
	// The map of what is named, or empty; the seed goes to map-generation scripts.
	std::shared_ptr<VxMap::Map> getMap(uint32_t seed) const;
	// The package of a MapPackage value, opened once; empty on failure.
	std::shared_ptr<VxMap::MapPackage> getMapPackage() const;
};

// First step of a load: a map package's game information, a replay, or a game file's header.
bool loadGameInit(const GameLoadDetails &details);
// Fills the running game from the folder the details name.
bool loadGame(const GameLoadDetails &details, bool keepObjects, bool freeMem);
// Loads a saved game's mission extras (messages and their view data).
bool loadMissionExtras(const char *saveGameName, LEVEL_TYPE levelType);
// Restores the script state of a mid-mission save; the buffer holds the ".gam" name and ends up naming the
// folder's "scriptstate.es" (it must have room for eleven more characters).
bool loadSaveScriptState(char *saveGameName, size_t bufferSize);
