// The player's control groups of units (and a factory's group).
#pragma once

void assignObjectToGroup(unsigned playerNumber, unsigned groupNumber, bool clearGroup);
void removeObjectFromGroup(unsigned playerNumber);
bool activateGroup(unsigned player, unsigned groupNumber);
bool activateGroupAndMove(unsigned playerNumber, unsigned groupNumber);
// Selects by a rule and then deselects the selected units that belong to a control group; the count left.
unsigned activateNoGroup(unsigned playerNumber, int selectionType, int selectionClass, bool onScreen);
