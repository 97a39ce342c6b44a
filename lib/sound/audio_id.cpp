// The entries of the built-in effect table that the game rules name.
#include "lib/sound/audio_id.h"

#include <cstring>

namespace
{
struct AudioIdEntry
{
	int id;
	const char *fileName;
};

const AudioIdEntry audioIdTable[] = {
	{0, "beep1.ogg"},   {35, "pcv357.ogg"},  {36, "pcv358.ogg"},  {78, "pcv401.ogg"},
	{272, "lrgexpl.ogg"}, {277, "hdeath.ogg"}, {278, "bldfall.ogg"},
};
} // namespace

int audioID_GetIDFromStr(const char *fileName)
{
	for (const AudioIdEntry &entry : audioIdTable)
	{
		if (std::strcmp(entry.fileName, fileName) == 0)
		{
			return entry.id;
		}
	}
	return -1;
}
