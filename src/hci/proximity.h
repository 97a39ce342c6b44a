// The small clickable buttons the interface keeps for proximity messages on the world view.
#pragma once

struct PROXIMITY_DISPLAY;
class WIDGET;

// Adds the button of a proximity display with id 120000 + n (the lowest free id when n is too large).
bool intAddProximityButton(PROXIMITY_DISPLAY *display, unsigned n);
void intRemoveProximityButton(PROXIMITY_DISPLAY *display);
// The display function of a proximity button: keeps it centred over its unread message's blip in the world view.
void intDisplayProximityBlips(WIDGET *widget, int xOffset, int yOffset);
