// Work units do in the field: sensors close in on what they watch, units without a headquarters return to the
// landing zone or their start position, and oil drums and artefacts are picked up on the way.
#include "battleworld.h"

#include "droid/action.h"
#include "droid/order.h"
#include "lib/netplay/netplayer.h"
#include "src/hci/interfaceflags.h"
#include "src/objects/offworld.h"
#include "src/multiplay/artefacts.h"
#include "src/multiplay/multiplay.h"
#include "src/script/startpositions.h"
#include "src/mission/campaigninfo.h"
#include "stats/power.h"
#include "stats/research.h"

namespace
{
class FieldWork : public Battle
{
protected:
	void SetUp() override
	{
		Battle::SetUp();
		armGun(10, 0, 0);
		for (auto &sensor : asSensorStats)
		{
			for (auto &up : sensor.upgrade)
			{
				up.range = 640; // five tiles: room to lose a target on this small map
			}
		}
		scrollMinX = scrollMinY = 0;
		scrollMaxX = scrollMaxY = 32;
		resetLandingZones();
		scriptResetPositions();
		NET_InitPlayers();
		resetAlliances();
	}
	void TearDown() override
	{
		resetLandingZones();
		scriptResetPositions();
		NET_InitPlayers();
		bMultiPlayer = true; // so the campaign list on disk is not read
		setCampaignNumber(0);
		// The tests play as a multiplayer game, where a unit's silent moves and pick-ups leave the game's
		// messages switched on: leave no game set up, as leaving a multiplayer game does.
		bMultiPlayer = false;
		bMultiMessages = false;
		bInTutorial = false;
		asResearch.clear();
		for (auto &list : playerResearchLists)
		{
			list.clear();
		}
		Battle::TearDown();
	}

	DROID *sensorAt(int32_t tx, int32_t ty, unsigned player = 0)
	{
		DROID *d = build(R"({"body": "Light", "propulsion": "Wheels", "sensor": "Mast"})", player);
		d->pos = {world_coord(tx) + 64, world_coord(ty) + 64, 0};
		return d;
	}

	FEATURE *featureAt(FEATURE_STATS *stats, int32_t tx, int32_t ty)
	{
		FEATURE *f = buildFeatureNewId(stats, world_coord(tx) + 64, world_coord(ty) + 64, false);
		EXPECT_NE(f, nullptr);
		return f;
	}

	// Drives the unit along a row of tiles to (tx, ty).
	void driveTo(DROID *d, int32_t tx, int32_t ty)
	{
		orderDroidLoc(d, DORDER_MOVE, world_coord(tx) + 64, world_coord(ty) + 64, ModeImmediate);
		for (int i = 0; i < 400 && d->action != DACTION_NONE; ++i)
		{
			tick();
		}
	}

	static int64_t distSq(const BASE_OBJECT *a, const BASE_OBJECT *b)
	{
		const int64_t dx = a->pos.x - b->pos.x, dy = a->pos.y - b->pos.y;
		return dx * dx + dy * dy;
	}
};
} // namespace

TEST_F(FieldWork, SensorClosesInUntilItsTargetIsInRangeAndFollowsItAway)
{
	DROID *sensor = sensorAt(2, 16);
	DROID *enemy = unitAt(28, 16, 1, false);
	const int64_t range = objSensorRange(sensor);
	ASSERT_GT(distSq(sensor, enemy), range * range);
	orderDroidObj(sensor, DORDER_OBSERVE, enemy, ModeImmediate);
	for (int i = 0; i < 400 && sensor->action != DACTION_OBSERVE; ++i)
	{
		tick();
	}
	ASSERT_EQ(sensor->action, DACTION_OBSERVE);
	EXPECT_LT(distSq(sensor, enemy), range * range);
	const Vector3i watchedFrom = sensor->pos;
	for (int i = 0; i < 20; ++i)
	{
		tick();
	}
	EXPECT_EQ(sensor->action, DACTION_OBSERVE) << "a target in view is watched from where the sensor stands";
	EXPECT_LT(std::abs(sensor->pos.x - watchedFrom.x), TILE_UNITS);

	enemy->pos.x = world_coord(4) + 64; // out of range behind it
	tick();
	EXPECT_EQ(sensor->action, DACTION_MOVETOOBSERVE);
	for (int i = 0; i < 400 && sensor->action != DACTION_OBSERVE; ++i)
	{
		tick();
	}
	EXPECT_EQ(sensor->action, DACTION_OBSERVE);
	EXPECT_LT(distSq(sensor, enemy), range * range);
}

TEST_F(FieldWork, WithoutAHeadquartersUnitsReturnToTheLandingZoneOrStartPosition)
{
	struct Case
	{
		const char *what;
		bool multiplayer;
		bool landingZone;
		bool startPosition;
		Vector2i expected; // (0, 0): the order is not taken
	};
	const Vector2i zone{world_coord(20), world_coord(6)}; // the centre of tiles 19 to 21
	const Vector2i start{world_coord(26) + 64, world_coord(26) + 64};
	const Case cases[] = {
	    {"landing zone first", true, true, true, zone},
	    {"start position in multiplayer", true, false, true, start},
	    {"no start position in a campaign", false, false, true, {0, 0}},
	    {"nowhere to go", true, false, false, {0, 0}},
	};
	for (const Case &c : cases)
	{
		bMultiPlayer = c.multiplayer;
		resetLandingZones();
		scriptResetPositions();
		if (c.landingZone)
		{
			setPlayerNoGoArea(19, 5, 21, 7, 0);
		}
		if (c.startPosition)
		{
			scriptSetStartPos(0, start.x, start.y);
		}
		DROID *unit = unitAt(4, 4, 0, true);
		orderDroid(unit, DORDER_RTB, ModeImmediate);
		if (c.expected == Vector2i{0, 0})
		{
			EXPECT_EQ(unit->order.type, DORDER_NONE) << c.what;
			EXPECT_EQ(unit->action, DACTION_NONE) << c.what;
		}
		else
		{
			EXPECT_EQ(unit->order.type, DORDER_RTB) << c.what;
			EXPECT_EQ(unit->action, DACTION_MOVE) << c.what;
			EXPECT_EQ(unit->actionPos, c.expected) << c.what;
		}
	}
}

TEST_F(FieldWork, OilDrumPaysByCampaign)
{
	iIMDBaseShape model{std::make_unique<iIMDShape>(), "", ""};
	FEATURE_STATS drum;
	drum.subType = FEAT_OIL_DRUM;
	drum.model = &model;
	struct Case
	{
		bool multiplayer;
		bool tutorial;
		unsigned campaign;
		int32_t power;
	};
	const Case cases[] = {
	    {true, false, 3, 100},  {false, false, 1, 100}, {false, false, 2, 150},
	    {false, false, 3, 200}, {false, true, 3, 100},
	};
	int row = 4;
	for (const Case &c : cases)
	{
		bMultiPlayer = true; // so the campaign list on disk is not read
		setCampaignNumber(c.campaign);
		bMultiPlayer = c.multiplayer;
		bInTutorial = c.tutorial;
		NetPlay.players[0].allocated = true; // a human player's units pick drums up in passing
		powerInitPlayers();
		setPower(0, 0);
		DROID *unit = unitAt(4, row, 0, false);
		FEATURE *f = featureAt(&drum, 8, row);
		driveTo(unit, 12, row);
		EXPECT_EQ(getPower(0), c.power) << c.multiplayer << c.tutorial << c.campaign;
		EXPECT_NE(f->died, 0u);
		row += 2;
	}
}

TEST_F(FieldWork, ArtefactHandsOverResearchInMultiplayerOnly)
{
	asResearch.resize(3);
	for (auto &list : playerResearchLists)
	{
		list.assign(asResearch.size(), PlayerResearchState());
	}
	playerResearchLists[1][1].ResearchStatus |= RESEARCHED;
	playerResearchLists[1][2].ResearchStatus |= RESEARCHED;
	playerResearchLists[0][2].ResearchStatus |= RESEARCHED;

	bMultiPlayer = false;
	EXPECT_FALSE(pickupArtefact(0, 1));
	EXPECT_FALSE(IsResearchCompleted(&playerResearchLists[0][1]));

	bMultiPlayer = true;
	EXPECT_FALSE(pickupArtefact(0, MAX_PLAYERS));
	EXPECT_TRUE(pickupArtefact(0, 1));
	EXPECT_TRUE(IsResearchCompleted(&playerResearchLists[0][1]));
	EXPECT_FALSE(IsResearchCompleted(&playerResearchLists[0][0]));
}
