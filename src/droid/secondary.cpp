// The secondary-order word: reading and changing it, and the damage check that sends units for repair.
#include "droid/secondary.h"
#include "objects/controlhooks.h"
#include "droid/cmddroid.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "droid/action.h"
#include "droid/order.h"
#include "droid/projectile.h"
#include "droid/repair.h"
#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/trig.h"
#include "lib/netplay/netplayer.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/group.h"
#include "objects/missionlists.h"
#include "objects/objmem.h"
#include "objects/selection.h"
#include "objects/viewnotify.h"
#include "stats/statsqueries.h"
#include "structure/structuredef.h"
#include "structure/transporter.h"

// Packs a unit's standing instructions into bit fields of one word, reads them back, and gives the
// orders that a change calls for. A queued change is sent as a message and only predicted in a
// pending word; an immediate change acts on the unit, stores the real word and counts one pending
// change off. When that count reaches zero the pending word is copied from the real one, so the
// two agree again. Damage checks read the repair field and send the unit away for repair.
// Factories keep a word with the same fields, but changing it gives no orders.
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
		// The three production orders share one answer: the bits of all factory kinds together, so
		// a caller wanting one kind must mask further.
		return word & 0x1F07FE00;
	case SECORDER_CLEAR_PRODUCTION:
		return 0;
	case SECORDER_RECYCLE:
		return word & SECSTATE_RECYCLE;
	case SECORDER_PATROL:
		return word & SECSTATE_PATROL;
	case SECORDER_HALT:
		// A hold order in progress outranks the stored halt bits, even when the pending word is
		// being asked for.
		return psDroid->order.type == DORDER_HOLD ? SECSTATE_HALT_HOLD : word & 0xC0;
	case SECORDER_RETURN_TO_LOC:
		return word & 0x380000;
	// The designator is not kept in the word. It is looked up per player, so the player number is
	// checked before the lookup.
	case SECORDER_FIRE_DESIGNATOR:
		return psDroid->player < MAX_PLAYERS && cmdDroidDesignatorOf(psDroid->player) == psDroid
		           ? uint32_t(SECSTATE_FIRE_DESIGNATOR)
		           : 0u;
	case SECORDER_CIRCLE:
		return word & SECSTATE_CIRCLE;
	case SECORDER_ACCEPT_RETREAT:
		return word & SECSTATE_ACCEPT_RETREAT;
	default:
		return 0;
	}
}

namespace
{
// Marks a unit without a numbered group, in both group and repairGroup.
constexpr uint8_t NO_GROUP = 255;
// Joins the three five-bit factory fields: 0x3E00 from bit 9, 0x7C000 from bit 14 and 0x1F000000
// from bit 24. assignProduction computes its bits from the same bases, so masks and bases must
// change together.
constexpr uint32_t PRODUCTION_BITS = 0x1F07FE00;
constexpr uint32_t RETURN_BITS = 0x380000;
constexpr uint32_t HALT_BITS = 0xC0;
// Recycling clears halt and return states and sets recycle with halt guard.
constexpr uint32_t RECYCLE_CLEAR = 0x3801C0;
constexpr uint32_t RECYCLE_SET = 0x180;

bool isCommandUnit(const DROID *psDroid)
{
	return psDroid->droidType == DROID_COMMAND;
}

// A command unit whose group is missing or of another type does not count, so callers may use
// psGroup without a null check once this returns true.
bool leadsCommandGroup(const DROID *psDroid)
{
	return isCommandUnit(psDroid) && psDroid->psGroup != nullptr && psDroid->psGroup->type == GT_COMMANDER;
}

// Bits outside the mask are ignored, so callers can pass a whole state. With word 0x35, mask 0x30
// and bits 0x13 the result is 0x05 | 0x10 = 0x15.
uint32_t replaceBits(uint32_t word, uint32_t mask, uint32_t bits)
{
	return (word & ~mask) | (bits & mask);
}

// Return-to-location changes turn a holding unit into a guarding one.
uint32_t returnMask(uint32_t word, uint32_t &bits)
{
	// The halt bits join the mask as well, so that the old hold value is cleared before guard goes
	// in; otherwise the two values would mix. Any other halt state is left alone.
	if ((word & HALT_BITS) == SECSTATE_HALT_HOLD)
	{
		bits |= SECSTATE_HALT_GUARD;
		return RETURN_BITS | HALT_BITS;
	}
	return RETURN_BITS;
}

// What the word will be once the change is applied.
uint32_t expectedWord(DROID *psDroid, SECONDARY_ORDER sec, SECONDARY_STATE state, uint32_t word)
{
	// Each case predicts the word that the matching immediate code in secondarySetState arrives
	// at, without giving orders. Change the two together, or the mismatch warning is logged and
	// the pending word shows a wrong state until it is next copied from the real one.
	switch (sec)
	{
	case SECORDER_ATTACK_RANGE:
		return replaceBits(word, 0x3, state);
	case SECORDER_REPAIR_LEVEL:
		return replaceBits(word, 0xC, state);
	case SECORDER_ATTACK_LEVEL:
		return replaceBits(word, 0x30, state);
	case SECORDER_ACCEPT_RETREAT:
		return replaceBits(word, SECSTATE_ACCEPT_RETREAT, state);
	case SECORDER_PATROL:
		return replaceBits(word, SECSTATE_PATROL, state);
	case SECORDER_HALT:
		// Zero halt bits name no halt state, so the word stays as it is, just as haltImmediately
		// leaves it.
		return (state & HALT_BITS) == 0 ? word : replaceBits(word, HALT_BITS, state);
	case SECORDER_ASSIGN_PRODUCTION:
	case SECORDER_ASSIGN_CYBORG_PRODUCTION:
	case SECORDER_ASSIGN_VTOL_PRODUCTION:
	{
		if (!isCommandUnit(psDroid))
		{
			return word;
		}
		const uint32_t mask = sec == SECORDER_ASSIGN_PRODUCTION          ? 0x3E00u
		                      : sec == SECORDER_ASSIGN_CYBORG_PRODUCTION ? 0x7C000u
		                                                                 : 0x1F000000u;
		return (word & ~mask) | (state & PRODUCTION_BITS);
	}
	case SECORDER_CLEAR_PRODUCTION:
		// Here the set bits name the factories to drop: word 0x600 with state 0x200 leaves 0x400.
		return isCommandUnit(psDroid) ? word & ~(state & PRODUCTION_BITS) : word;
	case SECORDER_RECYCLE:
		// Setting turns 0x80045 into 0x5 by clearing the return and halt fields, then into 0x185.
		// Cancelling drops the recycle bit alone and does not bring the earlier halt or return
		// state back.
		return (state & SECSTATE_RECYCLE) != 0 ? (word & ~RECYCLE_CLEAR) | RECYCLE_SET : word & ~SECSTATE_RECYCLE;
	case SECORDER_RETURN_TO_LOC:
	{
		const uint32_t kind = state & RETURN_BITS;
		uint32_t bits = 0;
		// Boarding counts only while a transporter can be found; without one, bits stays zero and
		// the return field ends up empty.
		if (kind == SECSTATE_RTL_REPAIR || kind == SECSTATE_RTL_BASE ||
		    (kind == SECSTATE_RTL_TRANSPORT && findNearestTransporter(psDroid) != nullptr))
		{
			bits = state;
		}
		// The mask must be worked out before bits is used, because the call may add the guard
		// state to bits.
		const uint32_t mask = returnMask(word, bits);
		return (word & ~mask) | (bits & mask);
	}
	case SECORDER_CIRCLE:
		return replaceBits(word, SECSTATE_CIRCLE, (state & SECSTATE_CIRCLE) != 0 ? uint32_t(SECSTATE_CIRCLE) : 0u);
	case SECORDER_FIRE_DESIGNATOR:
	default:
		return word;
	}
}

// Percentage of the original body at which a unit should leave for repair. Any other state gives
// 0, which means fighting on until no body is left.
unsigned repairThreshold(uint32_t repairState)
{
	switch (repairState)
	{
	case SECSTATE_REPAIR_MEDIUM:
		return 75;
	case SECSTATE_REPAIR_HEAVY:
		return 50;
	default:
		return 0;
	}
}

// Multiplying both sides avoids a division and its rounding. With an original body of 200 at
// medium level the limit is 75 * 200 = 15000, so body 151 is still above it, while 150 gives
// exactly 15000 and counts as reached.
bool aboveThreshold(const DROID *psDroid, uint32_t repairState)
{
	return psDroid->body * 100u > repairThreshold(repairState) * psDroid->originalBody;
}

// A unit sent away for repair leaves a multiple selection so that the rest can be ordered on.
void deselectIfOthersSelected(DROID *psDroid)
{
	// The search below indexes the unit lists with selectedPlayer, so that number is checked
	// first.
	if (!psDroid->selected || selectedPlayer >= MAX_PLAYERS)
	{
		return;
	}
	for (const DROID *psOther : apsDroidLists[selectedPlayer])
	{
		// One other selected unit is enough. A unit selected alone stays selected, so the player
		// keeps hold of it.
		if (psOther != psDroid && psOther->selected)
		{
			droidDeselect(psDroid);
			return;
		}
	}
}

// Clears the current group number and also the one that secondaryCheckDamageLevel set aside, then
// has the group display refreshed.
void leaveNumberedGroup(DROID *psDroid)
{
	psDroid->group = NO_GROUP;
	psDroid->repairGroup = NO_GROUP;
	notifyControlGroupsChanged();
}

void recycleImmediately(DROID *psDroid, SECONDARY_STATE state, uint32_t &word)
{
	if ((state & SECSTATE_RECYCLE) == 0)
	{
		// Only a recycle order is stopped; a unit that is already doing something else carries on
		// with it.
		if (psDroid->order.type == DORDER_RECYCLE)
		{
			orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		}
		word &= ~SECSTATE_RECYCLE;
		return;
	}
	// A unit already on its way to be recycled is not given the order a second time.
	if (psDroid->order.type != DORDER_RECYCLE)
	{
		orderDroid(psDroid, DORDER_RECYCLE, ModeImmediate);
	}
	word = (word & ~RECYCLE_CLEAR) | RECYCLE_SET;
	leaveNumberedGroup(psDroid);
	if (leadsCommandGroup(psDroid))
	{
		// Members are taken from the front until the list is empty or the commander itself is at
		// the front. The front is read afresh each time because remove changes the list.
		while (!psDroid->psGroup->psList.empty() && psDroid->psGroup->psList.front() != psDroid)
		{
			DROID *psMember = psDroid->psGroup->psList.front();
			psDroid->psGroup->remove(psMember);
			orderDroid(psMember, DORDER_STOP, ModeImmediate);
		}
	}
	else if (hasCommander(psDroid))
	{
		// A unit serving under a commander leaves that group, so the commander no longer counts on
		// it.
		psDroid->psGroup->remove(psDroid);
	}
}

// Compares the wanted bits with the present ones factory by factory, and hands over or releases
// only the factories whose bit changed. Moving from 0x200 to 0x400 releases the factory numbered 0
// and takes on the one numbered 1.
void assignProduction(DROID *psDroid, SECONDARY_ORDER sec, SECONDARY_STATE state, uint32_t &word)
{
	if (!isCommandUnit(psDroid) || psDroid->player >= MAX_PLAYERS)
	{
		return;
	}
	const uint32_t groupMask = sec == SECORDER_ASSIGN_PRODUCTION          ? 0x3E00u
	                           : sec == SECORDER_ASSIGN_CYBORG_PRODUCTION ? 0x7C000u
	                                                                      : 0x1F000000u;
	for (STRUCTURE *psStruct : apsStructLists[psDroid->player])
	{
		const STRUCTURE_TYPE kind = psStruct->pStructureType ? psStruct->pStructureType->type : REF_GENERIC;
		// First bit of the field for this kind of factory. Zero stands for every other structure,
		// which is then skipped.
		const unsigned base = kind == REF_FACTORY          ? 9
		                      : kind == REF_CYBORG_FACTORY ? 14
		                      : kind == REF_VTOL_FACTORY   ? 24
		                                                   : 0;
		if (base == 0 || psStruct->pFunctionality == nullptr ||
		    psStruct->pFunctionality->factory.psAssemblyPoint == nullptr)
		{
			continue;
		}
		// factoryInc is the factory's number within its kind: a cyborg factory numbered 2 uses bit
		// 14 + 2 = 16, which is 0x10000.
		const uint32_t bit = 1u << (base + psStruct->pFunctionality->factory.psAssemblyPoint->factoryInc);
		if ((state & bit) != 0 && (word & bit) == 0)
		{
			// The set bit may belong to any factory kind, while the release below is limited to
			// the kind named by sec, so bits of other kinds that are absent from state do not cost
			// the commander those factories.
			assignFactoryCommandDroid(psStruct, psDroid);
		}
		else if ((state & bit) == 0 && (word & bit) != 0 && (bit & groupMask) != 0)
		{
			assignFactoryCommandDroid(psStruct, nullptr);
		}
	}
	word = (word & ~groupMask) | (state & PRODUCTION_BITS);
}

// Returns false when a transporter was asked for and none was found.
bool returnImmediately(DROID *psDroid, SECONDARY_STATE state, uint32_t &word)
{
	const uint32_t kind = state & RETURN_BITS;
	// Read before any order is given, since the orders below replace it.
	const DroidOrderType current = psDroid->order.type;
	if (kind == 0)
	{
		// Clearing the return state stops only journeys that return or board; an attack or a move
		// goes on.
		if (current == DORDER_RTB || current == DORDER_RTR || current == DORDER_EMBARK ||
		    current == DORDER_RTR_SPECIFIED)
		{
			orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		}
		word &= ~RETURN_BITS;
		return true;
	}
	uint32_t bits = 0;
	word = (word & ~returnMask(word, bits)) | bits;
	switch (kind)
	{
	case SECSTATE_RTL_REPAIR:
		word |= SECSTATE_RTL_REPAIR;
		// Either form of the repair order will do. Giving it again would disturb a unit that may
		// already have its repair point chosen.
		if (current != DORDER_RTR && current != DORDER_RTR_SPECIFIED)
		{
			orderDroid(psDroid, DORDER_RTR, ModeImmediate);
		}
		return true;
	case SECSTATE_RTL_BASE:
		word |= SECSTATE_RTL_BASE;
		if (current != DORDER_RTB)
		{
			orderDroid(psDroid, DORDER_RTB, ModeImmediate);
		}
		return true;
	case SECSTATE_RTL_TRANSPORT:
		if (DROID *psTransporter = findNearestTransporter(psDroid))
		{
			word |= SECSTATE_RTL_TRANSPORT;
			if (current != DORDER_EMBARK)
			{
				orderDroidObj(psDroid, DORDER_EMBARK, psTransporter, ModeImmediate);
			}
			return true;
		}
		// With nothing to board the unit drops its present order, and the return field is left
		// without the transport state.
		if (current != DORDER_NONE)
		{
			orderDroid(psDroid, DORDER_NONE, ModeImmediate);
		}
		return false;
	default:
		if (current != DORDER_NONE)
		{
			orderDroid(psDroid, DORDER_NONE, ModeImmediate);
		}
		return true;
	}
}

void haltImmediately(DROID *psDroid, SECONDARY_STATE state, uint32_t &word)
{
	// The two halt bits become a number from 0 to 3: state 0x80 gives 2, guard. Zero falls to the
	// default and changes nothing.
	switch ((state >> 6) & 3)
	{
	case 1:
		word = replaceBits(word, HALT_BITS, SECSTATE_HALT_HOLD);
		// A unit giving fire support keeps that order, although the hold state is still stored.
		if (psDroid->order.type != DORDER_FIRESUPPORT)
		{
			orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		}
		break;
	case 2:
		word = replaceBits(word, HALT_BITS, SECSTATE_HALT_GUARD);
		// The unit guards the spot where it stands at this moment.
		orderDroidLoc(psDroid, DORDER_GUARD, psDroid->pos.x, psDroid->pos.y, ModeImmediate);
		break;
	case 3:
		word = replaceBits(word, HALT_BITS, SECSTATE_HALT_PURSUE);
		// Only a guard order ties the unit to a place, so other orders can continue when it is
		// allowed to pursue.
		if (psDroid->order.type == DORDER_GUARD)
		{
			orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		}
		break;
	default:
		break;
	}
}

void attackLevelImmediately(DROID *psDroid, SECONDARY_STATE state, uint32_t &word)
{
	word = replaceBits(word, 0x30, state);
	// Only the state that forbids firing has to interrupt something; the other levels are just
	// stored.
	if ((state & 0x30) != SECSTATE_ALEV_NEVER)
	{
		return;
	}
	if (psDroid->order.type == DORDER_ATTACK)
	{
		orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		// A VTOL whose attack is called off is sent to rearm rather than left where the attack
		// ended.
		if (psDroid->isVtol())
		{
			moveToRearm(psDroid);
		}
	}
	else if (psDroid->isAttacking())
	{
		// The unit is firing under some order other than attack, so just the action is cancelled.
		actionDroid(psDroid, DACTION_NONE);
	}
	else if (psDroid->order.type == DORDER_PATROL)
	{
		// A patrolling unit is sent back to the position remembered in actionPos.
		actionDroid(psDroid, DACTION_RETURNTOPOS, uint32_t(psDroid->actionPos.x), uint32_t(psDroid->actionPos.y));
	}
}
} // namespace

bool secondarySetState(DROID *psDroid, SECONDARY_ORDER sec, SECONDARY_STATE state, int mode)
{
	ASSERT_OR_RETURN(false, psDroid != nullptr, "Invalid unit pointer");
	// Without bMultiMessages a queued request is applied at once, so callers may pass ModeQueue in
	// either case.
	const bool queued = mode == ModeQueue && bMultiMessages;
	const uint32_t previous = queued ? psDroid->secondaryOrderPending : psDroid->secondaryOrder;
	// Worked out before any order is given. Queued changes start from the pending word, so several
	// sent in a row build on one another.
	const uint32_t expected = expectedWord(psDroid, sec, state, previous);
	if (queued)
	{
		if (sec == SECORDER_REPAIR_LEVEL)
		{
			// Called for its side effect: a unit already damaged to the new level leaves a
			// multiple selection now, without waiting for the message.
			repairLevelReached(psDroid, state);
		}
		control::sendDroidSecondary(psDroid, sec, state);
		psDroid->secondaryOrderPending = expected;
		++psDroid->secondaryOrderPendingCount;
		return true;
	}
	uint32_t word = psDroid->secondaryOrder;
	bool result = true;
	if (sec == SECORDER_RECYCLE)
	{
		recycleImmediately(psDroid, state, word);
	}
	else
	{
		if (leadsCommandGroup(psDroid))
		{
			// A commander passes the change on to its group before acting on it. Recycling takes
			// the other branch and is not passed on.
			psDroid->psGroup->setSecondary(sec, state);
		}
		switch (sec)
		{
		case SECORDER_ATTACK_RANGE:
			word = replaceBits(word, 0x3, state);
			break;
		case SECORDER_ACCEPT_RETREAT:
			word = replaceBits(word, SECSTATE_ACCEPT_RETREAT, state);
			break;
		case SECORDER_REPAIR_LEVEL:
			// Stored first: the damage check reads the new level.
			word = replaceBits(word, 0xC, state);
			psDroid->secondaryOrder = word;
			secondaryCheckDamageLevel(psDroid);
			// Starts again from the stored word, so that changes made to it during the damage
			// check are not overwritten by the older copy.
			word = replaceBits(psDroid->secondaryOrder, 0xC, state);
			break;
		case SECORDER_ATTACK_LEVEL:
			attackLevelImmediately(psDroid, state, word);
			break;
		case SECORDER_ASSIGN_PRODUCTION:
		case SECORDER_ASSIGN_CYBORG_PRODUCTION:
		case SECORDER_ASSIGN_VTOL_PRODUCTION:
			assignProduction(psDroid, sec, state, word);
			break;
		case SECORDER_CLEAR_PRODUCTION:
			if (isCommandUnit(psDroid))
			{
				word &= ~(state & PRODUCTION_BITS);
			}
			break;
		case SECORDER_PATROL:
			word = replaceBits(word, SECSTATE_PATROL, state);
			break;
		case SECORDER_HALT:
			haltImmediately(psDroid, state, word);
			break;
		case SECORDER_RETURN_TO_LOC:
			result = returnImmediately(psDroid, state, word);
			break;
		case SECORDER_FIRE_DESIGNATOR:
			if ((state & SECSTATE_FIRE_DESIGNATOR) != 0)
			{
				cmdDroidSetDesignator(psDroid);
			}
			else if (psDroid->player < MAX_PLAYERS && cmdDroidDesignatorOf(psDroid->player) == psDroid)
			{
				cmdDroidClearDesignator(psDroid->player);
			}
			break;
		case SECORDER_CIRCLE:
			word = replaceBits(word, SECSTATE_CIRCLE, (state & SECSTATE_CIRCLE) != 0 ? uint32_t(SECSTATE_CIRCLE) : 0u);
			break;
		default:
			break;
		}
	}
	// A mismatch is only logged; the word worked out here is the one stored.
	if (word != expected)
	{
		debug(LOG_WARNING,
		      "Guessed the new secondary state incorrectly, expected 0x%08X, got 0x%08X, was 0x%08X, sec = %d, "
		      "state = 0x%08X.",
		      expected, word, psDroid->secondaryOrder, int(sec), state);
	}
	psDroid->secondaryOrder = word;
	// Counts one pending change off without going below zero: 3 becomes 2, while both 1 and 0
	// become 0. Until zero is reached, the pending word still holds changes that are on their way.
	psDroid->secondaryOrderPendingCount = std::max(psDroid->secondaryOrderPendingCount, 1) - 1;
	if (psDroid->secondaryOrderPendingCount == 0)
	{
		psDroid->secondaryOrderPending = psDroid->secondaryOrder;
	}
	return result;
}

// Tests the level passed in rather than the stored one, so the queued path can ask about a level
// that has not been applied yet.
bool repairLevelReached(DROID *psDroid, SECONDARY_STATE repairState)
{
	if (aboveThreshold(psDroid, repairState))
	{
		return false;
	}
	deselectIfOthersSelected(psDroid);
	return true;
}

void secondaryCheckDamageLevel(DROID *psDroid)
{
	if (aboveThreshold(psDroid, psDroid->secondaryOrder & 0xC))
	{
		return;
	}
	deselectIfOthersSelected(psDroid);
	// The group number is set aside in repairGroup while the unit is away. VTOLs keep theirs.
	if (!psDroid->isVtol() && psDroid->group != NO_GROUP)
	{
		ASSERT(psDroid->repairGroup == NO_GROUP, "repairGroup was already: %hhu; setting to: %hhu",
		       psDroid->repairGroup, psDroid->group);
		psDroid->repairGroup = psDroid->group;
		notifyControlGroupsChanged();
		psDroid->group = NO_GROUP;
	}
	// A unit already returning, or a VTOL already rearming, must not be ordered again, or every
	// further check would restart its journey.
	if (psDroid->order.type == DORDER_RTB || psDroid->order.type == DORDER_RTR ||
	    (psDroid->isVtol() && psDroid->isVtolRearming()))
	{
		return;
	}
	if (psDroid->isVtol())
	{
		moveToRearm(psDroid);
		return;
	}
	const RtrChoice choice = chooseRepairPoint(psDroid);
	if (choice.type == RTR_TYPE_FACILITY || choice.type == RTR_TYPE_DROID)
	{
		ASSERT(choice.psObj != nullptr,
		       choice.type == RTR_TYPE_FACILITY ? "RTR_FACILITY but target is null" : "RTR_DROID but target is null");
		if (choice.psObj != nullptr)
		{
			// Passing the chosen object along ties the order to that facility or repair unit.
			orderDroidObj(psDroid, DORDER_RTR, choice.psObj, ModeQueue);
			return;
		}
	}
	ASSERT(choice.type != RTR_TYPE_HQ || choice.psObj != nullptr, "RTR_TYPE_HQ but target is null");
	// Reached for the headquarters and for every choice without a repairer: the unit goes back to
	// base.
	orderDroid(psDroid, DORDER_RTB, ModeQueue);
}

void secondarySetAverageGroupState(unsigned player, unsigned group)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	static const std::pair<SECONDARY_ORDER, uint32_t> orders[] = {{SECORDER_ATTACK_RANGE, 0x3},
	                                                              {SECORDER_REPAIR_LEVEL, 0xC},
	                                                              {SECORDER_ATTACK_LEVEL, 0x30},
	                                                              {SECORDER_HALT, 0xC0}};
	// Each field is settled by itself, so the resulting mix of states need not match any single
	// unit.
	for (const auto &[sec, mask] : orders)
	{
		std::vector<std::pair<uint32_t, unsigned>> counts; // value, count; in the order first met
		for (const DROID *psDroid : apsDroidLists[player])
		{
			if (psDroid->group != group)
			{
				continue;
			}
			const uint32_t value = psDroid->secondaryOrder & mask;
			auto it = std::find_if(counts.begin(), counts.end(), [value](const auto &c) { return c.first == value; });
			if (it == counts.end())
			{
				counts.emplace_back(value, 1);
			}
			else
			{
				++it->second;
			}
		}
		if (counts.empty())
		{
			continue;
		}
		auto best = counts.begin();
		for (auto it = counts.begin(); it != counts.end(); ++it)
		{
			// Strictly greater, so in a tie the value met first wins. Values 0x4, 0x8, 0x8 give
			// 0x8, while 0x4, 0x8 give 0x4.
			best = it->second > best->second ? it : best;
		}
		for (DROID *psDroid : apsDroidLists[player])
		{
			// Units that already hold the winning value are skipped, which saves needless
			// messages.
			if (psDroid->group == group && (psDroid->secondaryOrder & mask) != best->first)
			{
				secondarySetState(psDroid, sec, best->first, ModeQueue);
			}
		}
	}
}

DROID *findNearestTransporter(const DROID *psDroid)
{
	if (psDroid->player >= MAX_PLAYERS)
	{
		return nullptr;
	}
	DROID *psBest = nullptr;
	int64_t bestDist = INT64_MAX;
	for (DROID *psTransporter : apsDroidLists[psDroid->player])
	{
		// Cyborgs may board either kind of transporter, all other units only the super
		// transporter.
		const bool usable = psTransporter->droidType == DROID_SUPERTRANSPORTER ||
		                    (psDroid->isCyborg() && psTransporter->droidType == DROID_TRANSPORTER);
		if (!usable)
		{
			continue;
		}
		int64_t dist = iHypotenuse(psTransporter->pos.x - psDroid->pos.x, psTransporter->pos.y - psDroid->pos.y);
		if (!checkTransporterSpace(psTransporter, psDroid, false))
		{
			// The penalty outweighs distance: a full transporter 100 away scores 134217828 and
			// loses to one with room 5000 away. It can still be chosen when no other has room.
			dist += 0x8000000;
		}
		if (dist < bestDist)
		{
			bestDist = dist;
			psBest = psTransporter;
		}
	}
	return psBest;
}

namespace
{
bool attackLevelAvailable(const DROID *psDroid)
{
	switch (psDroid->droidType)
	{
	case DROID_REPAIR:
	case DROID_CYB_REPAIR:
	case DROID_ECM:
	case DROID_CONSTRUCT:
	case DROID_CYB_CONSTRUCT:
		return false;
	default:
		return !objHasRadarDetector(psDroid);
	}
}

bool attackRangeAvailable(const DROID *psDroid)
{
	bool ranged = false;
	if (psDroid->numWeaps == 0 || psDroid->asWeaps[0].nStat == 0)
	{
		// A unit without a first weapon passes this step unless it is a sensor;
		// attackLevelAvailable still has its say at the end.
		ranged = psDroid->droidType != DROID_SENSOR;
	}
	for (uint32_t i = 0; i < psDroid->numWeaps && !ranged; ++i)
	{
		const WEAPON_STATS *psStats = psDroid->getWeaponStats(int(i));
		// One weapon whose long and short ranges differ for this player is enough to make the
		// choice meaningful.
		ranged = psStats != nullptr &&
		         proj_GetLongRange(*psStats, psDroid->player) != proj_GetShortRange(*psStats, psDroid->player);
	}
	return ranged && attackLevelAvailable(psDroid);
}

bool productionAvailable(const DROID *psDroid, STRUCTURE_TYPE kind)
{
	return psDroid->droidType == DROID_COMMAND && FindAFactory(psDroid->player, kind) != nullptr &&
	       !missionIsLimboExpand();
}
} // namespace

bool secondaryOrderAvailable(const DROID *psDroid, SECONDARY_ORDER sec)
{
	ASSERT_OR_RETURN(false, psDroid->player < MAX_PLAYERS, "Invalid player: %u", psDroid->player);
	switch (sec)
	{
	case SECORDER_ATTACK_RANGE:
		return attackRangeAvailable(psDroid);
	case SECORDER_ATTACK_LEVEL:
		return attackLevelAvailable(psDroid);
	case SECORDER_REPAIR_LEVEL:
	case SECORDER_PATROL:
	case SECORDER_HALT:
	case SECORDER_RETURN_TO_LOC:
		return true;
	case SECORDER_ASSIGN_PRODUCTION:
		return productionAvailable(psDroid, REF_FACTORY);
	case SECORDER_ASSIGN_CYBORG_PRODUCTION:
		return productionAvailable(psDroid, REF_CYBORG_FACTORY);
	case SECORDER_ASSIGN_VTOL_PRODUCTION:
		return productionAvailable(psDroid, REF_VTOL_FACTORY);
	case SECORDER_CLEAR_PRODUCTION:
	case SECORDER_FIRE_DESIGNATOR:
		return psDroid->droidType == DROID_COMMAND;
	case SECORDER_RECYCLE:
		// Any factory or repair facility the player owns can take the unit in.
		return FindAFactory(psDroid->player, REF_FACTORY) || FindAFactory(psDroid->player, REF_CYBORG_FACTORY) ||
		       FindAFactory(psDroid->player, REF_VTOL_FACTORY) || FindARepairFacility(psDroid->player);
	case SECORDER_CIRCLE:
		return psDroid->isVtol();
	case SECORDER_ACCEPT_RETREAT:
		return psDroid->droidType == DROID_REPAIR || psDroid->droidType == DROID_CYB_REPAIR;
	}
	return false;
}

bool setFactoryState(STRUCTURE *psStruct, SECONDARY_ORDER sec, SECONDARY_STATE state)
{
	if (psStruct == nullptr || !psStruct->isFactory() || psStruct->pFunctionality == nullptr)
	{
		ASSERT(false, "setFactoryState: structure is not a factory");
		return false;
	}
	uint32_t &word = psStruct->pFunctionality->factory.secondaryOrder;
	switch (sec)
	{
	case SECORDER_ATTACK_RANGE:
		word = (word & ~0x3u) | (state & 0x3u);
		break;
	case SECORDER_REPAIR_LEVEL:
		word = (word & ~0xCu) | (state & 0xCu);
		break;
	case SECORDER_ATTACK_LEVEL:
		word = (word & ~0x30u) | (state & 0x30u);
		break;
	case SECORDER_PATROL:
		word = (state & SECSTATE_PATROL) ? word | SECSTATE_PATROL : word & ~uint32_t(SECSTATE_PATROL);
		break;
	case SECORDER_HALT:
	{
		static const uint32_t halt[4] = {0, SECSTATE_HALT_HOLD, SECSTATE_HALT_GUARD, SECSTATE_HALT_PURSUE};
		// State 0x80 selects entry 2, guard. Entry 0 means no halt state was given, and the stored
		// one is kept.
		const uint32_t bits = halt[(state >> 6) & 3];
		if (bits != 0)
			word = (word & ~0xC0u) | bits;
		break;
	}
	default:
		break;
	}
	return true;
}

// On false pState is left untouched, so callers must check the result before using it. An order
// without a stored field gives true and 0.
bool getFactoryState(const STRUCTURE *psStruct, SECONDARY_ORDER sec, SECONDARY_STATE *pState)
{
	ASSERT_OR_RETURN(false, psStruct && psStruct->isFactory(), "Structure is not a factory");
	if (psStruct->pFunctionality == nullptr)
		return false;
	const uint32_t word = psStruct->pFunctionality->factory.secondaryOrder;
	switch (sec)
	{
	case SECORDER_ATTACK_RANGE:
		*pState = word & 0x3;
		break;
	case SECORDER_REPAIR_LEVEL:
		*pState = word & 0xC;
		break;
	case SECORDER_ATTACK_LEVEL:
		*pState = word & 0x30;
		break;
	case SECORDER_PATROL:
		*pState = word & SECSTATE_PATROL;
		break;
	case SECORDER_HALT:
		*pState = word & 0xC0;
		break;
	default:
		*pState = 0;
		break;
	}
	return true;
}
