// Intelligence messages: the ordering of a player's list, ids, removal, beacon lifetime and opening a marker.
#include "../data/datatest.h"

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/hci/interfacescreen.h"
#include "src/mission/message.h"
#include "src/mission/mission.h"
#include "src/mission/viewdata.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/missionlists.h"

#include <gtest/gtest.h>

using namespace datatest;

namespace
{
class MessagesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedSelected = selectedPlayer;
		savedTime = gameTime;
		psWScreen = W_SCREEN::make(); // a proximity display lives only with its interface button
		resetMessageLists();
		initConsoleMessages(); // the console files (and logs) lines from the first game on
	}
	void TearDown() override
	{
		resetMessageLists();
		psWScreen.reset();
		selectedPlayer = savedSelected;
		gameTime = savedTime;
	}
	// A beacon of sender placed at game time `placed`, for player.
	static MESSAGE *beacon(unsigned player, int32_t sender, uint32_t placed)
	{
		MESSAGE *msg = addBeaconMessage(MSG_PROXIMITY, false, player);
		auto *view = new VIEW_DATA();
		view->type = VIEW_BEACON;
		view->textMsg = {"Sender"};
		auto prox = std::make_unique<VIEW_PROXIMITY>();
		prox->sender = sender;
		prox->timeAdded = placed;
		view->pData = std::move(prox);
		msg->pViewData = view;
		return msg;
	}
	static std::vector<MESSAGE_TYPE> kinds(unsigned player)
	{
		std::vector<MESSAGE_TYPE> result;
		for (const MESSAGE *msg : apsMessages[player])
		{
			result.push_back(msg->type);
		}
		return result;
	}
	uint32_t savedSelected = 0;
	uint32_t savedTime = 0;
};

TEST_F(MessagesTest, CampaignThenMissionThenTheRestInArrivalOrder)
{
	std::vector<MESSAGE *> added;
	for (MESSAGE_TYPE kind : {MSG_CAMPAIGN, MSG_RESEARCH, MSG_MISSION, MSG_CAMPAIGN, MSG_PROXIMITY, MSG_RESEARCH})
	{
		added.push_back(addMessage(kind, false, 3));
		ASSERT_NE(added.back(), nullptr);
	}
	const std::list<MESSAGE *> expected = {added[0], added[3], added[2], added[1], added[4], added[5]};
	EXPECT_EQ(apsMessages[3], expected);
	EXPECT_EQ(apsProxDisp[3].size(), 1u);
	EXPECT_EQ(apsProxDisp[3].front()->psMessage, added[4]);

	removeCampaignMissionMessages();
	EXPECT_EQ(kinds(3), (std::vector<MESSAGE_TYPE>{MSG_RESEARCH, MSG_PROXIMITY, MSG_RESEARCH}));
	releaseAllProximityDisplays();
	EXPECT_EQ(kinds(3), (std::vector<MESSAGE_TYPE>{MSG_RESEARCH, MSG_RESEARCH}));
	EXPECT_TRUE(apsProxDisp[3].empty());
}

// Ending a mission when none runs still takes back what a mission said and lets its objectives go, then stops
// short of the rest: the clock stays as it was.
TEST_F(MessagesTest, EndingWithNoMissionRunningTakesBackTheMissionsMessagesOnly)
{
	for (MESSAGE_TYPE kind : {MSG_CAMPAIGN, MSG_RESEARCH, MSG_MISSION})
	{
		ASSERT_NE(addMessage(kind, false, 2), nullptr);
	}
	const uint32_t savedCheatTime = mission.cheatTime;
	mission.type = LDS_NONE;
	mission.cheatTime = 777;
	releaseObjectives = false;
	LogCapture log;
	endMission();
	EXPECT_EQ(kinds(2), (std::vector<MESSAGE_TYPE>{MSG_RESEARCH}));
	EXPECT_TRUE(releaseObjectives);
	EXPECT_TRUE(log.contains("Already returned from mission"));
	EXPECT_EQ(mission.cheatTime, 777u);
	mission.cheatTime = savedCheatTime;
	releaseObjectives = true;
}

TEST_F(MessagesTest, BadPlayersAndKindsMakeNothing)
{
	LogCapture log;
	EXPECT_EQ(addMessage(MSG_RESEARCH, false, MAX_PLAYERS), nullptr);
	EXPECT_EQ(addMessage(MSG_TYPES, false, 0), nullptr);
	EXPECT_EQ(addBeaconMessage(MSG_PROXIMITY, false, MAX_PLAYERS), nullptr);
	EXPECT_TRUE(log.contains("createMessage failed"));
	EXPECT_EQ(findMessage(static_cast<const VIEW_DATA *>(nullptr), MSG_TYPES, 0), nullptr);
	EXPECT_TRUE(log.contains("Bad message type"));
	for (const auto &list : apsMessages)
	{
		EXPECT_TRUE(list.empty());
	}

	// A message removed through the wrong player stays where it is.
	MESSAGE *msg = addMessage(MSG_PROXIMITY, false, 0);
	removeMessage(msg, 1);
	EXPECT_TRUE(log.contains("not found in list"));
	EXPECT_EQ(apsMessages[0].front(), msg);
	EXPECT_EQ(findMessage(static_cast<const VIEW_DATA *>(nullptr), MSG_PROXIMITY, 0), msg);
}

TEST_F(MessagesTest, AProximityMessageWithoutAButtonLivesOnWithoutADisplay)
{
	// Every player's display gets a button, numbered by the running count of displays made.
	MESSAGE *theirs = addMessage(MSG_PROXIMITY, false, 4);
	ASSERT_EQ(apsProxDisp[4].size(), 1u);
	EXPECT_EQ(apsProxDisp[4].front()->buttonID, uint32_t(IDINT_PROXIMITY_FIRST));

	// No local slot: no button, so the display is dropped and the count does not move.
	selectedPlayer = MAX_PLAYERS;
	MESSAGE *unshown = addMessage(MSG_PROXIMITY, true, 4);
	selectedPlayer = 0;
	ASSERT_NE(unshown, nullptr);
	EXPECT_EQ(apsMessages[4], (std::list<MESSAGE *>{theirs, unshown}));
	EXPECT_EQ(apsProxDisp[4].size(), 1u);
	MESSAGE *next = addMessage(MSG_PROXIMITY, false, 0);
	ASSERT_EQ(apsProxDisp[0].size(), 1u);
	EXPECT_EQ(apsProxDisp[0].front()->buttonID, uint32_t(IDINT_PROXIMITY_FIRST) + 1);

	// Releasing the displays takes only the messages that have one.
	releaseAllProximityDisplays();
	EXPECT_EQ(apsMessages[4], std::list<MESSAGE *>{unshown});
	EXPECT_TRUE(apsMessages[0].empty());
	EXPECT_EQ(widgGetFromID(psWScreen, IDINT_PROXIMITY_FIRST), nullptr);
	(void)next;
}

TEST_F(MessagesTest, IdsCarryTheLocalSlotAndRestartOnlyOnReset)
{
	for (const uint32_t local : {0u, 2u})
	{
		selectedPlayer = local;
		resetMessageLists();
		std::vector<uint32_t> ids;
		for (int i = 0; i < 3; ++i)
		{
			ids.push_back(addMessage(MSG_RESEARCH, false, 0)->id);
		}
		EXPECT_EQ(ids, (std::vector<uint32_t>{local, 8 + local, 16 + local}));
		releaseAllMessages();
		EXPECT_EQ(addMessage(MSG_RESEARCH, false, 0)->id, 24 + local);
	}
}

TEST_F(MessagesTest, ABeaconLastsSixtySecondsAndOneGoesPerPlayerAndCall)
{
	beacon(1, 0, 1000);
	MESSAGE *second = beacon(1, 2, 1500);
	beacon(2, 0, 1000);
	gameTime = 60999;
	removeTimedOutBeacons();
	EXPECT_EQ(apsMessages[1].size(), 2u);
	EXPECT_EQ(apsMessages[2].size(), 1u);
	gameTime = 61000;
	removeTimedOutBeacons();
	EXPECT_EQ(apsMessages[1], std::list<MESSAGE *>{second});
	EXPECT_TRUE(apsMessages[2].empty());

	// Two beacons due at once: one call takes the older in list order, the next call the other.
	MESSAGE *third = beacon(1, 3, 1100);
	gameTime = 70000;
	removeTimedOutBeacons();
	EXPECT_EQ(apsMessages[1], std::list<MESSAGE *>{third});
	removeTimedOutBeacons();
	EXPECT_TRUE(apsMessages[1].empty());
	EXPECT_TRUE(apsProxDisp[1].empty());
}

TEST_F(MessagesTest, OpeningAMarkerShowsItsTextAndMarksItRead)
{
	VIEW_DATA marker;
	marker.type = VIEW_PROX;
	marker.textMsg = {"Line one", "Line two"};
	marker.pData = std::make_unique<VIEW_PROXIMITY>();
	FEATURE_STATS treeStats;
	treeStats.subType = FEAT_TREE;
	FEATURE tree(1, PLAYER_FEATURE);
	tree.psStats = &treeStats;
	DROID unit(2, 0);

	const struct
	{
		bool onObject;
		VIEW_DATA *view;
		BASE_OBJECT *object;
		bool read;
		const char *log;
	} cases[] = {
	    {false, &marker, nullptr, true, "Line two"},
	    {false, nullptr, nullptr, false, nullptr},
	    {true, nullptr, &tree, true, nullptr},
	    {true, nullptr, nullptr, false, "Invalid proxobj - null object"},
	    {true, nullptr, &unit, false, "Invalid proxobj - must be feature"},
	};
	for (const auto &c : cases)
	{
		MESSAGE *msg = addMessage(MSG_PROXIMITY, c.onObject, 0);
		msg->pViewData = c.view;
		msg->psObj = c.object;
		LogCapture log;
		displayProximityMessage(apsProxDisp[0].back());
		EXPECT_EQ(msg->read, c.read) << (c.log ? c.log : "");
		if (c.log)
		{
			EXPECT_TRUE(log.contains(c.log)) << c.log;
		}
		removeMessage(msg, 0);
	}

	MESSAGE *msg = beacon(0, 1, 0);
	LogCapture log;
	displayProximityMessage(apsProxDisp[0].back());
	EXPECT_TRUE(msg->read);
	EXPECT_FALSE(log.contains(LOG_CONSOLE, "Sender")) << "a beacon's line is its sender's name";
}
} // namespace
