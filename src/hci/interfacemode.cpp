// What the interface's object panel is doing: the object mode, and the two questions unit orders ask of it.
#include "hci/interfacemode.h"

uint32_t objMode = IOBJ_NONE;

bool intLocationOrdersBlocked()
{
	return objMode == IOBJ_BUILD_SITE;
}

bool intDemolishModeActive()
{
	return objMode == IOBJ_DEMOLISH;
}
