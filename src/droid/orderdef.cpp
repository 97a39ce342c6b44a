// Names and keys of orders and actions, and the read-only queries on a unit's order.
#include "droid/orderdef.h"

#include "lib/framework/debug.h"
#include "objects/droid.h"

namespace
{
// One row of the order table; both pointers are null for a number that has no order.
struct OrderName
{
	const char *name;
	const char *key;
};

// Indexed by the order's number, so rows must stay in enum order. The four null rows stand for 36
// to 39 and keep CIRCLE at 40 and HOLD at 41. A row left off the end would be null and count as
// out of range.
constexpr OrderName orderNames[DORDER_COUNT] = {
    {"DORDER_NONE", "N"},
    {"DORDER_STOP", "Stop"},
    {"DORDER_MOVE", "M"},
    {"DORDER_ATTACK", "A"},
    {"DORDER_BUILD", "B"},
    {"DORDER_HELPBUILD", "hB"},
    {"DORDER_LINEBUILD", "lB"},
    {"DORDER_DEMOLISH", "D"},
    {"DORDER_REPAIR", "R"},
    {"DORDER_OBSERVE", "O"},
    {"DORDER_FIRESUPPORT", "F"},
    {"DORDER_UNUSED_4", "Err"},
    {"DORDER_UNUSED_2", "Err"},
    {"DORDER_RTB", "RTB"},
    {"DORDER_RTR", "RTR"},
    {"DORDER_UNUSED_5", "Err"},
    {"DORDER_EMBARK", "E"},
    {"DORDER_DISEMBARK", "!E"},
    {"DORDER_ATTACKTARGET", "AT"},
    {"DORDER_COMMANDERSUPPORT", "CS"},
    {"DORDER_BUILDMODULE", "BM"},
    {"DORDER_RECYCLE", "RCY"},
    {"DORDER_TRANSPORTOUT", "To"},
    {"DORDER_TRANSPORTIN", "Ti"},
    {"DORDER_TRANSPORTRETURN", "Tr"},
    {"DORDER_GUARD", "G"},
    {"DORDER_DROIDREPAIR", "DR"},
    {"DORDER_RESTORE", "RES"},
    {"DORDER_SCOUT", "S"},
    {"DORDER_UNUSED_3", "Err"},
    {"DORDER_UNUSED", "Err"},
    {"DORDER_PATROL", "P"},
    {"DORDER_REARM", "RE"},
    {"DORDER_RECOVER", "RCV"},
    {"DORDER_UNUSED_6", "Err"},
    {"DORDER_RTR_SPECIFIED", "RTR"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"DORDER_CIRCLE", "C"},
    {"DORDER_HOLD", "H"},
};

// Indexed by the action's number in the same way; an entry inserted or removed in the middle would
// shift every name after it.
constexpr const char *actionNames[DACTION_COUNT] = {
    "DACTION_NONE",
    "DACTION_MOVE",
    "DACTION_BUILD",
    "DACTION_BUILD_FOUNDATION",
    "DACTION_DEMOLISH",
    "DACTION_REPAIR",
    "DACTION_ATTACK",
    "DACTION_OBSERVE",
    "DACTION_FIRESUPPORT",
    "DACTION_SULK",
    "DACTION_DESTRUCT",
    "DACTION_TRANSPORTOUT",
    "DACTION_TRANSPORTWAITTOFLYIN",
    "DACTION_TRANSPORTIN",
    "DACTION_DROIDREPAIR",
    "DACTION_RESTORE",
    "DACTION_UNUSED",
    "DACTION_MOVEFIRE",
    "DACTION_MOVETOBUILD",
    "DACTION_MOVETODEMOLISH",
    "DACTION_MOVETOREPAIR",
    "DACTION_BUILDWANDER",
    "DACTION_FOUNDATION_WANDER",
    "DACTION_MOVETOATTACK",
    "DACTION_ROTATETOATTACK",
    "DACTION_MOVETOOBSERVE",
    "DACTION_WAITFORREPAIR",
    "DACTION_MOVETOREPAIRPOINT",
    "DACTION_WAITDURINGREPAIR",
    "DACTION_MOVETODROIDREPAIR",
    "DACTION_MOVETORESTORE",
    "DACTION_UNUSED2",
    "DACTION_MOVETOREARM",
    "DACTION_WAITFORREARM",
    "DACTION_MOVETOREARMPOINT",
    "DACTION_WAITDURINGREARM",
    "DACTION_VTOLATTACK",
    "DACTION_CLEARREARMPAD",
    "DACTION_RETURNTOPOS",
    "DACTION_FIRESUPPORT_RETREAT",
    "ACTION UNKNOWN",
    "DACTION_CIRCLE",
};

const OrderName *orderEntry(DroidOrderType order)
{
	// The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295 and fails like
	// 42 does. The null-name test then catches the gap from 36 to 39.
	const auto value = static_cast<uint32_t>(order);
	if (value >= static_cast<uint32_t>(DORDER_COUNT) || orderNames[value].name == nullptr)
	{
		ASSERT(false, "DROID_ORDER out of range: %u", value);
		return nullptr;
	}
	return &orderNames[value];
}
} // namespace

const char *getDroidOrderName(DroidOrderType order)
{
	const OrderName *entry = orderEntry(order);
	// The result is never null, so callers can pass it straight to a %s format.
	return entry ? entry->name : "DORDER_#INVALID#";
}

const char *getDroidOrderKey(DroidOrderType order)
{
	const OrderName *entry = orderEntry(order);
	return entry ? entry->key : "Err";
}

const char *getDroidActionName(DROID_ACTION droidAction)
{
	// A reference keeps the array type, so sizeof below yields the element count; a plain auto
	// copy would decay to a pointer.
	const auto &name = actionNames;
	const auto action = static_cast<uint32_t>(droidAction);
	// Unlike getDroidOrderName this returns null on a bad value, so a caller must check before
	// printing it.
	ASSERT_OR_RETURN(nullptr, action < sizeof(name) / sizeof(name[0]), "DROID_ACTION out of range: %u", action);
	return name[action];
}

// NONE and GUARD are accepted here and by validOrderForLoc. BUILD and LINEBUILD are in neither
// list, since they also need stats and have their own entry points.
bool validOrderForObj(DroidOrderType order)
{
	switch (order)
	{
	case DORDER_NONE:
	case DORDER_ATTACK:
	case DORDER_HELPBUILD:
	case DORDER_DEMOLISH:
	case DORDER_REPAIR:
	case DORDER_OBSERVE:
	case DORDER_FIRESUPPORT:
	case DORDER_RTR:
	case DORDER_EMBARK:
	case DORDER_ATTACKTARGET:
	case DORDER_COMMANDERSUPPORT:
	case DORDER_BUILDMODULE:
	case DORDER_GUARD:
	case DORDER_DROIDREPAIR:
	case DORDER_RESTORE:
	case DORDER_REARM:
	case DORDER_RECOVER:
	case DORDER_RTR_SPECIFIED:
		return true;
	default:
		return false;
	}
}

bool validOrderForLoc(DroidOrderType order)
{
	switch (order)
	{
	case DORDER_NONE:
	case DORDER_MOVE:
	case DORDER_DISEMBARK:
	case DORDER_TRANSPORTOUT:
	case DORDER_TRANSPORTIN:
	case DORDER_TRANSPORTRETURN:
	case DORDER_GUARD:
	case DORDER_SCOUT:
	case DORDER_PATROL:
	case DORDER_CIRCLE:
		return true;
	default:
		return false;
	}
}

bool orderStateMatches(const DROID *psDroid, DroidOrderType kind)
{
	const DroidOrderType current = psDroid->order.type;
	// The match works one way: asking for RTR accepts RTR_SPECIFIED, but asking for RTR_SPECIFIED
	// does not accept RTR.
	return current == kind || (kind == DORDER_RTR && current == DORDER_RTR_SPECIFIED);
}

static bool isBuildFamily(DroidOrderType order)
{
	return order == DORDER_BUILD || order == DORDER_HELPBUILD || order == DORDER_LINEBUILD;
}

// Filters twice: first the current order must belong to the requested kind, then for build orders
// the action must show that the target is already meaningful.
BASE_OBJECT *orderStateTarget(const DROID *psDroid, DroidOrderType kind)
{
	const DroidOrderType current = psDroid->order.type;
	switch (kind)
	{
	case DORDER_ATTACK:
	case DORDER_DEMOLISH:
	case DORDER_OBSERVE:
	case DORDER_FIRESUPPORT:
	case DORDER_GUARD:
	case DORDER_DROIDREPAIR:
	case DORDER_REARM:
		if (current != kind)
		{
			return nullptr;
		}
		break;
	// The three build kinds stand in for each other, so asking for BUILD finds the target of a
	// unit that has a HELPBUILD order.
	case DORDER_BUILD:
	case DORDER_HELPBUILD:
	case DORDER_LINEBUILD:
		if (!isBuildFamily(current))
		{
			return nullptr;
		}
		break;
	case DORDER_RTR:
		if (current != DORDER_RTR && current != DORDER_RTR_SPECIFIED)
		{
			return nullptr;
		}
		break;
	// Other kinds give null even when they are the current order, REPAIR and EMBARK for example.
	default:
		return nullptr;
	}
	const DROID_ACTION action = psDroid->action;
	// While the unit is still in MOVETOBUILD, a BUILD or LINEBUILD order gives no target;
	// orderPendingBuildStats answers for that stage with the stats instead.
	if ((current == DORDER_BUILD || current == DORDER_LINEBUILD) && action != DACTION_BUILD &&
	    action != DACTION_BUILDWANDER)
	{
		return nullptr;
	}
	// MOVETOBUILD is accepted too, because a help order names an existing structure from the
	// start.
	if (current == DORDER_HELPBUILD && action != DACTION_BUILD && action != DACTION_MOVETOBUILD &&
	    action != DACTION_BUILDWANDER)
	{
		return nullptr;
	}
	return psDroid->order.psObj;
}

bool orderPendingBuildStats(const DROID *psDroid, DroidOrderType kind, const BASE_STATS **ppsStats)
{
	// HELPBUILD is left out both as the requested kind and as the current order. The output is
	// written only when the result is true, so callers must not read it after false.
	if ((kind == DORDER_BUILD || kind == DORDER_LINEBUILD) &&
	    (psDroid->order.type == DORDER_BUILD || psDroid->order.type == DORDER_LINEBUILD) &&
	    psDroid->action == DACTION_MOVETOBUILD)
	{
		*ppsStats = psDroid->order.psStats;
		return true;
	}
	return false;
}

