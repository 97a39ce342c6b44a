#include "datatest.h"
#include "levelrelease.h"
#include "lib/framework/resource.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"
#include "src/data/datatypes.h"
#include "src/data/levelload.h"
#include "src/data/maplist.h"
#include "src/data/searchpath.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/faction.h"
#include "tests/src/save/levelmap_fixture.h"

#include <physfs.h>

using namespace datatest;
namespace fs = std::filesystem;

namespace
{
// Every file of type "TST" is loaded as its own name; releases are recorded.
std::vector<std::string> loaded;
std::vector<std::string> released;

bool testLoad(const char *file, void **data)
{
	if (std::string(file).find("bad") != std::string::npos)
	{
		return false;
	}
	loaded.push_back(fs::path(file).filename());
	*data = new std::string(fs::path(file).filename());
	return true;
}

void testRelease(void *data)
{
	if (auto *name = static_cast<std::string *>(data))
	{
		released.push_back(*name);
		delete name;
	}
}

class LevelLoadTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		levFreeAllDataSets();
		clearSearchPathRegistry();
		loaded.clear();
		released.clear();
		ASSERT_TRUE(dataRegisterResourceTypes()); // the interface images among them
		resRegisterFileType("TST", testLoad, testRelease);
		const fs::path base = root / "data" / "base";
		writeFile(base / "gamedesc.lev", "campaign CAMBASE data \"cam.vrf\"\n"
		                                 "camstart M1 dataset CAMBASE game \"m1.gam\" data \"m1.vrf\"\n"
		                                 "expand M2 dataset CAMBASE game \"m2.gam\" data \"m2.vrf\"\n"
		                                 "camchange M1 dataset CAMBASE game \"m1c.gam\"\n");
		writeFile(base / "addon.lev", "level Sk players 2 type 14 dataset CAMBASE game \"sk.gam\"\n"
		                              "level Broken data \"a.vrf\" data \"b.vrf\" data \"c.vrf\" data \"d.vrf\" data "
		                              "\"broken.vrf\" game \"b.gam\"\n");
		for (const char *list : {"cam", "m1", "m2", "a", "b", "c", "d", "single"})
		{
			writeFile(base / (std::string(list) + ".vrf"),
			          std::string("directory \"files\"\nfile TST \"") + list + ".txt\"\n");
			writeFile(base / "files" / (std::string(list) + ".txt"), list);
		}
		writeFile(base / "broken.vrf", "directory \"files\"\nfile TST \"bad.txt\"\n");
		// The base set brings the interface images, without which no level starts.
		writeFile(base / "cam.vrf", "directory \"files\"\nfile TST \"cam.txt\"\ndirectory \"images\"\n"
		                            "file IMG \"intfac.img\"\n");
		fs::copy(VX_TEST_DATA_DIR "/base/images", base / "images", fs::copy_options::recursive);
		// The level stages load the proximity marker, effect and delivery point models.
		fs::copy(VX_TEST_DATA_DIR "/base/misc", base / "misc", fs::copy_options::recursive);
		levelmap::ScopedWriteDir dir(root.string());
		levelmap::writeTileset("data/base");
		for (const char *level : {"m1", "m1c", "m2", "sk"})
		{
			levelmap::writeLevelMap(std::string("data/base/") + level, {});
		}
		registerSearchPath((root / "data").string(), 1);
		ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
		ASSERT_TRUE(buildMapList(false));
	}
	void TearDown() override
	{
		releaseLevelsAndSearchPaths();
		datatest::VfsTest::TearDown();
	}
};

// What these tests cannot check yet: loading saved games, whose readers are not built.
TEST_F(LevelLoadTest, LoadsBaseSetThenOwnFilesAndReleasesByBlock)
{
	levLoadData("M2", nullptr, nullptr, GTYPE_NEW_GAME);
	EXPECT_EQ(loaded, (std::vector<std::string>{"cam.txt", "m2.txt"}));
	EXPECT_EQ(psCurrLevel, levFindDataSet("M2"));
	EXPECT_STREQ(levGetCurrentLevelName(), "M2");

	// Same base set and class: only the mission's own blocks change, and briefings kept over the last mission's end
	// go with them from now on.
	loaded.clear();
	releaseObjectives = false;
	levLoadData("M1", nullptr, nullptr, GTYPE_NEW_GAME);
	EXPECT_TRUE(releaseObjectives);
	EXPECT_EQ(released, (std::vector<std::string>{"m2.txt"}));
	EXPECT_TRUE(loaded.empty()); // M1 is replaced by its camchange record, which has no own lists
	EXPECT_EQ(psCurrLevel, levFindDataSet("M1"));

	// A multiplayer level on the same base set forces a full release first.
	released.clear();
	loaded.clear();
	levLoadData("Sk", nullptr, nullptr, GTYPE_NEW_GAME);
	EXPECT_EQ(released, (std::vector<std::string>{"cam.txt"}));
	EXPECT_EQ(loaded, (std::vector<std::string>{"cam.txt"}));

	released.clear();
	EXPECT_TRUE(levReleaseAll());
	EXPECT_EQ(released, (std::vector<std::string>{"cam.txt"}));
	EXPECT_EQ(psCurrLevel, nullptr);
	EXPECT_TRUE(levReleaseAll()); // nothing loaded: nothing to do
}

// A faction in play has its substitutes of the loaded models loaded with the level; a missing one is reported.
TEST_F(LevelLoadTest, TheFactionsInPlayGetTheirModelsWithTheLevel)
{
	const fs::path structs = root / "data" / "base" / "structs";
	for (const char *model : {"blhq.pie", "blhq_nex.pie", "blfact0.pie"})
	{
		fs::create_directories(structs);
		fs::copy_file(VX_TEST_DATA_DIR "/base/structs/vxaasite.pie", structs / model);
	}
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	ASSERT_NE(modelGet("blhq.pie"), nullptr);
	ASSERT_NE(modelGet("blfact0.pie"), nullptr);
	ASSERT_GT(NetPlay.players.size(), 1u);
	const uint8_t faction = NetPlay.players[1].faction;
	NetPlay.players[1].faction = FACTION_NEXUS;
	LogCapture log;
	EXPECT_TRUE(levLoadData("Sk", nullptr, nullptr, GTYPE_NEW_GAME));
	NetPlay.players[1].faction = faction;
	bool substituteLoaded = false;
	enumerateLoadedModels([&](const std::string &name, iIMDBaseShape &)
	                      { substituteLoaded = substituteLoaded || name == "blhq_nex.pie"; });
	EXPECT_TRUE(substituteLoaded);
	EXPECT_TRUE(
	    log.contains(LOG_INFO, "Cannot find the faction PIE model blfact0_nex.pie (for normal model: blfact0.pie)"));
}

TEST_F(LevelLoadTest, UnknownNameLoadsAsResourceListIntoBlockZero)
{
	ASSERT_TRUE(levLoadData("single.vrf", nullptr, nullptr, GTYPE_NEW_GAME));
	EXPECT_EQ(loaded, (std::vector<std::string>{"single.txt"}));
	EXPECT_EQ(psCurrLevel, &levSingleResourceListRecord());
	EXPECT_EQ(psCurrLevel->name, "single.vrf");
}

TEST_F(LevelLoadTest, FailuresAreReportedAndNothingBecomesCurrent)
{
	LogCapture log;
	EXPECT_FALSE(levLoadData("Broken", nullptr, nullptr, GTYPE_NEW_GAME));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Failed resLoad(broken.vrf, 13) (default)!"));
	EXPECT_EQ(psCurrLevel, nullptr);
	EXPECT_FALSE(levLoadData("CAMBASE", nullptr, nullptr, GTYPE_NEW_GAME));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Cannot load a campaign dataset (CAMBASE)"));
}
} // namespace
