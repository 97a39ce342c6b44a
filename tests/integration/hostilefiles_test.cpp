// A player's own files, broken by hand, by an editor or by a kill, given to the real program: saves, replays and
// settings. Each ends with its message and exit code, none crashes or hangs, and the player's other files are
// untouched. A save loaded and saved again gives the same files.
#include "run_program.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// A namespace of its own: the tests of this folder compile together.
namespace hostilefiles
{
namespace fs = std::filesystem;
using nlohmann::json;

// A run that hangs is killed and fails its case instead of the whole suite.
const char *const kWallLimit = "timeout -s KILL 300";

std::string readFile(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// The end of a program's output, where its last words are.
std::string tail(const std::string &output)
{
	return output.substr(output.size() > 3000 ? output.size() - 3000 : 0);
}

// Every file below the folder with its bytes, but the logs and the settings the program writes at each start.
std::map<std::string, std::string> playerFiles(const fs::path &folder)
{
	std::map<std::string, std::string> files;
	for (const auto &entry : fs::recursive_directory_iterator(folder))
	{
		const std::string name = fs::relative(entry.path(), folder).string();
		if (entry.is_regular_file() && name.rfind("logs/", 0) != 0 && name != "config")
		{
			files[name] = readFile(entry.path());
		}
	}
	return files;
}

class HostileFiles : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		root = fs::temp_directory_path() / ("vx-hostilefiles-" + std::to_string(getpid()));
		fs::remove_all(root);
		fs::create_directories(root);
	}
	static void TearDownTestSuite()
	{
		if (!keep)
		{
			fs::remove_all(root);
		}
	}
	void TearDown() override { keep = keep || HasFailure(); }

	static ProgramResult run(const fs::path &config, std::vector<std::string> args, const char *env = kWallLimit)
	{
		fs::create_directories(config);
		std::vector<std::string> all = {"--configdir=" + config.string(), "--headless", "--nosound"};
		all.insert(all.end(), args.begin(), args.end());
		return runVexmoor(all, env);
	}
	// What no run may print, whatever it was given.
	// Lines that hold `allowed` (a log line's function tag) are the game's own answer to what the input asked for.
	static void expectNoFault(const ProgramResult &r, const std::string &allowed = {})
	{
		std::string output;
		std::istringstream lines(r.output);
		for (std::string line; std::getline(lines, line);)
		{
			if (allowed.empty() || line.find(allowed) == std::string::npos)
				output += line + '\n';
		}
		for (const char *fault : {"Assert in", "terminate", "Uncaught exception", "type_error", "length_error",
		                          "bad_alloc", "out_of_range", "index out of range"})
		{
			EXPECT_EQ(output.find(fault), std::string::npos) << fault << "\n" << tail(r.output);
		}
		EXPECT_NE(r.exitCode, -1) << "ended by a signal\n" << tail(r.output);
	}
	// A save of the duel at the start of its level, made once.
	static const fs::path &goodSave()
	{
		static fs::path folder;
		if (folder.empty())
		{
			const fs::path maker = root / "maker";
			const ProgramResult r =
			    run(maker, {"--autogame", "--skirmish=duel.json", "--saveandquit=savegames/skirmish/good.gam"});
			EXPECT_EQ(r.exitCode, 0) << tail(r.output);
			folder = maker / "savegames/skirmish";
		}
		return folder;
	}
	// A whole short duel played by a player whose name in the settings is not UTF-8 (an editor's Latin-1): the game
	// ends and its replay, with its end record, plays back. The replay's bytes, once.
	static std::string recordedReplay()
	{
		static std::string bytes;
		if (bytes.empty())
		{
			const fs::path recorder = root / "recorder";
			writeFile(recorder / "config", "[General]\nplayerName=Jos\xe9\n");
			const ProgramResult r = run(recorder, {"--autogame", "--skirmish=duel.json", "--gametimelimit=1"});
			EXPECT_EQ(r.exitCode, 0) << tail(r.output);
			expectNoFault(r);
			// Repaired to UTF-8, then made safe as a profile file name when the game is hosted.
			EXPECT_NE(readFile(recorder / "config").find("playerName=Jos_\n"), std::string::npos);
			fs::path file;
			for (const auto &entry : fs::directory_iterator(recorder / "replay/skirmish"))
			{
				file = entry.path();
			}
			bytes = readFile(file);
			const fs::path viewer = root / "viewer";
			fs::create_directories(viewer / "replay/skirmish");
			fs::copy_file(file, viewer / "replay/skirmish" / file.filename());
			const ProgramResult played = run(viewer, {"--loadreplay=" + file.filename().string()});
			EXPECT_EQ(played.exitCode, 0) << tail(played.output);
			EXPECT_NE(played.output.find("Game over"), std::string::npos) << tail(played.output);
			expectNoFault(played);
		}
		return bytes;
	}
	static fs::path root;
	static bool keep;
};
fs::path HostileFiles::root;
bool HostileFiles::keep = false;

// A replay file's parts: its magic, header and embedded map, its records (each a queue, a type, a length and the
// message), its end record and its closing information. Empty on a file of another form.
struct ReplayParts
{
	std::string head;
	std::vector<std::string> records;
	std::string end;
};

ReplayParts replayParts(const std::string &file)
{
	auto u32 = [&](size_t at)
	{
		return at + 4 > file.size() ? 0u
		                            : (uint32_t(uint8_t(file[at])) << 24 | uint32_t(uint8_t(file[at + 1])) << 16 |
		                               uint32_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]));
	};
	ReplayParts parts;
	size_t at = 4;
	at += 4 + u32(at);     // the header document
	at += 8 + u32(at + 4); // the map: its format version and size
	parts.head = file.substr(0, at);
	while (at + 4 <= file.size())
	{
		const size_t length = size_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]);
		if (uint8_t(file[at + 1]) == 255)
		{
			parts.end = file.substr(at);
			return parts;
		}
		parts.records.push_back(file.substr(at, 4 + length));
		at += 4 + length;
	}
	return {};
}

// The duel's save with one of its files changed in a document or removed ("-"), beside a good save of the player's.
std::function<void(const fs::path &)> spoilSave(const std::string &file, std::function<std::string(json)> change,
                                                const fs::path *good)
{
	return [=](const fs::path &config)
	{
		const fs::path skirmish = config / "savegames/skirmish";
		fs::create_directories(skirmish);
		fs::copy(*good / "good", skirmish / "good", fs::copy_options::recursive);
		fs::copy(*good / "good", skirmish / "broken", fs::copy_options::recursive);
		if (fs::exists(*good / "good.gam"))
		{
			fs::copy_file(*good / "good.gam", skirmish / "good.gam");
			fs::copy_file(*good / "good.gam", skirmish / "broken.gam");
		}
		const fs::path target = skirmish / "broken" / file;
		if (!change)
		{
			fs::remove(target);
			return;
		}
		writeFile(target, change(json::parse(readFile(target))));
	};
}

std::function<std::string(json)> set(const std::string &key, json value)
{
	return [=](json document)
	{
		document[key] = value;
		return document.dump();
	};
}

// The saved danger maps with one member replaced; null sets every byte of every player's map.
std::function<std::string(json)> setDangerMaps(const std::string &key, json value)
{
	return [=](json document)
	{
		json &maps = document.at("dangerMaps");
		if (value.is_null())
		{
			uint64_t tiles = 0;
			for (size_t i = 1; i < maps.at("pass").size(); i += 2)
			{
				tiles += maps["pass"][i].get<uint64_t>();
			}
			for (json &player : maps.at("players"))
			{
				player = json::array({255, tiles});
			}
		}
		else
		{
			maps[key] = value;
		}
		return document.dump();
	};
}

// Every timer of the rules' state with one member replaced.
std::function<std::string(json)> setTimers(const std::string &key, json value)
{
	return [=](json document)
	{
		for (auto &[name, entry] : document.items())
		{
			if (name.rfind("triggers_", 0) == 0)
			{
				entry[key] = value;
			}
		}
		return document.dump();
	};
}

// A saved game refused with its message and exit code 1, or loaded and played to its time limit or saved again; the
// player's other files as they were.
TEST_F(HostileFiles, BrokenSavesReplaysAndSettingsEndWithTheirMessage)
{
	const fs::path *good = &goodSave();
	ASSERT_TRUE(fs::exists(*good / "good" / "scriptstate.json"));
	json manyUnits = json::object();
	{
		const json droids = json::parse(readFile(*good / "good" / "droid.json"));
		ASSERT_FALSE(droids.empty());
		for (int i = 0; i < 50000; ++i)
		{
			manyUnits["droid_" + std::to_string(i)] = droids.begin().value();
		}
	}
	// Headless, a load runs as an automatic game.
	const std::vector<std::string> load = {"--autogame", "--loadskirmish=broken"};
	const std::vector<std::string> loadAndSave = {"--autogame", "--loadskirmish=broken",
	                                              "--saveandquit=savegames/skirmish/again.gam"};
	const std::string replay = recordedReplay();
	ASSERT_FALSE(replay.empty());
	const ReplayParts parts = replayParts(replay);
	ASSERT_GT(parts.records.size(), 100u);
	std::string withoutEnd = parts.head, spread = parts.head;
	for (size_t i = 0; i < parts.records.size(); ++i)
	{
		withoutEnd += parts.records[i];
		// From the middle on, each record in the queue of another slot.
		spread += i < parts.records.size() / 2 ? parts.records[i] : char(i % 12) + parts.records[i].substr(1);
	}
	spread += parts.end;
	// Each beside the good save, which must stay as it was.
	auto withGoodSave = [good](const fs::path &config)
	{
		fs::create_directories(config / "savegames/skirmish");
		fs::copy(*good / "good", config / "savegames/skirmish/good", fs::copy_options::recursive);
	};
	auto putReplay = [=](const std::string &bytes)
	{
		return [=](const fs::path &config)
		{
			withGoodSave(config);
			writeFile(config / "replay/skirmish/hostile.vxrp", bytes);
		};
	};
	auto putFile = [=](const std::string &name, const std::string &bytes)
	{
		return [=](const fs::path &config)
		{
			withGoodSave(config);
			writeFile(config / name, bytes);
		};
	};
	auto putConfig = [=](const std::string &bytes) { return putFile("config", bytes); };
	// A named pipe that nobody writes to, in place of a file the game opens: the open or the first read would wait
	// for ever.
	auto putPipe = [=](const std::string &name)
	{
		return [=](const fs::path &config)
		{
			withGoodSave(config);
			fs::create_directories((config / name).parent_path());
			EXPECT_EQ(mkfifo((config / name).c_str(), 0600), 0) << name;
		};
	};
	// A million small units: counted before the file is parsed.
	std::string millionUnits = "{";
	for (int i = 0; i < 1000000; ++i)
	{
		millionUnits += (i ? ",\"d" : "\"d") + std::to_string(i) + "\":{\"position\":[1,2,3]}";
	}
	millionUnits += "}";
	const std::string deepRecord = "{\"structure_0\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
	// Chains nested as deep as a reader takes, beside one stored preference.
	std::string deepNotifications = R"({"notifications": {"kept": {"seen": 2, "skip": true})";
	for (int i = 0; i < 20; ++i)
	{
		deepNotifications += ", \"c" + std::to_string(i) + "\": " + std::string(500, '[') + std::string(500, ']');
	}
	deepNotifications += "}}";
	const std::string playerSettings = "[General]\nplayerName=Keeper\nvoicevol=37\n";
	// A save name given without ".gam" keeps its last characters.
	const std::vector<std::string> startAndSave = {"--autogame", "--skirmish=duel.json",
	                                               "--saveandquit=savegames/skirmish/started"};
	std::vector<std::string> withWarnings = startAndSave;
	withWarnings.push_back("--debug=warning");
	auto savedAsStarted = [](const fs::path &config) {
		EXPECT_TRUE(fs::exists(config / "savegames/skirmish/started/main.json"))
		    << "the save is not where it was named";
	};
	const std::string refused = "Corrupted / unsupported savegame file savegames/skirmish/broken.gam";
	auto failed = [](const char *file) { return std::string("Failed with: savegames/skirmish/broken/") + file; };
	auto failedToLoad = [](const char *file)
	{ return std::string("failed to load savegames/skirmish/broken/") + file; };
	const struct Case
	{
		std::string name;
		std::function<void(const fs::path &)> make;
		std::vector<std::string> args;
		int exitCode;
		std::vector<std::string> messages;
		std::function<void(const fs::path &)> check = nullptr; // of the folder afterwards
		std::string allowed = {};                              // see expectNoFault
		std::vector<std::string> oneOf = {};                   // at least one of these is said
		std::vector<std::string> unsaid = {};                  // none of these is said
		std::string rewritten = {};                            // a player file the run may rewrite (see check)
		bool unprivileged = false; // run as a user that the files' permissions hold, also when the suite runs as root
	} cases[] = {
	    // Without its main file, or with players the game has no slots for, the save would load with the
	    // factions and statistics of the game before it.
	    {"no main", spoilSave("main.json", nullptr, good), load, 1, {failed("main.json"), refused}},
	    // Files the load goes on without: the save loads (and is saved again and left at once).
	    {"no research", spoilSave("resstate.json", nullptr, good), loadAndSave, 0, {}, nullptr, {}, {}, {refused}},
	    {"no messages", spoilSave("messtate.json", nullptr, good), loadAndSave, 0, {}, nullptr, {}, {}, {refused}},
	    {"no components", spoilSave("complist.json", nullptr, good), loadAndSave, 0, {}, nullptr, {}, {}, {refused}},
	    {"no limits", spoilSave("limits.json", nullptr, good), loadAndSave, 0, {}, nullptr, {}, {}, {refused}},
	    {"no players", spoilSave("main.json", set("players", json::array()), good), load, 1, {failed("main.json")}},
	    // A player count the game has no tables for is left out, and the game data's is taken; the main file's
	    // selected player is not read.
	    {"1000 players", spoilSave("main.json", set("maxPlayers", 1000), good), loadAndSave, 0,
	     {"Invalid maxPlayers value: 1000"}, nullptr, {}, {}, {refused}},
	    {"player -1", spoilSave("main.json", set("selectedPlayer", -1), good), loadAndSave, 0, {}, nullptr, {}, {},
	     {refused}},
	    {"later version", spoilSave("main.json", set("version", 99999), good), load, 1, {failed("main.json")}},
	    // Records of a type their readers do not read are read as far as they can be, or left out, and the save
	    // loads.
	    {"features of a wrong type",
	     spoilSave(
	         "feature.json", [](json) { return std::string(R"({"feature_0000000000": "OilResource"})"); }, good),
	     loadAndSave,
	     0,
	     {},
	     nullptr,
	     "[restoreProximity:", // the oil's messages name features no longer there
	     {},
	     {refused}},
	    {"limits of a wrong type",
	     spoilSave(
	         "limits.json", [](json limits) { return (limits["player_0"]["@Droid"] = "many", limits.dump()); }, good),
	     loadAndSave,
	     0,
	     {},
	     nullptr,
	     {},
	     {},
	     {refused}},
	    {"structures of a wrong type",
	     spoilSave(
	         "struct.json", [](json s) { return (s.begin().value()["position"] = "here", s.dump()); }, good),
	     loadAndSave,
	     0,
	     {},
	     nullptr,
	     {},
	     {},
	     {refused}},
	    {"a structure not a record",
	     spoilSave(
	         "struct.json", [](json s) { return (s["structure_x"] = "A0LightFactory", s.dump()); }, good),
	     loadAndSave,
	     0,
	     {},
	     nullptr,
	     {},
	     {},
	     {refused}},
	    {"structures nested deep",
	     spoilSave(
	         "struct.json", [&](json) { return deepRecord; }, good),
	     load,
	     1,
	     {failed("struct.json"), refused},
	     nullptr,
	     "[parseJsonFile:"},
	    {"units of a wrong type",
	     spoilSave(
	         "droid.json", [](json d) { return (d.begin().value()["template"] = 7, d.dump()); }, good),
	     loadAndSave,
	     0,
	     {"Unable to find template for 7"},
	     nullptr,
	     "[loadSaveDroidPointers:", // a reference to the unit left out
	     {},
	     {refused}},
	    {"a million units",
	     spoilSave(
	         "droid.json", [&](json) { return millionUnits; }, good),
	     load,
	     1,
	     {failedToLoad("droid.json"), refused}},
	    // A named pipe would hold the load for ever.
	    {"main a named pipe",
	     [=](const fs::path &config)
	     {
		     spoilSave("main.json", nullptr, good)(config);
		     EXPECT_EQ(mkfifo((config / "savegames/skirmish/broken/main.json").c_str(), 0600), 0);
	     },
	     load,
	     1,
	     {"savegames/skirmish/broken/main.json is not a regular file", refused}},
	    // A loaded game keeps the time limit its save stored, over the none the launch gives (a game without one
	    // would run for ever). The save is taken a minute before the limit, so that no side can win before it
	    // whatever the bots do.
	    {"the save's time limit",
	     [=](const fs::path &config)
	     {
		     spoilSave("main.json", set("gameTimeLimitMinutes", 30), good)(config);
		     const fs::path gam = config / "savegames/skirmish/broken/gam.json";
		     writeFile(gam, set("gameTime", 29 * 60000 + 2)(json::parse(readFile(gam))));
	     },
	     {"--autogame", "--loadskirmish=broken", "--gametimelimit=0"},
	     0,
	     {"Game over (time limit)"}},
	    // A save made during the game loads without the rules' state (its rules then set up no end of the game,
	    // so this one is saved again and left at once).
	    {"no rules' state",
	     spoilSave("scriptstate.json", nullptr, good),
	     {"--autogame", "--loadskirmish=broken", "--saveandquit=savegames/skirmish/again.gam"},
	     0,
	     {}},
	    // Timers of the rules' state read leniently: an id that is no number takes a fresh one.
	    {"timer null",
	     spoilSave("scriptstate.json", setTimers("timerID", nullptr), good),
	     loadAndSave,
	     0,
	     {},
	     nullptr,
	     {},
	     {},
	     {refused}},
	    {"timer text",
	     spoilSave("scriptstate.json", setTimers("timerID", "7"), good),
	     loadAndSave,
	     0,
	     {},
	     nullptr,
	     {},
	     {},
	     {refused}},
	    {"timer ms text",
	     spoilSave("scriptstate.json", setTimers("ms", "900"), good),
	     loadAndSave,
	     0,
	     {},
	     nullptr,
	     {},
	     {},
	     {refused}},
	    {"50,000 units",
	     spoilSave(
	         "droid.json", [&](json) { return manyUnits.dump(); }, good),
	     load,
	     1,
	     {failedToLoad("droid.json")}},
	    {"players far off",
	     spoilSave("gam.json", set("multiMaxPlayers", 1000), good),
	     load,
	     1,
	     {"multiMaxPlayers 1000 is not a number of players"}},
	    // A scroll area far outside the map is taken as the whole map, and the game plays to its end.
	    {"scroll far off",
	     spoilSave("gam.json", set("ScrollMinX", INT_MIN), good),
	     {"--autogame", "--loadskirmish=broken", "--gamelog-output=log"},
	     0,
	     {"scrollMinX was >= scrollMaxX", "Game over"},
	     [](const fs::path &config)
	     {
		     // The loaded game's end-of-game report.
		     std::string report;
		     for (const auto &entry : fs::directory_iterator(config / "logs"))
		     {
			     if (entry.path().filename().string().rfind("gamelog_", 0) == 0)
			     {
				     report = readFile(entry.path());
			     }
		     }
		     EXPECT_NE(report.find("__REPORTextended__"), std::string::npos);
	     }},
	    // The computer players' danger maps that do not fit the map, or carry bits of other uses: the load says so,
	    // keeps the maps its start computed, and the game plays on.
	    {"danger maps cut short",
	     spoilSave("main.json", setDangerMaps("pass", json::array({0, 5})), good),
	     {"--autogame", "--loadskirmish=broken", "--gametimelimit=1"},
	     0,
	     {"invalid danger maps"}},
	    {"danger maps' other bits",
	     spoilSave("main.json", setDangerMaps("players", nullptr), good),
	     {"--autogame", "--loadskirmish=broken", "--gametimelimit=1"},
	     0,
	     {"invalid danger maps"}},
	    // Replays: refused with their message, or played back to where their records end.
	    {"replay not one",
	     putReplay("not a replay at all"),
	     {"--loadreplay=hostile.vxrp"},
	     1,
	     {"is not a replay file (wrong magic)", "Trying to load Game"}},
	    {"replay cut short",
	     putReplay(replay.substr(0, replay.size() / 2)),
	     {"--loadreplay=hostile.vxrp"},
	     1,
	     {"is cut short", "Trying to load Game"}},
	    {"replay without end",
	     putReplay(withoutEnd),
	     {"--loadreplay=hostile.vxrp"},
	     1,
	     {"is cut short", "Trying to load Game"}},
	    // Its records spread over every queue: a tick waits on a player whose records have all been read.
	    // Its orders then reach a player at other ticks than recorded, when one may build what it has not researched
	    // yet: that order is refused with its assertion, as every such build order is, and the playback goes on.
	    // The recording differs from run to run (its game ran beside the rest of the suite), and some recordings'
	    // misplaced orders end the game, a player defeated, before the playback reaches a tick that waits: both are
	    // an end.
	    {"replay queues 0 to 11",
	     putReplay(spread),
	     {"--loadreplay=hostile.vxrp"},
	     0,
	     {},
	     nullptr,
	     "[droidStartBuild:",
	     {"Replay playback ended at game time", "Game over ("}},
	    // Settings: what cannot be read is kept aside and the defaults are taken; the game starts and saves.
	    {"settings not text",
	     putConfig(std::string("\xff\xfe\0[General\n\x01=\x02\n", 14)),
	     startAndSave,
	     0,
	     {"Kept the unreadable configuration file"},
	     savedAsStarted},
	    {"key map not JSON", putFile("keymap.json", "{\"mappings\": [1, 2"), startAndSave, 0, {}, savedAsStarted},
	    {"settings a named pipe", putPipe("config"), startAndSave, 0, {"config is not a regular file"}, savedAsStarted},
	    {"map package a named pipe",
	     putPipe("maps/hostile.vx"),
	     startAndSave,
	     0,
	     {"maps/hostile.vx is not a regular file"},
	     savedAsStarted},
	    {"mod a named pipe",
	     putPipe("mods/4.7.0/autoload/hostile.vx"),
	     startAndSave,
	     0,
	     {"autoload/hostile.vx is not a regular file"},
	     savedAsStarted},
	    {"replay a named pipe",
	     putPipe("replay/skirmish/hostile.vxrp"),
	     {"--loadreplay=hostile.vxrp"},
	     1,
	     {"replay/skirmish/hostile.vxrp is not a regular file", "Trying to load Game"},
	     nullptr,
	     {},
	     {},
	     {"Could not open replay"}},
	    // Research that names no topic is lost to the loaded game: said, and the game plays on.
	    {"research records of a wrong type",
	     spoilSave("resstate.json", set("research_x", "R-Sys-Sensor-Upgrade01"), good),
	     {"--autogame", "--loadskirmish=broken", "--gametimelimit=1"},
	     0,
	     {"research records name no topic and are skipped (the first: \"research_x\")"}},
	    // Written back at every exit: never larger than what was read.
	    {"notifications nested deep",
	     putFile("notifications.json", deepNotifications),
	     startAndSave,
	     0,
	     {},
	     [&](const fs::path &config)
	     {
		     savedAsStarted(config);
		     EXPECT_LE(fs::file_size(config / "notifications.json"), deepNotifications.size());
		     EXPECT_EQ(json::parse(readFile(config / "notifications.json"))["notifications"]["kept"],
		               (json{{"seen", 2}, {"skip", true}}));
	     },
	     {},
	     {},
	     {},
	     "notifications.json"},
	    // Files the game may not read are never written over: it plays on the defaults and keeps no copy.
	    {"settings unreadable",
	     [=](const fs::path &config)
	     {
		     putConfig(playerSettings)(config);
		     fs::permissions(config / "config", fs::perms::none);
	     },
	     withWarnings,
	     0,
	     {"Could not read existing configuration file", "the defaults are used, and it is kept as it is",
	      "The settings are not saved"},
	     [&](const fs::path &config)
	     {
		     savedAsStarted(config);
		     EXPECT_EQ(fs::status(config / "config").permissions(), fs::perms::none);
		     fs::permissions(config / "config", fs::perms::owner_read);
		     EXPECT_EQ(readFile(config / "config"), playerSettings);
		     EXPECT_FALSE(fs::exists(config / "config.bak"));
	     },
	     {},
	     {},
	     {},
	     {},
	     true},
	    {"profile unreadable",
	     [=](const fs::path &config)
	     {
		     putFile("multiplay/players/Player.sta2", "{\"format\": 1, \"identity\": \"mine\"}")(config);
		     fs::permissions(config / "multiplay/players/Player.sta2", fs::perms::none);
	     },
	     withWarnings,
	     0,
	     {"Player profile multiplay/players/Player.sta2 could not be read; it is kept as it is"},
	     [&](const fs::path &config)
	     {
		     savedAsStarted(config);
		     EXPECT_EQ(fs::status(config / "multiplay/players/Player.sta2").permissions(), fs::perms::none);
		     EXPECT_FALSE(fs::exists(config / "multiplay/players/Player.sta2.bak"));
	     },
	     {},
	     {},
	     {},
	     {},
	     true},
	    {"lookup key empty",
	     putConfig("[General]\npublicIPv6LookupService_JSONKey=\"\"\n"),
	     startAndSave,
	     0,
	     {},
	     [&](const fs::path &config)
	     {
		     savedAsStarted(config);
		     // The game cannot use the pair and goes on with its own, which the file is written with.
		     EXPECT_NE(readFile(config / "config").find("publicIPv6LookupService_JSONKey=ip\n"), std::string::npos);
	     }},
	};
	double refusedAtOnce = 0;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		const fs::path config = root / "cases" / c.name;
		c.make(config);
		const auto before = playerFiles(config);
		std::string env = kWallLimit;
		if (c.unprivileged && geteuid() == 0)
		{
			// The superuser reads whatever the permissions say: the run keeps its user but gives up the
			// capabilities that override them (another user could not reach a build under /root).
			env += " setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search";
		}
		const auto begun = std::chrono::steady_clock::now();
		const ProgramResult r = run(config, c.args, env.c_str());
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
		// A load refused at once takes as long as the refusal of a save without its main file.
		if (c.name == "no main")
		{
			refusedAtOnce = seconds;
		}
		if (c.name == "a million units")
		{
			EXPECT_LT(seconds, refusedAtOnce + 1) << "a refused load took " << refusedAtOnce << " s";
		}
		EXPECT_EQ(r.exitCode, c.exitCode) << tail(r.output);
		for (const std::string &message : c.messages)
		{
			EXPECT_NE(r.output.find(message), std::string::npos) << message << "\n" << tail(r.output);
		}
		if (!c.oneOf.empty())
		{
			EXPECT_TRUE(std::any_of(c.oneOf.begin(), c.oneOf.end(),
			                        [&](const std::string &message)
			                        { return r.output.find(message) != std::string::npos; }))
			    << c.oneOf.front() << " or another end\n"
			    << tail(r.output);
		}
		for (const std::string &message : c.unsaid)
		{
			EXPECT_EQ(r.output.find(message), std::string::npos) << message << "\n" << tail(r.output);
		}
		expectNoFault(r, c.allowed);
		if (c.check)
		{
			c.check(config);
		}
		const auto after = playerFiles(config);
		for (const auto &[name, bytes] : before)
		{
			if (name == c.rewritten)
			{
				continue;
			}
			const auto now = after.find(name);
			EXPECT_TRUE(now != after.end() && now->second == bytes) << name << " changed";
		}
	}
}
// The duel saved as its level starts, loaded and saved again at the end of the load: the same files but for the
// times the save records, and a loaded game that logs no fault.
TEST_F(HostileFiles, ASaveLoadedAndSavedAgainGivesTheSameFiles)
{
	const fs::path &good = goodSave();
	const fs::path config = root / "again";
	fs::create_directories(config / "savegames/skirmish");
	fs::copy(good / "good", config / "savegames/skirmish/good", fs::copy_options::recursive);
	const ProgramResult r =
	    run(config, {"--autogame", "--loadskirmish=good", "--saveandquit=savegames/skirmish/again.gam"});
	ASSERT_EQ(r.exitCode, 0) << tail(r.output);
	expectNoFault(r);
	EXPECT_EQ(r.output.find("Script context for player"), std::string::npos) << "a saved script state was dropped\n"
	                                                                         << tail(r.output);
	size_t compared = 0;
	for (const auto &entry : fs::directory_iterator(good / "good"))
	{
		const std::string name = entry.path().filename().string();
		if (name == "save-info.json" || name == "gameinfo.json")
		{
			continue; // the wall-clock time of the save
		}
		EXPECT_TRUE(readFile(config / "savegames/skirmish/again" / name) == readFile(entry.path())) << name;
		++compared;
	}
	EXPECT_GE(compared, 20u);
}
// The duel's save written again over itself while the real program is killed just before one of the renames of
// that save, each rename in turn: the next start finds the save whole (the one before, or the new one, which are
// the same files but for their times), loads it and leaves no work folder behind.
TEST_F(HostileFiles, AKillBeforeAnyRenameOfASaveLeavesAWholeSaveForTheNextStart)
{
	const fs::path &good = goodSave();
	std::map<std::string, std::string> saved;
	for (const auto &entry : fs::directory_iterator(good / "good"))
	{
		const std::string name = entry.path().filename().string();
		if (name != "save-info.json" && name != "gameinfo.json") // the wall-clock time of the save
		{
			saved[name] = readFile(entry.path());
		}
	}
	ASSERT_GE(saved.size(), 20u);
	bool finished = false;
	size_t killed = 0;
	for (int rename = 0; rename < 100 && !finished; ++rename)
	{
		SCOPED_TRACE("killed before rename " + std::to_string(rename));
		const fs::path config = root / ("killed" + std::to_string(rename));
		fs::create_directories(config / "savegames/skirmish");
		fs::copy(good / "good", config / "savegames/skirmish/good", fs::copy_options::recursive);
		const std::string killer = "VX_KILL_RENAME_MATCH=savegames/ VX_KILL_AT_RENAME=" + std::to_string(rename) +
		                           " LD_PRELOAD='" + VX_KILLRENAME_LIB + "' " + kWallLimit;
		const ProgramResult r = run(
		    config, {"--autogame", "--loadskirmish=good", "--saveandquit=savegames/skirmish/good.gam"}, killer.c_str());
		finished = r.exitCode == 0;
		if (!finished)
		{
			ASSERT_EQ(r.exitCode, 128 + SIGKILL) << tail(r.output);
			++killed;
		}
		const ProgramResult next =
		    run(config, {"--autogame", "--loadskirmish=good", "--saveandquit=savegames/skirmish/after.gam"});
		ASSERT_EQ(next.exitCode, 0) << tail(next.output);
		expectNoFault(next);
		for (const auto &[name, bytes] : saved)
		{
			EXPECT_TRUE(readFile(config / "savegames/skirmish/good" / name) == bytes) << name;
		}
		for (const auto &entry : fs::directory_iterator(config / "savegames/skirmish"))
		{
			EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path().filename() << " left behind";
		}
		if (!HasFailure())
		{
			fs::remove_all(config);
		}
	}
	EXPECT_TRUE(finished) << "the save made more renames than the test tried";
	EXPECT_GE(killed, 20u) << "a save renames each of its files and then its folder";
	std::cout << "killed before each of " << killed << " renames of the save\n";
}
// The settings and the key map, rewritten at every start and quit, with the real program killed just before each
// of their renames in turn: the next start finds them whole, with the player's own setting.
TEST_F(HostileFiles, AKillBeforeAnyRenameOfTheSettingsLeavesThemWhole)
{
	const fs::path &good = goodSave();
	for (const char *file : {"config", "keymap.json"})
	{
		bool finished = false;
		size_t killed = 0;
		for (int rename = 0; rename < 20 && !finished; ++rename)
		{
			SCOPED_TRACE(std::string(file) + " killed before rename " + std::to_string(rename));
			const fs::path config = root / ("settingskilled" + std::to_string(rename));
			fs::create_directories(config / "savegames/skirmish");
			fs::copy(good / "good", config / "savegames/skirmish/good", fs::copy_options::recursive);
			writeFile(config / "config", "[General]\nplayerName=Kept\n");
			const std::vector<std::string> args = {"--autogame", "--loadskirmish=good",
			                                       "--saveandquit=savegames/skirmish/again.gam"};
			const std::string killer = std::string("VX_KILL_RENAME_MATCH=/") + file +
			                           " VX_KILL_AT_RENAME=" + std::to_string(rename) + " LD_PRELOAD='" +
			                           VX_KILLRENAME_LIB + "' " + kWallLimit;
			const ProgramResult r = run(config, args, killer.c_str());
			finished = r.exitCode == 0;
			if (!finished)
			{
				ASSERT_EQ(r.exitCode, 128 + SIGKILL) << tail(r.output);
				++killed;
			}
			const ProgramResult next = run(config, args);
			ASSERT_EQ(next.exitCode, 0) << tail(next.output);
			expectNoFault(next);
			EXPECT_NE(readFile(config / "config").find("playerName=Kept\n"), std::string::npos)
			    << readFile(config / "config");
			EXPECT_FALSE(json::parse(readFile(config / "keymap.json"), nullptr, false).is_discarded());
			if (!HasFailure())
			{
				fs::remove_all(config);
			}
		}
		EXPECT_TRUE(finished) << file << " was renamed more often than the test tried";
		EXPECT_GE(killed, 1u) << file << " was never rewritten";
		std::cout << "killed before each of " << killed << " renames of " << file << "\n";
	}
}
// The verbose sync log of a run, one text per tick. Left out are the checksums: the first tick after a load also
// logs what the load did, so its checksum differs, the next game-time message carries that checksum and every
// later tick's own checksum covers that message.
std::vector<std::string> tickLogs(const fs::path &config)
{
	std::vector<std::string> ticks;
	std::ifstream in(config / "logs/syncverbose.txt", std::ios::binary);
	for (std::string line; std::getline(in, line);)
	{
		if (line.rfind("--- game time ", 0) == 0)
		{
			ticks.emplace_back();
			line = line.substr(0, line.find(", checksum "));
		}
		else if (line.rfind("[recvPlayerGameTime] ", 0) == 0)
		{
			line = line.substr(0, line.find(",crc"));
		}
		if (!ticks.empty())
		{
			ticks.back() += line + '\n';
		}
	}
	return ticks;
}
// The bundled duel saved as its level starts, while the computer players' first orders and a factory's order are
// on their way, and loaded: from the second tick on (the first also logs the load's own work) it plays tick by
// tick as the same duel that never stopped. The three runs share one clock that starts at a fixed moment, so that
// they draw the same game seed.
TEST_F(HostileFiles, ALoadedDuelPlaysOnTickByTickAsTheOneThatNeverStopped)
{
	const char *const sameClock = "timeout -s KILL 300 faketime -f '@2026-01-01 00:00:00 i0.001'";
	const std::string until = "--debug-verbose-sync-logs-until=30000";
	const fs::path never = root / "playon-never", saver = root / "playon-saver", loader = root / "playon-loader";
	const ProgramResult gone =
	    run(never, {"--autogame", "--skirmish=duel.json", "--gametimelimit=1", until}, sameClock);
	ASSERT_EQ(gone.exitCode, 0) << tail(gone.output);
	const ProgramResult saved =
	    run(saver, {"--autogame", "--skirmish=duel.json", "--saveandquit=savegames/skirmish/playon.gam"}, sameClock);
	ASSERT_EQ(saved.exitCode, 0) << tail(saved.output);
	const json main = json::parse(readFile(saver / "savegames/skirmish/playon/main.json"));
	ASSERT_TRUE(main.contains("messagesInFlight"));
	const json &inFlight = main["messagesInFlight"];
	EXPECT_FALSE(inFlight["droidInfo"].empty()) << "no unit order on its way at the save";
	EXPECT_FALSE(inFlight["gameQueues"].empty()) << "no message in the game queues at the save";
	fs::create_directories(loader / "savegames/skirmish");
	fs::copy(saver / "savegames/skirmish/playon", loader / "savegames/skirmish/playon", fs::copy_options::recursive);
	const ProgramResult loaded =
	    run(loader, {"--autogame", "--loadskirmish=playon", "--gametimelimit=1", until}, sameClock);
	ASSERT_EQ(loaded.exitCode, 0) << tail(loaded.output);
	for (const ProgramResult *r : {&gone, &saved, &loaded})
	{
		expectNoFault(*r);
		EXPECT_EQ(r->output.find("error   |"), std::string::npos) << tail(r->output);
	}
	const std::vector<std::string> reference = tickLogs(never), played = tickLogs(loader);
	ASSERT_GE(reference.size(), 250u);
	ASSERT_EQ(played.size(), reference.size());
	for (size_t i = 1; i < played.size(); ++i)
	{
		if (played[i] != reference[i])
		{
			std::istringstream a(played[i]), b(reference[i]);
			std::string lineA, lineB;
			while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB)
			{
			}
			FAIL() << "tick " << i << " parts:\nloaded:      " << lineA << "\nnever saved: " << lineB;
		}
	}
}
// A loaded automatic game whose save kept no script of the local player gives it the computer player of a new
// automatic game, announced on the console and told of the game's start; saved and loaded again, that computer
// player gets its own saved state back (none of it refused) and the game saves again into the same script state.
TEST_F(HostileFiles, TheLocalComputerPlayerOfALoadedAutomaticGameStartsAsInANewOneAndComesBackWithItsState)
{
	const fs::path &good = goodSave();
	const fs::path config = root / "localai";
	const fs::path saves = config / "savegames/skirmish";
	fs::create_directories(saves);
	fs::copy(good / "good", saves / "bare", fs::copy_options::recursive);
	const json state = json::parse(readFile(saves / "bare/scriptstate.json"));
	json kept = json::object();
	for (const auto &[key, entry] : state.items())
	{
		if (entry.value("scriptName", "") != "p0bot") // the test launch's own player
			kept[key] = entry;
	}
	ASSERT_LT(kept.size(), state.size());
	writeFile(saves / "bare/scriptstate.json", kept.dump(4));
	const std::string announced = "Loaded the multiplay/skirmish/radarudo.js AI script for current player!";
	const std::vector<std::string> bare = {"--autogame", "--loadskirmish=bare",
	                                       "--saveandquit=savegames/skirmish/again.gam", "--debug=console"};
	const ProgramResult fresh = run(config, bare);
	ASSERT_EQ(fresh.exitCode, 0) << tail(fresh.output);
	expectNoFault(fresh);
	EXPECT_NE(fresh.output.find(announced), std::string::npos) << tail(fresh.output);
	const std::string again = readFile(saves / "again/scriptstate.json");
	size_t timers = 0;
	const json againState = json::parse(again);
	for (const auto &[key, entry] : againState.items())
	{
		timers += key.rfind("triggers_", 0) == 0 && entry.value("me", -1) == 0 &&
		          entry.value("scriptName", "") == "radarudo";
	}
	EXPECT_GT(timers, 0u) << "its start events set its timers\n" << again;

	const std::vector<std::string> saved = {"--autogame", "--loadskirmish=again",
	                                        "--saveandquit=savegames/skirmish/third.gam", "--debug=console"};
	const ProgramResult back = run(config, saved);
	ASSERT_EQ(back.exitCode, 0) << tail(back.output);
	expectNoFault(back);
	EXPECT_EQ(back.output.find("Script context for player"), std::string::npos) << tail(back.output);
	EXPECT_NE(back.output.find(announced), std::string::npos) << tail(back.output);
	EXPECT_EQ(readFile(saves / "third/scriptstate.json"), again) << "its saved state came back";
}
// The map generator asked for help gives it, and writes no maps into a folder named after the option.
TEST_F(HostileFiles, TheMapGeneratorTakesHelpForHelp)
{
	const fs::path folder = root / "mapgen";
	fs::create_directories(folder);
	const std::string generator = (fs::path(VX_VEXMOOR_BIN).parent_path() / "vxmapgen").string();
	for (const char *option : {"--help", "-h", "--anything"})
	{
		SCOPED_TRACE(option);
		const std::string command = "cd '" + folder.string() + "' && '" + generator + "' " + option + " 2>&1";
		FILE *pipe = popen(command.c_str(), "r");
		ASSERT_NE(pipe, nullptr);
		std::string output;
		char buffer[512];
		for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
		{
			output.append(buffer, n);
		}
		const int status = pclose(pipe);
		EXPECT_EQ(WEXITSTATUS(status), std::string(option) == "--anything" ? 2 : 0) << output;
		EXPECT_NE(output.find("usage:"), std::string::npos) << output;
		EXPECT_TRUE(fs::is_empty(folder)) << "maps written for an option";
	}
}
} // namespace hostilefiles
