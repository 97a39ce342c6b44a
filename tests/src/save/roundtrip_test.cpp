// A started game saved, loaded into the running program and saved again: the same objects in the same order with
// the same state, and files equal byte for byte.
#include "levelstart_fixture.h"

#include "../killedwrite.h"

#include "src/droid/action.h"
#include "src/droid/droidsteps.h"
#include "src/droid/order.h"
#include "src/main/clparse.h"
#include "src/map/danger.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/gamefile.h"
#include "src/save/gameload.h"
#include "src/save/jsonsave.h"
#include "src/save/savegame.h"
#include "src/services/activity.h"
#include "src/stats/availability.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/template.h"
#include "src/stats/stats.h"
#include "src/stats/templatevalidation.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
class SaveRoundTripTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		levelmap::LevelMap level;
		json factory = place("name", "A0LightFactory", 5, 5, 0);
		factory["modules"] = 1;
		// Hilly ground, and walls in a row beside an oil resource: each building levels its ground, moving the
		// corners it shares with the one placed before it and the feature there, so a load that levelled the saved
		// ground again would not give back the heights that were saved.
		for (uint32_t y = 0; y < level.height; ++y)
		{
			for (uint32_t x = 0; x < level.width; ++x)
			{
				level.heights.push_back(uint16_t((x * 37 + y * 53) % 97 * 4));
			}
		}
		level.structures = {factory,
		                    place("name", "A0CommandCentre", 10, 5, 0),
		                    place("name", "A0ResearchFacility", 5, 10, 0),
		                    place("name", "A0PowerGenerator", 12, 12, 1),
		                    place("name", "TowerRivet", 10, 11, 1),
		                    place("name", "WallBlock", 11, 3, 0),
		                    place("name", "WallBlock", 12, 3, 0)};
		level.droids = {place("template", "Truck", 8, 8, 0), place("template", "Truck", 9, 8, 0),
		                place("template", "Truck", 8, 12, 1)};
		level.features = {{{"name", "OilResource"}, {"position", {3 * 128 + 64, 12 * 128 + 64}}},
		                  {{"name", "OilResource"}, {"position", {13 * 128 + 64, 3 * 128 + 64}}}};
		startSavableLevel(level);
	}
	void TearDown() override
	{
		aLevelName[0] = '\0';
		LevelStartTest::TearDown();
	}
	// A copy of the save "Good" under another name, with one file replaced by the content or removed ("-").
	void copyGoodSaveWith(const std::string &name, const std::string &file, const std::string &content)
	{
		const fs::path folder = writeDir / "savegames/skirmish" / name;
		fs::remove_all(folder);
		fs::copy(writeDir / "savegames/skirmish/Good", folder);
		if (content == "-")
		{
			fs::remove(folder / file);
		}
		else if (content == "|")
		{
			fs::remove(folder / file);
			ASSERT_EQ(mkfifo((folder / file).c_str(), 0600), 0); // a named pipe that nobody writes to
		}
		else
		{
			writeFile(folder / file, content);
		}
	}
	// The synchronised state the game goes on from, in list order.
	static std::string stateDigest()
	{
		std::ostringstream out;
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			out << "p" << player << " power " << getPower(player) << "\n";
			for (const DROID *d : apsDroidLists[player])
			{
				out << " droid " << d->id << " " << d->pos.x << "," << d->pos.y << " body " << d->body << " order "
				    << int(d->order.type) << " action " << int(d->action) << " exp " << d->experience << "\n";
			}
			for (const STRUCTURE *s : apsStructLists[player])
			{
				out << " struct " << s->id << " " << s->pStructureType->id << " status " << int(s->status) << " body "
				    << s->body << " modules " << int(s->capacity) << " built " << s->currentBuildPts << "\n";
			}
			for (size_t i = 0; i < playerResearchLists[player].size(); ++i)
			{
				const PlayerResearchState &r = playerResearchLists[player][i];
				if (r.currentPoints != 0 || r.ResearchStatus != 0)
				{
					out << " research " << i << " " << r.currentPoints << " " << int(r.ResearchStatus) << "\n";
				}
			}
		}
		for (const FEATURE *f : apsFeatures)
		{
			out << "feature " << f->id << " " << f->pos.x << "," << f->pos.y << " body " << f->body << "\n";
		}
		return out.str();
	}
};

TEST_F(SaveRoundTripTest, ALoadedSaveGoesOnFromTheSameStateAndSavesTheSameFiles)
{
	DROID *truck = *apsDroidLists[0].begin();
	truck->body = truck->originalBody / 3;
	truck->experience = 2048;
	truck->order.type = DORDER_MOVE;
	truck->order.pos = Vector2i{11 * 128, 9 * 128};
	if (!playerResearchLists[0].empty())
	{
		playerResearchLists[0][0].currentPoints = 120;
		playerResearchLists[0][0].ResearchStatus = CANCELLED_RESEARCH;
	}
	setPower(0, 1234);
	// A request the player cannot pay yet waits in the power queue, and is served first once the power is there.
	STRUCTURE *factory = *apsStructLists[0].rbegin();
	const uint32_t waiting = factory->id; // the load replaces the object
	EXPECT_FALSE(requestWholePowerFor(factory, 5000));
	const std::string before = stateDigest();
	// An odd number of objects made: the one rounded number of older saves would give the next object another id.
	(void)generateSynchronisedObjectId();
	if (objIdCounters().synchronised % 4 == 0)
	{
		(void)generateSynchronisedObjectId();
	}
	const ObjIdCounters counters = objIdCounters();

	ASSERT_TRUE(saveGame("savegames/skirmish/First.gam", GTYPE_SAVE_MIDMISSION));
	{
		LogCapture log;
		ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/First.gam")));
		EXPECT_FALSE(log.contains(LOG_ERROR, "Bad list of")) << "the loader refuses what the saver wrote";
	}
	EXPECT_EQ(stateDigest(), before);
	EXPECT_EQ(objIdCounters().synchronised, counters.synchronised) << "the next object would get another id";
	EXPECT_EQ(objIdCounters().unsynchronised, counters.unsynchronised);
	ASSERT_EQ(playerPowerRecord(0).powerQueue.size(), 1u);
	EXPECT_EQ(playerPowerRecord(0).powerQueue[0].id, waiting);
	EXPECT_EQ(playerPowerRecord(0).powerQueue[0].amount, int64_t(5000) * FP_ONE);
	ASSERT_TRUE(saveGame("savegames/skirmish/Second.gam", GTYPE_SAVE_MIDMISSION));

	size_t compared = 0;
	for (const auto &entry : fs::directory_iterator(writeDir / "savegames/skirmish/First"))
	{
		const std::string name = entry.path().filename().string();
		if (name == "save-info.json" || name == "gameinfo.json")
		{
			continue; // hold the wall-clock time of the save
		}
		EXPECT_EQ(savedAgainAs(fs::path("savegames/skirmish/Second") / name), savedAgain(entry.path())) << name;
		++compared;
	}
	EXPECT_GE(compared, 15u);
}

// A unit on its way to attack a feature (a scavenger's hut) is saved with its target, and the loaded unit goes on
// attacking it: the feature's owner is the features' own slot, which the reference reader refused as a bad id.
TEST_F(SaveRoundTripTest, AUnitAttackingAFeatureKeepsItsTarget)
{
	const DROID_TEMPLATE *design = findTemplateById("Skirmisher");
	ASSERT_NE(design, nullptr);
	DROID *attacker = buildDroid(design, 3 * 128 + 64, 14 * 128 + 64, 0, false, nullptr);
	ASSERT_NE(attacker, nullptr);
	addDroid(attacker, apsDroidLists);
	FEATURE_STATS *hut = nullptr;
	for (FEATURE_STATS &stats : asFeatureStats)
	{
		hut = stats.id == "ScrapHut" ? &stats : hut;
	}
	ASSERT_NE(hut, nullptr);
	FEATURE *target = buildFeatureNewId(hut, 14 * 128 + 64, 14 * 128 + 64, false);
	ASSERT_NE(target, nullptr);
	// Ordered to attack, then out of range of it: it moves to attack.
	orderDroidObj(attacker, DORDER_ATTACK, target, ModeImmediate);
	actionDroid(attacker, DACTION_ATTACK, target);
	ASSERT_EQ(attacker->action, DACTION_MOVETOATTACK);
	const uint32_t attackerId = attacker->id, targetId = target->id;
	ActivityManager::instance().startingGame(); // as a game's start does once its level is there
	ASSERT_TRUE(saveGame("savegames/skirmish/Hut.gam", GTYPE_SAVE_MIDMISSION));
	LogCapture log;
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Hut.gam")));
	ActivityManager::instance().startingSavedGame();
	DROID *loaded = nullptr;
	for (DROID *d : apsDroidLists[0])
	{
		loaded = d->id == attackerId ? d : loaded;
	}
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(loaded->action, DACTION_MOVETOATTACK);
	ASSERT_NE(loaded->psActionTarget[0], nullptr);
	EXPECT_EQ(loaded->psActionTarget[0]->id, targetId);
	ASSERT_NE(loaded->order.psObj, nullptr);
	EXPECT_EQ(loaded->order.psObj->id, targetId);
	actionUpdateDroid(loaded);
	for (const auto &line : log.lines)
	{
		// The player's own slot names no computer player, and its read says so.
		if (!namesNoComputerPlayer(line.text))
		{
			EXPECT_EQ(line.text.find("Assert in"), std::string::npos) << line.text;
		}
	}
}

TEST_F(SaveRoundTripTest, BrokenSavesFailWithTheirMessage)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Good.gam", GTYPE_SAVE_MIDMISSION));
	struct Case
	{
		const char *file;
		const char *content; // null: the file is removed
		const char *message;
		bool seenBeforeRelease = false; // refused before the running game is released
	};
	const Case cases[] = {
	    {"droid.json", nullptr, "failed to load savegames/skirmish/Broken/droid.json", true},
	    {"struct.json", "{\"structure_0000000000\": ", "Failed with: savegames/skirmish/Broken/struct.json", true},
	    {"feature.json", "[1, 2]", "Failed with: savegames/skirmish/Broken/feature.json", true},
	    {"templates.json", "{\"version\": 0}", "Failed with: savegames/skirmish/Broken/templates.json"},
	    {"limits.json", "{\"player_0\": {\"NoSuchBuilding\": 3}}",
	     "failed to load savegames/skirmish/Broken/limits.json"},
	    {"complist.json", "{\"player_0\": {\"ZNULLBODY\": 3}}",
	     "failed to load savegames/skirmish/Broken/complist.json"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.file);
		fs::remove_all(writeDir / "savegames/skirmish/Broken");
		fs::copy(writeDir / "savegames/skirmish/Good", writeDir / "savegames/skirmish/Broken");
		if (c.content)
		{
			writeFile(writeDir / "savegames/skirmish/Broken" / c.file, c.content);
		}
		else
		{
			fs::remove(writeDir / "savegames/skirmish/Broken" / c.file);
		}
		LogCapture log;
		EXPECT_FALSE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Broken.gam")));
		EXPECT_TRUE(log.contains(LOG_ERROR, c.message));
		EXPECT_EQ(log.contains(LOG_ERROR, "Game load failed for savegames/skirmish/Broken.gam"), !c.seenBeforeRelease);
		EXPECT_FALSE(isGameTimeStopped());
	}
}
} // namespace

// A save that can be seen to be broken before anything is released is refused with its message, and the game
// that was running goes on as it was: its objects, players, level and tick.
TEST_F(SaveRoundTripTest, ABrokenSaveLeavesTheRunningGameAsItWas)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Good.gam", GTYPE_SAVE_MIDMISSION));
	setPower(1, 777);
	const std::string before = stateDigest();
	const uint32_t tickBefore = gameTime;
	const uint32_t playersBefore = game.maxPlayers;
	const std::string nameBefore = getPlayerName(1);
	const std::string visibility = read("savegames/skirmish/Good/visstate.bjo");
	// Values of the wrong kind in the game data document.
	auto spoiltGam = [this](const char *key, const json &value)
	{
		json gam = json::parse(read("savegames/skirmish/Good/gam.json"));
		gam[key] = value;
		return gam.dump();
	};
	auto spoilt = [this](const char *file, const char *key, const json &value)
	{
		json document = json::parse(read(fs::path("savegames/skirmish/Good") / file));
		document[key] = value;
		return document.dump();
	};
	// More units than a game can run a tick with.
	json manyUnits = json::object();
	for (int i = 0; i < 32768; ++i)
	{
		manyUnits["droid_" + std::to_string(i)] = json::object();
	}
	const std::string tooManyUnits = manyUnits.dump();
	// The player's other files, which no refused load may touch.
	auto otherFiles = [this]()
	{
		std::map<std::string, std::string> files;
		for (const auto &entry : fs::recursive_directory_iterator(writeDir))
		{
			const std::string name = fs::relative(entry.path(), writeDir).string();
			if (entry.is_regular_file() && name.rfind("savegames/skirmish/Broken", 0) != 0)
			{
				files[name] = read(name);
			}
		}
		return files;
	};
	struct Case
	{
		const char *file;
		std::string content; // "-": the file is removed; "|": a named pipe in its place
		const char *message;
	};
	const Case cases[] = {
	    // Saves the load refuses by itself, but only once it has let the running game go and applied the save's
	    // main file and what it read of the game data, which would stay after the failed load.
	    {"gam.json", "-", "Corrupted / unsupported savegame file savegames/skirmish/Broken.gam, Unable to load!"},
	    {"gam.json", "{\"version\": 39, \"gameTime\"", "JSON document from savegames/skirmish/Broken/gam.json"},
	    {"gam.json", "{\"version\": 40}", "Unsupported main save format version 40"},
	    {"gam.json", "{\"version\": 6}", "gameLoad: unsupported save format version 6"},
	    {"gam.json", "{\"version\": -1}", "has no valid \"version\""},
	    {"gam.json", spoiltGam("gameTime", "soon"), "type must be number"},
	    {"gam.json", spoiltGam("netScavengers", json::array()), "type must be number"},
	    {"gam.json", spoilt("gam.json", "multiMaxPlayers", 1000), "multiMaxPlayers 1000 is not a number of players"},
	    {"gam.json", spoilt("gam.json", "netSelectedPlayer", -1), "is not a player slot"},
	    {"droid.json", "-", "failed to load savegames/skirmish/Broken/droid.json"},
	    {"droid.json", "{\"droid_0000000000\": {\"id\": 1", "JSON document from savegames/skirmish/Broken/droid.json"},
	    {"struct.json", "[1, 2]", "Failed with: savegames/skirmish/Broken/struct.json"},
	    {"feature.json", "-", "Failed with: savegames/skirmish/Broken/feature.json"},
	    {"templates.json", "-", "Failed with: savegames/skirmish/Broken/templates.json"},
	    {"struct.json", "-", "Failed with: savegames/skirmish/Broken/struct.json"},
	    {"game.map", "-", "Failed to load map data from path: savegames/skirmish/Broken/"},
	    {"game.map", "map", "Failed to load map data from path: savegames/skirmish/Broken/"},
	    {"ttypes.ttp", "ttyp", "Failed loading terrain types: savegames/skirmish/Broken//ttypes.ttp"},
	    {"visstate.bjo", "visd\0\0",
	     "readVisibilityData: error while reading header from file: "
	     "savegames/skirmish/Broken/visstate.bjo"},
	    {"visstate.bjo", visibility.substr(0, visibility.size() - 1), "readVisibilityData: unexpected filesize"},
	    // Without its own main file, or with players the game has no slots for, a save would load with the
	    // factions and statistics of the game that ran before it.
	    {"main.json", "-", "Failed with: savegames/skirmish/Broken/main.json"},
	    {"main.json", "{\"players\": [", "JSON document from savegames/skirmish/Broken/main.json"},
	    {"main.json", spoilt("main.json", "players", json::array()),
	     "Failed with: savegames/skirmish/Broken/main.json"},
	    {"main.json", spoilt("main.json", "version", 99999), "Failed with: savegames/skirmish/Broken/main.json"},
	    // A named pipe would hold its reader for ever, and a file of more units than a game can run a tick with
	    // would take the memory of the machine before its load could refuse it.
	    {"main.json", "|", "savegames/skirmish/Broken/main.json is not a regular file"},
	    {"visstate.bjo", "|", "savegames/skirmish/Broken/visstate.bjo is not a regular file"},
	    {"droid.json", tooManyUnits, "failed to load savegames/skirmish/Broken/droid.json"},
	};
	// Older saves keep their game data in the binary ".gam" beside the folder: one cut short in each form.
	auto binaryGam = [](std::string version, size_t length) { return "game" + version + std::string(length, '\x01'); };
	const struct
	{
		std::string gam;
		const char *message;
	} binaryCases[] = {
	    {binaryGam(std::string("\x22\0\0\0", 4), 100),
	     "gameLoadV: error while reading file (with version number 34)"},
	    {binaryGam(std::string("\0\0\0\x27", 4), 100),
	     "gameLoadV: error while reading data from file for deserialization (with version number 39)"},
	};
	std::vector<Case> allCases(std::begin(cases), std::end(cases));
	for (const auto &b : binaryCases)
	{
		allCases.push_back({"gam.json", "-", b.message});
	}
	for (size_t i = 0; i < allCases.size(); ++i)
	{
		const Case &c = allCases[i];
		const size_t binary = i + std::size(binaryCases) - allCases.size();
		SCOPED_TRACE(std::string(c.file) + " " + c.content.substr(0, 30));
		copyGoodSaveWith("Broken", c.file, c.content);
		fs::remove(writeDir / "savegames/skirmish/Broken.gam");
		if (binary < std::size(binaryCases))
		{
			writeFile(writeDir / "savegames/skirmish/Broken.gam", binaryCases[binary].gam);
		}
		const auto filesBefore = otherFiles();
		LogCapture log;
		EXPECT_FALSE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Broken.gam")));
		EXPECT_TRUE(otherFiles() == filesBefore) << "a refused load changed the player's files";
		EXPECT_TRUE(log.contains(LOG_ERROR, c.message));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Corrupted / unsupported savegame file savegames/skirmish/Broken.gam"));
		EXPECT_FALSE(log.contains(LOG_ERROR, "Game load failed for")) << "the running game was released";
		EXPECT_EQ(stateDigest(), before);
		EXPECT_EQ(gameTime, tickBefore);
		EXPECT_EQ(game.maxPlayers, playersBefore);
		EXPECT_EQ(getPlayerName(1), nameBefore);
		EXPECT_STREQ(aLevelName, "Proving");
		EXPECT_FALSE(isGameTimeStopped());
	}
	// Names that try to leave the save folders reach no file, whatever lies there.
	fs::copy(writeDir / "savegames/skirmish/Good", root / "Escape", fs::copy_options::recursive);
	for (const std::string &name : {std::string("../Escape.gam"), (root / "Escape.gam").string(),
	                                std::string("savegames/../../Escape.gam"), std::string(), std::string(2000, 'a')})
	{
		SCOPED_TRACE(name.substr(0, 40));
		LogCapture log;
		EXPECT_FALSE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad(name)));
		EXPECT_EQ(stateDigest(), before);
		EXPECT_EQ(gameTime, tickBefore);
	}
	// A version no reader takes is refused by the check the in-game dialog makes, while the game goes on; the load
	// itself refuses it only on its way to the reader, once the running level is let go.
	copyGoodSaveWith("Broken", "gam.json", "{\"version\": 36}");
	fs::remove(writeDir / "savegames/skirmish/Broken.gam");
	{
		LogCapture log;
		EXPECT_FALSE(gameLooksLoadable("savegames/skirmish/Broken.gam"));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Unsupported savegame version"));
		EXPECT_EQ(stateDigest(), before);
		EXPECT_FALSE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Broken.gam")));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Corrupted / unsupported savegame file savegames/skirmish/Broken.gam"));
	}
	// The good save still loads after all that.
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Good.gam")));
}

// A save without a file its load goes on without, or with one that does not parse, loads, and what that file would
// have set comes from the level and not from the game that ran before. So does a save whose records its readers
// read leniently. A save made during a mission without the rules' state is one of them: it loads, but its rules do
// not start again from the level's own, for a loaded game's rules set up no timers of their own, so nothing checks
// for the game's end and it runs until the player leaves it.
TEST_F(SaveRoundTripTest, ASaveWithoutAFileItsLoadGoesOnWithoutLoadsWithNothingOfTheGameBefore)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Good.gam", GTYPE_SAVE_MIDMISSION));
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Good.gam")));
	// What the files left out here set: research, limits and what is available, besides the objects and power.
	auto held = [this]()
	{
		std::ostringstream out;
		out << stateDigest();
		for (const STRUCTURE_STATS &stats : asStructureStats)
		{
			out << stats.id << " limit " << stats.upgrade[0].limit << "\n";
		}
		for (size_t i = 0; i < structureAvailabilityCount; ++i)
		{
			out << " building " << i << " " << int(structureAvailability[0][i]);
		}
		for (int kind = 0; kind < COMP_NUMCOMPONENTS; ++kind)
		{
			for (size_t i = 0; i < componentAvailabilityCount[kind]; ++i)
			{
				out << " component " << kind << "/" << i << " " << int(componentAvailability[0][kind][i]);
			}
		}
		return out.str();
	};
	const std::string asSaved = held();
	// A rules' state of one timer with one member of it changed (this level's save has no scripts to write one).
	auto spoiltTimer = [](const char *key, const json &value)
	{
		json timer = {{"timerID", 3},
		              {"timerName", "drive"},
		              {"me", 1},
		              {"scriptName", "rules.js"},
		              {"functionRestoreInfo", {{"function", "drive"}}},
		              {"frame", 0},
		              {"ms", 900},
		              {"calls", 0},
		              {"type", 0}};
		timer[key] = value;
		return json{{"triggers_0", timer}}.dump();
	};
	// The first record of an object file with one field of another type.
	auto spoiltRecord = [this](const char *file, const char *key, const json &value)
	{
		json document = json::parse(read(fs::path("savegames/skirmish/Good") / file));
		document.begin().value()[key] = value;
		return document.dump();
	};
	// The main file with one member changed, or ("players") with the first player's "index" left out.
	auto spoiltMain = [this](const char *key, const json &value)
	{
		json document = json::parse(read("savegames/skirmish/Good/main.json"));
		if (std::string(key) == "players")
		{
			document["players"][0].erase("index");
		}
		else
		{
			document[key] = value;
		}
		return document.dump();
	};
	struct Case
	{
		const char *file;
		std::string content; // "-": the file is removed
		bool asSaved;        // nothing else of the save is lost
	};
	const Case cases[] = {
	    {"resstate.json", "-", true},
	    {"limits.json", "-", true},
	    {"complist.json", "-", true},
	    {"strtype.json", "-", true},
	    {"messtate.json", "-", true},
	    {"scriptstate.json", "-", true},
	    {"score.json", "{", true},
	    {"limits.json", "{\"player_0\": []}", true},
	    {"mdroid.json", "[", true},
	    {"scriptstate.json", spoiltTimer("timerID", "7"), true},
	    {"scriptstate.json", spoiltTimer("ms", "900"), true},
	    {"scriptstate.json", "{\"globals_0\": \"me\"}", true},
	    {"feature.json", "{\"feature_0000000000\": {\"name\": \"OilResource\", \"position\": \"here\"}}", false},
	    {"feature.json", "{\"feature_0000000000\": {\"name\": 5, \"position\": [64, 64, 0]}}", false},
	    {"droid.json", spoiltRecord("droid.json", "parts", "wheels"), false},
	    {"droid.json", spoiltRecord("droid.json", "weapons", "two"), false},
	    {"struct.json", spoiltRecord("struct.json", "position", "here"), false},
	    {"droid.json", spoiltRecord("droid.json", "position", "near the base"), false}, // at the map's corner
	    // The load reads no "selectedPlayer" from the main file, takes the player count from the game data, and
	    // reads an item without its "index" as slot 0's.
	    {"main.json", spoiltMain("selectedPlayer", -1), true},
	    {"main.json", spoiltMain("maxPlayers", 1000), true},
	    {"main.json", spoiltMain("players", nullptr), true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.file) + " " + c.content.substr(0, 30));
		copyGoodSaveWith("Lacking", c.file, c.content);
		// The running game has gone on from the save: a topic studied, a limit and what is available changed.
		if (!playerResearchLists[0].empty())
		{
			playerResearchLists[0][0].currentPoints = 77;
		}
		asStructureStats[0].upgrade[0].limit = 3;
		structureAvailability[0][0] = structureAvailability[0][0] == 0 ? 1 : 0;
		componentAvailability[0][COMP_BODY][0] = componentAvailability[0][COMP_BODY][0] == 0 ? 1 : 0;
		setPower(0, 4242);
		LogCapture log;
		EXPECT_TRUE(gameLooksLoadable("savegames/skirmish/Lacking.gam"));
		ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Lacking.gam")));
		EXPECT_FALSE(log.contains(LOG_ERROR, "Corrupted / unsupported savegame file"));
		if (c.asSaved)
		{
			EXPECT_EQ(held(), asSaved);
		}
	}
}

// The disk filling up part-way through a save over a good one: the save fails and the good save is still whole and
// loads. A file-size limit makes every write past it fail, so files above it fail and smaller ones succeed.
TEST_F(SaveRoundTripTest, ASaveThatFailsPartWayLeavesTheGoodSaveWhole)
{
	setPower(0, 4321);
	ASSERT_TRUE(saveGame("savegames/skirmish/Keep.gam", GTYPE_SAVE_MIDMISSION));
	const fs::path folder = writeDir / "savegames/skirmish/Keep";
	std::map<std::string, std::string> good;
	uintmax_t largest = 0;
	for (const auto &entry : fs::directory_iterator(folder))
	{
		good[entry.path().filename().string()] = read(entry.path());
		largest = std::max(largest, entry.file_size());
	}
	const std::string before = stateDigest();
	setPower(0, 99);

	rlimit saved{};
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
	for (const rlim_t limit : {rlim_t(16), rlim_t(largest / 2), rlim_t(largest - 100)})
	{
		SCOPED_TRACE(limit);
		rlimit small = saved;
		small.rlim_cur = limit;
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
		const bool written = saveGame("savegames/skirmish/Keep.gam", GTYPE_SAVE_MIDMISSION);
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
		EXPECT_FALSE(written);
		EXPECT_FALSE(isGameTimeStopped());
		std::map<std::string, std::string> now;
		for (const auto &entry : fs::directory_iterator(folder))
		{
			now[entry.path().filename().string()] = read(entry.path());
		}
		EXPECT_TRUE(now == good) << "the good save changed";
		for (const auto &entry : fs::directory_iterator(writeDir / "savegames/skirmish"))
		{
			EXPECT_EQ(entry.path().filename(), "Keep") << "left behind";
		}
	}
	signal(SIGXFSZ, oldHandler);
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Keep.gam")));
	EXPECT_EQ(getPower(0), 4321);
	EXPECT_EQ(stateDigest(), before);
}

// Faults a load goes on past, each with its message: the game is playable, and the player is told what was lost.
TEST_F(SaveRoundTripTest, LoadsThatGoOnPastAFaultSayWhatItWas)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Good.gam", GTYPE_SAVE_MIDMISSION));
	const json droids = json::parse(read("savegames/skirmish/Good/droid.json"));
	const json structures = json::parse(read("savegames/skirmish/Good/struct.json"));
	const uint32_t firstTruck = droids.begin()->at("id").get<uint32_t>();
	struct Case
	{
		const char *file;
		std::string content; // "-": the file is removed; "|": a named pipe in its place
		std::string message;
	};
	json twice = droids;
	twice["droid_0000000099"] = *droids.begin();
	json structureTwice = structures;
	(*structureTwice.begin())["id"] = firstTruck;
	json farScroll = json::parse(read("savegames/skirmish/Good/gam.json"));
	farScroll["ScrollMinX"] = INT32_MIN; // the whole map again, not a radar image of two billion columns
	const Case cases[] = {
	    {"droid.json", twice.dump(), "object id " + std::to_string(firstTruck) + " is used twice"},
	    {"struct.json", structureTwice.dump(), "object id " + std::to_string(firstTruck) + " is used twice"},
	    {"gam.json", farScroll.dump(), "scrollMinX was >= scrollMaxX"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.file) + " " + c.message);
		copyGoodSaveWith("Odd", c.file, c.content);
		LogCapture log;
		EXPECT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Odd.gam")));
		EXPECT_TRUE(log.contains(c.message));
		// Every object still has an id of its own.
		std::set<uint32_t> ids;
		size_t objects = 0;
		std::string listed;
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			for (const DROID *d : apsDroidLists[player])
			{
				ids.insert(d->id);
				++objects;
				listed += " d" + std::to_string(d->id);
			}
			for (const STRUCTURE *s : apsStructLists[player])
			{
				ids.insert(s->id);
				++objects;
				listed += " s" + std::to_string(s->id);
			}
		}
		EXPECT_EQ(ids.size(), objects) << listed;
		EXPECT_TRUE(0 <= scrollMinX && scrollMinX < scrollMaxX && scrollMaxX <= mapWidth)
		    << scrollMinX << " " << scrollMaxX;
		EXPECT_TRUE(0 <= scrollMinY && scrollMinY < scrollMaxY && scrollMaxY <= mapHeight)
		    << scrollMinY << " " << scrollMaxY;
	}
}

// A default component the save names past its table (or as a negative number, as a signed reader takes the largest
// ones) is reported once and the game's own default, the table's first record, is kept: the designs of that player
// then take parts that exist, where every factory order would otherwise fail its check, tick after tick.
TEST_F(SaveRoundTripTest, ADefaultComponentPastItsTableKeepsTheGamesOwn)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Good.gam", GTYPE_SAVE_MIDMISSION));
	const json good = json::parse(read("savegames/skirmish/Good/gam.json"));
	const std::pair<const char *, uint64_t> cases[] = {
	    {"aDefaultSensor", 200}, {"aDefaultECM", 200}, {"aDefaultRepair", 200}, {"aDefaultECM", UINT32_MAX}};
	for (const auto &[key, index] : cases)
	{
		SCOPED_TRACE(std::string(key) + " " + std::to_string(index));
		json spoilt = good;
		for (json &slot : spoilt.at("data"))
		{
			slot[key] = index;
		}
		copyGoodSaveWith("Odd", "gam.json", spoilt.dump());
		LogCapture log;
		ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Odd.gam")));
		EXPECT_EQ(log.count(std::string(key) + " " + std::to_string(uint32_t(index)) + " of player 0 names no"), 1u);
		// The spoilt kind has the first record, the others what the good save holds.
		const auto expected = [&](const char *kind, unsigned player)
		{ return kind == std::string(key) ? 0 : good["data"][player][kind].get<int>(); };
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			EXPECT_EQ(aDefaultSensor[player], expected("aDefaultSensor", player));
			EXPECT_EQ(aDefaultECM[player], expected("aDefaultECM", player));
			EXPECT_EQ(aDefaultRepair[player], expected("aDefaultRepair", player));
		}
		// Every design of player 0 checked again, as each production order does.
		size_t checked = 0;
		enumerateTemplates(0,
		                   [&](DROID_TEMPLATE *loaded)
		                   {
			                   DROID_TEMPLATE design = *loaded;
			                   for (const COMPONENT_TYPE part : {COMP_SENSOR, COMP_ECM, COMP_REPAIRUNIT})
				                   design.asParts[part] = 0;
			                   EXPECT_TRUE(intValidTemplate(&design, nullptr, true, 0)) << design.name;
			                   EXPECT_LT(design.asParts[COMP_SENSOR], asSensorStats.size());
			                   EXPECT_LT(design.asParts[COMP_ECM], asECMStats.size());
			                   EXPECT_LT(design.asParts[COMP_REPAIRUNIT], asRepairStats.size());
			                   ++checked;
			                   return true;
		                   });
		EXPECT_GT(checked, 0u);
		// (Loads in a row with no game mode entered between them, as only a test does, are noted by the activity
		// record.)
		for (const auto &line : log.lines)
			EXPECT_TRUE(line.text.find("Assert in") == std::string::npos ||
			            line.text.find("services/activity.cpp") != std::string::npos)
			    << line.text;
	}
}

// A record's health may be a percentage of its maximum: such a save loads, each object at that share of its body.
TEST_F(SaveRoundTripTest, AHealthGivenAsAPercentageLoads)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Good.gam", GTYPE_SAVE_MIDMISSION));
	const auto bodies = []()
	{
		std::map<uint32_t, uint32_t> body;
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			for (const DROID *d : apsDroidLists[player])
				body[d->id] = d->body;
			for (const STRUCTURE *s : apsStructLists[player])
				body[s->id] = s->body;
		}
		return body;
	};
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Good.gam")));
	const std::map<uint32_t, uint32_t> full = bodies();
	ASSERT_FALSE(full.empty());
	const fs::path half = writeDir / "savegames/skirmish/Half";
	copyGoodSaveWith("Half", "gam.json", read("savegames/skirmish/Good/gam.json"));
	for (const char *file : {"droid.json", "struct.json", "feature.json"})
	{
		json records = json::parse(read(std::string("savegames/skirmish/Good/") + file));
		for (auto &record : records)
			record["health"] = "50%";
		writeFile(half / file, records.dump());
	}
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Half.gam")));
	const std::map<uint32_t, uint32_t> loaded = bodies();
	ASSERT_EQ(loaded.size(), full.size());
	for (const auto &[id, body] : full)
	{
		SCOPED_TRACE("object " + std::to_string(id));
		ASSERT_TRUE(loaded.count(id));
		EXPECT_EQ(loaded.at(id), body * 50 < 200 ? 1u : body * 50 / 100);
	}
}

// A kill just before each rename of a save made over a good one: the next start or load finds a whole save under
// the name, the good one or the new one, and nothing of the save's work is left beside it.
TEST_F(SaveRoundTripTest, AKillAtAnyStepOfASaveLeavesAWholeSave)
{
	setPower(0, 4321);
	ASSERT_TRUE(saveGame("savegames/skirmish/Keep.gam", GTYPE_SAVE_MIDMISSION));
	const fs::path skirmish = writeDir / "savegames/skirmish";
	fs::copy(skirmish / "Keep", root / "KeepCopy", fs::copy_options::recursive);
	const auto filesOf = [this](const fs::path &folder)
	{
		std::map<std::string, std::string> files;
		for (const auto &entry : fs::directory_iterator(folder))
		{
			files[entry.path().filename().string()] = read(fs::relative(entry.path(), writeDir));
		}
		return files;
	};
	const auto good = filesOf(skirmish / "Keep");
	int rename = 0;
	for (;; ++rename)
	{
		SCOPED_TRACE("killed before rename " + std::to_string(rename));
		fs::remove_all(skirmish / "Keep");
		fs::copy(root / "KeepCopy", skirmish / "Keep", fs::copy_options::recursive);
		setPower(0, 99);
		// A save waits for the danger worker to finish the map it is refreshing (a load starts one), and the forked
		// child has no worker: the child's save hung for a minute whenever the fork came while one was running.
		// Waiting for that refresh here leaves the worker idle at the fork.
		(void)dangerGetMaps();
		const auto outcome = killedwrite::runKilledBeforeRename(
		    rename, [] { saveGame("savegames/skirmish/Keep.gam", GTYPE_SAVE_MIDMISSION); });
		ASSERT_NE(outcome, killedwrite::Outcome::Failed);
		const bool betweenFolderRenames = !fs::exists(skirmish / "Keep");
		// Start-up tidies each save folder this way; a load tidies the folder of its save, which it cannot find
		// between the two folder renames without that.
		if (betweenFolderRenames)
		{
			setPower(0, 0);
			ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Keep.gam")));
			EXPECT_EQ(getPower(0), 4321);
		}
		else
		{
			recoverInterruptedSaves("savegames/skirmish");
		}
		for (const auto &entry : fs::directory_iterator(skirmish))
		{
			EXPECT_EQ(entry.path().filename(), "Keep") << "left behind";
		}
		const auto now = filesOf(skirmish / "Keep");
		const bool isGood = now == good;
		EXPECT_TRUE(isGood || outcome == killedwrite::Outcome::Finished)
		    << "the new save in place before its last rename";
		if (betweenFolderRenames)
		{
			EXPECT_TRUE(isGood) << "the good save is put back";
		}
		if (!isGood || outcome == killedwrite::Outcome::Finished)
		{
			// The save found there loads, with the power it was saved with.
			ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Keep.gam")));
			EXPECT_EQ(getPower(0), isGood ? 4321 : 99);
		}
		if (outcome == killedwrite::Outcome::Finished)
		{
			EXPECT_FALSE(isGood);
			break;
		}
	}
	EXPECT_GE(rename, 20) << "a save renames each of its files and then its folder";
}
