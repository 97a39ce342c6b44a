// Start-up's installation of game control's part of what the simulation tells and asks (objects/controlhooks.h).
#pragma once

// Fills every hook of objects/controlhooks.h; the windowed and the headless program, and the game's tests, call it
// once before a game starts.
void installControlHooks();
