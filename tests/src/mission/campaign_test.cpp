// The bundled campaign played in-process from its first mission to its end through the game loop, the test's
// hands doing what a player would (attack orders, loading and launching the transporter, "Continue Game"), with
// the home base, the off-world units and the transporter's cargo checked at each switch; a save made in each mission
// loads and plays on to the same end; the timed mission left alone is lost on the result screen.
#include "../data/datatest.h"
#include "../data/levelrelease.h"

#include "lib/framework/jsonfile.h"
#include "lib/framework/resource.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxthreads.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/control/launchstate.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/droid/order.h"
#include "src/hci/hcisettings.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/radar.h"
#include "src/hci/transporterforms.h"
#include "src/hci/reticule.h"
#include "src/input/keybind.h"
#include "src/main/systemstages.h"
#include "src/main/clparse.h"
#include "src/main/frontendstate.h"
#include "src/main/gamestart.h"
#include "src/main/loop.h"
#include "src/main/mainloop.h"
#include "src/mission/mission.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/gamemode.h"
#include "src/objects/group.h"
#include "src/objects/missionlists.h"
#include "src/objects/objmem.h"
#include "src/objects/offworld.h"
#include "src/objects/selection.h"
#include "src/save/gameload.h"
#include "src/save/savegame.h"
#include "src/save/saveload.h"
#include "src/screens/loadsavedialog.h"
#include "src/screens/missionresult.h"
#include "src/script/scriptevents.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/templaterules.h"
#include "src/structure/construction.h"
#include "src/structure/placement.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"
#include "src/structure/structurestats.h"
#include "src/structure/transporter.h"
#include "src/mission/campaignfile.h"
#include "src/titleui/frontend.h"
#include <SDL3/SDL.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace datatest;
namespace fs = std::filesystem;

namespace
{
uint64_t campaignNow = 100000;
uint64_t campaignClock()
{
	return campaignNow;
}

std::set<uint32_t> idsOf(const ObjectList<STRUCTURE> &list)
{
	std::set<uint32_t> ids;
	for (const STRUCTURE *psStruct : list)
	{
		ids.insert(psStruct->id);
	}
	return ids;
}

DROID *transporterIn(const ObjectList<DROID> &list)
{
	const auto found = std::find_if(list.begin(), list.end(), [](const DROID *d) { return d->isTransporter(); });
	return found == list.end() ? nullptr : *found;
}

std::vector<uint32_t> cargoIds(const DROID *psTransporter)
{
	std::vector<uint32_t> ids;
	if (psTransporter != nullptr && psTransporter->psGroup != nullptr)
	{
		for (const DROID *psMember : psTransporter->psGroup->psList)
		{
			if (psMember != psTransporter)
			{
				ids.push_back(psMember->id);
			}
		}
	}
	std::sort(ids.begin(), ids.end());
	return ids;
}

// Where a play ended: the levels it went through after its start and the result screen's outcome.
struct Outcome
{
	std::vector<std::string> levels;
	bool won = false;
	bool lost = false;
	std::string title;
	bool operator==(const Outcome &o) const
	{
		return levels == o.levels && won == o.won && lost == o.lost && title == o.title;
	}
};

class CampaignPlay : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		clearSearchPathRegistry();
		levFreeAllDataSets();
		registerSearchPath(VX_TEST_DATA_DIR, 1);
		ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_CAMPAIGN, true));
		ASSERT_TRUE(systemInitialise(100, 100));
		ASSERT_TRUE(trigInitialise()); // the game's start-up fills the sine tables movement steers by
		campaignNow = 100000;
		gameTimeSetClock(campaignClock);
		// A local campaign game, as "--game=CAM_1A" on the command line sets one up.
		selectedPlayer = realSelectedPlayer = 0;
		const char *argv[] = {"vexmoor", "--game=CAM_1A"};
		ASSERT_TRUE(ParseCommandLine(2, argv));
		installGameTimeRules(); // as start-up does: which players' times the lock-step waits for
		setLastGameCode(GAMECODE_CONTINUE);
	}
	void TearDown() override
	{
		// The main loop runs the tasks a frame posts (the autosaves the missions ask for) in the next frame; these
		// frames run them only where a test asks, and tasks left queued would run in a later test's game.
		vxDiscardMainThreadTasks();
		releaseLevelsAndSearchPaths();
		// Leaving the game goes back to the title screens, as the main loop does when a game is quit.
		gameInitialised = false;
		SetGameMode(GS_TITLE_SCREEN);
		while (isGameTimeStopped())
		{
			resumeGameTime();
		}
		gameTimeSetClock(nullptr);
		loopMissionState = 0;
		nextMissionType = LDS_NONE;
		game.type = LDS_NONE;
		resetCommandLineState();
		aLevelName[0] = '\0';
		datatest::VfsTest::TearDown();
	}

	// One frame of the main loop's game state: the game loop, and a new level when it asks for one.
	bool frame()
	{
		campaignNow += 100;
		const bool going = goOn(gameLoop());
		// The main loop's event dispatch, where the autosaves the missions ask for are written.
		SDL_Event event;
		while (runTasks && SDL_PollEvent(&event))
		{
			vxRunMainThreadTask(event);
		}
		return going;
	}
	bool runTasks = false;

	// What the main loop does with the game loop's code: a new level when it asks for one.
	bool goOn(int code)
	{
		if (code == GAMECODE_NEWLEVEL)
		{
			setLastGameCode(GAMECODE_NEWLEVEL);
			stopGameLoop();
			const bool started = startGameLoop();
			setLastGameCode(GAMECODE_CONTINUE);
			levels.push_back(aLevelName);
			return started;
		}
		return code == GAMECODE_CONTINUE;
	}

	// Frames until the condition holds, with the player's hands at work each frame; false after the limit.
	bool playUntil(const std::function<bool()> &done, int maxFrames, bool attack = true)
	{
		for (int i = 0; i < maxFrames; ++i)
		{
			if (done())
			{
				return true;
			}
			hands(attack, i);
			if (!frame())
			{
				ADD_FAILURE() << "the game loop stopped in " << aLevelName;
				return false;
			}
		}
		ADD_FAILURE() << "gameTime " << gameTime << " stopped " << isGameTimeStopped() << " raiders "
		              << apsStructLists[1].size() << " units " << apsDroidLists[0].size() << " level " << aLevelName
		              << " state " << loopMissionState;
		for (const DROID *d : apsDroidLists[0])
		{
			ADD_FAILURE() << "unit " << d->id << " type " << int(d->droidType) << " at " << d->pos.x / 128 << ","
			              << d->pos.y / 128 << " order " << int(d->order.type) << " action " << int(d->action)
			              << " move " << int(d->sMove.Status) << " speed " << d->sMove.moveSpeed;
		}
		return done();
	}

	// What the player does: send the fighting units at the raiders' buildings, load the strike team into the
	// transporter once the home camp is clear and launch it, and go on from the result screen.
	void hands(bool attack, int frameNo)
	{
		if (missionResultScreenUp && loopMissionState == 2 && psWScreen != nullptr &&
		    widgGetFromID(psWScreen, IDMISSIONRES_CONTINUE) != nullptr)
		{
			intProcessMissionResult(IDMISSIONRES_CONTINUE);
			return;
		}
		if (frameNo % 20 != 0 || mission.type == LDS_NONE)
		{
			return;
		}
		if (attack && !apsStructLists[1].empty())
		{
			STRUCTURE *psTarget = *apsStructLists[1].begin();
			for (DROID *psDroid : apsDroidLists[0])
			{
				if (psDroid->droidType == DROID_WEAPON && psDroid->order.type != DORDER_ATTACK)
				{
					orderDroidObj(psDroid, DORDER_ATTACK, psTarget, ModeImmediate);
				}
			}
			return;
		}
		if (std::string(aLevelName) == "CAM_1A" && apsStructLists[1].empty())
		{
			loadAndLaunch();
		}
	}

	void loadAndLaunch()
	{
		DROID *psTransporter = transporterIn(apsDroidLists[0]);
		if (psTransporter == nullptr || psTransporter->order.type == DORDER_TRANSPORTOUT)
		{
			return;
		}
		bool waiting = false;
		for (DROID *psDroid : apsDroidLists[0])
		{
			if (psDroid->droidType == DROID_WEAPON)
			{
				waiting = true;
				if (psDroid->order.type != DORDER_EMBARK)
				{
					orderDroidObj(psDroid, DORDER_EMBARK, psTransporter, ModeImmediate);
				}
			}
		}
		if (!waiting && psTransporter->psGroup != nullptr && psTransporter->psGroup->getNumMembers() > 1)
		{
			strikeTeam = cargoIds(psTransporter);
			homeBase = idsOf(apsStructLists[0]);
			launchTransporter(psTransporter);
		}
	}

	Outcome outcome(size_t fromLevel) const
	{
		Outcome o;
		o.levels.assign(levels.begin() + long(fromLevel), levels.end());
		o.won = hasPlayerWon();
		o.lost = hasPlayerLost();
		if (psWScreen != nullptr)
		{
			if (WIDGET *psTitle = widgGetFromID(psWScreen, IDMISSIONRES_TXT))
			{
				o.title = psTitle->getString().toStdString();
			}
		}
		return o;
	}

	bool campaignOver() const { return hasPlayerWon() || hasPlayerLost(); }

	std::vector<std::string> levels;
	std::vector<uint32_t> strikeTeam;
	std::set<uint32_t> homeBase;
};

TEST_F(CampaignPlay, PlaysThroughAndEachMissionSaveGoesOnToTheSameEndAndTheTimedMissionCanBeLost)
{
	auto log = std::make_unique<LogCapture>();
	ASSERT_TRUE(startGameLoop());
	levels.push_back(aLevelName);
	ASSERT_EQ(mission.type, LDS_CAMSTART);
	ASSERT_NE(transporterIn(apsDroidLists[0]), nullptr) << "the home map brings the transporter";

	// The home base mission: the camp falls, the strike team boards and the transporter leaves for CAM_1B.
	ASSERT_TRUE(playUntil([] { return std::string(aLevelName) == "CAM_1A" && apsStructLists[1].empty(); }, 3000));
	ASSERT_TRUE(saveGame("savegames/campaign/Home.gam", GTYPE_SAVE_MIDMISSION));
	const size_t afterHomeSave = levels.size();
	ASSERT_TRUE(playUntil([] { return mission.type == LDS_MKEEP; }, 3000));

	// Off world: the home base waits in the mission record, the transporter with the strike team flies in.
	EXPECT_EQ(std::string(aLevelName), "CAM_1B");
	EXPECT_EQ(radarRebuildPicture().columns, unsigned(scrollMaxX - scrollMinX)) << "the radar follows the map";
	EXPECT_FALSE(strikeTeam.empty());
	EXPECT_EQ(idsOf(mission.apsStructLists[0]), homeBase) << "the home base is kept aside whole";
	EXPECT_TRUE(idsOf(apsStructLists[0]).empty());
	ASSERT_TRUE(playUntil(
	    [this]
	    {
		    const auto &onMap = apsDroidLists[0];
		    return std::all_of(strikeTeam.begin(), strikeTeam.end(),
		                       [&](uint32_t id) { return findDroidInList(onMap, id) != nullptr; });
	    },
	    2000, false));
	EXPECT_EQ(idsOf(mission.apsStructLists[0]), homeBase);
	ASSERT_TRUE(playUntil([] { return transporterIn(mission.apsDroidLists[0]) != nullptr; }, 2000, false))
	    << "the emptied transporter flies back out to the mission record";
	EXPECT_TRUE(cargoIds(transporterIn(mission.apsDroidLists[0])).empty());
	EXPECT_TRUE(missionCanReEnforce()) << "once the strike team is down, units from home can follow";
	EXPECT_EQ(mission.ETA, 120 * 1000);
	ASSERT_TRUE(saveGame("savegames/campaign/Offworld.gam", GTYPE_SAVE_MIDMISSION));
	const size_t afterOffworldSave = levels.size();
	ASSERT_TRUE(playUntil(
	    [this]
	    {
		    return std::count_if(apsDroidLists[0].begin(), apsDroidLists[0].end(),
		                         [&](const DROID *d)
		                         {
			                         return !d->isTransporter() &&
			                                std::find(strikeTeam.begin(), strikeTeam.end(), d->id) == strikeTeam.end();
		                         }) >= 4;
	    },
	    4000, false))
	    << "reinforcements land without the player launching the transporter";
	EXPECT_FALSE(apsStructLists[1].empty()) << "they land while the supply post stands";

	// Home again: the result screen between, then the timed mission on the grown home map.
	ASSERT_TRUE(playUntil([] { return mission.type == LDS_EXPAND; }, 4000));
	EXPECT_EQ(std::string(aLevelName), "CAM_1C");
	EXPECT_TRUE(mission.apsStructLists[0].empty());
	EXPECT_TRUE(mission.apsDroidLists[0].empty());
	for (uint32_t id : homeBase)
	{
		EXPECT_NE(findStructInList(apsStructLists[0], id), nullptr) << "home structure " << id << " is back";
	}
	const int32_t lzX = mission.homeLZ_X, lzY = mission.homeLZ_Y;
	for (const DROID *psDroid : apsDroidLists[0])
	{
		if (std::find(strikeTeam.begin(), strikeTeam.end(), psDroid->id) != strikeTeam.end())
		{
			EXPECT_LE(std::abs(psDroid->pos.x - lzX), 21 * 128) << "returned near the home landing zone";
			EXPECT_LE(std::abs(psDroid->pos.y - lzY), 21 * 128);
		}
	}
	EXPECT_EQ(transporterIn(apsDroidLists[0]), nullptr) << "the transporter is not kept at home";
	EXPECT_GE(mission.time, 0) << "the mission runs against the clock";
	EXPECT_EQ(radarRebuildPicture().columns, unsigned(scrollMaxX - scrollMinX));
	EXPECT_EQ(radarRebuildPicture().rows, unsigned(scrollMaxY - scrollMinY));
	ASSERT_TRUE(saveGame("savegames/campaign/Valley.gam", GTYPE_SAVE_MIDMISSION));
	const size_t afterValleySave = levels.size();
	ASSERT_TRUE(playUntil([this] { return campaignOver(); }, 4000));
	const Outcome ended = outcome(0);
	EXPECT_TRUE(ended.won);
	EXPECT_EQ(ended.title, "OBJECTIVE ACHIEVED");
	EXPECT_EQ(ended.levels, (std::vector<std::string>{"CAM_1A", "CAM_1B", "CAM_1C"}));
	EXPECT_EQ(widgGetFromID(psWScreen, IDMISSIONRES_CONTINUE), nullptr) << "a won campaign offers only the quit";
	EXPECT_NE(widgGetFromID(psWScreen, IDMISSIONRES_QUIT), nullptr);

	// Each save loads into the running program and plays on to the same end.
	const struct
	{
		const char *save;
		size_t from;
	} saves[] = {{"savegames/campaign/Home.gam", afterHomeSave},
	             {"savegames/campaign/Offworld.gam", afterOffworldSave},
	             {"savegames/campaign/Valley.gam", afterValleySave}};
	for (const auto &s : saves)
	{
		SCOPED_TRACE(s.save);
		ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad(s.save)));
		const size_t start = levels.size();
		ASSERT_TRUE(playUntil([this] { return campaignOver(); }, 8000));
		Outcome expected = ended;
		expected.levels.assign(ended.levels.begin() + long(s.from), ended.levels.end());
		EXPECT_EQ(outcome(start).levels, expected.levels);
		EXPECT_EQ(outcome(start).won, expected.won);
		EXPECT_EQ(outcome(start).title, expected.title);
	}
	// No mission, played on or from a save, enables a design the player's list does not hold.
	EXPECT_FALSE(log->contains("was not found"));
	log.reset();

	// The timed mission left alone runs out of time and is lost on the result screen.
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/campaign/Valley.gam")));
	ASSERT_TRUE(playUntil([this] { return campaignOver(); }, 5000, false));
	EXPECT_TRUE(hasPlayerLost());
	EXPECT_EQ(outcome(0).title, "OBJECTIVE FAILED");
	EXPECT_NE(widgGetFromID(psWScreen, IDMISSIONRES_LOAD), nullptr);
	EXPECT_NE(widgGetFromID(psWScreen, IDMISSIONRES_QUIT), nullptr);
	EXPECT_EQ(widgGetFromID(psWScreen, IDMISSIONRES_CONTINUE), nullptr);
	EXPECT_TRUE(isGameTimeStopped()) << "a single-player result screen pauses the game";

	// "Load Saved Game" opens the dialog on this campaign's saves (saved within one second of each other, so their
	// order is not checked); cancelling it leaves the result screen as it was.
	intProcessMissionResult(IDMISSIONRES_LOAD);
	ASSERT_TRUE(bLoadSaveDialogUp);
	std::set<std::string> listed;
	for (const auto &entry : loadSaveEntries())
	{
		listed.insert(entry.first);
	}
	EXPECT_EQ(listed, (std::set<std::string>{"Valley", "Offworld", "Home"}));
	closeLoadSaveScreen(true);
	EXPECT_FALSE(bLoadSaveDialogUp);
	EXPECT_TRUE(missionResultScreenUp);
	EXPECT_NE(widgGetFromID(psWScreen, IDMISSIONRES_LOAD), nullptr);
}

// Each mission autosaves as it starts, and the home base again once its camp is cleared: the title screen then
// offers "Continue Last Save" with the newest of them, and each autosave loads and plays on to the campaign's end.
TEST_F(CampaignPlay, EachMissionAutosavesAsItStartsAndTheHomeBaseOnceItsCampIsClear)
{
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	runTasks = true;
	const fs::path folder = writeDir / "savegames/campaign/auto";
	// The autosaves so far, each renamed as it appears: a name tells the second of its save, and this game runs
	// faster than the clock, so that two autosaves would share one name.
	std::vector<std::string> names;
	const auto autosaves = [&]
	{
		std::error_code error;
		for (const auto &entry : fs::directory_iterator(folder, error))
		{
			const std::string name = entry.path().filename().string();
			if (std::find(names.begin(), names.end(), name) == names.end())
			{
				names.push_back(std::to_string(names.size()) + " " + name);
				fs::rename(entry.path(), folder / names.back());
			}
		}
		return names;
	};
	ASSERT_TRUE(startGameLoop());
	ASSERT_TRUE(playUntil([&] { return autosaves().size() == 1; }, 20)) << "the first mission's start";
	ASSERT_TRUE(playUntil([&] { return autosaves().size() == 2; }, 3000)) << "the camp cleared";
	EXPECT_EQ(std::string(aLevelName), "CAM_1A");
	ASSERT_TRUE(playUntil([&] { return autosaves().size() == 3; }, 3000)) << "the off-world mission's start";
	EXPECT_EQ(std::string(aLevelName), "CAM_1B");
	ASSERT_TRUE(playUntil([&] { return autosaves().size() == 4; }, 4000)) << "home again";
	EXPECT_EQ(std::string(aLevelName), "CAM_1C");
	for (const std::string &name : autosaves())
	{
		EXPECT_TRUE(fs::exists(folder / name / "save-info.json")) << name;
	}
	const std::vector<std::string> written = autosaves();
	ASSERT_TRUE(findNewestSave());
	EXPECT_FALSE(lastSaveIsSkirmish());
	// (saves of one second share their epoch, so which of them counts as the newest is not checked)
	EXPECT_EQ(lastSavePath().rfind("savegames/campaign/auto/", 0), 0u) << lastSavePath();
	// The newest, loaded, plays on to the end without another (its level does not start again); the oldest goes
	// through the camp and the two missions after it once more, and autosaves at each.
	const struct
	{
		std::string name;
		size_t autosavesAfter;
	} loads[] = {{written.back(), 4}, {written.front(), 7}};
	for (const auto &load : loads)
	{
		SCOPED_TRACE(load.name);
		ASSERT_TRUE(
		    loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/campaign/auto/" + load.name + ".gam")));
		ASSERT_TRUE(playUntil([this] { return campaignOver(); }, 8000));
		EXPECT_TRUE(hasPlayerWon());
		EXPECT_EQ(autosaves().size(), load.autosavesAfter);
	}
	runTasks = false;
}

// Leaving the home base for an off-world mission releases the level (its scripts among it) a frame before the
// next one loads: that frame plays no tick of the released level, whose sightings no script could be told of.
TEST_F(CampaignPlay, TheFrameBetweenTheHomeBaseAndAnOffWorldMissionPlaysNoTickOfTheReleasedLevel)
{
	ASSERT_TRUE(startGameLoop());
	levels.push_back(aLevelName);
	for (int i = 0; i < 20; ++i)
	{
		ASSERT_TRUE(frame());
	}
	// As the mission's script asks for the next level once the transporter has left.
	snprintf(aLevelName, sizeof(aLevelName), "%s", "CAM_1B");
	prevMissionType = mission.type;
	nextMissionType = LDS_MKEEP;
	loopMissionState = 5;
	LogCapture log;
	bool released = false;
	for (int i = 0; i < 10 && levels.size() == 1; ++i)
	{
		if (loopMissionState != 3)
		{
			ASSERT_TRUE(frame());
			continue;
		}
		released = true;
		const uint32_t before = gameTime;
		campaignNow += 100;
		const int code = gameLoop();
		EXPECT_EQ(gameTime, before) << "a tick ran on the released level";
		EXPECT_EQ(code, GAMECODE_NEWLEVEL);
		ASSERT_TRUE(goOn(code));
	}
	ASSERT_EQ(levels, (std::vector<std::string>{"CAM_1A", "CAM_1B"}));
	EXPECT_TRUE(released) << "the level was released a frame before the next one loaded";
	const auto assertion = std::find_if(log.lines.begin(), log.lines.end(), [](const auto &line)
	                                    { return line.text.find("Assert in") != std::string::npos; });
	EXPECT_EQ(log.count("Assert in"), 0u) << (assertion == log.lines.end() ? "" : assertion->text);
}

// Units from home follow the strike team off world: the player loads a truck into the waiting transporter and
// launches it; the transporter sets out at the first tick less than ten seconds before the interval ends and lands
// the truck, though nothing draws the transporter timer (no window here, as in a headless run).
TEST_F(CampaignPlay, LaunchedReinforcementsSetOutTenSecondsBeforeTheirTimeWithNoTimerDrawn)
{
	ASSERT_TRUE(startGameLoop());
	levels.push_back(aLevelName);
	ASSERT_TRUE(playUntil([] { return mission.type == LDS_MKEEP; }, 6000));
	ASSERT_TRUE(playUntil([] { return transporterIn(mission.apsDroidLists[0]) != nullptr; }, 2000, false));
	ASSERT_EQ(mission.ETA, 120 * 1000);
	DROID *psTransporter = transporterIn(mission.apsDroidLists[0]);
	const auto truck = std::find_if(mission.apsDroidLists[0].begin(), mission.apsDroidLists[0].end(),
	                                [](const DROID *d) { return d->droidType == DROID_CONSTRUCT; });
	ASSERT_NE(truck, mission.apsDroidLists[0].end()) << "a truck stayed at home";
	const uint32_t truckId = (*truck)->id;
	// The player's hands in the transporter screen: the truck into the transporter, then the launch button.
	setCurrentTransporter(psTransporter, true);
	transporterAddDroid(psTransporter, *truck);
	intHandleTransporterLaunch();
	ASSERT_EQ(psTransporter->action, DACTION_TRANSPORTWAITTOFLYIN);
	const uint32_t due = getReinforceStartTime() + uint32_t(mission.ETA);

	const auto onMap = [&] { return findDroidInList(apsDroidLists[0], psTransporter->id) != nullptr; };
	ASSERT_TRUE(playUntil(onMap, 1300, false)) << "the reinforcements never set out";
	EXPECT_EQ(gameTime, due - 10000 + 100) << "the first tick less than ten seconds before the end";
	EXPECT_EQ(psTransporter->order.type, DORDER_TRANSPORTIN);
	ASSERT_TRUE(playUntil([&] { return findDroidInList(apsDroidLists[0], truckId) != nullptr; }, 1000, false))
	    << "the truck is landed";
}

// The campaign selector's start: the bundled campaign list's entry names the first level, and a single-player
// campaign set up as the selector does it starts there and runs.
TEST_F(CampaignPlay, TheBundledCampaignListStartsRidgelineAsTheSelectorDoes)
{
	const auto document = vxLoadJsonObjectFromFile("campaigns/ridgeline.json");
	ASSERT_TRUE(document.has_value());
	const auto entry = document->get<CAMPAIGN_FILE>();
	EXPECT_EQ(entry.name, "Ridgeline");
	initSinglePlayerGameState(CAMPAIGN);
	snprintf(aLevelName, sizeof(aLevelName), "%s", entry.level.c_str());
	ASSERT_TRUE(startGameLoop());
	EXPECT_EQ(std::string(aLevelName), "CAM_1A");
	EXPECT_EQ(mission.type, LDS_CAMSTART);
	const uint32_t started = gameTime;
	for (int i = 0; i < 30; ++i)
	{
		ASSERT_TRUE(frame());
	}
	EXPECT_GE(gameTime, started + 2000) << "the lock-step ticks with the local player alone";
}

// The home base's every panel offers something: the factory the trucks and combat designs the base starts with, the
// trucks its buildings, the research facility its first topics; and the reticule's buttons open them.
// The mission also tells its objective on the console as it starts: its briefing has no film to show it.
TEST_F(CampaignPlay, TheHomeBaseOffersDesignsBuildingsAndResearchFromTheStart)
{
	initSinglePlayerGameState(CAMPAIGN);
	snprintf(aLevelName, sizeof(aLevelName), "CAM_1A");
	std::vector<std::string> lines;
	const ConsoleMessageListener listener =
	    std::make_shared<std::function<void(const ConsoleMessage &)>>([&lines](const ConsoleMessage &m)
	                                                                   { lines.emplace_back(m.text); });
	addConsoleMessageListener(listener);
	{
		LogCapture log;
		ASSERT_TRUE(startGameLoop());
		ASSERT_EQ(std::string(aLevelName), "CAM_1A");
		for (int i = 0; i < 5; ++i)
		{
			ASSERT_TRUE(frame());
		}
		EXPECT_FALSE(log.contains("was not found")) << "the mission enables a design or part the game lacks";
	}
	removeConsoleMessageListener(listener);
	EXPECT_NE(std::find_if(lines.begin(), lines.end(),
	                       [](const std::string &line) { return line.rfind("Objective: ", 0) == 0; }),
	          lines.end())
	    << "the objective is on the console at the start";
	const auto factory = std::find_if(apsStructLists[0].begin(), apsStructLists[0].end(),
	                                  [](const STRUCTURE *s) { return s->isFactory(); });
	ASSERT_NE(factory, apsStructLists[0].end());
	std::set<std::string> designs;
	for (const DROID_TEMPLATE *t : factoryTemplateList(*factory))
	{
		designs.insert(t->id);
	}
	std::set<std::string> buildings;
	for (const STRUCTURE_STATS *st : fillStructureList(0, 100, false))
	{
		buildings.insert(st->id);
	}
	// The base's own tanks wait for a factory module: their body is too large for the factory as it stands.
	for (const char *id : {"Truck", "Skirmisher"})
	{
		EXPECT_EQ(designs.count(id), 1u) << id << " is not offered by the factory";
	}
	for (const char *id : {"A0PowerGenerator", "A0ResourceExtractor", "A0LightFactory", "A0ResearchFacility"})
	{
		EXPECT_EQ(buildings.count(id), 1u) << id << " is not offered to the trucks";
	}
	const RESEARCH *topic = getResearch("R-Wpn-Rivet-Damage01");
	ASSERT_NE(topic, nullptr);
	EXPECT_TRUE(playerResearchLists[0][topic->index].possible) << "the research facility has nothing to start";
	for (int button : {1, 2, 3, 4})
	{
		EXPECT_FALSE(reticuleButtonStates[button].filename.empty())
		    << "reticule button " << button << ": " << reticuleButtonStates[button].tip;
	}
}

// The Tutorial menu's two games: each level loads from the level list and its script sets it up (the tutorial in
// tutorial mode, which does not outlive it) and gives the reticule's buttons their pictures.
TEST_F(CampaignPlay, TheTutorialAndFastPlayLevelsStartAndSetUpTheirGame)
{
	const struct
	{
		const char *level;
		bool tutorial;
		int32_t power;
	} levels[] = {{"TUTORIAL3", true, 1000}, {"FASTPLAY", false, 2000}};
	for (const auto &c : levels)
	{
		SCOPED_TRACE(c.level);
		initSinglePlayerGameState(CAMPAIGN);
		snprintf(aLevelName, sizeof(aLevelName), "%s", c.level);
		// The tutorial menu switches the groups bar off for the tutorial.
		setGroupsMenuEnabled(!c.tutorial);
		ASSERT_TRUE(startGameLoop());
		EXPECT_EQ(mission.type, LDS_CAMSTART);
		const uint32_t started = gameTime;
		for (int i = 0; i < 30; ++i)
		{
			ASSERT_TRUE(frame());
		}
		EXPECT_GE(gameTime, started + 2000);
		EXPECT_EQ(bInTutorial, c.tutorial);
		EXPECT_EQ(getPower(0), c.power);
		EXPECT_FALSE(reticuleButtonStates[3].filename.empty()) << "the build button has its picture";
		// A panel with nothing to show is greyed out with a tip that says what it needs; its key opens nothing and
		// reports no failed panel.
		EXPECT_TRUE(reticuleButtonStates[6].filename.empty()) << "no commander, yet the commanders button is usable";
		EXPECT_EQ(reticuleButtonStates[6].tip, "Commanders - manufacture commanders first");
		EXPECT_FALSE(reticuleButtonStates[2].filename.empty() == structureExists(0, REF_RESEARCH, true, false))
		    << "the research button follows the research facility";
		{
			LogCapture log;
			kf_ChooseCommand();
			ASSERT_TRUE(frame());
			EXPECT_FALSE(log.contains("Failed to show interface"));
			EXPECT_EQ(intMode, INT_NORMAL);
		}
		EXPECT_FALSE(apsStructLists[1].empty()) << "the raiders have something to attack";
		EXPECT_FALSE(hasPlayerWon() || hasPlayerLost());
		// The factory offers the combat unit the level's lessons or its fight need.
		const auto factory = std::find_if(apsStructLists[0].begin(), apsStructLists[0].end(),
		                                  [](const STRUCTURE *s) { return s->isFactory(); });
		ASSERT_NE(factory, apsStructLists[0].end());
		const auto offered = factoryTemplateList(*factory);
		EXPECT_TRUE(
		    std::any_of(offered.begin(), offered.end(), [](const DROID_TEMPLATE *t) { return t->id == "Skirmisher"; }))
		    << offered.size() << " designs offered";
		if (c.tutorial)
		{
			// The lessons follow what the player does: a truck selected, then a research facility built, leads to
			// lesson 3 (its button, manufacture, flashes) and makes the research button usable.
			const auto truck = std::find_if(apsDroidLists[0].begin(), apsDroidLists[0].end(),
			                                [](const DROID *d) { return d->droidType == DROID_CONSTRUCT; });
			ASSERT_NE(truck, apsDroidLists[0].end());
			droidSelect(*truck);
			triggerEventSelected();
			ASSERT_TRUE(frame());
			EXPECT_TRUE(reticuleButtonStates[3].flashing) << "lesson 2 shows its build button";
			const auto lab = std::find_if(asStructureStats.begin(), asStructureStats.end(),
			                              [](const STRUCTURE_STATS &st) { return st.id == "A0ResearchFacility"; });
			ASSERT_NE(lab, asStructureStats.end());
			STRUCTURE *built = buildStructureNewId(&*lab, (*truck)->pos.x + 3 * TILE_UNITS,
			                                       (*truck)->pos.y + 3 * TILE_UNITS, 0, false);
			ASSERT_NE(built, nullptr);
			buildingComplete(built);
			triggerEventStructBuilt(built, *truck);
			ASSERT_TRUE(frame());
			EXPECT_FALSE(reticuleButtonStates[3].flashing);
			EXPECT_TRUE(reticuleButtonStates[1].flashing) << "lesson 3 shows its manufacture button";
			EXPECT_FALSE(reticuleButtonStates[2].filename.empty()) << "the research button is usable";
		}
		stopGameLoop();
		EXPECT_EQ(getGroupsMenuEnabled(), vex_getGroupMenu()) << "the games after it show the bar as set";
	}
}

// A level list naming a missing mission, a mission script that fails while going off world, and a save of a mission
// this game does not know: each fails with its message, and what was loaded is released whole.
TEST_F(CampaignPlay, AMissingMissionABrokenScriptAndAForeignSaveFailWithTheirMessage)
{
	writeFile(root / "extra/wrf/broken.vrf", "directory \"script/campaign\"\nfile JAVASCRIPT \"broken.js\"\n");
	writeFile(root / "extra/script/campaign/broken.js", "function eventStartLevel( {\n");
	registerSearchPath((root / "extra").string(), 0);
	const std::string lev =
	    "camstart CAM_GONE dataset MULTI_CAM_1 game \"campaign/gone.gam\"\n"
	    "miss_keep CAM_BROKEN dataset MULTI_CAM_1 game \"campaign/cam1b.gam\" data \"wrf/broken.vrf\"\n";
	ASSERT_TRUE(levParse(lev.data(), lev.size(), SEARCH_PATH_CAMPAIGN, false, nullptr));
	{
		LogCapture log;
		EXPECT_FALSE(levLoadData("CAM_GONE", nullptr, nullptr, GTYPE_NEW_GAME));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Failed to start mission, missiontype = 2, game, campaign/gone.gam"));
		EXPECT_TRUE(levReleaseAll());
		EXPECT_EQ(mission.type, LDS_NONE);
	}

	// Going off world to a level whose script does not compile: the load stops after the switch, and releasing it
	// frees the off-world map and the home base alike.
	ASSERT_TRUE(startGameLoop());
	ASSERT_TRUE(saveGame("savegames/campaign/Ours.gam", GTYPE_SAVE_MIDMISSION));
	snprintf(aLevelName, sizeof(aLevelName), "%s", "CAM_BROKEN");
	missionDestroyObjects();
	ASSERT_TRUE(missionPrepareNext(LDS_MKEEP));
	EXPECT_EQ(loopMissionState, 3u) << "an off-world level follows at once, without a result screen";
	{
		LogCapture log;
		EXPECT_FALSE(levLoadData("CAM_BROKEN", nullptr, nullptr, GTYPE_NEW_GAME));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Failed resLoad(wrf/broken.vrf"));
	}
	EXPECT_TRUE(levReleaseAll());
	EXPECT_EQ(mission.type, LDS_NONE);
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		EXPECT_TRUE(apsDroidLists[player].empty());
		EXPECT_TRUE(apsStructLists[player].empty());
		EXPECT_TRUE(mission.apsDroidLists[player].empty());
		EXPECT_TRUE(mission.apsStructLists[player].empty());
	}

	// A save of a mission of another campaign: its level is not in this game's level list.
	const std::filesystem::path foreign = writeDir / "savegames/campaign/Foreign";
	std::filesystem::copy(writeDir / "savegames/campaign/Ours", foreign);
	std::string gam;
	{
		std::ifstream in(foreign / "gam.json");
		gam.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	const size_t at = gam.find("\"CAM_1A\"");
	ASSERT_NE(at, std::string::npos);
	gam.replace(at, 8, "\"CAM_9Z\"");
	writeFile(foreign / "gam.json", gam);
	{
		LogCapture log;
		EXPECT_FALSE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/campaign/Foreign.gam")));
		EXPECT_TRUE(log.contains("CAM_9Z"));
	}
	EXPECT_EQ(mission.type, LDS_NONE);
	// Our own save still loads after that.
	EXPECT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/campaign/Ours.gam")));
	EXPECT_EQ(mission.type, LDS_CAMSTART);
}
} // namespace
