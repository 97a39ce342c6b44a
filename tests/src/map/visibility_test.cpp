// Tile registrations, jamming and spotters; object visibility and its per-tick levels; the object grid over real
// objects; danger maps built from what the enemy sees; line of fire.
#include "../objects/objects_fixture.h"

#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/sdl/vxworkers.h"
#include "map/danger.h"
#include "map/lineoffire.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/visibility.h"
#include "mission/message.h"
#include "multiplay/multiplay.h"
#include "objects/controlhooks.h"
#include "objects/selection.h"
#include "script/startpositions.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
// Sensor 1 sees 1024 units; sensor 2 is a radar detector seeing 512; ECM 1 jams 1024.
constexpr uint8_t SENSOR_LONG = 1, SENSOR_DETECTOR = 2, ECM_JAMMER = 1;

// Hills over the whole 32 × 32 map, a height level from each tile's place.
void raiseHills(int xStep, int yStep, int levels, int rise)
{
	for (int y = 0; y < 32; ++y)
	{
		for (int x = 0; x < 32; ++x)
		{
			mapTile(x, y)->height = uint16_t(((x * xStep + y * yStep) % levels) * rise);
		}
	}
}

// Every tile's counts, jamming, seen and explored bits, to compare two ways of reaching one view.
std::vector<int> viewState()
{
	std::vector<int> all;
	for (int y = 0; y < 32; ++y)
	{
		for (int x = 0; x < 32; ++x)
		{
			const TERRAIN_TILE *t = mapTile(x, y);
			all.insert(all.end(), {t->watchers[0], t->watchers[1], t->sensors[0], t->sensors[1], t->jammers[1],
			                       t->jammerBits, t->sensorBits, t->tileExploredBits});
		}
	}
	return all;
}

// A viewer's record of the tiles it watches.
std::vector<int> watchedRecords(const DROID *d)
{
	std::vector<int> all;
	for (const WatchedTile &w : d->watchedTiles)
	{
		all.insert(all.end(), {w.x, w.y, w.type});
	}
	return all;
}

class VisibilityWorld : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		trigInitialise();
		resetAlliances();
		asSensorStats.resize(3);
		asECMStats.resize(2);
		for (int p = 0; p < MAX_PLAYERS; ++p)
		{
			asSensorStats[SENSOR_LONG].upgrade[p].range = 1024;
			asSensorStats[SENSOR_DETECTOR].upgrade[p].range = 512;
			asECMStats[ECM_JAMMER].upgrade[p].range = 1024;
		}
		asSensorStats[SENSOR_DETECTOR].type = RADAR_DETECTOR_SENSOR;
		asSensorStats[SENSOR_LONG].location = LOC_TURRET;
		asPropulsionStats.resize(2);
		asPropulsionStats[1].propulsionType = PROPULSION_TYPE_LIFT;
		mapGridCreate(32, 32);
		gridInitialise();
	}
	void TearDown() override
	{
		visRemoveAllSpotters();
		for (auto &list : apsDroidLists)
		{
			for (DROID *d : list)
			{
				clearWatchedTiles(d);
			}
		}
		gridShutDown();
		mapReleaseAll();
		resetAlliances();
		ObjectWorld::TearDown();
	}

	DROID *unitAt(unsigned player, int tx, int ty, uint8_t sensor = SENSOR_LONG, uint8_t ecm = 0)
	{
		DROID *d = makeDroid(player);
		d->asBits[COMP_SENSOR] = sensor;
		d->asBits[COMP_ECM] = ecm;
		d->pos = {tx * 128 + 64, ty * 128 + 64, 0};
		return d;
	}
	static TERRAIN_TILE *tile(int x, int y) { return mapTile(x, y); }
	static bool seenNow(int x, int y, unsigned p) { return (tile(x, y)->sensorBits >> p) & 1; }
};

TEST_F(VisibilityWorld, CloseSightResistsJammingFarSightDoesNot)
{
	DROID *viewer = unitAt(0, 10, 10);
	visTilesUpdate(viewer);
	EXPECT_GT(tile(12, 10)->watchers[0], 0); // two tiles away: close sight
	EXPECT_EQ(tile(15, 10)->watchers[0], 0); // five tiles away: far sight only
	EXPECT_GT(tile(15, 10)->sensors[0], 0);
	EXPECT_TRUE(seenNow(15, 10, 0));
	EXPECT_TRUE(tile(15, 10)->tileExploredBits & 1);

	// An enemy jammer covering both tiles; the viewer's bits are recomputed as its counts change.
	DROID *jammer = unitAt(1, 14, 10, 0, ECM_JAMMER);
	visTilesUpdate(jammer);
	EXPECT_TRUE(jammer->isJammer());
	EXPECT_TRUE(tile(15, 10)->jammerBits & 2);
	visTilesUpdate(viewer);
	EXPECT_TRUE(seenNow(12, 10, 0));
	EXPECT_FALSE(seenNow(15, 10, 0));

	// The jammer leaves: exactly its counts are withdrawn and far sight comes back.
	visRemoveVisibility(jammer);
	EXPECT_FALSE(jammer->isJammer());
	EXPECT_EQ(tile(15, 10)->jammerBits, 0);
	EXPECT_EQ(tile(14, 10)->jammers[1], 0);
	visTilesUpdate(viewer);
	EXPECT_TRUE(seenNow(15, 10, 0));

	// An ally's jammer does not blind.
	visTilesUpdate(jammer);
	alliances[0][1] = alliances[1][0] = ALLIANCE_FORMED;
	allyMask[0] |= 2;
	allyMask[1] |= 1;
	visTilesUpdate(viewer);
	EXPECT_TRUE(seenNow(15, 10, 0));

	visRemoveVisibility(viewer);
	EXPECT_EQ(tile(15, 10)->sensors[0], 0);
	EXPECT_EQ(tile(12, 10)->watchers[0], 0);
	EXPECT_TRUE(viewer->watchedTiles.empty());
}

TEST_F(VisibilityWorld, WhatRegistersNothing)
{
	asSensorStats[SENSOR_LONG].upgrade[0].range = 90;
	DROID *shortSighted = unitAt(0, 5, 5);
	visTilesUpdate(shortSighted);
	EXPECT_TRUE(shortSighted->watchedTiles.empty());

	STRUCTURE_STATS wall, tower;
	wall.type = REF_WALL;
	wall.pSensor = tower.pSensor = &asSensorStats[SENSOR_LONG];
	tower.type = REF_DEFENSE;
	STRUCTURE *psWall = makeStructure(1, &wall), *psTower = makeStructure(1, &tower);
	psWall->status = STATUS_BUILT;
	psWall->pos = psTower->pos = {1000, 1000, 0};
	visTilesUpdate(psWall);
	visTilesUpdate(psTower); // not finished yet
	EXPECT_TRUE(psWall->watchedTiles.empty());
	EXPECT_TRUE(psTower->watchedTiles.empty());
	psTower->status = STATUS_BUILT;
	visTilesUpdate(psTower);
	EXPECT_FALSE(psTower->watchedTiles.empty());
	visRemoveVisibility(psTower);

	FEATURE tree(generateSynchronisedObjectId(), PLAYER_FEATURE);
	LogCapture log;
	visTilesUpdate(&tree);
	EXPECT_TRUE(log.contains("visibility updates are not for features"));
	EXPECT_TRUE(tree.watchedTiles.empty());
}

TEST_F(VisibilityWorld, HillHidesWhatIsBehindIt)
{
	for (int y = 0; y < 32; ++y)
	{
		tile(12, y)->height = 500; // a ridge two tiles east of the viewer
	}
	mapGridFinish();
	DROID *viewer = unitAt(0, 10, 10);
	visTilesUpdate(viewer);
	EXPECT_TRUE(seenNow(12, 10, 0));  // the ridge itself
	EXPECT_FALSE(seenNow(16, 10, 0)); // behind it
	EXPECT_TRUE(seenNow(7, 10, 0));   // the open side at the same distance
	visRemoveVisibility(viewer);

	// A lower ridge lets the top of an 80-unit object show over it.
	for (int y = 0; y < 32; ++y)
	{
		tile(12, y)->height = 60;
	}
	mapGridFinish();
	visTilesUpdate(viewer);
	EXPECT_TRUE(seenNow(16, 10, 0));
	visRemoveVisibility(viewer);
}

// A viewer coming back to a tile over unchanged ground sees what it saw before; raised ground or water since then
// hides what lies behind it.
TEST_F(VisibilityWorld, ComingBackToATileSeesTheGroundAsItIsNow)
{
	enum Change
	{
		Nothing,
		RaisedGround,
		RaisedWater
	};
	for (const Change change : {Nothing, RaisedGround, RaisedWater})
	{
		SCOPED_TRACE(int(change));
		mapGridCreate(32, 32);
		mapGridFinish();
		DROID *viewer = unitAt(0, 10, 10);
		visTilesUpdate(viewer);
		const std::vector<WatchedTile> first = viewer->watchedTiles;
		EXPECT_TRUE(seenNow(16, 10, 0));
		viewer->pos.x += 128; // one tile east and back
		visTilesUpdate(viewer);
		for (int y = 0; y < 32; ++y)
		{
			(change == RaisedWater ? tile(12, y)->waterLevel : tile(12, y)->height) = change == Nothing ? 0 : 500;
		}
		viewer->pos.x -= 128;
		visTilesUpdate(viewer);
		if (change == Nothing)
		{
			ASSERT_EQ(viewer->watchedTiles.size(), first.size());
			EXPECT_TRUE(std::equal(first.begin(), first.end(), viewer->watchedTiles.begin(),
			                       [](const WatchedTile &a, const WatchedTile &b)
			                       { return a.x == b.x && a.y == b.y && a.type == b.type; }));
		}
		EXPECT_EQ(seenNow(16, 10, 0), change == Nothing);
		EXPECT_TRUE(seenNow(7, 10, 0));
		visRemoveVisibility(viewer);
		EXPECT_FALSE(seenNow(7, 10, 0));
	}
}

// Viewers wandering over hills, one of them jamming: after every move each tile's counts, jamming and seen bits,
// and the viewer's record of its tiles, are those that giving up the whole view and taking the new one gives.
TEST_F(VisibilityWorld, AMovingViewersUpdateLeavesWhatTakingTheWholeViewAgainLeaves)
{
	raiseHills(7, 13, 11, 40);
	mapGridFinish();
	std::vector<DROID *> viewers = {unitAt(0, 8, 8), unitAt(0, 9, 12, SENSOR_DETECTOR), unitAt(1, 20, 20, SENSOR_LONG, ECM_JAMMER),
	                                unitAt(1, 22, 18)};
	for (DROID *d : viewers)
	{
		visTilesUpdate(d);
	}
	std::mt19937 random(7);
	for (int step = 0; step < 120; ++step)
	{
		SCOPED_TRACE(step);
		DROID *d = viewers[random() % viewers.size()];
		d->pos.x = std::clamp<int32_t>(d->pos.x + int32_t(random() % 5) * 128 - 256, 64, 31 * 128 + 64);
		d->pos.y = std::clamp<int32_t>(d->pos.y + int32_t(random() % 5) * 128 - 256, 64, 31 * 128 + 64);
		visTilesUpdate(d);
		const std::vector<int> updated = viewState(), kept = watchedRecords(d);
		visRemoveVisibility(d);
		visTilesUpdate(d);
		ASSERT_EQ(viewState(), updated);
		ASSERT_EQ(watchedRecords(d), kept);
	}
	for (DROID *d : viewers)
	{
		visRemoveVisibility(d);
	}
	for (int y = 0; y < 32; ++y)
	{
		for (int x = 0; x < 32; ++x)
		{
			EXPECT_EQ(tile(x, y)->watchers[0] + tile(x, y)->sensors[0] + tile(x, y)->jammers[1], 0);
		}
	}
}

// Viewers of two players walking one route in turn over hills cross the same tile borders at the same eye height,
// so each follower's step repeats a change of view another viewer made before; the ground rising beside the route
// before they walk it again makes the views near it new. After every step each tile and the viewer's records are what giving up the
// whole view and taking the new one gives. A follower whose records were cleared (as boarding a transporter does)
// while it stood still counts its whole new view and gives up nothing.
TEST_F(VisibilityWorld, FollowersRepeatingAViewChangeLeaveWhatTakingTheWholeViewAgainLeaves)
{
	raiseHills(5, 11, 7, 50);
	mapGridFinish();
	std::vector<std::pair<int, int>> route;
	for (int x = 4; x <= 20; ++x)
	{
		route.push_back({x, 6 + (x % 3 == 0 ? 1 : 0)});
	}
	std::vector<DROID *> convoy = {unitAt(0, route[0].first, route[0].second),
	                               unitAt(0, route[0].first, route[0].second),
	                               unitAt(1, route[0].first, route[0].second),
	                               unitAt(0, route[0].first, route[0].second, SENSOR_DETECTOR)};
	for (DROID *d : convoy)
	{
		visTilesUpdate(d);
	}
	for (size_t step = 1; step < 2 * route.size(); ++step)
	{
		if (step == route.size())
		{
			tile(route[2].first + 1, route[2].second + 2)->height = 700; // before the second walk
		}
		for (size_t u = 0; u < convoy.size(); ++u)
		{
			SCOPED_TRACE(testing::Message() << "step " << step << ", unit " << u);
			DROID *d = convoy[u];
			d->pos.x = route[step % route.size()].first * 128 + 64;
			d->pos.y = route[step % route.size()].second * 128 + 64;
			visTilesUpdate(d);
			const std::vector<int> updated = viewState(), kept = watchedRecords(d);
			// Taken again as a whole, the records stay the sweep's, so the next step can repeat a known change.
			visRemoveVisibility(d);
			visTilesUpdate(d);
			ASSERT_EQ(viewState(), updated);
			ASSERT_EQ(watchedRecords(d), kept);
		}
	}
	const auto counted = []
	{
		size_t all = 0;
		for (int i = 0; i < 32 * 32; ++i)
		{
			all += size_t(psMapTiles[size_t(i)].sensors[0]) + psMapTiles[size_t(i)].watchers[0];
		}
		return all;
	};
	DROID *leader = convoy[0], *follower = convoy[1];
	leader->pos.y += 128;
	visTilesUpdate(leader);
	const size_t before = counted(), left = follower->watchedTiles.size();
	clearWatchedTiles(follower);
	follower->pos.y += 128;
	visTilesUpdate(follower);
	EXPECT_EQ(counted(), before + follower->watchedTiles.size());
	EXPECT_GT(left, 0u);
	for (DROID *d : convoy)
	{
		visRemoveVisibility(d);
	}
}

// A viewer moving on one tile keeps most of its tiles; what happened in between to those tiles is still refreshed
// on them: the new ally's explored bit, explored bits cleared (as loading a save's visibility does), and, after the
// tile array was replaced under records counted on the old one, a count another viewer's leaving took to zero.
TEST_F(VisibilityWorld, KeptTilesAreRefreshedAfterWhatCouldHaveChangedThem)
{
	enum Change
	{
		AllianceFormed,
		ExploredCleared,
		MapReplaced
	};
	const LEVEL_TYPE savedType = game.type;
	for (const Change change : {AllianceFormed, ExploredCleared, MapReplaced})
	{
		SCOPED_TRACE(int(change));
		mapGridCreate(32, 32);
		mapGridFinish();
		resetAlliances();
		DROID *viewer = unitAt(0, 10, 10), *other = unitAt(0, 11, 10);
		visTilesUpdate(viewer);
		visTilesUpdate(other);
		uint16_t expectedExplored = 1;
		switch (change)
		{
		case AllianceFormed:
			alliances[0][1] = alliances[1][0] = ALLIANCE_FORMED;
			allyMask[0] |= 2;
			allyMask[1] |= 1;
			expectedExplored = 3;
			break;
		case ExploredCleared:
			for (int i = 0; i < 32 * 32; ++i)
			{
				psMapTiles[size_t(i)].tileExploredBits = 0;
			}
			visExploredCleared();
			break;
		case MapReplaced:
			// Records of the old array's tiles meet zero counts: the first update counts each once for both
			// viewers, and the first viewer's leaving then takes the shared tiles to zero.
			game.type = LEVEL_TYPE::CAMPAIGN;
			mapGridCreate(32, 32);
			mapGridFinish();
			visTilesUpdate(viewer);
			visTilesUpdate(other);
			EXPECT_EQ(tile(13, 10)->watchers[0], 1);
			viewer->pos = {28 * 128 + 64, 28 * 128 + 64, 0};
			visTilesUpdate(viewer);
			EXPECT_EQ(tile(13, 10)->watchers[0], 0);
			break;
		}
		other->pos.x += 128; // still seeing (13, 10) up close
		visTilesUpdate(other);
		EXPECT_EQ(tile(13, 10)->tileExploredBits, expectedExplored);
		EXPECT_EQ(tile(13, 10)->watchers[0], change == MapReplaced ? 1 : 2);
		EXPECT_TRUE(seenNow(13, 10, 0));
		game.type = savedType;
		visRemoveVisibility(viewer);
		visRemoveVisibility(other);
	}
	resetAlliances();
}

// In a campaign, a jammer's records that met a replaced map withdraw nothing, jamming included, whether the jammer
// moves on or leaves: no tile is taken below zero and nothing is reported.
TEST_F(VisibilityWorld, ACampaignJammersRecordsOfAReplacedMapWithdrawNothing)
{
	const LEVEL_TYPE savedType = game.type;
	game.type = LEVEL_TYPE::CAMPAIGN;
	mapGridFinish();
	DROID *jammer = unitAt(1, 14, 10, 0, ECM_JAMMER);
	visTilesUpdate(jammer);
	mapGridCreate(32, 32);
	mapGridFinish();
	LogCapture log;
	jammer->pos.x += 128;
	visTilesUpdate(jammer);
	EXPECT_EQ(tile(15, 10)->jammers[1], 1);
	EXPECT_TRUE(tile(15, 10)->jammerBits & 2);

	mapGridCreate(32, 32);
	mapGridFinish();
	visRemoveVisibility(jammer);
	EXPECT_EQ(tile(15, 10)->jammers[1], 0);
	EXPECT_FALSE(log.contains("Not jamming")) << log.lines.front().text;
	EXPECT_FALSE(log.contains("on watched tile"));
	game.type = savedType;
}

TEST_F(VisibilityWorld, SaturatedCounterIsNeitherCountedNorRecorded)
{
	tile(11, 10)->watchers[0] = 65535;
	DROID *viewer = unitAt(0, 10, 10);
	visTilesUpdate(viewer);
	for (const WatchedTile &w : viewer->watchedTiles)
	{
		EXPECT_FALSE(w.x == 11 && w.y == 10);
	}
	visRemoveVisibility(viewer);
	EXPECT_EQ(tile(11, 10)->watchers[0], 65535);
}

TEST_F(VisibilityWorld, SpottersRegisterAndWithdrawExactly)
{
	for (int y = 0; y < 32; ++y)
	{
		tile(6, y)->height = 500; // terrain does not stop a spotter
	}
	mapGridFinish();
	LogCapture log;
	EXPECT_EQ(addSpotter(5, 5, MAX_PLAYERS, 512, false, 0), 0u);
	EXPECT_TRUE(log.contains("invalid player"));

	gameTime = 1000;
	const uint32_t a = addSpotter(5, 5, 2, 512, false, 1500);
	const uint32_t b = addSpotter(7, 5, 2, 512, true, 1500);
	const uint32_t c = addSpotter(20, 20, 2, 512, false, 0);
	EXPECT_EQ(tile(8, 5)->watchers[2], 1); // a as watcher, c out of reach
	EXPECT_EQ(tile(8, 5)->sensors[2], 1);  // b as radar
	EXPECT_EQ(tile(20, 20)->watchers[2], 1);

	DROID *target = unitAt(3, 20, 21, 0);
	gridReset();
	gameTime = 1600; // a and b expire in the same tick; c must still be visited
	visUpdateSpotters();
	EXPECT_EQ(tile(8, 5)->watchers[2], 0);
	EXPECT_EQ(tile(8, 5)->sensors[2], 0);
	EXPECT_EQ(target->seenInTick[2], 255);
	EXPECT_FALSE(visRemoveSpotter(a));
	EXPECT_FALSE(visRemoveSpotter(b));
	EXPECT_TRUE(visRemoveSpotter(c));
	EXPECT_EQ(tile(20, 20)->watchers[2], 0);
}

TEST_F(VisibilityWorld, SharedVisionNeedsTeamsAndAnAlliance)
{
	bMultiPlayer = true;
	alliances[0][1] = ALLIANCE_FORMED;
	struct Case
	{
		uint8_t type;
		bool shared;
	} cases[] = {{NO_ALLIANCES, false}, {ALLIANCES, false}, {ALLIANCES_TEAMS, true}, {ALLIANCES_UNSHARED, true}};
	alliances[3][0] = ALLIANCE_FORMED; // one way only: 3 shares with 0, 0 not with 3
	DROID *target = unitAt(2, 5, 5, 0);
	for (const Case &c : cases)
	{
		game.alliance = c.type;
		EXPECT_EQ(hasSharedVision(0, 1), c.shared) << int(c.type);
		EXPECT_TRUE(hasSharedVision(1, 1));
		// A sighting marks the viewer and exactly the players it shares vision with, and never lowers a mark.
		const uint8_t before[MAX_PLAYERS] = {200, 100};
		std::copy(std::begin(before), std::end(before), std::begin(target->seenInTick));
		visMarkSeenBy(target, 0, 127);
		for (unsigned q = 0; q < MAX_PLAYERS; ++q)
		{
			EXPECT_EQ(target->seenInTick[q], std::max<int>(before[q], hasSharedVision(0, q) ? 127 : 0))
			    << int(c.type) << " player " << q;
		}
		EXPECT_EQ(target->seenInTick[1], c.shared ? 127 : 100) << int(c.type);
		EXPECT_EQ(target->seenInTick[3], 0) << int(c.type);
	}
	LogCapture log;
	EXPECT_FALSE(hasSharedVision(0, MAX_PLAYERS));
	EXPECT_TRUE(log.contains("Bad ally"));
	bMultiPlayer = false;
	game.alliance = NO_ALLIANCES;
}

TEST_F(VisibilityWorld, VisibleObjectLevels)
{
	DROID *viewer = unitAt(0, 10, 10, SENSOR_LONG);
	DROID *nearTarget = unitAt(1, 12, 10, 0), *farTarget = unitAt(1, 16, 10, 0);
	DROID *outside = unitAt(1, 25, 25, 0);
	visTilesUpdate(viewer);
	EXPECT_EQ(visibleObject(viewer, nearTarget, false), 255u);
	EXPECT_EQ(visibleObject(viewer, farTarget, false), 255u);
	EXPECT_EQ(visibleObject(viewer, outside, false), 0u);

	DROID *jammer = unitAt(1, 15, 10, 0, ECM_JAMMER);
	visTilesUpdate(jammer);
	EXPECT_EQ(visibleObject(viewer, nearTarget, false), 255u); // close sight ignores jamming
	EXPECT_EQ(visibleObject(viewer, farTarget, false), 127u);  // a jammed blip

	// A radar detector sees an active radar within ten times its range, nothing else.
	DROID *detector = unitAt(2, 2, 2, SENSOR_DETECTOR);
	DROID *radar = unitAt(1, 28, 28, SENSOR_LONG);
	radar->droidType = DROID_SENSOR;
	EXPECT_EQ(visibleObject(detector, radar, false), 127u);
	EXPECT_EQ(visibleObject(detector, outside, false), 0u);

	// A VTOL within sight range is seen whatever the tiles say.
	DROID *vtol = unitAt(1, 10, 17, 0);
	vtol->asBits[COMP_PROPULSION] = 1;
	DROID *blindViewer = unitAt(2, 10, 14, SENSOR_LONG);
	EXPECT_EQ(visibleObject(blindViewer, vtol, false), 255u);

	LogCapture log;
	EXPECT_EQ(visibleObject(nullptr, vtol, false), 0u);
	FEATURE tree(generateSynchronisedObjectId(), PLAYER_FEATURE);
	tree.pos = {640, 640, 0};
	EXPECT_EQ(visibleObject(&tree, vtol, false), 0u);
	EXPECT_TRUE(log.contains("only implemented for units and structures"));
	visRemoveVisibility(viewer);
	visRemoveVisibility(jammer);
}

// A wall between two units does not hide one from the other (sight comes from the tiles); the wall search finds
// the wall standing on the ray, and none when the ray passes beside it.
TEST_F(VisibilityWorld, TheWallSearchFindsTheWallOnTheRayWhichDoesNotHideTheTarget)
{
	DROID *viewer = unitAt(0, 10, 10, SENSOR_LONG);
	DROID *target = unitAt(1, 14, 10, 0), *beside = unitAt(1, 14, 13, 0);
	STRUCTURE_STATS wallStats;
	wallStats.type = REF_WALL;
	STRUCTURE *psWall = makeStructure(1, &wallStats);
	psWall->pos = {12 * 128 + 64, 10 * 128 + 64, 0};
	tile(12, 10)->psObject = psWall;
	visTilesUpdate(viewer);
	EXPECT_EQ(visibleObject(viewer, target, true), 255u);
	EXPECT_EQ(findBlockingWall(viewer, target), psWall);
	EXPECT_EQ(findBlockingWall(viewer, beside), nullptr);
	EXPECT_EQ(findBlockingWall(target, viewer), psWall);
	tile(12, 10)->psObject = nullptr;
	EXPECT_EQ(findBlockingWall(viewer, target), nullptr);
	visRemoveVisibility(viewer);
}

TEST_F(VisibilityWorld, CounterBatteryStructureSeesItsTarget)
{
	SENSOR_STATS &cb = asSensorStats[SENSOR_DETECTOR];
	cb.type = INDIRECT_CB_SENSOR;
	cb.location = LOC_TURRET;
	STRUCTURE_STATS tower;
	tower.type = REF_DEFENSE;
	tower.pSensor = &cb;
	STRUCTURE *psTower = makeStructure(0, &tower);
	psTower->status = STATUS_BUILT;
	psTower->pos = {128, 128, 0};
	DROID *far = unitAt(1, 30, 30, 0);
	EXPECT_EQ(visibleObject(psTower, far, false), 0u);
	psTower->psTarget[0] = far;
	EXPECT_EQ(visibleObject(psTower, far, false), 255u);
	psTower->psTarget[0] = nullptr;
}

TEST_F(VisibilityWorld, TickFadesUnitsButNotStructures)
{
	DROID *viewer = unitAt(0, 10, 10);
	DROID *target = unitAt(1, 13, 10, 0);
	STRUCTURE_STATS hut;
	hut.type = REF_GENERIC;
	STRUCTURE *psHut = makeStructure(1, &hut);
	psHut->pos = {10 * 128 + 64, 12 * 128 + 64, 0};
	visTilesUpdate(viewer);

	auto tick = [](uint32_t time)
	{
		gameTime = time;
		deltaGameTime = 100;
		visUpdateLevelStep();
		gridReset();
		visibilityTick();
	};
	tick(1000);
	EXPECT_EQ(visLevelGain, 51);
	EXPECT_EQ(target->visible[0], 51);
	EXPECT_EQ(viewer->visible[0], 255); // own objects
	for (uint32_t t = 1100; t <= 1500; t += 100)
	{
		tick(t);
	}
	EXPECT_EQ(target->visible[0], 255);
	EXPECT_EQ(psHut->visible[0], 255);
	EXPECT_EQ(target->visible[2], 0); // a third player saw nothing

	// Out of sight: the unit fades 5 per 100 ms, the structure stays.
	visRemoveVisibility(viewer);
	tick(1600);
	EXPECT_EQ(visLevelLoss, 5);
	EXPECT_EQ(target->visible[0], 250);
	EXPECT_EQ(psHut->visible[0], 255);
}

// The sightings phase runs each group of players sharing vision on a lane of its own: every tick of a crowded
// battle (enough units for the phase to take the workers), with teams sharing vision and jammers about, leaves each
// object seen exactly as on the main thread alone.
TEST_F(VisibilityWorld, SightingsOnFourLanesAreThoseOfOne)
{
	// As in a game whose scripts take no sightings as events: those that do keep the phase on one lane.
	const auto sightingsWanted = controlHooks().sightingsWanted;
	controlHooks().sightingsWanted = [] { return false; };
	bMultiPlayer = true;
	game.alliance = ALLIANCES_TEAMS;
	alliances[0][2] = alliances[2][0] = ALLIANCE_FORMED;
	alliances[4][1] = ALLIANCE_FORMED; // one way only
	std::mt19937 rng(127);
	std::vector<BASE_OBJECT *> all;
	for (unsigned p = 0; p < 6; ++p)
	{
		for (int i = 0; i < 180; ++i)
		{
			const uint8_t sensor = uint8_t(rng() % 3), ecm = rng() % 8 == 0 ? ECM_JAMMER : 0;
			DROID *d = unitAt(p, int(rng() % 32), int(rng() % 32), sensor, ecm);
			visTilesUpdate(d);
			all.push_back(d);
		}
	}
	auto seenBy = [&]
	{
		std::vector<uint8_t> levels;
		for (const BASE_OBJECT *psObj : all)
		{
			levels.insert(levels.end(), std::begin(psObj->seenInTick), std::end(psObj->seenInTick));
			levels.insert(levels.end(), std::begin(psObj->visible), std::end(psObj->visible));
		}
		return levels;
	};
	for (uint32_t t = 1000; t <= 1400; t += 100)
	{
		gameTime = t;
		deltaGameTime = 100;
		visUpdateLevelStep();
		std::vector<std::vector<uint8_t>> before(all.size());
		for (size_t i = 0; i < all.size(); ++i)
		{
			before[i].assign(std::begin(all[i]->visible), std::end(all[i]->visible));
		}
		std::vector<uint8_t> byLanes[2];
		for (const unsigned lanes : {1u, 4u})
		{
			for (size_t i = 0; i < all.size(); ++i)
			{
				std::copy(before[i].begin(), before[i].end(), std::begin(all[i]->visible));
			}
			ASSERT_TRUE(vxWorkersStart(lanes));
			gridReset();
			visibilityTick();
			byLanes[lanes == 1 ? 0 : 1] = seenBy();
		}
		vxWorkersStop();
		ASSERT_EQ(byLanes[0], byLanes[1]) << "tick at " << t;
		for (BASE_OBJECT *psObj : all)
		{
			psObj->pos.x = std::clamp(psObj->pos.x + int(rng() % 257) - 128, 0, 32 * 128 - 1);
			psObj->pos.y = std::clamp(psObj->pos.y + int(rng() % 257) - 128, 0, 32 * 128 - 1);
			visTilesUpdate(psObj);
		}
	}
	controlHooks().sightingsWanted = sightingsWanted;
	bMultiPlayer = false;
	game.alliance = NO_ALLIANCES;
}

TEST_F(VisibilityWorld, FirstSightOfAnArtefactOrFreeOilAddsOneProximityMessage)
{
	DROID *viewer = unitAt(0, 10, 10);
	visTilesUpdate(viewer);
	FEATURE_STATS artefact, oil, tree;
	artefact.subType = FEAT_GEN_ARTE;
	oil.subType = FEAT_OIL_RESOURCE;
	tree.subType = FEAT_TREE;
	auto featureAt = [&](FEATURE_STATS *stats, int tx, int ty)
	{
		FEATURE &f = featureStorage().emplace(generateSynchronisedObjectId(), PLAYER_FEATURE);
		f.psStats = stats;
		f.pos = {tx * 128 + 64, ty * 128 + 64, 0};
		addFeatureToLists(&f);
		return &f;
	};
	FEATURE *psArtefact = featureAt(&artefact, 11, 10);
	FEATURE *psBuiltOn = featureAt(&oil, 10, 11);
	featureAt(&tree, 9, 10);
	STRUCTURE_STATS derrick;
	STRUCTURE *psDerrick = makeStructure(0, &derrick);
	tile(10, 11)->psObject = psDerrick;

	for (uint32_t t = 1000; t <= 1200; t += 100)
	{
		gameTime = t;
		deltaGameTime = 100;
		visUpdateLevelStep();
		gridReset();
		visibilityTick();
	}
	tile(10, 11)->psObject = nullptr;
	EXPECT_GT(psBuiltOn->visible[0], 0);  // seen, and rising over three ticks
	ASSERT_EQ(apsMessages[0].size(), 1u); // the tree and the oil under the derrick add nothing; once only
	EXPECT_EQ(apsMessages[0].front()->type, MSG_PROXIMITY);
	EXPECT_EQ(apsMessages[0].front()->psObj, psArtefact);
	// The message goes with the feature, so it never points at a dead one.
	EXPECT_TRUE(removeFeature(psArtefact));
	EXPECT_TRUE(apsMessages[0].empty());
	releaseAllMessages();
}

TEST_F(VisibilityWorld, RevealingTiles)
{
	revealAll(3);
	EXPECT_TRUE(tile(0, 0)->tileExploredBits & (1 << 3));
	EXPECT_TRUE(tile(31, 31)->tileExploredBits & (1 << 3));
	revealAll(MAX_PLAYERS); // ignored

	STRUCTURE_STATS big;
	big.baseWidth = 2;
	big.baseBreadth = 2;
	STRUCTURE *psBig = makeStructure(1, &big);
	psBig->pos = {10 * 128, 10 * 128, 0}; // corner at tile (9, 9): tiles 9..11 each way
	visRevealFootprint(psBig, 4);
	EXPECT_TRUE(tile(9, 9)->tileExploredBits & (1 << 4));
	EXPECT_TRUE(tile(11, 11)->tileExploredBits & (1 << 4));
	EXPECT_FALSE(tile(12, 11)->tileExploredBits & (1 << 4));
	EXPECT_FALSE(tile(8, 9)->tileExploredBits & (1 << 4));
}

TEST_F(VisibilityWorld, GridQueriesOverObjects)
{
	DROID *a = unitAt(0, 5, 5, 0), *b = unitAt(1, 6, 5, 0), *far = unitAt(0, 20, 20, 0);
	DROID *flying = unitAt(0, 5, 6, 0);
	flying->asBits[COMP_PROPULSION] = 1;
	flying->sMove.Status = MOVEPOINTTOPOINT;
	FEATURE &tree = featureStorage().emplace(generateSynchronisedObjectId(), PLAYER_FEATURE);
	tree.pos = {5 * 128 + 64, 4 * 128 + 64, 0};
	addFeatureToLists(&tree);
	EXPECT_TRUE(gridObjectsInRadius(a->pos.x, a->pos.y, 200).empty()); // nothing before the first reset
	gridReset();

	auto sorted = [](GridList l)
	{
		std::sort(l.begin(), l.end(), [](auto *x, auto *y) { return x->id < y->id; });
		return l;
	};
	EXPECT_EQ(sorted(gridObjectsInRadius(a->pos.x, a->pos.y, 128)), sorted({a, b, flying, &tree}));
	EXPECT_EQ(sorted(gridObjectsInRadius(a->pos.x, a->pos.y, 127)), sorted({a})); // the circle is exact
	EXPECT_EQ(gridObjectsInRect(0, 0, 1000, 1000).size(), 4u);
	// Friendly units: own and allied ones, without a VTOL in flight.
	EXPECT_EQ(sorted(gridFriendlyDroidsInRadius(a->pos.x, a->pos.y, 300, 0)), sorted({a}));
	alliances[1][0] = ALLIANCE_FORMED;
	gridReset();
	EXPECT_EQ(sorted(gridFriendlyDroidsInRadius(a->pos.x, a->pos.y, 300, 0)), sorted({a, b}));
	// A VTOL at rest on the spot but still climbing or sinking is in flight too; once it has settled it is not.
	flying->sMove.Status = MOVEINACTIVE;
	flying->sMove.vertSpeed = 60;
	gridReset();
	EXPECT_EQ(sorted(gridFriendlyDroidsInRadius(a->pos.x, a->pos.y, 300, 0)), sorted({a, b}));
	flying->sMove.vertSpeed = 0;
	gridReset();
	EXPECT_EQ(sorted(gridFriendlyDroidsInRadius(a->pos.x, a->pos.y, 300, 0)), sorted({a, b, flying}));
	flying->sMove.Status = MOVEPOINTTOPOINT;
	gridReset();
	// Unseen objects: what the player already saw fully this tick drops out, until the next reset.
	b->seenInTick[0] = 255;
	EXPECT_EQ(sorted(gridUnseenObjectsInRadius(a->pos.x, a->pos.y, 300, 0)), sorted({a, flying, &tree}));
	b->seenInTick[0] = 0;
	EXPECT_EQ(sorted(gridUnseenObjectsInRadius(a->pos.x, a->pos.y, 300, 0)), sorted({a, flying, &tree}));
	EXPECT_TRUE(gridUnseenObjectsInRadius(a->pos.x, a->pos.y, 300, MAX_PLAYERS).empty());
	gridReset();
	EXPECT_EQ(gridUnseenObjectsInRadius(a->pos.x, a->pos.y, 300, 0).size(), 4u);
	EXPECT_FALSE(sorted(gridObjectsInRadius(far->pos.x, far->pos.y, 10)).empty());
}

// Within a tick the grid finds an object by where it stood at the reset but judges it by where it is now: a unit
// that moved away drops out of a search, one that came near is found only if it stood near enough at the reset.
TEST_F(VisibilityWorld, GridJudgesMovedObjectsWhereTheyStandNow)
{
	DROID *a = unitAt(0, 5, 5, 0), *b = unitAt(0, 6, 5, 0), *far = unitAt(0, 20, 20, 0);
	const Vector3i at = a->pos;
	gridReset();
	auto sorted = [](GridList l)
	{
		std::sort(l.begin(), l.end(), [](auto *x, auto *y) { return x->id < y->id; });
		return l;
	};
	droidPlaceAt(b, at.x + 300, at.y); // still inside the search's square, outside its circle
	far->pos.x = at.x + 10; // came near, from outside every square searched below
	far->pos.y = at.y;
	gridObjectMoved(far);
	struct Case
	{
		uint32_t radius;
		GridList found;
	} cases[] = {
	    {128, {a}},    // b moved out
	    {299, {a}},
	    {300, {a, b}}, // b on the circle where it is now
	};
	for (const Case &k : cases)
	{
		SCOPED_TRACE(k.radius);
		EXPECT_EQ(sorted(gridObjectsInRadius(at.x, at.y, k.radius)), sorted(k.found));
		EXPECT_EQ(sorted(gridFriendlyDroidsInRadius(at.x, at.y, k.radius, 0)), sorted(k.found));
		EXPECT_EQ(sorted(gridUnseenObjectsInRadius(at.x, at.y, k.radius, 0)), sorted(k.found));
	}
	// far is found where it is now once a search's square reaches where it stood; the next reset finds it anywhere.
	EXPECT_EQ(sorted(gridObjectsInRadius(far->pos.x, far->pos.y, 20)), sorted({a}));
	EXPECT_EQ(sorted(gridObjectsInRadius(at.x, at.y, 15 * 128 * 3 / 2)), sorted({a, b, far}));
	gridReset();
	EXPECT_EQ(sorted(gridObjectsInRadius(far->pos.x, far->pos.y, 20)), sorted({a, far}));
}

TEST_F(VisibilityWorld, DangerMapsFollowSeenEnemyWeapons)
{
	game.type = LEVEL_TYPE::SKIRMISH;
	game.maxPlayers = 2;
	scriptSetStartPos(0, 3 * 128 + 64, 3 * 128 + 64);
	scriptSetStartPos(1, 28 * 128 + 64, 28 * 128 + 64);
	asWeaponStats.resize(2);
	asWeaponStats[1].targetLayers = 1; // ground only
	DROID *enemy = unitAt(1, 20, 20);
	enemy->numWeaps = 1;
	enemy->asWeaps[0].nStat = 1;
	visTilesUpdate(enemy);
	enemy->visible[0] = 255;

	mapInit();
	const uint8_t *danger = auxMaps[0].get();
	auto at = [&](int x, int y) { return danger[size_t(x) + size_t(y) * size_t(mapWidth)]; };
	EXPECT_TRUE(at(20, 22) & AUXBITS_THREAT);
	EXPECT_FALSE(at(20, 22) & AUXBITS_AATHREAT);
	EXPECT_TRUE(at(20, 22) & AUXBITS_DANGER);
	EXPECT_FALSE(at(3, 3) & AUXBITS_DANGER); // reachable from the start without crossing a threat
	EXPECT_FALSE(at(10, 3) & (AUXBITS_DANGER | AUXBITS_THREAT));
	// Player 1 does not fear its own unit.
	EXPECT_FALSE(auxMaps[1][size_t(20) + size_t(22) * size_t(mapWidth)] & AUXBITS_THREAT);

	// The worker's passes alternate with the main thread every two seconds of game time, then stop.
	gameTime = 5000;
	dangerMapUpdate();
	gameTime = 7100;
	dangerMapUpdate();
	EXPECT_TRUE(at(20, 22) & AUXBITS_THREAT);

	// A second set-up without a release in between stops the running worker rather than leaving it behind.
	EXPECT_EQ(dangerWorkersRunning(), 1);
	mapInit();
	EXPECT_EQ(dangerWorkersRunning(), 1);
	mapReleaseAll();
	EXPECT_EQ(dangerWorkersRunning(), 0);
	game.type = LEVEL_TYPE::LDS_NONE;
	game.maxPlayers = 0;
	visRemoveVisibility(enemy);
}

// Line of fire over a map whose column 12 can be raised into a ridge.
class LineOfFireWorld : public VisibilityWorld
{
protected:
	void SetUp() override
	{
		VisibilityWorld::SetUp();
		asWeaponStats.resize(3);
		for (int p = 0; p < MAX_PLAYERS; ++p)
		{
			asWeaponStats[1].upgrade[p].longRange = 2000;
			asWeaponStats[2].upgrade[p].longRange = 2000;
		}
		asWeaponStats[1].movementModel = MM_DIRECT;
		asWeaponStats[2].movementModel = MM_INDIRECT;
		body.boundsMax.y = 40; // every unit is 40 units tall
		asBodyStats[0].pIMD = &body;
	}
	void TearDown() override
	{
		asBodyStats[0].pIMD = nullptr;
		VisibilityWorld::TearDown();
	}
	iIMDBaseShape body{std::make_unique<iIMDShape>(), "", ""};
	DROID *gunAt(int x, int y, int z, uint32_t weapon)
	{
		DROID *d = makeDroid(0);
		d->pos = {x, y, z};
		d->numWeaps = 1;
		d->asWeaps[0].nStat = weapon;
		return d;
	}
	void ridge(int height)
	{
		for (int y = 0; y < 32; ++y)
		{
			tile(12, y)->height = height;
		}
		mapGridFinish();
	}
};

TEST_F(LineOfFireWorld, TargetStraightAboveAndErrors)
{
	DROID *gun = gunAt(1000, 1000, 0, 1);
	DROID *above = makeDroid(1);
	above->pos = {1000, 1000, 300};
	EXPECT_EQ(checkFireLine(gun, above, -1, false, true), 1000);
	EXPECT_TRUE(lineOfFire(gun, above, 0, false));

	LogCapture log;
	EXPECT_EQ(checkFireLine(nullptr, above, 0, false, true), -1);
	EXPECT_EQ(checkFireLine(gun, nullptr, 0, false, true), -1);
	EXPECT_EQ(areaOfFire(nullptr, above, 0, false), 0);
	EXPECT_FALSE(lineOfFire(gun, nullptr, 0, false));
	FEATURE tree(generateSynchronisedObjectId(), PLAYER_FEATURE);
	EXPECT_FALSE(lineOfFire(&tree, above, 0, false));
	EXPECT_TRUE(log.contains("Bad viewer type"));
	EXPECT_FALSE(lineOfFire(gun, above, 2, false)); // an empty slot
}

TEST_F(LineOfFireWorld, IndirectOverFlatGroundIsOneDegree)
{
	DROID *gun = gunAt(5 * 128 + 64, 10 * 128 + 64, 100, 2);
	DROID *target = makeDroid(1);
	target->pos = {20 * 128 + 64, 10 * 128 + 64, 0};
	EXPECT_EQ(arcOfFire(gun, target, -1, false), 182);
}

TEST_F(LineOfFireWorld, DirectNeedsFiveUnitsAboveTheRidge)
{
	DROID *gun = gunAt(10 * 128 + 64, 10 * 128 + 64, 0, 1);
	DROID *target = makeDroid(1);
	target->pos = {14 * 128 + 64, 10 * 128 + 64, 0};
	EXPECT_TRUE(lineOfFire(gun, target, 0, false));
	ridge(300);
	const int visible = areaOfFire(gun, target, -1, false);
	EXPECT_LT(visible, 5);
	EXPECT_FALSE(lineOfFire(gun, target, 0, false));
	// Raise the target until exactly 5 units show: then it can be hit, at 4 not.
	target->pos.z += 5 - visible;
	EXPECT_EQ(areaOfFire(gun, target, -1, false), 5);
	EXPECT_TRUE(lineOfFire(gun, target, 0, false));
	target->pos.z -= 1;
	EXPECT_FALSE(lineOfFire(gun, target, 0, false));
}

TEST_F(LineOfFireWorld, SteepArcShortensReach)
{
	DROID *gun = gunAt(10 * 128 + 64, 10 * 128 + 64, 0, 2);
	DROID *target = makeDroid(1);
	target->pos = {14 * 128 + 64, 10 * 128 + 64, 0};
	EXPECT_LT(arcOfFire(gun, target, 0, false), 8192);
	EXPECT_TRUE(lineOfFire(gun, target, 0, false));
	ridge(510);
	const int angle = arcOfFire(gun, target, 0, false);
	ASSERT_GE(angle, 8193);
	const int64_t reach = int64_t(2000) * iSine(uint16_t(2 * angle)) / iSine(16384);
	const int32_t dist = 4 * 128;
	EXPECT_EQ(lineOfFire(gun, target, 0, false), reach >= dist);
	// Long range only just covering the flat-ground distance is no longer enough over the ridge.
	for (int p = 0; p < MAX_PLAYERS; ++p)
	{
		asWeaponStats[2].upgrade[p].longRange = dist;
	}
	EXPECT_FALSE(lineOfFire(gun, target, 0, false));
}

// The height bounds of a box hold at every point in it, and lineOfFire, which may judge a line from them alone or
// stop walking once the target is hidden, agrees with the full walk over level, sloped, rough and partly sunken
// ground, from muzzles above, on and below the surface, and for targets near and across the map; heeding a few
// walls that stand here and there, it agrees with the walk that heeds them.
TEST_F(LineOfFireWorld, JudgingFromHeightBoundsAgreesWithTheWalk)
{
	struct Terrain
	{
		const char *name;
		int base, roughness;
	};
	const Terrain terrains[] = {{"level at zero", 0, 0}, {"level raised", 300, 0}, {"level sunken", -40, 0},
	                            {"gentle", 100, 3},      {"rough", 200, 250},     {"rough around zero", 0, 60}};
	std::mt19937 rng(7);
	auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
	DROID *gun = gunAt(0, 0, 0, 1);
	DROID *target = makeDroid(1);
	for (const Terrain &terrain : terrains)
	{
		SCOPED_TRACE(terrain.name);
		for (int y = 0; y < 32; ++y)
		{
			for (int x = 0; x < 32; ++x)
			{
				tile(x, y)->height = terrain.base + (terrain.roughness ? pick(0, terrain.roughness) : 0);
			}
		}
		STRUCTURE_STATS wallStats;
		wallStats.type = REF_WALL;
		for (int i = 0; i < 8; ++i)
		{
			STRUCTURE *psWall = makeStructure(1, &wallStats);
			const int x = pick(0, 31), y = pick(0, 31);
			psWall->pos = {x * 128 + 64, y * 128 + 64, tile(x, y)->height + pick(0, 300)};
			tile(x, y)->psObject = psWall;
		}
		mapGridFinish();
		// A tile's closed square, answered apart for the start of a walk, has the bounds of that box.
		for (int y = -1; y <= 32; ++y)
		{
			for (int x = -1; x <= 32; ++x)
			{
				int32_t lowest = 0, highest = 0;
				mapSurfaceHeightBounds(x * 128, y * 128, x * 128 + 128, y * 128 + 128, &lowest, &highest);
				ASSERT_EQ(mapTileSquareLowestSurface(x, y), lowest) << x << "," << y;
			}
		}
		int judged = 0, walled = 0;
		for (int i = 0; i < 3000; ++i)
		{
			const int32_t x0 = pick(0, 32 * 128 - 1), y0 = pick(0, 32 * 128 - 1);
			const int32_t x1 = std::clamp(x0 + pick(-1200, 1200), 0, 32 * 128 - 1);
			const int32_t y1 = std::clamp(y0 + pick(-1200, 1200), 0, 32 * 128 - 1);
			int32_t lowest = 0, highest = 0;
			mapSurfaceHeightBounds(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), &lowest,
			                       &highest);
			for (int k = 0; k <= 8; ++k)
			{
				const int32_t h = map_Height(x0 + (x1 - x0) * k / 8, y0 + (y1 - y0) * k / 8);
				ASSERT_LE(lowest, h);
				ASSERT_GE(highest, h);
			}
			gun->pos = {x0, y0, map_Height(x0, y0) + pick(-60, 60)};
			target->pos = {x1, y1, map_Height(x1, y1) + pick(-60, 60)};
			const bool inRange = iHypotenuse(x1 - x0, y1 - y0) <= 2000;
			const bool walked = inRange && checkFireLine(gun, target, 0, false, true) >= 5;
			ASSERT_EQ(lineOfFire(gun, target, 0, false), walked) << x0 << "," << y0 << " -> " << x1 << "," << y1;
			const bool walledIn = inRange && checkFireLine(gun, target, 0, true, true) >= 5;
			ASSERT_EQ(lineOfFire(gun, target, 0, true), walledIn)
			    << x0 << "," << y0 << " -> " << x1 << "," << y1 << ", walls heeded";
			judged += walked ? 1 : 0;
			walled += walked && !walledIn ? 1 : 0;
		}
		EXPECT_GT(judged, 0); // both outcomes occur
		EXPECT_LT(judged, 3000);
		EXPECT_GT(walled, 0);
		for (int y = 0; y < 32; ++y)
		{
			for (int x = 0; x < 32; ++x)
			{
				tile(x, y)->psObject = nullptr;
			}
		}
	}
}

// Ground at or above the muzzle around the muzzle's own tile hides a low target, but only the tile the walk starts
// in counts (on a tile's left or top edge, moving left or up, that is the tile before it), and only when the target
// lies beyond that tile's reach. Each line is visible over the walk, while the tile beside the walk's start, or the
// muzzle's tile for a target within it, lies wholly at or above the muzzle.
TEST_F(LineOfFireWorld, OnlyTheTileTheWalkStartsInJudgesFromTheMuzzle)
{
	struct Line
	{
		const char *name;
		int32_t x0, y0, x1, y1;
		int cornerX0, cornerX1, cornerY0, cornerY1; // the corners raised above the muzzle
	};
	const Line lines[] = {
	    {"left edge, moving left", 10 * 128, 10 * 128 + 64, 4 * 128 + 64, 10 * 128 + 64, 10, 12, 0, 31},
	    {"top edge, moving up", 10 * 128 + 64, 10 * 128, 10 * 128 + 64, 4 * 128 + 64, 0, 31, 10, 12},
	    {"corner, moving up and left", 10 * 128, 10 * 128, 4 * 128 + 64, 4 * 128 + 64, 10, 12, 10, 12},
	    {"target within the muzzle's tile", 10 * 128 + 64, 10 * 128 + 64, 10 * 128 + 114, 10 * 128 + 64, 10, 12, 10,
	     12},
	};
	for (const Line &line : lines)
	{
		SCOPED_TRACE(line.name);
		for (int y = 0; y < 32; ++y)
		{
			for (int x = 0; x < 32; ++x)
			{
				const bool raised =
				    x >= line.cornerX0 && x <= line.cornerX1 && y >= line.cornerY0 && y <= line.cornerY1;
				tile(x, y)->height = raised ? 200 : 0;
			}
		}
		mapGridFinish();
		DROID *gun = gunAt(line.x0, line.y0, 100, 1);
		DROID *target = makeDroid(1);
		target->pos = {line.x1, line.y1, 100};
		ASSERT_GE(checkFireLine(gun, target, 0, false, true), 5);
		EXPECT_TRUE(lineOfFire(gun, target, 0, false));
	}
}

TEST_F(LineOfFireWorld, WallsBlockOnlyWhenAsked)
{
	DROID *gun = gunAt(10 * 128 + 64, 10 * 128 + 64, 0, 1);
	DROID *target = makeDroid(1);
	target->pos = {14 * 128 + 64, 10 * 128 + 64, 0};
	STRUCTURE_STATS wallStats;
	wallStats.type = REF_WALL;
	STRUCTURE *psWall = makeStructure(1, &wallStats);
	psWall->pos = {12 * 128 + 64, 10 * 128 + 64, 400}; // stands well above the line
	tile(12, 10)->psObject = psWall;
	const int open = areaOfFire(gun, target, -1, false);
	EXPECT_LT(areaOfFire(gun, target, -1, true), open);
	tile(12, 10)->psObject = nullptr;
}
} // namespace
