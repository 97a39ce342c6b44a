// Save-game services that start-up, the command line and the loops call.
#pragma once

#include <string>

extern std::string sRequestResult;
extern bool autosaveEnabled;

bool findLastSave();
bool lastSaveIsSkirmish();
const std::string &lastSavePath();
bool autoSave(bool force);
void handleGameScreenSizeChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight);
void gameDisplayScaleChanged(float scale);
