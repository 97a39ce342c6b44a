// Writing a save folder: the files written, refused names, the index file, the replace-on-success write, and the
// game data document read back.
#include "levelstart_fixture.h"

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/main/clparse.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/objmem.h"
#include "src/save/gamedata.h"
#include "src/save/jsonsave.h"
#include "src/save/mainfile.h"
#include "src/save/mapfiles.h"
#include "src/save/playerslots.h"
#include "src/save/saveload.h"
#include "src/save/savegame.h"
#include "src/services/activity.h"
#include "src/titleui/frontend.h"
#include "script/scriptevents.h"
#include "script/scriptmanager.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>

using namespace datatest;
using nlohmann::json;
namespace fs = std::filesystem;

namespace
{
// A save of a started level with one truck.
class SaveGameTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		levelmap::LevelMap level;
		level.droids = {place("template", "Truck", 4, 10, 0)};
		ASSERT_TRUE(startLevel(level));
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		snprintf(aLevelName, sizeof(aLevelName), "%s", "Proving");
		game.maxPlayers = 0;
	}
	void TearDown() override
	{
		aLevelName[0] = '\0';
		LevelStartTest::TearDown();
	}
	json readJson(const fs::path &path) const { return json::parse(read(path)); }
};

TEST_F(SaveGameTest, WritesTheFolderBesideTheSaveNameAndRestartsGameTime)
{
	const bool stoppedBefore = isGameTimeStopped();
	struct Case
	{
		GAME_TYPE type;
		bool scriptState;
	};
	for (const Case &c : {Case{GTYPE_SAVE_START, false}, Case{GTYPE_SAVE_MIDMISSION, true}})
	{
		SCOPED_TRACE(int(c.type));
		fs::remove_all(writeDir / "savegames");
		ASSERT_TRUE(saveGame("savegames/skirmish/QuickSave.gam", c.type));
		EXPECT_EQ(isGameTimeStopped(), stoppedBefore);
		const fs::path folder = writeDir / "savegames/skirmish/QuickSave";
		EXPECT_FALSE(fs::exists(writeDir / "savegames/skirmish/QuickSave.gam"));
		for (const char *file :
		     {"gam.json", "save-info.json", "main.json", "game.map", "droid.json", "feature.json", "ttypes.ttp",
		      "visstate.bjo", "mdroid.json", "limbo.json", "struct.json", "limits.json", "resstate.json"})
		{
			EXPECT_TRUE(fs::exists(folder / file)) << file;
		}
		EXPECT_EQ(fs::exists(folder / "scriptstate.json"), c.scriptState);
		for (const auto &entry : fs::directory_iterator(folder))
		{
			EXPECT_NE(entry.path().extension(), ".part") << "temporary file left behind";
		}
		const json gam = readJson("savegames/skirmish/QuickSave/gam.json");
		EXPECT_EQ(gam.at("version"), 39);
		EXPECT_EQ(gam.at("GameType"), int(c.type));
		EXPECT_EQ(gam.at("levelName"), "Proving");
		EXPECT_TRUE(gam.contains("modList"));
		const json droids = readJson("savegames/skirmish/QuickSave/droid.json");
		ASSERT_EQ(droids.size(), 1u);
		const json &truck = droids.at("droid_0000000000");
		EXPECT_EQ(truck.at("position"), json::array({4 * 128 + 64, 10 * 128 + 64, truck.at("position")[2]}));
		EXPECT_EQ(truck.at("parts").at("construct"), (*apsDroidLists[0].begin())->getConstructStats()->id);
		EXPECT_EQ(truck.at("onMission"), false);
		EXPECT_EQ(readJson("savegames/skirmish/QuickSave/mdroid.json"), json::object());
		const json main = readJson("savegames/skirmish/QuickSave/main.json");
		EXPECT_EQ(main.at("saveType"), int(c.type));
		EXPECT_EQ(main.at("players").size(), 11u);
	}
	// A name without a folder saves at the root of the write directory.
	ASSERT_TRUE(saveGame("Loose.gam", GTYPE_SAVE_START));
	EXPECT_TRUE(fs::exists(writeDir / "Loose/gam.json"));
}

TEST_F(SaveGameTest, RefusesBadNamesWithoutWritingOrStoppingTime)
{
	const bool stoppedBefore = isGameTimeStopped();
	const std::string longName = "savegames/" + std::string(2000, 'a') + ".gam";
	const std::string longFolder = "savegames/" + std::string(300, 'b') + ".gam";
	for (const char *name :
	     {static_cast<const char *>(nullptr), "", ".gam", "../Escape.gam", "/abs/Root.gam", "savegames/../../Up.gam",
	      "savegames\\Back.gam", "a/../../b.gam", longName.c_str(), longFolder.c_str()})
	{
		SCOPED_TRACE(name ? std::string(name).substr(0, 40) : "(null)");
		EXPECT_FALSE(saveGame(name, GTYPE_SAVE_START));
		EXPECT_EQ(isGameTimeStopped(), stoppedBefore);
	}
	EXPECT_TRUE(!fs::exists(writeDir / "savegames") || fs::is_empty(writeDir / "savegames"));
	EXPECT_FALSE(fs::exists(root / "Escape"));
	EXPECT_FALSE(fs::exists(root / "b"));
}

TEST_F(SaveGameTest, LevelNameTooLongAbortsBeforeAnyFile)
{
	snprintf(aLevelName, sizeof(aLevelName), "%s", "TwentyCharacterNames");
	LogCapture log;
	EXPECT_FALSE(saveGame("savegames/skirmish/Long.gam", GTYPE_SAVE_START));
	EXPECT_EQ(log.count("Unable to save level name - too long (max 20) - TwentyCharacterNames"), 1u)
	    << "reported once, with its assertion";
	EXPECT_TRUE(log.contains("writeGameFile(\"savegames/skirmish/Long.gam\") failed"));
	EXPECT_FALSE(fs::exists(writeDir / "savegames/skirmish/Long/gam.json"));
	// The main file's writer reports it once too, and holds only the keys before the level's name.
	writeMainFile("Long.json", GTYPE_SAVE_START);
	EXPECT_EQ(log.count("Unable to save level name - too long (max 20) - TwentyCharacterNames"), 2u);
	const json main = readJson("Long.json");
	EXPECT_FALSE(main.contains("levelName"));
	EXPECT_EQ(main.size(), 9u);
}

TEST_F(SaveGameTest, IndexFileKeepsOtherMembersAndDropsTheShortName)
{
	const fs::path info = "savegames/skirmish/Keep/save-info.json";
	struct Case
	{
		const char *old;
		bool keepsExtra;
	};
	for (const Case &c :
	     {Case{R"({"extra": 5, "Keep": 1, "epoch": 1})", true}, Case{"[1, 2]", false}, Case{"{broken", false}})
	{
		SCOPED_TRACE(c.old);
		writeFile(writeDir / info, c.old);
		ASSERT_TRUE(saveGame("savegames/skirmish/Keep.gam", GTYPE_SAVE_START));
		const json index = readJson(info);
		ASSERT_TRUE(index.is_object());
		EXPECT_EQ(index.contains("extra"), c.keepsExtra);
		EXPECT_FALSE(index.contains("Keep"));
		EXPECT_GT(index.at("epoch").get<int64_t>(), 1);
		EXPECT_EQ(index.at("latestTagArray").size(), 3u);
		EXPECT_EQ(index.at("time").get<std::string>().size(), 19u);
	}
}

// Saving over an existing folder replaces only what the sequence writes.
TEST_F(SaveGameTest, SavingOverAFolderKeepsWhatTheSequenceDoesNotWrite)
{
	const fs::path folder = writeDir / "savegames/skirmish/Over";
	writeFile(folder / "notes.txt", "mine");
	writeFile(folder / "gameinfo.json", R"({"mine": 7, "GameProperties": {"cheated": true}})");
	writeFile(folder / "droid.json", "stale");
	ASSERT_TRUE(saveGame("savegames/skirmish/Over.gam", GTYPE_SAVE_START));
	EXPECT_EQ(read("savegames/skirmish/Over/notes.txt"), "mine");
	const json info = readJson("savegames/skirmish/Over/gameinfo.json");
	EXPECT_EQ(info.value("mine", 0), 7);
	EXPECT_TRUE(info.at("GameProperties").contains("game_time"));
	EXPECT_TRUE(readJson("savegames/skirmish/Over/droid.json").is_object()) << "a written file replaces the old one";
}

// Saving over a save writes the labels and the script state afresh: a label and a timer the scripts removed since
// the first save do not come back when the second is loaded.
TEST_F(SaveGameTest, SavingOverASaveLeavesOutTheLabelsAndTimersRemovedSince)
{
	writeFile(writeDir / "t.js", "addLabel({type: 4, x: 3, y: 4}, 'base');\n"
	                             "addLabel({type: 4, x: 5, y: 6}, 'scout');\n"
	                             "function tick() {}\nfunction tock() {}\n"
	                             "function eventStartLevel() { setTimer('tick', 500); setTimer('tock', 700); }\n");
	auto &engine = scripting_engine::instance();
	vxapi::scripting_instance *instance = loadPlayerScript(VxString::fromUtf8("t.js"), 0, AIDifficulty::DISABLED);
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_START_LEVEL);
	ASSERT_EQ(engine.timers.size(), 2u);
	ASSERT_TRUE(saveGame("savegames/skirmish/Over.gam", GTYPE_SAVE_MIDMISSION));

	engine.labels.erase("scout");
	ASSERT_TRUE(engine.removeTimersByName(instance, "tock", 0));
	ASSERT_TRUE(saveGame("savegames/skirmish/Over.gam", GTYPE_SAVE_MIDMISSION));

	engine.labels.clear();
	ASSERT_TRUE(loadLabels("savegames/skirmish/Over/labels.json", {}, nullptr, true));
	std::vector<std::string> labels;
	for (const auto &label : engine.labels)
		labels.push_back(label.first);
	EXPECT_EQ(labels, std::vector<std::string>{"base"});

	shutdownScripts();
	instance = loadPlayerScript(VxString::fromUtf8("t.js"), 0, AIDifficulty::DISABLED);
	ASSERT_NE(instance, nullptr);
	ASSERT_TRUE(loadScriptStates("savegames/skirmish/Over/scriptstate.json"));
	std::vector<std::string> timers;
	for (const auto &node : engine.timers)
		timers.push_back(node->timerName);
	EXPECT_EQ(timers, std::vector<std::string>{"tick"});
	shutdownScripts();
}

// A sub-folder a player put into a save folder comes through the new save whole; a link or a special file inside
// cannot, so the save fails and leaves the old folder as it was.
TEST_F(SaveGameTest, SavingOverAFolderKeepsItsSubFoldersAndRefusesLinks)
{
	const fs::path folder = writeDir / "savegames/skirmish/Deep";
	writeFile(folder / "shots/first.png", "picture");
	writeFile(folder / "shots/old/second.png", "older");
	fs::create_directories(folder / "empty");
	ASSERT_TRUE(saveGame("savegames/skirmish/Deep.gam", GTYPE_SAVE_START));
	EXPECT_EQ(read("savegames/skirmish/Deep/shots/first.png"), "picture");
	EXPECT_EQ(read("savegames/skirmish/Deep/shots/old/second.png"), "older");
	EXPECT_TRUE(fs::is_directory(folder / "empty"));

	struct Case
	{
		const char *what;
		void (*make)(const fs::path &inside, const fs::path &outside);
	};
	const Case cases[] = {
	    {"link to a file", [](const fs::path &in, const fs::path &out) { fs::create_symlink(out / "secret", in); }},
	    {"link to a folder", [](const fs::path &in, const fs::path &out) { fs::create_directory_symlink(out, in); }},
	    {"pipe", [](const fs::path &in, const fs::path &) { ASSERT_EQ(mkfifo(in.c_str(), 0600), 0); }},
	};
	const fs::path outside = writeDir / "outside";
	writeFile(outside / "secret", "not the save's");
	const bool stoppedBefore = isGameTimeStopped();
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		const fs::path odd = folder / "shots/odd";
		c.make(odd, outside);
		const std::string before = read("savegames/skirmish/Deep/gam.json");
		LogCapture log;
		EXPECT_FALSE(saveGame("savegames/skirmish/Deep.gam", GTYPE_SAVE_START));
		EXPECT_TRUE(log.contains(LOG_ERROR, "it is a link or a special file"));
		EXPECT_EQ(read("savegames/skirmish/Deep/gam.json"), before);
		EXPECT_EQ(read("savegames/skirmish/Deep/shots/first.png"), "picture");
		EXPECT_TRUE(fs::is_symlink(fs::symlink_status(odd)) || fs::is_fifo(fs::symlink_status(odd)));
		EXPECT_FALSE(fs::exists(writeDir / "savegames/skirmish/.Deep.part"));
		EXPECT_EQ(isGameTimeStopped(), stoppedBefore);
		fs::remove(odd);
	}
}

TEST_F(SaveGameTest, FailedWriteKeepsTheGoodFile)
{
	ASSERT_TRUE(saveJSONToFile(json{{"good", true}}, "state.json"));
	EXPECT_EQ(read("state.json"), "{\n    \"good\": true\n}");
	// The temporary name cannot be written: the old file stays whole.
	fs::create_directories(writeDir / "state.json.part/blocker");
	EXPECT_FALSE(saveJSONToFile(json{{"good", false}}, "state.json"));
	EXPECT_EQ(read("state.json"), "{\n    \"good\": true\n}");
	fs::remove_all(writeDir / "state.json.part");
	// Invalid UTF-8 fails before anything is written.
	EXPECT_FALSE(saveJSONToFile(json{{"text", "\xff\xfe"}}, "state.json"));
	EXPECT_EQ(read("state.json"), "{\n    \"good\": true\n}");
	ASSERT_TRUE(saveJSONToFile(json{{"good", 2}}, "state.json"));
	EXPECT_EQ(read("state.json"), "{\n    \"good\": 2\n}");
	EXPECT_FALSE(fs::exists(writeDir / "state.json.part"));
}

TEST_F(SaveGameTest, TheSavesWorkNeverTouchesOtherSavesAndStaysOutOfTheLists)
{
	// The player's own saves whose names look like a save's work.
	for (const char *own : {"QuickSave.old", "QuickSave.part", "QuickSave_part"})
	{
		fs::create_directories(writeDir / "savegames/skirmish" / own);
		writeFile(writeDir / "savegames/skirmish" / own / "save-info.json", R"({"epoch": 5})");
	}
	// What an interrupted save left behind goes neither into the next save nor into the lists.
	ASSERT_TRUE(saveGame("savegames/skirmish/QuickSave.gam", GTYPE_SAVE_START));
	const fs::path leftover = writeDir / "savegames/skirmish/.QuickSave.part";
	fs::create_directories(leftover);
	writeFile(leftover / "mission.map", "stale");
	writeFile(leftover / "save-info.json", R"({"epoch": 99999999999})");
	ASSERT_TRUE(saveGame("savegames/skirmish/QuickSave.gam", GTYPE_SAVE_START));
	EXPECT_FALSE(fs::exists(writeDir / "savegames/skirmish/QuickSave/mission.map"));
	ASSERT_TRUE(saveGame("savegames/skirmish/QuickSave.gam", GTYPE_SAVE_MIDMISSION));
	for (const char *own : {"QuickSave.old", "QuickSave.part", "QuickSave_part"})
	{
		EXPECT_EQ(read(fs::path("savegames/skirmish") / own / "save-info.json"), R"({"epoch": 5})") << own;
	}
	EXPECT_TRUE(fs::exists(writeDir / "savegames/skirmish/QuickSave/scriptstate.json"));
	EXPECT_FALSE(fs::exists(writeDir / "savegames/skirmish/.QuickSave.old"));

	fs::create_directories(leftover);
	writeFile(leftover / "save-info.json", R"({"epoch": 99999999999})");
	ASSERT_TRUE(findNewestSave());
	EXPECT_EQ(lastSavePath(), "savegames/skirmish/QuickSave.gam");
	// A name of that form is refused rather than taken for another save's work.
	EXPECT_FALSE(saveGame("savegames/skirmish/.QuickSave.part.gam", GTYPE_SAVE_START));
}

// The script state goes into the folder of the path it is given, under its own name; a path without a folder, or
// one whose folder leaves no room for the name in 1024 bytes, writes nothing.
TEST_F(SaveGameTest, ScriptStateGoesBesideTheFileItIsGiven)
{
	fs::create_directories(writeDir / "beside/deep");
	const std::string longFolder = "beside/" + std::string(1000, 'x');
	struct Case
	{
		std::string path;
		bool written;
		const char *file; // expected beside the write directory, when written
	};
	const Case cases[] = {
	    {"beside/deep/scriptstate.es", true, "beside/deep/scriptstate.json"},
	    {"beside/scriptstate.es", true, "beside/scriptstate.json"},
	    {"scriptstate.es", false, "scriptstate.json"},
	    {longFolder + "/scriptstate.es", false, ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.path.substr(0, 40));
		LogCapture log;
		EXPECT_EQ(saveScriptStatesBesideSave(c.path.c_str()), c.written);
		if (*c.file)
		{
			EXPECT_EQ(fs::exists(writeDir / c.file), c.written);
		}
		EXPECT_FALSE(fs::exists(writeDir / "beside/deep/scriptstate.es"));
	}
}

// A campaign save never stores a computer slot as a human one: slots 1 to 10 are written as disabled, with one error
// line naming the level and the map; slot 0 and the running game's slots stay as they are.
TEST_F(SaveGameTest, CampaignSaveSalvagesHumanDifficultyOfComputerSlots)
{
	const auto typeBefore = game.type;
	ASSERT_GE(NetPlay.players.size(), 3u);
	const auto d0 = NetPlay.players[0].difficulty, d2 = NetPlay.players[2].difficulty;
	game.type = CAMPAIGN;
	NetPlay.players[0].difficulty = AIDifficulty::HUMAN;
	NetPlay.players[2].difficulty = AIDifficulty::HUMAN;
	SAVE_GAME record;
	LogCapture log;
	ASSERT_TRUE(fillSaveGameData(record));
	EXPECT_EQ(record.netPlayers[0].difficulty, static_cast<int8_t>(AIDifficulty::HUMAN));
	EXPECT_EQ(record.netPlayers[2].difficulty, static_cast<int8_t>(AIDifficulty::DISABLED));
	EXPECT_EQ(NetPlay.players[2].difficulty, AIDifficulty::HUMAN);
	EXPECT_TRUE(log.contains(LOG_ERROR, "Savegame corruption detected, trying to salvage. Please report this problem. "
	                                    "players[i].difficulty was -2, level Proving / "));
	game.type = typeBefore;
	NetPlay.players[0].difficulty = d0;
	NetPlay.players[2].difficulty = d2;
}

// The campaign a player starts from the title after a network game holds no human but the player: the joiners' slots
// of that game are saved as no human's, without a corruption report.
TEST_F(SaveGameTest, ACampaignStartedAfterANetworkGameSavesWithoutACorruptionReport)
{
	for (uint32_t slot : {1u, 2u})
	{
		NetPlay.players[slot].allocated = true;
		NetPlay.players[slot].difficulty = AIDifficulty::HUMAN;
	}
	const auto typeBefore = game.type;
	const bool builtInBefore = builtInMap, overridesBefore = useTerrainOverrides;
	initSinglePlayerGameState(CAMPAIGN);
	SAVE_GAME record;
	LogCapture log;
	ASSERT_TRUE(fillSaveGameData(record));
	EXPECT_FALSE(log.contains(LOG_ERROR, "Savegame corruption"));
	EXPECT_EQ(record.netPlayers[0].difficulty, static_cast<int8_t>(AIDifficulty::HUMAN));
	game.type = typeBefore;
	builtInMap = builtInBefore;
	useTerrainOverrides = overridesBefore;
	NET_InitPlayers(true, true);
}

TEST(SaveGameDisplayName, DropsTheExtension)
{
	EXPECT_STREQ(saveGameDisplayName("savegames/skirmish/QuickSave.gam"), "savegames/skirmish/QuickSave");
	EXPECT_STREQ(saveGameDisplayName("a.gam"), "a");
	EXPECT_STREQ(saveGameDisplayName(".gam"), "");
}

SAVE_GAME distinctiveRecord()
{
	SAVE_GAME r;
	r.gameTime = 123456;
	r.GameType = 4;
	r.ScrollMinX = -2;
	r.ScrollMaxY = 60;
	r.levelName = "Proving";
	r.power[3] = SaveGamePlayerPower{900, 40};
	r.viewDataP = SaveGameCoords{100, 1500, -200};
	r.saveKey = 258;
	r.missionETA = -1;
	r.data[10].aDefaultRepair = 7;
	r.landingZones[11] = SaveGameLandingZone{1, 2, 3, 4};
	r.objId = 1000;
	r.alliances[2][5] = 3;
	r.colours[4] = 9;
	r.runData[1].leadership = 6;
	r.missionScrollMaxX = 64;
	r.multiType = 14;
	r.multiMapName = "Proving";
	r.multiMaxPlayers = 0;
	r.multiHash.bytes[0] = 0xab;
	r.netPlayers[1].name = "Second";
	r.netPlayers[1].team = 1;
	r.netPlayers[1].difficulty = 2;
	r.netPlayers[1].allocated = true;
	r.netPlayerCount = 2;
	r.sPname = "Local";
	r.multiPlayer = 1;
	r.sPlayerIndices[6] = 6;
	r.playerNames[0] = "Host";
	r.modList = "one, two";
	return r;
}

TEST(SaveGameData, DocumentReadsBackToTheSameRecord)
{
	game.maxPlayers = 0; // computer players are looked up by name only below the player count
	// A slot's computer player is written from the running game, which here seats none, as in the record; an
	// earlier game of the process may have left some.
	std::vector<int8_t> seated;
	for (PLAYER &p : NetPlay.players)
	{
		seated.push_back(p.ai);
		p.ai = AI_CLOSED;
	}
	const SAVE_GAME record = distinctiveRecord();
	json doc = json::object();
	serializeSaveGameData_json(doc, record);
	doc["modList"] = record.modList;
	doc["version"] = 39;
	EXPECT_EQ(doc.at("alliances").size(), 121u);
	EXPECT_EQ(doc.at("multiHash").get<std::string>().size(), 64u);
	savedGameData = SAVE_GAME{};
	EXPECT_TRUE(deserializeSaveGameData_json(doc));
	EXPECT_TRUE(savedGameData == record);
	for (size_t i = 0; i < seated.size() && i < NetPlay.players.size(); ++i)
	{
		NetPlay.players[i].ai = seated[i];
	}
}

TEST(SaveGameData, BrokenDocumentsFailWithTheirError)
{
	json good = json::object();
	serializeSaveGameData_json(good, distinctiveRecord());
	good["modList"] = "";
	struct Case
	{
		const char *what;
		void (*spoil)(json &);
		const char *error; // empty: the read succeeds
	};
	const Case cases[] = {
	    {"missing member", [](json &d) { d.erase("objId"); }, "objId"},
	    {"nested alliances",
	     [](json &d) {
		     d["alliances"] = json::array({json::array({0, 3})});
	     },
	     "type must be number, but is array"},
	    {"eleven landing zones", [](json &d) { d["landingZones"].erase(11); }, "out of range"},
	    {"string for a number", [](json &d) { d["gameTime"] = "soon"; }, "type must be number"},
	    {"selected player outside the slots", [](json &d) { d["netSelectedPlayer"] = 4000; },
	     "netSelectedPlayer 4000 is not a player slot"},
	    {"more players than slots", [](json &d) { d["multiMaxPlayers"] = 12; },
	     "multiMaxPlayers 12 is not a number of players"},
	    {"data as an object", [](json &d) { d["data"] = json::object(); }, ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		json doc = good;
		c.spoil(doc);
		savedGameData = SAVE_GAME{};
		savedGameData.data[10].aDefaultRepair = 99;
		LogCapture log;
		EXPECT_EQ(deserializeSaveGameData_json(doc), *c.error == '\0');
		if (*c.error)
		{
			EXPECT_TRUE(log.contains(LOG_ERROR, c.error));
		}
		else
		{
			EXPECT_EQ(savedGameData.data[10].aDefaultRepair, 99u);
		}
	}
}
// The slots of the document: a slot is read whole, so nothing of an earlier load stays in it; the word a slot
// without a computer player is written with reads back as a closed slot; a name no computer player has is reported
// only for a slot the running game plays; the selected player is taken as soon as it is read.
TEST(SaveGameData, SlotsReadBackAsWrittenAndTheSelectedPlayerIsTakenAtOnce)
{
	json good = json::object();
	serializeSaveGameData_json(good, distinctiveRecord());
	good["modList"] = "";
	const uint8_t maxPlayersBefore = game.maxPlayers;
	const uint32_t selectedBefore = selectedPlayer;
	game.maxPlayers = 2;
	struct Case
	{
		unsigned slot;
		std::string aiName;
		int8_t ai;     // the slot's ai after the read; the record held 5 before it
		bool reported; // "AI ... not found"
	};
	const Case cases[] = {
	    {0, getAIName(-1), -99, false}, // the word of a slot without one: no missing computer player to report
	    {1, "Nobody", -99, true},
	    {1, "", -1, false},
	    {2, "Nobody", AI_CLOSED, false},
	    {10, getAIName(-1), AI_CLOSED, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.slot);
		SCOPED_TRACE(c.aiName);
		json doc = good;
		doc["netPlayers"][c.slot]["aiName"] = c.aiName;
		savedGameData = SAVE_GAME{};
		savedGameData.netPlayers[c.slot].ai = 5;
		LogCapture log;
		ASSERT_TRUE(deserializeSaveGameData_json(doc));
		EXPECT_EQ(savedGameData.netPlayers[c.slot].ai, c.ai);
		EXPECT_EQ(log.contains("not found -- script loading will fail (player " + std::to_string(c.slot) + " / 2)"),
		          c.reported);
	}

	// A human's slot, written without a computer player, still counts as a human's once restored.
	{
		json doc = good;
		doc["netPlayers"][0]["aiName"] = getAIName(-1);
		doc["netPlayers"][0]["difficulty"] = static_cast<int>(AIDifficulty::HUMAN);
		doc["netPlayers"][1]["aiName"] = getAIName(-1);
		doc["netPlayers"][1]["difficulty"] = static_cast<int>(AIDifficulty::HUMAN);
		LogCapture log;
		ASSERT_TRUE(deserializeSaveGameData_json(doc));
		const std::vector<PLAYER> slotsBefore = NetPlay.players;
		restoreSavedPlayerSlots();
		ActivityManager::instance().updateMultiplayGameData(game, ingame, false);
		const auto &info = ActivityManager::instance().currentGameInfo();
		EXPECT_EQ(info.numHumanPlayers, 2);
		EXPECT_EQ(info.maxPlayers, 2) << "no slot of a human counts as closed";
		NetPlay.players = slotsBefore;
	}

	json cut = good;
	cut["netSelectedPlayer"] = 4;
	cut.erase("netScavengers");
	selectedPlayer = 0;
	LogCapture log;
	EXPECT_FALSE(deserializeSaveGameData_json(cut));
	EXPECT_EQ(selectedPlayer, 4u) << "read before the member that failed";
	game.maxPlayers = maxPlayersBefore;
	selectedPlayer = selectedBefore;
}

TEST_F(SaveGameTest, MainFileRestoresItsOwnValuesAndSkipsBadOnes)
{
	game.scavengers = 1;
	game.maxPlayers = 2;
	writeFile(writeDir / "main.json", R"({
	    "scavengers": 3, "maxPlayers": 4, "techLevel": 2,
	    "players": [
	        {"index": 11, "faction": 2, "recentKills": 50},
	        {"index": 1, "faction": 1, "recycled_droids": [5, 40, 12], "recentKills": 7}
	    ]})");
	LogCapture log;
	loadMainFile("main.json");
	EXPECT_EQ(game.scavengers, 1);
	EXPECT_TRUE(log.contains(LOG_ERROR, "Invalid scavengers value: 3"));
	EXPECT_EQ(game.maxPlayers, 4);
	// A negative value read as unsigned is reported as the number it becomes.
	writeFile(writeDir / "negative.json", R"({"scavengers": -1})");
	loadMainFile("negative.json");
	EXPECT_EQ(game.scavengers, 1);
	EXPECT_TRUE(log.contains(LOG_ERROR, "Invalid scavengers value: 4294967295"));
	// A player count the game has no tables for keeps the count it had, also where it would wrap into a byte.
	for (const char *count : {"12", "1000", "267", "-1"})
	{
		writeFile(writeDir / "count.json", std::string(R"({"maxPlayers": )") + count + "}");
		loadMainFile("count.json");
		EXPECT_EQ(game.maxPlayers, 4) << count;
		EXPECT_TRUE(log.contains(LOG_ERROR, std::string("Invalid maxPlayers value: ") + count));
	}
	EXPECT_EQ(NetPlay.players[1].faction, 1);
	loadMainFileFinal("main.json");
	EXPECT_EQ(log.count("Invalid player index: 11"), 2u);
	EXPECT_EQ(game.techLevel, 2u);
	std::vector<int32_t> recycled = copyRecycledExperience(1);
	std::sort(recycled.begin(), recycled.end());
	EXPECT_EQ(recycled, (std::vector<int32_t>{5, 12, 40}));
	EXPECT_EQ(multiStatsOf(1).recentKills, 7);

	// Written back largest first.
	ASSERT_TRUE(saveGame("Again.gam", GTYPE_SAVE_START));
	const json main = readJson("Again/main.json");
	EXPECT_EQ(main.at("players").at(1).at("recycled_droids"), json::array({40, 12, 5}));
	EXPECT_EQ(main.at("players").at(1).at("faction"), 1);
	EXPECT_EQ(main.at("techLevel"), 2);

	// A missing file changes nothing.
	game.techLevel = 1;
	loadMainFileFinal("missing/main.json");
	EXPECT_EQ(game.techLevel, 1u);
	NetPlay.players[1].faction = 0;
	game.maxPlayers = 0;
	clearMultiStats();
	droidInit();
}
} // namespace
