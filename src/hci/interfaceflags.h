// Switches of the in-game interface that scripts set.
#pragma once

#include "src/objects/gamesettings.h" // bInTutorial, radarPermitted

// Shows or hides the in-game interface: the reticule, the power bar and the groups bar.
void intShowInterfaceCall();
void intHideInterfaceCall(bool hidePowerBar);
