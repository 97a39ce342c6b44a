// Switches of the in-game interface that scripts set, and the whole interface shown or hidden.
#include "interfaceflags.h"

#include "lib/widget/screen.h"
#include "src/hci/hci.h"
#include "src/hci/reticule.h"

void intShowInterfaceCall()
{
	intAddReticule();
	if (!intSelectedPlayerIsSpectatorBounded() && psWScreen && widgGetFromID(psWScreen, IDINT_POWER_BAR))
	{
		widgReveal(psWScreen, IDINT_POWER_BAR);
	}
	intShowGroupSelectionMenu();
}

void intHideInterfaceCall(bool hidePowerBar)
{
	intRemoveReticule();
	if ((hidePowerBar || !powerBarUp) && psWScreen && widgGetFromID(psWScreen, IDINT_POWER_BAR))
	{
		widgHide(psWScreen, IDINT_POWER_BAR);
	}
	intHideGroupsBar();
}
