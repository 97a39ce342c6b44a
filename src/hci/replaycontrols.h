// The replay controls: a small panel in the top-right corner, on an overlay screen above the interface, that pauses
// and resumes a replay being played back and cycles its playback speed.
#pragma once

#include <memory>

class W_SCREEN;

// False when the overlay already exists.
bool createReplayControllerOverlay();
// Unregisters the overlay and drops it; nothing when there is none.
void removeReplayControllerOverlay();
// The overlay screen, or null when no replay is played back.
std::shared_ptr<W_SCREEN> replayControllerOverlay();
// Lays the controls out again for the current screen size (after the options button appeared or went).
void replayControlsFollowScreen();
