// Save locations: the bounded autosave folder, deleting saves of both forms, finding the newest save, the default
// save name, and an autosave written at the next event dispatch.
#include "lib/netplay/netplayer.h"
#include "levelstart_fixture.h"

#include "lib/sdl/vxthreads.h"
#include "src/data/levels.h"
#include "src/hci/interfaceflags.h"
#include "src/main/gamestart.h"
#include "src/mission/scores.h"
#include "src/save/saveload.h"
#include "src/save/savename.h"

#include <SDL3/SDL.h>

namespace fs = std::filesystem;

namespace
{
class SaveLocationTest : public VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
	}
	// A save folder of the current form whose "save-info.json" holds the given text (none when null).
	void makeSave(const std::string &folder, const char *info)
	{
		fs::create_directories(writeDir / folder);
		writeFile(writeDir / folder / "gam.json", "{}");
		if (info)
		{
			writeFile(writeDir / folder / "save-info.json", info);
		}
	}
	void makeSaveOfEpoch(const std::string &folder, int64_t epoch)
	{
		makeSave(folder, ("{\"epoch\": " + std::to_string(epoch) + "}").c_str());
	}
	size_t savesIn(const std::string &folder) const
	{
		size_t count = 0;
		for (const auto &entry : fs::directory_iterator(writeDir / folder))
		{
			count += entry.is_directory() && entry.path().filename() != "auto";
		}
		return count;
	}
};

TEST_F(SaveLocationTest, TheAutosaveFolderKeepsItsBoundByDeletingTheOldest)
{
	const std::string auto3 = "savegames/skirmish/auto";
	for (int i = 0; i < 35; ++i)
	{
		makeSaveOfEpoch(auto3 + "/save" + std::to_string(i), 1000 + i);
	}
	fs::create_directories(writeDir / auto3 / "auto"); // neither counted nor deleted
	freeAutoSaveSlot(SAVEGAME_LOC_SKIRMISH_AUTO);
	EXPECT_EQ(savesIn(auto3), 35u);
	// At 36 the oldest goes, so that the autosave about to be written makes 36 again.
	makeSaveOfEpoch(auto3 + "/save35", 999);
	freeAutoSaveSlot(SAVEGAME_LOC_SKIRMISH_AUTO);
	EXPECT_EQ(savesIn(auto3), 35u);
	EXPECT_FALSE(fs::exists(writeDir / auto3 / "save35"));

	makeSaveOfEpoch(auto3 + "/save35", 999);
	makeSave(auto3 + "/unreadable", nullptr); // counted, never chosen
	freeAutoSaveSlot(SAVEGAME_LOC_SKIRMISH_AUTO);
	EXPECT_EQ(savesIn(auto3), 36u);
	EXPECT_FALSE(fs::exists(writeDir / auto3 / "save35"));
	EXPECT_TRUE(fs::exists(writeDir / auto3 / "auto"));

	// A document that is not an object goes first, even when it is the newest.
	makeSave(auto3 + "/weird", "[1]");
	freeAutoSaveSlot(SAVEGAME_LOC_SKIRMISH_AUTO);
	EXPECT_FALSE(fs::exists(writeDir / auto3 / "weird"));
	EXPECT_TRUE(fs::exists(writeDir / auto3 / "save0"));

	// A save whose "epoch" cannot be read stops the clean-up without deleting anything.
	makeSave(auto3 + "/noepoch", "{\"name\": 1}");
	LogCapture log;
	freeAutoSaveSlot(SAVEGAME_LOC_SKIRMISH_AUTO);
	EXPECT_TRUE(log.contains(LOG_ERROR, "failed to remove an autosave game"));
	EXPECT_EQ(savesIn(auto3), 37u);
}

TEST_F(SaveLocationTest, SavesAreDeletedWithEverythingThatBelongsToThem)
{
	// The older form: entries beside the folder, one deleted per autosave, oldest first.
	const fs::path campaignAuto = writeDir / "savegames/campaign/auto";
	makeSaveOfEpoch("savegames/campaign/auto/old", 1);
	writeFile(campaignAuto / "old.gam", "x");
	writeFile(campaignAuto / "old.es", "x");
	writeFile(campaignAuto / "older.gam", "x");
	fs::last_write_time(campaignAuto / "older.gam",
	                    fs::last_write_time(campaignAuto / "old.gam") - std::chrono::hours(1));
	EXPECT_EQ(freeAutoSaveSlot_old("savegames/campaign/auto"), 1);
	EXPECT_FALSE(fs::exists(campaignAuto / "older.gam"));
	EXPECT_EQ(freeAutoSaveSlot_old("savegames/campaign/auto"), 1);
	for (const char *gone : {"old.gam", "old.es", "old"})
	{
		EXPECT_FALSE(fs::exists(campaignAuto / gone)) << gone;
	}
	EXPECT_EQ(freeAutoSaveSlot_old("savegames/campaign/auto"), 0);

	makeSaveOfEpoch("savegames/skirmish/Quick", 5);
	deleteSaveGame("savegames/skirmish/Quick//");
	EXPECT_FALSE(fs::exists(writeDir / "savegames/skirmish/Quick"));

	makeSaveOfEpoch("savegames/skirmish/Kept", 5);
	LogCapture log;
	deleteSaveGame_classic(".gam");
	deleteSaveGame_classic(nullptr);
	EXPECT_TRUE(log.contains("Input gamFileName too short?: .gam"));
	EXPECT_TRUE(log.contains("Null gamFileName"));
	EXPECT_TRUE(fs::exists(writeDir / "savegames/skirmish/Kept/save-info.json"));
}

TEST_F(SaveLocationTest, TheNewestSaveOfAllLocationsIsFound)
{
	EXPECT_FALSE(findNewestSave());
	makeSaveOfEpoch("savegames/campaign/First", 100);
	makeSaveOfEpoch("savegames/skirmish/auto/Later", 200);
	makeSaveOfEpoch("savegames/skirmish/Earlier", 150);
	makeSave("savegames/skirmish/Broken", "{");
	ASSERT_TRUE(findNewestSave());
	EXPECT_TRUE(lastSaveIsSkirmish());
	EXPECT_EQ(lastSavePath(), "savegames/skirmish/auto/Later.gam");

	fs::remove_all(writeDir / "savegames/skirmish");
	ASSERT_TRUE(findNewestSave());
	EXPECT_FALSE(lastSaveIsSkirmish());
	EXPECT_EQ(lastSavePath(), "savegames/campaign/First.gam");
}

TEST_F(SaveLocationTest, TheSuggestedNameNamesTheLevelAndCountsPastTakenNames)
{
	const bool multiPlayer = bMultiPlayer;
	const struct
	{
		const char *level;
		bool skirmish;
		bool cheated;
		const char *name;
	} cases[] = {
	    {"CAM_1B", false, false, "Alpha 2"},           {"CAM_2END", false, false, "Beta End"},
	    {"CAM_3AS", false, false, "Gamma 1 Base"},     {"CAM_1ENDS", false, false, "Alpha End"},
	    {"CAM_3_4S", false, false, "Gamma End Base"},  {"CAM_1B", false, true, "Alpha 2 cheated"},
	    {"Unknown", false, false, "Unknown"},          {"Sk-Rush-T1", true, false, "Sk-Rush"},
	    {"Sk-Rush-T1", true, true, "Sk-Rush cheated"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.level);
		levSetCurrentLevelName(c.level);
		bMultiPlayer = c.skirmish;
		bCheated = c.cheated;
		EXPECT_EQ(suggestSaveName("savegames/campaign").toUtf8(), c.name);
	}
	levSetCurrentLevelName("CAM_1B");
	bMultiPlayer = false;
	bCheated = false;
	makeSaveOfEpoch("savegames/campaign/Alpha 2 2", 1);
	EXPECT_EQ(suggestSaveName("savegames/campaign/").toUtf8(), "Alpha 2"); // no exact match yet
	makeSaveOfEpoch("savegames/campaign/Alpha 2", 1);
	EXPECT_EQ(suggestSaveName("savegames/campaign/").toUtf8(), "Alpha 2 3");
	bMultiPlayer = multiPlayer;
	levSetCurrentLevelName("");
}

class AutoSaveTest : public LevelStartTest
{
protected:
	void TearDown() override
	{
		autosaveEnabled = true;
		bInTutorial = false;
		bCheated = false;
		gameInitialised = false;
		bMultiPlayer = false;
		LevelStartTest::TearDown();
	}
	static void pumpTasks()
	{
		SDL_Event event;
		while (SDL_PollEvent(&event))
		{
			vxRunMainThreadTask(event);
		}
	}
	std::vector<std::string> autosaves() const
	{
		std::vector<std::string> names;
		if (fs::exists(writeDir / "savegames/skirmish/auto"))
		{
			for (const auto &entry : fs::directory_iterator(writeDir / "savegames/skirmish/auto"))
			{
				names.push_back(entry.path().filename().string());
			}
		}
		return names;
	}
};

TEST_F(AutoSaveTest, AnAutosaveIsWrittenAtTheNextDispatchUnlessRefused)
{
	// A human in slot 0 who does not want debug mappings, as the front end sets it up: the game start's reset of the
	// key bindings then leaves debug mappings (which refuse autosaves) off.
	ASSERT_FALSE(NetPlay.players.empty());
	const bool wasAllocated = NetPlay.players[0].allocated;
	NetPlay.players[0].allocated = true;
	struct Restore
	{
		bool value, comms;
		~Restore()
		{
			NetPlay.players[0].allocated = value;
			NetPlay.bComms = comms;
		}
	} restore{wasAllocated, NetPlay.bComms};
	levelmap::LevelMap level;
	level.droids = {place("template", "Truck", 8, 8, 0)};
	ASSERT_TRUE(startLevel(level));
	ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	pumpTasks();
	// A skirmish on this machine alone: a network game (which refuses autosaves) another test left is not this one.
	bMultiPlayer = true;
	NetPlay.bComms = false;
	gameInitialised = true;
	levSetCurrentLevelName("Proving-T1");

	const struct
	{
		bool *flag;
		bool value;
	} refusals[] = {{&autosaveEnabled, false}, {&bInTutorial, true}, {&bCheated, true}};
	for (const auto &r : refusals)
	{
		const bool before = *r.flag;
		*r.flag = r.value;
		EXPECT_FALSE(autoSave(false));
		*r.flag = before;
	}
	pumpTasks();
	EXPECT_TRUE(autosaves().empty());

	ASSERT_TRUE(autoSave(false));
	EXPECT_TRUE(autosaves().empty()); // not before the next dispatch
	pumpTasks();
	const std::vector<std::string> written = autosaves();
	ASSERT_EQ(written.size(), 1u);
	EXPECT_EQ(written[0].rfind("Proving_", 0), 0u) << written[0];
	EXPECT_TRUE(fs::exists(writeDir / "savegames/skirmish/auto" / written[0] / "save-info.json"));

	// A game that ended before the dispatch is not saved.
	ASSERT_TRUE(autoSave(true));
	gameInitialised = false;
	pumpTasks();
	EXPECT_EQ(autosaves().size(), 1u);
	levSetCurrentLevelName("");
}
} // namespace
