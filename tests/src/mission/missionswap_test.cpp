// Exchanging the map in play with the one kept in the mission record.
#include "../objects/objects_fixture.h"

#include "hci/deliverymove.h"
#include "hci/worldmouse.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/screen.h"
#include "map/gateway.h"
#include "map/mapgrid.h"
#include "mission/mission.h"
#include "objects/missionlists.h"
#include "objects/offworld.h"
#include "screens/missionresult.h"
#include "src/hci/missiontimer.h"

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

namespace
{
using Items = std::vector<uintptr_t>;

template <typename List> void addList(Items &out, const List &list)
{
	out.push_back(list.size());
	for (const auto *item : list)
	{
		out.push_back(reinterpret_cast<uintptr_t>(item));
	}
}

// Everything the exchange moves, of the game or of the record, in one fixed order.
Items exchanged(bool ofGame)
{
	Items out;
	out.push_back(reinterpret_cast<uintptr_t>(ofGame ? psMapTiles.get() : mission.psMapTiles.get()));
	out.push_back(uintptr_t(ofGame ? mapWidth : mission.mapWidth));
	out.push_back(uintptr_t(ofGame ? mapHeight : mission.mapHeight));
	for (int i = 0; i < BLOCK_MAP_COUNT; ++i)
	{
		out.push_back(reinterpret_cast<uintptr_t>(ofGame ? blockMaps[i].get() : mission.psBlockMap[i].get()));
	}
	for (int i = 0; i < AUX_MAP_COUNT; ++i)
	{
		out.push_back(reinterpret_cast<uintptr_t>(ofGame ? auxMaps[i].get() : mission.psAuxMap[i].get()));
	}
	for (const MAP_GATEWAY &gw : ofGame ? gwGatewayList() : mission.psGateways)
	{
		out.insert(out.end(), {gw.x1, gw.y1, gw.x2, gw.y2});
	}
	for (int32_t v :
	     ofGame ? std::vector<int32_t>{scrollMinX, scrollMinY, scrollMaxX, scrollMaxY}
	            : std::vector<int32_t>{mission.scrollMinX, mission.scrollMinY, mission.scrollMaxX, mission.scrollMaxY})
	{
		out.push_back(uintptr_t(v));
	}
	for (int p = 0; p < MAX_PLAYERS; ++p)
	{
		addList(out, ofGame ? apsDroidLists[p] : mission.apsDroidLists[p]);
		addList(out, ofGame ? apsStructLists[p] : mission.apsStructLists[p]);
		addList(out, ofGame ? apsFlagPositions[p] : mission.apsFlagPosLists[p]);
		addList(out, ofGame ? apsExtractorLists[p] : mission.apsExtractorLists[p]);
	}
	addList(out, ofGame ? apsFeatures : mission.apsFeatureLists);
	addList(out, ofGame ? apsSensorObjects : mission.apsSensorList);
	addList(out, ofGame ? apsOilResources : mission.apsOilList);
	return out;
}

// What stays where it is.
Items kept()
{
	Items out{uintptr_t(mission.type),    uintptr_t(mission.startTime),
	          uintptr_t(mission.time),    uintptr_t(mission.ETA),
	          mission.cheatTime,          mission.homeLZ_X,
	          mission.homeLZ_Y,           uintptr_t(mission.playerX),
	          uintptr_t(mission.playerY), uintptr_t(getPlayCountDown()),
	          getLandingZone(0)->x2,      getReinforceStartTime()};
	for (int p = 0; p < MAX_PLAYERS; ++p)
	{
		out.insert(out.end(), {uintptr_t(mission.power[p]), mission.iTranspEntryTileX[p], mission.iTranspExitTileY[p]});
	}
	return out;
}

class MissionSwap : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		stats.resize(2);
		stats[0].type = REF_FACTORY;
		stats[1].type = REF_RESOURCE_EXTRACTOR;

		// The map in play: 20 by 12 with a gateway, two players' objects, a feature, a flag.
		mapGridCreate(20, 12);
		gwNewGateway(2, 3, 2, 6);
		scrollMinX = 1, scrollMinY = 2, scrollMaxX = 19, scrollMaxY = 11;
		DROID *sensor = makeDroid(0, DROID_SENSOR);
		makeDroid(1);
		makeStructure(0, &stats[0]);
		makeStructure(1, &stats[1]); // an extractor: in both of its lists
		FEATURE &oil = featureStorage().emplace(generateSynchronisedObjectId(), PLAYER_FEATURE);
		apsFeatures.push_back(&oil);
		apsOilResources.push_back(&oil);
		apsSensorObjects.push_back(sensor);
		apsFlagPositions[0].push_back(&flags[0]);

		// The record: the home map, 8 by 6, and its own objects.
		mission.psMapTiles = std::make_unique<TERRAIN_TILE[]>(48);
		mission.mapWidth = 8;
		mission.mapHeight = 6;
		mission.psBlockMap[1] = std::make_unique<uint8_t[]>(48);
		mission.psAuxMap[13] = std::make_unique<uint8_t[]>(48);
		mission.psGateways.push_back(MAP_GATEWAY{1, 1, 4, 1});
		mission.scrollMinX = 0, mission.scrollMinY = 0, mission.scrollMaxX = 8, mission.scrollMaxY = 6;
		DROID *home = makeDroid(3, DROID_WEAPON, false);
		addDroid(home, mission.apsDroidLists);
		STRUCTURE *derrick = makeStructure(3, &stats[1]);
		removeStructureFromList(derrick, apsStructLists);
		mission.apsStructLists[3].push_back(derrick);
		mission.apsExtractorLists[3].push_back(derrick);
		FEATURE &tree = featureStorage().emplace(generateSynchronisedObjectId(), PLAYER_FEATURE);
		mission.apsFeatureLists.push_back(&tree);
		mission.apsOilList.push_back(&tree);
		mission.apsFlagPosLists[3].push_back(&flags[1]);

		// Values that are not part of the exchange.
		mission.type = LDS_MKEEP;
		mission.startTime = 500;
		mission.time = 60000;
		mission.ETA = 20000;
		mission.cheatTime = 7;
		mission.homeLZ_X = 640;
		mission.homeLZ_Y = 768;
		mission.playerX = 1000;
		mission.playerY = 1100;
		mission.power[3] = 450;
		mission.iTranspEntryTileX[2] = 5;
		mission.iTranspExitTileY[2] = 9;
		setPlayerNoGoArea(1, 1, 3, 3, 0);
		setReinforceStartTime(1234);
		setPlayCountDown(false);
	}
	void TearDown() override
	{
		initMission();
		mission = MISSION_LISTS();
		for (auto &list : apsFlagPositions)
		{
			list.clear();
		}
		gwFreeAllGateways();
		ObjectWorld::TearDown();
		setReinforceStartTime(0);
	}

	std::vector<STRUCTURE_STATS> stats;
	FLAG_POSITION flags[2];
};

TEST_F(MissionSwap, OnceExchangesExactlyTheMapAndTheListsAndTwiceChangesNothing)
{
	const Items game = exchanged(true);
	const Items record = exchanged(false);
	const Items others = kept();
	ASSERT_NE(game, record);

	swapMissionPointers();
	EXPECT_EQ(exchanged(true), record);
	EXPECT_EQ(exchanged(false), game);
	EXPECT_EQ(kept(), others);

	swapMissionPointers();
	EXPECT_EQ(exchanged(true), game);
	EXPECT_EQ(exchanged(false), record);
	EXPECT_EQ(kept(), others);
}
} // namespace

// The home base comes back as an off-world mission ends, so the result screen's capture of the world is asked for
// while the mission's own map is still drawn; any other change of level leaves it to the result screen.
TEST_F(MissionSwap, LeavingAnOffWorldMapForHomeCapturesItsLastSightForTheResultScreen)
{
	const struct
	{
		LEVEL_TYPE now, next;
		bool captured;
	} cases[] = {
	    {LDS_MKEEP, LDS_EXPAND, true},    {LDS_MCLEAR, LDS_CAMSTART, true},  {LDS_MKEEP, LDS_MCLEAR, false},
	    {LDS_CAMSTART, LDS_MKEEP, false}, {LDS_EXPAND, LDS_CAMSTART, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.now) + " to " + std::to_string(c.next));
		screenClearDumpRequest();
		mission.type = c.now;
		nextMissionType = c.next;
		missionDestroyObjects();
		EXPECT_EQ(screenHasDumpRequest(), c.captured);
	}
	screenClearDumpRequest();
	nextMissionType = LDS_NONE;
}

// Going off world and coming home both change the map under the pointer: a selection box, a line drag or a
// delivery point held on the old map is dropped rather than carried onto the new one.
TEST_F(MissionSwap, GoingOffWorldAndComingHomeDropTheBoxTheDragAndTheHeldDeliveryPoint)
{
	for (const bool goingOut : {true, false})
	{
		SCOPED_TRACE(goingOut ? "off world" : "home");
		dragBox.status = DRAG_ACTIVE;
		lineDrag.status = DRAG_PRESSED;
		startDeliveryPosition(&flags[0]);
		ASSERT_TRUE(deliveryPointMoving());
		if (goingOut)
		{
			saveMissionData();
		}
		else
		{
			// The fixture's flags are its own, not the game's to free with the map.
			for (auto &list : apsFlagPositions)
				list.clear();
			for (auto &list : mission.apsFlagPosLists)
				list.clear();
			restoreMissionData();
		}
		EXPECT_EQ(dragBox.status, DRAG_NONE);
		EXPECT_EQ(lineDrag.status, DRAG_NONE);
		EXPECT_FALSE(deliveryPointMoving());
	}
}

TEST_F(MissionSwap, TheStoppedMissionClockDoesNotCountTheStoppedSpan)
{
	gameTime = 10000;
	EXPECT_EQ(missionStopClock(true), 10000u);
	gameTime = 15000;
	EXPECT_EQ(missionStopClock(false), 0u);
	EXPECT_EQ(mission.startTime, 5500) << "started 5 s later: the clock stood for 5 s";
	EXPECT_EQ(missionStopClock(false), 0u);
	EXPECT_EQ(mission.startTime, 5500) << "restarting a running clock changes nothing";
}

TEST(MissionResult, TheTitleFollowsTheResultAndTheCheatFlag)
{
	const struct
	{
		bool result, showSuccess, cheated;
		const char *title;
	} cases[] = {
	    {false, true, false, "OBJECTIVE FAILED"},
	    {false, false, true, "OBJECTIVE FAILED--and you cheated!"},
	    {true, true, false, "OBJECTIVE ACHIEVED"},
	    {true, true, true, "OBJECTIVE ACHIEVED by cheating!"},
	    {true, false, true, ""},
	};
	for (const auto &c : cases)
	{
		EXPECT_STREQ(missionResultTitle(c.result, c.showSuccess, c.cheated), c.title);
	}
}
