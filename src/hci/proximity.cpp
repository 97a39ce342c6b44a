// Proximity message buttons: one invisible 9 x 9 form per proximity display, kept over the message's blip.
#include "src/hci/proximity.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/hci/interfacescreen.h"
#include "src/mission/message.h"
#include "src/objects/baseobject.h"
#include "src/scene/markers.h"
#include "src/scene/viewgrid.h"

#include <algorithm>

namespace
{
// The button draws nothing; it only sits over the blip of an unread message of the selected player that the
// world view draws, so that a click on the blip reaches the interface.
void displayProximityBlip(WIDGET *widget, int, int)
{
	const auto *display = static_cast<const PROXIMITY_DISPLAY *>(widget->userData);
	const MESSAGE *message = display ? display->psMessage : nullptr;
	if (message == nullptr)
	{
		return;
	}
	if (message->type != MSG_PROXIMITY)
	{
		debug(LOG_ERROR, "Invalid message type");
	}
	if (message->pViewData == nullptr || message->player != selectedPlayer || message->read)
	{
		return;
	}
	const Vector3i position = proximityPosition(display);
	if (!worldPosInViewGrid(position.x, position.y))
	{
		return;
	}
	widget->setGeometry(int(display->screenX) - widget->width() / 2, int(display->screenY) - widget->height() / 2,
	                    widget->width(), widget->height());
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
