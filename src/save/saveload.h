// Where saved games live, finding the newest, deleting one, and the automatic saves.
#pragma once

#include "src/save/savegamelocation.h"

#include <string>

extern std::string sRequestResult;
extern bool autosaveEnabled;

// True when the location holds a save newer than any found so far in the current search (and records it).
bool findLastSaveFrom(SAVEGAME_LOC location);
// Searches all four locations; true when any save has a positive "epoch".
bool findNewestSave();
// The newest save found: whether it lies in a skirmish location, and its ".gam" path.
bool lastSaveIsSkirmish();
const std::string &lastSavePath();

// Deletes a save folder (trailing slashes allowed) with its entries and the older form's ".gam" and ".es" files.
void deleteSaveGame(std::string folder);
// The same for a save given by its ".gam" path.
void deleteSaveGame_classic(const char *gamPath);
// Removes the oldest autosave of the older file form; the number removed, 0 for none, negative on failure.
int freeAutoSaveSlot_old(const char *folder);
// Removes the oldest save of the location when it holds 36 or more.
void freeAutoSaveSlot(SAVEGAME_LOC location);
// Queues an autosave of the running game for the next event dispatch; false when refused.
bool autoSave(bool force);
