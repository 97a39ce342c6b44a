// "messtate.json": the players' intelligence messages in a save.
#pragma once

#include "src/data/levels.h"

void writeMessageFile(const char *fileName);
// Restores the messages of the save whose ".gam" path is given, as far as its kind and the level's type allow;
// always true, since a message that cannot be restored is only reported.
bool loadSaveMessage(const char *saveName, LEVEL_TYPE levelType);
