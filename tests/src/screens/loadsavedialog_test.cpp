// The load/save dialog without a window: what it lists and in which order, the folder button, choosing a save,
// naming a new save with its refusals, and the file-name rules.
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <SDL3/SDL.h>

#include "lib/framework/version.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/screen.h"
#include "src/main/startup.h"
#include "src/objects/gamemode.h"
#include "src/objects/gamesettings.h"
#include "src/save/saveload.h"
#include "src/save/savename.h"
#include "src/screens/loadsavedialog.h"
#include "src/screens/screensize.h"
#include "tests/src/hci/formframes.h"

#include <algorithm>
#include <cstring>

namespace
{
uint32_t fakeTime = 1000;
unsigned screenWidth = 640, screenHeight = 480;

class LoadSaveDialog : public VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		savedRealTime = realTime;
		InputPlatformHooks hooks;
		hooks.gameWidth = [] { return screenWidth; };
		hooks.gameHeight = [] { return screenHeight; };
		hooks.realTime = [] { return fakeTime; };
		hooks.textInputActive = [] { return true; }; // the name box takes the typed keys
		inputSetPlatformHooks(hooks);
		vxPlatformInit(0, nullptr);
		inputInitialise();
		widgStartup();
	}
	void TearDown() override
	{
		releaseLoadSaveScreen();
		widgShutdown();
		realTime = savedRealTime;
		inputSetPlatformHooks({});
		VfsTest::TearDown();
	}

	uint32_t savedRealTime = 0;

	void save(const std::string &folder, int64_t epoch, const std::string &tag = "[0, 0, 0]")
	{
		writeFile(folder + "/save-info.json",
		          "{\"epoch\": " + std::to_string(epoch) + ", \"latestTagArray\": " + tag + "}");
	}
	static std::string ourTag(int bump)
	{
		const auto v = parseVersionString(vexmoorVersionNumber()).value_or(ParsedVersion{});
		return "[" + std::to_string(v.major) + ", " + std::to_string(v.minor) + ", " +
		       std::to_string(v.revision + bump) + "]";
	}
	// The screen position of slot i (0 is the folder button) in a 640 x 480 window.
	static std::pair<int, int> slot(int i)
	{
		static const int columns[3] = {31, 216, 401};
		return {16 + columns[i / 12] + 20, 15 + 58 + 33 * (i % 12) + 10};
	}
	// The dialog's main form opens with its animation as it is drawn; two drawn frames 200 ms apart open it.
	static void settle()
	{
		for (int i = 0; i < 2; ++i)
		{
			realTime += 200;
			displayAnimatedForms({loadSaveDialogScreen()});
		}
	}
	// A click on the drawn dialog: press in one step and release in the next, each followed by a step of the dialog.
	static bool click(std::pair<int, int> at)
	{
		settle();
		mouse(at.first, at.second, true);
		const bool pressStep = processLoadSaveScreen(false);
		nextFrame();
		mouse(at.first, at.second, false);
		const bool releaseStep = processLoadSaveScreen(false);
		nextFrame();
		return pressStep || releaseStep;
	}
	static void mouse(int x, int y, bool down)
	{
		SDL_MouseMotionEvent m{};
		m.type = SDL_EVENT_MOUSE_MOTION;
		m.x = float(x);
		m.y = float(y);
		inputHandleMouseMotionEvent(m);
		SDL_MouseButtonEvent e{};
		e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
		e.button = SDL_BUTTON_LEFT;
		e.down = down;
		e.x = float(x);
		e.y = float(y);
		inputHandleMouseButtonEvent(e);
	}
	static void key(SDL_Scancode code, bool down)
	{
		SDL_KeyboardEvent e{};
		e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
		e.scancode = code;
		e.key = SDL_GetKeyFromScancode(code, SDL_KMOD_NONE, false);
		e.down = down;
		inputHandleKeyEvent(e);
	}
	static void nextFrame()
	{
		fakeTime += 1000;
		inputNewFrame();
	}
};

TEST_F(LoadSaveDialog, ListsTheNewestSavesOfTheFolderAndHidesNewerVersionsAndTheAutoFolder)
{
	for (int i = 0; i < 37; ++i)
	{
		save("savegames/skirmish/s" + std::to_string(i), 1000 + i);
	}
	save("savegames/skirmish/future", 5000, ourTag(1));
	save("savegames/skirmish/short", 4000, "[0]"); // missing numbers count as 0
	save("savegames/skirmish/auto", 6000);
	writeFile("savegames/skirmish/broken/save-info.json", "not json");
	LogCapture log;
	addLoadSave(LOADSAVE_SKIRMISH_LOAD_TITLE, "Load");
	ASSERT_TRUE(bLoadSaveDialogUp);
	const auto &entries = loadSaveEntries();
	ASSERT_EQ(entries.size(), 38u) << "37 of this version and the short tag";
	EXPECT_EQ(entries.front().first, "short");
	EXPECT_EQ(entries[1].first, "s36");
	closeLoadSaveScreen(true);

	// Choosing a listed save leaves its path for the caller.
	addLoadSave(LOADSAVE_SKIRMISH_LOAD_TITLE, "Load");
	EXPECT_TRUE(click(slot(2)));
	EXPECT_EQ(sRequestResult, "savegames/skirmish/s36.gam");
	EXPECT_TRUE(bLoadRequested);
	EXPECT_FALSE(bLoadSaveDialogUp);

	// The folder button switches to the autosave folder and back.
	addLoadSave(LOADSAVE_SKIRMISH_LOAD_TITLE, "Load");
	EXPECT_FALSE(click(slot(0)));
	ASSERT_TRUE(bLoadSaveDialogUp);
	ASSERT_EQ(loadSaveEntries().size(), 0u) << "the autosave folder holds no save of its own here";
	EXPECT_FALSE(click(slot(0)));
	EXPECT_EQ(loadSaveEntries().size(), 38u);
}

TEST_F(LoadSaveDialog, ReplaysAreListedOnceAndAnUnreadableInfoStopsTheListing)
{
	writeFile("replay/skirmish/game.vxrp", "x");
	writeFile("replay/skirmish/game.vxrp.bak", "x");
	writeFile("replay/skirmish/.vxrp", "x");
	addLoadSave(LOADSAVE_SKIRMISH_REPLAY, "Replay");
	ASSERT_EQ(loadSaveEntries().size(), 1u);
	EXPECT_EQ(loadSaveEntries().front().first, "game");
	EXPECT_TRUE(click(slot(1)));
	EXPECT_EQ(sRequestResult, "replay/skirmish/game.vxrp");
	EXPECT_TRUE(bReplayLoadRequested);

	save("savegames/campaign/ok", 10);
	// A key missing or of the wrong type stops the listing; the dialog opens with what was listed before.
	for (const char *info :
	     {"{\"epoch\": \"soon\", \"latestTagArray\": [0, 0, 0]}", "{\"epoch\": 5, \"latestTagArray\": null}",
	      "{\"epoch\": 5, \"latestTagArray\": 7}", "{\"epoch\": 5}", "{\"latestTagArray\": [0, 0, 0]}"})
	{
		SCOPED_TRACE(info);
		writeFile("savegames/campaign/bad/save-info.json", info);
		LogCapture log;
		addLoadSave(LOADSAVE_CAMPAIGN_LOAD_TITLE, "Load");
		EXPECT_TRUE(bLoadSaveDialogUp);
		EXPECT_TRUE(log.contains("can't load game:"));
		EXPECT_TRUE(std::none_of(loadSaveEntries().begin(), loadSaveEntries().end(),
		                         [](const auto &entry) { return entry.first == "bad"; }));
		closeLoadSaveScreen(true);
	}
}

TEST_F(LoadSaveDialog, ANewSaveIsNamedInTheSlotAndATakenNameIsRefused)
{
	save("savegames/campaign/Alpha", 10);
	addLoadSave(LOADSAVE_CAMPAIGN_SAVE_RESULT, "Save");
	EXPECT_FALSE(click(slot(0))) << "the autosave folder is not for saving";
	EXPECT_TRUE(bLoadSaveDialogUp);

	// An empty slot takes a name; Return with a name another slot shows is refused, a free one is returned.
	auto nameSlot = [](int i, const char *typed)
	{
		EXPECT_FALSE(click(slot(i)));
		// The click puts the cursor where it lands in the suggested name; End, then the suggestion is deleted.
		key(SDL_SCANCODE_END, true);
		processLoadSaveScreen(false);
		key(SDL_SCANCODE_END, false);
		nextFrame();
		for (int k = 0; k < 70; ++k)
		{
			key(SDL_SCANCODE_BACKSPACE, true);
			processLoadSaveScreen(false);
			key(SDL_SCANCODE_BACKSPACE, false);
			nextFrame();
		}
		SDL_TextInputEvent text{};
		text.type = SDL_EVENT_TEXT_INPUT;
		text.text = typed;
		inputhandleText(text);
		processLoadSaveScreen(false);
		nextFrame();
		key(SDL_SCANCODE_RETURN, true);
		bool done = false;
		for (int k = 0; k < 3 && !done; ++k)
		{
			done = processLoadSaveScreen(false);
			nextFrame();
		}
		key(SDL_SCANCODE_RETURN, false);
		return done;
	};
	EXPECT_TRUE(nameSlot(2, "Alpha"));
	EXPECT_TRUE(sRequestResult.empty()) << "\"Alpha\" is taken by the first slot";
	EXPECT_TRUE(bLoadSaveDialogUp);
	EXPECT_TRUE(nameSlot(3, "my:save"));
	EXPECT_EQ(sRequestResult, "savegames/campaign/my_save.gam");
	EXPECT_FALSE(bLoadRequested);
	EXPECT_FALSE(bLoadSaveDialogUp);
}

TEST(SaveFileNames, TypedTextBecomesAUsableFileName)
{
	const struct
	{
		const char *typed, *expected;
	} cases[] = {
	    {"  a  b ", "_ a _b"},     {"a   b", "a _ b"},       {"   ", "_ _"},           {"", "!"},
	    {"x:y/z.w", "x_y_z_w"},    {"[a]+b-c", "[a]+b-c"},   {"caf\xc3\xa9", "caf\xc3\xa9"},
	};
	for (const auto &c : cases)
	{
		char buffer[128];
		snprintf(buffer, sizeof(buffer), "%s", c.typed);
		sanitizeFileNameText(buffer);
		EXPECT_STREQ(buffer, c.expected) << "typed \"" << c.typed << "\"";
	}
	char longName[128];
	memset(longName, 'a', 70);
	longName[70] = '\0';
	sanitizeFileNameText(longName);
	EXPECT_EQ(strlen(longName), 59u);
	EXPECT_EQ(loadSaveFolder(LOADSAVE_MODE(19)), "savegames/skirmish/auto/");
	EXPECT_EQ(loadSaveFolder(LOADSAVE_MULTIPLAY_REPLAY), "replay/multiplay/");
	EXPECT_EQ(loadSaveFolder(LOADSAVE_MODE(42)), "savegames/campaign/");
}
// A size change keeps the pointer in the window only in a running game that is not paused, and only as the
// trap-cursor setting asks; on the title screens and in a paused game the grab is left as it is. Without a window
// the platform layer names the call it ignores, which shows what the handler asked for. The open load/save dialog
// is laid out for the new size.
TEST_F(LoadSaveDialog, ASizeChangeGrabsThePointerOnlyInARunningUnpausedGame)
{
	struct Case
	{
		int status;
		bool paused;
		TrapCursorMode trap;
		const char *call; // null: neither grab nor release
	};
	const Case cases[] = {
	    {GS_TITLE_SCREEN, false, TrapCursorMode::Enabled, nullptr},
	    {GS_NORMAL, true, TrapCursorMode::Enabled, nullptr},
	    {GS_NORMAL, true, TrapCursorMode::Disabled, nullptr},
	    {GS_NORMAL, false, TrapCursorMode::Enabled, "vxGrabMouse"},
	    {GS_NORMAL, false, TrapCursorMode::Disabled, "vxReleaseMouse"},
	};
	const TrapCursorMode trapBefore = vex_getTrapCursor();
	vxSetCurrentGfxBackend(video_backend::opengl);
	addLoadSave(LOADSAVE_SKIRMISH_LOAD_TITLE, "Load");
	ASSERT_TRUE(bLoadSaveDialogUp);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.status) + (c.paused ? " paused " : " running ") + std::to_string(int(c.trap)));
		SetGameMode(c.status);
		setGamePaused(c.paused);
		vex_setTrapCursor(c.trap);
		LogCapture log;
		debug_enable_switch("warning");
		handleGameScreenSizeChange(640, 480, 640, 480); // an unchanged size runs every step as well
		EXPECT_EQ(log.contains("vxGrabMouse called when window is not available"),
		          c.call && std::string(c.call) == "vxGrabMouse");
		EXPECT_EQ(log.contains("vxReleaseMouse called when window is not available"),
		          c.call && std::string(c.call) == "vxReleaseMouse");
	}
	setGamePaused(false);
	SetGameMode(GS_TITLE_SCREEN);
	vex_setTrapCursor(trapBefore);
	vxSetCurrentGfxBackend(std::nullopt);

	// A larger window: the dialog moves to the middle of it, and its slots take clicks there.
	save("savegames/skirmish/only", 1000);
	closeLoadSaveScreen(true);
	addLoadSave(LOADSAVE_SKIRMISH_LOAD_TITLE, "Load");
	screenWidth = 1280;
	screenHeight = 720;
	vxSetGameSize(screenWidth, screenHeight);
	handleGameScreenSizeChange(640, 480, screenWidth, screenHeight);
	const auto [x, y] = slot(1);
	const bool chosen = click({x + (1280 - 640) / 2, y + (720 - 480) / 2});
	screenWidth = 640;
	screenHeight = 480;
	vxSetGameSize(screenWidth, screenHeight);
	EXPECT_TRUE(chosen);
	EXPECT_EQ(sRequestResult, "savegames/skirmish/only.gam");
}
} // namespace
