// The short-lived marker the world view shows over an object a click has just picked.
#include "scene/objectindicator.h"

#include "lib/gamelib/gtime.h"
#include "src/objects/baseobject.h"
#include "src/objects/objmem.h"

ObjectIndicator objectIndicator;

void flashObjectIndicator(const BASE_OBJECT *psObj)
{
	objectIndicator = {true, realTime, psObj, psObj != nullptr ? psObj->id : 0};
}

const BASE_OBJECT *objectIndicatorTarget()
{
	// The containers are asked first: a freed record is never read.
	const BASE_OBJECT *o = objectIndicator.psObj;
	return objmemIsLive(o) && o->id == objectIndicator.objId ? o : nullptr;
}
