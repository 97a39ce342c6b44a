// Messages written to a save and restored as the kind of save and the level allow.
#include "levelstart_fixture.h"

#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/scriptmessages.h"
#include "src/save/loadstate.h"
#include "src/save/messagefile.h"

#include <fstream>
#include <sstream>

namespace
{
class MessageFileTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		ASSERT_TRUE(startLevel(levelmap::LevelMap{}));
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
	writeMessageFile("Save/messtate.json");
	const json document = readJson("Save/messtate.json");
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
		}
	}
}
} // namespace
