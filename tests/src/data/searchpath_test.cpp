/*
 * Registers data folders, rebuilds the PhysFS search path in its different modes and checks which
 * mount serves a file, which mods load and what is logged. Tests put files of the same name in
 * several folders and ask realDir which one wins. The registry, the mod lists, the terrain
 * quality, the network state and the current mode are all global, so SetUp resets most of them and
 * a test that changes the others puts them back. A rebuild without force is expected to do work
 * only when something it depends on has changed, and several tests rely on that difference.
 */
#include "datatest.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/netplay/netplayer.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"
#include "src/multiplay/multiplay.h"
#include "src/scene/terrainquality.h"

#include <physfs.h>

using namespace datatest;
namespace fs = std::filesystem;

namespace
{
class SearchPathTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		clearSearchPathRegistry();
		clearOverrideMods();
		globalMods.clear();
		campaignMods.clear();
		multiplayMods.clear();
		// A fixed starting quality, so that the terrain test can see the change to CLASSIC take
		// effect.
		applyTerrainShaderQuality(MEDIUM);
		data = root / "data";
		fs::create_directories(data);
	}
	void TearDown() override
	{
		// Takes down this test's mounts before the base fixture's own teardown, and leaves the
		// mode at clean so the next test does not begin in a leftover one.
		rebuildSearchPath(SEARCH_PATH_CLEAN, true);
		clearSearchPathRegistry();
		datatest::VfsTest::TearDown();
	}
	std::string dataPath() const { return data.string() + "/"; }
	// Which mount serves a file.
	std::string realDir(const char *file) const
	{
		// PhysFS returns null for a file that no mount has, which becomes an empty string here;
		// the tests use that to show that a folder is not mounted.
		const char *dir = PHYSFS_getRealDir(file);
		return dir ? dir : "";
	}
	fs::path data;
};

TEST_F(SearchPathTest, RegistryKeepsPriorityOrderAndOneSeparator)
{
	// A lower number comes first and equal numbers keep the order of registration: a with 2, b
	// with 1 and c with 2 give b, a, c. A missing end separator is added and an existing one is
	// not doubled. The empty path below is logged and not stored, so three entries remain.
	registerSearchPath("/tmp/a", 2);
	registerSearchPath("/tmp/b/", 1);
	registerSearchPath("/tmp/c", 2);
	{
		LogCapture log;
		registerSearchPath("", 5);
		EXPECT_TRUE(log.contains(LOG_INFO, "Calling registerSearchPath with empty path, priority 5"));
	}
	const auto &reg = getSearchPathRegistry();
	ASSERT_EQ(reg.size(), 3u);
	EXPECT_EQ(reg[0].path, "/tmp/b/");
	EXPECT_EQ(reg[1].path, "/tmp/a/");
	EXPECT_EQ(reg[2].path, "/tmp/c/");
}

TEST_F(SearchPathTest, MultiplayOrderWritesDirFirstThenModsMpBaseFolder)
{
	// who.txt exists in three places with the mod expected to win, while onlybase.txt and
	// onlymp.txt each show whether one folder is mounted at all.
	writeFile(data / "mp" / "who.txt", "mp");
	writeFile(data / "base" / "who.txt", "base");
	writeFile(data / "base" / "onlybase.txt", "base");
	writeFile(data / "mp" / "onlymp.txt", "mp");
	writeFile(data / "mods/4.7.0/autoload/g1/who.txt", "mod");
	writeFile(writeDir / "config.txt", "w");
	registerSearchPath(dataPath(), 1);
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));

	const auto mounted = getMountedSearchPaths();
	ASSERT_FALSE(mounted.empty());
	// Joining an empty part adds the end separator. Paths compare part by part, so without it the
	// two would differ.
	EXPECT_EQ(fs::path(mounted.front()), writeDir / "");
	EXPECT_EQ(realDir("who.txt"), dataPath() + "mods/4.7.0/autoload/g1/");
	EXPECT_EQ(realDir("onlybase.txt"), dataPath() + "base/");
	ASSERT_EQ(getLoadedMods().size(), 1u);
	EXPECT_EQ(getLoadedMods()[0].vfsPath, "mods/4.7.0/autoload/g1");

	// The same mode again without force is a no-op; with force everything is remounted.
	PHYSFS_unmount((dataPath() + "base/").c_str());
	// base was just unmounted behind the search path's back. Success with the file still missing
	// shows that this call did nothing.
	EXPECT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, false));
	EXPECT_EQ(realDir("onlybase.txt"), "");
	EXPECT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	EXPECT_EQ(realDir("onlybase.txt"), dataPath() + "base/");

	// Campaign mode leaves "mp" out.
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_CAMPAIGN, false));
	EXPECT_EQ(realDir("onlymp.txt"), "");
	EXPECT_EQ(realDir("onlybase.txt"), dataPath() + "base/");
}

// A forced rebuild of the same mode remounts everything: an archive added to a data folder meanwhile is found, the
// stale mount errors go and the switch is logged. A mod archive of more files than a mod may hold is refused and the
// others load.
TEST_F(SearchPathTest, AForcedRebuildOfTheSameRemountsEverythingAndAnOversizedModIsRefused)
{
	writeZip(data / "mods/4.7.0/autoload/one.vx", {{"one.txt", "1"}});
	registerSearchPath(dataPath(), 1);
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	EXPECT_TRUE(PHYSFS_exists("one.txt"));
	// Added after the first rebuild, so its file can only turn up if the data folder is looked
	// through again.
	writeZip(data / "base.vx", {{"added.txt", "a"}});
	searchPathMountErrors.push_back("stale");
	LogCapture log;
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	EXPECT_TRUE(log.contains("Cleaning up"));
	EXPECT_TRUE(log.contains("*** Switching to multiplay mods ***"));
	EXPECT_TRUE(PHYSFS_exists("one.txt"));
	EXPECT_TRUE(PHYSFS_exists("added.txt"));
	EXPECT_TRUE(searchPathMountErrors.empty());

	std::vector<std::pair<std::string, std::string>> many;
	// The loop includes 65536, which makes 65537 entries, one more than the limit.
	for (int i = 0; i <= 65536; ++i)
		many.emplace_back("many/" + std::to_string(i), "");
	writeZip(data / "mods/4.7.0/autoload/many.vx", many);
	writeZip(data / "mods/4.7.0/autoload/two.vx", {{"two.txt", "2"}});
	// Old lines are dropped so that the checks below can only match the coming rebuild.
	log.lines.clear();
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	EXPECT_TRUE(log.contains("*** Switching to multiplay mods ***"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "many.vx holds 65537 files, more than the 65536 a mod may hold"));
	EXPECT_TRUE(PHYSFS_exists("one.txt") && PHYSFS_exists("two.txt"));
	EXPECT_FALSE(PHYSFS_exists("many/0"));
	EXPECT_EQ(getLoadedModListString(), "one.vx, two.vx");

	// Campaign mode and back: each switch mounts afresh.
	log.lines.clear();
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_CAMPAIGN, true));
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	EXPECT_TRUE(log.contains("*** Switching to campaign mods ***"));
	EXPECT_TRUE(log.contains("*** Switching to multiplay mods ***"));
	EXPECT_TRUE(PHYSFS_exists("two.txt"));
}

TEST_F(SearchPathTest, CleanAndUnknownModeLeaveOnlyWriteDir)
{
	writeFile(data / "base" / "x.txt", "x");
	registerSearchPath(dataPath(), 1);
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	// Planted so the check at the end shows that a failed switch clears old mount errors too.
	searchPathMountErrors.push_back("stale");

	LogCapture log;
	// An unknown mode fails, but not without effect: the multiplay mounts are gone afterwards and
	// only the write folder is left.
	EXPECT_FALSE(rebuildSearchPath(static_cast<searchPathMode>(3), false));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Can't switch to unknown mods 3"));
	const auto mounted = getMountedSearchPaths();
	ASSERT_EQ(mounted.size(), 1u);
	EXPECT_EQ(fs::path(mounted[0]), writeDir / "");
	EXPECT_TRUE(searchPathMountErrors.empty());
}

TEST_F(SearchPathTest, TerrainOverridesFollowQualityAndNeedTexpagesOrTileset)
{
	writeFile(data / "terrain_overrides/classic/texpages/t.png", "c");
	writeFile(data / "terrain_overrides/classic/texpages/compression_overrides.txt", "texpages/t.png=0\n");
	// This archive has neither a texpages nor a tileset folder, so its quality must not be listed.
	// MEDIUM is listed although no override for it exists.
	writeZip(data / "terrain_overrides/high.vx", {{"readme.txt", "no folders"}});
	registerSearchPath(dataPath(), 1);
	const auto qualities = listTerrainOverrides();
	EXPECT_EQ(qualities, (std::vector<TerrainShaderQuality>{CLASSIC, MEDIUM}));

	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	// The quality is still MEDIUM, so the classic override is not mounted yet.
	EXPECT_EQ(realDir("texpages/t.png"), "");
	LogCapture log;
	applyTerrainShaderQuality(CLASSIC);
	// Neither the mode nor force asks for a rebuild here; the changed quality alone must cause it.
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, false));
	EXPECT_EQ(realDir("texpages/t.png"), dataPath() + "terrain_overrides/classic/");
	EXPECT_TRUE(log.contains(LOG_INFO, "Loaded terrain overrides from: " + dataPath()));
	// The textures' compression settings are read again from what is mounted now.
	EXPECT_EQ(gfx_api::getMaxTextureCompressionLevelOverride("texpages/t.png"), std::optional<bool>(false));
}

TEST_F(SearchPathTest, MissingOverrideModRaisesPopupAndKeepsRebuilding)
{
	writeZip(data / "mods/4.7.0/global/have.vx", {{"a.txt", "a"}});
	registerSearchPath(dataPath(), 1);
	// Only have.vx exists. The rebuild still succeeds and loads it, and the popup names the whole
	// wanted list.
	setOverrideMods("have.vx, gone.vx");
	LogCapture log;
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	EXPECT_TRUE(log.contains(LOG_POPUP, "have.vx, gone.vx"));
	EXPECT_EQ(getLoadedModListString(), "have.vx");
	log.lines.clear();
	// Same mode and no force, which is otherwise a no-op. While a wanted mod is missing the
	// rebuild runs again, so a mod that has arrived since can be picked up.
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, false));
	EXPECT_TRUE(log.contains("*** Switching to multiplay mods ***"));
}
} // namespace

namespace
{
TEST_F(SearchPathTest, NetworkClientLeavesItsOwnModsOut)
{
	writeZip(data / "mods/4.7.0/autoload/mine.vx", {{"mine.txt", "m"}});
	// These digests are of two words and not of the archives below. The files are found by name,
	// so a file only has to be named after the digest the game asks for.
	const Sha256 first = sha256Sum("first", 5), second = sha256Sum("second", 6);
	writeZip(data / "mods/downloads" / first.toString(), {{"first.txt", "1"}});
	writeZip(data / "mods/downloads" / second.toString(), {{"second.txt", "2"}});
	registerSearchPath(dataPath(), 1);
	// Together these make the game a client in a session: it loads the mods listed in modHashes
	// and leaves its own autoload mods out.
	NetPlay.bComms = true;
	NetPlay.isHost = false;
	game.modHashes = {second, first};
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	// Put back before the checks, because a failed ASSERT leaves the test at once and would hand
	// the client state on to later tests.
	NetPlay.bComms = false;
	NetPlay.isHost = true;
	game.modHashes.clear();
	ASSERT_EQ(getLoadedMods().size(), 2u);
	// Mods load in the order of modHashes, where second was listed first.
	EXPECT_EQ(getLoadedMods()[0].name, second.toString());
	EXPECT_TRUE(PHYSFS_exists("first.txt"));
	EXPECT_FALSE(PHYSFS_exists("mine.txt"));
	// Out of the session, the player's own autoload mod is mounted again.
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	EXPECT_TRUE(PHYSFS_exists("mine.txt"));
}
} // namespace
