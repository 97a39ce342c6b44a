// What a shot shows to the local player: the trail in flight and the explosions where it lands. Nothing here feeds
// back into the game: the random draws are the platform's own, never the game's.
#pragma once

#include <cstdint>

struct PROJECTILE;

// Trail effects for every 32 ms of game time from prevTime up to, not including, the shot's time.
void projAddTrail(const PROJECTILE *psProj, uint32_t prevTime, int64_t travelled);
// The burning ground's fire and the satellite strike's beam and shake where the shot lands.
void projImpactEffects(const PROJECTILE *psProj);
// The burst of explosions where the shot lands: on its target when it has one, else on the ground or water.
void projImpactBurst(const PROJECTILE *psProj);
