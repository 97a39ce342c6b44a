// Research facilities: paying for a topic, advancing it at the facility's rate, completing it and sharing it.
#include "structure/researchfacility.h"
#include "objects/controlhooks.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "src/objects/multiplaystate.h"
#include "objects/viewnotify.h"
#include "stats/power.h"
#include "stats/research.h"
#include "stats/researchresult.h"
#include "structure/structuredef.h"
#include "structure/structurequeries.h"

namespace
{
// Advances a facility's research topic by one tick: payment is asked for while the topic has no
// points, points are added at the facility's rate, and completion frees the facility and hands out
// the result. Progress lives in each player's research list rather than in the facility, so a
// topic finished elsewhere is noticed here and dropped. In skirmish games with alliances the
// progress, and later the result, is passed on to allies.
bool researchShared()
{
	return game.type == SKIRMISH && (game.alliance == ALLIANCES || game.alliance == ALLIANCES_TEAMS);
}
} // namespace

void researchFacilityStep(STRUCTURE *psStructure)
{
	auto &facility = psStructure->pFunctionality->researchFacility;
	RESEARCH *psSubject = facility.psSubject;
	// Potential is counted even without a topic, while performance further down is counted only
	// once the hold and resistance checks are passed.
	control::multiStatsAddResearchPotential(psStructure->player, 1);
	if (psSubject == nullptr)
	{
		return;
	}
	if (facility.timeStartHold != 0)
	{
		delPowerRequest(psStructure);
		return;
	}
	const unsigned player = psStructure->player;
	if (bMultiPlayer && psStructure->resistance < structStatsResistance(psStructure->pStructureType, player))
	{
		return;
	}
	control::multiStatsAddResearchPerformance(player, 1);
	const uint32_t index = psSubject->index;
	ASSERT_OR_RETURN(, player < unsigned(MAX_PLAYERS) && index < playerResearchLists[player].size(),
	                 "Invalid research topic %u", index);
	PlayerResearchState &entry = playerResearchLists[player][index];
	// Tested before points are added, so a topic completed elsewhere does not hand out its result
	// a second time from here.
	if (IsResearchCompleted(&entry))
	{
		facility.psSubject = nullptr;
		notifyRefreshPanels(); // the research panel shows the facility idle
		syncLogLine(__func__, "Research completed elsewhere.");
		return;
	}
	const int64_t rate = researchFacilityRate(psStructure);
	// The difference of two rounded totals keeps fractions: at rate 25 with 100 ms steps from 0 it
	// yields 2, then 5 - 2 = 3.
	const int64_t inc = (int64_t(gameTime) + deltaGameTime) * rate / 1000 - int64_t(gameTime) * rate / 1000;
	const uint32_t remaining =
	    psSubject->researchPoints > entry.currentPoints ? psSubject->researchPoints - entry.currentPoints : 0;
	const uint32_t add = uint32_t(std::min<int64_t>(std::max<int64_t>(inc, 0), remaining));
	// Allies get the points from before this tick's gain: going from 40 to 43 here raises them to
	// at least 40.
	uint32_t share = entry.currentPoints;
	if (add > 0)
	{
		bool refused = false;
		if (entry.currentPoints == 0)
		{
			refused = !requestWholePowerFor(psStructure, psSubject->researchPower);
			// One point marks the topic as begun, so an ally's facility finds a non-zero count and
			// does not ask for payment again.
			share = refused ? 0 : 1;
		}
		if (!refused && psSubject->researchPoints != 0)
		{
			entry.currentPoints += add;
		}
	}
	syncLogNumbers<"Research at %u/%u.">(__func__, entry.currentPoints, unsigned(psSubject->researchPoints));
	const bool completed = entry.currentPoints >= psSubject->researchPoints;
	if (completed)
	{
		const unsigned startableResearch = researchButtonCount();
		if (facility.psBestTopic == nullptr || facility.psBestTopic->researchPoints < psSubject->researchPoints)
		{
			facility.psBestTopic = psSubject;
		}
		facility.psSubject = nullptr;
		notifyRefreshPanels();
		researchResult(index, uint8_t(player), true, psStructure);
		notifyResearchButtonFlash(startableResearch);
	}
	if (!researchShared())
	{
		return;
	}
	for (unsigned ally = 0; ally < unsigned(MAX_PLAYERS); ++ally)
	{
		if (alliances[ally][player] != ALLIANCE_FORMED || index >= playerResearchLists[ally].size())
		{
			continue;
		}
		PlayerResearchState &allyEntry = playerResearchLists[ally][index];
		if (IsResearchCompleted(&allyEntry))
		{
			continue;
		}
		// The maximum keeps an ally who is further ahead from being set back.
		allyEntry.currentPoints = std::max(allyEntry.currentPoints, share);
		if (completed)
		{
			researchResult(index, uint8_t(ally), false, nullptr);
		}
	}
}
