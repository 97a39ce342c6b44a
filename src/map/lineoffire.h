// Whether a weapon can reach a target over the terrain (and, when walls block, the buildings) in between.
#pragma once

struct BASE_OBJECT;

// Direct: the height of the target left visible above the steepest obstacle; indirect: the launch elevation
// (16-bit angle units) that clears every obstacle. 1000 for a target straight above the origin, -1 for null
// objects. A negative weapon slot measures from the viewer's position.
int checkFireLine(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock,
                  bool direct);
int areaOfFire(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock);
int arcOfFire(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock);
bool lineOfFire(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock);
