// The scene's stored switches and their checks; drawing the world comes with the scene subsystem.
#include "src/scene/sceneswitches.h"

#include "src/scene/blueprints.h"

bool showFPSEnabled = false;
bool showUnitCountEnabled = false;
int blueprintTrackAnimationSpeed = 20;
bool crashTestRequested = false;

namespace
{
bool terrainShadows = true;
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
	clearBlueprints();
}
