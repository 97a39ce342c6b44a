// Whole headless games on the bundled data: bad launches end with their message and exit code, a skirmish plays
// to its end with a winner, and a second run and the replay of the first give the same checksum every tick.
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Every run is guarded by a wall-clock limit: a launch that hangs fails the test instead of the whole suite.
const char *const kWallLimit = "timeout -s KILL 600";
// The start seeds the C library generator with the time of day and the host draws the game seed from it: games that
// are to agree tick by tick run on the same clock, one that starts at a fixed moment and moves a millisecond at every
// reading, whichever thread reads it.
const char *const kSameClock = "timeout -s KILL 600 faketime -f '@2026-01-01 00:00:00 i0.001'";

std::string readFile(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

class SkirmishRun : public ::testing::Test
{
protected:
	void SetUp() override
	{
		root = fs::temp_directory_path() / ("vx-skirmish-" + std::to_string(getpid()) + "-" +
		                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(root);
		fs::create_directories(root);
	}
	void TearDown() override
	{
		if (!HasFailure())
			fs::remove_all(root);
	}
	ProgramResult run(const std::string &config, std::vector<std::string> args, const char *env = kWallLimit)
	{
		fs::create_directories(root / config);
		std::vector<std::string> all = {"--configdir=" + (root / config).string(), "--headless", "--nosound"};
		all.insert(all.end(), args.begin(), args.end());
		return runVexmoor(all, env);
	}
	// Two runs of one game agree on every tick both played; where one of them may stop earlier, the shorter run is a
	// prefix.
	static void expectSameTicks(const std::vector<std::string> &run, const std::vector<std::string> &reference)
	{
		const size_t common = std::min(run.size(), reference.size());
		EXPECT_GT(common, 100u);
		EXPECT_TRUE(std::equal(run.begin(), run.begin() + common, reference.begin()))
		    << "the runs part at tick line "
		    << std::mismatch(run.begin(), run.begin() + common, reference.begin()).first - run.begin();
	}
	// Two runs of one game agree on every line of their verbose sync logs, to the game's last tick, but for one
	// measurement: the wanted latency a game-time message carries is how long its sender's tick waited on the wall
	// clock. Every reading of the fake clock moves it, whichever thread reads it (the update checks' downloads
	// run beside the first ticks), so that wait may come out a millisecond apart. It is left out, with the checksums
	// that cover it (the tick's own and the one the next message carries); the latency in ticks, which decides when
	// commands take effect, is compared. Peers of one game, and a replay, receive the recorded number and agree on
	// the checksums themselves.
	void expectSameGame(const std::string &config, const std::string &reference)
	{
		std::ifstream run(root / config / "logs" / "syncverbose.txt", std::ios::binary);
		std::ifstream ref(root / reference / "logs" / "syncverbose.txt", std::ios::binary);
		ASSERT_TRUE(run.is_open() && ref.is_open());
		std::string runLine, refLine;
		for (size_t line = 1;; ++line)
		{
			const bool inRun = static_cast<bool>(std::getline(run, runLine));
			const bool inRef = static_cast<bool>(std::getline(ref, refLine));
			if (!inRun || !inRef)
			{
				EXPECT_EQ(inRun, inRef) << "only one log goes on past line " << line - 1;
				return;
			}
			if (withoutWallClock(runLine) != withoutWallClock(refLine))
			{
				ADD_FAILURE() << "the runs part at line " << line << ":\n" << runLine << "\n" << refLine;
				return;
			}
		}
	}
	static std::string_view withoutWallClock(std::string_view line)
	{
		constexpr std::string_view tick = "--- game time ", gameTimeMessage = "[recvPlayerGameTime] GAME_GAME_TIME ";
		if (line.starts_with(tick))
			return line.substr(0, line.find(", checksum "));
		if (line.starts_with(gameTimeMessage))
			return line.substr(0, line.find(",crc"));
		return line;
	}
	// The checksum of every tick, in order, from the verbose sync log.
	std::vector<std::string> tickChecksums(const std::string &config)
	{
		// Read line by line: the log of a whole game runs to hundreds of megabytes.
		std::vector<std::string> sums;
		std::ifstream in(root / config / "logs" / "syncverbose.txt", std::ios::binary);
		std::string line;
		while (std::getline(in, line))
		{
			if (line.rfind("--- game time ", 0) == 0)
				sums.push_back(line);
		}
		return sums;
	}
	fs::path root;
};

TEST_F(SkirmishRun, BadLaunchesEndWithTheirMessageAndExitCodeOne)
{
	// Fixtures live in an extra data folder of this test; the bundled data stays as shipped.
	const fs::path data = root / "data";
	writeFile(data / "mp/tests/nomap.json", R"({"challenge":{"map":"Nowhere"},"player_1":{"ai":"vexbot.js"}})");
	writeFile(data / "mp/tests/noai.json",
	          R"({"challenge":{"map":"Duel","scavengers":0},"player_1":{"ai":"nobody.js","position":1}})");
	writeFile(data / "mp/multiplay/skirmish/broken.json", R"({"AI":{"name":"Broken","js":"broken.js"}})");
	writeFile(data / "mp/multiplay/skirmish/broken.js", "function eventStartLevel( {\n");
	writeFile(data / "mp/tests/badai.json",
	          R"({"challenge":{"map":"Duel","scavengers":0},"player_1":{"ai":"broken.js","position":1}})");
	writeFile(data / "mp/multiplay/skirmish/thrower.json", R"({"AI":{"name":"Thrower","js":"thrower.js"}})");
	writeFile(data / "mp/multiplay/skirmish/thrower.js", "function eventStartLevel() { throw new Error('boom'); }\n");
	writeFile(data / "mp/tests/throws.json",
	          R"({"challenge":{"map":"Duel","scavengers":0},"player_1":{"ai":"thrower.js","position":1}})");
	writeFile(data / "mp/tests/badextra.json", R"({"challenge":{"map":"Duel","scavengers":0},
		"player_1":{"ai":"vexbot.js","position":1},"scripts":{"extra":"nothere.js"}})");
	writeFile(data / "mp/tests/far.json", R"({"challenge":{"map":"Duel","scavengers":0},
		"player_0":{"position":0},"player_1":{"ai":"vexbot.js","position":5}})");
	writeFile(data / "mp/tests/empty.json", "");
	const struct
	{
		const char *settings;
		const char *message;
	} cases[] = {
	    {"nomap.json", "Map Nowhere not found!"},
	    {"missing.json", "Missing specified file: tests/missing.json"},
	    {"noai.json", "Failed to load AI!: unknown computer player for player 1"},
	    {"badai.json", "Failed to load AI!: multiplay/skirmish/broken.js"},
	    {"throws.json", "A script failed while this game started; ending this automatic game"},
	    {"badextra.json", "A script of this automatic game failed to load; ending this automatic game"},
	    {"far.json", "Start position 5 of player 1 is beyond the 2 players of map Duel"},
	    {"empty.json", "The settings file tests/empty.json cannot be read"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.settings);
		const ProgramResult r =
		    run(c.settings, {"--datadir=" + data.string(), "--autogame", std::string("--skirmish=") + c.settings});
		EXPECT_EQ(r.exitCode, 1) << r.output;
		EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
	}
}

// An automatic game whose rules or extra script does not load ends at once with 1. Without the rules nothing would
// ever end it (they call the game over and keep the time limit); without the extra script of a test launch it would
// play on and report "Autogame completed successfully!" with 0. Each run is held to a minute of wall clock.
TEST_F(SkirmishRun, AnAutomaticGameWhoseRulesOrExtraScriptDoesNotLoadEndsWithOne)
{
	const fs::path data = root / "data";
	writeFile(data / "mp/tests/broken.js", "function eventStartLevel( {\n");
	const char *const game = R"("challenge":{"map":"Duel","scavengers":0},"player_1":{"ai":"vexbot.js","position":1})";
	const struct
	{
		const char *settings;
		const char *scripts;
	} cases[] = {
	    {"brokenrules.json", R"({"rules":"broken.js"})"},
	    {"missingrules.json", R"({"rules":"nothere.js"})"},
	    {"brokenextra.json", R"({"extra":"broken.js"})"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.settings);
		writeFile(data / "mp/tests" / c.settings, std::string("{") + game + R"(,"scripts":)" + c.scripts + "}");
		const ProgramResult r = run(c.settings,
		                            {"--datadir=" + data.string(), "--autogame", std::string("--skirmish=") + c.settings},
		                            "timeout -s KILL 60");
		EXPECT_EQ(r.exitCode, 1) << r.output;
		EXPECT_NE(r.output.find("A script of this automatic game failed to load; ending this automatic game"),
		          std::string::npos)
		    << r.output;
	}
}

// A map that gives the players neither a headquarters nor a truck loads, but nobody can start: the rules name
// every such slot and end the game at their first check, with no winner, instead of running to the time limit.
TEST_F(SkirmishRun, AMapWithoutStartPositionsEndsAtOnceWithNoWinner)
{
	const fs::path data = root / "data";
	const fs::path duel = fs::path(VX_TEST_DATA_DIR) / "mp/multiplay/maps/Duel";
	const fs::path barren = data / "mp/multiplay/maps/Barren";
	fs::create_directories(barren);
	for (const char *file : {"game.map", "ttypes.ttp", "gam.json", "feature.json"})
		fs::copy_file(duel / file, barren / file);
	writeFile(barren / "struct.json", R"({"version":2,"structures":[]})");
	writeFile(barren / "droid.json", R"({"version":2,"droids":[]})");
	// This level list takes the place of the bundled one, which knows no such map.
	writeFile(data / "base/addon.lev",
	          "level Barren\nplayers 2\ntype 14\ndataset MULTI_CAM_1\ngame \"multiplay/maps/Barren.gam\"\n");
	writeFile(data / "mp/tests/barren.json", R"({"challenge":{"map":"Barren","maxPlayers":2,"scavengers":0},
		"player_0":{"team":0,"position":0,"name":"Local Bot"},"player_1":{"team":1,"position":1,"ai":"vexbot.js"}})");
	const ProgramResult r =
	    run("barren", {"--datadir=" + data.string(), "--autogame", "--skirmish=barren.json", "--gamelog-output=log"});
	EXPECT_EQ(r.exitCode, 0) << r.output;
	for (const char *line : {"The map has no start position for player 0", "The map has no start position for player 1",
	                         "Game over (last team standing): no winner", "Game State [gameTime: 3"})
		EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
	std::string report;
	for (const auto &entry : fs::directory_iterator(root / "barren" / "logs"))
		if (entry.path().filename().string().rfind("gamelog_", 0) == 0)
			report = readFile(entry.path());
	EXPECT_NE(report.find("__REPORTextended__"), std::string::npos);
	EXPECT_TRUE(fs::exists(root / "barren" / "knownplayers.db")) << "the lobby opens the known players";
	EXPECT_EQ(report.find("\"usertype\":\"winner\""), std::string::npos);
	// The computer player that plays the local slot keeps the name the settings file gives it.
	EXPECT_NE(report.find("\"name\":\"Local Bot\""), std::string::npos) << report;
}

// A closed slot takes no part: its base and units on the map are gone before the game starts, so the end report
// shows nothing of it to lose.
TEST_F(SkirmishRun, AClosedSlotHasNoBaseInTheGame)
{
	const fs::path data = root / "data";
	writeFile(data / "mp/tests/alone.json", R"({"challenge":{"map":"Duel","scavengers":0},
		"player_0":{"team":0,"position":0},"player_1":{"closed":true}})");
	const ProgramResult r =
	    run("alone", {"--datadir=" + data.string(), "--autogame", "--skirmish=alone.json", "--gamelog-output=log"});
	EXPECT_EQ(r.exitCode, 0) << r.output;
	std::string report;
	for (const auto &entry : fs::directory_iterator(root / "alone" / "logs"))
		if (entry.path().filename().string().rfind("gamelog_", 0) == 0)
			report = readFile(entry.path());
	const size_t index = report.find("\"index\":1,");
	ASSERT_NE(index, std::string::npos) << report;
	const size_t begin = report.rfind('{', index), end = report.find('}', index);
	const std::string closed = report.substr(begin, end - begin);
	for (const char *none : {"\"droids\":0,", "\"structs\":0,", "\"droidsLost\":0,", "\"structuresLost\":0,"})
		EXPECT_NE(closed.find(none), std::string::npos) << none << "\n" << closed;
}

// Scavengers switched off take the map's scavenger camps and units away before the game starts; switched on,
// they stay. An extra script counts what the scavenger slot owns once every script has set up the game.
TEST_F(SkirmishRun, TheMapsScavengersTakePartOnlyWhenSwitchedOn)
{
	const fs::path data = root / "data";
	writeFile(data / "mp/tests/scavcount.js",
	          "function eventStartLevel() { debug('scavenger slot holds ' + (enumStruct(7).length + "
	          "enumDroid(7).length)); }\n");
	for (const int scavengers : {0, 1})
	{
		SCOPED_TRACE(scavengers);
		const std::string name = "scav" + std::to_string(scavengers);
		writeFile(data / "mp/tests" / (name + ".json"),
		          R"({"challenge":{"map":"Duel","scavengers":)" + std::to_string(scavengers) +
		              R"(},"player_1":{"ai":"vexbot.js","position":1},"scripts":{"extra":"scavcount.js"}})");
		const ProgramResult r = run(name, {"--datadir=" + data.string(), "--autogame", "--skirmish=" + name + ".json",
		                                   "--gametimelimit=1"});
		EXPECT_EQ(r.exitCode, 0) << r.output;
		// The bundled duel's map gives the scavengers eight buildings and four buggies.
		const std::string line = scavengers ? "scavenger slot holds 12" : "scavenger slot holds 0";
		EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
	}
}

// A player in his first game (the scripted newcomer: one factory, a handful of the starting tank, research of the
// first tier only, an attack at minute 15 that each new handful follows) overruns VexBot's Easy before a half-hour
// game ends, and against Medium neither side is overrun: that game is decided on points at the limit, won by either
// side depending on the seed. tools/newcomer-match.py plays the same games on ten seeds each; here one seed each
// keeps the guard short.
TEST_F(SkirmishRun, ANewcomerOverrunsEasyBeforeTheLimitAndHoldsMediumToIt)
{
	const fs::path data = root / "data";
	for (const char *level : {"Easy", "Medium"})
	{
		SCOPED_TRACE(level);
		const std::string name = std::string("newcomer-") + level;
		writeFile(data / "mp/tests" / (name + ".json"),
		          R"({"locked":{},"challenge":{"map":"Duel","maxPlayers":2,"scavengers":0,"alliances":0,"powerLevel":1,
			"bases":2},"player_0":{"team":0,"position":0,"name":"Newcomer"},
			"player_1":{"team":1,"position":1,"ai":"vexbot.js","difficulty":")" +
		              std::string(level) + R"("},"scripts":{"extra":"newcomer.js"}})");
		const ProgramResult r =
		    run(name, {"--datadir=" + data.string(), "--autogame", "--skirmish=" + name + ".json", "--gametimelimit=30"},
		        "timeout -s KILL 120 faketime -f '@2026-01-01 00:00:01 i0.001'");
		ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
		for (const char *bad : {"Assert in", "Uncaught exception"})
			EXPECT_EQ(r.output.find(bad), std::string::npos) << bad;
		const std::string ending = level == std::string("Easy") ? R"(Game over \(last team standing\): team 0 wins)"
		                                                        : R"(Game over \(time limit\): team [01] wins)";
		EXPECT_TRUE(std::regex_search(r.output, std::regex(ending)))
		    << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
	}
}

// The replay of a whole game, played back headless, runs the same ticks and ends by itself.
TEST_F(SkirmishRun, ARecordedDuelPlaysBackWithTheSameChecksumEveryTick)
{
	const std::string syncLog = "--debug-verbose-sync-logs-until=100000";
	const ProgramResult first = run("first", {"--autogame", "--skirmish=duel.json", syncLog});
	ASSERT_EQ(first.exitCode, 0) << first.output.substr(first.output.size() > 4000 ? first.output.size() - 4000 : 0);
	const std::vector<std::string> sums = tickChecksums("first");
	ASSERT_GT(sums.size(), 500u);

	std::string replay;
	for (const auto &entry : fs::directory_iterator(root / "first" / "replay" / "skirmish"))
		replay = entry.path().filename().string();
	ASSERT_FALSE(replay.empty());
	fs::create_directories(root / "replayed" / "replay" / "skirmish");
	fs::copy_file(root / "first" / "replay" / "skirmish" / replay, root / "replayed" / "replay" / "skirmish" / replay);
	const ProgramResult played = run("replayed", {"--loadreplay=" + replay, syncLog});
	EXPECT_EQ(played.exitCode, 0) << played.output.substr(played.output.size() -
	                                                      std::min<size_t>(4000, played.output.size()));
	expectSameTicks(tickChecksums("replayed"), sums);
}

TEST_F(SkirmishRun, DuelPlaysToItsEndTwiceAlikeAndItsReplayAgrees)
{
	const std::vector<std::string> game = {"--autogame",
	                                       "--skirmish=duel.json",
	                                       "--gametimelimit=30",
	                                       "--gamelog-output=log",
	                                       "--gamelog-outputkey=playerindex",
	                                       "--debug-verbose-sync-logs-until=4000000000"};
	const ProgramResult first = run("first", game, kSameClock);
	ASSERT_EQ(first.exitCode, 0) << first.output.substr(first.output.size() > 4000 ? first.output.size() - 4000 : 0);
	for (const char *bad : {"Assert in", "Syntax / compilation error", "Uncaught exception"})
		EXPECT_EQ(first.output.find(bad), std::string::npos) << bad;

	std::string report;
	for (const auto &entry : fs::directory_iterator(root / "first" / "logs"))
	{
		if (entry.path().filename().string().rfind("gamelog_", 0) == 0)
			report = readFile(entry.path());
	}
	EXPECT_NE(report.find("__REPORTextended__"), std::string::npos);
	EXPECT_TRUE(fs::exists(root / "first" / "knownplayers.db")) << "the lobby opens the known players";
	EXPECT_TRUE(std::regex_search(report, std::regex(R"("usertype":"winner")"))) << report;

	const std::vector<std::string> sums = tickChecksums("first");
	ASSERT_GT(sums.size(), 100u);
	// The tick that ends the game is the last one either run plays, however the frames fell.
	ASSERT_EQ(run("second", game, kSameClock).exitCode, 0);
	expectSameGame("second", "first");

	std::string replay;
	for (const auto &entry : fs::recursive_directory_iterator(root / "first" / "replay"))
	{
		if (entry.path().extension() == ".vxrp")
			replay = entry.path().filename().string();
	}
	ASSERT_FALSE(replay.empty());
	fs::create_directories(root / "replayed" / "replay" / "skirmish");
	fs::copy_file(root / "first" / "replay" / "skirmish" / replay, root / "replayed" / "replay" / "skirmish" / replay);
	const ProgramResult played =
	    run("replayed", {"--loadreplay=" + replay, "--debug-verbose-sync-logs-until=4000000000"}, kSameClock);
	EXPECT_EQ(played.exitCode, 0);
	const std::vector<std::string> replayed = tickChecksums("replayed");
	expectSameTicks(replayed, sums);
}

// A headless duel with sound on and OpenAL Soft's wave writer standing for the sound card (its own configuration
// names the file): with the music off, the game's effects reach the mix, heard in both channels.
TEST_F(SkirmishRun, AHeadlessDuelWithSoundWritesItsEffectsToTheMix)
{
	const fs::path wave = root / "mix.wav";
	writeFile(root / "alsoft.conf",
	          "[general]\nchannels=stereo\nfrequency=22050\nsample-type=int16\nhrtf=false\n[wave]\nfile=" +
	              wave.string() + "\n");
	const std::string env =
	    "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + (root / "alsoft.conf").string() + " " + std::string(kWallLimit);
	// Music off: what reaches the mix are the effects.
	writeFile(root / "sound" / "config", "[General]\nmusic_enabled=false\n");
	const ProgramResult result = runVexmoor({"--configdir=" + (root / "sound").string(), "--headless", "--autogame",
	                                         "--skirmish=duel.json", "--gametimelimit=30"},
	                                        env);
	ASSERT_EQ(result.exitCode, 0) << result.output.substr(result.output.size() > 4000 ? result.output.size() - 4000 : 0);
	const std::string mix = readFile(wave);
	const size_t data = mix.find("data");
	ASSERT_NE(data, std::string::npos) << "no wave written";
	size_t loud[2] = {0, 0};
	for (size_t at = data + 8; at + 4 <= mix.size(); at += 4)
		for (int channel = 0; channel < 2; ++channel)
		{
			const auto sample = int16_t(uint16_t(uint8_t(mix[at + 2 * channel])) |
			                            uint16_t(uint16_t(uint8_t(mix[at + 2 * channel + 1])) << 8));
			loud[channel] += std::abs(int(sample)) > 1000;
		}
	// Two tenths of a second of sound at least, heard in both channels.
	EXPECT_GT(loud[0] + loud[1], 4410u);
	EXPECT_GT(loud[0], 0u);
	EXPECT_GT(loud[1], 0u);
}
} // namespace
