// The whole life of the process, and the small routines start-up defines for everyone else.
#pragma once

#include <string>

int realmain(int argc, char *argv[]);
std::string getPlatformPrefDir();
std::string runLogFilePath(const char *separator);
void make_dir(char *buffer, const char *folder, const char *subFolder);
bool osSpecificPostInit();

enum SAVEGAME_LOC
{
	SAVEGAME_LOC_CAMPAIGN = 0,
	SAVEGAME_LOC_CAMPAIGN_AUTO = 1,
	SAVEGAME_LOC_SKIRMISH = 2,
	SAVEGAME_LOC_SKIRMISH_AUTO = 3
};

struct SaveGamePath_t
{
	SAVEGAME_LOC loc = SAVEGAME_LOC_CAMPAIGN;
	std::string gameName;
	enum Extension
	{
		GAM = 0,
		JSON = 1
	};
	std::string toPath(int extension) const;
};

extern char ScreenDumpPath[1024];
extern char MultiCustomMapsPath[1024];
extern char MultiPlayersPath[1024];
extern char rulesettag[40];
extern const char *favoriteStructs;
