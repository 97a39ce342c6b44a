// Structure sensor queries; the structure sensor rules come with the structures subsystem.
#include "structure/structurequeries.h"

#include "lib/framework/notbuilt.h"

bool structHasCBSensor(const STRUCTURE *)
{
	VX_NOT_BUILT_YET("structHasCBSensor");
	return false;
}

bool structHasStandardSensor(const STRUCTURE *)
{
	VX_NOT_BUILT_YET("structHasStandardSensor");
	return false;
}
