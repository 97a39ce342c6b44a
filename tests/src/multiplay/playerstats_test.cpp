// Player statistics over a game: counters for kills, losses and builds; a new game clears the per-game counters
// and keeps the lifetime ones; the profile keeps counters and identity, privately, and a broken profile is kept
// aside rather than lost.
#include "../objects/objects_fixture.h"

#include "lib/framework/crypto.h"
#include "src/data/levels.h"
#include "src/input/keyfunctions.h"
#include "src/input/keymapping.h"
#include "src/main/frontendstate.h"
#include "src/multiplay/alliances.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "tests/framework/file_size_limit.h"
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>

#include <unistd.h>

namespace
{
class PlayerStats : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		clearMultiStats();
		game = MULTIPLAYERGAME();
		game.maxPlayers = 4;
		ingame = MULTIPLAYERINGAME();
		NET_InitPlayers();
		resetAlliances();
		levSetCurrentGameType(GTYPE_NEW_GAME); // not a save an earlier test of the process loaded
	}
	void TearDown() override
	{
		clearMultiStats();
		bMultiPlayer = bMultiMessages = false;
		ObjectWorld::TearDown();
	}
};

class PlayerProfile : public VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		// A lobby opened by an earlier test of the process keeps its known-players database open in that test's
		// folder, and opening it again keeps that one.
		shutdownKnownPlayers();
	}
};
} // namespace

TEST_F(PlayerStats, KillsLossesAndBuildsAreCountedForBothSides)
{
	STRUCTURE_STATS wallStats;
	wallStats.buildPower = 75;
	DROID *unit = makeDroid(1);
	STRUCTURE *wall = makeStructure(1, &wallStats);
	multiStatsRecordBuilt(unit);
	multiStatsRecordBuilt(wall);
	updateMultiStatsDamage(2, 1, 40);
	updateMultiStatsDamage(1, 1, 40); // own damage scores nothing
	multiStatsCountKill(wall, 2);
	multiStatsCountKill(unit, -1); // lost to no one
	multiStatsCountKill(unit, 1);  // nor does destroying one's own

	const PLAYERSTATS &victim = multiStatsOf(1);
	EXPECT_EQ(victim.droidsBuilt, 1u);
	EXPECT_EQ(victim.structuresBuilt, 1u);
	EXPECT_EQ(victim.droidsLost, 2u);
	EXPECT_EQ(victim.structuresLost, 1u);
	EXPECT_EQ(victim.recentStructurePowerLost, 75u);
	EXPECT_EQ(victim.recentPowerLost, victim.recentStructurePowerLost + victim.recentDroidPowerLost);
	EXPECT_EQ(victim.totalKills, 0u);
	EXPECT_EQ(victim.recentScore, 0);

	const PLAYERSTATS &attacker = multiStatsOf(2);
	EXPECT_EQ(attacker.totalKills, 1u);
	EXPECT_EQ(playerRecentKills(2), 1);
	EXPECT_EQ(attacker.structuresKilled, 1u);
	EXPECT_EQ(attacker.recentPowerWon, 75u);
	EXPECT_EQ(playerRecentScore(2), 40);

	// Slots above the players are not counted.
	DROID *scav = makeDroid(MAX_PLAYERS - 1);
	scav->player = MAX_PLAYERS; // as a spectator slot would be
	multiStatsRecordBuilt(scav);
	EXPECT_EQ(multiStatsOf(MAX_PLAYERS).droidsBuilt, 0u);
}

TEST_F(PlayerStats, NewGameClearsGameCountersAndFormsTeamsAndShutdownEndsIt)
{
	PLAYERSTATS stats;
	stats.played = 3;
	stats.wins = 2;
	stats.recentKills = 9;
	stats.droidsBuilt = 4;
	stats.identity = EcKey::generate();
	setMultiStats(0, stats, true);
	game.alliance = ALLIANCES_TEAMS;
	NetPlay.players[0].team = NetPlay.players[2].team = 0;
	NetPlay.players[1].team = NetPlay.players[3].team = 1;
	bMultiPlayer = bMultiMessages = true;

	gameInit();
	EXPECT_EQ(multiStatsOf(0).played, 3u);
	EXPECT_EQ(multiStatsOf(0).recentKills, 0);
	EXPECT_EQ(multiStatsOf(0).droidsBuilt, 0u);
	EXPECT_FALSE(multiStatsOf(0).identity.empty());
	EXPECT_EQ(alliances[0][2], ALLIANCE_FORMED);
	EXPECT_EQ(alliances[1][3], ALLIANCE_FORMED);
	EXPECT_EQ(alliances[0][1], ALLIANCE_BROKEN);
	EXPECT_TRUE(chatChannelOpen[22]);
	EXPECT_TRUE(ingame.startTime.has_value());

	countPlayedGame();
	countWonGame();
	EXPECT_EQ(multiStatsOf(0).played, 4u);
	EXPECT_EQ(multiStatsOf(0).wins, 3u);

	// Everyone is in the game once no player still joins; only then do spectators stop holding the game back.
	NetPlay.players[0].allocated = NetPlay.players[1].allocated = true;
	ingame.joiningInProgress[1] = true;
	multiPlayerLoop();
	EXPECT_FALSE(ingame.timeEveryoneIsInGame.has_value());
	ingame.joiningInProgress[1] = false;
	multiPlayerLoop();
	EXPECT_TRUE(ingame.timeEveryoneIsInGame.has_value());

	multiGameShutdown();
	EXPECT_FALSE(ingame.timeEveryoneIsInGame.has_value());
	EXPECT_FALSE(bMultiPlayer);
	EXPECT_FALSE(bMultiMessages);
	EXPECT_FALSE(ingame.startTime.has_value());
	EXPECT_EQ(alliances[0][2], ALLIANCE_BROKEN);
}

TEST_F(PlayerProfile, ProfileKeepsCountersAndIdentityPrivately)
{
	PLAYERSTATS made;
	ASSERT_TRUE(loadMultiStats("Ann", &made)); // a missing profile is made, with a new identity
	ASSERT_TRUE(made.identity.hasPrivate());
	const auto file = root / "multiplay/players/Ann.sta2";
	ASSERT_TRUE(std::filesystem::exists(file));
	const auto perms = std::filesystem::status(file).permissions();
	EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
	          std::filesystem::perms::none);

	made.played = 7;
	made.totalScore = -20;
	ASSERT_TRUE(saveMultiStats("Ann", "Ann", made));
	PLAYERSTATS loaded;
	ASSERT_TRUE(loadMultiStats("Ann", &loaded));
	EXPECT_EQ(loaded.played, 7u);
	EXPECT_EQ(loaded.totalScore, -20);
	// The same key pair: what one signs the other verifies.
	const char text[] = "join";
	EXPECT_TRUE(made.identity.verify(loaded.identity.sign(text, sizeof(text)), text, sizeof(text)));
}

TEST_F(PlayerProfile, BrokenProfileIsKeptAsideAndBadNamesAreRefused)
{
	int n = 0;
	for (const char *content : {"{not json", R"({"format": 1, "stats": [], "identity": ""})",
	                            R"({"format": 1, "stats": {}, "identity": "AAAA"})", R"([1, 2])"})
	{
		// A name per case: the log folds a line repeated word for word.
		const std::string name = "Bob" + std::to_string(n++);
		writeFile("multiplay/players/" + name + ".sta2", content);
		PLAYERSTATS stats;
		LogCapture log;
		ASSERT_TRUE(loadMultiStats(name.c_str(), &stats)) << content;
		EXPECT_TRUE(stats.identity.hasPrivate());
		EXPECT_EQ(stats.played, 0u);
		EXPECT_TRUE(log.contains("is broken")) << content;
		std::ifstream backup(root / ("multiplay/players/" + name + ".sta2.bak"));
		EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), content);
	}
	PLAYERSTATS stats;
	for (const char *name : {"", "..", "a/b", "c\\d"})
	{
		EXPECT_FALSE(loadMultiStats(name, &stats)) << name;
		EXPECT_FALSE(saveMultiStats(name, name, stats)) << name;
	}
}

// Counters out of range are mended and the identity kept; each broken profile of a name is kept, the latest as
// ".bak" and the earlier ones as ".bak2" to ".bak5".
TEST_F(PlayerProfile, OutOfRangeCountersKeepTheIdentityAndEveryBrokenProfileIsKept)
{
	PLAYERSTATS made;
	ASSERT_TRUE(loadMultiStats("Cy", &made));
	const std::string identity = base64Encode(made.identity.toBytes(EcKey::Private));
	writeFile("multiplay/players/Cy.sta2", R"({"format": 1, "stats": {"played": -1, "wins": 1e30, "losses": "x",)"
	                                       R"( "totalKills": 3}, "identity": ")" +
	                                           identity + "\"}");
	PLAYERSTATS mended;
	ASSERT_TRUE(loadMultiStats("Cy", &mended));
	EXPECT_EQ(mended.identity.toBytes(EcKey::Private), made.identity.toBytes(EcKey::Private));
	EXPECT_EQ(mended.played, 0u);
	EXPECT_EQ(mended.wins, std::numeric_limits<decltype(mended.wins)>::max());
	EXPECT_EQ(mended.totalKills, 3u);
	EXPECT_FALSE(std::filesystem::exists(root / "multiplay/players/Cy.sta2.bak"));

	std::vector<std::string> broken;
	for (int i = 0; i < 7; ++i)
	{
		broken.push_back("{broken " + std::to_string(i));
		writeFile("multiplay/players/Cy.sta2", broken.back());
		PLAYERSTATS fresh;
		ASSERT_TRUE(loadMultiStats("Cy", &fresh));
	}
	auto read = [&](const std::string &suffix)
	{
		std::ifstream in(root / ("multiplay/players/Cy.sta2" + suffix));
		return std::string(std::istreambuf_iterator<char>(in), {});
	};
	EXPECT_EQ(read(".bak"), broken[6]);
	for (int n = 2; n <= 5; ++n)
		EXPECT_EQ(read(".bak" + std::to_string(n)), broken[size_t(7 - n)]) << n;
	EXPECT_FALSE(std::filesystem::exists(root / "multiplay/players/Cy.sta2.bak6"));
}

TEST_F(PlayerProfile, ProfileWhosePublicHalfIsNotItsOwnIsBroken)
{
	const EcKey a = EcKey::generate(), b = EcKey::generate();
	EcKey::Key mixed = a.toBytes(EcKey::Private);
	const EcKey::Key otherPublic = b.toBytes(EcKey::Public);
	std::copy(otherPublic.begin(), otherPublic.end(), mixed.end() - otherPublic.size());
	writeFile("multiplay/players/Eve.sta2",
	          std::string(R"({"format": 1, "stats": {"played": 2}, "identity": ")") + base64Encode(mixed) + "\"}");
	PLAYERSTATS stats;
	ASSERT_TRUE(loadMultiStats("Eve", &stats));
	EXPECT_EQ(stats.played, 0u); // replaced by a fresh profile
	EXPECT_TRUE(std::filesystem::exists(root / "multiplay/players/Eve.sta2.bak"));
}

TEST_F(PlayerProfile, AWriteThatFailsPartWayKeepsTheGoodProfile)
{
	PLAYERSTATS good;
	ASSERT_TRUE(loadMultiStats("Ida", &good));
	good.played = 3;
	good.totalScore = 123456789;
	ASSERT_TRUE(saveMultiStats("Ida", "Ida", good));
	{
		const FileSizeLimit fullDisk(16); // every write stops after 16 bytes
		PLAYERSTATS next = good;
		next.played = 4;
		EXPECT_FALSE(saveMultiStats("Ida", "Ida", next));
	}
	PLAYERSTATS loaded;
	ASSERT_TRUE(loadMultiStats("Ida", &loaded));
	EXPECT_EQ(loaded.played, 3u);
	EXPECT_EQ(loaded.identity.toBytes(EcKey::Private), good.identity.toBytes(EcKey::Private));
	EXPECT_FALSE(std::filesystem::exists(root / "multiplay/players/Ida.sta2.bak"));
	EXPECT_FALSE(std::filesystem::exists(root / "multiplay/players/Ida.sta2.part"));
}

TEST_F(PlayerProfile, KnownPlayersAreFoundByNameAndIdentityAfterReopening)
{
	const EcKey ann = EcKey::generate(), other = EcKey::generate();
	EXPECT_FALSE(addLocallyKnownPlayer("Ann", ann)); // not open yet
	ASSERT_TRUE(initKnownPlayers());
	EXPECT_TRUE(addLocallyKnownPlayer("Ann", ann));
	EXPECT_TRUE(addLocallyKnownPlayer("Ann", ann)); // twice is fine
	EXPECT_TRUE(addLocallyKnownPlayer("x' OR '1'='1", other));
	shutdownKnownPlayers();
	EXPECT_FALSE(isLocallyKnownPlayer("Ann", ann));

	ASSERT_TRUE(initKnownPlayers());
	EXPECT_TRUE(std::filesystem::exists(root / "knownplayers.db"));
	EXPECT_TRUE(isLocallyKnownPlayer("Ann", ann));
	EXPECT_FALSE(isLocallyKnownPlayer("Ann", other));
	EXPECT_FALSE(isLocallyKnownPlayer("Bob", ann));
	EXPECT_FALSE(isLocallyKnownPlayer("Ann' OR '1'='1", ann));
	EXPECT_TRUE(isLocallyKnownPlayer("x' OR '1'='1", other));
	EXPECT_FALSE(isLocallyKnownPlayer("Ann", EcKey()));
	shutdownKnownPlayers();
}

// Player files larger than their kind can be (sparse 2 GiB files, no disk used) are refused unread, with their
// names, and kept as they are: the profile is never copied to a ".bak", the key map keeps the default bindings.
TEST_F(PlayerProfile, PlayerFilesLargerThanTheirKindCanBeAreRefusedByNameAndKept)
{
	constexpr uintmax_t huge = uintmax_t(2) << 30;
	std::filesystem::create_directories(root / "multiplay/players");
	for (const char *name : {"multiplay/players/Huge.sta2", "keymap.json"})
	{
		std::ofstream(root / name).close();
		std::filesystem::resize_file(root / name, huge);
	}
	LogCapture log;
	debug_enable_switch("warning");
	PLAYERSTATS stats;
	ASSERT_TRUE(loadMultiStats("Huge", &stats));
	EXPECT_TRUE(stats.identity.hasPrivate());
	EXPECT_TRUE(log.contains("Player profile multiplay/players/Huge.sta2 could not be read (it is larger than a "
	                         "profile can be); it is kept as it is"));
	ASSERT_TRUE(saveMultiStats("Huge", "Huge", stats));
	EXPECT_EQ(std::filesystem::file_size(root / "multiplay/players/Huge.sta2"), huge);
	EXPECT_FALSE(std::filesystem::exists(root / "multiplay/players/Huge.sta2.bak"));

	KeyMappings mappings;
	EXPECT_FALSE(mappings.load("keymap.json", keyFunctionConfiguration()));
	EXPECT_TRUE(log.contains("keymap.json is too large to read"));
	EXPECT_TRUE(mappings.lastLoadReport().unreadable);
	EXPECT_EQ(std::filesystem::file_size(root / "keymap.json"), huge);
}

// A known-players database the game may not read is said to be one, not called "not a regular file".
TEST_F(PlayerProfile, AnUnreadableKnownPlayersDatabaseSaysItCannotBeRead)
{
	const auto db = root / "knownplayers.db";
	std::ofstream(db) << "";
	std::filesystem::permissions(db, std::filesystem::perms::none);
	// Root reads whatever it likes: the open is made as nobody, through a folder nobody may pass.
	const auto rootPerms = std::filesystem::status(root).permissions();
	std::filesystem::permissions(root, rootPerms | std::filesystem::perms::others_exec);
	const uid_t was = geteuid();
	LogCapture log;
	debug_enable_switch("warning");
	if (was == 0)
	{
		ASSERT_EQ(seteuid(65534), 0);
	}
	const bool opened = initKnownPlayers();
	if (was == 0)
	{
		ASSERT_EQ(seteuid(0), 0);
	}
	std::filesystem::permissions(root, rootPerms);
	EXPECT_FALSE(opened);
	EXPECT_TRUE(log.contains("Could not open the known-players database"));
	EXPECT_TRUE(log.contains("knownplayers.db: it cannot be read"));
	EXPECT_FALSE(log.contains("not a regular file"));
	shutdownKnownPlayers();
}

TEST_F(PlayerProfile, KnownPlayersWaitForAnotherGameHoldingTheDatabase)
{
	ASSERT_TRUE(initKnownPlayers());
	// Another game holds the database for 200 ms while this one adds a player. The add must wait for it rather than
	// fail. It is bound to succeed only when the other game let go well inside the one-second busy time-out after the
	// add began; a trial on a machine too loaded for that says nothing and is tried again.
	using Clock = std::chrono::steady_clock;
	for (int trial = 1;; ++trial)
	{
		SQLite::Database other((root / "knownplayers.db").string(), SQLite::OPEN_READWRITE);
		other.exec("BEGIN EXCLUSIVE");
		const Clock::time_point began = Clock::now();
		Clock::time_point lettingGo;
		std::thread release(
		    [&]
		    {
			    std::this_thread::sleep_for(std::chrono::milliseconds(200));
			    lettingGo = Clock::now();
			    other.exec("COMMIT");
		    });
		LogCapture log;
		const bool added = addLocallyKnownPlayer("Ann" + std::to_string(trial), EcKey::generate());
		release.join();
		if (added || lettingGo - began < std::chrono::milliseconds(500) || trial == 20)
		{
			EXPECT_TRUE(added) << "held for "
			                   << std::chrono::duration_cast<std::chrono::milliseconds>(lettingGo - began).count()
			                   << " ms";
			EXPECT_FALSE(log.contains("database is locked"));
			break;
		}
	}
	shutdownKnownPlayers();
}

TEST_F(PlayerStats, BlindGamesShowAThrowAwayIdentityAndKeepTheRealOne)
{
	PLAYERSTATS stats;
	stats.identity = generateBlindIdentity();
	setMultiStats(1, stats, true);
	const EcKey real = EcKey::generate();
	setPlayerRealIdentity(1, real);
	EXPECT_EQ(playerRealIdentity(1).toBytes(EcKey::Public), stats.identity.toBytes(EcKey::Public));
	game.blindMode = BLIND_GAME;
	EXPECT_EQ(playerRealIdentity(1).toBytes(EcKey::Public), real.toBytes(EcKey::Public));
	EXPECT_FALSE(playerRealIdentityChecked(1).verified);
	ingame.verifiedIdentity[1] = true;
	EXPECT_TRUE(playerRealIdentityChecked(1).verified);
	EXPECT_TRUE(playerRealIdentity(40).empty());

	EXPECT_FALSE(multiStatsSetVerifiedHostIdentityFromJoin({1, 2, 3}));
	EXPECT_TRUE(multiStatsSetVerifiedHostIdentityFromJoin(real.toBytes(EcKey::Public)));
	EXPECT_EQ(getVerifiedJoinIdentity(NetPlay.hostPlayer).toBytes(EcKey::Public), real.toBytes(EcKey::Public));
	clearPlayerIdentities();
	// The blind game this test played ends with it.
	game.blindMode = BLIND_MODE_NONE;
	ingame.verifiedIdentity[1] = false;
}

TEST_F(PlayerProfile, OnlyTheFirstGameOverCountsAndIsSaved)
{
	clearMultiStats();
	NET_InitPlayers();
	selectedPlayer = 0;
	std::snprintf(sPlayer, sizeof(sPlayer), "%s", "Ann");
	bMultiPlayer = true;
	setPlayerHasWon(false);
	setPlayerHasLost(false);
	displayGameOver(true, false);
	displayGameOver(true, false);
	EXPECT_EQ(multiStatsOf(0).wins, 1u);
	EXPECT_EQ(multiStatsOf(0).played, 1u);
	EXPECT_EQ(multiStatsOf(0).losses, 0u);
	PLAYERSTATS saved;
	ASSERT_TRUE(loadMultiStats("Ann", &saved));
	EXPECT_EQ(saved.wins, 1u);
	setPlayerHasWon(false);
	bMultiPlayer = false;
	sPlayer[0] = '\0';
	clearMultiStats();
}
