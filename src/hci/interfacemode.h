// What the interface's object panel is doing: the object mode, and the two questions unit orders ask of it.
#pragma once

#include <cstdint>

enum INTERFACE_OBJECT_MODE : uint32_t
{
	IOBJ_NONE = 16,
	IOBJ_BUILD = 17,
	IOBJ_BUILD_SITE = 18, // a site for the chosen structure is being picked on the world
	IOBJ_DEMOLISH = 19,   // a structure to demolish is being picked
	IOBJ_MANUFACTURE = 20,
	IOBJ_RESEARCH = 21,
	IOBJ_COMMANDERS = 22,
	IOBJ_DEBUG_STRUCTURES = 23,
	IOBJ_DEBUG_TEMPLATES = 24,
};

extern uint32_t objMode;

// Map clicks give no unit orders while a building site is being picked.
bool intLocationOrdersBlocked();
bool intDemolishModeActive();
