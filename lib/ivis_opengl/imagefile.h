// Sprite sheets: image-list files naming one PNG per line with its drawing offset; images are
// addressed by their line number or their file name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct AtlasImageDef
{
	uint64_t TPageID = 0;
	int32_t PageX = 0, PageY = 0;
	int32_t ImageWidth = 0, ImageHeight = 0;
	int32_t OffsetX = 0, OffsetY = 0;
	uint64_t TexPage = 0;
	float InvPageSize = 0.f;
};

struct IMAGEFILE
{
	~IMAGEFILE();
	// The definition of an image by its file name as written in the list; null when absent.
	const AtlasImageDef *find(const std::string &name) const;

	std::vector<AtlasImageDef> imageDefs;
	std::unordered_map<std::string, size_t> imageNameMap;
};

// Reads a list and every image it names (from the folder named after the list); null on any failure.
IMAGEFILE *iV_LoadImageFile(const char *fileName);
void iV_FreeImageFile(IMAGEFILE *imageFile);
unsigned iV_GetImageWidth(const IMAGEFILE *imageFile, uint16_t id);
unsigned iV_GetImageHeight(const IMAGEFILE *imageFile, uint16_t id);
