// Reading a unit's secondary-order word.
#pragma once

#include "droid/orderapplymode.h"
#include "droid/orderdef.h"

// The state bits of sec: of the pending word in queued mode, else of the synchronised one.
SECONDARY_STATE secondaryQueryState(const DROID *psDroid, SECONDARY_ORDER sec, OrderApplyMode mode);
