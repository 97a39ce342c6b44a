// Start-up subscribes the view, the interface and the front end to what game control tells and asks of them.
#include "src/main/viewhooks.h"

#include "src/control/viewhooks.h"
#include "src/main/configuration.h"
#include "src/main/frontendstate.h"
#include "src/screens/cmdinterface.h"
#include "src/titleui/frontend.h"

void installViewHooks()
{
	ViewHooks &hooks = viewHooks();
	// The front end and start-up.
	hooks.switchToTitleMode = switchToTitleMode;
	hooks.showLoadingScreen = showLoadingScreen;
	hooks.displayGameOver = displayGameOver;
	hooks.reloadMPConfig = [] { reloadMPConfig(); };
	hooks.commandInterfaceActive = cmdInterfaceIsActive;

	// The interface: panels, the reticule, the radar, the mouse's world actions.

	// Messages, screens and the world view.
	(void)hooks;
}
