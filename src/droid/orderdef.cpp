// Names of orders and actions for messages.
#include "droid/orderdef.h"

const char *getDroidOrderName(DroidOrderType order)
{
	switch (order)
	{
	case DORDER_NONE: return "NONE";
	case DORDER_STOP: return "STOP";
	case DORDER_MOVE: return "MOVE";
	case DORDER_ATTACK: return "ATTACK";
	case DORDER_BUILD: return "BUILD";
	case DORDER_HELPBUILD: return "HELPBUILD";
	case DORDER_LINEBUILD: return "LINEBUILD";
	case DORDER_DEMOLISH: return "DEMOLISH";
	case DORDER_REPAIR: return "REPAIR";
	case DORDER_OBSERVE: return "OBSERVE";
	case DORDER_FIRESUPPORT: return "FIRESUPPORT";
	case DORDER_RTB: return "RTB";
	case DORDER_RTR: return "RTR";
	case DORDER_GUARD: return "GUARD";
	case DORDER_SCOUT: return "SCOUT";
	case DORDER_PATROL: return "PATROL";
	case DORDER_REARM: return "REARM";
	case DORDER_RTR_SPECIFIED: return "RTR_SPECIFIED";
	case DORDER_HOLD: return "HOLD";
	default: return "UNKNOWN";
	}
}

const char *getDroidActionName(DROID_ACTION action)
{
	switch (action)
	{
	case DACTION_NONE: return "NONE";
	case DACTION_BUILD: return "BUILD";
	case DACTION_DEMOLISH: return "DEMOLISH";
	case DACTION_REPAIR: return "REPAIR";
	case DACTION_ATTACK: return "ATTACK";
	case DACTION_OBSERVE: return "OBSERVE";
	case DACTION_DROIDREPAIR: return "DROIDREPAIR";
	case DACTION_RESTORE: return "RESTORE";
	default: return "UNKNOWN";
	}
}

// Until the order code runs there is no message queue: the request stays pending.
void secondarySetState(DROID *psDroid, SECONDARY_ORDER, SECONDARY_STATE, int)
{
	(void)psDroid;
}
