// The per-player unit counters.
#include "objects/unitcounts.h"

#include "lib/netplay/syncdebug.h"
#include "objects/droid.h"
#include "objects/group.h"
#include "objects/missionlists.h"
#include "objects/objmem.h"
#include "structure/structurequeries.h"

#include <array>
#include <list>

namespace
{
// Indexed by player and rebuilt from zero by countUpdate. Between recounts adjustDroidCount
// changes numDroids and the constructor and commander counters; the mission and transporter
// counters stay as the last recount left them.
std::array<uint32_t, MAX_PLAYERS> numDroids{}, numMissionDroids{}, numTransporterDroids{}, numCommandDroids{},
    numConstructorDroids{};

bool isConstructor(DROID_TYPE type)
{
	return type == DROID_CONSTRUCT || type == DROID_CYB_CONSTRUCT;
}

// Adds one unit list to the counters; `main` adds to numDroids (else numMissionDroids), `limbo` only
// to the constructor and commander counters.
void countList(unsigned player, const std::list<DROID *> &list, bool main, bool limbo)
{
	for (DROID *droid : list)
	{
		if (!limbo)
			++(main ? numDroids : numMissionDroids)[player];
		if (isConstructor(droid->droidType))
			++numConstructorDroids[player];
		else if (droid->droidType == DROID_COMMAND)
			++numCommandDroids[player];
		// What follows counts the cargo of a carrier. Cargo goes into numTransporterDroids and the
		// two counters by kind, not into numDroids or numMissionDroids, which gain one for the
		// carrier itself.
		if (limbo || (droid->droidType != DROID_TRANSPORTER && droid->droidType != DROID_SUPERTRANSPORTER) ||
		    !droid->psGroup)
			continue;
		// The group's list holds the carrier too, hence the 1 taken off: a list of five adds four.
		numTransporterDroids[player] += static_cast<uint32_t>(droid->psGroup->psList.size()) - 1;
		for (DROID *member : droid->psGroup->psList)
		{
			if (member == droid)
				break;
			if (isConstructor(member->droidType))
				++numConstructorDroids[player];
			else if (member->droidType == DROID_COMMAND)
				++numCommandDroids[player];
		}
	}
}

// A built satellite uplink among the structures that are not dead yet.
bool hasSatUplink(const StructureList &list)
{
	for (const STRUCTURE *psStruct : list)
		if (psStruct->died <= 1 && psStruct->pStructureType && psStruct->pStructureType->type == REF_SAT_UPLINK &&
		    psStruct->status == STATUS_BUILT)
			return true;
	return false;
}

} // namespace

void countUpdate(bool synch)
{
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		// The uplink flag is cleared first and raised again below, so a player whose last uplink
		// is gone loses it at the next recount.
		setSatUplinkExists(false, player);
		numDroids[player] = numMissionDroids[player] = numTransporterDroids[player] = numCommandDroids[player] =
		    numConstructorDroids[player] = 0;
		countList(player, apsDroidLists[player], true, false);
		countList(player, mission.apsDroidLists[player], false, false);
		countList(player, apsLimboDroids[player], false, true);
		// An uplink counts whether it stands in the current lists or in the mission lists.
		if (hasSatUplink(apsStructLists[player]) || hasSatUplink(mission.apsStructLists[player]))
			setSatUplinkExists(true, player);
		if (synch)
			syncLogNumbers<"counts[%d] = {droid: %d, command: %d, constructor: %d, mission: %d, transporter: %d}">(
			    "countUpdate", player, numDroids[player], numCommandDroids[player], numConstructorDroids[player],
			    numMissionDroids[player], numTransporterDroids[player]);
	}
}

// A negative delta takes units away. The counters are unsigned, so 5 with -1 wraps round to the
// right 4, but taking away more than was counted leaves a huge number until the next recount.
void adjustDroidCount(DROID *droid, int delta)
{
	const unsigned player = droid->player;
	if (player >= MAX_PLAYERS)
		return;
	// Logged before the change, so that the line shows both the old and the new total.
	syncLogLine("adjustDroidCount", "numDroids[%d]:%d=%d→%d", player, static_cast<int>(droid->droidType),
	            numDroids[player], numDroids[player] + delta);
	numDroids[player] += delta;
	if (isConstructor(droid->droidType))
		numConstructorDroids[player] += delta;
	else if (droid->droidType == DROID_COMMAND)
		numCommandDroids[player] += delta;
}

uint32_t getNumDroids(unsigned player)
{
	// A player number past the array reads as 0, here and in the getters below.
	return player < MAX_PLAYERS ? numDroids[player] : 0;
}

uint32_t getNumMissionDroids(unsigned player)
{
	return player < MAX_PLAYERS ? numMissionDroids[player] : 0;
}

uint32_t getNumTransporterDroids(unsigned player)
{
	return player < MAX_PLAYERS ? numTransporterDroids[player] : 0;
}

uint32_t getNumCommandDroids(unsigned player)
{
	return player < MAX_PLAYERS ? numCommandDroids[player] : 0;
}

uint32_t getNumConstructorDroids(unsigned player)
{
	return player < MAX_PLAYERS ? numConstructorDroids[player] : 0;
}
