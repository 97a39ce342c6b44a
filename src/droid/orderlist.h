// A unit's list of further orders: the synchronised queue (the first listSize entries) and, after it, the pending
// copies of orders sent in queued mode that have not come back from the network yet.
#pragma once

#include <cstddef>

struct BASE_OBJECT;
struct DROID;
struct DroidOrderInfo;

// Erases entries [begin, end); both counters keep pointing at the same entries.
void orderListErase(DROID *psDroid, size_t begin, size_t end);
// Removes the synchronised entries; pending entries stay.
void orderClearDroidList(DROID *psDroid);
// An order sent with add has come back: it takes the place of the first pending entry and joins the queue; an idle
// unit starts it at once.
void orderDroidAdd(DROID *psDroid, const DroidOrderInfo *psOrder);
// Keeps the local copy of an order sent in queued mode until it comes back; the first copy of a click shows the
// order marker.
void orderDroidAddPending(DROID *psDroid, const DroidOrderInfo *psOrder);
// A new click on the world: its first pending order shows the marker again.
void orderResetMarker();
// Starts an order on the unit now.
void orderDroidBase(DROID *psDroid, const DroidOrderInfo *psOrder);
// The voice that confirms a unit was assigned to this sensor or commander (none for other objects).
void orderPlayFireSupportAudio(BASE_OBJECT *psObj);
