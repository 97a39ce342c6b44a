// The secondary-order word: reading it.
#include "droid/secondary.h"

#include "objects/droid.h"

SECONDARY_STATE secondaryQueryState(const DROID *psDroid, SECONDARY_ORDER sec, OrderApplyMode mode)
{
	const uint32_t word = mode == ModeQueue ? psDroid->secondaryOrderPending : psDroid->secondaryOrder;
	switch (sec)
	{
	case SECORDER_ATTACK_RANGE:
		return word & 0x3;
	case SECORDER_REPAIR_LEVEL:
		return word & 0xC;
	case SECORDER_ATTACK_LEVEL:
		return word & 0x30;
	case SECORDER_ASSIGN_PRODUCTION:
	case SECORDER_ASSIGN_CYBORG_PRODUCTION:
	case SECORDER_ASSIGN_VTOL_PRODUCTION:
		return word & 0x1F07FE00;
	case SECORDER_CLEAR_PRODUCTION:
		return 0;
	case SECORDER_RECYCLE:
		return word & SECSTATE_RECYCLE;
	case SECORDER_PATROL:
		return word & SECSTATE_PATROL;
	case SECORDER_HALT:
		return psDroid->order.type == DORDER_HOLD ? SECSTATE_HALT_HOLD : word & 0xC0;
	case SECORDER_RETURN_TO_LOC:
		return word & 0x380000;
	case SECORDER_FIRE_DESIGNATOR:
		return 0;
	case SECORDER_CIRCLE:
		return word & SECSTATE_CIRCLE;
	case SECORDER_ACCEPT_RETREAT:
		return word & SECSTATE_ACCEPT_RETREAT;
	default:
		return 0;
	}
}
