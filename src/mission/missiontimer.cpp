// The mission countdown and transporter displays as the mission state asks for them.
#include "mission/missiontimer.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplayer.h"
#include "mission/missionlists.h"
#include "mission/transportertimer.h"
#include "objects/droid.h"
#include "objects/objmem.h"
#include "structure/transporter.h"
#include "structure/transporterforms.h"

#include <algorithm>

namespace
{
// Picks the transporter display for the running mission: the launch button comes first, then the
// reinforcement timer, and a mission type of LDS_NONE adds nothing. A transporter on the map is
// preferred to one in the mission record.
DROID *firstTransporter(const ObjectList<DROID> &list)
{
	const auto found =
	    std::find_if(list.begin(), list.end(), [](const DROID *psDroid) { return psDroid->isTransporter(); });
	return found == list.end() ? nullptr : *found;
}
} // namespace

void intRebuildMissionTimers()
{
	if (mission.type == LDS_NONE)
	{
		return;
	}
	if (mission.time > 0)
	{
		VX_NOT_BUILT_YET("mission timer display");
	}
	DROID *psTransporter = nullptr;
	if (selectedPlayer < unsigned(MAX_PLAYERS))
	{
		psTransporter = firstTransporter(apsDroidLists[selectedPlayer]);
		if (psTransporter == nullptr)
		{
			psTransporter = firstTransporter(mission.apsDroidLists[selectedPlayer]);
		}
	}
	// Outside reinforcement missions the player launches the transporter.
	if (psTransporter != nullptr && !missionForReInforcements() && !transporterFlying(psTransporter))
	{
		// Returning here keeps the button and the timer from both being added when ETA is set as
		// well.
		intAddTransporterLaunchButton(psTransporter);
		return;
	}
	// An ETA of 0 still gets the timer; negative values such as -1 do not.
	if (mission.ETA >= 0)
	{
		intAddTransporterTimer();
	}
}
