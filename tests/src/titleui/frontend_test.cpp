// The classic title screen: its hand-over modes, the four menus and the message box, driven by synthetic clicks.
#include "tests/src/titleui/titlefixture.h"

#include "src/main/clparse.h"
#include "src/multiplay/multiplay.h"
#include "src/save/loadsavedialog.h"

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
	// The first slot after the folder button, in a 640 x 480 window.
	clickAt(16 + 31 + 20, 15 + 58 + 33 + 10);
	EXPECT_FALSE(bLoadSaveDialogUp);
	EXPECT_STREQ(saveGameName, "savegames/campaign/ok.gam");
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
