// The command line: three passes over the arguments and the values they leave for the rest of the program.
#pragma once

#include <string>

bool parseDebugOptions(int argc, const char *const *argv);
int parseEarlyCommandLine(int argc, const char *const *argv);
bool ParseCommandLine(int argc, const char *const *argv);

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

// Forgets every value a pass set; the passes themselves never need it.
void resetCommandLineState();
