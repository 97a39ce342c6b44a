// Proximity message buttons: one 9 x 9 form per proximity display of the selected player, drawn at the blip.
#include "src/hci/proximity.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/pietypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/hci/interfacescreen.h"
#include "src/mission/message.h"
#include "src/objects/baseobject.h"

#include <algorithm>

namespace
{
void displayProximityBlip(WIDGET *widget, int, int)
{
	const auto *display = static_cast<const PROXIMITY_DISPLAY *>(widget->userData);
	if (display == nullptr || display->screenRadius == 0)
	{
		return;
	}
	// The button follows the blip the world view placed last.
	const int x = static_cast<int>(display->screenX), y = static_cast<int>(display->screenY);
	widget->setGeometry(x - 4, y - 4, 9, 9);
	pie_FillRectColour(x - 3, y - 3, x + 4, y + 4, pal_RGBA(250, 220, 60, 255));
}

bool idInUse(uint32_t id)
{
	const auto &displays = apsProxDisp[selectedPlayer];
	return std::any_of(displays.begin(), displays.end(),
	                   [id](const PROXIMITY_DISPLAY *d) { return d->buttonID == id; });
}
} // namespace

bool intAddProximityButton(PROXIMITY_DISPLAY *display, unsigned n)
{
	if (selectedPlayer >= MAX_PLAYERS || display == nullptr || !psWScreen)
	{
		return false;
	}
	uint32_t id = IDINT_PROXIMITY_FIRST + n;
	if (n >= IDINT_PROXIMITY_LAST - IDINT_PROXIMITY_FIRST)
	{
		id = IDINT_PROXIMITY_FIRST;
		while (id < IDINT_PROXIMITY_LAST && idInUse(id))
		{
			++id;
		}
		ASSERT_OR_RETURN(false, id < IDINT_PROXIMITY_LAST, "Ran out of proximity displays");
	}
	W_FORMINIT init;
	init.id = id;
	init.style = 4;
	init.width = 9;
	init.height = 9;
	init.displayFunction = displayProximityBlip;
	init.userData = display;
	if (widgAddForm(psWScreen, &init) == nullptr)
	{
		return false;
	}
	display->buttonID = id;
	return true;
}

void intRemoveProximityButton(PROXIMITY_DISPLAY *display)
{
	ASSERT_OR_RETURN(,
	                 display && display->buttonID >= IDINT_PROXIMITY_FIRST && display->buttonID <= IDINT_PROXIMITY_LAST,
	                 "Invalid proximity ID");
	if (psWScreen && widgGetFromID(psWScreen, display->buttonID))
	{
		widgDelete(psWScreen, display->buttonID);
	}
}
