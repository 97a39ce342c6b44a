// Bringing the process and the front end up and down in order (the three stages of a level are data/init.h's).
#pragma once

bool systemInitialise(float horizScaleFactor, float vertScaleFactor);
bool systemShutdown();
bool frontendInitialise(const char *resourceFile);
// The front end from its own resource file; without it nothing can be shown, so a failure ends the process.
void frontendInitialiseOrExit();
bool frontendShutdown();
