// Selecting a player's units by a rule (all of a kind, all on screen, all in combat, ...).
#pragma once

// Selects the player's units that match the class and type; the number selected.
unsigned selDroidSelection(unsigned player, int selectionClass, int selectionType, bool onScreen);
