// Rule tables between components and the world.
#include "stats/propulsiontypes.h"

void releasePropulsionTables()
{
}
