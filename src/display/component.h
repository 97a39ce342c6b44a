// Units drawn from their component models in their player's colour, and the muzzle flash of a firing weapon.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <cstdint>

#include <glm/mat4x4.hpp>

enum DROID_TYPE : int32_t;
struct DROID;
struct WEAPON;
struct iIMDShape;

// The unit renderer of the world view.
void renderDroidModel(DROID *psDroid, const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);
// Draws the unit with the given model matrix (button: at once for the interface); true when anything drew.
// The kinds of unit whose turrets are weapons: weapon units, cyborgs, transporters, commanders and generic units.
bool isWeaponKind(DROID_TYPE type);
bool displayCompObj(DROID *psDroid, bool button, const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix);
void renderMuzzleFlash(const WEAPON &weapon, iIMDShape *weaponModel, iIMDShape *flashModel, PIELIGHT colour,
                       int flags, const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix, float height,
                       uint8_t teamColour);
// Which propulsion side is drawn first; set before each call of displayCompObj.
extern bool drawLeftPropulsionFirst;
