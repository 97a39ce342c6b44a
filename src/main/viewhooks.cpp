// Start-up subscribes the view, the interface and the front end to what game control tells and asks of them.
#include "src/main/viewhooks.h"

#include "src/control/viewhooks.h"

void installViewHooks()
{
	ViewHooks &hooks = viewHooks();
	// The front end and start-up.

	// The interface: panels, the reticule, the radar, the mouse's world actions.

	// Messages, screens and the world view.
	(void)hooks;
}
