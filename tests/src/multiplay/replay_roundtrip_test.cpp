// A short scripted local game is recorded and played back headless: every tick's checksum matches the recorded one
// and the units end in the same state.
#include "gamequeue_fixture.h"

#include "lib/netplay/netconstants.h"
#include "lib/netplay/netstatus.h"
#include "lib/netplay/replay.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/main/clparse.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/replayoptions.h"
#include "src/data/datahash.h"
#include "src/map/mapgrid.h"
#include "src/objects/gamerandom.h"
#include "src/objects/gamesettings.h"
#include "src/mission/campaigninfo.h"
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace
{
struct ScratchFiles : VfsTest
{
	using VfsTest::SetUp;
	using VfsTest::TearDown;
	using VfsTest::root;
	using VfsTest::writeFile;
	void TestBody() override {}
};

class ReplayRoundTrip : public LocalGame
{
protected:
	void SetUp() override
	{
		files.SetUp();
		startWorld();
	}
	void TearDown() override
	{
		stopReplayPlayback();
		// The viewer's seat goes with the replay, as on the return to the title screen.
		selectedPlayer = realSelectedPlayer = 0;
		stopWorld();
		files.TearDown();
	}

	void startWorld()
	{
		LocalGame::SetUp();
		// Playback rebuilds the level list from the data, so the level is there as a level file.
		files.writeFile("gamedesc.lev", "campaign MULTI_CAM_1\ndata \"wrf/base.vrf\"\n");
		files.writeFile("addon.lev", "level Replay-T1\nplayers 2\ntype 14\ndataset MULTI_CAM_1\n"
		                             "game \"multiplay/maps/Replay-T1.gam\"\n");
		ASSERT_TRUE(buildMapList(false));
		ASSERT_NE(levFindDataSet("Replay-T1", nullptr), nullptr);
		snprintf(game.map, sizeof(game.map), "%s", "Replay-T1");
		game.type = SKIRMISH;
		clearMultiStats();
		for (int i = 0; i < 3; ++i)
		{
			units.push_back(makeDroid(0));
		}
		gameSRand(4242);
	}
	void stopWorld()
	{
		units.clear();
		levFreeAllDataSets();
		LocalGame::TearDown();
	}

	// The units' synchronised order state, keyed by game time after every frame.
	std::string snapshot() const
	{
		std::ostringstream out;
		for (const DROID *unit : units)
		{
			out << unit->id << ':' << unit->order.type << ',' << unit->listSize;
			for (int i = 0; i < unit->listSize; ++i)
			{
				out << '/' << unit->asOrderList[size_t(i)].pos.x << ',' << unit->asOrderList[size_t(i)].pos.y;
			}
			out << ';';
		}
		return out.str();
	}

	ScratchFiles files;
	std::vector<DROID *> units;
};

DroidOrderInfo moveTo(int32_t x, int32_t y)
{
	DroidOrderInfo order;
	order.type = DORDER_MOVE;
	order.pos = {x, y};
	return order;
}
} // namespace

TEST_F(ReplayRoundTrip, PlaybackReproducesEveryTickAndTheFinalState)
{
	units[1]->order.type = DORDER_ATTACK; // busy, so that orders added later wait in its queue
	units[1]->order.psObj = units[0];
	const std::string path = NETreplaySaveStart("skirmish", VXGameReplayOptionsHandler(), 5, false);
	ASSERT_FALSE(path.empty());

	std::map<uint32_t, std::string> recorded;
	for (int frame = 0; frame < 40; ++frame)
	{
		if (frame == 3)
		{
			const DroidOrderInfo order = moveTo(640, 768);
			queueDroidOrderInfo(units[0], &order, false);
		}
		if (frame == 6)
		{
			const DroidOrderInfo first = moveTo(1280, 256), second = moveTo(1408, 384);
			queueDroidOrderInfo(units[1], &first, true);
			queueDroidOrderInfo(units[1], &second, true);
		}
		runFrames(1);
		recorded[gameTime] = snapshot();
	}
	ASSERT_TRUE(NETreplaySaveStop(VXGameReplayOptionsHandler()));
	const uint32_t recordedEnd = gameTime;

	// A fresh process state: same level and units, then the replay.
	stopWorld();
	startWorld();
	units[1]->order.type = DORDER_ATTACK;
	units[1]->order.psObj = units[0];
	LogCapture log;
	VXGameReplayOptionsHandler handler;
	ASSERT_TRUE(NETloadReplay(path, handler));
	EXPECT_TRUE(NETisReplayPlayback());
	EXPECT_EQ(selectedPlayer, MAX_CONNECTED_PLAYERS);
	EXPECT_STREQ(NetPlay.players[MAX_CONNECTED_PLAYERS].name, "Replay Viewer");

	EXPECT_FALSE(NetPlay.isHost) << "the viewer runs the recorded ticks; it hosts nothing";
	EXPECT_STREQ(aLevelName, "Replay-T1");

	size_t compared = 0;
	EXPECT_FALSE(NETreplayPlaybackFinished());
	for (int frame = 0; frame < 60; ++frame)
	{
		runFrames(1);
		auto it = recorded.find(gameTime);
		if (it != recorded.end())
		{
			EXPECT_EQ(snapshot(), it->second) << "at game time " << gameTime;
			++compared;
		}
	}
	EXPECT_GE(gameTime + 3 * GAME_TICKS_PER_UPDATE, recordedEnd);
	// The viewer may run two ticks in a frame, so not every recorded time ends a frame; the checksum of every tick
	// is still checked against the recorded one (no CRC error below).
	EXPECT_GE(compared, 20u);
	EXPECT_TRUE(NETreplayPlaybackFinished());
	EXPECT_EQ(units[1]->listSize, 2);
	EXPECT_FALSE(log.contains("Found CRC error"));
	EXPECT_FALSE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_DESYNC, NET_ALL_PLAYERS));
}

TEST_F(ReplayRoundTrip, OldestReplaysBeyondTheLimitAreDeleted)
{
	for (const char *old :
	     {"20200101_000000_skirmish.vxrp", "20200102_000000_skirmish.vxrp", "20200103_000000_skirmish.vxrp"})
	{
		files.writeFile(std::string("replay/skirmish/") + old, "x");
	}
	const std::string path = NETreplaySaveStart("skirmish", VXGameReplayOptionsHandler(), 2, false);
	ASSERT_FALSE(path.empty());
	NETreplaySaveStop(VXGameReplayOptionsHandler());
	EXPECT_FALSE(PHYSFS_exists("replay/skirmish/20200101_000000_skirmish.vxrp"));
	EXPECT_FALSE(PHYSFS_exists("replay/skirmish/20200102_000000_skirmish.vxrp"));
	EXPECT_TRUE(PHYSFS_exists("replay/skirmish/20200103_000000_skirmish.vxrp"));
	EXPECT_TRUE(PHYSFS_exists(path.c_str()));
}

TEST_F(ReplayRoundTrip, OptionsOutOfRangeRefuseTheReplayBeforeTheGameChanges)
{
	const std::string path = NETreplaySaveStart("skirmish", VXGameReplayOptionsHandler(), 0, false);
	ASSERT_FALSE(path.empty());
	runFrames(2);
	ASSERT_TRUE(NETreplaySaveStop(VXGameReplayOptionsHandler()));
	std::ifstream in(files.root / path, std::ios::binary);
	const std::vector<uint8_t> whole{std::istreambuf_iterator<char>(in), {}};
	ASSERT_GT(whole.size(), 8u);
	const size_t headerLength = size_t(whole[4]) << 24 | size_t(whole[5]) << 16 | size_t(whole[6]) << 8 | whole[7];
	const nlohmann::json header = nlohmann::json::parse(whole.begin() + 8, whole.begin() + 8 + std::ptrdiff_t(headerLength));

	struct Case
	{
		const char *key; // a JSON pointer into the options
		nlohmann::json value;
	};
	const Case cases[] = {
	    {"/netplay.hostPlayer", 9999},        {"/game/type", int(CAMPAIGN)},      {"/game/type", int(LDS_NONE)},
	    {"/netplay.players/0/position", 1000}, {"/netplay.players/1/position", -5}, {"/netplay.players/0/team", 40},
	    {"/netplay.players/2/faction", 7},     {"/netplay.players/3/difficulty", 9}, {"/netplay.players/4/colour", -1},
	    {"/game/maxPlayers", 0},               {"/game/maxPlayers", 12},           {"/game/scavengers", 3},
	    {"/game/techLevel", 0},                {"/game/blindMode", 5},             {"/game/playerLeaveMode", 2},
	    {"/ingame/flags", 64},
	};
	const uint32_t hostBefore = NetPlay.hostPlayer;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
		nlohmann::json spoilt = header;
		spoilt["gameOptions"][nlohmann::json::json_pointer(c.key)] = c.value;
		const std::string text = spoilt.dump();
		std::vector<uint8_t> bytes(whole.begin(), whole.begin() + 4);
		for (int shift = 24; shift >= 0; shift -= 8)
		{
			bytes.push_back(uint8_t(text.size() >> shift));
		}
		bytes.insert(bytes.end(), text.begin(), text.end());
		bytes.insert(bytes.end(), whole.begin() + 8 + std::ptrdiff_t(headerLength), whole.end());
		files.writeFile("replay/skirmish/spoilt.vxrp", std::string(bytes.begin(), bytes.end()));
		gameSRand(77);
		LogCapture log;
		VXGameReplayOptionsHandler handler;
		EXPECT_FALSE(NETloadReplay("replay/skirmish/spoilt.vxrp", handler));
		EXPECT_TRUE(log.contains("Replay option"));
		EXPECT_FALSE(NETisReplayPlayback());
		EXPECT_EQ(game.type, SKIRMISH);
		EXPECT_EQ(NetPlay.hostPlayer, hostBefore);
		EXPECT_EQ(NetPlay.players[0].position, 0);
		EXPECT_EQ(NetPlay.players.size(), size_t(MAX_CONNECTED_PLAYERS));
		EXPECT_EQ(gameRandGetSeed(), 77u);
	}
}

// The options record the data hash, the campaign name and the campaign tweak options; a replay brings the last two
// back, and one that has neither clears them. The map of the replay is a built-in level here.
TEST_F(ReplayRoundTrip, TheCampaignNameAndTweakOptionsComeBackWithTheReplay)
{
	setCampaignName("Gamma");
	const nlohmann::json tweaks = {{"fastExp", true}};
	setCampaignTweakOptions(tweaks);
	nlohmann::json options;
	ASSERT_TRUE(VXGameReplayOptionsHandler().saveOptions(options));
	ASSERT_TRUE(options.contains("dataHash"));
	EXPECT_EQ(options.at("dataHash").size(), size_t(DATA_MAXDATA));
	EXPECT_EQ(options.value("campaignName", ""), "Gamma");
	clearCampaignName();
	clearCampaignTweakOptions();
	builtInMap = false;

	const auto restore = [](const nlohmann::json &recorded)
	{
		NetPlay.players.resize(MAX_CONNECTED_PLAYERS); // the viewer's seat of an earlier restore goes
		return VXGameReplayOptionsHandler().restoreOptions(recorded, ReplayOptionsHandler::EmbeddedMapData(),
		                                                   NETreplayFormatMajor, NETreplayFormatMinor);
	};
	ASSERT_TRUE(restore(options));
	EXPECT_EQ(getCampaignName(), "Gamma");
	EXPECT_EQ(getCampaignTweakOptions(), tweaks);
	EXPECT_TRUE(builtInMap);

	options.erase("campaignName");
	options.erase("tweakOptions");
	ASSERT_TRUE(restore(options));
	EXPECT_EQ(getCampaignName(), "");
	EXPECT_TRUE(getCampaignTweakOptions().empty());
	NetPlay.players.resize(MAX_CONNECTED_PLAYERS);
}
