// Selection rules behind the selection keys and the double click.
#include "src/hci/unitselection.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netplayer.h"
#include "src/objects/viewnotify.h"
#include "src/comms/console.h"
#include "src/hci/worldmouse.h"
#include "src/map/mapgrid.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/objects/objgeometry.h"
#include "src/objects/objmem.h"
#include "src/objects/selection.h"
#include "src/scene/camera.h"
#include "src/scene/vexcam.h"
#include "src/script/scriptevents.h"
#include "src/stats/stats.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Selects a player's units and buildings by rule and steps through those of one kind.
// selDroidSelection walks the player's unit list, selects what matches, then reports the count on
// the console and fires the selection event. The stepping functions find the item after the one
// last chosen in list order and wrap to the first. For units that place is a remembered pointer,
// for buildings it is the selected flag. The signature list here is working storage that
// selectSameDesign clears and refills on each call.
std::vector<std::vector<int>> sameDesignSignatures;
// One memory serves all unit kinds of selNextSpecifiedUnit. After stepping to a truck, a request
// for sensors meets no sensor equal to it and so starts at the first sensor. The pointer is
// compared with units in the list and not followed.
DROID *lastSpecifiedUnit = nullptr;
DROID *lastUnassignedUnit = nullptr;

constexpr int kOnScreenMargin = 0;
constexpr uint8_t NO_GROUP = UINT8_MAX;

bool onScreen(const DROID *droid)
{
	return objVisibleOnScreen(droid, kOnScreenMargin);
}

// An index past the propulsion table gives PROPULSION_TYPE_NUM, which equals none of the kinds
// tested here, so such a unit fails each propulsion filter.
PROPULSION_TYPE propulsionOf(const DROID *droid)
{
	const unsigned index = droid->asBits[COMP_PROPULSION];
	return index < asPropulsionStats.size() ? asPropulsionStats[index].propulsionType : PROPULSION_TYPE_NUM;
}

// Weapon index 0 stands for no weapon, so a filled slot with nStat 0 still counts as unarmed.
bool armed(const DROID *droid)
{
	return droid->numWeaps > 0 && droid->asWeaps[0].nStat > 0;
}

bool groundPropulsion(const DROID *droid)
{
	switch (propulsionOf(droid))
	{
	case PROPULSION_TYPE_WHEELED:
	case PROPULSION_TYPE_TRACKED:
	case PROPULSION_TYPE_LEGGED:
	case PROPULSION_TYPE_HOVER:
	case PROPULSION_TYPE_HALF_TRACKED:
		return true;
	default:
		return false;
	}
}

// The fraction is cut off: 199 of 400 gives 49 and counts as damaged, while 203 of 400 gives 50,
// which is neither below 50 for SELTYPE_DAMAGED nor above 50 for SELTYPE_UNGROUPED_COMBAT. An
// original body of 0 gives 0 instead of a division by zero.
unsigned bodyPercent(const DROID *droid)
{
	return droid->originalBody ? droid->body * 100 / droid->originalBody : 0;
}

// Tests one unit against one filter and changes nothing. SELTYPE_SAME_DESIGN has no case because
// it compares units with each other, so selectSameDesign handles it.
bool passesFilter(const DROID *droid, int type)
{
	const bool transporter = droid->isTransporter();
	switch (type)
	{
	case SELTYPE_VTOL:
		return propulsionOf(droid) == PROPULSION_TYPE_LIFT && !transporter;
	case SELTYPE_VTOL_READY:
		return propulsionOf(droid) == PROPULSION_TYPE_LIFT && vtolFull(droid) && !transporter;
	case SELTYPE_HOVER:
		return propulsionOf(droid) == PROPULSION_TYPE_HOVER && !transporter;
	case SELTYPE_WHEELED:
		return propulsionOf(droid) == PROPULSION_TYPE_WHEELED && !transporter;
	case SELTYPE_TRACKED:
		return propulsionOf(droid) == PROPULSION_TYPE_TRACKED && !transporter;
	case SELTYPE_HALFTRACKED:
		return propulsionOf(droid) == PROPULSION_TYPE_HALF_TRACKED && !transporter;
	case SELTYPE_LEGGED:
		return propulsionOf(droid) == PROPULSION_TYPE_LEGGED && !transporter;
	case SELTYPE_CYBORG_CONSTRUCT:
		return droid->droidType == DROID_CYB_CONSTRUCT;
	case SELTYPE_CYBORG_REPAIR:
		return droid->droidType == DROID_CYB_REPAIR;
	case SELTYPE_TRANSPORTER:
		return transporter;
	case SELTYPE_REPAIR:
		return droid->droidType == DROID_REPAIR;
	case SELTYPE_SENSOR:
		return droid->droidType == DROID_SENSOR;
	case SELTYPE_CONSTRUCT:
		return droid->droidType == DROID_CONSTRUCT;
	case SELTYPE_ARMED:
		return armed(droid) && !transporter;
	case SELTYPE_GROUND_COMBAT:
		return armed(droid) && groundPropulsion(droid);
	case SELTYPE_LEGGED_COMBAT:
		return armed(droid) && propulsionOf(droid) == PROPULSION_TYPE_LEGGED;
	case SELTYPE_DAMAGED:
		return bodyPercent(droid) < 50 && !transporter;
	case SELTYPE_UNGROUPED_COMBAT:
		return bodyPercent(droid) > 50 && armed(droid) && groundPropulsion(droid) && droid->group == NO_GROUP;
	default:
		return false;
	}
}

bool selectable(const DROID *droid)
{
	return !droid->testFlag(OBJECT_FLAG_UNSELECTABLE);
}

// Extends the present selection, unlike the other filters, which replace it. The first pass
// collects the designs of the selected units, the second selects the rest that share one. With A
// selected, B alike on screen and C alike off screen, only B is added and the count is 2.
unsigned selectSameDesign(unsigned player, bool onlyOnScreen)
{
	sameDesignSignatures.clear();
	unsigned count = 0;
	// One flag for each place in the unit list; true means the second pass leaves that unit alone,
	// because it is already selected or is off screen when only the screen counts.
	std::vector<bool> remembered;
	bool allSelected = true;
	for (DROID *droid : apsDroidLists[player])
	{
		const bool offScreen = onlyOnScreen && !onScreen(droid);
		if (droid->selected && !offScreen)
		{
			std::vector<int> signature = droidDesignSignature(droid);
			if (std::find(sameDesignSignatures.begin(), sameDesignSignatures.end(), signature) ==
			    sameDesignSignatures.end())
			{
				sameDesignSignatures.push_back(std::move(signature));
			}
			++count;
		}
		remembered.push_back(offScreen || droid->selected);
		allSelected = allSelected && droid->selected;
	}
	if (std::none_of(remembered.begin(), remembered.end(), [](bool b) { return b; }) || allSelected)
	{
		return count;
	}
	size_t index = 0;
	for (DROID *droid : apsDroidLists[player])
	{
		// The index has to advance for each unit, so the increment stands in the first operand,
		// which is evaluated even when the design search is skipped.
		if (!remembered[index++] && std::find(sameDesignSignatures.begin(), sameDesignSignatures.end(),
		                                      droidDesignSignature(droid)) != sameDesignSignatures.end())
		{
			droidSelect(droid);
			++count;
		}
	}
	return count;
}

// The camera goes to a newly chosen unit: a tracking camera turns to follow it, otherwise the view jumps there.
void moveCameraToUnit(const DROID *droid)
{
	if (vexCamIsActive())
	{
		// Off, one update, on again: tracking starts over with the unit that the callers have
		// selected just before, and the camera is left in tracking mode.
		vexCamToggle();
		vexCamUpdate();
		vexCamToggle();
		return;
	}
	centreViewOnTile(map_coord(droid->pos.x), map_coord(droid->pos.y));
}
} // namespace

// Nine values in a fixed order, with the first weapon last. Body 5, propulsion 3, weapon 7 and
// zeros elsewhere give {5, 3, 7}. Dropping leading zeros loses nothing for a comparison: the end
// of the list is fixed, so a shorter list means that the missing values were 0. A unit with only
// zeros gives an empty list.
std::vector<int> droidDesignSignature(const DROID *droid)
{
	const int weapon1 = droid->numWeaps > 1 ? static_cast<int>(droid->asWeaps[1].nStat) : 0;
	const int weapon0 = droid->numWeaps > 0 ? static_cast<int>(droid->asWeaps[0].nStat) : 0;
	std::vector<int> all = {weapon1,
	                        droid->asBits[COMP_ECM],
	                        droid->asBits[COMP_BRAIN],
	                        droid->asBits[COMP_SENSOR],
	                        droid->asBits[COMP_REPAIRUNIT],
	                        droid->asBits[COMP_CONSTRUCT],
	                        droid->asBits[COMP_BODY],
	                        droid->asBits[COMP_PROPULSION],
	                        weapon0};
	auto first = std::find_if(all.begin(), all.end(), [](int v) { return v != 0; });
	return std::vector<int>(first, all.end());
}

unsigned selDroidSelection(unsigned player, int selectionClass, int selectionType, bool onlyOnScreen)
{
	if (player >= MAX_PLAYERS)
	{
		return 0;
	}
	unsigned count = 0;
	if (selectionClass == SELCLASS_ALL)
	{
		for (DROID *droid : apsDroidLists[player])
		{
			const bool candidate = !droid->isTransporter() && (!onlyOnScreen || onScreen(droid));
			if (candidate)
			{
				if (!droid->selected && selectable(droid))
				{
					droidSelect(droid);
				}
				++count;
			}
			else
			{
				// Transporters, and off-screen units when only the screen counts, lose their
				// selection here rather than keeping it.
				droidDeselect(droid);
			}
		}
	}
	else if (selectionClass == SELCLASS_BY_TYPE)
	{
		if (selectionType == SELTYPE_SAME_DESIGN)
		{
			count = selectSameDesign(player, onlyOnScreen);
		}
		else if (selectionType < SELTYPE_VTOL || selectionType > SELTYPE_UNGROUPED_COMBAT)
		{
			ASSERT(false, "Invalid selection type");
		}
		else
		{
			for (DROID *droid : apsDroidLists[player])
			{
				// Deselecting comes before the screen test and the filter, so units off screen
				// lose their selection too and the result replaces what was selected.
				droidDeselect(droid);
				if (onlyOnScreen && !onScreen(droid))
				{
					continue;
				}
				if (passesFilter(droid, selectionType))
				{
					if (selectable(droid))
					{
						droidSelect(droid);
					}
					++count;
				}
			}
		}
	}
	else
	{
		debug(LOG_ERROR, "Invalid selection attempt");
	}
	// The same-design, filter and select-all paths all end here, so the console line and the
	// script event come once per request and not once per unit.
	char message[128];
	snprintf(message, sizeof(message), ngettext("%u unit selected", "%u units selected", count), count);
	addConsoleMessage(message, 0, -3);
	triggerEventSelected();
	return count;
}

// Picks the match after the remembered unit. With trucks T1, T2, T3 and T2 remembered, T3 is
// chosen; with T3 remembered, or a unit that is not among the matches, the walk ends without a
// choice and T1 is taken.
void selNextSpecifiedUnit(int droidType)
{
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "invalid selectedPlayer: %u", selectedPlayer);
	auto matches = [droidType](const DROID *droid)
	{
		switch (droidType)
		{
		// Trucks and repair units include their cyborg counterparts; other kinds must match
		// exactly.
		case DROID_CONSTRUCT:
			return droid->droidType == DROID_CONSTRUCT || droid->droidType == DROID_CYB_CONSTRUCT;
		case DROID_REPAIR:
			return droid->droidType == DROID_REPAIR || droid->droidType == DROID_CYB_REPAIR;
		default:
			return droid->droidType == droidType;
		}
	};
	DROID *first = nullptr, *chosen = nullptr;
	bool afterRemembered = false;
	for (DROID *droid : apsDroidLists[selectedPlayer])
	{
		if (!matches(droid))
		{
			continue;
		}
		if (first == nullptr)
		{
			first = droid;
		}
		if (afterRemembered)
		{
			chosen = droid;
			break;
		}
		// Set after the test above, so the remembered unit is not taken as its own successor.
		afterRemembered = droid == lastSpecifiedUnit;
	}
	if (chosen == nullptr)
	{
		chosen = first;
	}
	if (chosen == nullptr || chosen->died)
	{
		const char *message = droidType == DROID_SENSOR    ? _("Unable to locate any Sensor Units!")
		                      : droidType == DROID_COMMAND ? _("Unable to locate any Commanders!")
		                      : droidType == DROID_REPAIR  ? _("Unable to locate any repair units!")
		                                                   : _("Unable to locate any Trucks!");
		addConsoleMessage(message, 0, -1);
		return;
	}
	// The old selection goes first and the new unit is selected before the camera moves, since a
	// tracking camera restarts on the selection.
	deselectAllDroids(selectedPlayer);
	droidSelect(chosen);
	moveCameraToUnit(chosen);
	lastSpecifiedUnit = chosen;
}

// Same walk as selNextSpecifiedUnit over units without a group, with its own memory so that the
// two do not disturb each other. When there is none it returns without a console message.
void selNextUnassignedUnit()
{
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "invalid selectedPlayer: %u", selectedPlayer);
	DROID *first = nullptr, *chosen = nullptr;
	bool afterRemembered = false;
	for (DROID *droid : apsDroidLists[selectedPlayer])
	{
		if (droid->group != NO_GROUP)
		{
			continue;
		}
		if (first == nullptr)
		{
			first = droid;
		}
		if (afterRemembered)
		{
			chosen = droid;
			break;
		}
		afterRemembered = droid == lastUnassignedUnit;
	}
	if (chosen == nullptr)
	{
		chosen = first;
	}
	if (chosen == nullptr || chosen->died)
	{
		return;
	}
	deselectAllDroids(selectedPlayer);
	droidSelect(chosen);
	moveCameraToUnit(chosen);
	lastUnassignedUnit = chosen;
}

void selNextSpecifiedBuilding(unsigned structType, bool jump)
{
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "invalid selectedPlayer: %u", selectedPlayer);
	ASSERT_OR_RETURN(, structType <= 25, "Invalid structure type %u", structType);
	STRUCTURE *first = nullptr, *chosen = nullptr, *previous = nullptr;
	for (STRUCTURE *structure : apsStructLists[selectedPlayer])
	{
		if (structure->status != STATUS_BUILT || !structure->pStructureType ||
		    static_cast<unsigned>(structure->pStructureType->type) != structType)
		{
			continue;
		}
		if (first == nullptr)
		{
			first = structure;
		}
		// This test stands before the one that sets previous, so the selected building cannot be
		// its own successor. With F2 of F1, F2, F3 selected, F3 is chosen; with F3 selected, the
		// search wraps to F1.
		if (previous && chosen == nullptr)
		{
			chosen = structure;
		}
		if (structure->selected && previous == nullptr)
		{
			previous = structure;
		}
	}
	if (chosen == nullptr)
	{
		chosen = first;
	}
	if (chosen == nullptr || chosen->died)
	{
		addConsoleMessage(_("Cannot find required building!"), 0, -1);
		return;
	}
	if (vexCamIsActive())
	{
		vexCamToggle();
	}
	if (jump)
	{
		centreViewOnTile(map_coord(chosen->pos.x), map_coord(chosen->pos.y));
	}
	// Clearing comes before setting because both can be the same building: a lone factory that is
	// already selected must end up selected.
	if (previous)
	{
		previous->selected = false;
	}
	chosen->selected = true;
	triggerEventSelected();
	notifyObjectSelected(chosen);
}

// Numbers start at 1 and follow the unit ids, not the list order: with ids 40, 12 and 33, number 2
// is the commander with id 33. A number out of range changes nothing.
void selCommander(int number)
{
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "invalid selectedPlayer: %u", selectedPlayer);
	std::vector<DROID *> commanders;
	for (DROID *droid : apsDroidLists[selectedPlayer])
	{
		if (droid->droidType == DROID_COMMAND)
		{
			commanders.push_back(droid);
		}
	}
	std::sort(commanders.begin(), commanders.end(), [](const DROID *a, const DROID *b) { return a->id < b->id; });
	if (number < 1 || static_cast<size_t>(number) > commanders.size())
	{
		return;
	}
	DROID *commander = commanders[number - 1];
	if (!selectable(commander))
	{
		return;
	}
	// Must be read before the selection is cleared. It makes a second request for the same
	// commander move the camera to it.
	const bool wasSelected = commander->selected;
	clearPlayerSelection();
	droidSelect(commander);
	if (wasSelected)
	{
		moveCameraToUnit(commander);
	}
}

unsigned deselectAllDroids(unsigned player)
{
	if (player >= MAX_PLAYERS)
	{
		return 0;
	}
	unsigned count = 0;
	for (DROID *droid : apsDroidLists[player])
	{
		// Counted before the deselection, so the result is how many units were selected on entry.
		count += droid->selected ? 1 : 0;
		droidDeselect(droid);
	}
	return count;
}

unsigned countSelectedDroids(unsigned player)
{
	if (player >= MAX_PLAYERS)
	{
		return 0;
	}
	return static_cast<unsigned>(std::count_if(apsDroidLists[player].begin(), apsDroidLists[player].end(),
	                                           [](const DROID *d) { return d->selected; }));
}
