// Start positions and oil tiles that the level loaders report for the scripts.
#pragma once

#include "objects/baseobject.h"

// Every start position becomes (0, 0), which means "not known", and the oil tiles are forgotten.
void scriptResetPositions();
void scriptSetStartPos(int position, int x, int y);
// The start position of a slot in world units; (0, 0) when it is not known.
Vector2i scriptGetStartPos(int position);
// An oil resource or derrick at a world position; each tile counts once.
void scriptAddDerrickPos(int x, int y);
