// Bringing modules up and down in order: the three stages of a level (the process and the front end are
// start-up's: main/systemstages.h).
#pragma once

// The game state every level and the front end start from; forLevel adds the units and groups of a level.
bool initialiseGameState(bool forLevel);
// The local player's state every game starts from (the front end's start and the end of a level reset it): seat 0,
// no god mode, the radar shown and permitted, design allowed, no redundant designs offered, the console shown and
// nobody asking for debug key bindings.
void resetLocalPlayerState();
// The front-end sprite sheet ("frontend.img", an IMAGEFILE); null outside the front end.
extern void *frontEndImages;

bool stageOneInitialise();
bool stageOneShutDown();
bool stageTwoInitialise();
bool stageTwoShutDown();
bool stageThreeInitialise();
bool stageThreeShutDown();

// Clear level state before a saved game is loaded into it.
bool campaignReset();
bool saveGameReset();

void displayLoadingErrors();
