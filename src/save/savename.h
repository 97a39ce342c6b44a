// The default name of a new save.
#pragma once

#include "lib/framework/vxstring.h"

// The level's name as players know it ("Alpha 2", "Beta End", or the skirmish map), with "cheated" after it when
// cheats were used, and a number appended when the folder (with or without its slash) already holds that name.
VxString suggestSaveName(const char *folder);
// Makes typed text usable as a file name, in place (the buffer must hold at least two bytes).
void sanitizeFileNameText(char *name);
