// Switches of the world scene that the settings and the command line set.
#pragma once

#include "src/scene/terrainquality.h"

extern bool showFPSEnabled;
extern bool showUnitCountEnabled;
extern int blueprintTrackAnimationSpeed;
extern bool crashTestRequested;

void setTerrainShadows(bool enabled);
bool getTerrainShadows();
void clearBlueprintList();
