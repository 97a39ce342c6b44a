// Visibility services the object code uses.
#pragma once

#include <cstdint>

struct BASE_OBJECT;

// Withdraws the object's vision, radar and jamming contributions from its watched tiles.
void visRemoveVisibility(BASE_OBJECT *psObj);
// Whether the viewer sees what the owner sees.
bool hasSharedVision(unsigned viewer, unsigned owner);
