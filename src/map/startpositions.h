// The players' start positions the level loaders report, which units and the scripts read.
#pragma once

#include "objects/baseobject.h"

void scriptSetStartPos(int position, int x, int y);
// The start position of a slot in world units; (0, 0) when it is not known.
Vector2i scriptGetStartPos(int position);
