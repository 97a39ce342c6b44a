// What the command line chose, and the folders start-up sets.
#include "src/control/commandline.h"

// Keeps the option values in one store, built on first use, and hands them out through accessors
// that read their field afresh at each call, so a value set by a later parser pass shows at once.
// The string accessors return references into that store, so a reset also changes the text a
// caller still refers to. The path buffers are separate fixed-size arrays outside the store.
char aLevelName[257] = {};
char requestedSaveGamePath[256] = {};
char SaveGamePath[1024] = "savegames/";
char ReplayPath[1024] = "replay/";
char ScreenDumpPath[1024] = {};
char MultiCustomMapsPath[1024] = {};
char MultiPlayersPath[1024] = {};

CommandLineChoices &commandLineChoices()
{
	static CommandLineChoices choices;
	return choices;
}

const std::string &configDirOverride()
{
	return commandLineChoices().configDir;
}

const std::string &dataDirOverride()
{
	return commandLineChoices().dataDir;
}

bool customDebugfileGiven()
{
	return commandLineChoices().debugfileGiven;
}

bool gamePortGiven()
{
	return commandLineChoices().gamePortSet;
}

bool isAutogameEnabled()
{
	return commandLineChoices().autogame;
}

const std::string &saveAndQuitTarget()
{
	return commandLineChoices().saveAndQuitPath;
}

const std::string &testSettingsKey()
{
	return commandLineChoices().testKey;
}

bool spectatorMinimalUi()
{
	return commandLineChoices().spectatorMinUi;
}

bool lobbySlashCommandsEnabled()
{
	return commandLineChoices().lobbySlashCommands;
}

int autoStartPlayerCount()
{
	return commandLineChoices().startPlayers;
}

const std::string &lobbyGameIdToJoin()
{
	return commandLineChoices().lobbyGameId;
}

const std::string &directJoinAddress()
{
	return commandLineChoices().joinAddress;
}

bool joinAsSpectator()
{
	return commandLineChoices().joinSpectator;
}

// Assigning a fresh CommandLineChoices brings back the defaults of its fields; the char arrays
// above keep their contents.
void resetCommandLineState()
{
	commandLineChoices() = CommandLineChoices{};
}
