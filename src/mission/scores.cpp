// Mission statistics: the counters game code raises while a mission runs.
#include "mission/scores.h"

#include <cstdio>
#include <cstdlib>

#include "lib/framework/debug.h"
#include "lib/framework/vxconfig.h"

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/control/viewhooks.h"
#include "src/objects/missionlists.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include <physfs.h>

// Keeps one record of counters for the running mission, which scoreInitMission clears and
// scoreUpdateVar raises by index. The start time must be stored before the end, because the end is
// kept as the span since the start. The record is written and read through one table of keys,
// while scoreGatherEndStats joins a copy of it with counts taken from the unit lists at that
// moment.
bool bCheated = false;

namespace
{
MISSION_DATA missionData;

// The counters with their keys, in index order.
struct Counter
{
	const char *key;
	// A pointer to member lets writing and reading walk the same table, so a key cannot mean
	// different fields in the two.
	uint32_t MISSION_DATA::*field;
};
// A field of MISSION_DATA without an entry here is still zeroed at mission start but is neither
// written nor read back.
constexpr Counter kCounters[] = {
    {"unitsBuilt", &MISSION_DATA::unitsBuilt},         {"unitsKilled", &MISSION_DATA::unitsKilled},
    {"unitsLost", &MISSION_DATA::unitsLost},           {"strBuilt", &MISSION_DATA::strBuilt},
    {"strKilled", &MISSION_DATA::strKilled},           {"strLost", &MISSION_DATA::strLost},
    {"artefactsFound", &MISSION_DATA::artefactsFound}, {"missionStarted", &MISSION_DATA::missionStarted},
    {"missionEnded", &MISSION_DATA::missionEnded},     {"shotsOnTarget", &MISSION_DATA::shotsOnTarget},
    {"shotsOffTarget", &MISSION_DATA::shotsOffTarget}, {"babasMowedDown", &MISSION_DATA::babasMowedDown},
};
} // namespace

void scoreUpdateVar(unsigned index)
{
	switch (index)
	{
	case WD_UNITS_BUILT:
		++missionData.unitsBuilt;
		break;
	case WD_UNITS_KILLED:
		++missionData.unitsKilled;
		break;
	case WD_UNITS_LOST:
		++missionData.unitsLost;
		break;
	case WD_STR_BUILT:
		++missionData.strBuilt;
		break;
	case WD_STR_KILLED:
		++missionData.strKilled;
		break;
	case WD_STR_LOST:
		++missionData.strLost;
		break;
	case WD_ARTEFACTS_FOUND:
		++missionData.artefactsFound;
		break;
	case WD_MISSION_STARTED:
		missionData.missionStarted = gameTime;
		break;
	case WD_MISSION_ENDED:
		// A span, not a time: started at 60000 and ended at 95000 gives 35000. Storing the end
		// again overwrites the earlier span.
		missionData.missionEnded = gameTime - missionData.missionStarted;
		break;
	case WD_SHOTS_ON_TARGET:
		++missionData.shotsOnTarget;
		break;
	case WD_SHOTS_OFF_TARGET:
		++missionData.shotsOffTarget;
		break;
	case WD_BARBARIANS_MOWED_DOWN:
		++missionData.babasMowedDown;
		break;
	default:
		// No caller passes another index: a programming error.
		debug(LOG_FATAL, "Weirdy variable request from scoreUpdateVar");
		abort();
	}
}

bool scoreInitMission()
{
	missionData = MISSION_DATA{};
	missionData.missionStarted = gameTime;
	bCheated = false;
	view::statsScreenReset();
	return true;
}

const MISSION_DATA &scoreMissionData()
{
	return missionData;
}

END_GAME_STATS_DATA scoreGatherEndStats()
{
	END_GAME_STATS_DATA stats;
	stats.missionData = missionData;
	constexpr unsigned RANK_LEVELS = 9;
	// Runs before the player check, so rankCounts has nine entries even when selectedPlayer has no
	// lists to count.
	for (unsigned level = 0; level < RANK_LEVELS; ++level)
	{
		stats.rankCounts.push_back(int32_t(countDroidsAtLevel(selectedPlayer, level)));
	}
	if (selectedPlayer >= unsigned(MAX_PLAYERS))
	{
		return stats;
	}
	// A unit counts while it is alive or kept off the map.
	const auto count = [&stats](const ObjectList<DROID> &list)
	{
		for (const DROID *psDroid : list)
		{
			if (psDroid->died > OFF_CURRENT_LISTS)
			{
				continue;
			}
			++stats.numUnits;
			if (psDroid->isTransporter() && psDroid->psGroup != nullptr)
			{
				// The transporter is a member of its own group and was counted just above, hence
				// the minus one: a group of five adds 1 + 4.
				stats.numUnits += psDroid->psGroup->getNumMembers() - 1;
			}
		}
	};
	count(apsDroidLists[selectedPlayer]);
	count(mission.apsDroidLists[selectedPlayer]);
	if (prevMissionType == LDS_MKEEP_LIMBO)
	{
		count(apsLimboDroids[selectedPlayer]);
	}
	return stats;
}

void formatGameTimeText(char *out, size_t size, uint32_t ms, bool withMilliseconds)
{
	uint32_t hours = 0, minutes = 0, seconds = 0, millis = 0;
	splitTimeMs(ms, hours, minutes, seconds, millis);
	// The precision of zero prints nothing for zero hours, so the colon has to go too: 3725000 ms
	// gives "1:02:05" and 125000 ms gives "02:05".
	const char *colon = hours != 0 ? ":" : "";
	if (withMilliseconds)
	{
		snprintf(out, size, "%.0d%s%02d:%02d.%03d", int(hours), colon, int(minutes), int(seconds), int(millis));
	}
	else
	{
		snprintf(out, size, "%.0d%s%02d:%02d", int(hours), colon, int(minutes), int(seconds));
	}
}

bool writeScoreData(const char *fileName)
{
	PHYSFS_delete(fileName); // the document starts empty: nothing of an older file survives
	VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadWrite);
	for (const Counter &c : kCounters)
	{
		ini.setValue(c.key, missionData.*c.field);
	}
	return true;
}

bool readScoreData(const char *fileName)
{
	VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadOnly);
	for (const Counter &c : kCounters)
	{
		// Overwrites the running record, so counts raised before the read are lost; bCheated is
		// not part of it and stays as it was.
		missionData.*c.field = uint32_t(ini.value(c.key).toInt());
	}
	return true;
}
