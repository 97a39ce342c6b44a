// The scene's stored switches and their checks; drawing the world comes with the scene subsystem.
#include "src/scene/sceneswitches.h"

#include "lib/framework/debug.h"

bool showFPSEnabled = false;
bool showUnitCountEnabled = false;
int blueprintTrackAnimationSpeed = 20;
bool crashTestRequested = false;

namespace
{
int terrainMappingTexturesMaxSize = 1024;
bool terrainShadows = true;
}

bool setTerrainMappingTexturesMaxSize(int size)
{
	if (size == 0)
		return false;
	if ((size & (size - 1)) != 0 || size < 512 || size > 1024)
	{
		debug(LOG_ERROR, "Attempted to set bad terrain mapping texture max size %d! Ignored.", size);
		return false;
	}
	terrainMappingTexturesMaxSize = size;
	return true;
}

int getTerrainShadingQuality()
{
	return terrainMappingTexturesMaxSize;
}

void setTerrainShadows(bool enabled)
{
	terrainShadows = enabled;
}

bool getTerrainShadows()
{
	return terrainShadows;
}

void clearBlueprintList()
{
}

void displayWorld()
{
}
