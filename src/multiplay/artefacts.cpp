// Artefacts left on the battlefield: picking one up hands over the research of the player it came from.
#include "src/multiplay/artefacts.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/viewnotify.h"
#include "stats/research.h"
#include "stats/researchresult.h"

#include <cstdio>

bool pickupArtefact(unsigned toPlayer, unsigned fromPlayer)
{
	if (!bMultiPlayer || fromPlayer >= MAX_PLAYERS || toPlayer >= MAX_PLAYERS)
	{
		return false;
	}
	const std::vector<PlayerResearchState> &from = playerResearchLists[fromPlayer];
	const std::vector<PlayerResearchState> &to = playerResearchLists[toPlayer];
	for (size_t topic = 0; topic < asResearch.size() && topic < from.size() && topic < to.size(); ++topic)
	{
		if (!IsResearchCompleted(&from[topic]) || IsResearchCompleted(&to[topic]))
		{
			continue;
		}
		if (toPlayer == selectedPlayer)
		{
			char line[256];
			snprintf(line, sizeof(line), _("You Discover Blueprints For %s"), _(asResearch[topic].name.c_str()));
			notifyConsoleLine(line, 0, -1);
		}
		researchResult(uint32_t(topic), uint8_t(toPlayer), false, nullptr);
	}
	return true;
}

void technologyGiveAway(const STRUCTURE *)
{
	// The rules say a destroyed structure may drop an artefact or an oil drum, but not which, how often, or where.
	VX_NOT_BUILT_YET("drops of artefacts and oil drums where a structure was destroyed (no rule for what is dropped)");
}
