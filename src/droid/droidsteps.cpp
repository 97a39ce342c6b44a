// Until the per-tick order and action updates run, a unit neither thinks nor acts by itself.
#include "droid/droidsteps.h"

#include "objects/droid.h"

bool orderUpdateDroid(DROID *)
{
	return true;
}

void actionUpdateDroid(DROID *) {}
