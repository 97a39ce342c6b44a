// Whether a unit design is valid for a player, completing it on the way.
#pragma once

struct DROID_TEMPLATE;

// Whether the player may design units; saved with a game.
extern bool allowDesign;

// Checks the part indices, requires a body and a propulsion, fills empty sensor, ECM and repair
// slots with the player's defaults, sets the unit kind and the name, and requires a designable
// template. Complaints go to the error part when asked for.
bool intValidTemplate(DROID_TEMPLATE *psTempl, const char *newName, bool complain, int player);
