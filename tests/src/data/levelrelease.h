// Ending a test that loaded levels: every level and resource released and the search paths back to none.
#pragma once

#include "lib/framework/resource.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"

inline void releaseLevelsAndSearchPaths()
{
	levReleaseAll();
	resShutDown();
	levFreeAllDataSets();
	rebuildSearchPath(SEARCH_PATH_CLEAN, true);
	clearSearchPathRegistry();
}
