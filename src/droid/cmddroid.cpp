// Commanders: the group a command unit leads, its capacity, the experience it shares and the player's fire
// designator.
#include "droid/cmddroid.h"

#include "droid/ai.h"
#include "droid/order.h"
#include "droid/orderlist.h"
#include "droid/secondary.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/group.h"
#include "objects/objgeometry.h"
#include "objects/objmem.h"
#include "objects/selection.h"
#include "stats/stats.h"

#include <algorithm>
#include <array>
#include <utility>
#include <limits>
#include <vector>
#include "objects/viewnotify.h"

namespace
{
// Holds one slot per player, and a null slot means that player has no designator. The slots are
// bare pointers that own nothing, so a dead unit must be taken out by cmdDroidUpdate.
std::array<DROID *, MAX_PLAYERS> designators{};
// Game time of the last "needs a higher level" message; the message shows at most every ten seconds.
uint32_t lastCapacityMessage = 0;
constexpr uint32_t CAPACITY_MESSAGE_INTERVAL = 10000;
constexpr uint8_t NO_GROUP = 255;

bool isRetreating(DroidOrderType type)
{
	return type == DORDER_RTR || type == DORDER_RTR_SPECIFIED;
}

void capacityReached(const DROID *psCommander)
{
	// Only the local player's own commander prints the message. While lastCapacityMessage is still
	// 0, nothing shows until game time has passed 10000.
	if (psCommander->player != selectedPlayer || gameTime - lastCapacityMessage <= CAPACITY_MESSAGE_INTERVAL)
	{
		return;
	}
	notifyConsoleLine(_("Commander needs a higher level to command more units"), 0, -1);
	lastCapacityMessage = gameTime;
}
} // namespace

bool cmdDroidResetDesignators()
{
	designators.fill(nullptr);
	return true;
}

void cmdDroidShutdown() {}

void cmdDroidUpdate()
{
	for (DROID *&psDesignator : designators)
	{
		// The assert reads the unit as well, so this has to run while the memory of a dead unit
		// still exists.
		if (psDesignator != nullptr && isDead(psDesignator))
		{
			ASSERT(psDesignator->type == OBJ_DROID, "Bad droid pointer! type=%u", unsigned(psDesignator->type));
			psDesignator = nullptr;
		}
	}
}

DROID *cmdDroidDesignatorOf(unsigned player)
{
	ASSERT_OR_RETURN(nullptr, player < MAX_PLAYERS, "Invalid player: %u", player);
	return designators[player];
}

void cmdDroidSetDesignator(DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid droid!");
	if (psDroid->droidType == DROID_COMMAND && psDroid->player < MAX_PLAYERS)
	{
		// A newer commander overwrites the earlier one, so a player has at most one designator.
		designators[psDroid->player] = psDroid;
	}
}

void cmdDroidClearDesignator(unsigned player)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	designators[player] = nullptr;
}

unsigned cmdDroidGroupLimit(const DROID *psCommander)
{
	ASSERT_OR_RETURN(0, psCommander != nullptr && psCommander->player < MAX_PLAYERS, "Invalid commander");
	// The upgrade table is indexed by player, which is why the player is checked before this line.
	const BrainUpgrade &upgrade = asBrainStats[psCommander->asBits[COMP_BRAIN]].upgrade[psCommander->player];
	// Rank 3 with a multiplier of 2 and a base of 6 gives 3 * 2 + 6 = 12. The sum is 64-bit and
	// floored at 0, because a negative result would become a huge limit once cast to unsigned.
	const int64_t limit = int64_t(droidRankOf(psCommander)) * upgrade.maxDroidsMult + upgrade.maxDroids;
	return unsigned(std::max<int64_t>(limit, 0));
}

bool cmdDroidAddDroid(DROID *psCommander, DROID *psDroid)
{
	ASSERT_OR_RETURN(false, psCommander != nullptr, "psCommander is null?");
	ASSERT_OR_RETURN(false, psDroid != nullptr, "psDroid is null?");
	// Saves and messages can name any unit: only a commander of the unit's own player leads it.
	ASSERT_OR_RETURN(false,
	                 psCommander->droidType == DROID_COMMAND && psDroid->droidType != DROID_COMMAND &&
	                     psCommander->player == psDroid->player && !psDroid->isTransporter(),
	                 "Unit %u cannot be led by unit %u", psDroid->id, psCommander->id);
	// Taken before joining, which overwrites the control group; the comparison at the end needs
	// the old value.
	const uint8_t oldGroup = psDroid->group;
	if (psCommander->psGroup == nullptr)
	{
		// A commander gets its group with its first recruit. This must come first, since the
		// capacity test below reads through psCommander->psGroup.
		grpCreate()->add(psCommander);
	}
	bool added = false;
	// The comparison is strict: with a limit of 12 a unit still joins at 11 members and is refused
	// at 12.
	if (psCommander->psGroup->getNumMembers() < cmdDroidGroupLimit(psCommander))
	{
		psCommander->psGroup->add(psDroid);
		psDroid->group = NO_GROUP;
		psDroid->repairGroup = NO_GROUP;
		// Read from the commander's word itself: a commander standing under a hold order keeps guard or pursue in
		// its word, and that is what the group takes.
		static const std::pair<SECONDARY_ORDER, uint32_t> shared[] = {
		    {SECORDER_REPAIR_LEVEL, 0xC}, {SECORDER_ATTACK_LEVEL, 0x30}, {SECORDER_HALT, 0xC0}};
		// Each mask cuts one order's field out of the word. A commander word of 0x94 hands on 0x4
		// for repair, 0x10 for attack and 0x80 for halt.
		for (const auto &[sec, bits] : shared)
		{
			secondarySetState(psDroid, sec, psCommander->secondaryOrder & bits, ModeImmediate);
		}
		orderDroidObj(psDroid, DORDER_GUARD, psCommander, ModeImmediate);
		added = true;
	}
	else
	{
		capacityReached(psCommander);
		if (oldGroup != NO_GROUP)
		{
			collectGroupMates(psDroid);
		}
	}
	// A unit that had no control group and joins the commander still has 255 on both sides, so no
	// notice goes out.
	if (psDroid->group != oldGroup)
	{
		notifyControlGroupsChanged();
	}
	return added;
}

unsigned cmdDroidIndexOf(const DROID *psCommander)
{
	if (psCommander == nullptr || psCommander->droidType != DROID_COMMAND || psCommander->player >= MAX_PLAYERS)
	{
		return 0;
	}
	unsigned index = 1;
	// Counts the commanders with a lower id. With ids 12, 30 and 41, the one with id 30 shows 2,
	// and it becomes 1 once 12 leaves the list.
	for (const DROID *psDroid : apsDroidLists[psCommander->player])
	{
		if (psDroid->droidType == DROID_COMMAND && psDroid->id < psCommander->id)
		{
			++index;
		}
	}
	return index;
}

void cmdDroidUpdateExperience(DROID *psShooter, uint32_t gain)
{
	ASSERT_OR_RETURN(, psShooter != nullptr, "invalid Unit pointer");
	// The test for a commander must pass before psGroup->psCommander is read below. A commander's
	// own gains are not shared, and a member out of its commander's range shares nothing.
	if (psShooter->droidType == DROID_COMMAND || !hasCommander(psShooter) || !droidWithinCommanderRange(psShooter))
	{
		return;
	}
	DROID *psCommander = psShooter->psGroup->psCommander;
	// The gain is cut to the room left below the 32-bit maximum, so the total stops there instead
	// of wrapping round to a small number.
	droidIncreaseExperience(psCommander,
	                        std::min(gain, std::numeric_limits<uint32_t>::max() - psCommander->experience));
}

// A recover order goes to the single nearest member. Attack orders are sorted by what each member
// can do, and other orders go to every member that is not retreating.
void orderCmdGroupBase(DROID_GROUP *psGroup, const DroidOrderInfo *psOrder)
{
	ASSERT_OR_RETURN(, psGroup != nullptr && psOrder != nullptr, "Invalid unit group");
	syncLogLine(__func__, "Commander group order");
	const DroidOrderInfo &order = *psOrder;
	// A member may leave the group while it takes the order, so the list is copied first.
	const std::vector<DROID *> members(psGroup->psList.begin(), psGroup->psList.end());
	if (order.type == DORDER_RECOVER)
	{
		DROID *psNearest = nullptr;
		// Distances are compared squared. Starting from the 32-bit maximum means a member more
		// than about 46340 units away is not picked.
		int64_t nearest = std::numeric_limits<int32_t>::max();
		for (DROID *psMember : members)
		{
			// Members on their way back are passed over. Without an object to recover every member
			// is skipped, so no order is given.
			if (psMember->order.type == DORDER_RTB || isRetreating(psMember->order.type) || order.psObj == nullptr)
			{
				continue;
			}
			const int64_t dx = psMember->pos.x - order.psObj->pos.x;
			const int64_t dy = psMember->pos.y - order.psObj->pos.y;
			const int64_t dist = dx * dx + dy * dy;
			syncLogLine(__func__, "command %d,%d", int(psMember->id), int(std::min<int64_t>(dist, INT32_MAX)));
			// On a tie the member that comes first in the list keeps the job.
			if (dist < nearest)
			{
				nearest = dist;
				psNearest = psMember;
			}
		}
		if (psNearest != nullptr)
		{
			orderDroidBase(psNearest, &order);
		}
		return;
	}
	const bool attack = order.type == DORDER_ATTACK || order.type == DORDER_ATTACKTARGET;
	for (DROID *psMember : members)
	{
		// A retreating member keeps its order, so a new group order does not pull it back into the
		// field.
		if (isRetreating(psMember->order.type))
		{
			continue;
		}
		if (!attack)
		{
			orderDroidBase(psMember, &order);
			continue;
		}
		syncLogLine(__func__, "command %d", int(psMember->id));
		// A sensor unit is told to observe the target instead of attacking it; if the order has no
		// target, it keeps what it was doing.
		if (psMember->droidType == DROID_SENSOR)
		{
			if (order.psObj != nullptr)
			{
				DroidOrderInfo observe;
				observe.type = DORDER_OBSERVE;
				observe.psObj = order.psObj;
				orderDroidBase(psMember, &observe);
			}
		}
		else if (anyWeaponCanTarget(psMember, order.psObj))
		{
			// Members with no weapon able to hit the target keep their present order.
			orderDroidBase(psMember, &order);
		}
	}
}
