// Reading sprite-sheet lists and their images. Packing onto texture pages is left to the renderer.
#include "imagefile.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/ivis_opengl/png_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

IMAGEFILE::~IMAGEFILE() = default;

const AtlasImageDef *IMAGEFILE::find(const std::string &name) const
{
	auto it = imageNameMap.find(name);
	return it == imageNameMap.end() ? nullptr : &imageDefs[it->second];
}

IMAGEFILE *iV_LoadImageFile(const char *fileName)
{
	std::string folder = fileName;
	const size_t dot = folder.rfind('.');
	if (dot != std::string::npos)
	{
		folder.resize(dot);
	}
	folder += "/";
	char *buffer = nullptr;
	uint32_t size = 0;
	if (!loadFile(fileName, &buffer, &size, true))
	{
		debug(LOG_ERROR, "iV_LoadImageFile: failed to open %s", fileName);
		return nullptr;
	}
	const size_t length = strnlen(buffer, size);
	size_t lines = 0;
	for (size_t i = 0; i < length; ++i)
	{
		lines += buffer[i] == '\n';
	}
	auto sheet = new IMAGEFILE();
	sheet->imageDefs.resize(lines);
	const char *pos = buffer;
	const char *end = buffer + length;
	for (size_t i = 0; pos < end && i < lines; ++i)
	{
		char name[256];
		int offsetX = 0, offsetY = 0, consumed = 0;
		if (sscanf(pos, "%d,%d,%255[^\r\n\",]%n", &offsetX, &offsetY, name, &consumed) != 3)
		{
			debug(LOG_ERROR, "Bad line in \"%s\".", fileName);
			delete sheet;
			free(buffer);
			return nullptr;
		}
		AtlasImageDef &def = sheet->imageDefs[i];
		def.OffsetX = offsetX;
		def.OffsetY = offsetY;
		sheet->imageNameMap.emplace(name, i);
		const std::string imagePath = folder + name;
		iV_Image image;
		if (!iV_loadImage_PNG2(imagePath.c_str(), image, true, false))
		{
			debug(LOG_ERROR, "Failed to find image \"%s\" listed in \"%s\".", imagePath.c_str(), fileName);
			delete sheet;
			free(buffer);
			return nullptr;
		}
		def.ImageWidth = static_cast<int32_t>(image.width());
		def.ImageHeight = static_cast<int32_t>(image.height());
		pos += consumed;
		const char *lineEnd = static_cast<const char *>(memchr(pos, '\n', static_cast<size_t>(end - pos)));
		pos = lineEnd ? lineEnd + 1 : end;
	}
	free(buffer);
	return sheet;
}

void iV_FreeImageFile(IMAGEFILE *imageFile)
{
	delete imageFile;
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
