// Repair routing, repair facilities, defences that fire, and changes of the secondary-order word.
#include "battleworld.h"
#include "droid/ai.h"
#include "droid/droidsteps.h"
#include "droid/order.h"
#include "droid/repair.h"
#include "droid/secondary.h"
#include "multiplay/multiplay.h"
#include "objects/viewnotify.h"
#include "src/multiplay/objectlookup.h"
#include "structure/construction.h"
#include "structure/structurestats.h"
#include "structure/structureupdate.h"

namespace
{
class RepairWorld : public Battle
{
protected:
	enum Kind
	{
		REPAIR,
		HQ,
		TOWER,
		KIND_COUNT
	};

	void SetUp() override
	{
		Battle::SetUp();
		bMultiPlayer = true; // no fallback to the base when nothing can repair
		armGun(30, 0, 0);
		const STRUCTURE_TYPE types[KIND_COUNT] = {REF_REPAIR_FACILITY, REF_HQ, REF_DEFENSE};
		asStructureStats.clear();
		asStructureStats.resize(KIND_COUNT);
		for (int i = 0; i < KIND_COUNT; ++i)
		{
			STRUCTURE_STATS &s = asStructureStats[size_t(i)];
			s.ref = STAT_STRUCTURE + uint32_t(i);
			s.id = s.name = "R" + std::to_string(i);
			s.type = types[i];
			s.baseWidth = s.baseBreadth = 1;
			s.base.hitpoints = 500;
			s.base.repair = 200;
			std::fill(std::begin(s.upgrade), std::end(s.upgrade), s.base);
		}
		asStructureStats[TOWER].numWeaps = 1;
		asStructureStats[TOWER].psWeapStat[0] = &asWeaponStats[gun];
	}
	void TearDown() override
	{
		Battle::TearDown();
		asStructureStats.clear();
		bMultiPlayer = false;
	}

	STRUCTURE *place(Kind kind, int32_t tx, int32_t ty, unsigned player = 0, bool complete = true)
	{
		STRUCTURE *s =
		    buildStructureNewId(&asStructureStats[size_t(kind)], tx * 128 + 64, ty * 128 + 64, player, true);
		EXPECT_NE(s, nullptr);
		if (s != nullptr && complete)
		{
			buildingComplete(s);
		}
		return s;
	}

	DROID *repairUnitAt(int32_t tx, int32_t ty, unsigned player)
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "repair": "Kit"})", player);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		EXPECT_EQ(d->droidType, DROID_REPAIR);
		d->secondaryOrder |= SECSTATE_ACCEPT_RETREAT;
		return d;
	}
};

// Positions are tiles on one row; a unit at tile 2 looks for a repair point.
TEST_F(RepairWorld, TheNearestRepairAreaDecidesAndAFacilityThereIsPreferred)
{
	struct Case
	{
		const char *name;
		int facilityTile;  // -1: none
		bool facilityBuilt;
		int repairUnitTile; // -1: none
		bool hq;
		RtrType expected;
	};
	const Case cases[] = {
	    {"facility within reach of the nearer repair unit", 10, true, 9, false, RTR_TYPE_FACILITY},
	    {"facility too far from the nearer repair unit", 21, true, 9, false, RTR_TYPE_DROID},
	    {"a facility still being built never counts", 5, false, -1, true, RTR_TYPE_HQ},
	    {"nothing at all", -1, true, -1, false, RTR_TYPE_NONE},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		TearDown();
		designs.clear();
		SetUp();
		DROID *damaged = unitAt(2, 5, 0, true);
		STRUCTURE *facility = c.facilityTile >= 0 ? place(REPAIR, c.facilityTile, 5, 0, c.facilityBuilt) : nullptr;
		DROID *repairer = c.repairUnitTile >= 0 ? repairUnitAt(c.repairUnitTile, 5, 0) : nullptr;
		STRUCTURE *hq = c.hq ? place(HQ, 20, 20) : nullptr;
		const RtrChoice choice = chooseRepairPoint(damaged);
		EXPECT_EQ(choice.type, c.expected);
		const BASE_OBJECT *expectedObj = c.expected == RTR_TYPE_FACILITY ? static_cast<BASE_OBJECT *>(facility)
		                                 : c.expected == RTR_TYPE_DROID  ? static_cast<BASE_OBJECT *>(repairer)
		                                 : c.expected == RTR_TYPE_HQ     ? static_cast<BASE_OBJECT *>(hq)
		                                                                 : nullptr;
		EXPECT_EQ(choice.psObj, expectedObj);
	}
}

// Scroll limits narrower than the map (tiles 0 to 19 of 32): the last column and row of the limits lie outside,
// for repair points and for the headquarters a unit returns to.
TEST_F(RepairWorld, TheLastColumnAndRowOfTheScrollLimitsAreOutsideThem)
{
	struct Case
	{
		const char *name;
		Kind kind;
		bool repairUnit;
		int32_t tx, ty;
		RtrType expected;
	};
	const Case cases[] = {
	    {"facility one column inside the last", REPAIR, false, 18, 5, RTR_TYPE_FACILITY},
	    {"facility on the last column", REPAIR, false, 19, 5, RTR_TYPE_NONE},
	    {"repair unit on the last column", REPAIR, true, 19, 5, RTR_TYPE_NONE},
	    {"headquarters one row inside the last", HQ, false, 5, 18, RTR_TYPE_HQ},
	    {"headquarters on the last row", HQ, false, 5, 19, RTR_TYPE_NONE},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		TearDown();
		designs.clear();
		SetUp();
		scrollMaxX = scrollMaxY = 20;
		DROID *damaged = unitAt(2, 5, 0, true);
		if (c.repairUnit)
		{
			repairUnitAt(c.tx, c.ty, 0);
		}
		else
		{
			place(c.kind, c.tx, c.ty);
		}
		EXPECT_EQ(chooseRepairPoint(damaged).type, c.expected);
		if (c.kind == HQ)
		{
			// No landing zone and, outside a multiplayer game, no start position: only the headquarters takes the
			// unit home.
			bMultiPlayer = false;
			orderDroid(damaged, DORDER_RTB, ModeImmediate);
			EXPECT_EQ(damaged->order.type, c.expected == RTR_TYPE_HQ ? DORDER_RTB : DORDER_NONE);
		}
	}
}

TEST_F(RepairWorld, AFacilityServesAnAllyFirstAndReleasesUndamagedReturningUnits)
{
	alliances[0][1] = alliances[1][0] = ALLIANCE_FORMED;
	STRUCTURE *facility = place(REPAIR, 10, 10);
	DROID *own = unitAt(10, 11, 0, true); // nearer
	DROID *ally = unitAt(12, 10, 1, true);
	DROID *healthy = unitAt(9, 10, 0, true);
	own->body = own->originalBody / 2;
	ally->body = ally->originalBody / 2;
	gridReset();
	EXPECT_EQ(findSomeoneToRepairFrom(facility, 320), ally);
	alliances[0][1] = alliances[1][0] = ALLIANCE_BROKEN;
	gridReset();
	EXPECT_EQ(findSomeoneToRepairFrom(facility, 320), own);

	// A repair unit looking around releases an undamaged unit that was still coming for repair.
	own->body = own->originalBody;
	healthy->order.type = DORDER_RTR;
	healthy->order.psObj = facility;
	gridReset();
	EXPECT_EQ(_findSomeoneToRepair(nullptr, healthy->pos.x, healthy->pos.y, 320, 0), nullptr);
	EXPECT_EQ(healthy->order.type, DORDER_GUARD) << "an undamaged returning unit is sent on its way";
}

// A unit at 40 % body told to retreat at 50 % drives to the facility, is repaired there and its order ends.
TEST_F(RepairWorld, ADamagedUnitWithTheRepairLevelSetGoesToAFacilityAndIsRepaired)
{
	STRUCTURE *facility = place(REPAIR, 12, 12);
	DROID *unit = unitAt(4, 12, 0, true);
	unit->body = unit->originalBody * 4 / 10;
	secondarySetState(unit, SECORDER_REPAIR_LEVEL, SECSTATE_REPAIR_HEAVY, ModeImmediate);
	EXPECT_EQ(unit->secondaryOrder & 0xC, SECSTATE_REPAIR_HEAVY);
	// The retreat is queued for every peer; here it is applied as its message would be on arrival.
	ASSERT_FALSE(unit->asOrderList.empty());
	const DroidOrderInfo queued = unit->asOrderList.back();
	ASSERT_EQ(queued.type, DORDER_RTR);
	EXPECT_EQ(queued.psObj, facility);
	orderDroidObj(unit, queued.type, queued.psObj, ModeImmediate);
	ASSERT_EQ(unit->order.type, DORDER_RTR);
	EXPECT_EQ(unit->order.psObj, facility);
	EXPECT_EQ(unit->order.rtrType, RTR_TYPE_FACILITY);
	for (int t = 0; t < 1500 && unit->order.type == DORDER_RTR; ++t)
	{
		tickAll();
	}
	EXPECT_EQ(unit->body, unit->originalBody);
	EXPECT_NE(unit->order.type, DORDER_RTR);
	const int64_t dx = unit->pos.x - facility->pos.x, dy = unit->pos.y - facility->pos.y;
	EXPECT_LE(dx * dx + dy * dy, 320 * 320) << "repaired at the facility";
}

TEST_F(RepairWorld, ADefenceShootsAnEnemyInRangeAndLeavesAnAllyAlone)
{
	place(TOWER, 10, 10);
	DROID *friendUnit = unitAt(12, 10, 0, false);
	DROID *enemy = unitAt(10, 14, 1, false); // 512 units away, inside long range
	const uint32_t enemyId = enemy->id;
	const uint32_t friendBody = friendUnit->body;
	for (int t = 0; t < 600 && IdToDroid(enemyId, 1) != nullptr; ++t)
	{
		tickAll();
	}
	EXPECT_EQ(IdToDroid(enemyId, 1), nullptr) << "the defence never killed the enemy";
	EXPECT_EQ(friendUnit->body, friendBody);
}

// A defence does not choose a unit that was taken off the map this tick (boarded a transporter): it would shoot at
// the place where the unit stood.
TEST_F(RepairWorld, ADefenceDoesNotChooseAUnitTakenOffTheMap)
{
	STRUCTURE *tower = place(TOWER, 10, 10);
	DROID *enemy = unitAt(10, 14, 1, false);
	std::fill(std::begin(enemy->visible), std::end(enemy->visible), UINT8_MAX);
	gridReset();
	BASE_OBJECT *psTarget = nullptr;
	ASSERT_TRUE(aiChooseTarget(tower, &psTarget, 0, true, nullptr));
	EXPECT_EQ(psTarget, enemy);
	enemy->died = OFF_CURRENT_LISTS;
	psTarget = nullptr;
	EXPECT_FALSE(aiChooseTarget(tower, &psTarget, 0, true, nullptr));
	enemy->died = 0;
}

TEST_F(RepairWorld, AUnitSentForRepairOrRecycledLeavesItsNumberedGroupAndTheGroupsBarIsTold)
{
	const ViewNotifications subscribed = viewNotifications();
	int groupsChanged = 0;
	viewNotifications().controlGroupsChanged = [&](std::optional<uint8_t>) { ++groupsChanged; };
	DROID *hurt = unitAt(2, 5, 0, true);
	hurt->group = 2;
	hurt->body = hurt->originalBody / 4;
	secondarySetState(hurt, SECORDER_REPAIR_LEVEL, SECSTATE_REPAIR_HEAVY, ModeImmediate);
	EXPECT_EQ(hurt->group, 255);
	EXPECT_EQ(hurt->repairGroup, 2) << "it comes back to group 2 once repaired";
	EXPECT_EQ(groupsChanged, 1);

	DROID *old = unitAt(3, 3, 0, true);
	old->group = 4;
	secondarySetState(old, SECORDER_RECYCLE, SECSTATE_RECYCLE, ModeImmediate);
	EXPECT_EQ(old->group, 255);
	EXPECT_EQ(old->repairGroup, 255);
	EXPECT_EQ(groupsChanged, 2);
	viewNotifications() = subscribed;
}

// A unit repairing itself breaks off to shoot only with a turret that turns.
TEST_F(RepairWorld, ASelfRepairingUnitBreaksOffOnlyForATurningTurret)
{
	for (bool turns : {true, false})
	{
		SCOPED_TRACE(turns ? "turret" : "fixed gun");
		asWeaponStats[gun].rotate = turns ? 1 : 0;
		DROID *d = unitAt(5, 5, 0, true);
		DROID *enemy = unitAt(8, 5, 1, true);
		std::fill(std::begin(enemy->visible), std::end(enemy->visible), UINT8_MAX);
		gridReset();
		d->body = d->originalBody / 2;
		d->action = DACTION_DROIDREPAIR;
		d->psActionTarget[0] = d;
		gameTime = ((gameTime + d->id) / 200 + 1) * 200 - d->id; // the unit's search falls in this tick
		actionUpdateDroid(d);
		EXPECT_EQ(d->action == DACTION_ATTACK, turns);
		killDroid(d);
		killDroid(enemy);
	}
}

// A unit sent to undo a take-over starts at the building even when the building is whole: only a repair gives up on
// a structure at full strength, as a take-over leaves the body as it was.
TEST_F(RepairWorld, ARestoreStartsOnAnUndamagedBuildingTakenOver)
{
	STRUCTURE *tower = place(TOWER, 10, 10, 1);
	DROID *d = unitAt(10, 11, 0, false);
	ASSERT_EQ(tower->body, tower->structureBody());
	for (DroidOrderType type : {DORDER_RESTORE, DORDER_REPAIR})
	{
		d->order = DroidOrderInfo();
		d->order.type = type;
		d->order.psObj = tower;
		d->order.psStats = tower->pStructureType;
		d->action = type == DORDER_RESTORE ? DACTION_MOVETORESTORE : DACTION_MOVETOREPAIR;
		d->psActionTarget[0] = tower;
		d->actionPos = {tower->pos.x, tower->pos.y};
		alliances[0][1] = alliances[1][0] = type == DORDER_REPAIR ? ALLIANCE_FORMED : ALLIANCE_BROKEN;
		actionUpdateDroid(d);
		EXPECT_EQ(d->action, type == DORDER_RESTORE ? DACTION_RESTORE : DACTION_NONE) << getDroidOrderName(type);
	}
	resetAlliances();
}

// A repairer on its way to a patient that needs nothing more stops there and does not begin a repair.
TEST_F(RepairWorld, ARepairerReachingAWholePatientStaysIdle)
{
	DROID *repairer = repairUnitAt(10, 10, 0);
	DROID *patient = unitAt(10, 11, 0, false);
	patient->body = patient->originalBody;
	repairer->action = DACTION_MOVETODROIDREPAIR;
	repairer->psActionTarget[0] = patient;
	actionUpdateDroid(repairer);
	EXPECT_EQ(repairer->action, DACTION_NONE);
	EXPECT_EQ(patient->body, patient->originalBody);
}

TEST_F(RepairWorld, QueuedAndImmediateSecondaryChanges)
{
	DROID *unit = unitAt(5, 5, 0, true);
	orderDroidLoc(unit, DORDER_MOVE, world_coord(15), world_coord(5), ModeImmediate);
	const uint32_t before = unit->secondaryOrder;

	// Queued in a network game: only the pending word moves until the change comes back.
	const bool messages = bMultiMessages;
	bMultiMessages = true;
	EXPECT_TRUE(secondarySetState(unit, SECORDER_HALT, SECSTATE_HALT_HOLD, ModeQueue));
	bMultiMessages = messages;
	EXPECT_EQ(unit->secondaryOrder, before);
	EXPECT_EQ(unit->secondaryOrderPending & 0xC0, SECSTATE_HALT_HOLD);
	EXPECT_EQ(unit->secondaryOrderPendingCount, 1);
	EXPECT_EQ(unit->order.type, DORDER_MOVE);

	// Arrival applies it: the unit stops and the pending word is in step again.
	secondarySetState(unit, SECORDER_HALT, SECSTATE_HALT_HOLD, ModeImmediate);
	EXPECT_EQ(unit->secondaryOrder & 0xC0, SECSTATE_HALT_HOLD);
	EXPECT_EQ(unit->secondaryOrderPendingCount, 0);
	EXPECT_EQ(unit->secondaryOrderPending, unit->secondaryOrder);
	EXPECT_EQ(unit->order.type, DORDER_NONE);

	// Board a transporter when there is none: the call fails and no return state is kept; hold became guard.
	EXPECT_FALSE(secondarySetState(unit, SECORDER_RETURN_TO_LOC, SECSTATE_RTL_TRANSPORT, ModeImmediate));
	EXPECT_EQ(unit->secondaryOrder & 0x380000, 0u);
	EXPECT_EQ(unit->secondaryOrder & 0xC0, SECSTATE_HALT_GUARD);

	// Production orders mean nothing to a unit that is not a commander.
	const uint32_t word = unit->secondaryOrder;
	secondarySetState(unit, SECORDER_ASSIGN_PRODUCTION, 0x200, ModeImmediate);
	EXPECT_EQ(unit->secondaryOrder, word);
}
} // namespace
