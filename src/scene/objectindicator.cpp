// The short-lived marker the world view shows over an object a click has just picked.
#include "scene/objectindicator.h"

#include "lib/gamelib/gtime.h"

ObjectIndicator objectIndicator;

void flashObjectIndicator(const BASE_OBJECT *psObj)
{
	objectIndicator = {true, realTime, psObj};
}
