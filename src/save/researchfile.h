// "resstate.json" and "limits.json": each player's research progress and building and unit limits.
#pragma once

// Writes the research records that are not all zero; false when the file could not be written.
bool writeResearchFile(const char *fileName);
// Restores the research records the file names; completed topics not yet completed get their results.
void loadSaveResearch(const char *fileName);
// Settles research that was half-started or half-cancelled when the game was saved.
void loadFixupResearchPendingStates();
bool writeLimitsFile(const char *fileName);
// False when the file names a structure the stats do not have.
bool loadSaveLimits(const char *fileName);
