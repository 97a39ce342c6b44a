// Sprite sheets: image-list files naming one PNG per line with its drawing offset. Loading packs the images
// onto square texture pages of the texture page table; images are addressed by line number or file name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct ImagePage
{
	uint64_t texPage = 0; // page number in the texture page table
	int32_t size = 0;     // edge length of the square page in pixels
};

struct AtlasImageDef
{
	uint64_t TPageID = 0; // index into the sheet's pages
	int32_t PageX = 0, PageY = 0;
	int32_t ImageWidth = 0, ImageHeight = 0;
	int32_t OffsetX = 0, OffsetY = 0; // added to every position the image is drawn at
	uint64_t TexPage = 0;
	float InvPageSize = 0.f;
};

struct IMAGEFILE
{
	IMAGEFILE() = default;
	IMAGEFILE(const IMAGEFILE &) = delete;
	IMAGEFILE &operator=(const IMAGEFILE &) = delete;
	// Leaves the registry of loaded sheets; the pages stay in the texture page table.
	~IMAGEFILE();
	// The definition of an image by its file name as written in the list; null when absent.
	const AtlasImageDef *find(const std::string &name) const;

	std::vector<ImagePage> pages;
	std::vector<AtlasImageDef> imageDefs;
	std::unordered_map<std::string, const AtlasImageDef *> imageNameMap;
};

// One image of a sheet; a null sheet means no image.
struct AtlasImage
{
	const IMAGEFILE *images = nullptr;
	uint16_t id = 0;
	bool isNull() const { return images == nullptr; }
};

// Reads a list and every image it names (from the folder named after the list), packs them onto pages and
// registers the sheet; null on any failure.
IMAGEFILE *iV_LoadImageFile(const char *fileName);
void iV_FreeImageFile(IMAGEFILE *imageFile);
// The definition from the first loaded sheet that has the name; null (and a log line) when none has it.
const AtlasImageDef *iV_GetImage(const std::string &name);
unsigned iV_GetImageWidth(const IMAGEFILE *imageFile, uint16_t id);
unsigned iV_GetImageHeight(const IMAGEFILE *imageFile, uint16_t id);
// Destroys every sheet still loaded.
void iV_ImageFileShutdown();

