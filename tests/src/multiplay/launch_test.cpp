// The start path of a launch that plays itself: computer-player list, settings files, the game history log.
#include "lib/framework/vxconfig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplayer.h"
#include "src/data/levels.h"
#include "src/main/clparse.h"
#include "src/main/frontendstate.h"
#include "src/mission/gamestory.h"
#include "src/mission/scores.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/pings.h"
#include "src/stats/research.h"
#include "src/structure/structurestats.h"
#include "src/titleui/challenge.h"
#include "tests/src/data/datatest.h"

#include <fstream>
#include <set>
#include <physfs.h>
#include <sstream>

namespace
{
class LaunchTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		for (unsigned i = 0; i < NetPlay.players.size(); ++i)
			NET_InitPlayer(i, true, true, true);
		selectedPlayer = 0;
		NetPlay.bComms = false;
		game = MULTIPLAYERGAME();
		// The slots are seated by hand, without the hosted lobby's start, which forgets the pings of the slots'
		// earlier occupants: one an earlier test left unanswered would keep its newcomer from being ready.
		resetPingData();
	}
	void TearDown() override
	{
		setHostLaunch(HostLaunch::Normal);
		getAIData().clear();
		levFreeAllDataSets();
		bMultiPlayer = false;
		GameStoryLogger::instance().setOutputModes({false, false});
		GameStoryLogger::instance().reset();
		VfsTest::TearDown();
	}
	void write(const std::string &path, const std::string &text) { datatest::writeFile(writeDir / path, text); }
	void addLevel(const char *name, int players)
	{
		const std::string lev = std::string("level ") + name + "\nplayers " + std::to_string(players) +
		                        "\ntype 14\ndataset MULTI_CAM_1\ngame \"multiplay/maps/" + name + ".gam\"\n";
		const std::string base = "campaign MULTI_CAM_1\ndata \"wrf/vexbase.vrf\"\n";
		ASSERT_TRUE(levParse(base.data(), base.size(), SEARCH_PATH_CAMPAIGN, false, nullptr));
		ASSERT_TRUE(levParse(lev.data(), lev.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
	}
	std::string readAll(const std::filesystem::path &path)
	{
		std::ifstream in(path);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}
};

TEST_F(LaunchTest, ComputerPlayerListPutsTheDefaultFirstAndReadsEveryJsonFile)
{
	write("multiplay/skirmish/alpha.json",
	      R"({"AI":{"name":"Alpha","js":"alpha.js","tip":"First","wins":3,"losses":1,"draws":0}})");
	write("multiplay/skirmish/nexus.json", R"({"AI":{"name":"Nexus","js":"nexus.js"}})");
	write("multiplay/skirmish/beta.json.old", R"({"AI":{"js":"beta.js"}})");
	write("multiplay/skirmish/readme.txt", "not a description");
	setDefaultSkirmishAI("nexus.js");
	readAIs();
	const auto &list = getAIData();
	ASSERT_EQ(list.size(), 3u);
	EXPECT_EQ(list[0].js, "nexus.js");
	const auto alpha = findAIByName("ALPHA");
	ASSERT_GE(alpha, 0);
	EXPECT_NE(list[alpha].tip.find("First\nAI tournament: 75.0% wins, 25.0% losses, 0.0% draws"), std::string::npos);
	EXPECT_EQ(list[findAIByName("MISSING AI NAME")].js, "beta.js");
	EXPECT_EQ(findAIByName(""), -1);
	EXPECT_EQ(findAIByName("Nobody"), -99);

	setDefaultSkirmishAI("gone.js");
	EXPECT_EQ(resolveDefaultSkirmishAI(false), "nexus.js");
	EXPECT_EQ(resolveDefaultSkirmishAI(true), "Nexus");
	getAIData().clear();
	setDefaultSkirmishAI("kept.js");
	EXPECT_EQ(resolveDefaultSkirmishAI(false), "kept.js"); // not yet listed: kept, not lost
	EXPECT_EQ(getDifficultyListStr(5), std::string());
	NetPlay.players[3].ai = 127;
	EXPECT_EQ(getAIName(3), "Commander");
}

TEST_F(LaunchTest, TestSettingsFileSetsTheGameAndThePlayerSlots)
{
	addLevel("Duel", 4);
	getAIData() = {{"Vex", "vexbot.js"}, {"Other", "other.js"}};
	write("tests/duel.json", R"({
		"challenge": {"map": "Duel", "maxPlayers": 8, "bases": 1, "alliances": 0, "name": "duel"},
		"player_0": {"team": 0, "position": 2},
		"player_1": {"team": 1, "ai": "multiplay/skirmish/other.js", "position": 2, "difficulty": "insane"},
		"player_2": {"ai": "unknown.js"},
		"player_3": {"closed": true}})");
	setHostLaunch(HostLaunch::Skirmish);
	VxConfig ini("tests/duel.json", VxConfig::OpenReadOnly);
	ASSERT_TRUE(loadMapChallengeSettings(ini));
	EXPECT_STREQ(game.map, "Duel");
	EXPECT_EQ(game.maxPlayers, 4);
	EXPECT_EQ(game.base, 0);
	EXPECT_EQ(game.alliance, 0);
	EXPECT_STREQ(game.name, "duel");
	EXPECT_FALSE(currentLockedOptions().power);

	loadMapPlayerSettings(ini);
	const auto &p = NetPlay.players;
	EXPECT_EQ(p[1].ai, 1);
	EXPECT_EQ(p[1].difficulty, AIDifficulty::INSANE);
	EXPECT_EQ(p[2].ai, 127);
	EXPECT_EQ(p[3].ai, AI_CLOSED);
	// Slot 1 asked for a taken position: it and the slots without one fill the free positions in order.
	EXPECT_EQ(p[0].position, 2);
	EXPECT_EQ(p[1].position, 0);
	EXPECT_EQ(p[2].position, 1);
	EXPECT_EQ(p[3].position, 3);
}

// A settings file's team outside the game's teams is brought into them, so the game it sets up is one that its
// replay can show again.
TEST_F(LaunchTest, ASettingsFileTeamOutsideTheGamesTeamsIsBroughtIntoThem)
{
	addLevel("Duel", 4);
	write("tests/teams.json", R"({"challenge": {"map": "Duel"}, "player_0": {"team": -4}, "player_1": {"team": 40},
		"player_2": {"team": 10}, "player_3": {"team": 2}})");
	setHostLaunch(HostLaunch::Skirmish);
	VxConfig ini("tests/teams.json", VxConfig::OpenReadOnly);
	ASSERT_TRUE(loadMapChallengeSettings(ini));
	loadMapPlayerSettings(ini);
	const int expected[] = {0, MAX_PLAYERS - 1, 10, 2};
	for (unsigned slot = 0; slot < 4; ++slot)
		EXPECT_EQ(NetPlay.players[slot].team, expected[slot]) << "slot " << slot;
}

// A built-in level is script-generated when a game script stands beside its game file, as a map package's level is
// when its package says so.
TEST_F(LaunchTest, ABuiltInLevelWithAScriptBesideItIsGenerated)
{
	addLevel("Plain", 2);
	addLevel("Generated", 2);
	write("multiplay/maps/Generated/game.js", "// generates the map");
	updateMapSettings(levFindDataSet("Plain"));
	EXPECT_FALSE(game.isRandom);
	updateMapSettings(levFindDataSet("Generated"));
	EXPECT_TRUE(game.isRandom);
	EXPECT_STREQ(game.map, "Generated");
}

// A challenge plays only the slots its file gives a team: the others stay closed, the default difficulty and a
// named one alike, while a slot with a team and no computer player named gets the first.
TEST_F(LaunchTest, ChallengeSlotsWithoutATeamStayClosed)
{
	addLevel("Duel", 4);
	getAIData() = {{"Vex", "vexbot.js"}};
	write("challenges/ford.json", R"({"challenge": {"map": "Duel"}, "player_0": {"team": 0},
		"player_1": {"team": 1, "difficulty": "Hard"}, "player_2": {"difficulty": "Hard"}})");
	setChallengeActive(true);
	VxConfig ini("challenges/ford.json", VxConfig::OpenReadOnly);
	loadMapPlayerSettings(ini);
	setChallengeActive(false);
	const auto &p = NetPlay.players;
	EXPECT_EQ(p[1].ai, 0);
	EXPECT_EQ(p[1].difficulty, AIDifficulty::HARD);
	for (unsigned slot = 2; slot < unsigned(MAX_PLAYERS); ++slot)
		EXPECT_EQ(p[slot].ai, AI_CLOSED) << "slot " << slot;
}

// An automatic host's file that names a password hosts a locked game; one without keeps the game open.
TEST_F(LaunchTest, AutohostPasswordLocksTheHostedGame)
{
	addLevel("Duel", 2);
	setHostLaunch(HostLaunch::Autohost);
	const struct
	{
		const char *file;
		const char *challenge;
		bool locked;
		const char *password;
	} cases[] = {{"locked.json", R"({"map": "Duel", "gamePassword": "s3cret"})", true, "s3cret"},
	             {"open.json", R"({"map": "Duel", "gamePassword": ""})", false, ""}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.file);
		NETresetGamePassword();
		write(std::string("autohost/") + c.file, std::string(R"({"challenge": )") + c.challenge + "}");
		VxConfig ini(VxString::fromUtf8(std::string("autohost/") + c.file), VxConfig::OpenReadOnly);
		ASSERT_TRUE(loadMapChallengeSettings(ini));
		EXPECT_EQ(NETisGamePasswordLocked(), c.locked);
		EXPECT_STREQ(NetPlay.gamePassword, c.password);
	}
	NETresetGamePassword();
}

TEST_F(LaunchTest, MissingMapOrSettingsFileFailsTheTestLaunch)
{
	addLevel("Duel", 2);
	strcpy(game.map, "Duel");
	game.hash = levGetMapNameHash("Duel");
	setHostLaunch(HostLaunch::Skirmish);
	datatest::LogCapture log;
	write("tests/nomap.json", R"({"challenge": {"map": "Nowhere"}})");
	VxConfig ini("tests/nomap.json", VxConfig::OpenReadOnly);
	EXPECT_FALSE(loadMapChallengeSettings(ini));
	EXPECT_TRUE(log.contains("Map Nowhere not found!"));
	EXPECT_FALSE(loadMapChallengeAndPlayerSettings(true)); // no settings key: "tests/" is a folder
	setHostLaunch(HostLaunch::Normal);
	EXPECT_TRUE(loadMapChallengeAndPlayerSettings(true));
}

// A position the map has no start for, and a settings file that is not a JSON object, fail a test launch with a
// message naming what is wrong; a position outside every map's starts is brought into range.
TEST_F(LaunchTest, BadPositionsAndBrokenSettingsFilesFailTheTestLaunch)
{
	addLevel("Duel", 2);
	const auto skirmish = [](const std::string &file) {
		const std::string option = "--skirmish=" + file;
		const char *argv[] = {"vexmoor", option.c_str()};
		ASSERT_TRUE(ParseCommandLine(2, argv));
	};
	datatest::LogCapture log;
	write("tests/far.json", R"({"challenge": {"map": "Duel"}, "player_0": {"position": 0},
		"player_1": {"position": 5}, "player_2": {"closed": true, "position": 9}})");
	skirmish("far.json");
	VxConfig ini("tests/far.json", VxConfig::OpenReadOnly);
	ASSERT_TRUE(loadMapChallengeSettings(ini));
	EXPECT_FALSE(loadMapPlayerSettings(ini));
	EXPECT_TRUE(log.contains("Start position 5 of player 1 is beyond the 2 players of map Duel"));
	EXPECT_EQ(NetPlay.players[1].position, 1) << "given the free position instead";
	EXPECT_FALSE(loadMapChallengeAndPlayerSettings(true));
	// A position outside 0 ... 11 is brought into it and the launch goes on: below the first start gives the first,
	// far past the last gives a slot without a position yet, which takes the free one.
	for (const int position : {-1, 999999, 11})
	{
		SCOPED_TRACE(position);
		log.lines.clear();
		write("tests/outside.json",
		      R"({"challenge": {"map": "Duel"}, "player_0": {"position": 1}, "player_1": {"position": )" +
		          std::to_string(position) + "}}");
		VxConfig outsideIni("tests/outside.json", VxConfig::OpenReadOnly);
		ASSERT_TRUE(loadMapChallengeSettings(outsideIni));
		EXPECT_TRUE(loadMapPlayerSettings(outsideIni));
		EXPECT_EQ(NetPlay.players[0].position, 1);
		EXPECT_EQ(NetPlay.players[1].position, 0);
		EXPECT_FALSE(log.contains("Start position"));
		EXPECT_FALSE(log.contains("Duplicate position"));
	}

	const struct
	{
		const char *file;
		const char *content;
	} broken[] = {{"empty.json", ""}, {"bad.json", R"({"challenge": {"map": "Duel",})"}, {"list.json", "[1]"}};
	for (const auto &c : broken)
	{
		SCOPED_TRACE(c.file);
		log.lines.clear();
		write(std::string("tests/") + c.file, c.content);
		skirmish(c.file);
		EXPECT_FALSE(loadMapChallengeAndPlayerSettings(true));
		EXPECT_TRUE(log.contains(std::string("The settings file tests/") + c.file + " cannot be read"));
		EXPECT_FALSE(log.contains("not found!"));
	}
	resetCommandLineState();
}

TEST_F(LaunchTest, ReadyToStartNeedsEveryHumanReadyAndTwoSides)
{
	game.maxPlayers = 2;
	game.alliance = 0;
	NetPlay.players[0].allocated = true;
	NetPlay.players[0].ready = true;
	NetPlay.players[1].ai = 0;
	EXPECT_TRUE(lobbyReadyToStart());
	NetPlay.players[0].ready = false;
	EXPECT_FALSE(lobbyReadyToStart());
	NetPlay.players[0].ready = true;
	NetPlay.players[1].ai = AI_OPEN;
	EXPECT_FALSE(lobbyReadyToStart()); // one participant
	NetPlay.players[1].allocated = true;
	NetPlay.players[1].ready = true;
	game.alliance = 2;
	NetPlay.players[0].team = NetPlay.players[1].team = 0;
	EXPECT_FALSE(lobbyReadyToStart()); // one team
	game.alliance = 0;
	EXPECT_TRUE(lobbyReadyToStart());
	ingame.pingTimes[1] = PING_UNKNOWN_MS;
	EXPECT_FALSE(lobbyReadyToStart()); // a ready human whose ping is unanswered
	ingame.pingTimes[1] = 0;
	NetPlay.players[12].allocated = true;
	NetPlay.players[12].isSpectator = true;
	EXPECT_FALSE(lobbyReadyToStart()); // a spectator who is not ready
}

// "startplayers" bounds itself by the map's seats, and the start lock waits for that many humans in the slots.
TEST_F(LaunchTest, TheStartPlayerCountIsBoundedByTheSeatsAndHoldsTheStartLockUntilReached)
{
	struct Restore
	{
		const bool wasHost = NetPlay.isHost, wasActive = isLobbyActive();
		~Restore()
		{
			commandLineChoices().startPlayers = 0;
			setLobbyActive(wasActive);
			NetPlay.isHost = wasHost;
		}
	} restore;
	game.maxPlayers = 2;
	EXPECT_EQ(getBoundedMinAutostartPlayerCount(), -1);
	commandLineChoices().startPlayers = 4;
	for (unsigned i = 0; i < 2; ++i)
	{
		NetPlay.players[i].position = int32_t(i);
		NetPlay.players[i].ai = AI_OPEN;
	}
	EXPECT_EQ(getBoundedMinAutostartPlayerCount(), 2);
	NetPlay.players[1].ai = 0;
	EXPECT_EQ(getBoundedMinAutostartPlayerCount(), 1);

	// The host with three wanted: two ready humans of two sides make the lobby ready, but it stays open to changes.
	commandLineChoices().startPlayers = 3;
	game.maxPlayers = 4;
	NetPlay.isHost = true;
	setLobbyActive(true);
	for (unsigned i = 0; i < 4; ++i)
	{
		NetPlay.players[i].position = int32_t(i);
		NetPlay.players[i].ai = AI_OPEN;
		NetPlay.players[i].team = int32_t(i);
	}
	for (unsigned i = 0; i < 2; ++i)
		NetPlay.players[i].allocated = NetPlay.players[i].ready = true;
	ASSERT_TRUE(lobbyReadyToStart());
	EXPECT_FALSE(lobbyStartLocked());
	NetPlay.players[2].allocated = NetPlay.players[2].ready = true;
	EXPECT_TRUE(lobbyStartLocked());
}

TEST_F(LaunchTest, GameHistoryLogWritesTheEndOfGameReportWithTheWinner)
{
	ASSERT_NE(PHYSFS_mkdir("logs"), 0);
	bMultiPlayer = true;
	game.maxPlayers = 2;
	strcpy(game.map, "Duel");
	getAIData() = {{"Vex", "vexbot.js"}};
	NetPlay.players[0].allocated = true;
	NetPlay.players[0].ai = AI_OPEN;
	NetPlay.players[1].ai = 0;
	NetPlay.players[1].position = 1;
	if (NetPlay.scriptSetPlayerDataStrings.size() < 2)
		NetPlay.scriptSetPlayerDataStrings.resize(2);
	NetPlay.scriptSetPlayerDataStrings[0]["usertype"] = "loser";
	NetPlay.scriptSetPlayerDataStrings[1]["usertype"] = "winner";
	auto &logger = GameStoryLogger::instance();
	logger.setOutputModes({false, true});
	logger.setOutputKey(GameStoryLogger::PlayerIndex);
	logger.setOutputNaming(GameStoryLogger::Default);
	logger.logStartGame();
	const std::string name = logger.getLogOutputFilename();
	logger.logGameFrame();
	// A player's structures are the counts the structure kinds keep; the game's cheat flag is reported.
	bCheated = true;
	asStructureStats.resize(2);
	asStructureStats[0].curCount[1] = 3;
	asStructureStats[1].curCount[1] = 2;
	logger.logGameOver();
	bCheated = false;
	asStructureStats.clear();
	const std::string text = readAll(writeDir / "logs" / name);
	ASSERT_EQ(text.rfind("__REPORTextended__", 0), 0u) << text;
	const auto begin = text.find("{"), end = text.rfind("__ENDREPORTextended__");
	ASSERT_NE(end, std::string::npos);
	const auto report = nlohmann::json::parse(text.substr(begin, end - begin));
	EXPECT_EQ(report["JSONversion"], 12);
	EXPECT_EQ(report["game"]["mapName"], "Duel");
	EXPECT_EQ(report["game"]["timeout"], false);
	EXPECT_EQ(report["game"]["cheated"], true);
	EXPECT_EQ(report["playerData"][1]["structs"], 5);
	ASSERT_EQ(report["playerData"].size(), 2u);
	EXPECT_EQ(report["playerData"][1]["usertype"], "winner");
	EXPECT_EQ(report["playerData"][1]["ai"]["scriptName"], "vexbot.js");
	EXPECT_FALSE(report["playerData"][0].contains("ai"));
	// Frame reports go only to a spectator's log; the end report is the only line here.
	EXPECT_EQ(text.find("__REPORT__"), std::string::npos);

	// A game that ends exactly at its time limit ended by the timeout.
	game.gameTimeLimitMinutes = 60;
	logger.logStartGame();
	const uint32_t savedGameTime = gameTime;
	gameTime = 60 * 60 * 1000;
	logger.logGameOver();
	const std::string limited = readAll(writeDir / "logs" / logger.getLogOutputFilename());
	const auto limitedBegin = limited.find("{"), limitedEnd = limited.rfind("__ENDREPORTextended__");
	ASSERT_NE(limitedEnd, std::string::npos) << limited;
	EXPECT_EQ(nlohmann::json::parse(limited.substr(limitedBegin, limitedEnd - limitedBegin))["game"]["timeout"], true);
	game.gameTimeLimitMinutes = 0;
	gameTime = savedGameTime;
}

// A campaign game keeps no history, but a switch of the debug mode is still told to the command interface.
TEST_F(LaunchTest, GameHistoryLogOfACampaignGameHoldsOnlyTheDebugModeNotice)
{
	ASSERT_NE(PHYSFS_mkdir("logs"), 0);
	bMultiPlayer = false;
	game.maxPlayers = 2;
	auto &logger = GameStoryLogger::instance();
	logger.setOutputModes({true, true});
	cmdInterfaceConfigure(CmdInterfaceMode::Stdin, "");
	testing::internal::CaptureStderr();
	logger.logStartGame();
	logger.logGameFrame();
	logger.logDebugModeChange(true);
	logger.logGameOver();
	const std::string told = testing::internal::GetCapturedStderr();
	cmdInterfaceConfigure(CmdInterfaceMode::Disabled, "");
	EXPECT_EQ(told, "__DEBUGMODE__true__ENDDEBUGMODE__\n");
	EXPECT_TRUE(std::filesystem::is_empty(writeDir / "logs")) << "no log file is made";
}

// The player array is indexed by slot or by start position, and the classic naming renames the statistics.
TEST_F(LaunchTest, GameHistoryLogPlacesPlayersByKeyAndNamesStatisticsByNaming)
{
	bMultiPlayer = true;
	game.maxPlayers = 2;
	NetPlay.players[0].allocated = true;
	NetPlay.players[1].position = 3;
	if (NetPlay.scriptSetPlayerDataStrings.size() < 2)
		NetPlay.scriptSetPlayerDataStrings.resize(2);
	NetPlay.scriptSetPlayerDataStrings[1]["usertype"] = "contender";
	auto &logger = GameStoryLogger::instance();
	logger.logStartGame();
	RESEARCH topic;
	topic.id = "R-Sensor-Upgrade";
	logger.logResearchCompleted(&topic, nullptr, 1);
	logger.logGameOver();

	const struct
	{
		int key, naming;
		size_t entries;
		const char *droidsLost, *structuresBuilt, *usertype, *researcher;
	} cases[] = {
	    {GameStoryLogger::PlayerIndex, GameStoryLogger::Default, 2, "droidsLost", "structuresBuilt", "contender",
	     "player"},
	    {GameStoryLogger::PlayerPosition, GameStoryLogger::AutohosterClassic, 4, "droidLost", "structBuilt", "fighter",
	     "position"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.key);
		const auto report = nlohmann::json::parse(logger.genEndOfGameReport(c.key, c.naming, false).dump());
		const auto &players = report["playerData"];
		ASSERT_EQ(players.size(), c.entries);
		const auto &second = players[c.entries - 1];
		EXPECT_EQ(second["index"], 1);
		EXPECT_EQ(second["name"], ""); // an empty slot keeps its settings under an empty name
		EXPECT_TRUE(second.contains(c.droidsLost) && second.contains(c.structuresBuilt));
		EXPECT_TRUE(second.contains("kills"));
		EXPECT_EQ(second["usertype"], c.usertype);
		if (c.entries == 4)
		{
			EXPECT_TRUE(players[1].is_null() && players[2].is_null());
		}
		const auto &done = report["researchComplete"];
		ASSERT_EQ(done.size(), 1u);
		EXPECT_EQ(done[0]["name"], "R-Sensor-Upgrade");
		EXPECT_EQ(done[0][c.researcher], c.entries == 4 ? 3 : 1);
		EXPECT_EQ(done[0]["struct"], 0);
	}
}

// Frames are taken at the first tick and then once per interval; only a spectator's log gets frame reports.
TEST_F(LaunchTest, GameHistoryLogWritesFramesEveryIntervalToASpectator)
{
	ASSERT_NE(PHYSFS_mkdir("logs"), 0);
	bMultiPlayer = true;
	game.maxPlayers = 2;
	NetPlay.players[0].isSpectator = true;
	auto &logger = GameStoryLogger::instance();
	logger.setOutputModes({false, true});
	const uint32_t savedGameTime = gameTime;
	const struct
	{
		unsigned intervalSeconds;
		size_t frames;
	} cases[] = {{15, 3}, {0, 1}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.intervalSeconds);
		logger.setFrameLoggingInterval(c.intervalSeconds);
		logger.logStartGame();
		const std::string name = logger.getLogOutputFilename();
		for (const uint32_t time : {100u, 10000u, 15099u, 15100u, 20000u, 30100u})
		{
			gameTime = time;
			logger.logGameFrame();
		}
		logger.reset();
		const std::string text = readAll(writeDir / "logs" / name);
		size_t lines = 0;
		for (size_t at = text.find("__REPORT__"); at != std::string::npos; at = text.find("__REPORT__", at + 1))
			++lines;
		EXPECT_EQ(lines, c.frames) << text;
		EXPECT_EQ(text.find("\"gameTime\":100,"), text.find("\"gameTime\":") ) << text;
	}
	gameTime = savedGameTime;
	logger.setFrameLoggingInterval(15);
	NetPlay.players[0].isSpectator = false;
}

// A lobby's fresh slots form teams of equal size (the largest divisor of the player count below it) and share out
// the first ten colours among themselves.
TEST_F(LaunchTest, FreshLobbySlotsFormEqualTeamsAndShareTheFirstTenColours)
{
	const struct
	{
		uint8_t maxPlayers;
		std::vector<int32_t> teams;
	} cases[] = {{8, {0, 0, 0, 0, 1, 1, 1, 1}}, {7, {0, 1, 2, 3, 4, 5, 6}}, {10, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
	             {4, {0, 0, 1, 1}}, {2, {0, 1}}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(int(c.maxPlayers));
		game.maxPlayers = c.maxPlayers;
		resetPlayerSlotsForLobby(true);
		std::set<int32_t> colours;
		for (unsigned slot = 0; slot < 10; ++slot)
		{
			if (slot < c.teams.size())
			{
				EXPECT_EQ(NetPlay.players[slot].team, c.teams[slot]) << slot;
			}
			EXPECT_EQ(NetPlay.players[slot].position, int32_t(slot));
			colours.insert(NetPlay.players[slot].colour);
		}
		EXPECT_EQ(colours.size(), 10u);
		EXPECT_LT(*colours.rbegin(), 10);
	}
}

// A lobby's fresh slots: offline every other slot holds the first computer player under its own name (the lobby
// lists it as the choices do); over the network they are open and nameless.
TEST_F(LaunchTest, FreshLobbySlotsNameTheirComputerPlayerOffline)
{
	getAIData() = {AIDATA("VexBot", "vexbot.js"), AIDATA("Other", "other.js")};
	for (const bool comms : {false, true})
	{
		SCOPED_TRACE(comms);
		NetPlay.bComms = comms;
		resetPlayerSlotsForLobby(true);
		EXPECT_EQ(NetPlay.players[1].ai, comms ? AI_OPEN : 0);
		EXPECT_STREQ(NetPlay.players[1].name, comms ? "" : "VexBot");
		EXPECT_EQ(std::string(getPlayerName(1)), comms ? "Commander" : "VexBot");
	}
	NetPlay.bComms = false;
}
} // namespace
