// A skirmish level starting from its map: the bundled rules, a small map written by the test, and what the level
// start places, refuses and leaves behind.
#include "levelstart_fixture.h"

#include "lib/framework/resource.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"
#include "src/control/gameloopstate.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/input/keybind.h"
#include "src/map/mapgrid.h"
#include "src/objects/gamesettings.h"
#include "src/objects/missionlists.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/gameload.h"
#include "src/script/startpositions.h"
#include "src/stats/power.h"
#include "src/stats/templaterules.h"
#include "src/structure/construction.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

namespace
{

TEST_F(LevelStartTest, MapObjectsArePlacedWithFreshIdsForTheirSlots)
{
	levelmap::LevelMap level;
	json factory = place("name", "A0LightFactory", 10, 5, 0);
	factory["modules"] = 2;
	json hqWithModules = place("name", "A0CommandCentre", 12, 10, 0);
	hqWithModules["modules"] = 1;
	level.structures = {place("name", "A0CommandCentre", 5, 5, 1),
	                    place("name", "A0ResourceExtractor", 9, 9, 0),
	                    place("name", "NoSuchBuilding", 7, 7, 0),
	                    place("name", "A0PowerGenerator", 2, 8, 0),
	                    factory,
	                    hqWithModules};
	level.features = {{{"name", "OilResource"}, {"position", {6 * 128 + 64, 10 * 128 + 64}}, {"id", 7}},
	                  {{"name", "OilResource"}, {"position", {8 * 128 + 64, 12 * 128 + 64}}, {"id", 7}},
	                  {{"name", "OilResource"}, {"position", {10 * 128 + 64, 12 * 128 + 64}}, {"player", 1}}};
	level.droids = {place("template", "Truck", 4, 10, 0), place("template", "Truck", 5, 11, 0),
	                place("template", "NoSuchDesign", 6, 11, 1)};
	LogCapture log;
	powerCalculated = false;
	ASSERT_TRUE(startLevel(level));
	EXPECT_TRUE(powerCalculated) << "a finished load marks its power state complete";

	ASSERT_EQ(apsStructLists[1].size(), 1u);
	const STRUCTURE *hq = *apsStructLists[1].begin();
	EXPECT_EQ(hq->pStructureType->id, "A0CommandCentre");
	EXPECT_EQ(hq->status, STATUS_BUILT);
	EXPECT_EQ(scriptGetStartPos(1), Vector2i(hq->pos.x, hq->pos.y));
	ASSERT_EQ(apsStructLists[0].size(), 3u) << "unknown and edge structures are skipped";
	EXPECT_TRUE(log.contains(LOG_ERROR, "Structure A0CommandCentre can't have modules."));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Structure type \"NoSuchBuilding\" unknown"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Structure A0PowerGenerator, coord too near the edge of the map"));
	const STRUCTURE *placedFactory = nullptr;
	for (const STRUCTURE *s : apsStructLists[0])
	{
		placedFactory = s->pStructureType->type == REF_FACTORY ? s : placedFactory;
	}
	ASSERT_NE(placedFactory, nullptr);
	for (const STRUCTURE *s : apsStructLists[0])
	{
		EXPECT_EQ(s->status, s->pStructureType->type == REF_HQ ? STATUS_BEING_BUILT : STATUS_BUILT)
		    << "a building refused its modules is left uncompleted";
	}
	EXPECT_EQ(placedFactory->capacity, 2) << "the factory's two modules";
	EXPECT_EQ(placedFactory->status, STATUS_BUILT);

	ASSERT_EQ(apsFeatures.size(), 3u);
	int withoutPlayer = 0;
	for (const FEATURE *f : apsFeatures)
	{
		withoutPlayer += f->player == PLAYER_FEATURE;
		EXPECT_NE(f->id, 7u) << "placed objects get new ids";
	}
	EXPECT_EQ(withoutPlayer, 3) << "a skirmish map's features belong to no player";
	EXPECT_TRUE(log.contains(LOG_ERROR, "Found duplicate hard-coded object ID in map data: 7"));

	ASSERT_EQ(apsDroidLists[0].size(), 2u);
	EXPECT_TRUE(apsDroidLists[1].empty());
	EXPECT_TRUE(log.contains(LOG_ERROR, "Unable to find template for NoSuchDesign for player 1 -- unit skipped"));
	// The first truck of a slot without a start position gives it one; the second does not move it.
	EXPECT_EQ(scriptGetStartPos(0), Vector2i(4 * 128 + 64, 10 * 128 + 64));

	EXPECT_EQ(mission.type, LDS_CAMSTART);
	EXPECT_FALSE(isGameTimeStopped());
}

TEST_F(LevelStartTest, ScrollLimitsComeFromTheLevelAndStayOnTheMap)
{
	struct Case
	{
		int32_t minX, minY;
		uint32_t maxX, maxY;
		int32_t wantMinX, wantMinY, wantMaxX, wantMaxY;
	};
	const Case cases[] = {
	    {0, 0, 0, 0, 0, 0, 16, 16},   // nothing set: the whole map
	    {2, 3, 10, 12, 2, 3, 10, 12}, // inside the map
	    {2, 3, 40, 50, 2, 3, 16, 16}, // cut to the map
	    {12, 3, 4, 12, 4, 3, 12, 12}, // minimum above maximum: exchanged
	};
	for (const Case &c : cases)
	{
		levelmap::LevelMap level;
		level.scrollMinX = c.minX;
		level.scrollMinY = c.minY;
		level.scrollMaxX = c.maxX;
		level.scrollMaxY = c.maxY;
		ASSERT_TRUE(startLevel(level));
		EXPECT_EQ(std::vector<int32_t>({scrollMinX, scrollMinY, scrollMaxX, scrollMaxY}),
		          std::vector<int32_t>({c.wantMinX, c.wantMinY, c.wantMaxX, c.wantMaxY}))
		    << c.minX << "," << c.minY << " " << c.maxX << "," << c.maxY;
		releaseLevel();
	}
}

TEST_F(LevelStartTest, ALevelWithoutUsableMapDoesNotStart)
{
	struct Case
	{
		const char *name;
		const char *removed; // file of the map folder deleted before the start
		const char *message;
	};
	const Case cases[] = {
	    {"no map", "game.map", "Failed to load map data from path: multiplay/maps/Proving/"},
	    {"no unit list", "droid.json", "Failed to load map droid init from map directory: multiplay/maps/Proving/"},
	    {"no feature list", "feature.json",
	     "Failed to load map feature init from map directory: multiplay/maps/Proving/"},
	    {"no structure list", "struct.json",
	     "Failed to load map structure init from map directory: multiplay/maps/Proving/"},
	};
	for (const Case &c : cases)
	{
		levelmap::LevelMap level;
		level.droids = {place("template", "Truck", 4, 10, 0)};
		LogCapture log;
		powerCalculated = true;
		EXPECT_FALSE(startLevel(level, c.removed)) << c.name;
		EXPECT_FALSE(powerCalculated) << c.name << ": a load that failed leaves the power state incomplete";
		EXPECT_TRUE(log.contains(LOG_ERROR, c.message)) << c.name;
		EXPECT_EQ(psCurrLevel, nullptr) << c.name;
		if (strcmp(c.removed, "game.map") != 0)
		{
			// A failure after the map was built frees what was placed and lets game time run again.
			EXPECT_TRUE(apsDroidLists[0].empty()) << c.name;
			EXPECT_FALSE(isGameTimeStopped()) << c.name;
			EXPECT_TRUE(log.contains(LOG_ERROR, "Game load failed for multiplay/maps/Proving.gam")) << c.name;
		}
		releaseLevel();
	}
}

// In a multiplayer game a factory offers combat designs only once its player has a headquarters (the window test
// from the title produces one): one that the base starts with counts from the start, whatever an earlier game left,
// and so does one the player finishes building.
TEST_F(LevelStartTest, TheHeadquartersFlagFollowsTheBaseAndTheBuilding)
{
	const bool wasMultiPlayer = bMultiPlayer;
	bMultiPlayer = true;
	for (const bool withHQ : {true, false})
	{
		SCOPED_TRACE(withHQ ? "a base with its headquarters" : "a base without one");
		levelmap::LevelMap level;
		level.structures = {place("name", "A0LightFactory", 10, 5, 0), place("name", "A0CommandCentre", 5, 5, 1)};
		if (withHQ)
			level.structures.push_back(place("name", "A0CommandCentre", 5, 10, 0));
		playerBuiltHQ = !withHQ; // what an earlier game left
		ASSERT_TRUE(startLevel(level));
		EXPECT_EQ(playerBuiltHQ, withHQ);
		if (!withHQ)
		{
			STRUCTURE_STATS *hqStats = nullptr;
			for (STRUCTURE_STATS &stats : asStructureStats)
				hqStats = stats.type == REF_HQ ? &stats : hqStats;
			ASSERT_NE(hqStats, nullptr);
			addPower(0, 1000); // the headquarters' price
			STRUCTURE *hq = buildStructureNewId(hqStats, 5 * 128 + 128, 10 * 128 + 128, 0, false);
			ASSERT_NE(hq, nullptr);
			structureBuild(hq, nullptr, int(structureBuildPointsToCompletion(*hq)), 1);
			EXPECT_EQ(hq->status, STATUS_BUILT);
			EXPECT_TRUE(playerBuiltHQ) << "the finished headquarters is noted";
		}
		releaseLevel();
	}
	bMultiPlayer = wasMultiPlayer;
}

// A game left paused (the pause key, a menu that pauses) holds nothing of the next level: its clock runs and neither
// the game nor a part of the frame is paused, or the game loop would run ticks of a world it holds.
TEST_F(LevelStartTest, ALevelStartedAfterAPausedGameRuns)
{
	if (!isGamePaused())
		togglePauseMode(); // the pause key
	ASSERT_TRUE(isGamePaused());
	ASSERT_TRUE(isGameTimeStopped());
	ASSERT_TRUE(startLevel(levelmap::LevelMap()));
	EXPECT_FALSE(isGamePaused());
	EXPECT_FALSE(isGameTimeStopped());
	const GameLoopPauses &pauses = gameLoopPauses();
	EXPECT_FALSE(pauses.update || pauses.script || pauses.scroll || pauses.console);
	releaseLevel();
}

TEST(GameLoadDetailsTest, MapFolderPath)
{
	const std::pair<const char *, const char *> cases[] = {
	    {"savegames/skirmish/QuickSave.gam", "savegames/skirmish/QuickSave/"},
	    {"multiplay/maps/Duel/", "multiplay/maps/Duel/"},
	    {"", "/"},
	    {"maps/X.GAM", "maps/X.GAM/"},
	    {".gam", "/"},
	};
	for (const auto &[path, folder] : cases)
	{
		EXPECT_EQ(GameLoadDetails::makeUserSaveGameLoad(path).getMapFolderPath(), folder) << path;
	}
}

TEST(GameLoadDetailsTest, LoadInitRefusesEmptyPathsAndReplaysOfOtherKinds)
{
	EXPECT_FALSE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("")));
	LogCapture log;
	EXPECT_FALSE(loadGameInit(GameLoadDetails::makeLevelFileLoad("x.vxrp")));
	EXPECT_TRUE(log.contains("Invalid load type"));
	EXPECT_FALSE(GameLoadDetails::makeLevelFileLoad("x.vx").getMapPackage());
	EXPECT_TRUE(log.contains("Not a map package"));
}
} // namespace
