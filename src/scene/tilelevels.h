// The displayed light level of every tile and the reveal-all switch.
#pragma once

#include <cstdint>

// Whether unexplored tiles are shown dimly instead of black.
bool revealAllEnabled();
void setRevealStatus(bool on);
// Sets every tile's displayed level at once from its illumination and what the selected player knows.
void avResetTileLevels();
// Moves every displayed level towards full light in sight, half light out of it; once per drawn frame.
void avStepTileLevels();
struct BASE_OBJECT;
// base scaled by how visible the object is, at least an eighth of base.
unsigned objectLightLevel(const BASE_OBJECT *psObj, unsigned base);
struct TERRAIN_TILE;
// Players owning a completed satellite uplink, one bit each.
uint32_t satelliteUplinkBits();
// Whether an ally of the selected player sees the tile now (always under god mode).
bool tileSeenBySelectedPlayer(const TERRAIN_TILE *tile);
