/*
 * Feeds level description text and map package details to the level list, then looks records up
 * again to check their fields, links, order and the errors logged on the way. The list, the
 * current level pointer and the game settings are shared by the whole program, so the fixture
 * empties the list around each test. Several tests parse more than once without emptying it,
 * because a later parse adds to the records already there and can refer to them.
 */
#include "datatest.h"
#include "lib/vxmap/leveldetails.h"
#include "src/data/levels.h"
#include "src/multiplay/multiplay.h"

#include <cstring>

using namespace datatest;

namespace
{
class LevelListTest : public ::testing::Test
{
protected:
	void SetUp() override { levFreeAllDataSets(); }
	void TearDown() override { levFreeAllDataSets(); }
	// A real file name ties the parsed records to a package, by which they can later be given a
	// hash or removed; null leaves them as built-in records.
	static bool parse(const std::string &text, const char *realFileName = nullptr)
	{
		return levParse(text.data(), text.size(), SEARCH_PATH_MULTIPLAY, false, realFileName);
	}
	static size_t count() { return levGetDataSetList().size(); }
};

TEST_F(LevelListTest, ParsesRecordsWithTheirFields)
{
	ASSERT_TRUE(parse("// only a comment\n/* block */"));
	EXPECT_EQ(count(), 0u);
	// BASE stands first because a dataset command can only name a record that is already in the
	// list.
	ASSERT_TRUE(parse("campaign BASE data \"base.vrf\" data \"more.vrf\"\n"
	                  "level X players 4 type 14 dataset BASE game \"x.gam\" data \"a.vrf\"\n"
	                  "level Y players 300 type -1 data \"y.vrf\"\n"
	                  "between B dataset BASE\n"
	                  "camstart C dataset BASE game \"c.gam\"\n"));
	ASSERT_EQ(count(), 5u);
	LEVEL_DATASET *base = levFindDataSet("BASE");
	LEVEL_DATASET *x = levFindDataSet("X");
	ASSERT_TRUE(base && x);
	EXPECT_EQ(base->type, LDS_CAMPAIGN);
	EXPECT_EQ(base->apDataFiles[1], "more.vrf");
	// The game field is an index into apDataFiles, and -1 means that the record names no game
	// file. X names its game file first, so its index is 0 and a.vrf follows in slot 1.
	EXPECT_EQ(base->game, -1);
	EXPECT_EQ(x->type, SKIRMISH);
	EXPECT_EQ(x->players, 4);
	EXPECT_EQ(x->psBaseData, base);
	EXPECT_EQ(x->game, 0);
	EXPECT_EQ(x->apDataFiles[0], "x.gam");
	EXPECT_EQ(x->apDataFiles[1], "a.vrf");
	EXPECT_EQ(x->dataDir, SEARCH_PATH_MULTIPLAY);
	// Numbers are cut to eight bits instead of being rejected: 300 - 256 = 44 for the players, and
	// -1 becomes 255 for the type.
	EXPECT_EQ(levFindDataSet("Y")->players, 44);
	EXPECT_EQ(levFindDataSet("Y")->type, 255);
	EXPECT_EQ(levFindDataSet("B")->type, LDS_BETWEEN);
}

struct BadCase
{
	const char *text;
	const char *message;
	// Records completed before the error stay in the list, while the one being parsed is dropped.
	// In the case of campaign B followed by expand E, the text ends before E has a file, so only B
	// is left and the count is 1.
	size_t recordsKept;
};

TEST_F(LevelListTest, RejectsBadInputWithItsMessageAndKeepsEarlierRecords)
{
	// Game and data files share one set of nine slots. In the case with too many files, a to d,
	// the game file e and f to i fill them, and j is the tenth.
	const BadCase cases[] = {
	    {"camstart C dataset B data \"c.vrf\"", "Unknown dataset", 0},
	    {"camstart C data \"c.vrf\"", "Missing dataset command", 0},
	    {"level X game \"g.gam\" game \"h.gam\"", "Syntax Error", 0},
	    {"\ncampaign C game \"g.gam\"", "Syntax Error", 0}, // another line: repeats are suppressed
	    {"level X data \"x.vrf\" level Y dataset X", "Syntax Error", 1},
	    {"campaign B data \"b.vrf\" expand E dataset B", "Unexpected end of file", 1},
	    {"level X data \"a\" data \"b\" data \"c\" data \"d\" game \"e\" data \"f\" data \"g\" data \"h\" data \"i\" "
	     "data \"j\"",
	     "Too many data files", 0},
	    {"level X type 10 data \"x.vrf\"", "invalid type number", 0},
	    {"Level X data \"x.vrf\"", "Syntax Error", 0},
	    {"level X data \"x.vrf\" players 2", "Syntax Error", 0},
	    {"level X data \"x.vrf\" unknownword", "Syntax Error", 0},
	    {"camchange Z dataset B", "Cannot find full data set for camchange", 0},
	    {"campaign C data \"c.vrf\" camchange C dataset C", "Invalid data set name for cam change", 1},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.text);
		// Emptying the list for each case makes the count below that case's own, and the new log
		// capture keeps an earlier case's message from matching.
		levFreeAllDataSets();
		LogCapture log;
		EXPECT_FALSE(parse(c.text));
		EXPECT_TRUE(log.contains(LOG_ERROR, std::string("Level File parse error: `") + c.message + "`"));
		EXPECT_EQ(count(), c.recordsKept);
	}
}

TEST_F(LevelListTest, AcceptsTheSameRecordsInValidShapes)
{
	// A between record can do without a base dataset, a level may have a name that begins with a
	// keyword, and a stray exclamation mark does not stop the parser.
	const char *cases[] = {
	    "campaign C data \"c.vrf\"",
	    "between C data \"c.vrf\"",
	    "campaign B data \"b.vrf\" expand E dataset B level Z data \"z.vrf\"",
	    "level levels data \"x.vrf\"",
	    "level L data \"\n\"", // a quoted line feed is a file name like any other
	    "level X ! data \"x.vrf\"",
	};
	for (const char *text : cases)
	{
		SCOPED_TRACE(text);
		levFreeAllDataSets();
		EXPECT_TRUE(parse(text));
	}
	// The list is emptied at the start of each pass and not at its end, so the records of the last
	// case are still here to be found.
	EXPECT_NE(levFindDataSet("X"), nullptr);
}

TEST_F(LevelListTest, ErrorReportNamesLineAndToken)
{
	LogCapture log;
	EXPECT_FALSE(parse("// header\n\nlevel X\n  data \"x.vrf\"\n  bogus"));
	EXPECT_TRUE(log.contains("Level File parse error: `Syntax Error` at line `5` text `bogus`"));
}

TEST_F(LevelListTest, CamchangeLinksToCamstartAndFailedOneLeavesNoLink)
{
	ASSERT_TRUE(
	    parse("campaign B data \"b.vrf\" camstart S dataset B game \"s.gam\" camchange S dataset B game \"t.gam\""));
	// Both records are named S, and the lookup gives the camstart; the camchange is reached
	// through its link.
	LEVEL_DATASET *start = levFindDataSet("S");
	ASSERT_NE(start->psCamChange, nullptr);
	EXPECT_EQ(start->psCamChange->type, LDS_CAMCHANGE);

	levFreeAllDataSets();
	ASSERT_TRUE(parse("campaign B data \"b.vrf\" camstart S dataset B game \"s.gam\""));
	// The text ends before the data file is named. The camstart comes from an earlier, successful
	// parse and outlives this failure, so it must not keep a link to the dropped camchange record.
	EXPECT_FALSE(parse("camchange S dataset B data"));
	EXPECT_EQ(levFindDataSet("S")->psCamChange, nullptr);
}

TEST_F(LevelListTest, HashesSelectPackagesAndRemovalSparesTheCurrentLevel)
{
	ASSERT_TRUE(parse("level X data \"builtin.vrf\""));
	// A second X may exist beside the built-in one because it belongs to a package. The hash set
	// below is found by that package's file name.
	ASSERT_TRUE(parse("level X data \"pkg.vrf\" level Y data \"y.vrf\"", "maps/pkg.vx"));
	Sha256 digest = sha256Sum("pkg", 3);
	EXPECT_TRUE(levSetFileHashByRealFileName("maps/pkg.vx", digest));
	EXPECT_EQ(levFindDataSet("X")->apDataFiles[0], "builtin.vrf");
	ASSERT_NE(levFindDataSet("X", &digest), nullptr);
	EXPECT_EQ(levFindDataSet("X", &digest)->apDataFiles[0], "pkg.vrf");
	Sha256 other = sha256Sum("other", 5);
	// A hash that matches no record gives null; the lookup does not fall back to the built-in X.
	EXPECT_EQ(levFindDataSet("X", &other), nullptr);

	psCurrLevel = levFindDataSet("Y");
	LogCapture log;
	// The package holds X and Y. X is removed, but Y is the current level and stays with a logged
	// message, so three records become two and the call still succeeds.
	EXPECT_TRUE(levRemoveDataSetByRealFileName(psCurrLevel->realFileName, nullptr));
	EXPECT_EQ(log.count("Trying to remove what is still the current level"), 1u);
	EXPECT_EQ(count(), 2u);
	EXPECT_NE(levFindDataSet("Y"), nullptr);
	// The global must be cleared before TearDown frees the record it points to.
	psCurrLevel = nullptr;
}

TEST_F(LevelListTest, MapPackagesBecomeSkirmishRecordsOnTheirTilesetBase)
{
	ASSERT_TRUE(
	    parse("campaign MULTI_CAM_1 data \"b.vrf\" level Rush players 4 type 14 dataset MULTI_CAM_1 game \"r.gam\""));
	VxMap::LevelDetails details;
	details.name = "Rush";
	details.type = VxMap::MapType::SKIRMISH;
	details.players = 4;
	ASSERT_TRUE(levAddVxMap(details, SEARCH_PATH_MULTIPLAY, "maps/4c-rush.vx", true));
	// The package's record goes to the front, so a lookup by name meets it before the built-in
	// Rush, whose game file is r.gam. The details set no tileset, and the default leads to
	// MULTI_CAM_1.
	LEVEL_DATASET *front = levGetDataSetList().front();
	EXPECT_EQ(levFindDataSet("Rush"), front);
	EXPECT_EQ(front->type, SKIRMISH);
	EXPECT_EQ(front->players, 4);
	EXPECT_EQ(front->apDataFiles[0], "multiplay/maps/Rush.gam");
	EXPECT_EQ(front->game, 0);
	EXPECT_EQ(front->psBaseData, levFindDataSet("MULTI_CAM_1"));
	EXPECT_STREQ(front->realFileName, "maps/4c-rush.vx");

	struct Case
	{
		const char *name;
		VxMap::MapType type;
		VxMap::MapTileset tileset;
		const char *message;
	};
	// Only MULTI_CAM_1 is in the list, so a map with the Urban tileset has no base record to
	// attach to. The messages give map types and tilesets as numbers.
	const Case bad[] = {
	    {"", VxMap::MapType::SKIRMISH, VxMap::MapTileset::Arizona, "Map has empty name??: maps/x.vx"},
	    {"A", VxMap::MapType::SAVEGAME, VxMap::MapTileset::Arizona, "Unsupported map type: 1"},
	    {"B", VxMap::MapType::SKIRMISH, VxMap::MapTileset::Urban, "Failed to find base tileset for: 1"},
	    {"C", VxMap::MapType::SKIRMISH, static_cast<VxMap::MapTileset>(3), "Failed to find base tileset for: 3"},
	};
	for (const auto &c : bad)
	{
		SCOPED_TRACE(c.message);
		LogCapture log;
		VxMap::LevelDetails d;
		d.name = c.name;
		d.type = c.type;
		d.tileset = c.tileset;
		EXPECT_FALSE(levAddVxMap(d, SEARCH_PATH_MULTIPLAY, "maps/x.vx", false));
		EXPECT_TRUE(log.contains(LOG_ERROR, std::string("Level File map load error: ") + c.message));
	}
	// The base, the built-in Rush and the package's Rush remain; none of the failed calls left a
	// record behind.
	EXPECT_EQ(count(), 3u);
	EXPECT_EQ(mapNameWithoutTechlevel("Rush-T2"), "Rush");
}

TEST_F(LevelListTest, SkirmishMapsOfATechLevelComeFirst)
{
	ASSERT_TRUE(parse("level Rush players 4 type 14 data \"a\" level Rush-T2 players 4 type 18 data \"b\"\n"
	                  "level Lake players 4 type 14 data \"c\" level Lake-T3 players 4 type 19 data \"d\"\n"
	                  "level Duo players 2 type 14 data \"e\""));
	game.type = SKIRMISH;
	// The arguments are tech level and player count. Rush-T2 matches level 2 and takes the place
	// of plain Rush, Lake has no variant for level 2 and is listed as it is, Lake-T3 is for
	// another level, and Duo has two players.
	const auto maps = levListSkirmishMaps(2, 4);
	ASSERT_EQ(maps.size(), 2u);
	EXPECT_EQ(maps[0]->name, "Rush-T2");
	EXPECT_EQ(maps[1]->name, "Lake");
	// A player count of 0 accepts maps of every size, which gives Rush, Lake and Duo.
	EXPECT_EQ(levListSkirmishMaps(1, 0).size(), 3u);
	game.type = CAMPAIGN;
	EXPECT_TRUE(levListSkirmishMaps(2, 4).empty());
}

TEST_F(LevelListTest, CurrentLevelNameKeepsThirtyOneCharacters)
{
	levSetCurrentLevelName(std::string(40, 'n'));
	EXPECT_EQ(strlen(levGetCurrentLevelName()), 31u);
}
} // namespace
