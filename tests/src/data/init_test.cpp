#include "datatest.h"
#include "lib/framework/resource.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sound/audio.h"
#include "src/comms/console.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"
#include "src/main/frontendstate.h"
#include "src/main/loop.h"
#include "src/main/systemstages.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/gamesettings.h"
#include "src/screens/loadsavedialog.h"
#include "src/structure/factory.h"
#include "src/structure/structuredef.h"

#include <physfs.h>

using namespace datatest;

namespace
{
class InitTest : public datatest::VfsTest
{
protected:
	static constexpr const char *DEJAVU_FONTS = "/usr/share/fonts/truetype/dejavu";
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		clearSearchPathRegistry();
		levFreeAllDataSets();
		iV_TextShutdown(); // fonts an earlier test of the process loaded and kept would stand in for missing ones
	}
	void TearDown() override
	{
		setTitleLoopFirstFrame(false); // no title frame follows the front end started here
		iV_TextShutdown();
		resShutDown();
		levFreeAllDataSets();
		clearLoadedMods();
		rebuildSearchPath(SEARCH_PATH_CLEAN, true);
		clearSearchPathRegistry();
		datatest::VfsTest::TearDown();
	}
	// A data folder holding only the level list, as the search path.
	void mountBareData()
	{
		const auto data = root / "data";
		writeFile(data / "base/gamedesc.lev", "campaign MULTI_CAM_1 data \"x.vrf\"\n");
		registerSearchPath(data.string(), 1);
		ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	}
	// The step ends the process after logging the message.
	static void expectEndsTheProcess(void (*step)(), const char *message)
	{
		const std::string style = GTEST_FLAG_GET(death_test_style);
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		EXPECT_DEATH(
		    {
			    debug_init();
			    debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
			    step();
		    },
		    message);
		GTEST_FLAG_SET(death_test_style, style);
	}
};

TEST_F(InitTest, BundledDataStartsAndStopsTheFrontEnd)
{
	registerSearchPath(VX_TEST_DATA_DIR, 1);
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	LogCapture fonts;
	ASSERT_TRUE(systemInitialise(100, 100));
	EXPECT_TRUE(iV_TextInitialised());
	EXPECT_FALSE(fonts.contains(LOG_FATAL, "Missing data file")) << "the bundled data has every font";
	EXPECT_NE(levFindDataSet("Duel"), nullptr);
	// A production run of the last game: the front end starts the next game without it.
	STRUCTURE_STATS factoryStats;
	factoryStats.type = REF_FACTORY;
	FLAG_POSITION flag;
	STRUCTURE factory(1, 0);
	factory.pStructureType = &factoryStats;
	factory.pFunctionality = new FUNCTIONALITY();
	factory.pFunctionality->factory.psAssemblyPoint = &flag;
	selectedPlayer = 0;
	clearProductionRuns(0);
	ASSERT_NE(factoryProductionRun(&factory, true), nullptr);
	factoryProductionRun(&factory, true)->push_back({2, 0, nullptr});

	LogCapture log;
	// As at process start, the console files nothing before the first game: only its listeners hear a message.
	shutdownConsoleMessages();
	std::vector<std::string> heard;
	auto listener = std::make_shared<std::function<void(const ConsoleMessage &)>>(
	    [&heard](const ConsoleMessage &message) { heard.push_back(message.text); });
	addConsoleMessageListener(listener);
	ASSERT_TRUE(frontendInitialise("vrf/frontend.vrf"));
	EXPECT_TRUE(log.contains(LOG_VX, "== Initializing frontend == : vrf/frontend.vrf"));
	EXPECT_FALSE(addConsoleMessage("in the front end", CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM));
	EXPECT_EQ(activeConsoleMessageCount(), 0u);
	EXPECT_EQ(heard, std::vector<std::string>{"in the front end"});
	// The menu music starts here; without a sound device there is no music to start, and no error about it.
	EXPECT_FALSE(log.contains(LOG_ERROR, "Failed creating audio stream")) << "audio " << !audio_Disabled();
	EXPECT_EQ(factoryProductionRun(&factory, false), nullptr);
	// A load/save dialog still open over the game is dropped, without giving back the pause it took.
	setGameUpdatePaused(true);
	addLoadSave(LOADSAVE_SKIRMISH_LOAD_GAME, "Load");
	ASSERT_TRUE(bLoadSaveDialogUp);
	EXPECT_TRUE(frontendShutdown());
	EXPECT_FALSE(bLoadSaveDialogUp);
	EXPECT_TRUE(gameUpdatePaused());
	setGameUpdatePaused(false);
	setGamePaused(false);
	setAllSubPauses(false);
	resumeGameTime();
	EXPECT_EQ(resGetData("IMG", "frontend.img"), nullptr);

	// The three stages start and stop in order around a level, whose data lists bring the interface images.
	EXPECT_TRUE(stageOneInitialise());
	ASSERT_TRUE(resLoad("vrf/frontend.vrf", 0));
	EXPECT_TRUE(stageTwoInitialise());
	EXPECT_FALSE(addConsoleMessage("before the world view", CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM));
	// A model whose texture page is missing is found when the level starts, not when it is first drawn, so the
	// loading-error report of that start counts it.
	auto broken = std::make_unique<iIMDShape>();
	broken->modelName = "brokentexture.pie";
	broken->textureFiles[0][0] = "page-that-is-not-there.png";
	modelRegister(std::move(broken));
	const size_t failedBefore = modelTextureLoadFailureCount();
	EXPECT_TRUE(stageThreeInitialise());
	EXPECT_EQ(modelTextureLoadFailureCount(), failedBefore + 1);
	EXPECT_TRUE(log.contains("Failure to load textures for"));
	EXPECT_TRUE(addConsoleMessage("in the level", CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM));
	EXPECT_EQ(activeConsoleMessageCount(), 1u);
	removeConsoleMessageListener(listener);
	EXPECT_TRUE(stageThreeShutDown());
	EXPECT_TRUE(stageTwoShutDown());
	resReleaseBlockData(0);
	EXPECT_TRUE(stageOneShutDown());
	EXPECT_TRUE(log.contains(LOG_VX, "== stageOneShutDown =="));
}

// Start-up needs the two base faces and stops the process without them; the CJK collection is only looked for,
// and its absence is reported.
TEST_F(InitTest, StartUpLoadsTheBaseFontsAndStopsWithoutThem)
{
	mountBareData();
	expectEndsTheProcess([] { systemInitialise(100, 100); }, "Failed to load base font");
	ASSERT_NE(PHYSFS_mount(DEJAVU_FONTS, "fonts", 1), 0);
	LogCapture log;
	EXPECT_TRUE(systemInitialise(100, 100));
	EXPECT_TRUE(iV_TextInitialised());
	EXPECT_TRUE(log.contains(LOG_FATAL, "Missing data file: fonts/NotoSansCJK-VF.otf.ttc"));
}

// Missing explosion and marker models are a broken installation or mod: the level cannot be played and the
// process ends with the message.
TEST_F(InitTest, StageTwoEndsTheProcessWithoutTheExplosionGraphics)
{
	mountBareData();
	expectEndsTheProcess([] { stageTwoInitialise(); }, "Can't find all the explosions graphics\\?");
}

TEST_F(InitTest, MissingFrontEndImagesNameTheModsAsSuspects)
{
	const auto data = root / "data";
	writeFile(data / "base/gamedesc.lev", "campaign MULTI_CAM_1 data \"x.vrf\"\n");
	writeFile(data / "base/vrf/frontend.vrf", "directory \"images\"\nfile IMG \"other.img\"\n");
	writeFile(data / "base/images/other.img", "");
	writeFile(data / "mods/4.7.0/autoload/one/x.txt", "1");
	writeFile(data / "mods/4.7.0/autoload/two/y.txt", "2");
	registerSearchPath(data.string(), 1);
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	ASSERT_EQ(getLoadedMods().size(), 2u);
	ASSERT_NE(PHYSFS_mount(DEJAVU_FONTS, "fonts", 1), 0);
	ASSERT_TRUE(systemInitialise(100, 100));
	LogCapture log;
	EXPECT_FALSE(frontendInitialise("vrf/frontend.vrf"));
	EXPECT_TRUE(log.contains(LOG_FATAL, "Unable to load: frontend.img. Please remove all incompatible mods."));
}
} // namespace

#include "src/multiplay/multiplay.h"

namespace
{
TEST_F(InitTest, StageOneShutdownRebuildsLevelsOnlyAfterAModdedCampaign)
{
	registerSearchPath(VX_TEST_DATA_DIR, 1);
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	ASSERT_TRUE(systemInitialise(100, 100));
	const std::string extra = "level Extra data \"x.vrf\"";
	for (const LEVEL_TYPE type : {SKIRMISH, CAMPAIGN})
	{
		ASSERT_TRUE(levParse(extra.data(), extra.size(), SEARCH_PATH_CAMPAIGN, false, nullptr));
		game.type = type;
		campaignMods = {"campaignmod.vx"};
		ASSERT_TRUE(stageOneInitialise());
		ASSERT_TRUE(stageOneShutDown());
		EXPECT_TRUE(campaignMods.empty());
		EXPECT_EQ(levFindDataSet("Extra") != nullptr, type == SKIRMISH) << type;
		EXPECT_NE(levFindDataSet("Duel"), nullptr);
	}
	game.type = LDS_NONE;
}
} // namespace

#include "src/data/levelload.h"
#include "src/hci/ingameop.h"
#include "src/objects/feature.h"
#include "src/objects/droid.h"
#include "src/objects/missionlists.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/objmem.h"
#include "src/structure/construction.h"
#include "src/stats/stats.h"
#include "src/structure/structurestats.h"
#include "src/structure/structurestatsfile.h"

namespace
{
TEST_F(InitTest, BundledSkirmishLevelsLoadTheirBaseSetAndRelease)
{
	registerSearchPath(VX_TEST_DATA_DIR, 1);
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	ASSERT_TRUE(systemInitialise(100, 100));
	for (const char *level : {"Duel", "Crossroads"})
	{
		SCOPED_TRACE(level);
		LogCapture log;
		const bool loaded = levLoadData(level, nullptr, nullptr, GTYPE_NEW_GAME);
		for (const auto &line : log.lines)
		{
			if (!loaded && (line.part == LOG_ERROR || line.part == LOG_VX || line.part == LOG_FATAL))
			{
				ADD_FAILURE() << line.text;
			}
		}
		ASSERT_TRUE(loaded);
		EXPECT_EQ(psCurrLevel, levFindDataSet(level));
		EXPECT_EQ(psBaseData, levFindDataSet("MULTI_CAM_1"));
		EXPECT_TRUE(log.contains(LOG_VX, "Loading base dataset MULTI_CAM_1"));
		EXPECT_EQ(asStructureStats.size(), 27u);
		EXPECT_EQ(asFeatureStats.size(), 6u);
		for (const FEATURE_STATS &feature : asFeatureStats)
		{
			EXPECT_NE(feature.model, nullptr) << feature.id; // read from the model folders on first use
		}
		EXPECT_NE(lookupStatsById("CannonSlug"), nullptr);
		EXPECT_EQ(structureStrengthModifiers[WE_BUNKER_BUSTER][STRENGTH_BUNKER], 250);
		EXPECT_EQ(structureStrengthModifiers[WE_FLAMER][STRENGTH_HARD], 100);
		EXPECT_NE(resGetData("IMG", "intfac.img"), nullptr);

		// What the last game left open or agreed must not reach the next one.
		InGameOpUp = isInGamePopupUp = true;
		alliances[0][1] = alliances[1][0] = ALLIANCE_FORMED;
		const auto extractors = [] {
			size_t count = 0;
			for (const auto &list : apsExtractorLists)
			{
				count += list.size();
			}
			return count;
		};
		const auto sensors = [](OBJECT_TYPE type) {
			return std::count_if(apsSensorObjects.begin(), apsSensorObjects.end(),
			                     [type](const BASE_OBJECT *object) { return object->type == type; });
		};
		// A derrick, a sensor tower and a sensor unit, each kept in a list beside the object lists.
		const auto stats = [](auto is) {
			const auto found = std::find_if(asStructureStats.begin(), asStructureStats.end(), is);
			return found == asStructureStats.end() ? nullptr : &*found;
		};
		STRUCTURE_STATS *derrick = stats([](const auto &s) { return s.type == REF_RESOURCE_EXTRACTOR; });
		STRUCTURE_STATS *tower = stats([](const auto &s) { return s.pSensor && s.pSensor->location == LOC_TURRET; });
		ASSERT_TRUE(derrick && tower && !apsOilResources.empty());
		const Vector3i oil = apsOilResources.front()->pos;
		ASSERT_NE(buildStructureNewId(derrick, oil.x, oil.y, 0, false), nullptr);
		ASSERT_NE(buildStructureNewId(tower, oil.x + 512, oil.y + 512, 1, false), nullptr);
		DROID &sensorUnit = droidStorage().emplace(generateSynchronisedObjectId(), 1);
		sensorUnit.droidType = DROID_SENSOR;
		addDroid(&sensorUnit, apsDroidLists);
		ASSERT_EQ(extractors(), 1u);
		ASSERT_EQ(sensors(OBJ_STRUCTURE), 1);
		ASSERT_EQ(sensors(OBJ_DROID), 1);
		ASSERT_TRUE(levReleaseAll());
		EXPECT_TRUE(apsOilResources.empty()) << "the released level's oil resources are freed with its features";
		EXPECT_EQ(extractors(), 0u) << "the released level's derricks are freed with its structures";
		EXPECT_TRUE(apsSensorObjects.empty()) << "its sensor towers and units are freed with its structures and units";
		EXPECT_FALSE(InGameOpUp);
		EXPECT_FALSE(isInGamePopupUp);
		ASSERT_TRUE(stageOneInitialise());
		EXPECT_FALSE(alliedPlayers(0, 1));
		EXPECT_FALSE(alliedPlayers(1, 0));
		EXPECT_TRUE(alliedPlayers(1, 1));
		// A sensor unit waiting off the map, as a campaign's home base is kept while an off-world mission runs.
		DROID &waiting = droidStorage().emplace(generateSynchronisedObjectId(), 0);
		waiting.droidType = DROID_SENSOR;
		addDroid(&waiting, mission.apsDroidLists);
		ASSERT_EQ(mission.apsSensorList.size(), 1u);
		ASSERT_TRUE(stageOneShutDown());
		EXPECT_TRUE(mission.apsSensorList.empty()) << "the units off the map are freed, and with them their sensors";
		EXPECT_EQ(psCurrLevel, nullptr);
		EXPECT_TRUE(asStructureStats.empty());
		EXPECT_TRUE(asFeatureStats.empty());
		EXPECT_EQ(lookupStatsById("CannonSlug"), nullptr);
		EXPECT_EQ(resGetData("IMG", "intfac.img"), nullptr);
	}
}
} // namespace

namespace
{
TEST(LoadingErrorsTest, MissingModelsGiveOneReportWithTheRightAdvice)
{
	releaseComponentStats();
	{
		datatest::LogCapture log;
		displayLoadingErrors();
		EXPECT_TRUE(log.lines.empty());
	}
	statsCountMissingModel();
	statsCountMissingModel();
	datatest::LogCapture log;
	displayLoadingErrors();
	EXPECT_TRUE(
	    log.contains(LOG_INFO, "Failed to load model for 2 stats entries - please remove any outdated or broken mods"));
	EXPECT_TRUE(log.contains("- Failure to load model for 2 stat(s)\n\nBase game files may be corrupt or outdated"));
	releaseComponentStats();
}
} // namespace

namespace
{
// A model that does not read is reported in the same dialog, above the stats whose model is missing.
TEST_F(InitTest, ModelsThatFailToLoadAreReportedWithTheStatsWithoutModels)
{
	writeFile(root / "broken/structs/broken.pie", "not a model\n");
	ASSERT_NE(PHYSFS_mount((root / "broken").c_str(), nullptr, 1), 0);
	modelShutdown();
	releaseComponentStats();
	EXPECT_EQ(modelGet("broken.pie"), nullptr);
	statsCountMissingModel();
	datatest::LogCapture log;
	displayLoadingErrors();
	EXPECT_TRUE(log.contains(LOG_INFO, "Failure to load 1 game model(s) - please remove any outdated or broken mods"));
	EXPECT_TRUE(log.contains("- Failure to load 1 game model(s)\n- Failure to load model for 1 stat(s)\n\n"));
	modelShutdown();
	releaseComponentStats();
}
} // namespace

#include "lib/netplay/netplayer.h"
#include "src/comms/console.h"
#include "src/hci/interfaceflags.h"
#include "src/multiplay/debugmappings.h"
#include "src/input/keybind.h"
#include "src/scene/sceneswitches.h"
#include "src/stats/templaterules.h"
#include "src/stats/templatevalidation.h"

namespace
{
// God mode taken back without a headquarters hides the radar, a script may forbid design; a game that ends must
// not hand either to the next game, whose rules may never switch them back on.
TEST_F(InitTest, AGameThatEndsLeavesTheNextTheLocalPlayersStateOfANewGame)
{
	registerSearchPath(VX_TEST_DATA_DIR, 1);
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	ASSERT_TRUE(systemInitialise(100, 100));
	game.type = SKIRMISH;
	ASSERT_TRUE(stageOneInitialise());
	selectedPlayer = realSelectedPlayer = 3;
	godMode = true;
	radarOnScreen = radarPermitted = allowDesign = false;
	includeRedundantDesigns = true;
	setConsoleDisplayEnabled(false);
	debugInputManager().setPlayerWantsDebugMappings(0, true);
	ASSERT_TRUE(stageOneShutDown());
	EXPECT_EQ(selectedPlayer, 0u);
	EXPECT_EQ(realSelectedPlayer, 0u);
	EXPECT_FALSE(godMode);
	EXPECT_TRUE(radarOnScreen);
	EXPECT_TRUE(radarPermitted);
	EXPECT_TRUE(allowDesign);
	EXPECT_FALSE(includeRedundantDesigns);
	EXPECT_TRUE(isConsoleDisplayEnabled());
	EXPECT_FALSE(debugInputManager().getPlayerWantsDebugMappings(0));
	game.type = LDS_NONE;
}
} // namespace

#include "src/save/loadstate.h"
#include "src/services/activity.h"
#include "src/titleui/challenge.h"

namespace
{
// Whether a game resumes a save is what the game file read last says: a challenge saved and loaded again runs as a
// challenge, a level started afresh does not.
TEST_F(InitTest, AChallengeResumedFromASaveRunsAsAChallengeAgain)
{
	registerSearchPath(VX_TEST_DATA_DIR, 1);
	ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	ASSERT_TRUE(systemInitialise(100, 100));
	setChallengeActive(true);
	ActivityManager::instance().startingGame();
	setChallengeActive(false);
	levSetCurrentGameType(GTYPE_NEW_GAME);
	for (const GAME_TYPE type : {GTYPE_NEW_GAME, GTYPE_SAVE_START, GTYPE_SAVE_MIDMISSION})
	{
		SCOPED_TRACE(type);
		savedGameType = type;
		ASSERT_TRUE(stageOneInitialise());
		ASSERT_TRUE(resLoad("vrf/frontend.vrf", 0));
		ASSERT_TRUE(stageTwoInitialise());
		ASSERT_TRUE(stageThreeInitialise());
		EXPECT_EQ(challengeActive(), type != GTYPE_NEW_GAME);
		EXPECT_TRUE(stageThreeShutDown());
		EXPECT_FALSE(challengeActive());
		EXPECT_TRUE(stageTwoShutDown());
		resReleaseBlockData(0);
		EXPECT_TRUE(stageOneShutDown());
	}
	savedGameType = GTYPE_NEW_GAME;
	ActivityManager::instance().quitGame({}, false);
}
} // namespace
