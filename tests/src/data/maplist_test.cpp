/*
 * Builds the level list from description files and map archives in a temporary data directory, and
 * checks which archives are accepted and how a map held only in memory behaves. The fixture writes
 * the files, registers the directory and rebuilds the search path, but leaves buildMapList to each
 * test, since its argument and the moment of the call are part of what is checked.
 */
#include "datatest.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/searchpath.h"

#include <fstream>
#include <iterator>
#include <physfs.h>

using namespace datatest;
namespace fs = std::filesystem;

namespace
{
const char *levelJson(const char *name)
{
	// The returned pointer is into this shared string and holds only until the next call, so each
	// result must be used up before another is asked for.
	static std::string text;
	text = std::string(R"({"name":")") + name + R"(","type":"skirmish","players":2,"tileset":"arizona"})";
	return text.c_str();
}

class MapListTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		levFreeAllDataSets();
		clearSearchPathRegistry();
		data = root / "data";
		writeFile(data / "gamedesc.lev", "campaign MULTI_CAM_1 data \"base.vrf\"\n");
		writeFile(data / "addon.lev", "level Duel players 2 type 14 dataset MULTI_CAM_1 game \"d.gam\"\n");
		writeZip(data / "maps/a.vx", {{"level.json", levelJson("Alpha")}});
		writeZip(data / "maps/.hidden.vx", {{"level.json", levelJson("Hidden")}});
		writeZip(data / "maps/b.VX", {{"level.json", levelJson("Bravo")}});
		writeZip(data / "maps/c.vx.bak", {{"level.json", levelJson("Charlie")}});
		writeZip(data / "maps/notmap.vx", {{"readme.txt", "no level here"}});
		// The bare name vx, without a dot, passes the name filter of the listing and is turned
		// down only when it is opened as an archive.
		writeFile(data / "maps/vx", "not an archive");
		registerSearchPath(data.string(), 1);
		ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	}
	void TearDown() override
	{
		clearSpecialInMemoryMap();
		levFreeAllDataSets();
		rebuildSearchPath(SEARCH_PATH_CLEAN, true);
		clearSearchPathRegistry();
		datatest::VfsTest::TearDown();
	}
	std::vector<uint8_t> archiveBytes(const char *name)
	{
		// The archive lies in root and not below the data directory, so it cannot turn up among
		// the listed maps.
		writeZip(root / "mem.zip", {{"level.json", levelJson(name)}});
		std::ifstream in(root / "mem.zip", std::ios::binary);
		return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	}
	fs::path data;
};

TEST_F(MapListTest, ListsOnlyVisibleLowerCaseVxFilesAndSkipsBadPackages)
{
	EXPECT_EQ(listMapFiles(), (std::vector<std::string>{"maps/a.vx", "maps/notmap.vx", "maps/vx"}));
	LogCapture log;
	ASSERT_TRUE(buildMapList(false));
	LEVEL_DATASET *alpha = levFindDataSet("Alpha");
	ASSERT_NE(alpha, nullptr);
	EXPECT_EQ(alpha->type, SKIRMISH);
	EXPECT_STREQ(alpha->realFileName, "maps/a.vx");
	// Maps from archives are added after the records of the description files.
	EXPECT_EQ(levGetDataSetList().back(), alpha);
	EXPECT_NE(levFindDataSet("Duel"), nullptr);
	EXPECT_TRUE(log.contains(LOG_INFO, "Failed to load " + data.string() + "/maps/notmap.vx."));
	EXPECT_TRUE(log.contains(LOG_INFO, "Failed to open archive: " + data.string() + "/maps/vx."));
	EXPECT_FALSE(CheckForMod("maps/a.vx"));
	EXPECT_FALSE(CheckForRandom("maps/a.vx", nullptr));

	levFreeAllDataSets();
	// With true, both the archive maps and the levels of addon.lev are left out.
	ASSERT_TRUE(buildMapList(true));
	EXPECT_EQ(levFindDataSet("Alpha"), nullptr);
	EXPECT_EQ(levFindDataSet("Duel"), nullptr);
	LogCapture after;
	// The result is false as before, but now because the map is not in the list; the logged error
	// tells the two cases apart.
	EXPECT_FALSE(CheckForMod("maps/a.vx"));
	EXPECT_TRUE(after.contains(LOG_ERROR, "Couldn't find map maps/a.vx"));
}

TEST_F(MapListTest, MissingGamedescFailsAndScenarioScriptsAreFoundForBuiltins)
{
	writeFile(data / "multiplay/maps/x/game.js", "// generated");
	// The script is looked for in a directory named like the game file without its extension:
	// multiplay/maps/x.gam leads to multiplay/maps/x/game.js.
	EXPECT_TRUE(CheckForRandom(nullptr, "multiplay/maps/x.gam"));
	EXPECT_FALSE(CheckForRandom(nullptr, "x.gm"));
	rebuildSearchPath(SEARCH_PATH_CLEAN, true);
	LogCapture log;
	EXPECT_FALSE(buildMapList(false));
	EXPECT_TRUE(log.contains(LOG_ERROR, "File not found: gamedesc.lev"));
}

TEST_F(MapListTest, InMemoryArchiveIsOneLevelUntilCleared)
{
	// One archive's bytes for every call: a zip written again a moment later can carry another time stamp, and
	// with it another identity.
	const std::vector<uint8_t> replayed = archiveBytes("Replayed");
	ASSERT_TRUE(buildMapList(false));
	// The archive is handed over by move, so a copy is passed and the bytes stay available for the
	// later calls.
	ASSERT_TRUE(setSpecialInMemoryMap(std::vector<uint8_t>(replayed)));
	LEVEL_DATASET *front = levGetDataSetList().front();
	EXPECT_EQ(front->name, "Replayed");
	// The name is copied because the record that holds it goes away when the list is rebuilt
	// below.
	const std::string uid = front->realFileName;
	EXPECT_EQ(uid.rfind("<in-memory>::mapArchive::", 0), 0u);
	EXPECT_FALSE(front->realFileHash.isZero());
	EXPECT_NE(getSpecialInMemoryMapArchive(uid), nullptr);
	{
		LogCapture log;
		// Even the same archive is refused while one is set; it has to be cleared first.
		EXPECT_FALSE(setSpecialInMemoryMap(std::vector<uint8_t>(replayed)));
		EXPECT_TRUE(log.contains("In-memory map archive already set?"));
	}
	// Rebuilding the list also drops the archive in memory, which is why it can be set again
	// without an explicit clear.
	ASSERT_TRUE(buildMapList(false));
	EXPECT_EQ(getSpecialInMemoryMapArchive(uid), nullptr);
	ASSERT_TRUE(setSpecialInMemoryMap(std::vector<uint8_t>(replayed)));
	// The same bytes give the same identifier again.
	EXPECT_EQ(levGetDataSetList().front()->realFileName, uid);
	clearSpecialInMemoryMap();
	EXPECT_EQ(levFindDataSet("Replayed"), nullptr);

	// The bytes begin with a zip signature but hold no complete entry, so the failure comes from
	// reading the archive.
	std::vector<uint8_t> corrupt{'P', 'K', 3, 4, 'x'};
	EXPECT_FALSE(setSpecialInMemoryMap(std::move(corrupt)));
	EXPECT_EQ(getSpecialInMemoryMapArchive("anything"), nullptr);
}
} // namespace
