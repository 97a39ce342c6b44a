// Without worker threads there are no pending path results to discard.
#include "map/pathfinding.h"

void fpathForgetDroid(uint32_t)
{
}
