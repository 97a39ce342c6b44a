// Rearm pads: which VTOL is called in, how fast it is refilled and repaired, and which pad a VTOL is sent to.
#include <gtest/gtest.h>

#include "structureworld.h"

#include "src/objects/multiplaydefs.h"
#include "src/objects/experience.h"
#include "src/structure/rearmpad.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structureupdate.h"

namespace
{
class RearmPad : public StructureWorld
{
protected:
	void SetUp() override
	{
		StructureWorld::SetUp();
		for (WEAPON_STATS &w : asWeaponStats)
		{
			for (WeaponUpgrade &up : w.upgrade)
			{
				up.numRounds = 1;
			}
		}
	}

	DROID *vtol(int32_t tx, int32_t ty, unsigned player = 0)
	{
		DROID *d = designedUnit(R"({"type": "WEAPON", "body": "Light", "propulsion": "Rotor", "weapons": ["Bomb"]})",
		                        tx * 128 + 64, ty * 128 + 64, player);
		EXPECT_TRUE(d->isVtol());
		return d;
	}

	// An empty VTOL that began waiting for a pad at the given time.
	DROID *waiting(int32_t tx, int32_t ty, uint32_t since, unsigned player = 0)
	{
		DROID *d = vtol(tx, ty, player);
		d->asWeaps[0].usedAmmo = getNumAttackRuns(d, 0);
		d->asWeaps[0].ammo = 0;
		d->action = DACTION_WAITFORREARM;
		d->actionStarted = since;
		return d;
	}

	// A VTOL that was called to the pad and has landed on it.
	static void serve(STRUCTURE *pad, DROID *d)
	{
		pad->pFunctionality->rearmPad.psObj = d;
		d->pos.x = pad->pos.x;
		d->pos.y = pad->pos.y;
		d->action = DACTION_WAITDURINGREARM;
		d->sMove.Status = MOVEINACTIVE;
	}

	STRUCTURE *pad(int32_t tx, int32_t ty, uint32_t rearmPoints, uint32_t repairPoints)
	{
		for (auto &up : stats(PAD)->upgrade)
		{
			up.rearm = rearmPoints;
			up.repair = repairPoints;
		}
		return place(PAD, tx, ty);
	}

	static BASE_OBJECT *served(const STRUCTURE *s) { return s->pFunctionality->rearmPad.psObj; }
};

// A called VTOL's action starts anew, so its start time becomes the time of the call.
TEST_F(RearmPad, TheVtolThatWaitedLongestIsCalledAndAlliesOnlyWhenNoOwnWaits)
{
	gameTime = 5000;
	ASSERT_NE(pad(5, 5, 100, 0), nullptr);
	alliances[2][0] = alliances[0][2] = ALLIANCE_FORMED;
	alliances[1][0] = alliances[0][1] = ALLIANCE_FORMED;
	DROID *ally2 = waiting(20, 20, 10, 2);
	DROID *ally1 = waiting(21, 20, 20, 1);
	DROID *later = waiting(10, 10, 300);
	DROID *earlier = waiting(12, 10, 100);

	updateAllStructures();
	EXPECT_EQ(earlier->actionStarted, gameTime);
	EXPECT_EQ(later->actionStarted, 300u);
	EXPECT_EQ(ally1->actionStarted, 20u);
	tick();

	earlier->action = DACTION_NONE; // both went elsewhere
	later->action = DACTION_NONE;
	for (int t = 0; t < 2; ++t)
	{
		tick();
		updateAllStructures();
	}
	EXPECT_EQ(ally1->actionStarted, gameTime) << "the lowest-numbered ally comes first, whoever waited longer";
	EXPECT_EQ(ally2->actionStarted, 10u);
	EXPECT_EQ(later->actionStarted, 300u);
}

TEST_F(RearmPad, RefillingIsPacedByWeightAndServesOneSlotPerTick)
{
	STRUCTURE *p = pad(5, 5, 0, 0);
	DROID *d = waiting(8, 8, 0);
	// Two slots of the same weapon, both spent.
	d->numWeaps = 2;
	d->asWeaps[1] = d->asWeaps[0];
	const uint32_t runs = getNumAttackRuns(d, 0);
	ASSERT_GE(runs, 2u);
	serve(p, d);
	// One attack run's worth of points every 100 ms tick.
	for (auto &up : stats(PAD)->upgrade)
	{
		up.rearm = d->weight * 1000 / runs / deltaGameTime + 1;
	}

	updateAllStructures(); // starts the clock
	tick();
	updateAllStructures();
	EXPECT_EQ(d->asWeaps[0].usedAmmo + d->asWeaps[1].usedAmmo, 2 * runs - 1) << "one slot per tick";
	EXPECT_EQ(d->asWeaps[0].usedAmmo, runs - 1);
	EXPECT_EQ(d->asWeaps[0].ammo, 1u);

	for (int t = 0; t < 10 && served(p) != nullptr; ++t)
	{
		tick();
		updateAllStructures();
	}
	EXPECT_EQ(served(p), nullptr);
	EXPECT_EQ(d->asWeaps[0].usedAmmo, 0u);
	EXPECT_EQ(d->asWeaps[1].usedAmmo, 0u);
	EXPECT_EQ(d->action, DACTION_NONE) << "released when happy";
}

TEST_F(RearmPad, AFastPadFillsEverySlotAtOnceAndRepairStopsAtFullBody)
{
	STRUCTURE *p = pad(5, 5, 1000000, 15); // 15 body points per second: 1 or 2 per 100 ms tick
	DROID *d = waiting(8, 8, 0);
	d->numWeaps = 2;
	d->asWeaps[1] = d->asWeaps[0];
	d->body = d->originalBody - 4;
	serve(p, d);
	updateAllStructures(); // starts the clock; nothing to add yet
	tick();
	updateAllStructures();
	EXPECT_EQ(d->asWeaps[0].usedAmmo, 0u);
	EXPECT_EQ(d->asWeaps[1].usedAmmo, 0u);
	EXPECT_EQ(served(p), d) << "still damaged";
	for (int t = 0; t < 10 && served(p) != nullptr; ++t)
	{
		tick();
		updateAllStructures();
		EXPECT_LE(d->body, d->originalBody);
	}
	EXPECT_EQ(d->body, d->originalBody);
	EXPECT_EQ(served(p), nullptr);
}

TEST_F(RearmPad, ADeadOrDivertedVtolIsDropped)
{
	STRUCTURE *p = pad(5, 5, 1, 0);
	DROID *d = waiting(8, 8, 0);
	serve(p, d);
	updateAllStructures();
	ASSERT_EQ(served(p), d);
	d->action = DACTION_MOVE;
	tick();
	updateAllStructures();
	EXPECT_EQ(served(p), nullptr);
}

TEST_F(RearmPad, NearestPadSearch)
{
	STRUCTURE *nearPad = pad(6, 5, 100, 0);
	STRUCTURE *farPad = pad(20, 5, 100, 0);
	DROID *d = vtol(5, 5);
	EXPECT_EQ(findNearestReArmPad(d, nullptr, false), nearPad);
	EXPECT_EQ(findNearestReArmPad(d, farPad, false), farPad) << "a free target pad is kept however far";

	DROID *other = vtol(6, 5); // stands on the near pad
	EXPECT_TRUE(rearmPadHasOtherVtol(nearPad, d));
	EXPECT_FALSE(rearmPadHasOtherVtol(nearPad, other));
	EXPECT_EQ(findNearestReArmPad(d, nullptr, true), farPad) << "clear asks for a pad nobody stands on";
	EXPECT_EQ(findNearestReArmPad(d, nullptr, false), nearPad);
	EXPECT_EQ(findNearestReArmPad(d, nearPad, true), farPad) << "an occupied target falls back to the search";

	destroyStruct(farPad, gameTime);
	EXPECT_EQ(findNearestReArmPad(d, farPad, false), nearPad) << "a destroyed target is no target";
}
} // namespace
