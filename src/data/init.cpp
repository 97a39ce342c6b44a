// The order in which modules start and stop, the checks between the steps and their messages.
// Steps of subsystems that are not built yet join their stage when those subsystems arrive.
#include "init.h"

#include "lib/framework/debug.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"

#include <libintl.h>
#include <physfs.h>
#include <string>

bool systemInitialise(float /*horizScaleFactor*/, float /*vertScaleFactor*/)
{
	buildMapList(false);
	return true;
}

bool systemShutdown()
{
	clearLoadedMods();
	debug(LOG_MAIN, "shutting down audio subsystems");
	debug(LOG_MAIN, "shutting down CD audio");
	debug(LOG_MAIN, "shutting down graphics subsystem");
	levFreeAllDataSets();
	debug(LOG_MAIN, "shutting down everything else");
	clearSearchPathRegistry();
	debug_exit();
	return PHYSFS_deinit() != 0;
}

bool frontendInitialise(const char *resourceFile)
{
	debug(LOG_VX, "== Initializing frontend == : %s", resourceFile);
	debug(LOG_MAIN, "frontEndInitialise: loading resource file .....");
	return true;
}

bool frontendShutdown()
{
	debug(LOG_VX, "== Shutting down frontend ==");
	return true;
}

bool stageOneInitialise()
{
	debug(LOG_VX, "== stageOneInitialise ==");
	return true;
}

bool stageOneShutDown()
{
	debug(LOG_VX, "== stageOneShutDown ==");
	debug(LOG_TEXTURE, "== stageOneShutDown ==");
	const bool hadModsOfCampaign = hasOverrideMods() || hasCampaignMods();
	clearOverrideMods();
	clearCampaignMods();
	rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true);
	(void)hadModsOfCampaign;
	return true;
}

bool stageTwoInitialise()
{
	debug(LOG_VX, "== stageTwoInitialise ==");
	debug(LOG_MAIN, "stageTwoInitialise: done");
	return true;
}

bool stageTwoShutDown()
{
	debug(LOG_VX, "== stageTwoShutDown ==");
	return true;
}

bool stageThreeInitialise()
{
	debug(LOG_VX, "== stageThreeInitialise ==");
	displayLoadingErrors();
	return true;
}

bool stageThreeShutDown()
{
	debug(LOG_VX, "== stageThreeShutDown ==");
	return true;
}

bool campaignReset()
{
	debug(LOG_MAIN, "campaignReset");
	return true;
}

bool saveGameReset()
{
	debug(LOG_MAIN, "saveGameReset");
	return true;
}

void displayLoadingErrors()
{
}

void executeFnAndProcessScriptQueuedRemovals(const std::function<void()> &fn)
{
	fn();
}
