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
#include <set>
#include <vector>

// The button draws nothing; it only sits over the blip of an unread message of the selected player that the
// world view draws, so that a click on the blip reaches the interface.
void intDisplayProximityBlips(WIDGET *widget, int, int)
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

namespace
{
// The button ids each player's displays hold, so that the lowest free one is found at once: a scan of every
// display for every id made a map of many oil resources, each sighted in turn, stall in quadratic time.
struct ButtonIds
{
	std::vector<uint32_t> holders; // displays holding each id (a number given in range is taken as it is)
	std::set<uint32_t> free;

	void hold(uint32_t id, int change)
	{
		if (holders.empty())
		{
			holders.assign(IDINT_PROXIMITY_LAST - IDINT_PROXIMITY_FIRST, 0);
			for (uint32_t i = IDINT_PROXIMITY_FIRST; i < IDINT_PROXIMITY_LAST; ++i)
			{
				free.insert(free.end(), i);
			}
		}
		if (id < IDINT_PROXIMITY_FIRST || id >= IDINT_PROXIMITY_LAST)
		{
			return;
		}
		uint32_t &count = holders[id - IDINT_PROXIMITY_FIRST];
		if (change < 0 && count == 0)
		{
			return;
		}
		count = uint32_t(int64_t(count) + change);
		if (count == 0)
		{
			free.insert(id);
		}
		else
		{
			free.erase(id);
		}
	}
	uint32_t lowestFree()
	{
		hold(0, 0);
		return free.empty() ? uint32_t(IDINT_PROXIMITY_LAST) : *free.begin();
	}
};
// One set for the displays of every player: each display has a button on the one interface screen, so an id
// free for the selected player alone could name another player's button twice, and removing one of the two
// would leave the other's widget holding a freed display.
ButtonIds buttonIds;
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
		id = buttonIds.lowestFree();
		ASSERT_OR_RETURN(false, id < IDINT_PROXIMITY_LAST, "Ran out of proximity displays");
	}
	W_FORMINIT init;
	init.id = id;
	init.style = 4;
	init.width = 9;
	init.height = 9;
	init.displayFunction = intDisplayProximityBlips;
	init.userData = display;
	if (widgAddForm(psWScreen, &init) == nullptr)
	{
		return false;
	}
	display->buttonID = id;
	buttonIds.hold(id, 1);
	return true;
}

void intRemoveProximityButton(PROXIMITY_DISPLAY *display)
{
	ASSERT_OR_RETURN(,
	                 display && display->buttonID >= IDINT_PROXIMITY_FIRST && display->buttonID <= IDINT_PROXIMITY_LAST,
	                 "Invalid proximity ID");
	buttonIds.hold(display->buttonID, -1);
	if (psWScreen && widgGetFromID(psWScreen, display->buttonID))
	{
		widgDelete(psWScreen, display->buttonID);
	}
}
