// The classic title screen: its hand-over modes, the four menus and the message box, driven by synthetic clicks.
#include "tests/src/titleui/titlefixture.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netplay.h"
#include "lib/sdl/displayscale.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/comms/notifications_local.h"
#include "src/data/levels.h"
#include "src/main/clparse.h"
#include "src/multiplay/limits.h"
#include "src/multiplay/multiplay.h"
#include "src/musicmanager/musicmanagertitleui.h"
#include "src/screens/loadsavedialog.h"
#include "src/screens/lobbyscreen/mapchooser.h"
#include "src/titleui/gamebrowsertitleui.h"
#include "src/titleui/options/optionsforms.h"
#include "src/titleui/optionstitleui.h"
#include "tests/framework/log_capture.h"
#include "tests/netplay/loopback.h"

#include <SDL3/SDL.h>

#include <fstream>

// Each hand-over mode answers its code on every run; the intro also puts the main menu back.
TEST_F(TitleFixture, HandOverModesAnswerTheirCodes)
{
	const struct
	{
		tMode mode;
		TITLECODE code;
	} cases[] = {{STARTGAME, TITLECODE_STARTGAME}, {QUITGAME, TITLECODE_QUITGAME}, {LOADGAME, TITLECODE_SAVEGAMELOAD}};
	for (const auto &c : cases)
	{
		switchToTitleMode(c.mode);
		EXPECT_EQ(titleFrame(), c.code) << int(c.mode);
		EXPECT_EQ(titleFrame(), c.code) << int(c.mode);
		EXPECT_EQ(currentMode(), c.mode);
	}
	switchToTitleMode(PLAYINTRO);
	EXPECT_EQ(titleFrame(), TITLECODE_SHOWINTRO);
	EXPECT_EQ(currentMode(), MAINMENU);
	EXPECT_NE(widgGetFromID(psWScreen, FRONTEND_SINGLEPLAYER), nullptr);
	EXPECT_EQ(titleFrame(), TITLECODE_RUNNING);
}

// Main menu → single player → Return, → multiplayer → Escape, → tutorials → Fast Play; Quit hands over next frame.
TEST_F(TitleFixture, MenusAreWalkedByClicksAndEscape)
{
	switchToTitleMode(MAINMENU);
	settle();
	for (uint32_t id : {FRONTEND_SINGLEPLAYER, FRONTEND_MULTIPLAYER, FRONTEND_TUTORIAL, FRONTEND_OPTIONS,
	                    FRONTEND_PLAYINTRO, FRONTEND_CONTINUE, FRONTEND_QUIT})
		EXPECT_NE(widgGetFromID(psWScreen, id), nullptr) << id;

	// Escape does nothing in the main menu.
	tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	titleFrame();
	EXPECT_EQ(currentMode(), MAINMENU);

	clickWidget(FRONTEND_SINGLEPLAYER);
	EXPECT_EQ(currentMode(), SINGLEPLAYER);
	EXPECT_EQ(widgGetFromID(psWScreen, FRONTEND_SINGLEPLAYER), nullptr) << "the old menu went with the backdrop";
	settle();
	EXPECT_NE(widgGetFromID(psWScreen, FRONTEND_SKIRMISH), nullptr);
	clickWidget(FRONTEND_SKIRMISH);
	EXPECT_EQ(game.type, SKIRMISH);
	EXPECT_STREQ(game.map, "Sk-Rush");
	EXPECT_EQ(game.maxPlayers, 4);
	EXPECT_FALSE(NetPlay.bComms);
	// The lobby screen took over (its own tests walk it); back in the single-player menu, Return leads on.
	EXPECT_EQ(currentMode(), -1);
	switchToTitleMode(SINGLEPLAYER);
	settle();
	clickWidget(FRONTEND_QUIT); // the Return button shares the Quit id
	EXPECT_EQ(currentMode(), MAINMENU);

	settle();
	clickWidget(FRONTEND_MULTIPLAYER);
	EXPECT_EQ(currentMode(), MULTIPLAYER);
	tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	titleFrame();
	EXPECT_EQ(currentMode(), MAINMENU);

	settle();
	clickWidget(FRONTEND_TUTORIAL);
	EXPECT_EQ(currentMode(), TUTORIALS);
	settle();
	clickWidget(FRONTEND_FASTPLAY);
	EXPECT_STREQ(aLevelName, "FASTPLAY");
	EXPECT_EQ(game.type, CAMPAIGN);
	EXPECT_EQ(currentMode(), STARTGAME);
	EXPECT_EQ(titleFrame(), TITLECODE_STARTGAME);

	switchToTitleMode(MAINMENU);
	settle();
	clickWidget(FRONTEND_QUIT);
	EXPECT_EQ(currentMode(), QUITGAME);
	EXPECT_EQ(titleFrame(), TITLECODE_QUITGAME);
}

// Start Skirmish opens the lobby on the default four-player map, with that level's hash, whichever map was set up
// before.
TEST_F(TitleFixture, ASkirmishOpensOnTheDefaultMapWithItsHash)
{
	levFreeAllDataSets();
	const std::string levels = "level Campaign players 0 type 12 data \"a\"\n"
	                           "level Duel players 2 type 14 data \"b\"\n"
	                           "level Sk-Rush players 4 type 14 data \"c\"\n";
	ASSERT_TRUE(levParse(levels.data(), levels.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
	for (const char *before : {"Duel", "NoSuchMap"})
	{
		snprintf(game.map, sizeof(game.map), "%s", before);
		game.maxPlayers = 2;
		switchToTitleMode(SINGLEPLAYER);
		settle();
		clickWidget(FRONTEND_SKIRMISH);
		EXPECT_STREQ(game.map, "Sk-Rush") << before;
		EXPECT_EQ(game.maxPlayers, 4) << before;
		EXPECT_EQ(game.hash, levGetMapNameHash("Sk-Rush")) << before;
	}
	levFreeAllDataSets();
}

// Host Game starts the network core and port mapping as it opens the hosting lobby, before the game listens.
TEST_F(TitleFixture, HostGameStartsTheNetworkBeforeTheLobbyOpens)
{
	LogCapture log;
	NetPlay.isPortMappingEnabled = false;
	switchToTitleMode(MULTIPLAYER);
	settle();
	clickWidget(FRONTEND_HOST);
	EXPECT_TRUE(NetPlay.bComms);
	EXPECT_TRUE(bMultiMessages);
	EXPECT_EQ(ingame.side, InGameSide::HOST_OR_SINGLEPLAYER);
	EXPECT_EQ(game.type, SKIRMISH);
	EXPECT_TRUE(log.contains("Automatic port mapping setup disabled by user."));
	NET_InitPlayers(true, true);
	EXPECT_TRUE(NEThostGame("hosted", "Host", 0, loopbackFreePort())) << "the network core is up";
	switchTitleUI(nullptr);
	NETshutdown();
	NetPlay.bComms = false;
	bMultiMessages = false;
	bMultiPlayer = false;
}

// Hosting keeps the game set up before it (map, player count) when the data has that map; a map the data lacks
// gives way to the default lobby map.
TEST_F(TitleFixture, HostGameKeepsTheGameSetUpBeforeIt)
{
	levFreeAllDataSets();
	const std::string levels = "level Duel players 2 type 14 data \"b\"\n"
	                           "level Crossroads players 4 type 14 data \"c\"\n"
	                           "level Sk-Rush players 4 type 14 data \"d\"\n";
	ASSERT_TRUE(levParse(levels.data(), levels.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
	NetPlay.isPortMappingEnabled = false;
	struct Case
	{
		const char *before;
		uint8_t playersBefore;
		const char *after;
		uint8_t playersAfter;
	} cases[] = {{"Crossroads", 7, "Crossroads", 7}, {"NoSuchMap", 7, "Sk-Rush", 4}};
	for (const Case &c : cases)
	{
		game.type = CAMPAIGN;
		snprintf(game.map, sizeof(game.map), "%s", c.before);
		game.maxPlayers = c.playersBefore;
		switchToTitleMode(MULTIPLAYER);
		settle();
		clickWidget(FRONTEND_HOST);
		EXPECT_STREQ(game.map, c.after);
		EXPECT_EQ(game.maxPlayers, c.playersAfter) << c.before;
		EXPECT_EQ(game.type, SKIRMISH);
		EXPECT_TRUE(bMultiPlayer);
		switchTitleUI(nullptr);
		NETshutdown();
	}
	NetPlay.bComms = false;
	bMultiMessages = false;
	bMultiPlayer = false;
	levFreeAllDataSets();
	requesterPlayerFilter = 4;
}

// "Load Campaign Game" opens the load dialog over the menu; the save chosen in it is handed to the main loop.
TEST_F(TitleFixture, ASaveChosenInTheLoadDialogIsLoaded)
{
	const auto folder = writeDir / "savegames/campaign/ok";
	std::filesystem::create_directories(folder);
	std::ofstream(folder / "save-info.json") << R"({"epoch": 10, "latestTagArray": [0, 0, 0]})";
	switchToTitleMode(SINGLEPLAYER);
	settle();
	clickWidget(FRONTEND_LOADCAM);
	ASSERT_TRUE(bLoadSaveDialogUp);
	EXPECT_EQ(game.type, CAMPAIGN);
	settle(); // the dialog opens with its animation
	// The first slot after the folder button, in a 640 x 480 window.
	clickAt(16 + 31 + 20, 15 + 58 + 33 + 10);
	EXPECT_FALSE(bLoadSaveDialogUp);
	EXPECT_STREQ(requestedSaveGamePath, "savegames/campaign/ok.gam");
	EXPECT_EQ(currentMode(), LOADGAME);
	EXPECT_EQ(titleFrame(), TITLECODE_SAVEGAMELOAD);
}

// Without a saved game "Continue Last Save" is greyed, says why, and a click on it does nothing.
TEST_F(TitleFixture, ContinueWithoutASaveIsGreyed)
{
	switchToTitleMode(MAINMENU);
	settle();
	WIDGET *cont = widgGetFromID(psWScreen, FRONTEND_CONTINUE);
	ASSERT_NE(cont, nullptr);
	EXPECT_NE(cont->getState() & WBUT_DISABLED, 0u);
	EXPECT_EQ(cont->getTip(), "No last save available");
	clickWidget(FRONTEND_CONTINUE);
	EXPECT_EQ(currentMode(), MAINMENU);
	// Videos cannot be played: the intro is greyed too.
	EXPECT_NE(widgGetFromID(psWScreen, FRONTEND_PLAYINTRO)->getState() & WBUT_DISABLED, 0u);
}

// The message box shows its title and goes on to the next screen only through Continue.
TEST_F(TitleFixture, MessageBoxContinuesToTheNextScreen)
{
	auto next = std::make_shared<VxOldTitleUI>(SINGLEPLAYER);
	switchTitleUI(std::make_shared<VxMsgBoxTitleUI>("Connection lost", "", next));
	settle();
	WIDGET *bottom = widgGetFromID(psWScreen, FRONTEND_BOTFORM);
	ASSERT_NE(bottom, nullptr);
	click(bottom->absolutePosX() + 100, bottom->absolutePosY() + 150);
	titleFrame();
	titleFrame();
	EXPECT_NE(std::dynamic_pointer_cast<VxMsgBoxTitleUI>(currentTitleUI), nullptr);
	clickWidget(MSGBOX_CONTINUE);
	EXPECT_EQ(currentTitleUI, next);
	EXPECT_NE(widgGetFromID(psWScreen, FRONTEND_SKIRMISH), nullptr);
}

// A title screen entered while the lobby's map preview numbered the start positions drops the numbers on its
// first frame; the hand-over to a starting game leaves them to the game.
TEST_F(TitleFixture, TitleScreensDropTheMapPreviewsStartNumbers)
{
	ScreenStartPosition positions[SCREEN_PREVIEW_SLOTS];
	for (ScreenStartPosition &p : positions)
		p = {SCREEN_NO_START_POSITION, SCREEN_NO_START_POSITION};
	positions[0] = {10, 12};
	auto main = std::make_shared<VxOldTitleUI>(MAINMENU);
	const std::pair<const char *, std::shared_ptr<VxTitleUI>> screens[] = {
	    {"main menu", main},
	    {"message box", std::make_shared<VxMsgBoxTitleUI>("Connection lost", "", main)},
	    {"game browser", std::make_shared<VxGameBrowserTitleUI>(main)}};
	for (const auto &[name, screen] : screens)
	{
		switchTitleUI(screen);
		screen_SetMapPreviewPlayers(64, 64, positions);
		ASSERT_TRUE(screen_MapPreviewPlayersShown());
		titleFrame();
		EXPECT_FALSE(screen_MapPreviewPlayersShown()) << name;
	}
	switchToTitleMode(STARTGAME);
	screen_SetMapPreviewPlayers(64, 64, positions);
	EXPECT_EQ(titleFrame(), TITLECODE_STARTGAME);
	EXPECT_TRUE(screen_MapPreviewPlayersShown());
	screen_ClearMapPreviewPlayers();
}

namespace
{
bool displayScalePromptQueued()
{
	return isNotificationTagPresent("displayscale::prompt::increase", NotificationScope::QUEUED_ONLY);
}
void dropAllNotifications()
{
	cancelOrDismissNotificationIfTag([](const std::string &) { return true; });
}
}

// A window grown past 1440 pixels is offered a larger display scale once: not again at the same size, not when it
// shrank or stays small, and not on the first change after the scale was changed elsewhere.
TEST_F(TitleFixture, TheDisplayScalePromptIsOfferedOnceWhenTheWindowGrowsLarge)
{
	dropAllNotifications();
	setDisplayScale(100);
	frontendScreenSizeDidChange(640, 480, 640, 480); // remembers this scale and size
	const struct
	{
		int oldWidth, oldHeight, newWidth, newHeight;
		unsigned scale;
		bool offered;
		const char *what;
	} steps[] = {
	    {1280, 720, 2560, 1440, 100, true, "grown to 2560 x 1440 at 100 %"},
	    {1280, 720, 2560, 1440, 100, false, "the same size again"},
	    {2560, 1440, 2400, 1600, 100, false, "narrower"},
	    {1024, 768, 1280, 1024, 100, false, "below 1440 both ways"},
	    {1280, 1024, 2880, 1800, 125, false, "the scale was changed elsewhere"},
	    {2880, 1800, 3200, 2400, 125, true, "grown again at the new scale"},
	};
	for (const auto &step : steps)
	{
		dropAllNotifications();
		setDisplayScale(step.scale);
		vxSetWindowSize(unsigned(step.newWidth), unsigned(step.newHeight));
		frontendScreenSizeDidChange(step.oldWidth, step.oldHeight, step.newWidth, step.newHeight);
		EXPECT_EQ(displayScalePromptQueued(), step.offered) << step.what;
	}
	dropAllNotifications();
	setDisplayScale(100);
}

// The prompt's button: a scale that cannot be applied (here: no window) leaves the setting as it was and confirms
// nothing. The main menu queues the missing-videos notice and the multiplayer menu withdraws it.
TEST_F(TitleFixture, ThePromptsButtonKeepsTheSettingWhenTheScaleCannotBeAppliedAndTheVideoNoticeIsQueuedOnce)
{
	// A notification system an earlier test left running may still show its notice, closing or not, and saves its
	// preferences into this test's folder on the way out, and what it queued outlives it: none of it is this test's.
	dropAllNotifications();
	shutdownNotifications();
	std::filesystem::remove(writeDir / "notifications.json");
	ASSERT_TRUE(initNotifications());
	setDisplayScale(100);
	vex_setDisplayScale(100);
	frontendScreenSizeDidChange(640, 480, 640, 480);
	vxSetWindowSize(2560, 1440);
	frontendScreenSizeDidChange(1280, 720, 2560, 1440);
	ASSERT_TRUE(displayScalePromptQueued());
	realTime += 1900;
	processNotificationQueue();
	EXPECT_EQ(currentNotificationWidget(), nullptr) << "shown 2 s after it was queued";
	for (int i = 0; i < 200 && !currentNotificationWidget(); ++i)
	{
		realTime += 50;
		processNotificationQueue();
	}
	auto panel = currentNotificationWidget();
	ASSERT_NE(panel, nullptr);
	const VX_Notification prompt = panel->getRequest()->notification;
	EXPECT_EQ(prompt.contentTitle, "Increase Game Display Scale?");
	EXPECT_NE(prompt.contentText.find("Display Scale to: 200%?"), std::string::npos) << prompt.contentText;
	ASSERT_TRUE(prompt.action.onAction);
	prompt.action.onAction(prompt);
	EXPECT_EQ(vex_getDisplayScale(), 100u);
	EXPECT_FALSE(isNotificationTagPresent("displayscale::prompt::completed", NotificationScope::DISPLAYED_AND_QUEUED));
	dropAllNotifications();

	switchToTitleMode(MAINMENU);
	EXPECT_TRUE(isNotificationTagPresent("videoMissing", NotificationScope::QUEUED_ONLY));
	switchToTitleMode(MULTIPLAYER);
	EXPECT_FALSE(isNotificationTagPresent("videoMissing", NotificationScope::DISPLAYED_AND_QUEUED));
	shutdownNotifications();
	setDisplayScale(100);
}

// The options screen's back button sits in margins that let clicks through to it. A screen opened from the options
// comes back to the same browser on the same page; Escape there and the back button go back one screen each.
TEST_F(TitleFixture, OptionsScreenGoesBackAndKeepsItsBrowser)
{
	auto main = std::make_shared<VxOldTitleUI>(MAINMENU);
	switchTitleUI(main);
	auto options = std::make_shared<VxOptionsTitleUI>(main);
	switchTitleUI(options);
	auto browser = options->browser();
	ASSERT_NE(browser, nullptr);
	// The form takes clicks once it has opened; it stands on the options screen's own widget screen, which the
	// fixture's frames do not draw, and opens again each time that screen comes back.
	const auto letTheFormOpen = [&]
	{
		for (int i = 0; i < 30; ++i)
		{
			titleFrame();
			displayAnimatedForms({browser->screenPointer()});
			SDL_Delay(10);
		}
	};
	letTheFormOpen();
	ASSERT_FALSE(browser->children().empty());
	const auto margin = browser->children().front();
	EXPECT_TRUE(margin->isTransparentToMouse());
	EXPECT_EQ(margin->geometry(), (VxRect{0, 0, 50, 45}));
	ASSERT_FALSE(margin->children().empty());
	const auto back = margin->children().front();
	EXPECT_EQ(back->geometry(), (VxRect{10, 8, 40, 37}));

	ASSERT_TRUE(browser->switchToOptionsForm(OptionsBrowserForm::Window));
	openMusicManagerTitleUI();
	ASSERT_NE(std::dynamic_pointer_cast<VxMusicManagerTitleUI>(currentTitleUI), nullptr);
	titleFrame();
	tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	titleFrame();
	ASSERT_EQ(currentTitleUI, options);
	EXPECT_EQ(options->browser(), browser);
	EXPECT_EQ(browser->currentMode(), OptionsBrowserForm::Window);

	letTheFormOpen();
	clickAt(back->absolutePosX() + 15, back->absolutePosY() + 14);
	titleFrame(); // the deferred switch
	EXPECT_EQ(currentTitleUI, main);
}
