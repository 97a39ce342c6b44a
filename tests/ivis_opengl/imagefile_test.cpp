// Sprite sheets on the headless renderer: list parsing, packing onto pages, lookups, the sheet registry and
// broken lists.
#include "tests/ivis_opengl/gfx_fixture.h"

#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/tex.h"
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <png.h>

namespace
{

class ImageFileTest : public VfsTest
{
protected:
	// A member, so that it lives until after TearDown has shut down the context that was
	// initialized with it.
	FakeFactory factory;
	void SetUp() override
	{
		VfsTest::SetUp();
		// Clears a context that may remain from elsewhere before this fixture starts one with its
		// own factory.
		gfx_api::context::shutdownContext();
		ASSERT_TRUE(gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_off,
		                                         std::nullopt, 0, gfx_api::backend_type::backend_headless));
	}
	// Takes things down in the reverse order of their dependence: sheets, then the texture pages
	// they use, then the context, and the file system last.
	void TearDown() override
	{
		iV_ImageFileShutdown();
		pie_TexShutDown();
		gfx_api::context::shutdownContext();
		VfsTest::TearDown();
	}
	void writeImage(const std::string &path, unsigned w, unsigned h)
	{
		// The folder is made on disk below the fixture's root, while the PNG writer is given the
		// path relative to it.
		std::filesystem::create_directories((root / path).parent_path());
		ASSERT_EQ(internal_saveImage_PNG(path.c_str(), solidImage(w, h, 4), PNG_COLOR_TYPE_RGBA, false), "");
	}
};

} // namespace

TEST_F(ImageFileTest, ImagesArePackedLargestFirstWithAGapBetweenThem)
{
	struct Placed
	{
		unsigned w, h;
		// Index into the sheet's own pages, not a global texture page number.
		uint64_t page;
		int x, y;
	};
	// Positions show the one pixel gap: a 200 wide image is followed at x 201, and a 10 high one
	// at y 11. Beside a 255 square the next image would start at 256, already the edge of the
	// page, so it needs a second one.
	const struct
	{
		const char *what;
		std::vector<Placed> images; // in list order
		// Sizes are powers of two, and 256 is used even for a lone 1 by 1 image. Sides 256 and 1
		// combine to 257, which needs 512; 10 and 300 combine to 302, which also gives 512.
		std::vector<int> pageSizes;
	} cases[] = {
	    {"a small image fills the gap beside a large one",
	     {{200, 200, 0, 0, 0}, {200, 200, 1, 0, 0}, {50, 50, 0, 201, 0}},
	     {256, 256}},
	    {"a wide and a tall image share a page", {{10, 300, 0, 0, 11}, {300, 10, 0, 0, 0}}, {512}},
	    {"nothing is left beside a 255 square", {{255, 255, 0, 0, 0}, {1, 1, 1, 0, 0}}, {256, 256}},
	    {"a page is at least the OR of the sides", {{256, 1, 0, 0, 0}}, {512}},
	};
	int n = 0;
	for (const auto &c : cases)
	{
		// A new list name for each case also gives it a new image folder, so files of different
		// cases do not mix.
		const std::string list = "images/sheet" + std::to_string(n++) + ".img";
		std::string text;
		for (size_t i = 0; i < c.images.size(); ++i)
		{
			const std::string name = "i" + std::to_string(i) + ".png";
			// Images belong in a folder named after the list without its four-character extension:
			// images/sheet0.img reads from images/sheet0/.
			writeImage(list.substr(0, list.size() - 4) + "/" + name, c.images[i].w, c.images[i].h);
			text += "0,0," + name + "\n";
		}
		writeFile(list, text);
		IMAGEFILE *sheet = iV_LoadImageFile(list.c_str());
		ASSERT_NE(sheet, nullptr) << c.what;
		// Must stop the test on a mismatch, because the loops below index the pages by the
		// expected count.
		ASSERT_EQ(sheet->pages.size(), c.pageSizes.size()) << c.what;
		for (size_t p = 0; p < c.pageSizes.size(); ++p)
			EXPECT_EQ(sheet->pages[p].size, c.pageSizes[p]) << c.what << " page " << p;
		for (size_t i = 0; i < c.images.size(); ++i)
		{
			// Definitions keep the order of the list although packing may place a later line
			// first, as with the 300 by 10 image.
			const AtlasImageDef &def = sheet->imageDefs[i];
			EXPECT_EQ(def.TPageID, c.images[i].page) << c.what << " image " << i;
			EXPECT_EQ(def.PageX, c.images[i].x) << c.what << " image " << i;
			EXPECT_EQ(def.PageY, c.images[i].y) << c.what << " image " << i;
			EXPECT_EQ(def.ImageWidth, static_cast<int>(c.images[i].w)) << c.what << " image " << i;
			// TPageID counts within the sheet, while TexPage is the number in the global texture
			// page table; the two must name the same page.
			EXPECT_EQ(def.TexPage, sheet->pages[def.TPageID].texPage) << c.what << " image " << i;
			EXPECT_FLOAT_EQ(def.InvPageSize, 1.0f / static_cast<float>(sheet->pages[def.TPageID].size));
		}
		iV_FreeImageFile(sheet);
	}
}

TEST_F(ImageFileTest, ListLinesOffsetsNamesAndPages)
{
	writeImage("images/flags/red.png", 4, 3);
	// The leading space is part of the file name, matching the text after the comma in the list.
	writeImage("images/flags/ blue.png", 5, 2);
	// Offsets, a carriage return, a name with a leading space, a repeated name and trailing text ignored.
	writeFile("images/flags.img", "-3,7,red.png\r\n2,0, blue.png,ignored\n9,9,red.png\n");
	// Taken before loading, so that the check below measures only the pages added by this sheet.
	const size_t pagesBefore = pie_TexPageCount();
	IMAGEFILE *sheet = iV_LoadImageFile("images/flags.img");
	ASSERT_NE(sheet, nullptr);
	ASSERT_EQ(sheet->imageDefs.size(), 3u);
	EXPECT_EQ(sheet->imageDefs[0].OffsetX, -3);
	EXPECT_EQ(sheet->imageDefs[0].OffsetY, 7);
	EXPECT_EQ(iV_GetImageWidth(sheet, 1), 5u);
	EXPECT_EQ(iV_GetImageHeight(sheet, 1), 2u);
	EXPECT_EQ(sheet->find(" blue.png"), &sheet->imageDefs[1]);
	EXPECT_EQ(sheet->find("red.png"), &sheet->imageDefs[0]); // the first line keeps the name
	// The repeated name still gets a definition of its own with its own offsets; only the lookup
	// by name prefers the first.
	EXPECT_EQ(sheet->imageDefs[2].OffsetX, 9);
	// Lookup does not trim, so the name without its space is unknown.
	EXPECT_EQ(sheet->find("blue.png"), nullptr);
	ASSERT_EQ(sheet->pages.size(), 1u);
	EXPECT_EQ(pie_TexPageCount(), pagesBefore + 1);
	EXPECT_NE(pie_PageTexture(sheet->pages[0].texPage), nullptr);

	LogCapture log;
	// Valid indexes are 0 to 2. One past the end gives a width of zero and a log message instead
	// of a read outside the list.
	EXPECT_EQ(iV_GetImageWidth(sheet, 3), 0u);
	EXPECT_TRUE(log.contains("Invalid image ID: 3"));
	iV_FreeImageFile(sheet);
}

TEST_F(ImageFileTest, SheetsAreFoundInLoadOrderAndLeaveTheRegistryInOrder)
{
	// Sheets a and b both hold an x.png, of different sizes, so a lookup by name has two
	// candidates.
	writeImage("a/x.png", 2, 2);
	writeImage("b/x.png", 3, 3);
	writeImage("c/y.png", 1, 1);
	writeFile("a.img", "0,0,x.png\n");
	writeFile("b.img", "0,0,x.png\n");
	writeFile("c.img", "0,0,y.png\n");
	IMAGEFILE *a = iV_LoadImageFile("a.img");
	IMAGEFILE *b = iV_LoadImageFile("b.img");
	IMAGEFILE *c = iV_LoadImageFile("c.img");
	ASSERT_TRUE(a && b && c);
	EXPECT_EQ(iV_GetImage("x.png"), &a->imageDefs[0]);
	// Removing the first sheet must uncover the same name in b and leave c reachable, so the
	// remaining entries keep their order.
	iV_FreeImageFile(a);
	EXPECT_EQ(iV_GetImage("x.png"), &b->imageDefs[0]);
	EXPECT_EQ(iV_GetImage("y.png"), &c->imageDefs[0]);
	LogCapture log;
	EXPECT_EQ(iV_GetImage("z.png"), nullptr);
	EXPECT_TRUE(log.contains("z.png not found in image list!"));

	// Sheets left at shutdown are reported and destroyed.
	iV_ImageFileShutdown();
	// Only b and c are left, as a was freed above. Both pointers are invalid from here on.
	EXPECT_TRUE(log.contains("2 IMAGEFILEs were not properly unloaded"));
	// The registry is now empty, and TearDown calls the shutdown once more, so it has to cope with
	// having nothing to do.
	EXPECT_EQ(iV_GetImage("y.png"), nullptr);
}

TEST_F(ImageFileTest, BrokenListsAreRefusedWithTheirMessage)
{
	// The one valid image, which lets the first case fail only at its second line, after a good
	// one.
	writeImage("lists/ok.png", 2, 2);
	const struct
	{
		const char *what;
		const char *text;
		const char *message;
	} cases[] = {
	    {"an image missing from the folder", "0,0,ok.png\n0,0,gone.png\n",
	     "Failed to find image \"lists/gone.png\" listed in \"lists.img\"."},
	    {"a blank line at the end", "0,0,ok.png\n\n", "Bad line in \"lists.img\"."},
	    {"no offsets", "ok.png\n", "Bad line in \"lists.img\"."},
	    {"a space before a comma", "0 ,0,ok.png\n", "Bad line in \"lists.img\"."},
	};
	for (const auto &c : cases)
	{
		writeFile("lists.img", c.text);
		LogCapture log;
		EXPECT_EQ(iV_LoadImageFile("lists.img"), nullptr) << c.what;
		EXPECT_TRUE(log.contains(c.message)) << c.what;
		EXPECT_FALSE(log.contains("wasn't loaded")) << c.what;
		// A refused list must not leave a half-built sheet in the registry, where its good image
		// could still be found.
		EXPECT_EQ(iV_GetImage("ok.png"), nullptr) << c.what;
	}
	LogCapture log;
	EXPECT_EQ(iV_LoadImageFile("absent.img"), nullptr);
	EXPECT_TRUE(log.contains("iV_LoadImageFile: failed to open absent.img"));

	// An empty list is a sheet without images or pages; a blank line inside a list is read with the next one
	// and leaves its slot without an image.
	writeFile("empty.img", "");
	IMAGEFILE *empty = iV_LoadImageFile("empty.img");
	ASSERT_NE(empty, nullptr);
	// No images is a valid result, unlike the null returned for a file that cannot be opened.
	EXPECT_TRUE(empty->imageDefs.empty());
	EXPECT_TRUE(empty->pages.empty());
	iV_FreeImageFile(empty);
	writeFile("lists.img", "\n1,1,ok.png\n");
	IMAGEFILE *gap = iV_LoadImageFile("lists.img");
	ASSERT_NE(gap, nullptr);
	// Two line ends give two slots for one image. Its offset of 1 appears in slot 0, and slot 1
	// keeps a width of zero.
	ASSERT_EQ(gap->imageDefs.size(), 2u);
	EXPECT_EQ(gap->imageDefs[0].OffsetX, 1);
	EXPECT_EQ(gap->imageDefs[1].ImageWidth, 0);
	iV_FreeImageFile(gap);
}
