// Messages written to a save and restored as the kind of save and the level allow.
#include "levelstart_fixture.h"

#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"

#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/scriptmessages.h"
#include "src/save/loadstate.h"
#include "src/save/messagefile.h"

#include <fstream>
#include <sstream>

namespace
{
// Checks that message lists survive a round trip through messtate.json, and that the kind of save,
// the level and the save version decide which messages return. Tests fill apsMessages or write the
// JSON by hand, set savedGameType and call loadSaveMessage(), which finds the file in the folder
// named after the .gam file. They then inspect the lists and the captured log. The lists,
// savedGameType and saveGameVersion are globals, so they must be set up before a load.
class MessageFileTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		ASSERT_TRUE(startLevel(levelmap::LevelMap{}));
		// The write directory must be on the search path too, or PhysFS could not read back what
		// the tests write there.
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		PHYSFS_mkdir("Save");
		game.maxPlayers = 2;
		saveGameVersion = 39;
	}
	void TearDown() override
	{
		releaseAllMessages();
		savedGameType = GTYPE_NEW_GAME;
		LevelStartTest::TearDown();
	}
	json readJson(const char *name) const
	{
		// Reads straight from disk. A missing file gives empty text, on which json::parse()
		// throws, so the test fails.
		std::ifstream in(writeDir / name, std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return json::parse(text.str());
	}
};

TEST_F(MessageFileTest, BeaconsComeBackAndMessagesWithoutViewDataAreDropped)
{
	MESSAGE *beacon = addBeaconMessage(MSG_PROXIMITY, false, 1);
	ASSERT_NE(beacon, nullptr);
	beacon->pViewData = CreateBeaconViewData(0, 640, 768);
	ASSERT_NE(addMessage(MSG_RESEARCH, false, 0), nullptr);
	// What a multiplayer game's game-over leaves: a mission message without view data, which is not written.
	ASSERT_NE(addMessage(MSG_MISSION, false, 0), nullptr);
	writeMessageFile("Save/messtate.json");
	const json document = readJson("Save/messtate.json");
	// Three messages were added but two are written, and the skipped one takes no number. Player
	// 0's research message is message_0 although player 1's beacon was added first.
	ASSERT_EQ(document.size(), 2u);
	EXPECT_EQ(document["message_0"]["name"], "NULL");
	EXPECT_EQ(document["message_1"]["player"], 1);
	EXPECT_EQ(document["message_1"]["position"], json::array({640, 768}));
	EXPECT_EQ(document["message_1"]["sender"], 0);

	struct Case
	{
		GAME_TYPE saveType;
		LEVEL_TYPE level;
		size_t restored;
	};
	for (const Case &c : {Case{GTYPE_SAVE_MIDMISSION, LDS_CAMSTART, 1}, Case{GTYPE_SAVE_START, LDS_EXPAND, 0},
	                      Case{GTYPE_SAVE_START, LDS_CAMSTART, 0}})
	{
		SCOPED_TRACE(int(c.saveType));
		releaseAllMessages();
		savedGameType = c.saveType;
		LogCapture log;
		EXPECT_TRUE(loadSaveMessage("Save.gam", c.level));
		// The name "NULL" matches no view data, so the research message is dropped, yet the load
		// still reports success.
		EXPECT_EQ(apsMessages[0].size(), 0u);
		ASSERT_EQ(apsMessages[1].size(), c.restored) << "beacons come back only in the middle of a mission";
		if (c.restored != 0)
		{
			const MESSAGE *back = apsMessages[1].front();
			EXPECT_EQ(back->dataType, MSG_DATA_BEACON);
			const auto *position = dynamic_cast<const VIEW_PROXIMITY *>(back->pViewData->pData.get());
			ASSERT_NE(position, nullptr);
			EXPECT_EQ(position->x, 640u);
			EXPECT_EQ(position->sender, 0);
			EXPECT_TRUE(log.contains(LOG_ERROR, "Failed to find view data for message 0"));
			EXPECT_FALSE(log.contains(LOG_ERROR, "Bad list of position")) << "a beacon's position is a pair";
		}
	}
}
TEST_F(MessageFileTest, MessagesComeBackInKeyOrderAsTheSaveAndTheLevelAllow)
{
	json research = json::object();
	for (int i = 0; i < 12; ++i)
	{
		research["r" + std::to_string(i)] = {{"text", "x"}};
	}
	writeFile(writeDir / "res.json", research.dump());
	free(const_cast<char *>(loadResearchViewData("res.json")));
	for (int i = 0; i < 12; ++i)
	{
		addMessage(MSG_RESEARCH, false, 0)->pViewData = getViewData(("r" + std::to_string(i)).c_str());
	}
	// One message of each of three types, so that the load from a level start below shows which
	// types it lets through.
	addMessage(MSG_CAMPAIGN, false, 1)->pViewData = getViewData("r0");
	addMessage(MSG_MISSION, false, 1)->pViewData = getViewData("r1");
	addMessage(MSG_RESEARCH, false, 1)->pViewData = getViewData("r2");
	writeMessageFile("Save/messtate.json");
	const auto names = [](unsigned player)
	{
		std::vector<std::string> result;
		for (const MESSAGE *msg : apsMessages[player])
		{
			result.push_back(msg->pViewData->name);
		}
		return result;
	};
	using Names = std::vector<std::string>;

	releaseAllMessages();
	savedGameType = GTYPE_SAVE_MIDMISSION;
	EXPECT_TRUE(loadSaveMessage("Save.gam", LDS_CAMSTART));
	// JSON keys sort as text, so message_10 and message_11 come before message_2. Player 0's r0 to
	// r11 were written as message_0 to message_11, hence r10 follows r1. Player 1's three are
	// message_12 to message_14 and keep their order.
	EXPECT_EQ(names(0), (Names{"r0", "r1", "r10", "r11", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
	EXPECT_EQ(names(1), (Names{"r0", "r1", "r2"}));

	// A save from a level start adds its research messages to what the level already has.
	releaseAllMessages();
	addMessage(MSG_RESEARCH, false, 1)->pViewData = getViewData("r5");
	savedGameType = GTYPE_SAVE_START;
	EXPECT_TRUE(loadSaveMessage("Save.gam", LDS_EXPAND));
	// r5 was there before the load and stays in front, with r2 appended. The campaign message r0
	// and the mission message r1 are in the file but do not come back.
	EXPECT_EQ(names(1), (Names{"r5", "r2"}));
	EXPECT_EQ(apsMessages[0].size(), 12u);

	// Before version 11 a save has no messages, and the lists stay as they are.
	saveGameVersion = 10;
	savedGameType = GTYPE_SAVE_MIDMISSION;
	EXPECT_TRUE(loadSaveMessage("Save.gam", LDS_CAMSTART));
	EXPECT_EQ(names(1), (Names{"r5", "r2"}));
	viewDataShutDown("res.json");
}

TEST_F(MessageFileTest, ProximityMessagesNeedTheirRecordOrObject)
{
	for (int32_t i = 0; i < mapWidth * mapHeight; ++i)
	{
		// Raised ground puts the record's z of 0 below the surface, so the load has a height to
		// correct.
		psMapTiles[i].height = 300;
	}
	writeFile(writeDir / "prox.json",
	          R"({"type": "vexmoor.proxmsgs.v1", "msgs": {"hill": {"x": 640, "y": 640, "z": 0}}})");
	free(const_cast<char *>(loadProximityViewData("prox.json")));
	// Messages 0 and 1 share one view data record, 2 refers to an object that does not exist, 3
	// has neither a name nor an object, and 4 is a beacon without a position.
	const json file = {
	    {"message_0", {{"id", 0}, {"player", 0}, {"type", 3}, {"dataType", 0}, {"name", "hill"}}},
	    {"message_1", {{"id", 1}, {"player", 0}, {"type", 3}, {"dataType", 0}, {"name", "hill"}}},
	    {"message_2", {{"id", 2}, {"player", 0}, {"type", 3}, {"obj/id", 99999}, {"obj/player", 12}, {"obj/type", 2}}},
	    {"message_3", {{"id", 3}, {"player", 1}, {"type", 3}, {"dataType", 0}, {"read", true}}},
	    {"message_4", {{"id", 4}, {"player", 1}, {"type", 3}, {"dataType", 1}, {"read", true}}},
	};
	writeFile(writeDir / "Save/messtate.json", file.dump());
	savedGameType = GTYPE_SAVE_MIDMISSION;
	LogCapture log;
	EXPECT_TRUE(loadSaveMessage("Save.gam", LDS_CAMSTART));

	const uint32_t ground = uint32_t(map_Height(640, 640));
	ASSERT_GT(ground, 0u);
	ASSERT_EQ(apsMessages[0].size(), 2u);
	EXPECT_EQ(dynamic_cast<const VIEW_PROXIMITY *>(getViewData("hill")->pData.get())->z, ground);
	EXPECT_TRUE(log.contains(LOG_ERROR, "Viewdata object id 99999 not found for message 2"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Proximity position with empty name skipped (message 3)"));
	ASSERT_EQ(apsMessages[1].size(), 1u) << "a beacon without a position stands at 0, 0";
	const MESSAGE *beacon = apsMessages[1].front();
	EXPECT_EQ(beacon->dataType, MSG_DATA_BEACON);
	// The saved record says read, but the restored beacon is unread and, as checked below, dated
	// at the current game time.
	EXPECT_FALSE(beacon->read);
	const auto *at = dynamic_cast<const VIEW_PROXIMITY *>(beacon->pViewData->pData.get());
	EXPECT_EQ(at->x, 0u);
	EXPECT_EQ(at->y, 0u);
	EXPECT_EQ(at->timeAdded, gameTime);
	releaseAllMessages();
	viewDataShutDown("prox.json");
}
} // namespace
