// Commanders: the group a command unit leads, its capacity, the experience it shares and the player's fire
// designator. Whether a unit is led, and its commander's rank, are asked of the objects (objects/experience.h).
#pragma once

#include <cstdint>

#include "droid/orderdef.h"

struct DROID;
struct DROID_GROUP;

// Empties every player's designator slot; runs when a level starts.
bool cmdDroidResetDesignators();
void cmdDroidShutdown();
// Drops designators that died; once per tick before the units act.
void cmdDroidUpdate();
DROID *cmdDroidDesignatorOf(unsigned player);
// A command unit becomes its player's designator; other units change nothing.
void cmdDroidSetDesignator(DROID *psDroid);
void cmdDroidClearDesignator(unsigned player);
// How many units the commander may lead at its rank.
unsigned cmdDroidGroupLimit(const DROID *psCommander);
// The unit joins the commander's group and guards it; false when the group is full.
bool cmdDroidAddDroid(DROID *psCommander, DROID *psDroid);
// The number shown on a commander: its place among its player's commanders by id, from 1; 0 for other units.
unsigned cmdDroidIndexOf(const DROID *psCommander);
// Gives the shooter's commander its share of the experience the shooter gained.
void cmdDroidUpdateExperience(DROID *psShooter, uint32_t gain);
// Starts the order on the members of a command group, each as it can carry it.
void orderCmdGroupBase(DROID_GROUP *psGroup, const DroidOrderInfo *psOrder);
