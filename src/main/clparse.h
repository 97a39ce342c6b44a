// The command line: three passes over the arguments and the values they leave for the rest of the program.
#pragma once

#include "src/control/commandline.h"

#include <string>

bool parseDebugOptions(int argc, const char *const *argv);
int parseEarlyCommandLine(int argc, const char *const *argv);
bool ParseCommandLine(int argc, const char *const *argv);
