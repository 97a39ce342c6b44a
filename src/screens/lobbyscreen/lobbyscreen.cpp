// The lobby screen's widgets: backdrop, chooser overlay, game options with the start-hosting button, chat box, and
// the per-frame run and drawing of them.
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/editbox.h"
#include "lib/widget/screen.h"
#include "src/control/viewhooks.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/modding.h"
#include "src/hci/intforms.h"
#include "src/hci/multibutton.h"
#include "src/main/frontendstate.h"
#include "src/main/startup.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/limits.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/roommessages.h"
#include "src/multiplay/votes.h"
#include "src/objects/baseobject.h"
#include "src/save/saveload.h"
#include "src/save/savename.h"
#include "src/screens/loadsavedialog.h"
#include "src/screens/lobbyscreen/chatbox.h"
#include "src/screens/lobbyscreen/lobbymappreview.h"
#include "src/screens/lobbyscreen/mapchooser.h"
#include "src/screens/screensize.h"
#include "src/titleui/challenge.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/widgets/lobbyoptions.h"
#include "src/titleui/widgets/starthostingbutton.h"

#include <cstring>

namespace
{
// The pointer is weak so that it does not keep a closed lobby alive; currentLobbyScreen() gives
// null once the lobby is gone.
std::weak_ptr<VxMultiplayerOptionsTitleUI> currentLobbyTitleUI;

constexpr uint32_t MULTIOP_PNAME_BUTTON = 10252;
constexpr uint32_t FRONTEND_SIDETEXT_OPTIONS = 20008;

void setLobbyBackdropGeometry(WIDGET *widget)
{
	const unsigned width = static_cast<unsigned>(pie_GetRenderWidth());
	const unsigned height = static_cast<unsigned>(pie_GetRenderHeight());
	// The backdrop leaves 80 pixels free but stays between 480 and 640 high: a render height of
	// 1080 gives 640, 700 gives 620, and 500 gives 480 rather than 420. It is then centred, at y
	// 220 in the first case.
	unsigned h = height - 80 <= 639 ? height - 80 : 640;
	h = std::max(h, 480u);
	const unsigned x0 = (width - 640) / 2, y0 = (height - h) / 2;
	widget->setGeometry(static_cast<int>(x0), static_cast<int>(y0), 640, static_cast<int>(h));
}

// The local player's name box: framed; while disabled a translucent dark blue also covers the button beside it.
void displayPlayerNameBox(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y(), w = widget->width(), h = widget->height();
	drawFramedBox(x, y, w, h);
	if ((static_cast<W_EDITBOX *>(widget)->editState() & WEDB_DISABLED) != 0)
	{
		pie_FillRectColour(x, y, x + w + h - 1, y + h, pal_RGBA(16, 16, 128, 128));
	}
}
} // namespace

// This takes over the widget's userData and its deletion hook, so it is meant for widgets that use
// neither for anything else, and for one call per widget. The text lives exactly as long as the
// widget.
void attachTextCache(WIDGET &widget, const std::string &text)
{
	widget.userData = new VxText(VxString::fromUtf8(text), font_regular);
	widget.setOnDelete(
	    [](WIDGET *owner)
	    {
		    delete static_cast<VxText *>(owner->userData);
		    owner->userData = nullptr;
	    });
}

std::shared_ptr<VxMultiplayerOptionsTitleUI> currentLobbyScreen()
{
	return currentLobbyTitleUI.lock();
}

// The cast is not checked: it holds only as long as each VxLobbyRules passed in really is the base
// of a VxMultiplayerOptionsTitleUI.
VxMultiplayerOptionsTitleUI &lobbyScreenOf(VxLobbyRules &lobby)
{
	return static_cast<VxMultiplayerOptionsTitleUI &>(lobby);
}

const VxMultiplayerOptionsTitleUI &lobbyScreenOf(const VxLobbyRules &lobby)
{
	return static_cast<const VxMultiplayerOptionsTitleUI &>(lobby);
}

std::shared_ptr<VxMsgBoxTitleUI> makeMessageBoxTitleUI(const std::string &title, const std::string &text,
                                                       std::shared_ptr<VxTitleUI> next)
{
	return std::make_shared<VxMsgBoxTitleUI>(title, text, std::move(next));
}

VxMultiplayerOptionsTitleUI::VxMultiplayerOptionsTitleUI(std::shared_ptr<VxTitleUI> parent)
    : VxLobbyRules(std::move(parent))
{
}

VxMultiplayerOptionsTitleUI::~VxMultiplayerOptionsTitleUI()
{
	// The requester and the choosers live on screens of their own, so they are taken down here
	// explicitly. The overlay exists only after makeInlineChooserOverlay(), hence the test before
	// it is unregistered.
	view::closeRequester();
	if (inlineChooserOverlayScreen)
	{
		widgUnregisterOverlayScreen(inlineChooserOverlayScreen);
		closeAllChoosers();
	}
	setLobbyActive(false);
}

void VxMultiplayerOptionsTitleUI::start()
{
	startLobby();
}

TITLECODE VxMultiplayerOptionsTitleUI::run()
{
	runLobbyFrame();
	// The lobby is not left through this result: the Back branch of processMultiopWidgets()
	// switches to another title screen itself.
	return TITLECODE_RUNNING;
}

void VxMultiplayerOptionsTitleUI::forgetOpenChoosers()
{
	// Slot 0 is a valid slot, so -1 stands for "no chooser open".
	inlineChooserUp = aiChooserUp = difficultyChooserUp = -1;
	playerSlotSwapChooserUp.reset();
}

void VxMultiplayerOptionsTitleUI::addLobbyBackdrop()
{
	auto backdrop = addBackdrop(frontendScreen());
	if (backdrop)
		backdrop->setCalcLayout(setLobbyBackdropGeometry);
	addTopForm(true);
}

void VxMultiplayerOptionsTitleUI::makeInlineChooserOverlay()
{
	inlineChooserOverlayScreen = W_SCREEN::make();
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(CHOOSER_OVERLAY_CLICKFORM);
	// The lobby owns the overlay, which owns the form and its handlers, so a shared pointer caught
	// here would form a ring that never gets freed.
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weak = shared_from_this();
	auto close = [weak]
	{
		// Closing is put off until the click has been dealt with, because it changes the widgets
		// of the overlay whose handler is still running. The lobby may be gone by then, so the
		// weak pointer is locked only inside the task.
		widgDeferTask(
		    [weak]
		    {
			    auto lobby = weak.lock();
			    ASSERT(lobby != nullptr, "Title UI is null");
			    if (lobby)
			    {
				    lobby->closeAllChoosers();
				    lobby->addPlayerBox(true);
			    }
		    });
	};
	clickForm->onClick = close;
	clickForm->onCancel = close;
	inlineChooserOverlayScreen->psForm->attach(clickForm);
}

void VxMultiplayerOptionsTitleUI::becomeCurrentLobby()
{
	// shared_from_this() needs a lobby already owned by a shared pointer, so this cannot be called
	// from the constructor.
	currentLobbyTitleUI = shared_from_this();
	playerRows.clear();
}

void VxMultiplayerOptionsTitleUI::printLobbyHints()
{
	if (challengeActive())
		postRoomNotifyMessageLocally(_("Hit the ready box to begin your challenge!"));
	else if (!isLobbyActive())
		postRoomNotifyMessageLocally(_("Press the start hosting button to begin hosting a game."));
	// Whoever hosts over the network learns whether the router will be asked to let other players in.
	if (NetPlay.bComms)
	{
		char line[512];
		// Disabled mapping is reported first, and a mapping under way only when it is enabled. In
		// all other cases no line is posted.
		if (!NetPlay.isPortMappingEnabled)
		{
			snprintf(line, sizeof(line), _("Port mapping disabled by user. Autoconfig of port %d will not happen."),
			         static_cast<int>(NETgetHostingPort()));
			postRoomNotifyMessageLocally(line);
		}
		else if (NETportMappingInProgress())
		{
			snprintf(line, sizeof(line), "%s", _("Port mapping creation is in progress..."));
			postRoomNotifyMessageLocally(line);
		}
	}
}

void VxMultiplayerOptionsTitleUI::addGameOptions()
{
	const auto &screen = frontendScreen();
	// This can be called again at any time: if the form is there, its contents are refreshed and
	// the widgets, with whatever is typed in them, are kept.
	if (widgGetFromID(screen, MULTIOP_OPTIONS) != nullptr)
	{
		updateGameOptions();
		return;
	}
	auto backdrop = widgFormGetFromID(screen->psForm, FRONTEND_BACKDROP);
	if (!backdrop)
		return;
	widgDelete(screen, MULTIOP_OPTIONS);
	widgDelete(screen, FRONTEND_SIDETEXT_OPTIONS);
	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = MULTIOP_OPTIONS;
	backdrop->attach(form);
	form->setCalcLayout([](WIDGET *psWidget) { psWidget->setGeometry(32, 1, 316 - 32, 410 - 1); });
	addSideText(backdrop, FRONTEND_SIDETEXT_OPTIONS, 26, 1, _("OPTIONS"));

	W_EDBINIT nameInit;
	nameInit.formID = MULTIOP_OPTIONS;
	nameInit.id = MULTIOP_PNAME;
	nameInit.x = 45;
	nameInit.y = 6;
	nameInit.width = 201;
	nameInit.height = 30;
	nameInit.pText = sPlayer;
	nameInit.pBoxDisplay = displayPlayerNameBox;
	auto nameBox = std::make_shared<W_EDITBOX>(&nameInit);
	form->attach(nameBox);
	// The box accepts no more than the name buffers of this size are meant to hold.
	nameBox->setMaxStringSize(MULTIPLAY_NAME_SIZE);
	auto nameButton = addMultiBut(screen, MULTIOP_OPTIONS, MULTIOP_PNAME_BUTTON, 248, 8, 30, 30, "", 64, 148, 148, 11,
	                              255);
	if (game.blindMode != BLIND_MODE_NONE)
	{
		nameBox->setState(WEDB_DISABLED);
		if (nameButton)
			nameButton->setState(WBUT_DISABLED);
	}
	// The name box and its button must both exist by now, as this call asserts on either one
	// missing. It also sets their final state, which in a blind game is disabled again.
	updatePlayerNameBox();

	std::weak_ptr<VxMultiplayerOptionsTitleUI> weak = shared_from_this();
	auto start = VxStartHostingButton::make(shared_from_this());
	start->id = MULTIOP_STARTHOSTING;
	start->addOnClickHandler(
	    [weak](W_BUTTON &)
	    {
		    // The start is put off until the click has been handled, and the lobby's state is
		    // tested only then: of two clicks queued in a row, the second finds the lobby active
		    // and does nothing.
		    widgDeferTask(
		        [weak]
		        {
			        auto lobby = weak.lock();
			        if (!lobby || isLobbyActive())
				        return;
			        lobby->startHost();
		        });
	    });
	form->attach(start);
	start->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto parent = psWidget->parent();
		    if (!parent)
			    return;
		    // The button sits at the bottom edge and grows with the font: a line height of 20
		    // gives h = 36, and in the form's 409 pixels it starts at 409 - 36 - 1 = 372.
		    const int h = iV_FontLineHeight(font_medium) + 16;
		    psWidget->setGeometry(1, parent->height() - h - 1, parent->width() - 2, h);
	    });
	start->show(startHostingVisible());
	// Kept before the options list gets its layout, because that layout reads the button's place
	// and visibility.
	startHostingButton = start;
	updateLimitFlags();

	auto options = createMultiLobbyOptionsWidget(challengeActive(), shared_from_this());
	form->attach(options);
	options->setCalcLayout(
	    [weak](WIDGET *psWidget)
	    {
		    auto psParent = psWidget->parent();
		    ASSERT_OR_RETURN(, psParent != nullptr, "No parent?");
		    auto strongTitleUI = weak.lock();
		    ASSERT_OR_RETURN(, strongTitleUI != nullptr, "No titleUI?");
		    const int w = psParent->width(), h = psParent->height();
		    const auto &button = strongTitleUI->startHostingButton;
		    // The list ends at the button, or at the form's bottom when the button is hidden. With
		    // the button at 372 there are 372 - 42 = 330 pixels, without it 409 - 42 = 367; a list
		    // that needs less takes only its ideal height.
		    const int bottom = button && button->visible() ? button->y() : h;
		    psWidget->setGeometry(1, 42, w - 2, std::min(psWidget->idealHeight(), bottom - 42));
	    });
	multiLobbyOptionsForm = options;

	addMultiBut(screen, MULTIOP_OPTIONS, MULTIOP_BACK, 6, 6, 30, 29, _("Return To Previous Screen"), 63, 86, 86, 11,
	            255);
}

bool VxMultiplayerOptionsTitleUI::startHostingVisible() const
{
	// The local machine counts as the host from the start, online and offline, until it joins another host: "not
	// yet hosting" is the lobby not being active.
	return ingame.side == InGameSide::HOST_OR_SINGLEPLAYER && !challengeActive() && !isLobbyActive();
}

void VxMultiplayerOptionsTitleUI::updateGameOptions()
{
	updatePlayerNameBox();
	if (auto *options = dynamic_cast<VxMultiLobbyOptionsWidgetBase *>(multiLobbyOptionsForm.get()))
		options->refreshData();
	// The button is shown or hidden before the layout is calculated again, since the room for the
	// options list depends on it.
	if (startHostingButton)
		startHostingButton->show(startHostingVisible());
	if (multiLobbyOptionsForm)
		multiLobbyOptionsForm->callCalcLayout();
}

void VxMultiplayerOptionsTitleUI::updatePlayerNameBox()
{
	// A headless lobby builds no widgets, yet the host's configuration and setting changes still reach here.
	if (isHeadlessGameMode())
		return;
	const auto &screen = frontendScreen();
	auto *nameBox = dynamic_cast<W_EDITBOX *>(widgGetFromID(screen, MULTIOP_PNAME));
	ASSERT_OR_RETURN(, nameBox != nullptr, "No player name edit box?");
	auto *nameButton = widgGetFromID(screen, MULTIOP_PNAME_BUTTON);
	ASSERT_OR_RETURN(, nameButton != nullptr, "No player name edit button?");
	// The bounds test comes first so that a player number past the connected players never indexes
	// the permissions; such a player counts as allowed to chat.
	const bool mayChat = selectedPlayer >= MAX_CONNECTED_PLAYERS || ingame.hostChatPermissions[selectedPlayer];
	const bool mayChange = game.blindMode == BLIND_MODE_NONE && !currentLockedOptions().name && mayChat;
	std::string tip;
	// The tip names the first reason that applies. Blind modes come before everything else, then
	// the host's lock on names, and being muted last, so a muted player is told about the muting
	// even if names are locked as well.
	if (game.blindMode == BLIND_LOBBY || game.blindMode == BLIND_LOBBY_SIMPLE_LOBBY)
		tip = std::string(_("Blind Lobby:")) + "\n" +
		      _("- Player names will not be visible to other players (until the game has started)");
	else if (game.blindMode == BLIND_GAME || game.blindMode == BLIND_GAME_SIMPLE_LOBBY)
		tip = std::string(_("Blind Game:")) + "\n" +
		      _("- Player names will not be visible to other players (until the game is over)");
	else if (mayChange)
		tip = _("Select Player Name");
	else if (mayChat)
		tip = _("Player Name changes are not allowed by the host");
	else
		tip = _("Player Name changes are not allowed when you are muted");
	nameBox->setTip(tip);
	nameBox->setState(mayChange ? 0u : unsigned(WEDB_DISABLED));
	nameButton->setState(mayChange ? 0u : unsigned(WBUT_DISABLED));
}

void VxMultiplayerOptionsTitleUI::openMapChooser()
{
	const auto &screen = frontendScreen();
	// The player list and its side text are removed to make way for the requester;
	// runRequesterChoice() puts the player box back after a choice.
	widgDelete(screen, MULTIOP_PLAYERS);
	widgDelete(screen, FRONTEND_SIDETEXT_CHOOSER);
	debug(LOG_VX, "openMapChooser: %s.vrf", MultiCustomMapsPath);
	addMultiRequest(MultiCustomMapsPath, ".vrf", REQUESTER_MODE_MAP, static_cast<unsigned char>(requesterPlayerFilter),
	                "");
	if (NetPlay.isHost && NetPlay.bComms)
	{
		sendOptions();
		NETsetLobbyOptField(game.map, 2);
	}
}

void VxMultiplayerOptionsTitleUI::addChatBox(bool keepOldChat)
{
	const auto &screen = frontendScreen();
	widgDelete(screen, FRONTEND_TOPFORM);
	if (isHeadlessGameMode())
		return;
	// Free chat has to be earned: a player number past the connected players, or one without the
	// host's permission, stays with host messages and quick chat.
	LobbyChatMode mode = LobbyChatMode::HostMessagesOnly;
	if (selectedPlayer < MAX_CONNECTED_PLAYERS && ingame.hostChatPermissions[selectedPlayer])
		mode = LobbyChatMode::FreeChat;
	// A joining player learns its permission from the host's configuration, which follows the game options: until
	// it has come, the box keeps the free chat it starts with, so that no notice is posted that the host's
	// configuration takes back a moment later.
	if (NetPlay.bComms && !NetPlay.isHost && !ingame.hostConfigReceived)
		mode = LobbyChatMode::FreeChat;
	// The mode is applied, and announced, only when it changes; a new box starts with free chat.
	const auto applyMode = [mode](ChatBoxWidget &chat)
	{
		if (chat.chatMode() == mode)
			return;
		chat.setChatMode(mode);
		postRoomSystemMessageLocally(mode == LobbyChatMode::FreeChat
		                                 ? _("The host has enabled free chat for you.")
		                                 : _("The host has disabled free chat. Please use Quick Chat or /hostmsg "
		                                     "commands."));
	};
	// An existing box is kept with its messages, and only its mode is brought up to date;
	// keepOldChat matters only for a new box.
	if (auto *existing = dynamic_cast<ChatBoxWidget *>(widgGetFromID(screen, MULTIOP_CHATBOX)))
	{
		applyMode(*existing);
		return;
	}
	auto backdrop = widgFormGetFromID(screen->psForm, FRONTEND_BACKDROP);
	if (!backdrop)
		return;
	auto chat = std::make_shared<ChatBoxWidget>();
	backdrop->attach(chat);
	chat->initialize();
	chat->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto parent = psWidget->parent();
		    // The box fills what is left below the options: a backdrop of 640 leaves 231 pixels
		    // and one of 480 leaves 71. The minimum of 40 keeps it usable if the parent were lower
		    // still.
		    const int h = parent ? parent->height() : 480;
		    psWidget->setGeometry(32, 409, 581, std::max(40, h - 409));
	    });
	// The history first, then the mode: the free-chat notice posted into a box whose history is filled afterwards
	// would be shown twice (kept history) or dropped from the history (emptied).
	chat->initializeMessages(keepOldChat);
	applyMode(*chat);
	addSideText(backdrop, FRONTEND_SIDETEXT_CHAT, 26, 409, _("CHAT"));
	if (!getLoadedMods().empty())
		postRoomSystemMessageLocally((std::string(_("Mod: ")) + getLoadedModListString()).c_str());
}

void VxMultiplayerOptionsTitleUI::refreshPlayerBox(bool headless)
{
	const bool host = ingame.side == InGameSide::HOST_OR_SINGLEPLAYER;
	// Real time: game time stands still on the title screens, so a refresh timed on it would never repeat.
	if (!netPlayersUpdated && !(host && mouseButtonDown(MOUSE_LMB) && realTime - lastPlayerBoxRefreshTime > 500))
		return;
	// The flag is cleared before the work below, so a change reported during that work is not lost
	// but causes another refresh on a later call.
	netPlayersUpdated = false;
	lastPlayerBoxRefreshTime = realTime;
	if (requesterOpen || headless || (!host && !ingame.localJoiningInProgress))
		return;
	// A slot that has been taken by a player no longer needs an AI, so an AI chooser still open
	// for it is closed. The test for 0 or more comes first because -1 must not be used as an
	// index.
	if (aiChooserUp >= 0 && NetPlay.players[static_cast<unsigned>(aiChooserUp)].allocated)
		closeAllChoosers();
	addPlayerBox(true);
	loadMapPreview(false);
	updateGameOptions();
}

void VxMultiplayerOptionsTitleUI::focusChatBox()
{
	const auto &screen = frontendScreen();
	auto *chat = dynamic_cast<ChatBoxWidget *>(widgGetFromID(screen, MULTIOP_CHATBOX));
	// Focus is taken only when nothing else has it, the pointer is not over an overlay and the
	// left button is up; otherwise the chat box would snatch the input from a widget in the middle
	// of being used.
	if (chat && screen->psFocus.expired() && !isMouseOverScreenOverlayChild(getMouseX(), getMouseY()) &&
	    !mouseButtonDown(MOUSE_LMB) && vxTextInputAutoFocusAllowed())
		chat->takeFocus();
}

// One of three things gets the input in a frame: the open requester, the map on show, or the lobby
// itself. False is returned only while the map is on show, and then nothing is drawn here.
bool VxMultiplayerOptionsTitleUI::runWidgets()
{
	const auto &screen = frontendScreen();
	if (requesterOpen && requesterScreen)
	{
		const std::shared_ptr<W_SCREEN> requester = requesterScreen; // a choice closes it
		const auto &clicked = widgRunScreen(requester);
		// This is called in every frame the requester is open, with 0 when nothing was clicked.
		runRequesterChoice(clicked.empty() ? 0 : clicked.front()->id);
	}
	else if (hideTime != 0)
	{
		// The whole map is on show: the lobby comes back after a while or at a click.
		if (realTime - hideTime <= 2499 && !mouseButtonPressed(MOUSE_LMB) && !mouseButtonPressed(MOUSE_RMB))
			return false;
		// The click that ends the show is used up here, so that it does not also press a lobby
		// widget under the pointer. Without a click, a map shown at 10000 gives way at 12500.
		inputResetState();
		hideTime = 0;
	}
	else
	{
		const auto &clicked = widgRunScreen(screen);
		const uint32_t id = clicked.empty() ? 0 : clicked.front()->id;
		// While the start is locked, Back is the only widget still obeyed.
		if (id != 0 && !(lobbyStartLocked() && id != MULTIOP_BACK))
			processMultiopWidgets(id);
	}
	widgDisplayScreen(screen);
	// The test is repeated because a choice made above may have closed the requester. It is drawn
	// after the lobby so that it lies on top.
	if (requesterOpen && requesterScreen)
		widgDisplayScreen(requesterScreen);
	// Escape takes the same path as the Back button. The input is reset first so that the key is
	// not acted on twice.
	if (keyPressed(KEY_ESC))
	{
		inputResetState();
		processMultiopWidgets(MULTIOP_BACK);
	}
	return true;
}

void VxMultiplayerOptionsTitleUI::runRequesterChoice(uint32_t clickedId)
{
	unsigned mode = 0;
	VxString chosen;
	LEVEL_DATASET *level = nullptr;
	bool hoverPreview = false;
	if (!runMultiRequester(clickedId, &mode, &chosen, &level, &hoverPreview))
		return;
	if (mode == REQUESTER_MODE_PROFILE)
	{
		char name[MULTIPLAY_NAME_SIZE];
		snprintf(name, sizeof(name), "%s", chosen.toUtf8().c_str());
		sanitizeFileNameText(name);
		choosePlayerProfile(name);
	}
	else if (mode == REQUESTER_MODE_MAP && level != nullptr)
	{
		if (hoverPreview)
			previewMapUnchosen(level);
		else
			changeMap(level);
	}
	else if (mode != 0)
	{
		// A map choice without a level ends here as well. Hovering may have left the picture of
		// another map on the screen, so the preview of the map still chosen is loaded again.
		loadMapPreview(false);
	}
	// Hovering is not a choice: the requester stays open, and the player box must not come back
	// under it.
	if (!hoverPreview)
		addPlayerBox(ingame.side != InGameSide::HOST_OR_SINGLEPLAYER);
}

void VxMultiplayerOptionsTitleUI::choosePlayerProfile(const char *name)
{
	// The profile is loaded into a local copy before anything else is changed, so a failed load
	// leaves the old name and statistics in place.
	PLAYERSTATS stats = selectedPlayer < MAX_CONNECTED_PLAYERS ? multiStatsOf(selectedPlayer) : PLAYERSTATS();
	if (!loadMultiStats(name, &stats))
	{
		debug(LOG_ERROR, "Failed to load or create player profile: %s", name);
		return;
	}
	// Copied as a string, since sPlayer is overwritten in the next step and the old name is still
	// needed for the message.
	const std::string oldName = sPlayer;
	snprintf(sPlayer, sizeof(sPlayer), "%s", name);
	if (auto *box = widgGetFromID(frontendScreen(), MULTIOP_PNAME))
		box->setString(sPlayer);
	if (game.blindMode == BLIND_MODE_NONE && oldName != sPlayer)
		postRoomSystemMessageLocally((oldName + " \u2192 " + sPlayer).c_str());
	NETchangePlayerName(selectedPlayer, sPlayer);
	setMultiStats(selectedPlayer, stats, true);
	setMultiStats(selectedPlayer, stats, false);
	// Makes refreshPlayerBox() rebuild the player list, which still shows the old name.
	netPlayersUpdated = true;
	if (NetPlay.isHost && NetPlay.bComms)
	{
		sendOptions();
		NETsetLobbyOptField(sPlayer, 3);
	}
}

void VxMultiplayerOptionsTitleUI::previewMapUnchosen(LEVEL_DATASET *level)
{
	// loadMapPreview() reads the level from the game settings, so the hovered map is put into them
	// for the length of the call and the chosen one is restored afterwards. Another field that has
	// to survive a hover must be saved and restored here too.
	char savedMap[sizeof(game.map)];
	memcpy(savedMap, game.map, sizeof(savedMap));
	const Sha256 savedHash = game.hash;
	const uint8_t savedMaxPlayers = game.maxPlayers;
	const bool savedIsMapMod = game.isMapMod, savedIsRandom = game.isRandom;
	updateMapSettings(level);
	loadMapPreview(false);
	memcpy(game.map, savedMap, sizeof(savedMap));
	game.hash = savedHash;
	game.maxPlayers = savedMaxPlayers;
	game.isMapMod = savedIsMapMod;
	game.isRandom = savedIsRandom;
}

void VxMultiplayerOptionsTitleUI::changeMap(LEVEL_DATASET *level)
{
	const bool hostWithComms = NetPlay.isHost && NetPlay.bComms;
	// The room's checks guard the players who joined and their votes; before hosting starts there is no room yet
	// (nobody joined, and the vote gate would take the lobby for a game that has started), so the host picks freely.
	const bool hostingRoom = hostWithComms && ingame.localJoiningInProgress;
	if (hostingRoom)
	{
		// Spectators hold no place on the map and are not counted. With five players in the room a
		// map for four is refused.
		int occupied = 0;
		for (unsigned slot = 0; slot < MAX_PLAYERS; ++slot)
			if (NetPlay.players[slot].allocated && !NetPlay.players[slot].isSpectator)
				++occupied;
		if (occupied > level->players)
		{
			postRoomSystemMessageLocally(_("Cannot change to a map with too few slots for all players."));
			return;
		}
		// Even when everyone would fit, a running room does not shrink: with game.maxPlayers at 8,
		// a map for 4 is refused although only two players are in.
		if (level->players < game.maxPlayers)
		{
			postRoomSystemMessageLocally(_("Cannot change to a map with fewer slots."));
			return;
		}
		if (!canChangeMapOrRandomize())
			return;
	}
	// Must be read before updateMapSettings(), or the comparison that decides on new positions
	// would set the new value against itself.
	const unsigned oldMaxPlayers = game.maxPlayers;
	updateMapSettings(level);
	loadMapPreview(false);
	loadMapChallengeAndPlayerSettings(false);
	debug(LOG_INFO, "Switching map: %s (builtin: %d)", level->name.empty() ? "n/a" : level->name.c_str(),
	      level->realFileName == nullptr ? 1 : 0);
	if (hostWithComms && game.maxPlayers < oldMaxPlayers)
	{
		// With fewer positions the old ones may lie beyond the new map, so all are dealt out again
		// from 0 without gaps: players in slots 0, 2 and 5 get positions 0, 1 and 2. Spectators
		// are passed over.
		resetPlayerPositionsAndTeams();
		assignHumanPlayerPositions();
		uint8_t position = 0;
		for (unsigned slot = 0; slot < MAX_PLAYERS && position < game.maxPlayers; ++slot)
			if (NetPlay.players[slot].allocated && !NetPlay.players[slot].isSpectator)
				changePosition(uint8_t(slot), position++, realSelectedPlayer);
	}
	addGameOptions();
	if (hostWithComms)
	{
		// The options go out only now, after the map and the positions are settled, so that peers
		// are not sent a state in between.
		sendOptions();
		NETsetLobbyOptField(game.map, 2);
	}
	// The host's own map change is told at once, not at the frame's end like the changes peers ask for.
	cmdInterfaceOutputRoomStatusJSON(false);
}

void VxMultiplayerOptionsTitleUI::processMultiopWidgets(uint32_t id)
{
	// Ids other than the name button, the name box and Back fall through without effect.
	if (id == MULTIOP_PNAME_BUTTON)
	{
		const auto &screen = frontendScreen();
		widgDelete(screen, MULTIOP_PLAYERS);
		widgDelete(screen, FRONTEND_SIDETEXT_CHOOSER);
		addMultiRequest(MultiPlayersPath, ".sta2", REQUESTER_MODE_PROFILE, 0, "");
		return;
	}
	if (id == MULTIOP_PNAME)
	{
		auto *box = widgGetFromID(frontendScreen(), MULTIOP_PNAME);
		if (box == nullptr)
			return;
		char name[MULTIPLAY_NAME_SIZE];
		// The name passes through two limits: the buffer cuts it first, then 15 bytes. A name of
		// 20 bytes loses its last five, while a shorter one only has its terminator written again.
		snprintf(name, sizeof(name), "%s", box->getString().toStdString().c_str());
		// A profile name is at most 15 bytes.
		name[std::min<size_t>(strlen(name), 15)] = '\0';
		sanitizeFileNameText(name);
		choosePlayerProfile(name);
		return;
	}
	if (id != MULTIOP_BACK)
		return;
	// What was set up for a launch is undone before either way out, for a challenge and for an
	// ordinary lobby alike.
	resetHostLaunch();
	performedFirstStart = false;
	if (challengeActive())
	{
		// A challenge goes back to the single player menu with the list of challenges opened on
		// top, so the menu has to be switched to before the list is added. The ordinary way out
		// below is not taken.
		NETclose();
		ingame.localJoiningInProgress = false;
		switchToTitleMode(SINGLEPLAYER);
		pie_ChooseBackdrop(0);
		addChallenges();
		return;
	}
	// A client that leaves takes back its consent to a change of the lobby.
	if (!NetPlay.isHost && NetPlay.bComms)
		sendVote(VoteKind::LobbyChange, false);
	NETGameLocked(false);
	// This comes last because the vote taken back above can be sent only while the connection
	// still stands. It leads to the title screen the lobby was opened from, with no error to
	// report.
	stopJoining(parentTitleUI, ERROR_NOERROR);
}
