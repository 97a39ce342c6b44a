// Orders and secondary-order changes given in queued mode: filed during a frame, sent at the end of the tick as
// GAME_DROIDINFO on the local player's game queue, and applied in immediate mode on every peer (the sender
// included) when the message comes back in a later tick.
#pragma once

#include "droid/orderdef.h"

#include <cstdint>
#include <vector>

struct DROID;
struct NETQUEUE;

// Files the order for the unit unless this machine does not run the unit's player, a replay is played back, or a
// build order is given to a unit that cannot build; then keeps the local pending copy.
void queueDroidOrderInfo(DROID *psDroid, const DroidOrderInfo *psOrder, bool add);
// Files a secondary change (nothing while the multiplayer message switch is off); true.
bool sendDroidSecondary(const DROID *psDroid, SECONDARY_ORDER sec, SECONDARY_STATE state);
// Sends what was filed, one message per player at a time, and empties the list.
void flushQueuedDroidInfo();
// Forgets what was filed and not sent yet (a saved game loaded in its place).
void dropQueuedDroidInfo();
// What was filed and is not sent yet, as GAME_DROIDINFO frames of one entry each: a save keeps them.
std::vector<std::vector<uint8_t>> queuedDroidInfoFrames();
// Files the entry of such a frame again (a load); false, filing nothing, when the frame is not one.
bool restoreQueuedDroidInfo(const std::vector<uint8_t> &frame);
// Applies the GAME_DROIDINFO message at the head of the queue; false when it was refused.
bool recvDroidInfo(NETQUEUE queue);
