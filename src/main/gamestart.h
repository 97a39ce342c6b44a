// Entering and leaving the title screens, a level and a saved game.
#pragma once

extern bool gameInitialised;

void startTitleLoop(bool firstState);
bool startGameLoop();
bool initSaveGameLoad();
void stopGameLoop();
void setCDAudioForCurrentGameMode();
