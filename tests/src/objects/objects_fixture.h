// Shared set-up for tests that create world objects: clean object memory, groups and stats tables.
#pragma once

#include "droid/difficulty.h"

#include <gtest/gtest.h>

#include "emptyworld.h"

#include "control/gameloopstate.h"
#include "control/launchstate.h"
#include "display/effects.h"
#include "lib/gamelib/gtime.h"
#include "hci/reticule.h"
#include "map/gateway.h"
#include "map/mapgrid.h"
#include "mission/message.h"
#include "mission/mission.h"
#include "multiplay/droidinfo.h"
#include "multiplay/multiplay.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/gamesettings.h"
#include "objects/group.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"
#include "stats/power.h"
#include "stats/stats.h"
#include "structure/factory.h"
#include "structure/structuredef.h"

class ObjectWorld : public ::testing::Test
{
protected:
	void SetUp() override
	{
		selectedPlayer = 0;
		// A game's start runs the clock and the world afresh: an earlier game of the process may have ended on a
		// screen that stopped them (a lost or won mission's result).
		resetGameTimeState();
		setAllSubPauses(false);
		setGamePaused(false);
		// A mission's start forgets the last one's result: a game still marked won or lost ends at its first frame.
		setPlayerHasWon(false);
		setPlayerHasLost(false);
		setUpEmptyWorld();
		setDamageModifiers(100, 100); // a level load sets these before anything takes damage
		// What a level load would set and earlier tests of the process may have left otherwise: no alliances,
		// and every tile texture of the first terrain type.
		resetAlliances();
		std::fill(std::begin(tileTerrainTypes), std::end(tileTerrainTypes), 0);
		// A game's start gives every player fresh power (none, no queue, the full storage): an earlier test's
		// script may have capped the storage, as a game's script may, and only the next game's start lifts it.
		powerInitPlayers();
		// A game's start lets go of the orders the game before filed and never sent (a factory's new units sent to
		// its flag): sent now, they would reach whichever unit of this game takes the same id.
		dropQueuedDroidInfo();
		// A game's start empties every factory's production run: an earlier test's runs name designs it has freed.
		clearProductionRuns(int(selectedPlayer));
		// A mission's result screen is closed before the next game starts, which takes down its mark: an earlier
		// test that showed the screen and never closed it left scripts' reticule changes refused.
		missionResultScreenUp = false;
	}

	void TearDown() override
	{
		destroyedObjects.clear();
		for (auto &list : apsDroidLists)
		{
			list.clear();
		}
		for (auto &list : apsStructLists)
		{
			list.clear();
		}
		for (auto &list : apsExtractorLists)
		{
			list.clear();
		}
		apsFeatures.clear();
		apsSensorObjects.clear();
		apsOilResources.clear();
		initMission(); // the off-world and limbo lists, which tests move objects into
		clearAllEffects(); // effects of fights and deaths point at models the tests release
		releaseAllMessages(); // as a level's release does: a beacon or blip a test added is gone before the next
		objmemTearDown();
		freeAllFlagPositions(); // as a level's release does: a factory's assembly point outlives its lists
		grpTearDown();
		releaseComponentStats();
		// A test that made a map leaves none, as a level's release frees its gateways and map.
		gwFreeAllGateways();
		mapReleaseAll();
	}

	DROID *makeDroid(unsigned player, DROID_TYPE type = DROID_WEAPON, bool addToList = true)
	{
		DROID &d = droidStorage().emplace(generateSynchronisedObjectId(), player);
		d.droidType = type;
		if (addToList)
		{
			addDroid(&d, apsDroidLists);
		}
		return &d;
	}

	STRUCTURE *makeStructure(unsigned player, STRUCTURE_STATS *stats)
	{
		STRUCTURE &s = structureStorage().emplace(generateSynchronisedObjectId(), player);
		s.pStructureType = stats;
		addStructToLists(&s);
		return &s;
	}
};
