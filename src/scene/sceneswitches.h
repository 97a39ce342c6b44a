// Switches of the world scene that the settings and the command line set.
#pragma once

#include "src/scene/terrainquality.h"

extern bool showFPSEnabled;
extern bool showUnitCountEnabled;
extern int blueprintTrackAnimationSpeed;
extern bool crashTestRequested;
// Debug displays of the world view: sound-sample counts, unit order keys, unit paths, weapon and sensor ranges,
// and gateway tiles (full green in the terrain lightmap).
extern bool showSoundSamples;
extern bool showOrderAction;
extern bool showDroidPaths;
extern bool showGateways;
extern bool showWeaponRanges;

// Which units and buildings show energy bars: 0 only selected ones, 1 all units, 2 all units and buildings.
int getEnergyBarMode();
// Steps 0 -> 1 -> 2 -> 0 and gives the new mode.
int cycleEnergyBarMode();

void setTerrainShadows(bool enabled);
bool getTerrainShadows();
void clearBlueprintList();

// The radar switched on by the player (the radar key).
extern bool radarOnScreen;
// The radar is to be shown: switched on, permitted by the game rules and widget input enabled.
bool radarVisible();
// Whether the world view's widgets are shown: they are hidden together with widget input.
bool getWidgetsStatus();
