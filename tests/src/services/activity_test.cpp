// The activity tracker: modes, the events its sinks receive (once per mission, cached level reports,
// lobby transitions), the game record's slot counts, and the lines of the logging sink.
#include "src/services/activity.h"

#include "lib/framework/debug.h"
#include "lib/online/activitydb.h"
#include "src/multiplay/multiplay.h"
#include "src/mission/campaigninfo.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <filesystem>

#include <sys/stat.h>

namespace
{
using Mode = ActivitySink::GameMode;
using Reason = ActivitySink::GameEndReason;

// Plays sequences of game and lobby calls into the activity tracker and compares the events its
// sinks receive, the mode it ends in and the record it keeps of the game. A recording sink turns
// events into short lines, and the fixture attaches a new one to the freshly reset tracker for
// each test. The tracker, the game settings and the player list are process-wide, so they are
// saved or reset around the tests. Further tests cover the texts made from this data, the sink
// that writes to the log, and the statistics database opened at start-up.
const char *word(Reason r)
{
	return r == Reason::WON ? "WON" : r == Reason::LOST ? "LOST" : "QUIT";
}

// Events are kept in the order they arrive, so comparing the whole list also catches an extra,
// missing or misplaced one. Each line holds only what the tests tell apart, such as the level, the
// reason or the lobby role.
struct RecordingSink : ActivitySink
{
	std::vector<std::string> events;
	void startedCampaignMission(const std::string &campaign, const std::string &level) override
	{
		events.push_back("startedCampaignMission " + campaign + " " + level);
	}
	void endedCampaignMission(const std::string &, const std::string &level, GameEndReason r, END_GAME_STATS_DATA,
	                          bool) override
	{
		events.push_back(std::string("endedCampaignMission ") + level + " " + word(r));
	}
	void startedSkirmishGame(const SkirmishGameInfo &) override { events.emplace_back("startedSkirmishGame"); }
	void endedSkirmishGame(const SkirmishGameInfo &, GameEndReason r, const END_GAME_STATS_DATA &, bool) override
	{
		events.push_back(std::string("endedSkirmishGame ") + word(r));
	}
	void hostingMultiplayerGame(const MultiplayerGameInfo &) override { events.push_back("hosting"); }
	void joinedMultiplayerGame(const MultiplayerGameInfo &) override { events.push_back("joined"); }
	void updateMultiplayerGameInfo(const MultiplayerGameInfo &) override { events.push_back("update"); }
	void quitMultiplayerLobby(bool wasHost, LOBBY_ERROR_TYPES) override
	{
		events.push_back(wasHost ? "quitLobby host" : "quitLobby joiner");
	}
	void loadedModsChanged(const std::vector<Sha256> &hashes) override
	{
		events.push_back("mods " + std::to_string(hashes.size()));
	}
};

// Puts the process-wide tracker back as it found it: no sinks, menus, the game globals cleared.
class ActivityTest : public ::testing::Test
{
protected:
	// The tracker is reset before the sink is added, so nothing left by an earlier test reaches
	// the list.
	void SetUp() override
	{
		manager().shutdown();
		manager().resetForTests();
		sink = std::make_shared<RecordingSink>();
		manager().addActivitySink(sink);
		savedGame = game;
		savedPlayers = NetPlay.players;
	}
	void TearDown() override
	{
		manager().shutdown();
		manager().resetForTests();
		game = savedGame;
		NetPlay.players = savedPlayers;
		NetPlay.bComms = false;
		clearCampaignName();
	}
	static ActivityManager &manager() { return ActivityManager::instance(); }
	// Hands over the events since the last call and starts a new list, so each check covers only
	// its own steps. The clear is needed because a moved-from vector is not guaranteed to be
	// empty.
	std::vector<std::string> take()
	{
		auto events = std::move(sink->events);
		sink->events.clear();
		return events;
	}

	std::shared_ptr<RecordingSink> sink;
	MULTIPLAYERGAME savedGame;
	std::vector<PLAYER> savedPlayers;
};
} // namespace

TEST_F(ActivityTest, AMissionEndIsReportedOnceAndQuittingReturnsToTheMenus)
{
	game.type = SKIRMISH;
	manager().startingGame();
	EXPECT_EQ(manager().getCurrentGameMode(), Mode::SKIRMISH);
	manager().loadedLevel(SKIRMISH, "Duel");
	manager().completedMission(true, {}, false);
	manager().completedMission(false, {}, false); // before the next level: nothing
	// The win has already been reported, so quitting now only changes the mode. Without a finished
	// mission the same call reports QUIT, as the second half of the test shows.
	manager().quitGame({}, false);
	EXPECT_EQ(manager().getCurrentGameMode(), Mode::MENUS);
	manager().quitGame({}, false); // in the menus: nothing
	EXPECT_EQ(take(), (std::vector<std::string>{"startedSkirmishGame", "endedSkirmishGame WON"}));

	// Quitting a game that was not won or lost reports QUIT.
	manager().startingGame();
	manager().loadedLevel(SKIRMISH, "Duel");
	manager().quitGame({}, false);
	EXPECT_EQ(take(), (std::vector<std::string>{"startedSkirmishGame", "endedSkirmishGame QUIT"}));
}

TEST_F(ActivityTest, ALevelLoadedFromTheMenusIsAnnouncedWhenTheSavedGameStarts)
{
	LogCapture log;
	game.type = LDS_CAMSTART;
	setCampaignName("Ridgeline");
	// In the menus there is no game to report the level under, so the tracker holds it back. A
	// second level replaces the first with a warning, and starting the saved game then announces
	// CAM_1B alone and takes the campaign mode.
	manager().loadedLevel(LDS_CAMSTART, "CAM_1A");
	manager().loadedLevel(LDS_CAMSTART, "CAM_1B"); // the later one is kept
	EXPECT_TRUE(log.contains("Missed a cached loaded level event?"));
	EXPECT_TRUE(take().empty());
	manager().startingSavedGame();
	EXPECT_EQ(manager().getCurrentGameMode(), Mode::CAMPAIGN);
	manager().completedMission(false, {}, false);
	EXPECT_EQ(take(), (std::vector<std::string>{"startedCampaignMission Ridgeline CAM_1B",
	                                            "endedCampaignMission CAM_1B LOST"}));
}

TEST_F(ActivityTest, LobbyReportsFollowTheModeTheyBelongTo)
{
	LogCapture log;
	// The expected log texts contain the mode as a number, 0 for the menus and 4 for a skirmish,
	// so reordering the mode values changes them.
	debugPartEnabled[LOG_ACTIVITY] = true;
	manager().hostLobbyQuit(ERROR_NOERROR); // not hosting: logged, ignored
	EXPECT_TRUE(log.contains("Unexpected call to hostLobbyQuit - currentMode (0) - ignoring"));
	manager().joinedLobbyQuit(ERROR_NOERROR); // silent in the menus
	EXPECT_FALSE(log.contains("joinedLobbyQuit"));
	manager().setCurrentGameMode(Mode::SKIRMISH);
	manager().joinedLobbyQuit(ERROR_NOERROR);
	EXPECT_TRUE(log.contains("Unexpected call to joinedLobbyQuit - currentMode (4) - ignoring"));
	// Setting the mode directly sends no event, which is why the list at the end begins with
	// hosting.
	manager().setCurrentGameMode(Mode::MENUS);

	manager().hostGame("game", "Host", "", ActivitySink::ListeningInterfaces{}, "");
	EXPECT_EQ(manager().getCurrentGameMode(), Mode::HOSTING_IN_LOBBY);
	manager().loadedLevel(SKIRMISH, "Duel");
	EXPECT_TRUE(log.contains("loadedLevel: Duel; Unhandled case: 5"));
	debugPartEnabled[LOG_ACTIVITY] = false;
	manager().updateMultiplayGameData(game, ingame, true);
	manager().hostLobbyQuit(ERROR_NOERROR);
	EXPECT_EQ(manager().getCurrentGameMode(), Mode::MENUS);

	manager().joinLobbyGameSucceeded("lobby.test", "g1", "127.0.0.1", 2100);
	EXPECT_EQ(manager().getCurrentGameMode(), Mode::JOINING_IN_PROGRESS);
	EXPECT_EQ(manager().currentGameInfo().lobbyGameId, "g1");
	// The join and the two updates after it give just two events, joined and update. The mode
	// moves from in progress to in lobby with the first update, when the game's data has arrived.
	manager().updateMultiplayGameData(game, ingame, std::nullopt);
	EXPECT_EQ(manager().getCurrentGameMode(), Mode::JOINING_IN_LOBBY);
	manager().updateMultiplayGameData(game, ingame, std::nullopt);
	EXPECT_TRUE(manager().currentGameInfo().privateGame); // kept when no value is given
	manager().joinedLobbyQuit(ERROR_KICKED);
	EXPECT_EQ(take(), (std::vector<std::string>{"hosting", "update", "quitLobby host", "joined", "update",
	                                            "quitLobby joiner"}));
}

TEST_F(ActivityTest, TheGameRecordCountsUsableHumanOpenAndSpectatorSlots)
{
	// Six slots for a game of four players. Slot 0 is closed, slot 1 is an empty spectator seat,
	// slot 2 holds a human and slot 3 is open, so two slots are usable for play: one taken, one
	// available. Slot 4 lies beyond the player limit and counts for nothing, while slot 5 counts
	// although it lies there too, because a spectator sits in it.
	NetPlay.players.assign(6, PLAYER());
	game.maxPlayers = 4;
	game.alliance = ALLIANCES_TEAMS;
	NetPlay.players[0].ai = AI_CLOSED;
	NetPlay.players[1].isSpectator = true;
	NetPlay.players[1].ai = AI_OPEN;
	NetPlay.players[2].ai = AI_OPEN;
	NetPlay.players[2].allocated = true;
	NetPlay.players[2].team = 0;
	NetPlay.players[3].ai = AI_OPEN;
	NetPlay.players[3].team = 1;
	NetPlay.players[5].isSpectator = true; // a spectator beyond the player slots, present
	NetPlay.players[5].allocated = true;
	manager().updateMultiplayGameData(game, ingame, false);
	const auto &info = manager().currentGameInfo();
	EXPECT_EQ(info.maxPlayers, 2);
	EXPECT_EQ(info.numHumanPlayers, 1);
	EXPECT_EQ(info.numAvailableSlots, 1);
	EXPECT_EQ(info.numAIBotPlayers, 0);
	EXPECT_EQ(info.numSpectators, 1);
	EXPECT_EQ(info.numOpenSpectatorSlots, 1);
	// The record lists the four slots within the player limit, although the spectator in slot 5
	// was counted.
	EXPECT_EQ(info.players.size(), 4u);
	EXPECT_EQ(info.alliances, 2);
	EXPECT_TRUE(take().empty()); // no event in the menus
	// The human on team 0 faces the open slot on team 1. The closed slot and the spectators add
	// nothing to either side.
	EXPECT_EQ(ActivitySink::getTeamDescription(info), "1v1");
}

TEST(ActivityTexts, TeamDescriptionsAndModeNames)
{
	// This test does not use the fixture, so it saves and restores the globals itself. Its checks
	// are of the kind that go on after a failure, so the restoring lines are still reached.
	const auto savedPlayers = NetPlay.players;
	const auto savedGame = game;
	struct Case
	{
		uint8_t alliance;
		std::vector<int32_t> teams; // one per open slot
		const char *expected;
	};
	// Sides are listed by team number and not by first appearance: in the second case team 0 has
	// three slots, team 1 one and team 4 two, giving 3v1v2, though team 4 is met before team 1.
	// The text is empty when the alliance type has no fixed teams, and also when everyone is on
	// one team.
	const Case cases[] = {{ALLIANCES_TEAMS, {0, 0, 1, 1}, "2v2"},
	                      {ALLIANCES_UNSHARED, {0, 4, 1, 0, 4, 0}, "3v1v2"},
	                      {ALLIANCES, {0, 1}, ""},
	                      {ALLIANCES_TEAMS, {3, 3, 3}, ""}};
	for (const Case &c : cases)
	{
		NetPlay.players.assign(c.teams.size(), PLAYER());
		for (size_t i = 0; i < c.teams.size(); ++i)
		{
			NetPlay.players[i].ai = 0;
			NetPlay.players[i].team = c.teams[i];
		}
		game.maxPlayers = static_cast<uint8_t>(c.teams.size());
		ActivitySink::SkirmishGameInfo info;
		info.game.alliance = c.alliance;
		info.players = NetPlay.players;
		EXPECT_EQ(ActivitySink::getTeamDescription(info), c.expected);
	}
	NetPlay.players = savedPlayers;
	game = savedGame;
	EXPECT_EQ(to_string(Mode::MENUS), "Menus");
	EXPECT_EQ(to_string(Mode::JOINING_IN_PROGRESS), "Joining::InProgress");
	// A value outside the named modes gives an empty text.
	EXPECT_EQ(to_string(static_cast<Mode>(9)), "");
	END_GAME_STATS_DATA stats;
	stats.numUnits = 5;
	stats.missionData.missionStarted = 100;
	stats.missionData.unitsBuilt = 7;
	stats.missionData.unitsLost = 2;
	stats.missionData.unitsKilled = 3;
	EXPECT_EQ(to_string(stats), "numUnits: 5, missionStartedTime: 100, unitsBuilt: 7, unitsLost: 2, unitsKilled: 3");
}

TEST_F(ActivityTest, TheLoggingSinkWritesOneLinePerEventOnlyWhenTheActivityPartIsOn)
{
	LogCapture log;
	// Added while the activity part is off: the recording sink gets the event, which proves it was
	// sent, yet the log stays empty.
	manager().addActivitySink(makeLoggingActivitySink());
	manager().rebuiltSearchPath();
	EXPECT_TRUE(log.lines.empty());
	EXPECT_EQ(take(), (std::vector<std::string>{"mods 0"})); // the first rebuild reports, even with no mods
	manager().rebuiltSearchPath();
	EXPECT_TRUE(take().empty()); // unchanged

	debugPartEnabled[LOG_ACTIVITY] = true;
	// A separate sink is called directly, so the lines below depend on nothing the tracker adds or
	// holds back.
	auto logging = makeLoggingActivitySink();
	logging->loadedModsChanged({});
	Sha256 a, b;
	a.bytes.fill(0xab);
	b.bytes.fill(0x01);
	logging->loadedModsChanged({a, b});
	ActivitySink::MultiplayerGameInfo info;
	snprintf(info.game.name, sizeof(info.game.name), "%s", "My Game");
	logging->hostingMultiplayerGame(info);
	// A reason outside the named ones leaves the result empty, hence the text "result: ;" below.
	logging->endedSkirmishGame(info, static_cast<Reason>(7), {}, false);
	logging->quitMultiplayerLobby(true, ERROR_NOERROR);
	logging->gameExiting();
	debugPartEnabled[LOG_ACTIVITY] = false;
	std::vector<std::string> texts;
	for (const auto &line : log.lines)
		texts.push_back(line.text);
	// Six calls give five lines, since quitting the lobby writes none. The size is asserted before
	// the lines are indexed, as a shorter list would be read past its end.
	ASSERT_EQ(texts.size(), 5u);
	EXPECT_NE(texts[0].find("- loadedModsChanged: [no mods]"), std::string::npos);
	EXPECT_NE(texts[1].find("- loadedModsChanged: [2 mods]: " + a.toString() + " " + b.toString()),
	          std::string::npos);
	EXPECT_NE(texts[2].find("- hostingMultiplayerGame: My Game; isLobbyGame: false"), std::string::npos);
	EXPECT_NE(texts[3].find("- endedSkirmishGame: My Game; result: ; stats: (numUnits: 0,"), std::string::npos);
	EXPECT_NE(texts[4].find("- game exiting"), std::string::npos);
}

// Start-up opens the statistics database in the write folder. One that cannot be opened (its name taken by a
// folder, or by a named pipe that would block the first read for ever) is logged once and leaves the tracker
// working without it.
TEST_F(ActivityTest, TheStatisticsDatabaseOpensInTheWriteFolderOrIsLoggedAndLeftOut)
{
	// The file system library is global to the process. It is started here only if nobody has done
	// so, and only then stopped at the end, so that a user outside this test keeps it.
	const bool ownFileSystem = !PHYSFS_isInit();
	if (ownFileSystem)
	{
		ASSERT_TRUE(PHYSFS_init(nullptr));
	}
	// Copied into a string, because the loop below sets other write folders and the library's own
	// pointer may not outlive that.
	const std::string previousWriteDir = PHYSFS_getWriteDir() ? PHYSFS_getWriteDir() : "";
	enum class Taken
	{
		No,
		ByAFolder,
		ByAPipe
	};
	for (const Taken taken : {Taken::No, Taken::ByAFolder, Taken::ByAPipe})
	{
		const bool blocked = taken != Taken::No;
		SCOPED_TRACE(taken == Taken::ByAFolder ? "stats.db is a folder"
		             : taken == Taken::ByAPipe ? "stats.db is a named pipe"
		                                       : "a fresh write folder");
		// An array and not a pointer to a literal, because mkdtemp writes the final name over the
		// X characters.
		char pattern[] = "/tmp/vx-activitydb-XXXXXX";
		const std::string dir = mkdtemp(pattern);
		if (taken == Taken::ByAFolder)
			std::filesystem::create_directory(dir + "/stats.db");
		if (taken == Taken::ByAPipe)
		{
			ASSERT_EQ(mkfifo((dir + "/stats.db").c_str(), 0600), 0);
		}
		// The write folder has to be in place before the tracker is initialized, since that is
		// where it opens the database. The shutdown comes first so that a database from the
		// previous round is not still in use.
		ASSERT_TRUE(PHYSFS_setWriteDir(dir.c_str()));
		manager().shutdown();
		// A new capture for each round, so that the error logged for the folder cannot pass for
		// the one expected with the pipe.
		LogCapture log;
		manager().initialize();
		// Opened (and created) by the start-up call itself, before anyone asks for it.
		EXPECT_EQ(std::filesystem::is_regular_file(dir + "/stats.db"), !blocked);
		const auto database = manager().getActivityDatabase();
		// With a free name there must be a database and no error in the log; with a taken one, no
		// database and the error. One flag drives both checks, so neither can fail unnoticed.
		EXPECT_EQ(database == nullptr, blocked);
		EXPECT_EQ(log.contains("Unable to load or initialize SQLite3 database"), blocked);
		if (database)
		{
			EXPECT_EQ(database->getFirstLaunchDate().size(), 10u) << database->getFirstLaunchDate(); // YYYY-MM-DD
			EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/stats.db"));
		}
		// Asked again, the same answer.
		EXPECT_EQ(manager().getActivityDatabase(), database);
		// Run in all three rounds, to show that the tracker still follows the menus when it has no
		// database.
		manager().navigateToMenu("Main");
		EXPECT_EQ(manager().getCurrentGameMode(), Mode::MENUS);
		// Shutting down lets go of the database, so this comes before its folder is deleted.
		// Afterwards the tracker must return null and not open the file again.
		manager().shutdown();
		EXPECT_EQ(manager().getActivityDatabase(), nullptr);
		std::filesystem::remove_all(dir);
	}
	if (!previousWriteDir.empty())
		PHYSFS_setWriteDir(previousWriteDir.c_str());
	if (ownFileSystem)
		PHYSFS_deinit();
}
