// A game saved on an off-world map: the home base waiting in the mission record is saved beside it and comes back
// into the record on load, with the off-world map in play.
#include "legacyfiles.h"
#include "levelstart_fixture.h"

#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/mission/mission.h"
#include "src/objects/missionlists.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/gameload.h"
#include "src/save/savegame.h"
#include "src/stats/template.h"
#include "src/structure/construction.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

#include <sstream>

namespace fs = std::filesystem;

namespace
{
// One side's map size and objects, in list order.
std::string digest(int32_t width, int32_t height, const PerPlayerDroidLists &droids,
                   const PerPlayerStructureLists &structures, const PerPlayerStructureLists &extractors,
                   const std::list<FLAG_POSITION *> (&flags)[MAX_PLAYERS], const FeatureList &features,
                   const BaseObjectList &oil)
{
	// Written as text so that two states compare with == and a mismatch can be printed. List
	// order, ids, positions, body points and build status are part of it, so a load that reorders
	// or renumbers objects shows up as a difference.
	std::ostringstream out;
	out << "map " << width << "x" << height << "\n";
	for (int p = 0; p < MAX_PLAYERS; ++p)
	{
		for (const DROID *d : droids[p])
		{
			out << "p" << p << " droid " << d->id << " " << d->pos.x << "," << d->pos.y << " body " << d->body << "\n";
		}
		for (const STRUCTURE *s : structures[p])
		{
			out << "p" << p << " struct " << s->id << " " << s->pStructureType->id << " " << s->pos.x << "," << s->pos.y
			    << " status " << int(s->status) << "\n";
		}
		// Extractors, like the oil below, are kept in a list of their own that a load must fill as
		// well. The id is enough, as the position is in the structure's line.
		for (const STRUCTURE *s : extractors[p])
		{
			out << "p" << p << " extractor " << s->id << "\n";
		}
		for (const FLAG_POSITION *f : flags[p])
		{
			out << "p" << p << " flag " << f->coords.x << "," << f->coords.y << " " << int(f->factoryType) << "/"
			    << int(f->factoryInc) << "\n";
		}
	}
	for (const FEATURE *f : features)
	{
		out << "feature " << f->id << " " << f->pos.x << "," << f->pos.y << "\n";
	}
	for (const BASE_OBJECT *o : oil)
	{
		out << "oil " << o->id << "\n";
	}
	return out.str();
}

std::string inPlay()
{
	return digest(mapWidth, mapHeight, apsDroidLists, apsStructLists, apsExtractorLists, apsFlagPositions, apsFeatures,
	              apsOilResources);
}

// The same digest taken from the mission record, so either side can be checked for having ended up
// in the other's place.
std::string waiting()
{
	return digest(mission.mapWidth, mission.mapHeight, mission.apsDroidLists, mission.apsStructLists,
	              mission.apsExtractorLists, mission.apsFlagPosLists, mission.apsFeatureLists, mission.apsOilList);
}

template <typename Stats> Stats *statsNamed(std::vector<Stats> &table, const char *id)
{
	for (Stats &stats : table)
	{
		if (stats.id == id)
		{
			return &stats;
		}
	}
	// Marks the test as failed without stopping it, and the caller gets null.
	ADD_FAILURE() << "no stats " << id;
	return nullptr;
}

// Every test starts with two different maps: the home base in the mission record and a small
// off-world map in play. SetUp() keeps a digest of each, which the tests compare with the state
// after a save or load.
class OffWorldSaveTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		// The home base: a factory with its delivery point, a derrick, units of two players, oil.
		levelmap::LevelMap home;
		home.structures = {place("name", "A0LightFactory", 5, 5, 0), place("name", "A0CommandCentre", 10, 5, 0),
		                   place("name", "A0ResourceExtractor", 9, 9, 0), place("name", "TowerRivet", 10, 11, 1)};
		home.droids = {place("template", "Truck", 8, 8, 0), place("template", "Truck", 8, 12, 1)};
		home.features = {{{"name", "OilResource"}, {"position", {3 * 128 + 64, 12 * 128 + 64}}}};
		startSavableLevel(home);

		// Off to another map: the home base goes into the mission record.
		swapMissionPointers();
		// Must follow the swap: the new 20 by 12 grid becomes the map in play, while the home map
		// is already in the mission record.
		mapGridCreate(20, 12);
		gwNewGateway(4, 2, 4, 6);
		scrollMinX = 1, scrollMinY = 1, scrollMaxX = 19, scrollMaxY = 11;
		mission.type = LDS_MKEEP;
		buildDroid(findTemplateById("Truck"), 6 * 128 + 64, 6 * 128 + 64, 0, false, nullptr);
		buildStructureNewId(statsNamed(asStructureStats, "A0PowerGenerator"), 14 * 128, 6 * 128, 1, false);
		FEATURE *oil = buildFeatureNewId(statsNamed(asFeatureStats, "OilResource"), 16 * 128 + 64, 9 * 128 + 64, false);
		ASSERT_NE(oil, nullptr);
		offWorld = inPlay();
		homeBase = waiting();
		// Equal digests would hide a swap of the two maps. The next two checks make sure the home
		// base has a derrick and a delivery point to lose.
		ASSERT_NE(offWorld, homeBase);
		ASSERT_NE(homeBase.find("extractor"), std::string::npos);
		ASSERT_NE(homeBase.find("flag"), std::string::npos);
	}
	void TearDown() override
	{
		aLevelName[0] = '\0';
		LevelStartTest::TearDown();
		// The mission record is global, so a home base left waiting in it would reach the next
		// test.
		initMission();
		mission.psMapTiles.reset();
	}

	bool load(const char *name) { return loadGameInit(GameLoadDetails::makeUserSaveGameLoad(name)); }

	std::string offWorld, homeBase;
};

TEST_F(OffWorldSaveTest, TheHomeBaseIsSavedBesideTheOffWorldMapAndLoadsBackIntoTheMissionRecord)
{
	ASSERT_TRUE(saveGame("savegames/campaign/Away.gam", GTYPE_SAVE_MIDMISSION));
	// Saving must leave both maps where they were, not just write them out.
	EXPECT_EQ(inPlay(), offWorld);
	EXPECT_EQ(waiting(), homeBase);
	for (const char *file : {"mission.map", "misvis.bjo", "mstruct.json", "mfeature.json"})
	{
		EXPECT_TRUE(fs::exists(writeDir / "savegames/campaign/Away" / file)) << file;
	}

	ASSERT_TRUE(load("savegames/campaign/Away.gam"));
	EXPECT_EQ(inPlay(), offWorld);
	EXPECT_EQ(waiting(), homeBase);
	// The off-world limits were set one tile inside the 20 by 12 map, so they cannot be mistaken
	// for defaults taken from its size. The home map's own limits stay in the record.
	EXPECT_EQ((std::array{scrollMinX, scrollMinY, scrollMaxX, scrollMaxY}), (std::array{1, 1, 19, 11}));
	EXPECT_EQ((std::array{mission.scrollMinX, mission.scrollMaxX}), (std::array{0, 16}));
}

TEST_F(OffWorldSaveTest, AHomeMapThatCannotBeWrittenFailsTheSaveWithBothMapsWhereTheyWere)
{
	// A home map one tile wide is refused by the map writer.
	const int32_t homeWidth = mission.mapWidth;
	mission.mapWidth = 1;
	LogCapture log;
	EXPECT_FALSE(saveGame("savegames/campaign/Stuck.gam", GTYPE_SAVE_MIDMISSION));
	EXPECT_TRUE(
	    log.contains(LOG_ERROR, "saveGame: writeMapFile(\"savegames/campaign/.Stuck.part/mission.map\") failed"));
	// The save is built in the .part folder named in the message; after the failure neither that
	// folder nor a finished one may remain.
	EXPECT_FALSE(fs::exists(writeDir / "savegames/campaign/Stuck"));
	EXPECT_FALSE(fs::exists(writeDir / "savegames/campaign/.Stuck.part"));
	// Had the maps been left swapped, the record would hold the off-world width of 20 here. The
	// real width goes back before the digests are compared, since they include it.
	EXPECT_EQ(mission.mapWidth, 1);
	mission.mapWidth = homeWidth;
	EXPECT_EQ(inPlay(), offWorld);
	EXPECT_EQ(waiting(), homeBase);
	EXPECT_FALSE(isGameTimeStopped());
}

TEST_F(OffWorldSaveTest, AHomeBaseInTheLegacyObjectFilesIsRead)
{
	ASSERT_TRUE(saveGame("savegames/campaign/Old.gam", GTYPE_SAVE_MIDMISSION));
	const fs::path folder = writeDir / "savegames/campaign/Old";
	// With the JSON files gone, the load turns to the .bjo files written below.
	fs::remove(folder / "mstruct.json");
	fs::remove(folder / "mfeature.json");
	writeFile(folder / "mstruct.bjo", structFile({{"A0CommandCentre", 7 * 128 + 64, 3 * 128 + 64, 0, 0, 1, 900}}));
	writeFile(folder / "mfeat.bjo", featFile(14, {{"OilResource", 4321, 2 * 128 + 64, 13 * 128 + 64}}));

	ASSERT_TRUE(load("savegames/campaign/Old.gam"));
	EXPECT_EQ(inPlay(), offWorld);
	const std::string home = waiting();
	EXPECT_NE(home.find("A0CommandCentre"), std::string::npos) << home;
	// The id from the file is kept, and the position is the centre of tile 2, 13: 2 * 128 + 64 =
	// 320 and 13 * 128 + 64 = 1728.
	EXPECT_NE(home.find("feature 4321 320,1728"), std::string::npos) << home;
	EXPECT_EQ(home.find("A0LightFactory"), std::string::npos) << home;
}

TEST_F(OffWorldSaveTest, ABrokenHomeBaseFailsTheLoad)
{
	ASSERT_TRUE(saveGame("savegames/campaign/Good.gam", GTYPE_SAVE_MIDMISSION));
	struct Case
	{
		const char *file;
		const char *content; // null: the file is removed
		const char *message;
		bool early; // nothing is freed: no message of the failed load
	};
	// The last two cases name a .bjo file although the JSON file was damaged: when mfeature.json
	// is missing or mstruct.json holds an array instead of an object, the load tries the legacy
	// file, which is not there either, and reports that one.
	const Case cases[] = {
	    {"mission.map", nullptr, "Failed with: savegames/campaign/Broken/mission.map", true},
	    {"misvis.bjo", "vi", "Failed with: savegames/campaign/Broken/misvis.bjo", false},
	    {"mfeature.json", nullptr, "Failed with: savegames/campaign/Broken/mfeat.bjo", false},
	    {"mstruct.json", "[1]", "Failed with: savegames/campaign/Broken/mstruct.bjo", false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.file);
		const fs::path folder = writeDir / "savegames/campaign/Broken";
		// Cleared first because fs::copy() without options fails on files that already exist, and
		// the damage of one case must not carry into the next.
		fs::remove_all(folder);
		fs::copy(writeDir / "savegames/campaign/Good", folder);
		if (c.content)
		{
			writeFile(folder / c.file, c.content);
		}
		else
		{
			fs::remove(folder / c.file);
		}
		LogCapture log;
		EXPECT_FALSE(load("savegames/campaign/Broken.gam"));
		EXPECT_TRUE(log.contains(LOG_ERROR, c.message));
		EXPECT_EQ(log.contains(LOG_ERROR, "Game load failed for savegames/campaign/Broken.gam"), !c.early);
		// A failed load can leave game time stopped, perhaps more than once, so it is resumed
		// until it runs before the next case.
		while (isGameTimeStopped())
		{
			resumeGameTime();
		}
	}
}
} // namespace
