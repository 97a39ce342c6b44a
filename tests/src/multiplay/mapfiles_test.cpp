// Where a joiner keeps a map the host sent: the host chooses the map's name, so nothing of it leads anywhere else; and
// what becomes of a map that arrived but cannot be loaded.
#include "src/multiplay/mapfiles.h"

#include "lib/framework/crc.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/multiplay/multiplay.h"
#include "tests/framework/log_capture.h"
#include "tests/src/data/datatest.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <fstream>
#include <iterator>
#include <string>

TEST(MapFiles, AHostsMapNameStaysOneFileOfTheMapsFolderNamedByItsDigest)
{
	Sha256 hash;
	for (size_t i = 0; i < hash.bytes.size(); ++i)
		hash.bytes[i] = static_cast<uint8_t>(i * 7);
	const std::string digest = hash.toString();
	const std::string sixtyFive(65, 'a');
	const struct
	{
		const char *name;
		std::string stem;
	} cases[] = {
	    {"Ferrydale", "Ferrydale"},
	    {"Sk-Rush_2", "Sk-Rush_2"},
	    {"../../.config/evil", "_______config_evil"},
	    {"..\\..\\autoexec", "______autoexec"},
	    {"/etc/passwd", "_etc_passwd"},
	    {"..", "__"},
	    {".hidden", "_hidden"},
	    {"", ""},
	    {"Fjäll", "Fj__ll"}, // every byte of a character outside ASCII
	    {"a b:c*d?", "a_b_c_d_"},
	    {sixtyFive.c_str(), std::string(64, 'a')},
	    {"Crossroads", "Crossroads"}, // a shipped map's name still names a file of its own
	};
	for (const auto &c : cases)
	{
		const std::string path = mapDownloadPath(c.name, hash);
		EXPECT_EQ(path, "maps/" + c.stem + "-" + digest + ".vx") << c.name;
		EXPECT_EQ(path.find('/', 5), std::string::npos) << c.name;
		EXPECT_EQ(path.find(".."), std::string::npos) << c.name;
	}
	// Two maps of one name are two files.
	Sha256 other = hash;
	other.bytes[0] ^= 1;
	EXPECT_NE(mapDownloadPath("Ferrydale", hash), mapDownloadPath("Ferrydale", other));
}

// A package that arrived whole, with the host's digest, in the player's maps folder (on an earlier visit to this
// host), but that holds no level: the map list cannot load it. The player is told it cannot play (the lobby leaves
// with a message), its useless file is removed, and it is not asked for again.
namespace
{
// A player's maps folder (the write directory) over data that holds the base level list and the palette.
class MapFilesOnDisk : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		levFreeAllDataSets();
		clearSearchPathRegistry();
		const std::filesystem::path data = root / "data";
		datatest::writeFile(data / "gamedesc.lev", "campaign MULTI_CAM_1 data \"base.vrf\"\n");
		std::ifstream palette(std::string(VX_TEST_DATA_DIR) + "/base/palette.txt", std::ios::binary);
		datatest::writeFile(data / "palette.txt", {std::istreambuf_iterator<char>(palette), {}});
		registerSearchPath(data.string(), 1);
		ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
		saved = game;
	}
	void TearDown() override
	{
		game = saved;
		levFreeAllDataSets();
		rebuildSearchPath(SEARCH_PATH_CLEAN, true);
		clearSearchPathRegistry();
		datatest::VfsTest::TearDown();
	}
	MULTIPLAYERGAME saved;
};
} // namespace

TEST_F(MapFilesOnDisk, AMapThatArrivedButCannotBeLoadedIsRemovedAndNotAskedForAgain)
{
	datatest::writeZip(root / "broken.zip", {{"readme.txt", "no level here"}});
	std::ifstream in(root / "broken.zip", std::ios::binary);
	const std::string bytes{std::istreambuf_iterator<char>(in), {}};
	game = MULTIPLAYERGAME();
	snprintf(game.map, sizeof(game.map), "%s", "Broken");
	game.hash = sha256Sum(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
	const std::string path = mapDownloadPath(game.map, game.hash);
	datatest::writeFile(writeDir / path, bytes);
	EXPECT_FALSE(hostMapUnusable());

	LogCapture log;
	requestMissingMap();
	EXPECT_TRUE(hostMapUnusable());
	EXPECT_FALSE(std::filesystem::exists(writeDir / path));
	EXPECT_TRUE(log.contains("Map Broken arrived as " + path + " but cannot be loaded; the file is removed"));
	// Asked again (the host's next settings), it neither reads the list again nor asks the host.
	LogCapture again;
	requestMissingMap();
	EXPECT_TRUE(hostMapUnusable());
	EXPECT_FALSE(again.contains("asking the host"));
	EXPECT_FALSE(again.contains("cannot be loaded"));
}

// A downloaded map that the list reads but whose level fails to load is removed as well; a player's own map whose
// level fails is kept.
TEST_F(MapFilesOnDisk, ADownloadedMapWhoseLevelFailsToLoadIsRemovedAndAPlayersOwnIsKept)
{
	game = MULTIPLAYERGAME();
	snprintf(game.map, sizeof(game.map), "%s", "Sk-Rush");
	game.hash = sha256Sum(reinterpret_cast<const uint8_t *>("x"), 1);
	const std::string own = "maps/Sk-Rush.vx";
	datatest::writeFile(writeDir / own, "a package of the player's own");
	discardDownloadedMapThatFailedToLoad();
	EXPECT_TRUE(std::filesystem::exists(writeDir / own));
	EXPECT_FALSE(hostMapUnusable());

	const std::string downloaded = mapDownloadPath(game.map, game.hash);
	datatest::writeFile(writeDir / downloaded, "a package that fails to load");
	LogCapture log;
	discardDownloadedMapThatFailedToLoad();
	EXPECT_FALSE(std::filesystem::exists(writeDir / downloaded));
	EXPECT_TRUE(std::filesystem::exists(writeDir / own));
	EXPECT_TRUE(hostMapUnusable()) << "not asked for again";
	EXPECT_TRUE(log.contains("cannot be loaded; the file is removed"));
}
