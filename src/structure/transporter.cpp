// Transporter capacities; the transporter rules come with the structures subsystem.
#include "structure/transporter.h"

#include "lib/framework/notbuilt.h"

int calcRemainingCapacity(const DROID *)
{
	VX_NOT_BUILT_YET("calcRemainingCapacity");
	return 0;
}

int transporterSpaceRequired(const DROID *)
{
	VX_NOT_BUILT_YET("transporterSpaceRequired");
	return 0;
}
