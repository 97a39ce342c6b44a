// Bringing modules up and down in order: the process, the front end and the three stages of a level.
#pragma once

bool systemInitialise(float horizScaleFactor, float vertScaleFactor);
bool systemShutdown();
bool frontendInitialise(const char *resourceFile);
// The front end from its own resource file; without it nothing can be shown, so a failure ends the process.
void frontendInitialiseOrExit();
bool frontendShutdown();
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
