// VTOLs: attack runs over a target, the flight back to a rearm pad, refilling there and the next attack.
#include "battleworld.h"
#include "droid/action.h"
#include "droid/droidsteps.h"
#include "droid/order.h"
#include "objects/experience.h"
#include "structure/construction.h"
#include "structure/structuredamage.h"
#include "structure/structurestats.h"
#include "tests/framework/log_capture.h"

namespace
{
class VtolWorld : public Battle
{
protected:
	void SetUp() override
	{
		Battle::SetUp();
		bomb = weaponIndex("Bomb");
		for (unsigned p = 0; p < MAX_PLAYERS; ++p)
		{
			WeaponUpgrade &up = asWeaponStats[bomb].upgrade[p];
			up.shortRange = 512;
			up.longRange = 768;
			up.shortHit = up.longHit = 100;
			up.firePause = 200;
			up.damage = 5;
			up.numRounds = 1;
		}
		useNeutralCombatTables();
		WEAPON_STATS &b = asWeaponStats[bomb];
		b.flightSpeed = 2000;
		b.fireOnMove = true;
		b.targetLayers = 1;
		asStructureStats.clear();
		asStructureStats.resize(2);
		const STRUCTURE_TYPE types[2] = {REF_REARM_PAD, REF_HQ};
		for (uint32_t i = 0; i < 2; ++i)
		{
			STRUCTURE_STATS &s = asStructureStats[i];
			s.ref = STAT_STRUCTURE + i;
			s.id = s.name = "S" + std::to_string(i);
			s.type = types[i];
			s.baseWidth = s.baseBreadth = 1;
			s.base.hitpoints = 500;
			s.base.rearm = 100000; // a full load in one tick
			s.base.repair = 100;
			std::fill(std::begin(s.upgrade), std::end(s.upgrade), s.base);
		}
	}
	void TearDown() override
	{
		Battle::TearDown();
		asStructureStats.clear();
	}

	STRUCTURE *place(size_t kind, int32_t tx, int32_t ty, unsigned player)
	{
		STRUCTURE *s = buildStructureNewId(&asStructureStats[kind], tx * 128 + 64, ty * 128 + 64, player, true);
		EXPECT_NE(s, nullptr);
		if (s != nullptr)
		{
			buildingComplete(s);
		}
		return s;
	}

	DROID *vtolAt(int32_t tx, int32_t ty, unsigned player)
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Rotor", "weapons": ["Bomb"]})", player);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		EXPECT_TRUE(d->isVtol());
		return d;
	}

	// Ticks until the condition holds; false when a minute of game time passes first.
	template <typename Condition>
	static bool tickUntil(Condition done)
	{
		for (int t = 0; t < 600; ++t)
		{
			if (done())
			{
				return true;
			}
			tickAll();
		}
		return done();
	}

	static std::string firstAssert(const LogCapture &log)
	{
		for (const CapturedLine &line : log.lines)
		{
			if (line.text.find("Assert in") != std::string::npos)
			{
				return line.text;
			}
		}
		return {};
	}

	uint32_t bomb = 0;
};

TEST_F(VtolWorld, AVtolSpendsItsRunsRearmsOnItsPadAndAttacksAgain)
{
	STRUCTURE *pad = place(0, 4, 4, 0);
	DROID *vtol = vtolAt(5, 5, 0);
	DROID *target = unitAt(20, 18, 1, false);
	ASSERT_NE(pad, nullptr);
	const uint32_t fullBody = target->body;
	orderDroidObj(vtol, DORDER_ATTACK, target, ModeImmediate);

	ASSERT_TRUE(tickUntil([&] { return vtolEmpty(vtol); })) << getDroidActionName(vtol->action);
	EXPECT_EQ(vtol->asWeaps[0].shotsFired, 2u);
	ASSERT_TRUE(tickUntil([&] { return projActiveCount() == 0; })); // the bombs land
	EXPECT_LT(target->body, fullBody);
	const uint32_t bodyAfterFirstSortie = target->body;

	// Empty, it heads for the pad and keeps its attack order for later.
	ASSERT_TRUE(tickUntil([&] { return vtol->action == DACTION_WAITDURINGREARM; }))
	    << getDroidActionName(vtol->action);
	EXPECT_EQ(vtol->psBaseStruct, pad);
	EXPECT_EQ(vtol->order.type, DORDER_ATTACK);
	EXPECT_EQ(map_coord(vtol->pos.x), 4);
	EXPECT_EQ(map_coord(vtol->pos.y), 4);

	ASSERT_TRUE(tickUntil([&] { return vtolFull(vtol) && vtol->action != DACTION_WAITDURINGREARM; }));
	ASSERT_TRUE(tickUntil([&] { return vtol->asWeaps[0].shotsFired > 2; })) << getDroidActionName(vtol->action);
	ASSERT_TRUE(tickUntil([&] { return projActiveCount() == 0; }));
	EXPECT_LT(target->body, bodyAfterFirstSortie);
}

// A rearm order only a VTOL on its player's rearm pad can carry out: one for a ground unit, or onto a building that
// is no pad (what a hostile peer or a replay whose records reach the wrong ticks can send), is refused and the unit
// keeps what it was doing. A ground unit sent to a pad used to wait there for a rearm it can never finish, and every
// tick's check of a full load asserted that it was no VTOL.
TEST_F(VtolWorld, ARearmOrderOfAGroundUnitOrOntoAnotherBuildingIsRefused)
{
	STRUCTURE *pad = place(0, 4, 4, 0);
	STRUCTURE *hq = place(1, 12, 12, 0);
	ASSERT_NE(pad, nullptr);
	ASSERT_NE(hq, nullptr);
	DROID *tank = unitAt(6, 6, 0, false);
	DROID *vtol = vtolAt(8, 8, 0);
	vtol->asWeaps[0].usedAmmo = getNumAttackRuns(vtol, 0);
	LogCapture log;
	orderDroidObj(tank, DORDER_REARM, pad, ModeImmediate);
	orderDroidObj(vtol, DORDER_REARM, hq, ModeImmediate);
	EXPECT_NE(tank->order.type, DORDER_REARM);
	EXPECT_NE(tank->action, DACTION_MOVETOREARM);
	EXPECT_NE(vtol->order.type, DORDER_REARM);
	for (int t = 0; t < 50; ++t)
	{
		tickAll();
	}
	EXPECT_EQ(firstAssert(log), "");
	// The same order on the pad is the VTOL's to carry out.
	orderDroidObj(vtol, DORDER_REARM, pad, ModeImmediate);
	EXPECT_EQ(vtol->order.type, DORDER_REARM);
	EXPECT_EQ(vtol->action, DACTION_MOVETOREARM);
}

TEST_F(VtolWorld, WithoutAPadAnEmptyVtolGoesHome)
{
	place(1, 12, 12, 0);
	place(0, 4, 4, 1); // another player's pad is no use
	DROID *vtol = vtolAt(5, 5, 0);
	vtol->asWeaps[0].usedAmmo = getNumAttackRuns(vtol, 0);
	ASSERT_TRUE(vtolEmpty(vtol));
	moveToRearm(vtol);
	EXPECT_EQ(vtol->order.type, DORDER_RTB);
	EXPECT_EQ(vtol->action, DACTION_MOVE);
	EXPECT_EQ(vtol->psBaseStruct, nullptr);
}

// The home pad of an empty VTOL is destroyed, and before the VTOL's own next update something sends it to rearm
// (its damage in the same volley, or its script): it flies to the pad that is left, which becomes its home, or home
// when none is; it is never ordered at the wreck.
TEST_F(VtolWorld, AVtolWhosePadWasJustDestroyedRearmsElsewhere)
{
	// Player 0 keeps a second pad; player 1 has only the one that is destroyed, and a headquarters.
	STRUCTURE *homes[2] = {place(0, 4, 4, 0), place(0, 4, 24, 1)};
	STRUCTURE *spare = place(0, 12, 4, 0);
	place(1, 20, 24, 1);
	DROID *vtols[2] = {vtolAt(5, 5, 0), vtolAt(5, 25, 1)};
	for (unsigned p = 0; p < 2; ++p)
	{
		ASSERT_NE(homes[p], nullptr);
		vtols[p]->psBaseStruct = homes[p];
		vtols[p]->asWeaps[0].usedAmmo = getNumAttackRuns(vtols[p], 0);
		ASSERT_TRUE(vtolEmpty(vtols[p]));
	}
	for (STRUCTURE *home : homes)
	{
		destroyStruct(home, gameTime);
	}
	LogCapture log;
	for (DROID *vtol : vtols)
	{
		moveToRearm(vtol);
	}
	EXPECT_FALSE(log.contains("Assert in")) << firstAssert(log);
	EXPECT_EQ(vtols[0]->order.type, DORDER_REARM);
	EXPECT_EQ(vtols[0]->order.psObj, spare);
	EXPECT_EQ(vtols[0]->psBaseStruct, spare);
	EXPECT_EQ(vtols[1]->order.type, DORDER_RTB);

	ASSERT_TRUE(tickUntil([&] { return vtols[0]->action == DACTION_WAITDURINGREARM; }))
	    << getDroidActionName(vtols[0]->action);
	EXPECT_EQ(map_coord(vtols[0]->pos.x), 12);
	EXPECT_EQ(map_coord(vtols[0]->pos.y), 4);
	EXPECT_EQ(vtols[1]->psBaseStruct, nullptr);
	// The test world has no experience levels, which units ask for as they fly; only the orders matter here.
	EXPECT_FALSE(log.contains("[orderDroidObj:")) << firstAssert(log);
}

// An attack run ends 1000 units beyond the target on the line from the VTOL through it; a VTOL right on the target
// ends its run there, and a run that would leave the map is not flown.
TEST_F(VtolWorld, AttackRunsEndBeyondTheTarget)
{
	struct Case
	{
		Vector2i from;
		Vector2i target;
		bool flies;
		Vector2i end;
	};
	const Case cases[] = {
	    {{2000, 2000}, {2000, 2000}, true, {2000, 2000}},
	    {{1999, 2000}, {2000, 2000}, true, {3000, 2000}},
	    {{2000, 1000}, {2000, 2000}, true, {2000, 3000}},
	    {{2000, 1000}, {2000, 3500}, false, {}},
	};
	for (const Case &c : cases)
	{
		DROID *vtol = vtolAt(1, 1, 0);
		DROID *target = unitAt(1, 1, 1, false);
		vtol->pos = {c.from.x, c.from.y, 0};
		target->pos = {c.target.x, c.target.y, 0};
		vtol->sMove.Status = MOVEINACTIVE;
		setDroidActionTarget(vtol, target, 0);
		actionAddVtolAttackRun(vtol);
		if (c.flies)
		{
			EXPECT_EQ(vtol->sMove.moveDestination, c.end) << c.from.x << "," << c.from.y;
		}
		else
		{
			EXPECT_EQ(vtol->sMove.Status, MOVEINACTIVE);
		}
		killDroid(vtol);
		killDroid(target);
	}
}

// A patrolling VTOL looks for targets only within 1024 units of its patrol line.
TEST_F(VtolWorld, APatrollingVtolEngagesOnlyNearItsLine)
{
	struct Case
	{
		int32_t offLine;
		bool engages;
	};
	for (const Case c : {Case{1500, false}, Case{900, true}})
	{
		DROID *vtol = vtolAt(1, 1, 0);
		vtol->pos = {2000, 200 + c.offLine, 0};
		DROID *enemy = unitAt(1, 1, 1, false);
		enemy->pos = {vtol->pos.x + 200, vtol->pos.y, 0};
		std::fill(std::begin(enemy->visible), std::end(enemy->visible), UINT8_MAX);
		vtol->order.type = DORDER_PATROL;
		vtol->order.pos = {200, 200};
		vtol->order.pos2 = {3800, 200};
		actionDroid(vtol, DACTION_MOVE, 3800, 200);
		gridReset();
		orderUpdateDroid(vtol);
		EXPECT_EQ(vtol->action == DACTION_ATTACK || vtol->action == DACTION_MOVETOATTACK, c.engages) << c.offLine;
		killDroid(vtol);
		killDroid(enemy);
	}
}

// A patrolling VTOL that is not full at the end of a leg goes to rearm instead of turning round.
TEST_F(VtolWorld, APatrollingVtolThatIsNotFullRearmsAtTheEndOfALeg)
{
	place(0, 4, 4, 0);
	DROID *vtol = vtolAt(world_coord(20) + 64, world_coord(10) + 64, 0);
	vtol->order.type = DORDER_PATROL;
	vtol->order.pos = {vtol->pos.x, vtol->pos.y};
	vtol->order.pos2 = {world_coord(10), world_coord(10)};
	vtol->asWeaps[0].usedAmmo = 1;
	ASSERT_FALSE(vtolFull(vtol));
	orderUpdateDroid(vtol);
	EXPECT_EQ(vtol->action, DACTION_MOVETOREARM);
	EXPECT_EQ(vtol->order.type, DORDER_PATROL);
}
} // namespace
