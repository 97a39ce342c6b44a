// Switches of the in-game interface that scripts set.
#include "interfaceflags.h"

#include "lib/framework/notbuilt.h"
#include "src/hci/reticule.h"

bool bInTutorial = false;
bool radarPermitted = true;

void intShowInterfaceCall()
{
	reticuleUp = true;
	VX_NOT_BUILT_YET("power bar and groups bar");
}

void intHideInterfaceCall(bool)
{
	reticuleUp = false;
	VX_NOT_BUILT_YET("power bar and groups bar");
}
