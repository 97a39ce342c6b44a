// The whole life of the process, and the small routines start-up defines for everyone else.
#pragma once

#include "src/control/commandline.h"
#include "src/save/savegamelocation.h"

#include <string>

int realmain(int argc, char *argv[]);
std::string getPlatformPrefDir();
std::string runLogFilePath(const char *separator);
void make_dir(char *buffer, const char *folder, const char *subFolder);
bool osSpecificPostInit();
void handleGameScreenSizeChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight);

extern char rulesettag[40];
extern const char *favoriteStructs;
