// Selecting a player's units by a rule (all of a kind, all on screen, the same design), stepping through units
// and buildings of a kind, and counting or clearing a selection.
#pragma once

#include <cstdint>
#include <vector>

struct DROID;

enum SELECTION_CLASS
{
	SELCLASS_ALL = 0,
	SELCLASS_BY_TYPE = 1,
};

enum SELECTIONTYPE
{
	SELTYPE_VTOL = 1,
	SELTYPE_VTOL_READY,
	SELTYPE_HOVER,
	SELTYPE_WHEELED,
	SELTYPE_TRACKED,
	SELTYPE_HALFTRACKED,
	SELTYPE_LEGGED,
	SELTYPE_CYBORG_CONSTRUCT,
	SELTYPE_CYBORG_REPAIR,
	SELTYPE_TRANSPORTER,
	SELTYPE_REPAIR,
	SELTYPE_SENSOR,
	SELTYPE_CONSTRUCT,
	SELTYPE_ARMED,
	SELTYPE_GROUND_COMBAT,
	SELTYPE_LEGGED_COMBAT,
	SELTYPE_DAMAGED,
	SELTYPE_SAME_DESIGN,
	SELTYPE_UNGROUPED_COMBAT,
};

// Applies the selection to the player's units; the number of units it counted.
unsigned selDroidSelection(unsigned player, int selectionClass, int selectionType, bool onlyOnScreen);
void selNextSpecifiedUnit(int droidType);
void selNextUnassignedUnit();
void selNextSpecifiedBuilding(unsigned structType, bool jump);
void selCommander(int number);
unsigned deselectAllDroids(unsigned player);
unsigned countSelectedDroids(unsigned player);
// Component indices that tell two designs apart, leading zeros dropped.
std::vector<int> droidDesignSignature(const DROID *droid);
