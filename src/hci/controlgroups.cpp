// The player's control groups: assigning the selected units to a group, taking them out, and selecting a group
// (with the view jumping to it), each told on the console and in the groups bar.
#include "src/hci/controlgroups.h"

#include <cstdio>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "src/comms/console.h"
#include "src/droid/secondary.h"
#include "src/hci/hci.h"
#include "src/hci/unitselection.h"
#include "src/map/mapgrid.h"
#include "src/objects/droid.h"
#include "src/objects/objexternal.h"
#include "src/objects/objmem.h"
#include "src/objects/selection.h"
#include "src/scene/camera.h"
#include "src/scene/vexcam.h"
#include "src/structure/structuredef.h"

// A group field of 255 means "in no group". Real group numbers have to stay below it, which also
// lets them fit the uint8_t field after the cast.
constexpr uint8_t NO_GROUP = UINT8_MAX;

// Several factories may be selected, but only the first in list order is used. Null when none is.
static STRUCTURE *firstSelectedFactory(unsigned player)
{
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		if (psStruct->selected && psStruct->isFactory())
		{
			return psStruct;
		}
	}
	return nullptr;
}

static void deselectLocalDeliveryPoints()
{
	for (FLAG_POSITION *psFlag : apsFlagPositions[selectedPlayer])
	{
		psFlag->selected = false;
	}
}

// Puts the selected units in the group, or, when no unit is selected, the first selected factory.
// With clearGroup the group is emptied first, so the selection replaces it; without it the
// selection is added to the members already there.
void assignObjectToGroup(unsigned playerNumber, unsigned groupNumber, bool clearGroup)
{
	ASSERT_OR_RETURN(, playerNumber < MAX_PLAYERS, "Invalid player: %u", playerNumber);
	if (groupNumber >= NO_GROUP)
	{
		return;
	}
	bool joined = false, removed = false;
	// Emptying has to come before joining. The other way round, this pass would throw out the
	// units that had just joined.
	for (DROID *psDroid : apsDroidLists[playerNumber])
	{
		if (clearGroup && psDroid->group == groupNumber)
		{
			psDroid->group = NO_GROUP;
			removed = true;
		}
	}
	for (DROID *psDroid : apsDroidLists[playerNumber])
	{
		if (psDroid->selected)
		{
			psDroid->group = uint8_t(groupNumber);
			psDroid->repairGroup = NO_GROUP;
			joined = true;
		}
	}
	// With no unit selected, clearGroup may still have emptied the group, so the groups bar is
	// told before the factory gets its turn.
	if (!joined)
	{
		if (removed)
		{
			intNotifyGroupsChanged();
		}
		if (STRUCTURE *psFactory = firstSelectedFactory(playerNumber))
		{
			// Works as a toggle: a factory already in group 3 that is assigned to 3 again ends up
			// in no group, while one in group 2 moves to 3.
			psFactory->group = psFactory->group == groupNumber ? NO_GROUP : uint8_t(groupNumber);
		}
		return;
	}
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "Unsupported selectedPlayer: %u", selectedPlayer);
	deselectLocalDeliveryPoints();
	if (!vexCamIsActive())
	{
		const unsigned count = countSelectedDroids(selectedPlayer);
		char line[255];
		snprintf(line, sizeof(line), ngettext("%u unit assigned to Group %u", "%u units assigned to Group %u", count),
		         count, groupNumber);
		addConsoleMessage(line, 0, -3);
	}
	// Comes after the joining loop, so it works on the group's new membership.
	secondarySetAverageGroupState(selectedPlayer, groupNumber);
	intNotifyGroupsChanged(uint8_t(groupNumber));
}

// A selected factory goes first here, unlike in assignObjectToGroup: when one is found it leaves
// its group and the selected units keep theirs.
void removeObjectFromGroup(unsigned playerNumber)
{
	ASSERT_OR_RETURN(, playerNumber < MAX_PLAYERS, "Invalid player: %u", playerNumber);
	if (STRUCTURE *psFactory = firstSelectedFactory(playerNumber))
	{
		psFactory->group = NO_GROUP;
		return;
	}
	bool removed = false;
	for (DROID *psDroid : apsDroidLists[playerNumber])
	{
		if (psDroid->selected)
		{
			psDroid->group = NO_GROUP;
			removed = true;
		}
	}
	if (!removed)
	{
		return;
	}
	if (!vexCamIsActive() && selectedPlayer < MAX_PLAYERS)
	{
		char line[255];
		const unsigned count = countSelectedDroids(selectedPlayer);
		snprintf(line, sizeof(line),
		         ngettext("%u units removed from their Group", "%u units removed from their Group", count), count);
		addConsoleMessage(line, 0, -3);
	}
	intNotifyGroupsChanged();
}

// Selects the group's units and deselects the rest; the last member in list order, or null when the group is empty
// (after telling the groups bar that no group is chosen when a unit lost its selection).
static DROID *selectGroup(unsigned player, unsigned groupNumber)
{
	DROID *psLast = nullptr;
	bool deselected = false;
	for (DROID *psDroid : apsDroidLists[player])
	{
		if (psDroid->group == groupNumber)
		{
			droidSelect(psDroid);
			// Overwritten by each member in turn, so it ends as the last one in the list and
			// doubles as the sign that the group has members.
			psLast = psDroid;
		}
		else if (psDroid->selected)
		{
			droidDeselect(psDroid);
			deselected = true;
		}
	}
	if (psLast == nullptr && deselected)
	{
		intNotifyGroupsChanged(NO_GROUP);
	}
	return psLast;
}

// Both texts must take the group number first and the count second. Callers mark them with N_ so
// that they can be extracted for translation; the translation itself is done here by ngettext,
// once the count is known.
static void groupConsoleLine(const char *singular, const char *plural, unsigned groupNumber)
{
	const unsigned count = countSelectedDroids(selectedPlayer);
	char line[255];
	snprintf(line, sizeof(line), ngettext(singular, plural, count), groupNumber, count);
	addConsoleMessage(line, 0, -3);
}

// True when the group has at least one member. An empty group returns false, yet the units outside
// it have been deselected by then.
bool activateGroup(unsigned player, unsigned groupNumber)
{
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player: %u", player);
	// The range test must come first: ungrouped units carry 255 in their group field, so letting
	// 255 through would select all of them as if they were a group.
	if (groupNumber >= NO_GROUP || selectGroup(player, groupNumber) == nullptr)
	{
		return false;
	}
	ASSERT_OR_RETURN(true, selectedPlayer < MAX_PLAYERS, "Unsupported selectedPlayer: %u", selectedPlayer);
	deselectLocalDeliveryPoints();
	groupConsoleLine(N_("Group %u selected - %u Unit"), N_("Group %u selected - %u Units"), groupNumber);
	intNotifyGroupsChanged(uint8_t(groupNumber));
	return true;
}

bool activateGroupAndMove(unsigned playerNumber, unsigned groupNumber)
{
	ASSERT_OR_RETURN(false, playerNumber < MAX_PLAYERS, "Invalid player: %u", playerNumber);
	if (groupNumber >= NO_GROUP)
	{
		return false;
	}
	DROID *psLast = selectGroup(playerNumber, groupNumber);
	if (psLast == nullptr)
	{
		return false;
	}
	if (debugAssert(selectedPlayer < 11, "Unsupported selectedPlayer: %u", selectedPlayer))
	{
		deselectLocalDeliveryPoints();
	}
	// The tracking camera takes up the new selection; otherwise the view jumps to the group.
	if (vexCamIsActive())
	{
		// The camera is active here, so it takes two toggles to end with it active again; the
		// update between them runs while it is switched off.
		vexCamToggle();
		vexCamUpdate();
		vexCamToggle();
		groupConsoleLine(N_("Aligning with Group %u - %u Unit"), N_("Aligning with Group %u - %u Units"), groupNumber);
	}
	else
	{
		// The view goes to the tile of the last member in list order, not to the middle of the
		// group, so a scattered group may lie mostly outside it.
		centreViewOnTile(map_coord(psLast->pos.x), map_coord(psLast->pos.y));
		groupConsoleLine(N_("Centered on Group %u - %u Unit"), N_("Centered on Group %u - %u Units"), groupNumber);
	}
	return true;
}

unsigned activateNoGroup(unsigned playerNumber, int selectionType, int selectionClass, bool onScreen)
{
	ASSERT_OR_RETURN(0, playerNumber < MAX_PLAYERS, "Invalid player: %u", playerNumber);
	unsigned selected = selDroidSelection(selectedPlayer, selectionClass, selectionType, onScreen);
	for (DROID *psDroid : apsDroidLists[playerNumber])
	{
		if (psDroid->selected && psDroid->group != NO_GROUP)
		{
			droidDeselect(psDroid);
			// The rule's count is lowered for each grouped unit dropped, so 5 selected with 2 of
			// them grouped leaves 3. The test for zero keeps the unsigned count from wrapping
			// round.
			selected = selected > 0 ? selected - 1 : 0;
		}
	}
	intNotifyGroupsChanged(NO_GROUP);
	char line[255];
	snprintf(line, sizeof(line), ngettext("%u unit selected", "%u units selected", selected), selected);
	addConsoleMessage(line, 0, -3);
	return selected;
}
