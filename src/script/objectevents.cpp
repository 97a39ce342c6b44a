// With no script instances loaded these events reach nobody.
#include "script/objectevents.h"

bool triggerEventDestroyed(BASE_OBJECT *)
{
	return true;
}

void scriptRemoveObjectFromGroups(const BASE_OBJECT *)
{
}

void triggerEventObjectTransfer(BASE_OBJECT *, int)
{
}

void triggerEventDroidRankGained(DROID *, int)
{
}
