// Transporters carrying units between the map and the off-world list, and units boarding them.
#include "battleworld.h"

#include <algorithm>
#include <vector>

#include "droid/action.h"
#include "droid/droidsteps.h"
#include "mission/missionlists.h"
#include "mission/offworld.h"
#include "mission/transporter.h"
#include "objects/group.h"
#include "structure/transporter.h"

namespace
{
bool inList(const ObjectList<DROID> &list, const DROID *psDroid)
{
	return std::find(list.begin(), list.end(), psDroid) != list.end();
}

class TransportRun : public Battle
{
protected:
	void SetUp() override
	{
		Battle::SetUp();
		mission.type = LDS_MKEEP;
		mission.ETA = 20000;
		mission.time = -1;
		mission.startTime = 0;
		setPlayerNoGoArea(14, 14, 18, 18, 0); // landing zone centre: tile (16, 16)
		missionSetTransporterEntry(0, 2, 2);
		missionSetTransporterExit(0, 29, 3);
	}
	void TearDown() override
	{
		for (auto &list : mission.apsDroidLists)
		{
			list.clear();
		}
		mission = MISSION_LISTS();
		setDroidsToSafetyFlag(false);
		setReinforceStartTime(0);
		resetLandingZones();
		transporterReset();
		Battle::TearDown();
	}

	DROID *transporter() { return build(R"({"body": "Light", "propulsion": "Rotor", "type": "SUPERTRANSPORTER"})", 0); }

	// A unit of the home base, waiting in the off-world list.
	DROID *waitingUnit()
	{
		DROID *d = unitAt(5, 5, 0, false);
		droidRemove(d, apsDroidLists);
		addDroid(d, mission.apsDroidLists);
		d->pos.x = d->pos.y = OFF_MAP_POS;
		return d;
	}

	static void toOffWorldList(DROID *d)
	{
		ASSERT_TRUE(droidRemove(d, apsDroidLists));
		addDroid(d, mission.apsDroidLists);
	}

	// A game tick: the units in the off-world list, then those on the map.
	static void step()
	{
		for (auto &list : mission.apsDroidLists)
		{
			const std::vector<DROID *> units(list.begin(), list.end());
			for (DROID *d : units)
			{
				missionDroidUpdate(d);
			}
		}
		tick();
	}

	template <typename Done> static bool runUntil(Done done, int maxTicks)
	{
		for (int i = 0; i < maxTicks; ++i)
		{
			if (done())
			{
				return true;
			}
			step();
		}
		return done();
	}
};

TEST_F(TransportRun, CarriesUnitsToTheMapAndBackToTheOffWorldList)
{
	DROID *t = transporter();
	toOffWorldList(t);
	setCurrentTransporter(t, true);
	std::vector<DROID *> cargo;
	for (int i = 0; i < 3; ++i)
	{
		cargo.push_back(waitingUnit());
		transporterAddDroid(t, cargo.back());
	}
	ASSERT_EQ(t->psGroup->getNumMembers(), 4u);
	EXPECT_TRUE(mission.apsDroidLists[0].size() == 1 && inList(mission.apsDroidLists[0], t)) << "cargo is aboard";

	// Leg one: the transporter flies in from the entry point, lands in the zone and leaves its cargo there.
	missionFlyTransportersIn(0, false);
	ASSERT_TRUE(inList(apsDroidLists[0], t));
	EXPECT_EQ(t->pos.x, 2 * 128);
	EXPECT_EQ(t->order.type, DORDER_TRANSPORTIN);
	ASSERT_TRUE(runUntil([&] { return inList(mission.apsDroidLists[0], t); }, 3000))
	    << "lands, unloads, flies to the exit and leaves";
	for (DROID *u : cargo)
	{
		EXPECT_TRUE(inList(apsDroidLists[0], u));
		EXPECT_EQ(u->died, 0u);
		EXPECT_EQ(u->psGroup, nullptr);
		EXPECT_TRUE(u->order.type == DORDER_NONE || u->order.type == DORDER_GUARD) << "idle";
		EXPECT_LE(std::abs(map_coord(u->pos.x) - 16), 3) << "in the landing zone";
		EXPECT_LE(std::abs(map_coord(u->pos.y) - 16), 3);
	}
	EXPECT_EQ(t->psGroup->getNumMembers(), 1u);
	EXPECT_EQ(t->order.type, DORDER_NONE);
	step();
	EXPECT_EQ(t->pos.x, OFF_MAP_POS) << "parked off the map";

	// Leg two: units are being moved to safety; the transporter comes back once the interval has passed.
	setDroidsToSafetyFlag(true);
	setCurrentTransporter(t, true);
	gameTime = (gameTime / 100 + 1) * 100;
	ASSERT_TRUE(launchTransporter(t));
	EXPECT_EQ(t->action, DACTION_TRANSPORTWAITTOFLYIN);
	const uint32_t launched = gameTime;
	ASSERT_TRUE(runUntil([&] { return inList(apsDroidLists[0], t); }, 400));
	EXPECT_GE(gameTime - launched, uint32_t(mission.ETA)) << "not before the reinforcement interval";
	ASSERT_TRUE(runUntil([&] { return t->order.type == DORDER_NONE; }, 3000)) << "lands";
	EXPECT_EQ(t->psGroup->getNumMembers(), 1u) << "landing with units left on the map unloads nothing";
	EXPECT_TRUE(inList(apsDroidLists[0], t));

	setCurrentTransporter(t, false); // the player picks the landed transporter
	for (DROID *u : cargo)
	{
		orderDroidObj(u, DORDER_EMBARK, t, ModeImmediate);
	}
	ASSERT_TRUE(runUntil([&] { return t->psGroup->getNumMembers() == 4; }, 2000)) << "all three board";
	for (DROID *u : cargo)
	{
		EXPECT_FALSE(inList(apsDroidLists[0], u));
		EXPECT_EQ(u->psGroup, t->psGroup);
	}
	ASSERT_TRUE(launchTransporter(t));
	// The queued order to the exit comes back as a game message; applied here as its handler does.
	orderDroidLoc(t, DORDER_TRANSPORTOUT, 29 * 128, 3 * 128, ModeImmediate);
	ASSERT_TRUE(runUntil([&] { return inList(mission.apsDroidLists[0], t); }, 3000)) << "flies out";
	for (DROID *u : cargo)
	{
		EXPECT_TRUE(inList(mission.apsDroidLists[0], u)) << "back in the off-world list";
		EXPECT_EQ(u->psGroup, nullptr);
		EXPECT_EQ(u->pos.x, OFF_MAP_POS);
		EXPECT_FALSE(inList(apsDroidLists[0], u));
	}
	EXPECT_EQ(t->order.type, DORDER_TRANSPORTIN) << "waits to come for more";
	EXPECT_EQ(t->action, DACTION_TRANSPORTWAITTOFLYIN);
	EXPECT_FALSE(missionDroidsRemaining(0));
}
} // namespace
