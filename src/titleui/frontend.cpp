// The title screens: the current-screen slot, the classic title screen with the main, single-player,
// multiplayer and tutorial menus, the message box, and the game state the menus prepare.
#include "src/titleui/frontend.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/version.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/inputstate.h"
#include "lib/sequence/sequence.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/screen.h"
#include "src/comms/notifications.h"
#include "src/data/levels.h"
#include "src/hci/hcisettings.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/multibutton.h"
#include "src/hci/reticule.h"
#include "src/main/clparse.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/limits.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/baseobject.h"
#include "src/save/saveload.h"
#include "src/screens/loadsavedialog.h"
#include "src/services/activity.h"
#include "src/titleui/campaignselector.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/gamebrowsertitleui.h"
#include "src/titleui/optionstitleui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

// Keeps one title screen current and moves between them. A click handled in a screen's run() calls
// switchToTitleMode or switchTitleUI, which stores the new screen, removes the old widgets and
// calls start() to build the new ones. Each run() handles one frame and returns a code telling the
// caller to go on, show the intro, start, load or quit. Start and load pass their target through
// aLevelName and requestedSaveGamePath, so these and the game state must be set before the switch.
std::shared_ptr<VxTitleUI> currentTitleUI;

// Kept without a trailing slash, because openWebPage and the labels append paths that begin with
// one.
const char *const productSite = "https://vexmoor.example.org";
const char *const productSiteDomain = "vexmoor.example.org";

namespace
{


// Shares its id with the main menu's "Quit Game" button. The sub-menus take a click on it as a
// return to the main menu; only runMainMenu ends the program on it. The bottom form must exist
// first, as the button is attached to it.
void addReturnButton()
{
	addMultiBut(frontendScreen(), FRONTEND_BOTFORM, FRONTEND_QUIT, 10, 10, 30, 29, P_("menu", "Return"), 63, 86, 86,
	            MAX_PLAYERS);
}

// The base each menu builds on. It has to run before any button is added, since switchTitleUI
// deleted the previous backdrop.
void addNarrowForms()
{
	addBackdrop();
	addTopForm(false);
	addBottomForm(false);
}

// Runs the widgets' input, so a screen calls it once per frame. Only the first click counts; 0
// stands for no click and falls through to the callers' default case.
uint32_t firstClicked()
{
	const auto &clicked = widgRunScreen(frontendScreen());
	return clicked.empty() ? 0 : clicked.front()->id;
}

// The sub-menus go back to the main menu on Escape; then the screen is drawn.
void escapeToMainMenuAndDraw()
{
	// The switch has already run the main menu's start() when the draw below happens, so the new
	// menu appears in this same frame. It also overrides a switch made by a click earlier in the
	// frame.
	if (keyPressed(KEY_ESC))
	{
		inputResetState();
		switchToTitleMode(MAINMENU);
	}
	widgDisplayScreen(frontendScreen());
}

// The project's pages: "site", "donate", "chat" and "versioncheck" (which names the running version).
void openWebPage(const std::string &what)
{
	// "site" adds nothing to the base address, and other names become a path, such as "/donate".
	// For the version check, spaces turn into underscores before encoding: "4.0 beta 1" is sent as
	// "4.0_beta_1".
	std::string url = productSite;
	if (what == "versioncheck")
	{
		std::string version = vexmoorVersionNumber();
		std::replace(version.begin(), version.end(), ' ', '_');
		url += "/versioncheck/?ver=" + urlEncode(version.c_str());
	}
	else if (what != "site")
		url += "/" + what;
	openURLInBrowser(url.c_str());
}

// Buttons sit 35 apart, from y 35 to 245. The intro and continue entries keep their place when
// unavailable, greyed and with a tip that says why, so the rows below don't move.
void buildMainMenu()
{
	intRemoveReticule();
	addNarrowForms();
	addTextButton(FRONTEND_SINGLEPLAYER, 20, 35, _("Single Player"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_MULTIPLAYER, 20, 70, _("Multi Player"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_TUTORIAL, 20, 105, _("Tutorial"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_OPTIONS, 20, 140, _("Options"), FE_STYLE_CENTRED);
	if (seq_videosAvailable())
	{
		addTextButton(FRONTEND_PLAYINTRO, 20, 175, _("View Intro"), FE_STYLE_CENTRED);
	}
	else
	{
		auto intro = addTextButton(FRONTEND_PLAYINTRO, 20, 175, _("View Intro"), FE_STYLE_CENTRED | FE_STYLE_GREYED);
		intro->setTip(std::string(_("Videos are missing, download them from ")) + productSite);
		notifyAboutMissingVideos();
	}
	// Decides only how the entry looks. The path itself is fetched in prepareContinueLastSave when
	// the button is clicked.
	if (findNewestSave())
	{
		addTextButton(FRONTEND_CONTINUE, 20, 210, _("Continue Last Save"), FE_STYLE_CENTRED);
	}
	else
	{
		auto cont = addTextButton(FRONTEND_CONTINUE, 20, 210, _("Continue Last Save"),
		                          FE_STYLE_CENTRED | FE_STYLE_GREYED);
		cont->setTip(_("No last save available"));
	}
	addTextButton(FRONTEND_QUIT, 20, 245, _("Quit Game"), FE_STYLE_CENTRED);
	addSideText(FRONTEND_SIDETEXT, 24, 170, _("MAIN MENU"));
	addSmallTextButton(FRONTEND_HYPERLINK, -30, 280, std::string(_("Official site: ")) + productSite, 0);
	widgSetTip(frontendScreen(), FRONTEND_HYPERLINK, _("Come visit the forums and all Vexmoor news! Click this link."));
	W_BUTTON *donate =
	    addSmallTextButton(FRONTEND_DONATELINK, 330, 280, std::string(_("Donate: ")) + productSite + "/donate", 0);
	alignToParentRight(donate, 1);
	widgSetTip(frontendScreen(), FRONTEND_DONATELINK,
	           _("Help support the project with our server costs, Click this link."));
	W_BUTTON *chat = addSmallTextButton(FRONTEND_CHATLINK, 330, 0, _("Chat with players on Discord or IRC"), 0);
	alignToParentRight(chat, 6);
	widgSetTip(frontendScreen(), FRONTEND_CHATLINK,
	           _("Connect to Discord or Freenode through webchat by clicking this link."));
	addMultiBut(frontendScreen(), FRONTEND_BOTFORM, FRONTEND_UPGRDLINK, 7, 7, 35, 24, _("Check for a newer version"),
	            214, 215, 1, MAX_PLAYERS);
}

// Unlike the sub-menus it doesn't react to Escape, since there is no menu above this one to return
// to.
void runMainMenu()
{
	switch (firstClicked())
	{
	case FRONTEND_HYPERLINK:
		openWebPage("site");
		break;
	case FRONTEND_UPGRDLINK:
		openWebPage("versioncheck");
		break;
	case FRONTEND_DONATELINK:
		openWebPage("donate");
		break;
	case FRONTEND_CHATLINK:
		openWebPage("chat");
		break;
	case FRONTEND_SINGLEPLAYER:
		switchToTitleMode(SINGLEPLAYER);
		break;
	case FRONTEND_MULTIPLAYER:
		switchToTitleMode(MULTIPLAYER);
		break;
	case FRONTEND_TUTORIAL:
		switchToTitleMode(TUTORIALS);
		break;
	case FRONTEND_PLAYINTRO:
		switchToTitleMode(PLAYINTRO);
		break;
	case FRONTEND_OPTIONS:
		switchTitleUI(std::make_shared<VxOptionsTitleUI>(currentTitleUI));
		break;
	case FRONTEND_QUIT:
		switchToTitleMode(QUITGAME);
		break;
	case FRONTEND_CONTINUE:
		// Must precede the switch: LOADGAME carries no path of its own and relies on
		// requestedSaveGamePath and the game type being set.
		prepareContinueLastSave();
		switchToTitleMode(LOADGAME);
		break;
	default:
		break;
	}
	widgDisplayScreen(frontendScreen());
}

void buildSinglePlayerMenu()
{
	// Every return to this menu, for instance out of a challenge's lobby, ends the challenge that
	// was being set up.
	setChallengeActive(false);
	addNarrowForms();
	addTextButton(FRONTEND_NEWGAME, 20, 35, _("New Campaign"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_SKIRMISH, 20, 70, _("Start Skirmish Game"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_CHALLENGES, 20, 105, _("Challenges"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_LOADCAM, 20, 140, _("Load Campaign Game"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_LOADSKIRMISH, 20, 175, _("Load Skirmish Game"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_REPLAY, 20, 210, _("View Skirmish Replay"), FE_STYLE_CENTRED);
	addSideText(FRONTEND_SIDETEXT, 24, 170, _("SINGLE PLAYER"));
	addReturnButton();
	if (!seq_videosAvailable())
		addSmallTextButton(FRONTEND_HYPERLINK, -30, 280,
		                   std::string(_("Campaign videos are missing! Get them from ")) + productSite, 0);
}

// While the load dialog is up it takes the input; a chosen save or replay is loaded by the main loop. True when
// the dialog was up this frame.
bool runLoadDialog()
{
	if (!bLoadSaveDialogUp)
		return false;
	// An empty result means that nothing was chosen, and the menu stays. Otherwise the path is
	// copied to where the loader expects it, and the next run() in LOADGAME mode returns
	// TITLECODE_SAVEGAMELOAD.
	if (processLoadSaveScreen(false) && !sRequestResult.empty())
	{
		snprintf(requestedSaveGamePath, sizeof(requestedSaveGamePath), "%s", sRequestResult.c_str());
		switchToTitleMode(LOADGAME);
	}
	// Also true in the frame in which the dialog closes, so that frame's input isn't handed to the
	// menu too. Callers therefore test bLoadSaveDialogUp again before drawing.
	return true;
}


namespace
{
// The game a lobby opened from the menus starts with, on the default map.
void prepareSkirmishLobby()
{
	// The reset comes before the map is set, because it writes a player limit of 10 and a blank
	// map hash, which would replace the values of a map chosen earlier.
	initSinglePlayerGameState(SKIRMISH);
	// "Sk-Rush" for four players.
	setDefaultLobbyMap();
	ingame.side = InGameSide::HOST_OR_SINGLEPLAYER;
}
} // namespace
// Each entry resets the game state before it opens its dialog, list or lobby, so nothing from an
// earlier game type carries over. The load dialog and challenge list take over input from the next
// frame on, through runSinglePlayerMenu.
void actOnSinglePlayerMenu()
{
	const uint32_t id = firstClicked();
	switch (id)
	{
	case FRONTEND_HYPERLINK:
		openWebPage("site");
		break;
	case FRONTEND_QUIT:
		switchToTitleMode(MAINMENU);
		break;
	case FRONTEND_NEWGAME:
		ActivityManager::instance().navigateToMenu("Campaign");
		switchTitleUI(std::make_shared<VxCampaignSelectorTitleUI>(currentTitleUI));
		break;
	case FRONTEND_LOADCAM:
		initSinglePlayerGameState(CAMPAIGN);
		addLoadSave(LOADSAVE_CAMPAIGN_LOAD_TITLE, _("Load Campaign Saved Game"));
		break;
	case FRONTEND_LOADSKIRMISH:
		initSinglePlayerGameState(SKIRMISH);
		// Set after the reset, which clears it. The replay entries follow the same order.
		bMultiPlayer = true;
		addLoadSave(LOADSAVE_SKIRMISH_LOAD_TITLE, _("Load Skirmish Saved Game"));
		break;
	case FRONTEND_REPLAY:
		initSinglePlayerGameState(SKIRMISH);
		bMultiPlayer = true;
		addLoadSave(LOADSAVE_SKIRMISH_REPLAY, _("Load Skirmish Replay"));
		break;
	case FRONTEND_SKIRMISH:
		prepareSkirmishLobby();
		switchTitleUI(std::make_shared<VxMultiplayerOptionsTitleUI>(currentTitleUI));
		break;
	case FRONTEND_CHALLENGES:
		// Prepares only the general state and picks no map, as the player has yet to choose a
		// challenge. startChallenge later records the chosen file and opens the lobby.
		initSinglePlayerGameState(SKIRMISH);
		addChallenges();
		break;
	default:
		break;
	}
	if (keyPressed(KEY_ESC))
	{
		inputResetState();
		switchToTitleMode(MAINMENU);
	}
}

// While the load dialog or the challenge list is up it takes the input and is drawn in place of the menu.
void runSinglePlayerMenu()
{
	if (!runLoadDialog())
	{
		if (challengeListUp())
			runChallengeList();
		else
			actOnSinglePlayerMenu();
	}
	// Both conditions are read afresh, because the input handled above may have opened or closed
	// the dialog or the list in this very frame.
	if (!bLoadSaveDialogUp && !challengeListUp())
		widgDisplayScreen(frontendScreen());
	if (bLoadSaveDialogUp)
		displayLoadSaveScreen();
	else if (challengeListUp())
		displayChallengeList();
}

void buildMultiPlayerMenu()
{
	// The notice about missing videos was raised by the main menu and has no bearing here, so
	// shown and waiting ones are both removed.
	cancelOrDismissNotificationsWithTag("videoMissing", NotificationScope::DISPLAYED_AND_QUEUED);
	addNarrowForms();
	addSideText(FRONTEND_SIDETEXT, 24, 170, _("MULTI PLAYER"));
	addTextButton(FRONTEND_HOST, 20, 35, _("Host Game"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_JOIN, 20, 70, _("Join Game"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_REPLAY, 20, 210, _("View Replay"), FE_STYLE_CENTRED);
	addReturnButton();
	char buffer[512];
	snprintf(buffer, sizeof(buffer), _("TCP port %d must be opened in your firewall or router to host games!"),
	         int(NETgetHostingPort()));
	// Reuses the hyperlink id for a plain notice. runMultiPlayerMenu has no case for that id, so
	// clicking it does nothing.
	addSmallTextButton(FRONTEND_HYPERLINK, -30, 280, buffer, 0);
}

void runMultiPlayerMenu()
{
	// A frame that belongs to the dialog ends here, without looking at the menu's clicks or
	// Escape. If the dialog has just closed, the menu is drawn at once so that the frame isn't
	// left blank.
	if (runLoadDialog())
	{
		if (bLoadSaveDialogUp)
			displayLoadSaveScreen();
		else
			widgDisplayScreen(frontendScreen());
		return;
	}
	switch (firstClicked())
	{
	case FRONTEND_QUIT:
		switchToTitleMode(MAINMENU);
		break;
	case FRONTEND_REPLAY:
		initSinglePlayerGameState(SKIRMISH);
		bMultiPlayer = true;
		// Replaces the limit of 10 that initSinglePlayerGameState has just written, so it has to
		// stay after that call.
		game.maxPlayers = 4;
		addLoadSave(LOADSAVE_MULTIPLAY_REPLAY, _("Load Multiplayer Replay"));
		break;
	case FRONTEND_HOST:
		// Hosting keeps the players' slots, colours and game settings as they are; only the game's mode changes.
		NETshutdown();
		// Set by hand rather than through initSinglePlayerGameState, which would turn
		// communication off and reinitialise the player slots. The flags are in place before
		// NETinit brings up the connection.
		NetPlay.bComms = true;
		ingame.side = InGameSide::HOST_OR_SINGLEPLAYER;
		bMultiPlayer = true;
		bMultiMessages = true;
		NETinit(vex_getHostConnectionProvider());
		NETinitPortMapping();
		game.type = SKIRMISH;
		// A map the data lacks would open the lobby on a question-mark preview and fail to start: the default
		// map takes its place.
		if (levFindDataSet(game.map) == nullptr)
			setDefaultLobbyMap();
		switchTitleUI(std::make_shared<VxMultiplayerOptionsTitleUI>(currentTitleUI));
		break;
	case FRONTEND_JOIN:
		switchTitleUI(std::make_shared<VxGameBrowserTitleUI>(currentTitleUI));
		break;
	default:
		break;
	}
	if (keyPressed(KEY_ESC))
	{
		inputResetState();
		switchToTitleMode(MAINMENU);
	}
	if (bLoadSaveDialogUp)
		displayLoadSaveScreen();
	else
		widgDisplayScreen(frontendScreen());
}

void buildTutorialMenu()
{
	addNarrowForms();
	addTextButton(FRONTEND_TUTORIAL, 20, 70, _("Tutorial"), FE_STYLE_CENTRED);
	addTextButton(FRONTEND_FASTPLAY, 20, 105, _("Fast Play"), FE_STYLE_CENTRED);
	addSideText(FRONTEND_SIDETEXT, 24, 170, _("TUTORIALS"));
	addReturnButton();
}

// Both games start as a campaign with a fixed level name. The name is written before the switch to
// STARTGAME, whose run() only returns a code.
void runTutorialMenu()
{
	switch (firstClicked())
	{
	case FRONTEND_FASTPLAY:
		initSinglePlayerGameState(CAMPAIGN);
		snprintf(aLevelName, sizeof(aLevelName), "%s", "FASTPLAY");
		switchToTitleMode(STARTGAME);
		break;
	case FRONTEND_QUIT:
		switchToTitleMode(MAINMENU);
		break;
	case FRONTEND_TUTORIAL:
		initSinglePlayerGameState(CAMPAIGN);
		snprintf(aLevelName, sizeof(aLevelName), "%s", "TUTORIAL3");
		// Applies to the tutorial alone; the fast play game leaves the groups menu setting as it
		// is.
		setGroupsMenuEnabled(false);
		switchToTitleMode(STARTGAME);
		break;
	default:
		break;
	}
	escapeToMainMenuAndDraw();
}
} // namespace

// Builds the widgets for the menu modes. The intro and the start, load and quit modes add none, as
// their run() returns at once with a code for the caller.
void VxOldTitleUI::start()
{
	switch (mode)
	{
	case MAINMENU:
		ActivityManager::instance().navigateToMenu("Main");
		buildMainMenu();
		break;
	case SINGLEPLAYER:
		ActivityManager::instance().navigateToMenu("Single Player");
		buildSinglePlayerMenu();
		break;
	case MULTIPLAYER:
		ActivityManager::instance().navigateToMenu("Multiplayer");
		buildMultiPlayerMenu();
		break;
	case TUTORIALS:
		ActivityManager::instance().navigateToMenu("Tutorial");
		buildTutorialMenu();
		break;
	case PLAYINTRO:
		ActivityManager::instance().navigateToMenu("Show Intro");
		break;
	case STARTGAME:
	case QUITGAME:
	case LOADGAME:
		setLimiterDataLoaded(false);
		break;
	default:
		debug(LOG_FATAL, "Unknown title mode requested");
		abort();
	}
}

TITLECODE VxOldTitleUI::run()
{
	// Leaves before the preview cleanup below, so starting a game doesn't touch the map preview.
	if (mode == STARTGAME)
		return TITLECODE_STARTGAME;
	screen_ClearMapPreviewPlayers(); // a screen left for this one may have shown a map preview
	switch (mode)
	{
	case MAINMENU:
		runMainMenu();
		return TITLECODE_RUNNING;
	case SINGLEPLAYER:
		runSinglePlayerMenu();
		return TITLECODE_RUNNING;
	case MULTIPLAYER:
		runMultiPlayerMenu();
		return TITLECODE_RUNNING;
	case TUTORIALS:
		runTutorialMenu();
		return TITLECODE_RUNNING;
	case PLAYINTRO:
		// The videos draw on a fresh frame without fog; the main menu waits for their end.
		pie_SetFogActive(false);
		pie_ScreenFrameRenderEnd();
		pie_ScreenFrameRenderBegin();
		// Replaces this screen while its own run() is active, so no member is used after it. When
		// the intro is over, the caller's next run() goes to the main menu.
		switchToTitleMode(MAINMENU);
		return TITLECODE_SHOWINTRO;
	case QUITGAME:
		return TITLECODE_QUITGAME;
	case LOADGAME:
		// The mode never changes within a screen, so this code and the quit code are returned
		// again on each call until another screen is switched in.
		return TITLECODE_SAVEGAMELOAD;
	default:
		debug(LOG_FATAL, "unknown title screen mode");
		abort();
	}
}

// The members share the parameters' names: inside the parentheses each name means the parameter,
// which is then moved from. The box keeps next alive until it is shown.
VxMsgBoxTitleUI::VxMsgBoxTitleUI(std::string title, std::string text, std::shared_ptr<VxTitleUI> next)
    : title(std::move(title)), text(std::move(text)), next(std::move(next))
{
}

void VxMsgBoxTitleUI::start()
{
	addNarrowForms();
	addMultiBut(frontendScreen(), FRONTEND_BOTFORM, MSGBOX_CONTINUE, 466, 257, 37, 24, _("Continue"), 35, 35, 1,
	            MAX_PLAYERS);
	auto botForm = widgFormGetFromID(frontendScreen()->psForm, FRONTEND_BOTFORM);
	if (botForm == nullptr)
	{
		debug(LOG_FATAL, "No bottom form?");
		return;
	}
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font_medium_bold;
	label->fontColour = pal_Colours[16];
	label->setString(VxString::fromUtf8(title));
	botForm->attach(label);
	const int lineHeight = iV_FontLineHeight(font_regular_bold);
	// The lower bound of 1 gives the label a valid size even for an empty title.
	label->setGeometry(37, 24, std::max(label->getMaxLineWidth(), 1), std::max(lineHeight, 1));
	auto message = std::make_shared<Paragraph>();
	message->setFont(font_regular);
	message->setFontColor(pal_Colours[16]);
	message->setLineSpacing(5);
	message->addText(text);
	botForm->attach(message);
	// The text starts 20 below the title line: with a line height of 18 that is 24 + 18 + 20 = 62.
	const int top = 24 + std::max(lineHeight, 1) + 20;
	message->setGeometry(VxRect{37, top, 503, 257});
}

TITLECODE VxMsgBoxTitleUI::run()
{
	screen_ClearMapPreviewPlayers();
	// The next screen's start() runs inside the switch, so the draw that follows already shows it
	// in place of the box.
	if (firstClicked() == MSGBOX_CONTINUE)
		switchTitleUI(next);
	widgDisplayScreen(frontendScreen());
	return TITLECODE_RUNNING;
}

// Puts the shared game state on a local, single-player footing with a human in slot 0. Callers
// that need something else, such as bMultiPlayer for skirmish saves, must set it afterwards or it
// is overwritten.
void initSinglePlayerGameState(LEVEL_TYPE type)
{
	NetPlay.bComms = false;
	bMultiPlayer = false;
	multiMessagesOn = false;
	game.type = type;
	NET_InitPlayers(true, true);
	// Slot 0 is filled in only after NET_InitPlayers, which reinitialises the slots and would undo
	// it.
	NetPlay.players[0].allocated = true;
	NetPlay.players[0].difficulty = AIDifficulty::HUMAN;
	game.maxPlayers = 10;
	const unsigned colour = vex_getSPcolor();
	// Colours 1 to 3 are replaced by 0 and the rest are kept: a setting of 2 gives 0, while 5
	// stays 5.
	setPlayerColour(0, colour >= 1 && colour <= 3 ? 0 : colour);
	game.hash = Sha256();
	builtInMap = true;
	useTerrainOverrides = true;
}

// Gets the game state and path ready but doesn't switch screens; the caller goes to LOADGAME next.
// The save's kind picks the game type and, after the reset has cleared it, bMultiPlayer.
void prepareContinueLastSave()
{
	const bool skirmish = lastSaveIsSkirmish();
	initSinglePlayerGameState(skirmish ? SKIRMISH : CAMPAIGN);
	snprintf(requestedSaveGamePath, sizeof(requestedSaveGamePath), "%s", lastSavePath().c_str());
	bMultiPlayer = skirmish;
}

// Creates a new screen object each time, so asking for the mode already shown rebuilds that menu
// from scratch.
void switchToTitleMode(tMode mode)
{
	debug(LOG_MAIN, "Title mode %d", int(mode));
	switchTitleUI(std::make_shared<VxOldTitleUI>(mode));
}

void switchTitleUI(std::shared_ptr<VxTitleUI> screen)
{
	// The previous screen may be running this call: its caller holds a reference until run() returns.
	std::shared_ptr<VxTitleUI> previous = std::move(currentTitleUI);
	// Copied, not moved, since screen is still needed for start(). The slot is filled before
	// start() runs, so a screen that reads currentTitleUI while building finds itself there.
	currentTitleUI = screen;
	previous.reset();
	// The old widgets must go before start() adds forms with the same ids, or lookups by id could
	// find the old ones. The null check covers a switch made before any widget screen exists.
	if (psWScreen != nullptr)
		widgDelete(psWScreen, FRONTEND_BACKDROP);
	// A null screen is allowed: it clears the slot and removes the widgets without building
	// anything new.
	if (screen)
		screen->start();
}

