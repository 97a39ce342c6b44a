// What the command line chose, and the folders start-up sets: the parser (main/clparse.h) writes them once, game
// control and the front end read them.
#pragma once

#include <string>

// The values the parser's passes set; every field starts as if the option was not given.
struct CommandLineChoices
{
	std::string configDir;
	std::string dataDir;
	bool debugfileGiven = false;
	bool gamePortSet = false;
	bool autogame = false;
	std::string saveAndQuitPath;
	std::string testKey;
	bool spectatorMinUi = false;
	bool lobbySlashCommands = false;
	int startPlayers = 0;
	std::string lobbyGameId;
	std::string joinAddress;
	bool joinSpectator = false;
};
// The parser's own store of them.
CommandLineChoices &commandLineChoices();

const std::string &configDirOverride();
const std::string &dataDirOverride();
bool customDebugfileGiven();
bool gamePortGiven();
bool isAutogameEnabled();
const std::string &saveAndQuitTarget();
const std::string &testSettingsKey();
bool spectatorMinimalUi();
bool lobbySlashCommandsEnabled();
int autoStartPlayerCount();
const std::string &lobbyGameIdToJoin();
const std::string &directJoinAddress();
bool joinAsSpectator();

// The level to start and the saved game to load, as the command line and the front end leave them.
extern char aLevelName[257];
extern char requestedSaveGamePath[256];
// Folders relative to the write directory, each ending with "/"; set by start-up.
extern char SaveGamePath[1024];
extern char ReplayPath[1024];
extern char ScreenDumpPath[1024];
extern char MultiCustomMapsPath[1024];
extern char MultiPlayersPath[1024];

// Forgets every value a pass set; the passes themselves never need it.
void resetCommandLineState();
