// Shared inside the mission flow only.
#pragma once

// The home base's lists and map move back from the mission record into the game; the scroll limits stay.
void moveHomeBaseBack();
// The mission start draws the statistics screen as new again: bars grow from zero.
void statsScreenReset();
