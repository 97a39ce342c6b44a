// Reading sprite-sheet lists, packing their images onto square pages and uploading the pages.
#include "lib/ivis_opengl/imagefile.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/tex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>

namespace
{

// Every sheet made by iV_LoadImageFile, in load order.
std::vector<IMAGEFILE *> files;

// One image on its way from file to page: w and h come from the decoded PNG, and packImageRects
// fills in page, x and y. The pixels stay here until they are copied onto the page, and index
// leads back to the image's definition.
struct PackRect
{
	size_t index = 0; // image index in the list
	int page = 0;
	int x = 0, y = 0;
	int w = 0, h = 0;
	iV_Image image;
};

// Unused space on a page, in pixels. Free spaces do not overlap, since a space that gets used is
// replaced by at most two disjoint remainders.
struct FreeRect
{
	int page = 0;
	int x = 0, y = 0;
	int w = 0, h = 0;
};

// Longer side, shorter side, width: large and square-ish first.
std::tuple<int, int, int> packKey(int w, int h)
{
	// Width comes last to tell a shape from its rotated twin: 100x50 gives (100, 50, 100) and
	// 50x100 gives (100, 50, 50).
	return {std::max(w, h), std::min(w, h), w};
}

struct FreeRectOrder
{
	bool operator()(const FreeRect &a, const FreeRect &b) const { return packKey(a.w, a.h) < packKey(b.w, b.h); }
};

void checkRect(const FreeRect &r, int pageSize)
{
	if (r.x + r.w > pageSize)
		debug(LOG_ERROR, "Merge rectangle bounds extend outside of pageSize bounds: %d > %d", r.x + r.w, pageSize);
	if (r.y + r.h > pageSize)
		debug(LOG_ERROR, "Merge rectangle bounds extend outside of pageSize bounds: %d > %d", r.y + r.h, pageSize);
}

// Places the rectangles, largest key first, each into the smallest free space that holds it, leaving a
// one-pixel gap right of and below every image. Returns the page sizes.
std::vector<int> packImageRects(std::vector<PackRect> &rects)
{
	std::vector<int> pageSizes;
	std::vector<size_t> order(rects.size());
	for (size_t i = 0; i < order.size(); ++i)
		order[i] = i;
	// Sorting indices leaves the caller's list in order and moves no images. std::sort is not
	// stable, so equal keys fall back to the index and the same input gives the same layout.
	std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
		const auto ka = packKey(rects[a].w, rects[a].h), kb = packKey(rects[b].w, rects[b].h);
		return ka != kb ? ka > kb : a < b;
	});
	// A multiset inserts after equal keys, so among equal keys the oldest space (earlier page) wins.
	std::multiset<FreeRect, FreeRectOrder> freeSpace;
	for (size_t i : order)
	{
		PackRect &rect = rects[i];
		// A space that holds the image is at least as large in both sides, so its key cannot be
		// smaller and nothing before lower_bound can fit. The walk is still needed because images
		// are not rotated: a 100x50 space sorts after a 50x100 image but is too low for it.
		auto it = freeSpace.lower_bound(FreeRect{0, 0, 0, rect.w, rect.h});
		while (it != freeSpace.end() && (it->w < rect.w || it->h < rect.h))
			++it;
		if (it == freeSpace.end())
		{
			int size = 256;
			// The bitwise OR is never less than either side, so a size that reaches it holds both:
			// 300x200 gives 492 and a page of 512.
			while (size < (rect.w | rect.h))
				size *= 2;
			pageSizes.push_back(size);
			it = freeSpace.insert(FreeRect{static_cast<int>(pageSizes.size() - 1), 0, 0, size, size});
		}
		// A copy, because the erase destroys the element.
		const FreeRect f = *it;
		freeSpace.erase(it);
		rect.page = f.page;
		rect.x = f.x;
		rect.y = f.y;
		const int rw = f.w - rect.w - 1;
		const int rh = f.h - rect.h - 1;
		// The side with more room left keeps its full length. A 100x50 image on an empty 256 page
		// leaves rw 155 and rh 205, so bottom gets the full width, 256x205 at (0, 51), and right
		// only the image's height, 155x50 at (101, 0).
		FreeRect right{f.page, f.x + rect.w + 1, f.y, rw, rw > rh ? f.h : rect.h};
		FreeRect bottom{f.page, f.x, f.y + rect.h + 1, rw > rh ? rect.w : f.w, rh};
		checkRect(bottom, pageSizes[static_cast<size_t>(f.page)]);
		checkRect(right, pageSizes[static_cast<size_t>(f.page)]);
		// An image that exactly fills a side leaves -1 there, and one a pixel short leaves 0;
		// neither is usable space.
		if (right.w > 0 && right.h > 0)
			freeSpace.insert(right);
		if (bottom.w > 0 && bottom.h > 0)
			freeSpace.insert(bottom);
	}
	return pageSizes;
}

} // namespace

IMAGEFILE::~IMAGEFILE()
{
	auto it = std::find(files.begin(), files.end(), this);
	if (it == files.end())
	{
		ASSERT(false, "Calling iV_FreeImageFile for IMAGEFILE that wasn't loaded??");
		return;
	}
	files.erase(it);
}

const AtlasImageDef *IMAGEFILE::find(const std::string &name) const
{
	auto it = imageNameMap.find(name);
	return it == imageNameMap.end() ? nullptr : it->second;
}

IMAGEFILE *iV_LoadImageFile(const char *fileName)
{
	// The images lie in a folder named like the list without its extension: "a/b.img" reads from
	// "a/b/".
	std::string folder = fileName;
	const size_t dot = folder.rfind('.');
	if (dot != std::string::npos)
		folder.resize(dot);
	folder += "/";
	char *buffer = nullptr;
	uint32_t size = 0;
	if (!loadFile(fileName, &buffer, &size, true))
	{
		debug(LOG_ERROR, "iV_LoadImageFile: failed to open %s", fileName);
		return nullptr;
	}
	std::unique_ptr<char, decltype(&free)> owned(buffer, &free);
	const size_t length = strnlen(buffer, size);
	const size_t lines = static_cast<size_t>(std::count(buffer, buffer + length, '\n'));

	// The sheet is registered only once whole, so a failed load destroys nothing registered.
	std::vector<AtlasImageDef> defs(lines);
	std::vector<std::pair<std::string, size_t>> names;
	names.reserve(lines);
	std::vector<PackRect> rects;
	rects.reserve(lines);
	// The pattern skips leading white space (blank lines too), so it needs a terminated copy of the text.
	const std::string text(buffer, length);
	const char *pos = text.c_str();
	const char *end = pos + length;
	// A last line without a line feed has no definition of its own and is not read.
	for (size_t i = 0; pos < end && i < lines; ++i)
	{
		char name[256];
		int offsetX = 0, offsetY = 0, consumed = 0;
		// The name ends at a quote, a comma or the line end, and at 255 characters to leave room
		// for the terminator. %n does not count towards the result, so a full match gives 3.
		if (sscanf(pos, "%d,%d,%255[^\r\n\",]%n", &offsetX, &offsetY, name, &consumed) != 3)
		{
			debug(LOG_ERROR, "Bad line in \"%s\".", fileName);
			return nullptr;
		}
		defs[i].OffsetX = offsetX;
		defs[i].OffsetY = offsetY;
		names.emplace_back(name, i);
		const std::string imagePath = folder + name;
		PackRect rect;
		if (!iV_loadImage_PNG2(imagePath.c_str(), rect.image, true, false))
		{
			debug(LOG_ERROR, "Failed to find image \"%s\" listed in \"%s\".", imagePath.c_str(), fileName);
			return nullptr;
		}
		rect.index = i;
		rect.w = static_cast<int>(rect.image.width());
		rect.h = static_cast<int>(rect.image.height());
		rects.push_back(std::move(rect));
		pos += consumed;
		const char *lineEnd = static_cast<const char *>(memchr(pos, '\n', static_cast<size_t>(end - pos)));
		pos = lineEnd ? lineEnd + 1 : end;
	}
	owned.reset();

	const std::vector<int> pageSizes = packImageRects(rects);
	std::vector<iV_Image> pageImages(pageSizes.size());
	for (size_t m = 0; m < pageSizes.size(); ++m)
	{
		const auto edge = static_cast<uint32_t>(pageSizes[m]);
		if (!pageImages[m].allocate(edge, edge, 4, true))
			return nullptr;
	}
	for (PackRect &rect : rects)
	{
		AtlasImageDef &def = defs[rect.index];
		def.TPageID = static_cast<uint64_t>(rect.page);
		def.PageX = rect.x;
		def.PageY = rect.y;
		def.ImageWidth = rect.w;
		def.ImageHeight = rect.h;
		iV_Image &page = pageImages[static_cast<size_t>(rect.page)];
		const size_t rowBytes = static_cast<size_t>(rect.w) * 4;
		// Copied row by row because a page row can be longer than an image row. For an image at
		// (101, 0) on a 256 page, row 2 starts at byte (2 * 256 + 101) * 4 = 2452.
		for (int y = 0; y < rect.h; ++y)
			memcpy(page.bmp_w() + (static_cast<size_t>(rect.y + y) * page.width() + static_cast<size_t>(rect.x)) * 4,
			       rect.image.bmp() + static_cast<size_t>(y) * rowBytes, rowBytes);
		rect.image.clear();
	}

	std::vector<ImagePage> pages(pageSizes.size());
	for (size_t m = 0; m < pageSizes.size(); ++m)
	{
		char pageName[256];
		snprintf(pageName, sizeof(pageName), "%s-%03u", fileName, static_cast<unsigned>(m));
		// The page image is given away here, so the edge length stored below comes from pageSizes.
		gfx_api::texture *texture = gfx_api::context::get().loadTextureFromUncompressedImage(
		    std::move(pageImages[m]), gfx_api::texture_type::interface_image, pageName, -1, -1);
		if (texture == nullptr)
		{
			debug(LOG_ERROR, "Failed to load texture from image page [%u] listed in \"%s\".", static_cast<unsigned>(m),
			      fileName);
			return nullptr;
		}
		pages[m].texPage = pie_AddTexPage(texture, pageName, gfx_api::texture_type::interface_image);
		pages[m].size = pageSizes[m];
	}
	for (AtlasImageDef &def : defs)
	{
		if (def.ImageWidth == 0)
			continue; // a blank line's slot: no image
		def.TexPage = pages[def.TPageID].texPage;
		// Multiplying by this turns a pixel position into a fraction of the page edge: 64 on a 256
		// page gives 0.25.
		def.InvPageSize = 1.0f / static_cast<float>(pages[def.TPageID].size);
	}

	auto *sheet = new IMAGEFILE();
	sheet->pages = std::move(pages);
	sheet->imageDefs = std::move(defs);
	sheet->imageNameMap.reserve(lines);
	// Runs after imageDefs has its final content, since the map keeps pointers into that vector;
	// resizing it later could leave them dangling.
	for (const auto &[name, index] : names)
		sheet->imageNameMap.emplace(name, &sheet->imageDefs[index]); // the first line with a name keeps it
	files.push_back(sheet);
	return sheet;
}

void iV_FreeImageFile(IMAGEFILE *imageFile)
{
	// Deleting null does nothing. Definitions obtained through find or iV_GetImage point into the
	// sheet and dangle afterwards.
	delete imageFile;
}

const AtlasImageDef *iV_GetImage(const std::string &name)
{
	for (const IMAGEFILE *sheet : files)
	{
		if (const AtlasImageDef *def = sheet->find(name))
			return def;
	}
	debug(LOG_ERROR, "%s not found in image list!", name.c_str());
	return nullptr;
}

unsigned iV_GetImageWidth(const IMAGEFILE *imageFile, uint16_t id)
{
	ASSERT_OR_RETURN(0, id < imageFile->imageDefs.size(), "Invalid image ID: %u", static_cast<unsigned>(id));
	return static_cast<unsigned>(imageFile->imageDefs[id].ImageWidth);
}

unsigned iV_GetImageHeight(const IMAGEFILE *imageFile, uint16_t id)
{
	ASSERT_OR_RETURN(0, id < imageFile->imageDefs.size(), "Invalid image ID: %u", static_cast<unsigned>(id));
	return static_cast<unsigned>(imageFile->imageDefs[id].ImageHeight);
}

void iV_ImageFileShutdown()
{
	// Checked before the loop, while the count still tells how many sheets were left.
	ASSERT(files.empty(), "%zu IMAGEFILEs were not properly unloaded", files.size());
	while (!files.empty())
		delete files.back(); // the destructor takes it out of the registry
}
