// The displayed light level of every tile and the reveal-all switch.
#pragma once

// Whether unexplored tiles are shown dimly instead of black.
bool revealAllEnabled();
void setRevealStatus(bool on);
// Sets every tile's displayed level at once from its illumination and what the selected player knows.
void avResetTileLevels();
