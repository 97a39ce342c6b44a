// Units boarding transporters, and transporters landing, leaving and flying between the map and the off-world list.
#pragma once

#include "droid/orderdef.h"

struct DROID;

// The per-tick step of EMBARK, DISEMBARK and the three transporter flight orders; false once the transporter has left
// the map (it must not be updated further this tick).
bool orderUpdateTransport(DROID *psDroid);
// The per-tick step of the transporter flight actions.
void actionUpdateTransporter(DROID *psDroid);
// Starts DISEMBARK: a multiplayer transporter flies to its drop point.
void orderStartDisembark(DROID *psDroid, const DroidOrderInfo &order);
