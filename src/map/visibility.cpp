// Visibility bookkeeping of objects. Without a running tile grid there are no tile counts to withdraw.
#include "map/visibility.h"

#include "objects/baseobject.h"

void visRemoveVisibility(BASE_OBJECT *psObj)
{
	if (psObj == nullptr)
	{
		return;
	}
	psObj->watchedTiles.clear();
	psObj->setFlag(OBJECT_FLAG_JAMMED_TILES, false);
}

bool hasSharedVision(unsigned viewer, unsigned owner)
{
	return viewer == owner;
}
