// The drawn tile grid around the camera: the terrain drawing that keeps it is not built yet.
#include "scene/viewgrid.h"

#include "lib/framework/notbuilt.h"

bool worldPosInViewGrid(int32_t, int32_t)
{
	VX_NOT_BUILT_YET("worldPosInViewGrid");
	return true;
}
