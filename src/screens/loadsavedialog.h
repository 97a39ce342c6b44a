// The load/save dialog: 35 slots of one folder, newest first, to pick a save to load, a slot to save into (named
// in an edit box) or a replay to play back. It never loads or writes a game itself: it leaves a path in
// sRequestResult and the request flags for its caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class W_SCREEN;

enum LOADSAVE_MODE : int32_t
{
	LOADSAVE_CAMPAIGN_LOAD_TITLE = 0,
	LOADSAVE_CAMPAIGN_LOAD_RESULT = 1,
	LOADSAVE_CAMPAIGN_LOAD_GAME = 2,
	LOADSAVE_SKIRMISH_LOAD_TITLE = 3,
	LOADSAVE_SKIRMISH_LOAD_GAME = 4,
	LOADSAVE_CAMPAIGN_SAVE_RESULT = 5,
	LOADSAVE_CAMPAIGN_SAVE_GAME = 6,
	LOADSAVE_SKIRMISH_SAVE_GAME = 7,
	LOADSAVE_SKIRMISH_REPLAY = 8,
	LOADSAVE_MULTIPLAY_REPLAY = 9,
	LOADSAVE_AUTO_FOLDER = 0x10,
};

enum : uint32_t
{
	LOADSAVE_FORM = 21001,
	LOADSAVE_CANCEL = 21002,
	LOADSAVE_LABEL = 21003,
	LOADSAVE_BANNER = 21004,
	LOADSAVE_FOLDER_BUTTON = 21010,
	LOADSAVE_SLOT_FIRST = 21011,
	LOADSAVE_SLOT_LAST = 21045,
	LOADSAVE_EDIT_BOX = 21072,
};

extern bool bLoadSaveDialogUp;
extern bool bLoadRequested;
extern bool bReplayLoadRequested;

// The title must stay valid while the dialog is open. Always true.
bool addLoadSave(LOADSAVE_MODE mode, const char *title);
// One input step; true tells the caller to look at sRequestResult (empty: nothing to do).
bool processLoadSaveScreen(bool resetMissionWidgets);
bool closeLoadSaveScreen(bool cancelled);
bool displayLoadSaveScreen();
bool releaseLoadSaveScreen();
void resizeLoadSaveScreen(int oldWidth, int oldHeight, int newWidth, int newHeight);
bool isResultScreenSave();
bool isMidMissionSave();
// The folder a mode lists, with its trailing slash.
std::string loadSaveFolder(LOADSAVE_MODE mode);
// What the dialog lists now (name, epoch), newest first: for tests.
const std::vector<std::pair<std::string, int64_t>> &loadSaveEntries();
// The dialog's screen while it is up, else null: for tests that click its slots.
const std::shared_ptr<W_SCREEN> &loadSaveDialogScreen();
