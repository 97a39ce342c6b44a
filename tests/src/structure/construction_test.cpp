// Placing structures, building them up with power, modules, and what removal releases.
#include "structureworld.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"
#include "src/display/effects.h"
#include "src/main/frontendstate.h"
#include "src/map/mapqueries.h"
#include "src/map/objectgrid.h"
#include "src/mission/message.h"
#include "src/map/pathfinding.h"
#include "src/map/visibility.h"
#include "src/mission/scores.h"
#include "src/multiplay/debugmappings.h"
#include "src/multiplay/multistats.h"
#include "src/objects/gamesettings.h"
#include "src/objects/missionlists.h"
#include "src/objects/offworld.h"
#include "src/objects/viewnotify.h"
#include "src/stats/availability.h"
#include "src/structure/placement.h"
#include "src/structure/powergen.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structurequeries.h"
#include "tests/src/data/datatest.h"

#include <algorithm>
#include <map>

namespace
{
class Construction : public StructureWorld
{
};

// The oil resource that a destroyed derrick leaves, for as long as it is in scope.
struct FreedOil
{
	FEATURE_STATS stats;
	iIMDBaseShape model{std::make_unique<iIMDShape>(), "", ""};
	FreedOil()
	{
		stats.subType = FEAT_OIL_RESOURCE;
		// stats points at its sibling member, so a FreedOil has to stay where it was constructed:
		// a copy would still point at the first object's model.
		stats.model = &model;
		oilResourceStats = &stats;
	}
	// The global points into this object and must be cleared before the object goes, or a later
	// derrick's destruction would follow a dangling pointer.
	~FreedOil() { oilResourceStats = nullptr; }
};

TEST_F(Construction, PositionsSnapToTilesAndTheMapEdgeRefuses)
{
	// 1100 lies in tile 8 (1100 / 128 = 8.6), and the building takes that tile's lower corner, 8 *
	// 128 = 1024, although the corner at 1152 is nearer.
	STRUCTURE *lab = buildStructureNewId(stats(LAB), 1100, 1100, 0, false); // 2 by 2: a tile corner
	ASSERT_NE(lab, nullptr);
	EXPECT_EQ(lab->pos.x, 1024);
	EXPECT_EQ(lab->pos.y, 1024);
	// 1900 lies in tile 14, whose centre is 14 * 128 + 64 = 1856. The footprint is then tiles 13
	// to 15 on both axes, which the two corner lookups confirm.
	STRUCTURE *factory = buildStructureNewId(stats(FACTORY), 1900, 1900, 0, false); // 3 by 3: a tile centre
	ASSERT_NE(factory, nullptr);
	EXPECT_EQ(factory->pos.x, 1856);
	EXPECT_EQ(mapTile(13, 13)->psObject, factory);
	EXPECT_EQ(mapTile(15, 15)->psObject, factory);

	datatest::LogCapture log;
	// On this map of 32 tiles, tile 2 is too near the edge and tile 3 is the first that passes; at
	// the far side 29 passes and 30 does not.
	EXPECT_EQ(buildStructureNewId(stats(TOWER), 2 * 128 + 64, 1000, 0, false), nullptr);
	EXPECT_TRUE(log.contains(LOG_WARNING, "too near edge"));
	EXPECT_NE(buildStructureNewId(stats(TOWER), 3 * 128 + 64, 1000, 0, false), nullptr);
	EXPECT_NE(buildStructureNewId(stats(TOWER), (32 - 3) * 128 + 64, 1000, 0, false), nullptr);
	EXPECT_EQ(buildStructureNewId(stats(TOWER), (32 - 2) * 128 + 64, 1000, 0, false), nullptr);
	EXPECT_EQ(buildStructureNewId(stats(TOWER), -5000, 1000, 0, false), nullptr);
	// Player 11 has no slot, and the demolish entry of the stats is an order rather than a
	// building, so both give nullptr.
	EXPECT_EQ(buildStructureNewId(stats(TOWER), 1000, 1000, 11, false), nullptr);
	EXPECT_EQ(buildStructureNewId(stats(DEMOLISH), 1000, 1000, 0, false), nullptr);
}

TEST_F(Construction, OccupiedTilesRefuseExceptDefencesOverWalls)
{
	STRUCTURE *wall = place(WALL, 10, 10);
	ASSERT_NE(wall, nullptr);
	datatest::LogCapture log;
	// The refusal has to leave the map as it was: the tile still points at the wall afterwards.
	EXPECT_EQ(place(FACTORY, 10, 10), nullptr);
	EXPECT_TRUE(log.contains(LOG_ERROR, "but found S5 already at (10, 10)"));
	EXPECT_EQ(mapTile(10, 10)->psObject, wall);
	// A defence replaces the wall under it. The wall is marked as died, the tile changes hands,
	// and the owner's count of walls goes back to 0.
	STRUCTURE *tower = place(TOWER, 10, 10);
	ASSERT_NE(tower, nullptr);
	EXPECT_NE(wall->died, 0u);
	EXPECT_EQ(mapTile(10, 10)->psObject, tower);
	EXPECT_EQ(stats(WALL)->curCount[0], 0);
}

TEST_F(Construction, BuildingIsPaidOnceAndDemolitionRefundsHalf)
{
	STRUCTURE *factory = buildStructureNewId(stats(FACTORY), 1900, 1900, 0, false);
	ASSERT_NE(factory, nullptr);
	// A tenth of the hit points, rounded up. Building adds the rest in step with the points, so
	// the body must end at exactly 1000.
	factory->body = (factory->body + 9) / 10; // as a builder starts it
	EXPECT_EQ(getPower(0), 1000);
	// The whole price of 100 is taken with the first points, not spread over the work; the next
	// two calls leave the balance at 900.
	structureBuild(factory, nullptr, 100, 100);
	EXPECT_EQ(getPower(0), 900);
	EXPECT_EQ(factory->currentBuildPts, 100);
	structureBuild(factory, nullptr, 300, 100);
	EXPECT_EQ(getPower(0), 900);
	EXPECT_EQ(factory->status, STATUS_BEING_BUILT);
	// 100 + 300 + 200 is more than the 500 needed, so the surplus is dropped and currentBuildPts
	// stops at 500.
	structureBuild(factory, nullptr, 200, 100);
	EXPECT_EQ(factory->status, STATUS_BUILT);
	EXPECT_EQ(factory->currentBuildPts, 500);
	EXPECT_EQ(factory->body, 1000u);
	EXPECT_EQ(getStructureDamage(factory), 0u);

	// Taking points off a finished building puts it back to being built, here with 300 left. The
	// next call asks for more than that, which removes it and refunds 100 / 2 = 50.
	structureDemolishPoints(factory, nullptr, 200);
	EXPECT_EQ(factory->status, STATUS_BEING_BUILT);
	structureDemolishPoints(factory, nullptr, 1000);
	EXPECT_NE(factory->died, 0u);
	EXPECT_EQ(getPower(0), 950);
	EXPECT_EQ(mapTile(14, 14)->psObject, nullptr);

	// With a module the refund is half of the whole price, building and module together: (100 + 90) / 2.
	STRUCTURE *withModule = place(FACTORY, 8, 8);
	ASSERT_EQ(buildStructureNewId(stats(FACTORY_MODULE), withModule->pos.x, withModule->pos.y, 0, true), withModule);
	buildingComplete(withModule);
	ASSERT_EQ(withModule->capacity, 1);
	// From an empty treasury the balance afterwards is the refund itself: 190 / 2 = 95.
	setPower(0, 0);
	structureDemolishPoints(withModule, nullptr, 10000);
	EXPECT_NE(withModule->died, 0u);
	EXPECT_EQ(getPower(0), 95);
}

TEST_F(Construction, ATracedBuilderLogsTheOrderItFinished)
{
	STRUCTURE *lab = buildStructureNewId(stats(LAB), 1100, 1100, 0, false);
	ASSERT_NE(lab, nullptr);
	DROID *builder = makeDroid(0, DROID_CONSTRUCT);
	builder->order.type = DORDER_BUILD;
	builder->order.psObj = lab;
	builder->order.pos = builder->order.pos2 = {lab->pos.x, lab->pos.y};
	// The trace id is a global, so it is put back right after the call under test, before later
	// tests can be traced by accident.
	const int32_t traced = tracedObjectId;
	tracedObjectId = int32_t(builder->id);
	datatest::LogCapture log;
	// 400 points finish the lab in one call. Completion resets the order to DORDER_NONE, yet the
	// message must still name DORDER_BUILD, so it has to be logged before the reset.
	structureBuild(lab, builder, 400, 400);
	tracedObjectId = traced;
	EXPECT_EQ(lab->status, STATUS_BUILT);
	EXPECT_EQ(builder->order.type, DORDER_NONE);
	EXPECT_TRUE(log.contains(LOG_INFO, "Construction order DORDER_BUILD complete (1024, 1024 -> 1024, 1024)"));
}

TEST_F(Construction, ConstructionWithoutPowerWaitsAtZero)
{
	setPower(0, 30);
	STRUCTURE *factory = buildStructureNewId(stats(FACTORY), 1900, 1900, 0, false);
	ASSERT_NE(factory, nullptr);
	// 30 does not cover the price of 100. Nothing is deducted in part, and the points offered are
	// lost rather than stored up.
	structureBuild(factory, nullptr, 50, 50);
	EXPECT_EQ(factory->currentBuildPts, 0);
	EXPECT_EQ(getPower(0), 30);
	// 30 + 70 is exactly the price, which is enough: the balance drops to 0 and this time the 50
	// points count.
	addPower(0, 70);
	structureBuild(factory, nullptr, 50, 50);
	EXPECT_EQ(factory->currentBuildPts, 50);
	EXPECT_EQ(getPower(0), 0);
}

TEST_F(Construction, EnemyBuildersAddNothing)
{
	STRUCTURE *lab = buildStructureNewId(stats(LAB), 1100, 1100, 0, false);
	DROID *enemy = makeDroid(1, DROID_CONSTRUCT);
	// The builder belongs to player 1 and the lab to player 0. The points are discarded, and
	// buildRate reads 1 rather than the 10 passed in.
	structureBuild(lab, enemy, 100, 10);
	EXPECT_EQ(lab->currentBuildPts, 0);
	EXPECT_EQ(lab->buildRate, 1);
	// Only the owner's builder finishes it, and that counts in the owner's statistics.
	const uint32_t ownBefore = multiStatsOf(0).recentStructuresBuilt;
	// The statistics may hold counts from earlier tests of the process, so the checks compare with
	// the values read here instead of with 0.
	const uint32_t enemyBefore = multiStatsOf(1).recentStructuresBuilt;
	structureBuild(lab, makeDroid(0, DROID_CONSTRUCT), 400, 400);
	EXPECT_EQ(lab->status, STATUS_BUILT);
	EXPECT_EQ(multiStatsOf(0).recentStructuresBuilt - ownBefore, 1u);
	EXPECT_EQ(multiStatsOf(1).recentStructuresBuilt, enemyBefore);
}

TEST_F(Construction, CompletionAndDemolitionTellTheInterface)
{
	// The hooks set below capture local variables by reference, so the saved ones must be back in
	// place before this test returns.
	const ViewNotifications saved = viewNotifications();
	int refreshes = 0, flashes = 0;
	viewNotifications().refreshPanels = [&] { ++refreshes; };
	viewNotifications().researchButtonFlash = [&](unsigned) { ++flashes; };
	selectedPlayer = 0;
	STRUCTURE *lab = buildStructureNewId(stats(LAB), 1100, 1100, 0, false);
	ASSERT_NE(lab, nullptr);
	DROID *truck = makeDroid(0, DROID_CONSTRUCT);
	structureBuild(lab, truck, 400, 400);
	ASSERT_EQ(lab->status, STATUS_BUILT);
	EXPECT_EQ(refreshes, 1);
	EXPECT_EQ(flashes, 1); // a finished research facility may offer new topics
	// The first demolition points turn a finished lab back into an unfinished one. That changes
	// what the panels offer just as completion did, hence a second refresh and flash.
	structureDemolishPoints(lab, truck, 10);
	EXPECT_EQ(lab->status, STATUS_BEING_BUILT);
	EXPECT_EQ(refreshes, 2);
	EXPECT_EQ(flashes, 2);
	// Another player's building tells nothing.
	STRUCTURE *other = buildStructureNewId(stats(TOWER), 2000, 2000, 1, false);
	ASSERT_NE(other, nullptr);
	structureBuild(other, makeDroid(1, DROID_CONSTRUCT), 10000, 10000);
	EXPECT_EQ(other->status, STATUS_BUILT);
	EXPECT_EQ(refreshes, 2);
	viewNotifications() = saved;
}

TEST_F(Construction, BuildListOffersObsoleteOnlyWithTheToggleAndNoDemolishInTheTutorial)
{
	const ViewNotifications saved = viewNotifications();
	ASSERT_TRUE(allocStructureAvailability());
	for (size_t i = 0; i < asStructureStats.size(); ++i)
	{
		structureAvailability[0][i] = ITEM_AVAILABLE;
	}
	// The Kind values double as indices into asStructureStats and into a player's row of the
	// availability table.
	structureAvailability[0][TOWER] = ITEM_SUPERSEDED;
	const auto offered = [](int kind)
	{
		const std::vector<STRUCTURE_STATS *> list = fillStructureList(0, 100, false);
		return std::find(list.begin(), list.end(), &asStructureStats[size_t(kind)]) != list.end();
	};
	bool obsoleteShown = false;
	// The hook reads the local variable when it is called, so changing obsoleteShown affects the
	// next list without installing it again.
	viewNotifications().showObsolete = [&] { return obsoleteShown; };
	EXPECT_FALSE(offered(TOWER));
	obsoleteShown = true;
	EXPECT_TRUE(offered(TOWER));
	EXPECT_TRUE(offered(DEMOLISH));
	// bInTutorial is a global and is cleared again before the test ends, or later build lists
	// would lack the demolish entry.
	bInTutorial = true;
	EXPECT_FALSE(offered(DEMOLISH));
	bInTutorial = false;
	viewNotifications() = saved;
}

TEST_F(Construction, AQueuedBuildNearbyRefusesOnlyTheSelectedPlayersQueuedPlacement)
{
	const ViewNotifications saved = viewNotifications();
	// The stub reports a conflict everywhere, so the three calls below show when it is consulted:
	// for a queued placement (last argument) by the selected player. A direct placement, or player
	// 1's, ignores it.
	viewNotifications().queuedBuildTooClose = [](const STRUCTURE_STATS *, Vector2i, uint16_t) { return true; };
	selectedPlayer = 0;
	const Vector2i spot{10 * 128 + 64, 10 * 128 + 64};
	EXPECT_FALSE(validLocation(stats(TOWER), spot, 0, 0, true));
	EXPECT_TRUE(validLocation(stats(TOWER), spot, 0, 0, false));
	EXPECT_TRUE(validLocation(stats(TOWER), spot, 0, 1, true));
	viewNotifications() = saved;
	// With the saved hooks back, the very call that was refused passes, so the spot itself was
	// fine.
	EXPECT_TRUE(validLocation(stats(TOWER), spot, 0, 0, true));
}

TEST_F(Construction, TheStatusLineSaysHowABuildingStands)
{
	const ViewNotifications saved = viewNotifications();
	std::vector<std::string> lines;
	viewNotifications().consoleLine = [&](const std::string &text, int, int) { lines.push_back(text); };
	// Debug mode off, as a game starts with its player seated and wanting none (an earlier test of the process
	// may have ended with nobody seated, which leaves the debug lines allowed).
	const bool seated = NetPlay.players[0].allocated;
	NetPlay.players[0].allocated = true;
	debugInputManager().setPlayerWantsDebugMappings(0, false);
	NetPlay.players[0].allocated = seated;
	// The derrick is there for the generator to link to, which gives the "Connected 1 of 4" in its
	// line.
	place(DERRICK, 4, 20);
	STRUCTURE *generator = place(GENERATOR, 10, 10);
	generator->body = 700;
	printStructureInfo(generator);
	STRUCTURE *tower = place(TOWER, 20, 20);
	printStructureInfo(tower);
	// A planned blueprint made directly, without being placed on the map. It must print nothing,
	// which is why two lines are expected after three calls.
	STRUCTURE plan(0, 0);
	plan.pStructureType = stats(TOWER);
	plan.status = STATUS_BLUEPRINT_PLANNED;
	printStructureInfo(&plan);
	EXPECT_EQ(lines, (std::vector<std::string>{"S3 - Connected 1 of 4 - Hitpoints 700/800", "S6 - Hitpoints 700/700"}));
	viewNotifications() = saved;
}

TEST_F(Construction, LimitsRefuseOnceReached)
{
	// The limit is stored in the per-player upgrade values, so it is set for all players. The
	// count is per player too: player 0 is full with one tower while player 1 still has room.
	for (auto &u : stats(TOWER)->upgrade)
	{
		u.limit = 1;
	}
	EXPECT_NE(place(TOWER, 5, 5), nullptr);
	datatest::LogCapture log;
	EXPECT_EQ(place(TOWER, 8, 5), nullptr);
	EXPECT_TRUE(log.contains(LOG_ERROR, "could not be built due to building limits (has 1, max 1)"));
	EXPECT_TRUE(structureLimitReached(TOWER, 0));
	EXPECT_FALSE(structureLimitReached(TOWER, 1));
}

TEST_F(Construction, ModulesGoOnlyOnTheirBase)
{
	STRUCTURE *factory = place(FACTORY, 14, 14);
	STRUCTURE *lab = place(LAB, 6, 6);
	// Half the hit points, to show that adding a module neither repairs nor damages the building:
	// body is still 500 afterwards.
	factory->body = 500;
	{
		datatest::LogCapture log;
		EXPECT_EQ(buildStructureDir(stats(FACTORY_MODULE), lab->pos.x, lab->pos.y, 0, 0, false, 4242), nullptr);
		EXPECT_TRUE(log.contains(LOG_INFO, "Factory module 4242 trying to upgrade structure of type"))
		    << "named by the id the module was to be built with, not the building's";
	}
	EXPECT_EQ(lab->capacity, 0);
	// A module does not become a structure of its own. The call returns the factory, with its
	// capacity raised and its status back to being built.
	EXPECT_EQ(buildStructureNewId(stats(FACTORY_MODULE), factory->pos.x, factory->pos.y, 0, false), factory);
	EXPECT_EQ(factory->capacity, 1);
	EXPECT_EQ(factory->status, STATUS_BEING_BUILT);
	EXPECT_EQ(factory->body, 500u);
	// Only the module's own 300 points remain to be done; the factory's earlier work is not
	// repeated.
	EXPECT_EQ(structureBuildPointsToCompletion(*factory), 300u);
	structureBuild(factory, nullptr, 300, 10);
	// The module is paid like a building, its whole price of 90 with the first points.
	EXPECT_EQ(getPower(0), 1000 - 90);
	EXPECT_EQ(factory->status, STATUS_BUILT);
	// Two more modules bring the capacity to 3, the most a factory takes.
	for (int i = 0; i < 2; ++i)
	{
		buildStructureNewId(stats(FACTORY_MODULE), factory->pos.x, factory->pos.y, 0, true);
		buildingComplete(factory);
	}
	EXPECT_EQ(factory->capacity, 3);
	datatest::LogCapture log;
	// A fourth module is declined, but the factory is still returned, not nullptr, so a caller
	// can't tell from the pointer whether the module was used. The capacity and the log show it.
	EXPECT_EQ(buildStructureDir(stats(FACTORY_MODULE), factory->pos.x, factory->pos.y, 0, 0, true, 4343), factory);
	EXPECT_EQ(factory->capacity, 3);
	EXPECT_TRUE(log.contains(LOG_INFO, "Did not use upgrade 4343 trying to upgrade structure of type"));
}

// Registered models of the given height, one per name, in order.
std::vector<iIMDBaseShape *> models(std::initializer_list<const char *> names, int height = 100)
{
	std::vector<iIMDBaseShape *> list;
	for (const char *name : names)
	{
		auto model = std::make_unique<iIMDShape>();
		model->modelName = name;
		// The bounds are set by hand, as there is no geometry to derive them from; height is the
		// top of the y axis, which points up.
		model->boundsMin = {-60, 0, -60};
		model->boundsMax = {60, height, 60};
		// The move hands the model to the registry. The list holds borrowed pointers, usable until
		// modelShutdown.
		list.push_back(modelRegister(std::move(model)));
	}
	return list;
}

TEST_F(Construction, ModelsFollowModulesAndWallShapes)
{
	// The entries are stages: 0 is the bare factory, 1 the look while a module is being added, 2
	// the factory with one module.
	const std::vector<iIMDBaseShape *> stages = models({"fac.pie", "fac-building.pie", "fac1.pie"});
	stats(FACTORY)->pIMD = stages;
	STRUCTURE *factory = place(FACTORY, 14, 14);
	EXPECT_EQ(factory->sDisplay.imd, stages[0]);
	ASSERT_EQ(buildStructureNewId(stats(FACTORY_MODULE), factory->pos.x, factory->pos.y, 0, false), factory);
	EXPECT_EQ(factory->sDisplay.imd, stages[1]) << "the building with its module under construction";
	// The earlier model is kept while the module is under construction and dropped on completion.
	EXPECT_EQ(factory->prebuiltImd, stages[0]);
	buildingComplete(factory);
	EXPECT_EQ(factory->sDisplay.imd, stages[2]);
	EXPECT_EQ(factory->prebuiltImd, nullptr);
	// Past the last stage the last model stays.
	ASSERT_EQ(buildStructureNewId(stats(FACTORY_MODULE), factory->pos.x, factory->pos.y, 0, false), factory);
	EXPECT_EQ(factory->sDisplay.imd, stages[1]);
	buildingComplete(factory);
	EXPECT_EQ(factory->sDisplay.imd, stages[2]);

	const std::vector<iIMDBaseShape *> shapes = models({"wall.pie", "wallx.pie", "wallt.pie"});
	stats(WALL)->pIMD = shapes;
	// A column of walls at x = 5, y = 4 to 6, joined by one at (6, 5). The middle wall then has
	// three neighbours and changes to the T shape, while the end at (5, 4), with one neighbour,
	// keeps the plain one.
	for (int32_t ty = 4; ty <= 6; ++ty)
	{
		ASSERT_NE(buildStructureNewId(stats(WALL), 5 * 128 + 64, ty * 128 + 64, 0, false), nullptr);
	}
	ASSERT_NE(buildStructureNewId(stats(WALL), 6 * 128 + 64, 5 * 128 + 64, 0, false), nullptr);
	EXPECT_EQ(static_cast<STRUCTURE *>(mapTile(5, 4)->psObject)->sDisplay.imd, shapes[0]);
	EXPECT_EQ(static_cast<STRUCTURE *>(mapTile(5, 5)->psObject)->sDisplay.imd, shapes[2]) << "T-junction";
	modelShutdown();
}

TEST_F(Construction, TallBuildingsBlockAircraftUntilRemoved)
{
	// The two heights sit on both sides of the threshold: 201 blocks aircraft and 200 does not.
	stats(TOWER)->pIMD = models({"mast.pie"}, 201);
	stats(LAB)->pIMD = models({"hut.pie"}, 200);
	STRUCTURE *tower = place(TOWER, 8, 8);
	place(LAB, 12, 12);
	// The block map is a flat array indexed x + y * 32, for a map 32 tiles wide.
	EXPECT_NE(blockMaps[0][8 + 8 * 32] & BLOCKMAP_BUILDING, 0);
	EXPECT_EQ(blockMaps[0][12 + 12 * 32] & BLOCKMAP_BUILDING, 0);
	removeStruct(tower, true);
	EXPECT_EQ(blockMaps[0][8 + 8 * 32] & BLOCKMAP_BUILDING, 0);
	modelShutdown();
}

TEST_F(Construction, PlacementRulesRefuseBadGround)
{
	tileTerrainTypes[1] = TER_WATER;
	tileTerrainTypes[2] = TER_CLIFFFACE;
	mapTile(20, 8)->texture = 1;
	mapTile(8, 20)->texture = 2;
	mapTile(24, 24)->height = 120;
	mapGridFinish();
	// The area covers tiles 24 to 26 by 4 to 6 and belongs to player 3, so it closes the "landing
	// zone" case to player 0.
	setPlayerNoGoArea(26, 6, 24, 4, 3); // corners in any order
	place(FACTORY, 14, 14);
	STRUCTURE *enemy = place(FACTORY, 22, 14, 1);
	// Marks the enemy factory as seen by player 0, as the case below is about touching an enemy
	// that is visible.
	enemy->visible[0] = 255;
	const BASE_STATS *lab = stats(LAB);
	struct Case
	{
		int32_t x, y;
		bool valid;
		const char *what;
	};
	// A lab is 2 by 2, so its position is a tile corner: at 12 * 128 it covers tiles 11 and 12,
	// right against the own factory on 13 to 15. At 20 * 128 it covers 19 and 20, against the
	// enemy's on 21 to 23. At 24 * 128 the raised corner is in the middle of the site.
	const Case cases[] = {
	    {6 * 128, 6 * 128, true, "open ground"},
	    {20 * 128, 8 * 128, false, "water"},
	    {8 * 128 + 128, 20 * 128 + 128, false, "cliff"},
	    {14 * 128, 14 * 128, false, "another structure"},
	    {12 * 128, 12 * 128, false, "touching own factory"},
	    {20 * 128, 14 * 128, false, "touching a visible enemy"},
	    {24 * 128, 24 * 128, false, "slope over 50"},
	    {25 * 128, 5 * 128, false, "landing zone"},
	    {2 * 128, 10 * 128, false, "near the scroll limit"},
	    {-400, 10 * 128, false, "outside the map"},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(validLocation(lab, {c.x, c.y}, 0, 0, false), c.valid) << c.what;
	}
	// Tile (20, 16) touches the enemy factory's corner tile (21, 15) diagonally, which a lab would
	// not be allowed to do.
	EXPECT_TRUE(validLocation(stats(TOWER), {20 * 128 + 64, 16 * 128 + 64}, 0, 0, false)) << "a tower packs tighter";
	EXPECT_FALSE(validLocation(lab, {6 * 128, 6 * 128}, 0, 11, false));
	// Terrain types and landing zones are global tables and would change what later tests may
	// build on.
	tileTerrainTypes[1] = tileTerrainTypes[2] = 0;
	resetLandingZones();
}

// A site on a slope is levelled to the middle of its corners: ground brought down further than the 42 its water
// surface lies below it is stood on, seen over and drawn where it now lies, not at that surface.
TEST_F(Construction, LevelledGroundLiesWhereTheLevellingPutIt)
{
	for (int y = 13; y <= 16; ++y)
	{
		for (int x = 13; x <= 16; ++x)
		{
			TERRAIN_TILE *tile = mapTile(x, y);
			// One corner stands out so that the middle of the extremes, (100 + 300) / 2 = 200,
			// differs from the average of the 16 corners, which would be 112.5.
			tile->height = x == 16 && y == 16 ? 300 : 100;
			tile->waterLevel = tile->height - 42; // as the map's load puts it
		}
	}
	ASSERT_NE(buildStructureNewId(stats(FACTORY), 1900, 1900, 0, false), nullptr); // corners 13 to 16
	EXPECT_EQ(mapTile(16, 16)->height, 200);
	// This corner's water level was 300 - 42 = 258, above the levelled ground. The height read
	// must be 200, not 258.
	EXPECT_EQ(map_Height(16 * 128, 16 * 128), 200);
	EXPECT_EQ(map_Height(13 * 128, 13 * 128), 200);
}

// Levelling a site redraws the ground it changed and sets the walls and defences beside it on the new ground.
TEST_F(Construction, LevellingRedrawsTheGroundAndResetsTheWallsBesideIt)
{
	for (int y = 12; y <= 17; ++y)
	{
		for (int x = 11; x <= 17; ++x)
		{
			setTileHeight(x, y, x >= 13 && y >= 13 && y <= 16 && x <= 16 ? 400 : 100);
		}
	}
	// The extremes of the site are now 400 and 600, so levelling gives 500 and no corner keeps its
	// old height.
	setTileHeight(16, 16, 600);
	// The wall's tile 12 ends at corner 13, which it shares with the site, so levelling moves the
	// ground under it.
	STRUCTURE *wall = place(WALL, 12, 14);      // left of the site's corners 13 to 16
	STRUCTURE *farWall = place(WALL, 10, 14);   // two tiles away: not beside it
	const int32_t wallBefore = wall->pos.z, farBefore = farWall->pos.z;
	const ViewNotifications saved = viewNotifications();
	std::vector<std::pair<int32_t, int32_t>> redrawn;
	viewNotifications().tileChanged = [&](int32_t x, int32_t y) { redrawn.emplace_back(x, y); };
	ASSERT_NE(buildStructureNewId(stats(FACTORY), 1900, 1900, 0, false), nullptr); // levelled to 500
	viewNotifications() = saved;
	// Three tiles have four corners along a side, hence 4 * 4 = 16 changed points.
	EXPECT_EQ(redrawn.size(), 16u) << "every corner moved from 400 or 600 to 500";
	EXPECT_NE(std::find(redrawn.begin(), redrawn.end(), std::make_pair(16, 16)), redrawn.end());
	EXPECT_GT(wall->pos.z, wallBefore) << "the wall stands on the raised corner of the site";
	const int32_t wallAfter = wall->pos.z;
	// Aligning again must change nothing; a difference would mean the wall had been set before the
	// levelling was complete.
	alignStructure(wall);
	EXPECT_EQ(wall->pos.z, wallAfter) << "it was already aligned to the ground as it now is";
	EXPECT_EQ(farWall->pos.z, farBefore);
}

TEST_F(Construction, BlueprintSpacingDependsOnPackability)
{
	// Walls pack tightly: one tile apart, 768 - 640 = 128, is no conflict.
	EXPECT_FALSE(blueprintsConflict(stats(WALL), {640, 640}, 0, stats(WALL), {768, 640}, 0));
	// At 256 apart the two labs touch at a corner, which is too close; at 384 a free tile lies
	// between them, which is enough.
	EXPECT_TRUE(blueprintsConflict(stats(LAB), {1024, 1024}, 0, stats(LAB), {1280, 1280}, 0));
	EXPECT_FALSE(blueprintsConflict(stats(LAB), {1024, 1024}, 0, stats(LAB), {1408, 1408}, 0));
	// The same stats at the same place and direction count as the same blueprint, not as two that
	// collide.
	EXPECT_FALSE(blueprintsConflict(stats(LAB), {1024, 1024}, 0, stats(LAB), {1024, 1024}, 0));
}

TEST_F(Construction, GeneratorTakesFourDerricksAndMakesPower)
{
	STRUCTURE *derricks[5];
	for (int i = 0; i < 5; ++i)
	{
		derricks[i] = place(DERRICK, 4 + 2 * i, 20);
		ASSERT_NE(derricks[i], nullptr);
	}
	selectedPlayer = 0;
	EXPECT_EQ(countUnlinkedExtractors(), 5u);
	// A new generator picks up derricks already standing, up to four, so one of the five stays
	// without a generator.
	STRUCTURE *generator = place(GENERATOR, 10, 10);
	EXPECT_EQ(countUnlinkedExtractors(), 1u);
	int linked = 0;
	for (STRUCTURE *d : derricks)
	{
		linked += d->pFunctionality->resourceExtractor.psPowerGen == generator;
	}
	EXPECT_EQ(linked, 4);
	setPower(0, 0);
	for (int i = 0; i < 10; ++i)
	{
		tick();
		updatePlayerPower(0, 1);
	}
	EXPECT_GT(getPower(0), 0);

	// The second generator takes the leftover derrick and has three places free.
	STRUCTURE *second = place(GENERATOR, 16, 10);
	EXPECT_EQ(countUnlinkedExtractors(), 0u);
	// Destroying the first generator frees its four derricks. The second takes three at once,
	// making 1 + 3 = 4, and one is left over.
	destroyStruct(generator, gameTime);
	EXPECT_EQ(countUnlinkedExtractors(), 1u);
	int onSecond = 0;
	for (STRUCTURE *d : derricks)
	{
		onSecond += d->pFunctionality->resourceExtractor.psPowerGen == second;
	}
	EXPECT_EQ(onSecond, 4);
}

TEST_F(Construction, DestroyedStructuresReleaseWhatTheyHeld)
{
	// Has to exist before the derrick is destroyed: the feature left behind is made from
	// oilResourceStats.
	const FreedOil oil;
	STRUCTURE *generator = place(GENERATOR, 10, 10);
	STRUCTURE *derrick = place(DERRICK, 20, 20);
	ASSERT_EQ(derrick->pFunctionality->resourceExtractor.psPowerGen, generator);
	destroyStruct(derrick, gameTime);
	// The link is cleared on the generator's side too, or it would go on pointing at a derrick
	// that is gone.
	EXPECT_EQ(generator->pFunctionality->powerGenerator.apResExtractors[0], nullptr);
	BASE_OBJECT *back = mapTile(20, 20)->psObject;
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->type, OBJ_FEATURE);
	EXPECT_EQ(stats(DERRICK)->curCount[0], 0);
	// A destroyed derrick also leaves its site burning.
	EXPECT_TRUE(fireOnLocation(20 * 128 + 64, 20 * 128 + 64));

	STRUCTURE *first = place(FACTORY, 14, 14);
	STRUCTURE *second = place(FACTORY, 20, 8);
	EXPECT_EQ(first->pFunctionality->factory.psAssemblyPoint->factoryInc, 0);
	EXPECT_EQ(second->pFunctionality->factory.psAssemblyPoint->factoryInc, 1);
	destroyStruct(first, gameTime);
	EXPECT_EQ(mapTile(14, 14)->psObject, nullptr);
	EXPECT_EQ(auxTile(14, 14, 0) & AUXBITS_BLOCK, 0);
	// Factory numbers are the lowest free ones. Destroying the first factory releases 0, and the
	// third gets it although 1 is still in use.
	STRUCTURE *third = place(FACTORY, 14, 14);
	ASSERT_NE(third, nullptr);
	EXPECT_EQ(third->pFunctionality->factory.psAssemblyPoint->factoryInc, 0);
	objmemProcessDestroyedList();
}

// The oil a destroyed derrick leaves is news to those who watched it go: the next sensor pass is its first sight,
// which puts the proximity message of free oil before the owner (and, beside it, the "resource here" sound).
TEST_F(Construction, TheOilADestroyedDerrickLeavesIsSeenAfreshByItsWatchingOwner)
{
	gridInitialise();
	const FreedOil oil;
	STRUCTURE *derrick = place(DERRICK, 20, 20);
	ASSERT_NE(derrick, nullptr);
	// Stands two tiles from the derrick, close enough for its sensor to cover the site throughout.
	DROID *watcher = designedUnit(R"({"body": "Light", "propulsion": "Wheels", "sensor": "Mast"})", 18 * 128 + 64,
	                              20 * 128 + 64, 0);
	visTilesUpdate(watcher);
	// One step of the visibility update: time moves on by 100, then the grid is rebuilt, so that
	// objects made since the last pass, such as the oil, are found by the tick that follows.
	const auto visibilityPass = []
	{
		gameTime += 100;
		deltaGameTime = 100;
		visUpdateLevelStep();
		gridReset();
		visibilityTick();
	};
	visibilityPass();
	ASSERT_EQ(derrick->visible[0], UINT8_MAX);
	destroyStruct(derrick, gameTime);
	const BASE_OBJECT *back = mapTile(20, 20)->psObject;
	ASSERT_NE(back, nullptr);
	ASSERT_EQ(back->type, OBJ_FEATURE);
	EXPECT_EQ(back->visible[0], 0) << "the oil starts unseen";
	// The message must come from the sighting, not from the destruction itself.
	EXPECT_TRUE(apsMessages[0].empty());
	visibilityPass();
	EXPECT_GT(back->visible[0], 0);
	ASSERT_EQ(apsMessages[0].size(), 1u) << "no first sight of the freed oil";
	EXPECT_EQ(apsMessages[0].front()->type, MSG_PROXIMITY);
	EXPECT_EQ(apsMessages[0].front()->psObj, back);
	visibilityPass();
	EXPECT_EQ(apsMessages[0].size(), 1u) << "once only";
	releaseAllMessages();
	// Undoes visTilesUpdate for the watcher, so that no tile stays marked as watched after this
	// test.
	clearWatchedTiles(watcher);
	visRemoveAllSpotters();
	objmemProcessDestroyedList();
	gridShutDown();
}

// A building the player sees goes with explosions, its fire and its collapse, a generator's with a shock wave; one
// the player never saw goes unseen.
TEST_F(Construction, ADestroyedBuildingThePlayerSeesExplodesBurnsAndCollapses)
{
	// Effects are wanted here, so the headless mode is switched off first.
	setHeadlessRequested(false);
	clearAllEffects();
	graphicsTime = gameTime;
	const auto effects = []
	{
		// Counts the live effects by group and type, as several of one kind may exist at once.
		std::map<std::pair<int, int>, int> count;
		effectPoolForEach([&count](VisualEffect &e) { ++count[{e.group, e.type}]; });
		return count;
	};
	STRUCTURE *hidden = place(FACTORY, 20, 20, 1);
	ASSERT_NE(hidden, nullptr);
	// Sight is cleared by hand, so that nothing set during placing can make the building count as
	// seen.
	std::fill(std::begin(hidden->visible), std::end(hidden->visible), uint8_t(0));
	destroyStruct(hidden, gameTime);
	EXPECT_TRUE(effects().empty());

	STRUCTURE *generator = place(GENERATOR, 10, 10);
	ASSERT_NE(generator, nullptr);
	std::fill(std::begin(generator->visible), std::end(generator->visible), UINT8_MAX);
	destroyStruct(generator, gameTime);
	const auto seen = effects();
	int explosions = 0;
	for (const auto &[kind, n] : seen)
		explosions += kind.first == EFFECT_EXPLOSION && kind.second == EXPLOSION_MEDIUM ? n : 0;
	EXPECT_EQ(explosions, 4);
	EXPECT_EQ(seen.count({EFFECT_FIRE, FIRE_EXPLODING}), 1u);
	EXPECT_EQ(seen.count({EFFECT_DESTRUCTION, DESTRUCTION_POWER_GEN}), 1u);
	EXPECT_EQ(seen.count({EFFECT_EXPLOSION, EXPLOSION_SHOCKWAVE}), 1u);
	objmemProcessDestroyedList();
	clearAllEffects();
}

// A destroyed building the player sees scorches its footprint (the tiles' light halved) where the player has explored
// the ground, or everywhere while all is revealed; a wall, or a building nobody saw, leaves the ground as it was.
TEST_F(Construction, ADestroyedBuildingScorchesOnlyGroundThePlayerKnows)
{
	struct Case
	{
		const char *what;
		Kind kind;
		bool seen, explored, revealAll;
		uint8_t light; // of the tile under it afterwards, from 200
	};
	// Each row after the first changes one condition or two: the ground unexplored, the same with
	// everything revealed, a wall, and a building out of sight. 100 is the starting 200 halved.
	const Case cases[] = {
	    {"explored", FACTORY, true, true, false, 100},
	    {"unexplored", FACTORY, true, false, false, 200},
	    {"unexplored, all revealed", FACTORY, true, false, true, 100},
	    {"a wall", WALL, true, true, false, 200},
	    {"unseen", FACTORY, false, true, false, 200},
	};
	setHeadlessRequested(false);
	const bool wasRevealed = revealAllEnabled(); // later tests of the program click on what they see
	for (const Case &c : cases)
	{
		STRUCTURE *s = place(c.kind, 10, 10);
		ASSERT_NE(s, nullptr) << c.what;
		// After the placing, which explores the ground the building stands on.
		for (int y = 8; y < 13; ++y)
			for (int x = 8; x < 13; ++x)
			{
				TERRAIN_TILE *tile = mapTile(x, y);
				tile->illumination = tile->ambientOcclusion = 200;
				tile->tileExploredBits = c.explored ? uint16_t(1u << selectedPlayer) : 0;
			}
		setRevealStatus(c.revealAll);
		std::fill(std::begin(s->visible), std::end(s->visible), c.seen ? UINT8_MAX : uint8_t(0));
		// The tile is worked out beforehand, since s must not be used once the destroyed list has
		// been processed.
		const Vector2i at{map_coord(s->pos.x), map_coord(s->pos.y)};
		destroyStruct(s, gameTime);
		// Clears the dead building away before the next case is placed on the same tiles.
		objmemProcessDestroyedList();
		EXPECT_EQ(mapTile(at.x, at.y)->illumination, c.light) << c.what;
		EXPECT_EQ(mapTile(at.x, at.y)->ambientOcclusion, c.light) << c.what;
	}
	setRevealStatus(wasRevealed);
	clearAllEffects();
}

TEST_F(Construction, TruckFindsARouteOntoTheOilItIsToBuildOn)
{
	// The oil resource blocks its tile, so the route must end beside the site being built.
	FEATURE_STATS oil;
	iIMDBaseShape model{std::make_unique<iIMDShape>(), "", ""};
	oil.subType = FEAT_OIL_RESOURCE;
	oil.model = &model;
	ASSERT_NE(buildFeatureNewId(&oil, 20 * 128 + 64, 20 * 128 + 64, true), nullptr);
	DROID *truck =
	    designedUnit(R"({"body": "Light", "propulsion": "Wheels", "construct": "Arm"})", 8 * 128 + 64, 8 * 128 + 64, 0);
	truck->order.type = DORDER_BUILD;
	truck->order.psStats = stats(DERRICK);
	truck->order.pos = {20 * 128 + 64, 20 * 128 + 64};
	// A single worker is enough for one request; it must be running before the route is asked for.
	fpathStartWorkers(1);
	ASSERT_EQ(fpathDroidRoute(truck, truck->order.pos.x, truck->order.pos.y, FMT_MOVE), FPR_WAIT);
	// Set by hand, as the movement code does not run here. It marks the truck as waiting, so the
	// second call collects the finished route instead of starting a new request.
	truck->sMove.Status = MOVEWAITROUTE;
	EXPECT_EQ(fpathDroidRoute(truck, truck->order.pos.x, truck->order.pos.y, FMT_MOVE), FPR_OK);
	fpathStopThreads();
	ASSERT_FALSE(truck->sMove.asPath.empty());
	const Vector2i end = truck->sMove.asPath.back();
	// The route may stop on the oil's tile or on one of its eight neighbours.
	EXPECT_LE(std::abs(map_coord(end.x) - 20), 1);
	EXPECT_LE(std::abs(map_coord(end.y) - 20), 1);
}

TEST_F(Construction, MissionStatisticsCountTheSelectedPlayersBuildingsButNoWalls)
{
	selectedPlayer = 0;
	scoreInitMission();
	// The alliance is entered in both directions, so that it holds whichever of the two players is
	// asked about.
	alliances[0][2] = alliances[2][0] = ALLIANCE_FORMED;
	STRUCTURE *ownLab = place(LAB, 6, 6, 0);
	STRUCTURE *ownWall = place(WALL, 10, 6, 0);
	STRUCTURE *enemyLab = place(LAB, 6, 12, 1);
	STRUCTURE *enemyWall = place(WALL, 10, 12, 1);
	STRUCTURE *allyLab = place(LAB, 6, 18, 2);
	ASSERT_TRUE(ownLab && ownWall && enemyLab && enemyWall && allyLab);
	// Five structures are placed and one counts: player 0's wall is left out, and so are the
	// buildings of players 1 and 2.
	EXPECT_EQ(scoreMissionData().strBuilt, 1u) << "only the selected player's, and no wall";
	for (STRUCTURE *s : {ownLab, ownWall, enemyLab, enemyWall, allyLab})
	{
		destroyStruct(s, gameTime);
	}
	EXPECT_EQ(scoreMissionData().strLost, 1u);
	// The enemy's lab is the one kill. The enemy's wall does not count, nor does the lab of the
	// allied player 2.
	EXPECT_EQ(scoreMissionData().strKilled, 1u) << "an ally's loss is not a kill";
	objmemProcessDestroyedList();
	resetAlliances();
}

// Placing a structure explores its footprint and one more row and column for its owner and the owner's allies; a
// completed satellite uplink explores the whole map for them.
TEST_F(Construction, PlacingAndAnUplinkExploreForTheOwnerAndItsAllies)
{
	// Counts the tiles whose explored bit for this player is set.
	const auto exploredBy = [](unsigned player)
	{
		int n = 0;
		for (int y = 0; y < mapHeight; ++y)
			for (int x = 0; x < mapWidth; ++x)
				n += (mapTile(x, y)->tileExploredBits >> player) & 1;
		return n;
	};
	for (int y = 0; y < mapHeight; ++y)
		for (int x = 0; x < mapWidth; ++x)
			mapTile(x, y)->tileExploredBits = 0;
	// Bit 2 in player 0's entry makes player 2 share what player 0 explores.
	alliancebits[0] |= uint16_t(1u << 2);
	STRUCTURE *lab = place(LAB, 10, 10, 0, false);
	ASSERT_NE(lab, nullptr);
	// Half of the two-tile width is 128, so this is the first tile of the footprint; corner + 2 is
	// then the extra row and column beyond it.
	const int corner = map_coord(lab->pos.x - 64 * 2);
	EXPECT_EQ(exploredBy(0), 9) << "a 2 x 2 building explores 3 x 3 tiles";
	EXPECT_EQ(exploredBy(2), 9) << "and so does the owner's ally";
	EXPECT_EQ(exploredBy(1), 0);
	EXPECT_TRUE(mapTile(corner, corner)->tileExploredBits & 1);
	EXPECT_TRUE(mapTile(corner + 2, corner + 2)->tileExploredBits & 1);

	// Turns the small tower into an uplink, so that the effect of completion can be tested with a
	// building at hand.
	stats(TOWER)->type = REF_SAT_UPLINK;
	ASSERT_NE(place(TOWER, 20, 20, 0, false), nullptr);
	EXPECT_LT(exploredBy(0), 32 * 32) << "only completion reveals the map";
	place(TOWER, 25, 25, 0, true);
	EXPECT_EQ(exploredBy(0), 32 * 32);
	EXPECT_EQ(exploredBy(2), 32 * 32);
	EXPECT_EQ(exploredBy(1), 0);
	resetAlliances();
}

TEST_F(Construction, DamageFractionFollowsBodyAndProgress)
{
	STRUCTURE *tower = place(TOWER, 8, 8);
	EXPECT_EQ(getStructureDamage(tower), 0u);
	tower->body = 350;
	// The fraction has 65536 as its whole: 350 of 700 hit points missing gives 32768.
	EXPECT_EQ(getStructureDamage(tower), 32768u);
	// More hit points than the maximum must read as undamaged, not as a negative value that wraps
	// around.
	tower->body = 5000;
	EXPECT_EQ(getStructureDamage(tower), 0u);
	STRUCTURE *lab = buildStructureNewId(stats(LAB), 1600, 1600, 0, false);
	lab->currentBuildPts = 200;
	// Half built, 200 of 400 points. Damage is measured against the hit points possible at this
	// progress, so an unfinished building is not damaged merely for being unfinished.
	lab->body = structureCurrentMaxBody(lab);
	EXPECT_EQ(getStructureDamage(lab), 0u);
}

// A structure placed where the local player sees it puffs five clouds of dust around its centre; one built out of
// sight, or loaded from a save, puffs none.
TEST_F(Construction, APlacedStructurePuffsDustWhereItIsSeen)
{
	std::vector<Vector3i> puffs;
	const auto installed = viewNotifications().effect;
	viewNotifications().effect = [&puffs](const SimEffect &e)
	{
		if (e.group == EFFECT_DUST_PUFF && e.type == DUST_PUFF_PLACEMENT)
		{
			puffs.push_back(e.position);
		}
	};
	selectedPlayer = 0;
	// God mode would make the first, unseen placement visible.
	godMode = false;
	ASSERT_NE(buildStructureNewId(stats(TOWER), 1000, 1000, 0, false), nullptr);
	EXPECT_TRUE(puffs.empty()) << "not seen";
	// Bit 0 stands for player 0, so this one tile counts as seen by the local player.
	mapTile(map_coord(1500), map_coord(1500))->sensorBits |= 1;
	STRUCTURE *seen = buildStructureNewId(stats(TOWER), 1500, 1500, 0, false);
	ASSERT_NE(seen, nullptr);
	ASSERT_EQ(puffs.size(), 5u);
	EXPECT_EQ(puffs[0].x, seen->pos.x);
	// Effects use y for height, so the map's y appears as z.
	EXPECT_EQ(puffs[0].z, seen->pos.y);
	EXPECT_EQ(puffs[1].x, seen->pos.x - 30);
	// This tile is seen as well, so the missing dust can be due only to the last argument, which
	// marks a restored structure.
	mapTile(map_coord(2000), map_coord(2000))->sensorBits |= 1;
	ASSERT_NE(buildStructureNewId(stats(TOWER), 2000, 2000, 0, true), nullptr);
	EXPECT_EQ(puffs.size(), 5u) << "none for a structure a save puts back";
	viewNotifications().effect = installed;
}

// A mission that expands into limbo rebuilds the player's base before its map grows: a restored factory's delivery
// point goes where it would stand on the whole map, not to the nearest tile inside the smaller map's scroll limits.
TEST_F(Construction, RestoredFactoryOfALimboMissionPlacesItsDeliveryPointAgainstTheWholeMap)
{
	const int32_t limits[4] = {scrollMinX, scrollMinY, scrollMaxX, scrollMaxY};
	const LEVEL_TYPE missionType = mission.type;
	// Shrinks the playable area to 24 tiles, so that a factory at tile 20 has its usual delivery
	// point near the limit.
	scrollMinX = scrollMinY = 0;
	scrollMaxX = scrollMaxY = 24;
	for (const LEVEL_TYPE type : {LDS_EXPAND_LIMBO, LDS_CAMSTART})
	{
		mission.type = type;
		STRUCTURE *factory = place(FACTORY, 20, 20);
		ASSERT_NE(factory, nullptr);
		const FLAG_POSITION *psFlag = factory->pFunctionality->factory.psAssemblyPoint;
		ASSERT_NE(psFlag, nullptr);
		if (type == LDS_EXPAND_LIMBO)
		{
			// The factory covers tiles 19 to 21, so the point belongs in the centre of tile 22. In
			// the other mission type that is too near the limit of 24 and the point is moved back.
			EXPECT_EQ(psFlag->coords.x, 22 * 128 + 64) << "half a tile beyond the footprint's corner";
			EXPECT_EQ(psFlag->coords.y, 22 * 128 + 64);
		}
		else
		{
			EXPECT_LT(psFlag->coords.x, 21 * 128) << "moved inside the scroll limits";
		}
		// Placing against the whole map widens the limits for a moment; they must read as before
		// once the factory stands.
		EXPECT_EQ(scrollMaxX, 24) << "the limits come back";
		EXPECT_EQ(scrollMinY, 0);
		// The second round builds on the same tiles, so the first factory has to be gone by then.
		removeStruct(factory, true);
		objmemProcessDestroyedList();
	}
	mission.type = missionType;
	scrollMinX = limits[0];
	scrollMinY = limits[1];
	scrollMaxX = limits[2];
	scrollMaxY = limits[3];
}
} // namespace
