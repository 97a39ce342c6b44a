// Entering and leaving the title screens, a level and a saved game.
#pragma once

#include "src/control/launchstate.h"

void startTitleLoop(bool firstState);
bool startGameLoop();
bool initSaveGameLoad();
void stopGameLoop();
void setCDAudioForCurrentGameMode();
