// Start positions and oil tiles that the level loaders report for the scripts.
#pragma once

#include "map/startpositions.h"
#include "objects/baseobject.h"

// Every start position becomes (0, 0), which means "not known", and the oil tiles are forgotten.
void scriptResetPositions();
// An oil resource or derrick at a world position; each tile counts once.
void scriptAddDerrickPos(int x, int y);
