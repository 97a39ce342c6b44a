// Without worker threads there are no pending path results to discard.
#include "map/pathfinding.h"

void fpathForgetDroid(uint32_t)
{
}

#include "map/mapgrid.h"

// Without continent data every ground route is assumed possible.
bool fpathCheck(Vector3i, Vector3i, PROPULSION_TYPE)
{
	return true;
}

bool fpathIsTileBlocking(int32_t x, int32_t y, PROPULSION_TYPE propulsion)
{
	if (!tileOnMap(x, y))
	{
		return true;
	}
	uint8_t bits = auxBlockingMap[size_t(y) * size_t(mapWidth) + size_t(x)];
	return (bits & (propulsion == PROPULSION_TYPE_LIFT ? AUXBITS_BLOCKING_LIFT : AUXBITS_BLOCKING_OTHER)) != 0;
}
