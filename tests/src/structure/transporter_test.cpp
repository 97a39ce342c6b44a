// Transporter places, loading and unloading.
#include "structureworld.h"

#include "lib/gamelib/gtime.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/limbo.h"
#include "src/objects/missionlists.h"
#include "src/objects/group.h"
#include "src/objects/offworld.h"
#include "src/objects/viewnotify.h"
#include "src/structure/transporter.h"
#include "tests/src/data/datatest.h"

namespace
{
// Loads units into a transporter, lets them out again and checks where they end up, along with the
// landing zones, the exit and the units held in limbo. A unit aboard belongs to the transporter's
// group and is absent from its player's map list, so the tests read both to tell where it is.
// Places and unloading depend on bMultiPlayer, which tests switch on for a stretch and off again.
// Some tests also replace the view notifications with lambdas that collect what the game reports,
// and put the saved ones back before the collecting vector goes.
class Transporter : public StructureWorld
{
protected:
	DROID *makeTransporter()
	{
		DROID *t = makeDroid(0, DROID_TRANSPORTER);
		t->pos = {16 * 128, 16 * 128, 0};
		// The group is what holds the cargo, so a transporter needs one before anything can be
		// loaded.
		grpCreate()->add(t);
		return t;
	}
	void TearDown() override
	{
		// The transporter state and landing zones are global and are cleared while the base class
		// still has its objects and map.
		transporterReset();
		resetLandingZones();
		StructureWorld::TearDown();
	}
};

TEST_F(Transporter, TenUnitsFillItAndUnloadedUnitsComeOutSelected)
{
	DROID *t = makeTransporter();
	EXPECT_TRUE(transporterIsEmpty(t));
	EXPECT_EQ(calcRemainingCapacity(t), 10);
	DROID *units[11];
	for (DROID *&u : units)
	{
		u = makeDroid(0);
		u->pos = {10 * 128, 10 * 128, 0};
	}
	// Outside multiplayer a unit takes one place whatever its body, so ten fill the transporter
	// and the eleventh stays on the map.
	for (int i = 0; i < 10; ++i)
	{
		transporterAddDroid(t, units[i]);
	}
	EXPECT_EQ(calcRemainingCapacity(t), 0);
	EXPECT_FALSE(transporterIsEmpty(t));
	EXPECT_EQ(apsDroidLists[0].size(), 2u) << "the transporter and the one left behind";
	// The local player is told, at most every 20 seconds of game time.
	const ViewNotifications saved = viewNotifications();
	std::vector<std::string> lines;
	viewNotifications().consoleLine = [&](const std::string &text, int, int) { lines.push_back(text); };
	selectedPlayer = 0;
	const uint32_t before = gameTime;
	// A time far beyond any earlier message, so the first refusal is told. It is also above
	// 2147483647, where a signed comparison of times would go wrong. The second refusal comes 19
	// seconds later, inside the 20, and adds no line.
	gameTime = 3000000000u;
	transporterAddDroid(t, units[10]);
	gameTime += 19000;
	transporterAddDroid(t, units[10]);
	gameTime = before;
	viewNotifications() = saved;
	EXPECT_EQ(units[10]->psGroup, nullptr) << "no room";
	EXPECT_EQ(lines, std::vector<std::string>{"There is not enough room in the Transport!"});

	// In multiplayer the unit comes out near the transporter; in single player it would go to
	// landing zone 0, as the next test shows.
	bMultiPlayer = true;
	transporterRemoveDroid(t, units[3], ModeImmediate);
	// Switched back before the capacity is read, since in multiplayer the places would be counted
	// by body size.
	bMultiPlayer = false;
	EXPECT_EQ(calcRemainingCapacity(t), 1);
	EXPECT_TRUE(units[3]->selected);
	// The transporter, the unit that found no room and the one just let out.
	EXPECT_EQ(apsDroidLists[0].size(), 3u);
	EXPECT_LE(std::abs(units[3]->pos.x - t->pos.x), 20 * 128);
}

TEST_F(Transporter, SinglePlayerUnloadsAtLandingZoneZeroAndFliesOutThroughTheExit)
{
	DROID *t = makeTransporter();
	DROID *u = makeDroid(0);
	transporterAddDroid(t, u);
	setPlayerNoGoArea(4, 4, 8, 8, 0); // centre tile (6, 6)
	transporterRemoveDroid(t, u, ModeImmediate);
	EXPECT_LE(std::abs(map_coord(u->pos.x) - 6), 2);
	EXPECT_LE(std::abs(map_coord(u->pos.y) - 6), 2);
	EXPECT_TRUE(u->selected);

	// The exit is given in tiles and read back in world units, at the tile's corner: 20 becomes
	// 2560 and 3 becomes 384.
	missionSetTransporterExit(0, 20, 3);
	int32_t x = 0, y = 0;
	missionGetTransporterExit(0, &x, &y);
	EXPECT_EQ(x, 20 * 128);
	EXPECT_EQ(y, 3 * 128);
	{
		datatest::LogCapture log;
		missionSetTransporterExit(0, scrollMaxX, 3); // not strictly inside: pulled in beside the lower limit
		EXPECT_TRUE(log.contains(LOG_SAVE, "outside scroll limits"));
	}
	missionGetTransporterExit(0, &x, &y);
	EXPECT_EQ(x, (scrollMinX + 1) * 128);
	ASSERT_TRUE(launchTransporter(t));
	EXPECT_EQ(transporterGetLaunchTime(), gameTime);
	// The order may have been taken up at once or still wait at the end of the queue, and either
	// will do.
	const bool ordered = t->order.type == DORDER_TRANSPORTOUT ||
	                     (!t->asOrderList.empty() && t->asOrderList.back().type == DORDER_TRANSPORTOUT);
	EXPECT_TRUE(ordered) << "the transporter is sent to the exit";
}

TEST_F(Transporter, ThePlayersLandingZoneGetsNineBlinkingLightsAndOtherZonesNone)
{
	struct Light
	{
		int x, y, phase;
		bool operator==(const Light &) const = default;
	};
	std::vector<Light> lights;
	const ViewNotifications saved = viewNotifications();
	viewNotifications().effect = [&](const SimEffect &e)
	{
		EXPECT_EQ(e.group, EFFECT_EXPLOSION);
		EXPECT_EQ(e.type, EXPLOSION_BOUNDARY_MARKER);
		EXPECT_NE(e.lit, 0);
		EXPECT_EQ(e.position.y, map_Height(e.position.x, e.position.z) + 16);
		// An effect without a specific value is recorded as phase -1, which matches none of the
		// expected lights.
		lights.push_back({e.position.x, e.position.z, e.specific.value_or(-1)});
	};
	// The zone of player 3 covers the same tiles as the lit one below, so its owner is all that
	// keeps it dark.
	setPlayerNoGoArea(8, 8, 4, 4, 3);
	setPlayerNoGoArea(0, 4, 8, 8, 0); // a zone on the map's edge is not lit
	EXPECT_TRUE(lights.empty());
	setPlayerNoGoArea(8, 8, 4, 4, 0); // centre tile (6, 6): 768 world units
	viewNotifications() = saved;
	const int c = 6 * 128;
	// The pattern is centred on the middle of tile (6, 6), at 768 + 64 = 832. That light has phase
	// 0, four lie 64 units off it diagonally with phase 1 and four 128 units off with phase 2. The
	// vectors are compared whole, so the order in which the lights are added counts as well.
	const std::vector<Light> expected{{c + 64, c + 64, 0},   {c + 192, c + 192, 2}, {c + 192, c - 64, 2},
	                                  {c - 64, c + 192, 2},  {c - 64, c - 64, 2},   {c + 128, c + 128, 1},
	                                  {c + 128, c, 1},       {c, c + 128, 1},       {c, c, 1}};
	EXPECT_EQ(lights, expected);
}

TEST_F(Transporter, MultiplayerPlacesFollowBodySize)
{
	bMultiPlayer = true;
	DROID *t = makeTransporter();
	DROID *medium = makeDroid(0);
	medium->asBits[COMP_BODY] = uint8_t(getCompFromID(COMP_BODY, "Medium"));
	EXPECT_EQ(transporterSpaceRequired(medium), 2);
	// Five medium bodies at two places use up all ten.
	for (int i = 0; i < 5; ++i)
	{
		DROID *u = makeDroid(0);
		u->asBits[COMP_BODY] = medium->asBits[COMP_BODY];
		transporterAddDroid(t, u);
	}
	EXPECT_EQ(calcRemainingCapacity(t), 0);
	EXPECT_FALSE(checkTransporterSpace(t, medium, false));
	bMultiPlayer = false;
}

TEST_F(Transporter, AUnitEmbarkingOnTheMapLeavesTheMapListWhileThePanelsShowAnOffWorldTransporter)
{
	DROID *t = makeTransporter();
	DROID *u = makeDroid(0);
	// The flag describes the panels and not this transporter, which stands on the map; loading
	// must not choose the unit's list by it.
	setCurrentTransporter(t, true); // the panels were last opened for reinforcements
	transporterAddDroid(t, u);
	EXPECT_EQ(u->psGroup, t->psGroup);
	EXPECT_EQ(std::count(apsDroidLists[0].begin(), apsDroidLists[0].end(), u), 0) << "not aboard and on the map";
}
} // namespace

// Units kept in limbo come back around the limbo zone standing on the ground as it lies there, tilted with a slope;
// one kept in the local player's limbo list under another player's number cannot be taken out of it and stays.
TEST_F(Transporter, LimboUnitsStandTiltedOnTheSlopeAroundTheLimboZoneAndAStrayOneStaysInLimbo)
{
	for (int32_t y = 0; y < 32; ++y)
	{
		for (int32_t x = 0; x < 32; ++x)
		{
			// Neighbouring columns differ by 16 and the height does not change along y, so a unit
			// facing along y leans sideways without tipping forward: roll but no pitch.
			mapTile(x, y)->height = x * 16; // rising eastwards
		}
	}
	selectedPlayer = 0;
	DROID *kept = makeDroid(0, DROID_WEAPON, false);
	DROID *stray = makeDroid(1, DROID_WEAPON, false);
	// 1 marks a unit as taken off its list, not as destroyed; coming back to the map sets it to 0
	// again.
	kept->died = stray->died = 1;
	apsLimboDroids[0].push_back(kept);
	// The stray belongs to player 1 but sits in player 0's list, where a removal that goes by the
	// unit's own player does not find it.
	apsLimboDroids[0].push_back(stray);
	setPlayerNoGoArea(10, 10, 14, 14, LIMBO_LANDING); // centre tile (12, 12)
	datatest::LogCapture log;
	placeLimboDroids();

	ASSERT_EQ(apsDroidLists[0].size(), 1u);
	EXPECT_EQ(apsDroidLists[0].front(), kept);
	EXPECT_EQ(kept->died, 0u);
	EXPECT_LE(std::abs(map_coord(kept->pos.x) - 12), 2);
	EXPECT_LE(std::abs(map_coord(kept->pos.y) - 12), 2);
	EXPECT_EQ(kept->pos.z, map_Height(kept->pos.x, kept->pos.y));
	EXPECT_NE(kept->rot.roll, 0) << "it leans with the slope it stands on";
	EXPECT_EQ(kept->rot.pitch, 0) << "it faces along the level line";

	EXPECT_TRUE(log.contains("Unable to remove unit from Limbo list"));
	EXPECT_TRUE(apsDroidLists[1].empty());
	ASSERT_EQ(apsLimboDroids[0].size(), 1u);
	EXPECT_EQ(apsLimboDroids[0].front(), stray);
}
