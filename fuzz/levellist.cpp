// Parses arbitrary text as a level list. Whatever the input, every record in the list is complete
// (a name and no link to a record outside the list), and freeing the list leaves nothing behind.
#include "src/data/levels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	levParse(reinterpret_cast<const char *>(data), size, SEARCH_PATH_MULTIPLAY, false, nullptr);
	const auto &list = levGetDataSetList();
	for (const LEVEL_DATASET *level : list)
	{
		const bool linked = !level->psCamChange || std::find(list.begin(), list.end(), level->psCamChange) != list.end();
		if (level->name.empty() || !linked)
		{
			std::abort();
		}
	}
	levFreeAllDataSets();
	return 0;
}
