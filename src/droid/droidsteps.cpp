// Until the per-tick order and action updates run, a unit neither thinks nor acts by itself.
#include "droid/droidsteps.h"

#include "objects/droid.h"

void aiUpdateDroid(DROID *) {}

bool orderUpdateDroid(DROID *)
{
	return true;
}

void actionUpdateDroid(DROID *) {}

bool weaponCanTarget(const BASE_OBJECT *, const BASE_OBJECT *, int)
{
	return true;
}
