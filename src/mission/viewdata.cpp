// Intelligence view data; the message files themselves are read once the mission subsystem is built.
#include "mission/viewdata.h"

#include "lib/framework/notbuilt.h"
#include "lib/framework/resource.h"

#include <cstring>

VIEWDATA *getViewData(const char *)
{
	VX_NOT_BUILT_YET("getViewData");
	return nullptr;
}

const char *loadViewData(const char *, uint32_t)
{
	VX_NOT_BUILT_YET("loadViewData");
	return strdup(resCurrentFileName());
}

const char *loadResearchViewData(const char *fileName)
{
	VX_NOT_BUILT_YET("loadResearchViewData");
	return strdup(fileName);
}

const char *loadProximityViewData(const char *fileName)
{
	VX_NOT_BUILT_YET("loadProximityViewData");
	return strdup(fileName);
}

const char *loadFlicViewData(const char *fileName)
{
	VX_NOT_BUILT_YET("loadFlicViewData");
	return strdup(fileName);
}

void viewDataShutDown(const char *)
{
	VX_NOT_BUILT_YET("viewDataShutDown");
}
