// "struct.json" and "mstruct.json": the buildings of a save.
#pragma once

#include "src/objects/objmem.h"

// Writes the buildings of the current structure lists, replacing the file; false when it could not be written.
bool writeStructFile(const char *fileName);
// Builds the buildings of the file into the current lists, each list in its saved order; false only when the file is
// missing or broken.
bool loadSaveStructure2(const char *fileName);
// Once every object of the save exists: the weapon targets, commanders and served units of the file's buildings.
void loadSaveStructurePointers(const char *fileName, PerPlayerStructureLists &lists);
