// A structure file with three game control includes (quoted, with src/ and relative) and one of its own room.
#include "multiplay/multiplay.h"
#include "src/script/scriptevents.h"
#include "../mission/scores.h"
#include "structure/structure.h"
