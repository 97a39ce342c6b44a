// The small clickable buttons the interface keeps for proximity messages on the world view.
#pragma once

struct PROXIMITY_DISPLAY;

// Adds the button of a proximity display with id 120000 + n (the lowest free id when n is too large).
bool intAddProximityButton(PROXIMITY_DISPLAY *display, unsigned n);
void intRemoveProximityButton(PROXIMITY_DISPLAY *display);
