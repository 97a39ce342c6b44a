// The tileset's texture arrays on the Vulkan renderer (lavapipe under Xvfb), which reports every texture still alive
// when it shuts down: the arrays belong to the level data that loaded them and go when that data is released.
#include "lib/framework/resource.h"
#include "lib/ivis_opengl/gfx_api_vk.h"
#include "lib/ivis_opengl/gfx_api_vk_priv.h"
#include "lib/ivis_opengl/png_util.h"
#include "src/data/datatypes.h"
#include "src/map/mapgrid.h"
#include "src/texture/texture.h"
#include "tests/framework/log_capture.h"
#include "tests/ivis_opengl/gfx_fixture.h"
#include "tests/src/scene/gamewindow.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <string>

namespace
{
size_t liveTextureCount()
{
	const auto &root = static_cast<gfx_api::VkRoot &>(gfx_api::context::get());
	return root.debugLiveTextures.size() + root.liveTextureArrays.size();
}

// A two-tile tileset of our own with every kind of decal map, written into the window's write folder.
void writeTilesetWithEveryDecal()
{
	ASSERT_NE(PHYSFS_mkdir("texpages/vxtest-16"), 0);
	for (const char *name : {"tile-00", "tile-01", "tile-00_nm", "tile-01_nm", "tile-00_sm", "tile-01_sm",
	                         "tile-00_hm", "tile-01_hm"})
	{
		const std::string path = std::string("texpages/vxtest-16/") + name + ".png";
		ASSERT_EQ(iV_saveImage_PNG(path.c_str(), solidImage(16, 16, 4, 90)), "") << path;
	}
	PHYSFS_File *radar = PHYSFS_openWrite("texpages/vxtest.radar");
	ASSERT_NE(radar, nullptr);
	const char colours[] = "406080\n608040\n";
	PHYSFS_writeBytes(radar, colours, sizeof(colours) - 1);
	PHYSFS_close(radar);
}
} // namespace

TEST(TilesetOnVulkan, ReleasingTheLevelDataLeavesNoTextureOfTheTilesetAlive)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	LogCapture log;
	const size_t validationErrors = gfx_api::vkValidationErrorCount(), messages = gfx_api::vkDebugMessageCount();
	ASSERT_TRUE(GameWindow::openWindow("vexmoor tileset test", "vxtileset", gfx_api::backend_type::backend_vk));
	ASSERT_NE(PHYSFS_mount(GameWindow::files.c_str(), nullptr, 0), 0);
	ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0);
	writeTilesetWithEveryDecal();
	ASSERT_TRUE(resInitialise());
	ASSERT_TRUE(dataRegisterResourceTypes());

	const struct
	{
		const char *tileset;
		size_t arrays; // the colours, and one array for each kind of decal map the tileset has
	} cases[] = {{"tertilesc1hw", 1}, {"vxtest", 4}};
	const int block = 3;
	for (const auto &c : cases)
	{
		const std::string list = std::string("directory \"texpages\"\nfile TERTILES \"") + c.tileset + "\"\n";
		PHYSFS_File *file = PHYSFS_openWrite("tiles.vrf");
		ASSERT_NE(file, nullptr);
		PHYSFS_writeBytes(file, list.data(), list.size());
		PHYSFS_close(file);

		const size_t before = liveTextureCount();
		ASSERT_TRUE(resLoad("tiles.vrf", block)) << c.tileset;
		EXPECT_NE(decalTexArr, nullptr) << c.tileset;
		EXPECT_EQ(liveTextureCount(), before + c.arrays) << c.tileset;
		resReleaseBlockData(block);
		EXPECT_EQ(liveTextureCount(), before) << c.tileset << ": the arrays outlived their level data";
		for (gfx_api::texture_array *array : {decalTexArr, decalNormalArr, decalSpecularArr, decalHeightArr})
			EXPECT_EQ(array, nullptr) << c.tileset;
		free(tilesetDir);
		tilesetDir = nullptr;
	}
	resShutDown();
	GameWindow::closeWindow();
	EXPECT_FALSE(log.contains("not cleaned up"));
	EXPECT_EQ(gfx_api::vkValidationErrorCount(), validationErrors) << "the validation layers reported errors";
	EXPECT_EQ(gfx_api::vkDebugMessageCount(), messages) << "the validation layers reported warnings";
}
