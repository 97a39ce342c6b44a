// The scene's stored switches and their checks; drawing the world comes with the scene subsystem.
#include "src/scene/sceneswitches.h"

#include "lib/widget/screen.h"
#include "src/hci/interfaceflags.h"
#include "src/scene/blueprints.h"

// Keeps the scene's switches as plain globals that other code can read and write directly, while
// the shadow flag and energy bar mode stay behind functions. Setting one only stores the value, so
// a change shows when drawing code next reads it.
bool showFPSEnabled = false;
bool showUnitCountEnabled = false;
int blueprintTrackAnimationSpeed = 20;
bool crashTestRequested = false;
bool showSoundSamples = false;
bool showOrderAction = false;
bool showDroidPaths = false;
bool showGateways = false;
bool showWeaponRanges = false;
bool radarOnScreen = true;

namespace
{
bool terrainShadows = true;
int energyBarMode = 0;
}

int getEnergyBarMode()
{
	return energyBarMode;
}

int cycleEnergyBarMode()
{
	energyBarMode = energyBarMode == 2 ? 0 : energyBarMode + 1;
	return energyBarMode;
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

bool getWidgetsStatus()
{
	return widgGetInputEnabled();
}

bool radarVisible()
{
	// The player's choice in radarOnScreen survives while widget input is disabled, so the radar
	// comes back without being switched on again.
	return radarOnScreen && radarPermitted && widgGetInputEnabled();
}
