// A unit's secondary-order word: standing instructions on range, retreat, firing, halting and returning.
#pragma once

#include "droid/orderapplymode.h"
#include "droid/orderdef.h"

struct STRUCTURE;

// The state bits of sec: of the pending word in queued mode, else of the synchronised one.
SECONDARY_STATE secondaryQueryState(const DROID *psDroid, SECONDARY_ORDER sec, OrderApplyMode mode);
// Whether the unit holds, guards or pursues, as it stands now.
inline SECONDARY_STATE haltState(const DROID *psDroid)
{
	return secondaryQueryState(psDroid, SECORDER_HALT, ModeImmediate);
}
// Whether the unit is damaged down to the repair level; a unit in a multiple selection is deselected then.
bool repairLevelReached(DROID *psDroid, SECONDARY_STATE repairState);
// Sends the unit for repair (or a VTOL to rearm) when its own repair level is reached.
void secondaryCheckDamageLevel(DROID *psDroid);
// Gives every unit of the numbered group the group's most common range, repair, attack and halt states.
void secondarySetAverageGroupState(unsigned player, unsigned group);
// The transporter the unit should board (nearest, preferring one with room), or null.
DROID *findNearestTransporter(const DROID *psDroid);
// Whether the secondary order applies to the unit (the interface offers only these).
bool secondaryOrderAvailable(const DROID *psDroid, SECONDARY_ORDER sec);
// A factory's stored secondary states, which the units it produces start with.
bool setFactoryState(STRUCTURE *psStruct, SECONDARY_ORDER sec, SECONDARY_STATE state);
bool getFactoryState(const STRUCTURE *psStruct, SECONDARY_ORDER sec, SECONDARY_STATE *pState);
