// Terrain tile pages on the headless renderer: the texture size setting, the tile size choice, and loading a
// tileset written to a temporary folder (radar colours, tile count, decal arrays, refusals).
#include "src/texture/texture.h"

#include "src/texture/radarcolours.h"
#include "src/map/mapgrid.h"
#include "tests/framework/log_capture.h"
#include "tests/ivis_opengl/gfx_fixture.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// Checks the texture size setting, the choice of tile size and the loading of a tileset from disk.
// The setting and the chosen size are plain values, tested with tables and the log. Loading runs
// on a headless context with a temporary folder mounted in PhysFS, where empty files stand for
// tiles because their names and places are what these tests depend on. The setting, the radar
// colours and the name of the current tileset are global, so tests that lower the setting put 2048
// back and the fixture releases the name.
TEST(TerrainTextureSize, SettingAcceptsMultiplesOf16FromSixteenUp)
{
	LogCapture log;
	const struct
	{
		int size;
		bool accepted;
	} cases[] = {{24, false}, {8, false}, {0, false}, {16, true}, {4096, true}, {2048, true}};
	for (const auto &c : cases)
	{
		// Starts from a size that is not in the table, so a refused value shows up as 1024 left
		// standing.
		setTextureSize(1024);
		log.lines.clear();
		setTextureSize(c.size);
		EXPECT_EQ(getTextureSizeSetting(), c.accepted ? c.size : 1024) << c.size;
		EXPECT_EQ(log.contains("Attempted to set bad texture size"), !c.accepted) << c.size;
	}
	setTextureSize(2048);
}

TEST(TerrainTextureSize, TileSizeFollowsTheCardAndTheSetting)
{
	LogCapture log;
	// Sixteen tiles must fit across the card's largest texture: 4096 / 16 = 256, so 512 is halved
	// once. A level goes with every halving, from 6 at 512 to 1 at 16. With a limit of 64, a 512
	// tile is halved down to 8, where no level is left, and the choice stops there as too low.
	const struct
	{
		int data, maxTexture, setting, size, mipmaps;
		bool tooLow;
	} cases[] = {
	    {512, 16384, 2048, 512, 6, false}, {512, 4096, 2048, 256, 5, false}, {512, 2048, 2048, 128, 4, false},
	    {256, 16384, 128, 128, 4, false},  {16, 4096, 2048, 16, 1, false},   {512, 64, 2048, 8, 0, true},
	    // Tiles under 16 pixels start without a level to lose: the card's limit is reported and they go on smaller,
	    // unless nothing of them is left.
	    {8, 64, 2048, 4, -1, false}, {8, 8, 2048, 0, -4, true},
	};
	bool reductionLogged = false;
	for (const auto &c : cases)
	{
		log.lines.clear();
		const TileSizeChoice choice = texChooseTileSize(c.data, c.maxTexture, c.setting);
		EXPECT_EQ(choice.tileSize, c.size) << c.data << " " << c.maxTexture << " " << c.setting;
		EXPECT_EQ(choice.mipmap_levels, c.mipmaps) << c.data << " " << c.maxTexture << " " << c.setting;
		EXPECT_EQ(choice.tooLow, c.tooLow) << c.data << " " << c.maxTexture << " " << c.setting;
		EXPECT_EQ(log.contains("is too low to load any mipmap levels!"), c.mipmaps <= 0) << c.data << " " << c.maxTexture;
		// The log is emptied for each case, so the message, which belongs to the 512 tile on a
		// 4096 card, is remembered across the loop.
		reductionLogged = reductionLogged ||
		                  log.contains("Max supported texture size 4096x4096 is too low - reducing texture detail to 256x256.");
	}
	EXPECT_TRUE(reductionLogged);
}

class TileLoadTest : public testing::Test
{
protected:
	FakeFactory factory;
	LogCapture log;
	std::filesystem::path dir;

	void SetUp() override
	{
		// A context left by an earlier test is closed first, so that the headless one starts
		// fresh.
		gfx_api::context::shutdownContext();
		ASSERT_TRUE(gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_on,
		                                         std::nullopt, 0, gfx_api::backend_type::backend_headless));
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		std::string pattern = (std::filesystem::temp_directory_path() / "vxtilesXXXXXX").string();
		// mkdtemp puts the real name into the pattern itself, so dir is taken from it afterwards.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir = pattern;
		ASSERT_NE(PHYSFS_mount(dir.c_str(), nullptr, 0), 0);
		// The tests look for texture messages in the captured log, so that part has to be switched
		// on.
		debugPartEnabled[LOG_TEXTURE] = true;
	}
	void TearDown() override
	{
		// The name is a malloc'd string kept in a global; it is set to null after the free so that
		// nothing later uses or frees it again.
		free(tilesetDir);
		tilesetDir = nullptr;
		gfx_api::context::shutdownContext();
		PHYSFS_deinit();
		std::filesystem::remove_all(dir);
	}
	void touch(const std::string &path, const std::string &content = "")
	{
		std::filesystem::create_directories((dir / path).parent_path());
		std::ofstream(dir / path) << content;
	}
};

TEST_F(TileLoadTest, LoadsTheLargestFolderWithRadarColoursAndDecals)
{
	for (int t = 0; t <= 77; ++t)
	{
		char name[64];
		snprintf(name, sizeof(name), "ts-256/tile-%02d.png", t);
		touch(name);
	}
	// One normal map is enough for the whole normal array to be made; with no specular or height
	// map, those arrays stay null.
	touch("ts-256/tile-05_nm.png");
	// The smaller folder has a single tile, so the 77 in the log shows that the 256 one was read
	// and then scaled down to the setting.
	touch("ts-128/tile-00.png");
	touch("ts.radar", "ff0000\n00ff00\n");
	setTextureSize(128);
	ASSERT_TRUE(texLoad("ts"));
	EXPECT_STREQ(tilesetDir, "ts");
	EXPECT_EQ(getLoadedTileSize(), 128);
	EXPECT_TRUE(log.contains("Downgrading texture quality to 128 due to user setting 128"));
	// Tiles 00 to 77 exist, and the log gives the highest number, not the 78 files.
	EXPECT_TRUE(log.contains("texLoad: Found 77 tiles"));
	EXPECT_NE(decalTexArr, nullptr);
	EXPECT_NE(decalNormalArr, nullptr);
	EXPECT_EQ(decalSpecularArr, nullptr);
	EXPECT_EQ(decalHeightArr, nullptr);
	const PIELIGHT red = getRadarTileColour(0), green = getRadarTileColour(1);
	// The file writes red first, while the packed value has red in its lowest byte and full alpha
	// in its highest.
	EXPECT_EQ(red.rgba, 0xff0000ffu);
	EXPECT_EQ(green.rgba, 0xff00ff00u);

	// Emptied so that the message has to come from the reload and not from the first load.
	log.lines.clear();
	EXPECT_TRUE(texReloadCurrentTileset());
	EXPECT_TRUE(log.contains("texLoad: Found 77 tiles"));
	setTextureSize(2048);
}

TEST_F(TileLoadTest, RefusesATilesetWithoutRadarColoursOrTiles)
{
	touch("ts-64/tile-00.png");
	// Without its radar colours the tileset is broken data: said loudly, and the game ends.
	const std::string style = GTEST_FLAG_GET(death_test_style);
	// In this style the child process runs the test afresh from its start instead of carrying on
	// from a fork. The old style is put back for the tests that follow.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
	    {
		    debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
		    texLoad("ts");
	    },
	    "texLoad: Could not find radar colours at ts\\.radar");
	GTEST_FLAG_SET(death_test_style, style);
	EXPECT_FALSE(texLoad("none"));
	// The name is stored even when the load fails, so it is freed here; with no name there is
	// nothing to reload.
	EXPECT_STREQ(tilesetDir, "none");
	free(tilesetDir);
	tilesetDir = nullptr;
	EXPECT_FALSE(texReloadCurrentTileset());
	// A radar file without any readable colour leaves the colours as they were.
	setRadarTileColour(0, 1, 2, 3);
	touch("ts.radar", "zz\n");
	EXPECT_TRUE(texLoad("ts"));
	// A missing radar file ends the game, but one with nothing readable in it does not: colour 0
	// is still 1, 2, 3 with full alpha.
	EXPECT_EQ(getRadarTileColour(0).rgba, 0xff030201u);
}

TEST_F(TileLoadTest, DecalsFromAnotherPackageAreDroppedForThatTileOnly)
{
	debugPartEnabled[LOG_INFO] = true;
	for (int t = 0; t <= 3; ++t)
		touch("ts-16/tile-0" + std::to_string(t) + ".png");
	touch("ts-16/tile-01_nm.png");
	// More colours than the radar's table holds: the extra ones are ignored.
	std::string radar;
	for (int k = 0; k < 300; ++k)
		radar += "102030\n";
	touch("ts.radar", radar);
	const std::filesystem::path other = dir / "other";
	std::filesystem::create_directories(other / "ts-16");
	std::ofstream(other / "ts-16" / "tile-03_nm.png") << "";
	// Mounted last in the search path as a package of its own, so tile 03 has its colours in one
	// package and its normal map in another.
	ASSERT_NE(PHYSFS_mount(other.c_str(), nullptr, 1), 0);
	ASSERT_TRUE(texLoad("ts"));
	// Tile 01 has both images in one package and keeps its normal map, so the array is still made
	// and no message names that tile.
	EXPECT_NE(decalNormalArr, nullptr);
	EXPECT_TRUE(log.contains("One of these images would load from a different path / package: ts-16/tile-03.png"));
	EXPECT_FALSE(log.contains("package: ts-16/tile-01.png"));
	EXPECT_FALSE(log.contains("out of range"));
	// 255 is the last entry of the table; the 300 lines fill it to the end, and the other 44 are
	// passed over without a message.
	EXPECT_EQ(getRadarTileColour(255).rgba, 0xff302010u);
}
