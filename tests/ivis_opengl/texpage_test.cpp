// The texture page table on the headless renderer: files load once, overrides win, pages are replaced
// and reloaded in place, mask names derive from page names.
#include "lib/ivis_opengl/tex.h"

#include "lib/ivis_opengl/png_util.h"
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"
#include "tests/ivis_opengl/gfx_fixture.h"

#include <gtest/gtest.h>

namespace
{
// Texture pages are loaded from real PNG files in a test folder and looked up by name on a
// headless context. Images of different sizes tell the tests which file a page came from, as a
// page's width gives it away. Setup starts the file system before the renderer, and teardown goes
// the other way, releasing the pages while their context still exists. The texture log part is on
// only during a test, so that load messages can be checked.
class TexPages : public VfsTest
{
protected:
	FakeFactory factory;
	LogCapture log;

	void SetUp() override
	{
		VfsTest::SetUp();
		gfx_api::context::shutdownContext();
		ASSERT_TRUE(gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_on,
		                                         std::nullopt, 0, gfx_api::backend_type::backend_headless));
		debugPartEnabled[LOG_TEXTURE] = true;
	}
	void TearDown() override
	{
		pie_TexShutDown();
		gfx_api::context::shutdownContext();
		debugPartEnabled[LOG_TEXTURE] = false;
		VfsTest::TearDown();
	}
	void writePng(const std::string &path, unsigned size)
	{
		PHYSFS_mkdir(std::filesystem::path(path).parent_path().string().c_str());
		ASSERT_EQ(iV_saveImage_PNG(path.c_str(), solidImage(size, size, 4)), "");
	}
};

TEST_F(TexPages, LoadsOncePreferringTheOverrideFolder)
{
	writePng("texpages/a.png", 4);
	writePng("texpages/b.png", 4);
	writePng("graphics_overrides/curr/texpages/b.png", 8);
	auto a = iV_GetTexture("a.png", gfx_api::texture_type::world_colour);
	ASSERT_TRUE(a.has_value());
	EXPECT_EQ(*a, 0u);
	// The different type and size limits change nothing: the name alone finds the page.
	EXPECT_EQ(iV_GetTexture("a.png", gfx_api::texture_type::normals, 2, 2), a) << "known names load nothing";
	auto b = iV_GetTexture("b.png", gfx_api::texture_type::world_colour);
	ASSERT_TRUE(b.has_value());
	// Width 8 shows that the override copy was taken, as the plain one is 4 wide.
	EXPECT_EQ(pie_PageTexture(*b)->get_dimensions().first, 8u);
	EXPECT_EQ(pie_TexPageCount(), 2u);
	EXPECT_FALSE(iV_GetTexture("missing.png", gfx_api::texture_type::world_colour).has_value());
	EXPECT_TRUE(log.contains("Failed to load missing.png"));
	EXPECT_EQ(pie_TexPageCount(), 2u);
}

TEST_F(TexPages, ReplaceReloadAndShutdown)
{
	writePng("texpages/old.png", 4);
	writePng("texpages/new.png", 16);
	const size_t page = *iV_GetTexture("old.png", gfx_api::texture_type::world_colour);
	EXPECT_FALSE(replaceTexture("unknown.png", "new.png"));
	EXPECT_TRUE(log.contains("Nothing to replace - old (not found): unknown.png, new (not used): new.png"));
	// A failed replacement leaves the page under its old name, so the next call can still find it.
	EXPECT_FALSE(replaceTexture("old.png", "absent.png"));
	ASSERT_TRUE(replaceTexture("old.png", "new.png"));
	EXPECT_EQ(pie_PageTexture(page)->get_dimensions().first, 16u);
	// The page keeps its number but takes the new name, so asking for the old one loads a second
	// page.
	EXPECT_EQ(iV_GetTexture("new.png", gfx_api::texture_type::world_colour), page);
	EXPECT_NE(iV_GetTexture("old.png", gfx_api::texture_type::world_colour), page) << "the old name loads anew";

	// The file changes under the page's current name, and the reload must pick up the new width
	// without changing the number.
	writePng("texpages/new.png", 32);
	EXPECT_TRUE(debugReloadTexturesFromDisk({page}));
	EXPECT_EQ(pie_PageTexture(page)->get_dimensions().first, 32u);

	pie_TexShutDown();
	EXPECT_EQ(pie_TexPageCount(), 0u);
	// Shutdown forgets names and numbers alike, so the first load afterwards is page 0 again.
	EXPECT_EQ(*iV_GetTexture("new.png", gfx_api::texture_type::world_colour), 0u);
}

TEST(TexPageNames, MaskNamesDeriveFromPageNumbers)
{
	// Two characters after the page- prefix are kept if both are digits: 123 gives 12, while a
	// lone 7 is dropped. A name without the prefix comes back unchanged.
	const struct
	{
		const char *name;
		const char *mask;
	} cases[] = {{"page-25-sky-arizona.png", "page-25_tcmask"},
	             {"page-123", "page-12_tcmask"},
	             {"page-", "page-_tcmask"},
	             {"page-7", "page-_tcmask"},
	             {"tank.png", "tank.png"}};
	for (const auto &c : cases)
		EXPECT_EQ(pie_TCMaskPageName(c.name), c.mask) << c.name;
}
} // namespace
