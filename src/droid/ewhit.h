// The shake of an object that an electronic weapon has just hit (any hit, for a feature): visual only.
#pragma once

#include <glm/mat4x4.hpp>

struct BASE_OBJECT;

// The identity while the game is paused or the hit lies 200 ms of game time or more behind; otherwise three turns
// of under half a degree about the model's axes, and for a unit a shift of up to a unit on the ground plane. The
// turns come from the platform's generator, never the game's: drawing must not change the game.
glm::mat4 justBeenHitByEW(const BASE_OBJECT *psObj);
