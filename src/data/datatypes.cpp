// Load and release operations of the game's resource types.
#include "datatypes.h"

#include "lib/framework/debug.h"
#include "lib/framework/frameresource.h"
#include "src/data/availability.h"
#include "src/data/datahash.h"
#include "src/stats/stats.h"

#include <cstring>

namespace
{
// Entries that are accepted and load nothing (models and textures are found by name when used).
bool bufferLoadNothing(const char *, uint32_t, void **)
{
	return true;
}

bool fileLoadNothing(const char *, void **)
{
	return true;
}

void componentRelease(void *)
{
	freeComponentAvailability();
	releaseComponentStats();
}

struct BufferType
{
	const char *name;
	RES_BUFFERLOAD load;
	RES_FREE release;
};

struct FileType
{
	const char *name;
	RES_FILELOAD load;
	RES_FREE release;
};
} // namespace

bool dataRegisterResourceTypes()
{
	resetDataHash();
	const BufferType bufferTypes[] = {
		{"IMD", bufferLoadNothing, nullptr},
	};
	const FileType fileTypes[] = {
		{"SBPIMD", fileLoadNothing, componentRelease},
		{"TEXPAGE", fileLoadNothing, nullptr},
		{"TCMASK", fileLoadNothing, nullptr},
	};
	for (const auto &type : bufferTypes)
	{
		if (!resRegisterBufferType(type.name, type.load, type.release))
		{
			return false;
		}
	}
	for (const auto &type : fileTypes)
	{
		if (!resRegisterFileType(type.name, type.load, type.release))
		{
			return false;
		}
	}
	return true;
}
