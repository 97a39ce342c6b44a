// Transporters carrying units between the map and the off-world list, and units boarding them.
#include "battleworld.h"
#include "objects/viewnotify.h"

#include <algorithm>
#include <vector>

#include "droid/action.h"
#include "droid/droidsteps.h"
#include "hci/interfacescreen.h"
#include "lib/widget/screen.h"
#include "objects/missionlists.h"
#include "objects/offworld.h"
#include "mission/mission.h"
#include "mission/transporter.h"
#include "src/hci/transportertimer.h"
#include "objects/group.h"
#include "structure/transporter.h"
#include "hci/transporterforms.h"
#include "tests/framework/log_capture.h"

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

	// A unit of the home base, waiting in the off-world list; like every unit, it looks around it.
	DROID *waitingUnit()
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "sensor": "Mast"})", 0);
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

// Back at the home base every unit stops, except a construction unit at a building it was ordered to build, which
// carries on from now; one that was only guarding something stops like the rest.
TEST_F(TransportRun, ReturnedTrucksKeepOnlyTheirBuildOrders)
{
	DROID *site = unitAt(20, 20, 0, false); // stands for the building: only the order's target matters here
	const char *truck = R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})";
	DROID *building = build(truck, 0), *guarding = build(truck, 0), *tank = unitAt(14, 10, 0, true);
	for (DROID *d : {building, guarding, tank})
	{
		d->order.psObj = site;
		d->actionStarted = 0;
	}
	building->order.type = DORDER_BUILD;
	guarding->order.type = DORDER_GUARD;
	tank->order.type = DORDER_GUARD;
	gameTime = 54321;
	missionResetDroids();
	EXPECT_EQ(building->order.type, DORDER_BUILD);
	EXPECT_EQ(building->actionStarted, 54321u);
	EXPECT_NE(guarding->order.type, DORDER_GUARD);
	EXPECT_EQ(guarding->order.psObj, nullptr);
	EXPECT_NE(tank->order.type, DORDER_GUARD);

	// A mission type the flow has no way on from is said as fatal.
	LogCapture log;
	mission.type = LEVEL_TYPE(99);
	endMission();
	const auto line = std::find_if(log.lines.begin(), log.lines.end(), [](const CapturedLine &l)
	                               { return l.text.find("Unknown Mission Type") != std::string::npos; });
	ASSERT_NE(line, log.lines.end());
	EXPECT_EQ(line->part, LOG_FATAL);
	EXPECT_EQ(mission.type, LDS_NONE);
}

TEST_F(TransportRun, CarriesUnitsToTheMapAndBackToTheOffWorldList)
{
	const ViewNotifications subscribed = viewNotifications();
	std::vector<const DROID *> arrived; // the tracking camera lets go of each landed transporter
	viewNotifications().transporterArrived = [&](const DROID *psTransporter) { arrived.push_back(psTransporter); };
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
		EXPECT_FALSE(u->watchedTiles.empty()) << "sees from where it was set down before it moves";
	}
	EXPECT_EQ(t->psGroup->getNumMembers(), 1u);
	EXPECT_EQ(t->order.type, DORDER_NONE);
	EXPECT_EQ(arrived, std::vector<const DROID *>{t});
	viewNotifications() = subscribed;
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

TEST_F(TransportRun, TheTickSendsTheWaitingTransporterTenSecondsBeforeTheEndAndTheTimerCountsDown)
{
	psWScreen = W_SCREEN::make();
	DROID *t = transporter();
	toOffWorldList(t);
	setCurrentTransporter(t, true);
	transporterAddDroid(t, waitingUnit());
	gameTime = 1000;
	ASSERT_TRUE(launchTransporter(t)); // interval 20 s from now
	intAddTransporterTimer();
	WIDGET *label = widgGetFromID(psWScreen, IDTRANS_TIMERLABEL);
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->userData, t);
	// The pointer over the load count finds the clickable form under it (here a form wide enough to hold the count;
	// this test loads no picture to size it by).
	widgGetFromID(psWScreen, IDTRANS_TIMERFORM)->setGeometry(6, 22, 100, 20);
	WIDGET *load = widgGetFromID(psWScreen, IDTRANS_CAPACITY);
	ASSERT_NE(load, nullptr);
	W_CONTEXT over;
	over.mx = load->absolutePosX() + 4;
	over.my = load->absolutePosY() + 4;
	const auto target = psWScreen->psForm->findMouseTargetRecursive(&over, WKEY_PRIMARY, false);
	ASSERT_NE(target, nullptr);
	EXPECT_EQ(target->id, IDTRANS_TIMERFORM);

	struct Case
	{
		uint32_t time;
		int32_t eta;
		const char *shown;
		bool flown;
	};
	const Case cases[] = {
	    {6000, 20000, "00:15", false},
	    {11000, LZ_COMPROMISED_TIME, "--:--", false},
	    {11000, 20000, "00:10", false},
	    {11001, 20000, "00:09", true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.shown);
		gameTime = c.time;
		mission.ETA = c.eta;
		missionSendWaitingTransporter(); // the tick sends it, the label shows the time
		displayTransporterTimerLabel(label, 0, 0);
		EXPECT_EQ(label->getString(), c.shown);
		EXPECT_TRUE(label->visible());
		EXPECT_EQ(inList(apsDroidLists[0], t), c.flown);
	}
	EXPECT_EQ(t->order.type, DORDER_TRANSPORTIN);

	label->userData = nullptr;
	mission.ETA = 90 * 60 * 1000;
	displayTransporterTimerLabel(label, 0, 0);
	EXPECT_EQ(label->getString(), "30:00") << "no hours on this label";
	missionMoveTransporterOffWorld(t);
	EXPECT_EQ(label->userData, t) << "back off world, the timer follows it again";
	intRemoveTransporterTimer();
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_TIMERFORM), nullptr);
	psWScreen.reset();
}

TEST_F(TransportRun, AWaitingTransporterStaysOffTheMapInTheLastMinuteOfTheMission)
{
	DROID *t = transporter();
	toOffWorldList(t);
	setDroidsToSafetyFlag(true);
	setCurrentTransporter(t, true);
	mission.ETA = 1000;
	mission.time = 100000;
	gameTime = 0;
	ASSERT_TRUE(launchTransporter(t));
	gameTime = 40100; // interval long over, 59.9 s left
	step();
	EXPECT_TRUE(inList(mission.apsDroidLists[0], t));
	gameTime = 39900;
	step();
	EXPECT_TRUE(inList(apsDroidLists[0], t)) << "60.1 s left: it comes";
	EXPECT_EQ(t->order.type, DORDER_TRANSPORTIN);
}

TEST_F(TransportRun, OnlyCyborgsBoardACyborgTransporterAndARegularOneNeverLeavesTheMap)
{
	DROID *t = build(R"({"body": "Light", "propulsion": "Rotor", "type": "TRANSPORTER"})", 0);
	t->pos = {10 * 128, 10 * 128, 0};
	DROID *tank = unitAt(10, 10, 0, false);
	tank->pos = t->pos;
	const ViewNotifications subscribed = viewNotifications();
	std::vector<std::pair<int, int>> lines; // justification, player
	viewNotifications().consoleLine = [&](const std::string &, int justification, int player)
	{ lines.emplace_back(justification, player); };
	selectedPlayer = 0;
	orderDroidObj(tank, DORDER_EMBARK, t, ModeImmediate);
	step();
	viewNotifications() = subscribed;
	EXPECT_NE(tank->order.type, DORDER_EMBARK);
	EXPECT_EQ(tank->psGroup, nullptr) << "refused";
	EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{{0, 0}})) << "told to the player, left-justified";

	DROID *cyborg = build(R"({"body": "Light", "propulsion": "Wheels", "type": "CYBORG"})", 0);
	cyborg->pos = {t->pos.x + 127, t->pos.y - 127, 0};
	orderDroidObj(cyborg, DORDER_EMBARK, t, ModeImmediate);
	step();
	EXPECT_EQ(cyborg->psGroup, t->psGroup) << "127 on both axes is close enough";

	LogCapture log;
	debugPartEnabled[LOG_SAVE] = true;
	missionMoveTransporterOffWorld(t);
	EXPECT_TRUE(log.contains("droid type not transporter!"));
	EXPECT_TRUE(inList(apsDroidLists[0], t));
}

// Flying in with tracking, the player's other units are deselected and the tracking camera is asked to follow the
// transporter; without tracking, both are left alone. Only a transporter with cargo flies in.
TEST_F(TransportRun, TrackingAFlightSelectsTheTransporterForTheCamera)
{
	const ViewNotifications subscribed = viewNotifications();
	std::vector<const DROID *> followed;
	viewNotifications().transporterFlyingIn = [&](const DROID *psTransporter) { followed.push_back(psTransporter); };
	selectedPlayer = 0;
	for (const bool track : {false, true})
	{
		DROID *other = build(R"({"body": "Light", "propulsion": "Wheels"})", 0);
		other->selected = true;
		DROID *empty = transporter();
		toOffWorldList(empty);
		DROID *t = transporter();
		toOffWorldList(t);
		transporterAddDroid(t, waitingUnit());
		missionFlyTransportersIn(0, track);
		ASSERT_TRUE(inList(apsDroidLists[0], t)) << "track " << track;
		EXPECT_TRUE(inList(mission.apsDroidLists[0], empty)) << "a transporter without cargo stays";
		EXPECT_EQ(other->selected, !track) << "tracking deselects the player's other units";
		EXPECT_EQ(followed, track ? std::vector<const DROID *>{t} : std::vector<const DROID *>{});
		followed.clear();
	}
	viewNotifications() = subscribed;
}
} // namespace
