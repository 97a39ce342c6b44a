// Where saved games live: the four save locations, finding the newest save, deleting a save with everything that
// belongs to it, and the automatic saves with their bounded count.
#include "src/save/saveload.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/strformat.h"
#include "lib/netplay/replay.h"
#include "lib/sdl/vxthreads.h"
#include "src/control/commandline.h"
#include "src/control/launchstate.h"
#include "src/control/gameloopstate.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/debugmappings.h"
#include "src/objects/gamesettings.h"
#include "src/objects/unitcounts.h"
#include "src/mission/scores.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/gamemode.h"
#include "src/objects/viewnotify.h"
#include "src/save/jsonsave.h"
#include "src/save/savegame.h"
#include "src/save/savename.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/mission/challengestate.h"

#include <physfs.h>

#include <cstring>
#include <ctime>
#include <limits>

// Finds the newest save over the four save folders, deletes saves with their files, and writes
// autosaves while holding their number down. findNewestSave resets the shared epoch and lets
// findLastSaveFrom raise it folder by folder; lastSaveIsSkirmish and lastSavePath then read what
// that search left behind. An autosave takes two steps: autoSave checks whether one is allowed and
// queues autoSaveTask, which later runs on the main thread, makes room, builds a name with the
// time in it and calls saveGame.
std::string sRequestResult;
bool autosaveEnabled = true;

namespace
{
// A location holding this many saves loses its oldest before the next autosave.
constexpr int kAutosaveLimit = 36;

SaveGamePath_t newestSavePath;
// The bar a save must beat. It carries over from one findLastSaveFrom call to the next, and
// findNewestSave's reset starts a new search.
int64_t newestSaveEpoch = 0;
bool newestSaveIsSkirmish = false;
std::string newestSaveGamPath;

// The enum value is the index, so the table must keep the order of SAVEGAME_LOC. The value is not
// range checked here.
const char *locationFolder(SAVEGAME_LOC location)
{
	static const char *const folders[] = {"savegames/campaign", "savegames/campaign/auto", "savegames/skirmish",
	                                      "savegames/skirmish/auto"};
	return folders[location];
}

// The save folders of a location, without the autosave folder inside it or the work folders of a save.
template <typename Visit> void forEachSave(SAVEGAME_LOC location, Visit visit)
{
	VX_PHYSFS_enumerateFolders(locationFolder(location),
	                           [&](const char *name)
	                           {
		                           if (strcmp(name, "auto") != 0 && !isSaveWorkName(name))
		                           {
			                           visit(std::string(name));
		                           }
		                           return true;
	                           });
}

std::string saveInfoPath(SAVEGAME_LOC location, const std::string &name)
{
	return std::string(locationFolder(location)) + "/" + name + "/save-info.json";
}

void autoSaveTask()
{
	// The task was queued, so the game may have ended between the request and this point.
	if (!gameInitialised)
	{
		ASSERT(false, "Skipping autosave - game no longer initialized");
		return;
	}
	const char *folder = bMultiPlayer ? "savegames/skirmish/auto" : "savegames/campaign/auto";
	// Older-form autosaves go first: only when none of them was removed does the newer form lose
	// its oldest save.
	if (freeAutoSaveSlot_old(folder) < 1)
	{
		// The sum picks the autosave location that matches folder: 2 * 0 + 1 is 1, the campaign
		// one, and 2 * 1 + 1 is 3, the skirmish one.
		freeAutoSaveSlot(SAVEGAME_LOC(2 * int(bMultiPlayer) + 1));
	}
	const std::time_t now = std::time(nullptr);
	char when[64] = {};
	std::strftime(when, sizeof(when), "%F_%H%M%S", std::localtime(&now));
	char path[1024];
	// The path must end in a four-character extension, since saveGameDisplayName cuts four
	// characters off for the console line and saveGame takes its folder from what stands before
	// ".gam".
	snprintf(path, sizeof(path), "%s/%s_%s.gam", folder, suggestSaveName(folder).toUtf8().c_str(), when);
	const bool saved = saveGame(path, GTYPE_SAVE_MIDMISSION, true);
	notifyConsoleLine(vxFormatString(saved ? _("AutoSave %s") : _("AutoSave %s failed"), saveGameDisplayName(path)),
	                  CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
}
} // namespace

bool findLastSaveFrom(SAVEGAME_LOC location)
{
	const char *folder = locationFolder(location);
	debug(LOG_SAVEGAME, "looking for last save in %s", folder);
	bool found = false;
	try
	{
		forEachSave(location,
		            [&](const std::string &name)
		            {
			            const std::string info = saveInfoPath(location, name);
			            if (!PHYSFS_exists(info.c_str()))
			            {
				            return;
			            }
			            const auto doc = parseJsonFile(info.c_str());
			            if (!doc)
			            {
				            debug(LOG_SAVEGAME, "weird directory without save-info.json: %s", name.c_str());
				            return;
			            }
			            const int64_t epoch = doc->at("epoch").get<int64_t>();
			            // Strictly greater, starting from 0: a save with epoch 0 is never picked,
			            // and of two saves with the same epoch the one met first stays.
			            if (epoch > newestSaveEpoch)
			            {
				            newestSaveEpoch = epoch;
				            newestSavePath = SaveGamePath_t{location, name};
				            found = true;
				            debug(LOG_SAVEGAME, "found last saved game: %s%s", folder, name.c_str());
			            }
		            });
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "find last save failed:%s", e.what());
		return false;
	}
	return found;
}

bool findNewestSave()
{
	newestSaveEpoch = 0;
	bool found[4] = {};
	for (int location = 0; location < 4; ++location)
	{
		found[location] = findLastSaveFrom(SAVEGAME_LOC(location));
	}
	// Skirmish locations are searched after the campaign ones and report true only for a save
	// newer than those before, so a true from either means the newest is a skirmish save. With
	// campaign at 100, skirmish at 90 gives false and 120 gives true.
	newestSaveIsSkirmish = found[SAVEGAME_LOC_SKIRMISH] || found[SAVEGAME_LOC_SKIRMISH_AUTO];
	newestSaveGamPath = newestSavePath.toPath(SaveGamePath_t::GAM);
	return found[0] || found[1] || found[2] || found[3];
}

bool lastSaveIsSkirmish()
{
	return newestSaveIsSkirmish;
}

const std::string &lastSavePath()
{
	return newestSaveGamPath;
}

void deleteSaveGame(std::string folder)
{
	while (!folder.empty() && folder.back() == '/')
	{
		folder.pop_back();
	}
	for (const char *oldForm : {".gam", ".es"})
	{
		const std::string entry = folder + oldForm;
		if (PHYSFS_exists(entry.c_str()))
		{
			PHYSFS_delete(entry.c_str());
		}
	}
	// The contents go before the folder, because PhysicsFS deletes a directory only when it is
	// empty. A failed deletion is logged and does not end the function.
	VX_PHYSFS_enumerateFiles(folder.c_str(),
	                         [&](const char *name)
	                         {
		                         const std::string path = folder + "/" + name;
		                         debug(LOG_SAVE, "Deleting [%s].", path.c_str());
		                         if (!PHYSFS_delete(path.c_str()))
		                         {
			                         debug(LOG_ERROR, "Warning [%s] could not be deleted due to PhysicsFS error: %s",
			                               path.c_str(), PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		                         }
		                         return true;
	                         });
	PHYSFS_Stat stat;
	if (PHYSFS_stat(folder.c_str(), &stat) && stat.filetype == PHYSFS_FILETYPE_DIRECTORY &&
	    !PHYSFS_delete(folder.c_str()))
	{
		debug(LOG_ERROR, "Warning directory[%s] could not be deleted because %s", folder.c_str(),
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
	}
}

void deleteSaveGame_classic(const char *gamPath)
{
	if (!gamPath)
	{
		ASSERT(false, "Null gamFileName");
		return;
	}
	// Four characters or fewer would leave an empty folder name after the extension is cut. The
	// cut does not look at what the last four characters are.
	if (strlen(gamPath) <= 4)
	{
		ASSERT(false, "Input gamFileName too short?: %s", gamPath);
		return;
	}
	deleteSaveGame(std::string(gamPath, strlen(gamPath) - 4));
}

int freeAutoSaveSlot_old(const char *folder)
{
	return VX_PHYSFS_cleanupOldFilesInFolder(folder, ".gam", -1,
	                                         [](const char *path)
	                                         {
		                                         deleteSaveGame_classic(path);
		                                         return true;
	                                         });
}

// Counts the saves and remembers the one with the lowest epoch, then deletes at most one. Saves
// without a readable save-info.json count towards the limit but cannot be chosen. At 36 saves one
// goes, and the next autosave brings the count back to 36.
void freeAutoSaveSlot(SAVEGAME_LOC location)
{
	int count = 0;
	int64_t oldestEpoch = std::numeric_limits<int64_t>::max();
	std::string oldest;
	try
	{
		forEachSave(location,
		            [&](const std::string &name)
		            {
			            ++count;
			            const std::string info = saveInfoPath(location, name);
			            const auto doc = PHYSFS_exists(info.c_str()) ? parseJsonFile(info.c_str()) : std::nullopt;
			            if (!doc)
			            {
				            return;
			            }
			            // A document that is not an object goes first, whatever its age.
			            const int64_t epoch = doc->is_object() ? doc->at("epoch").get<int64_t>() : 0;
			            if (!doc->is_object() || epoch < oldestEpoch)
			            {
				            oldestEpoch = epoch;
				            oldest = name;
			            }
		            });
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "failed to remove an autosave game: %s", e.what());
		return;
	}
	if (count < kAutosaveLimit)
	{
		return;
	}
	if (oldest.empty())
	{
		ASSERT(false, "Bug: oldestKey can't be empty here");
		return;
	}
	char path[1024];
	snprintf(path, sizeof(path), "%s/%s.gam", locationFolder(location), oldest.c_str());
	debug(LOG_SAVEGAME, "deleting the oldest autosave file %s", path);
	deleteSaveGame_classic(path);
}

bool autoSave(bool force)
{
	// force lifts only the last condition, the campaign tweak; the others refuse a forced autosave
	// as well.
	if (!autosaveEnabled || isMultiplayerNetworkGame() || bInTutorial || debugInputManager().debugMappingsAllowed() ||
	    bCheated || isAutogameEnabled() || NETisReplayPlayback() || (campaignTweakAutosavesOnly() && !force))
	{
		return false;
	}
	notifyConsoleLine(_("AutoSaving..."), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	// Only queued here: a true result says nothing about whether the save succeeds, which
	// autoSaveTask reports on the console.
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC(autoSaveTask));
	return true;
}

std::string SaveGamePath_t::toPath(int extension) const
{
	static const char *const folders[] = {"savegames/campaign", "savegames/campaign/auto", "savegames/skirmish",
	                                      "savegames/skirmish/auto"};
	// An extension other than GAM or JSON, or a loc outside 0 to 3, gives an empty string instead
	// of a path.
	const char *ext = extension == GAM ? ".gam" : (extension == JSON ? ".json" : nullptr);
	if (!ext || loc < 0 || loc > 3)
		return {};
	return std::string(folders[loc]) + "/" + gameName + ext;
}
