// Finding the newest save; loading and writing saves come with the savegame subsystem.
#include "src/save/saveload.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"

#include <physfs.h>

std::string sRequestResult;
bool autosaveEnabled = true;

namespace
{
std::string lastSave;
bool lastIsSkirmish = false;

bool findLastSaveFrom(const char *folder, PHYSFS_sint64 &newest, std::string &found)
{
	char **files = PHYSFS_enumerateFiles(folder);
	if (!files)
		return false;
	bool any = false;
	for (char **f = files; *f; ++f)
	{
		std::string name(*f);
		if (name.size() < 5 || name.compare(name.size() - 4, 4, ".gam") != 0)
			continue;
		std::string path = std::string(folder) + "/" + name;
		PHYSFS_Stat st;
		if (!PHYSFS_stat(path.c_str(), &st))
			continue;
		if (!any || st.modtime > newest)
		{
			newest = st.modtime;
			found = path;
			any = true;
		}
	}
	PHYSFS_freeList(files);
	return any;
}
} // namespace

bool findLastSave()
{
	static const char *const folders[] = {"savegames/campaign", "savegames/campaign/auto", "savegames/skirmish",
	                                      "savegames/skirmish/auto"};
	PHYSFS_sint64 newestTime = -1;
	bool found = false;
	for (int i = 0; i < 4 && PHYSFS_isInit(); ++i)
	{
		PHYSFS_sint64 t = 0;
		std::string path;
		if (findLastSaveFrom(folders[i], t, path) && (!found || t > newestTime))
		{
			newestTime = t;
			lastSave = path;
			lastIsSkirmish = i >= 2;
			found = true;
		}
	}
	return found;
}

bool lastSaveIsSkirmish()
{
	return lastIsSkirmish;
}

const std::string &lastSavePath()
{
	return lastSave;
}

bool autoSave(bool)
{
	VX_NOT_BUILT_YET("autoSave");
	return false;
}

void handleGameScreenSizeChange(unsigned, unsigned, unsigned, unsigned)
{
	VX_NOT_BUILT_YET("handleGameScreenSizeChange");
}

void gameDisplayScaleChanged(float)
{
	VX_NOT_BUILT_YET("gameDisplayScaleChanged");
}
