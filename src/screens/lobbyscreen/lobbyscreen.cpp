// The lobby screen's widgets: backdrop, chooser overlay, game options with the start-hosting button, chat box, and
// the per-frame run and drawing of them.
#include "src/screens/lobbyscreen/lobbyscreen.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "src/hci/intforms.h"
#include "src/main/frontendstate.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/multibutton.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/votes.h"
#include "src/objects/baseobject.h"
#include "src/save/saveload.h"
#include "src/screens/lobbyscreen/chatbox.h"
#include "src/screens/lobbyscreen/roommessages.h"
#include "src/titleui/challenge.h"
#include "src/titleui/frontendwidgets.h"

namespace
{
std::weak_ptr<VxMultiplayerOptionsTitleUI> currentLobby;

constexpr uint32_t MULTIOP_HOST_LABEL = 10256;
constexpr uint32_t MULTIOP_ALLIANCE_LABEL = 10257;

const char *const allianceNames[] = {N_("No Alliances"), N_("Allow Alliances"), N_("Locked Teams"),
                                     N_("Locked Teams, No Shared Research")};

void setLobbyBackdropGeometry(WIDGET *widget)
{
	const unsigned width = static_cast<unsigned>(pie_GetRenderWidth());
	const unsigned height = static_cast<unsigned>(pie_GetRenderHeight());
	unsigned h = height - 80 <= 639 ? height - 80 : 640;
	h = std::max(h, 480u);
	const unsigned x0 = (width - 640) / 2, y0 = (height - h) / 2;
	widget->setGeometry(static_cast<int>(x0), static_cast<int>(y0), 640, static_cast<int>(h));
}

// The start-hosting button: caption in the regular 16-point face on a framed face.
class VxStartHostingButton : public W_BUTTON
{
public:
	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
		const unsigned buttonState = getState();
		const bool disabled = (buttonState & WBUT_DISABLED) != 0;
		const bool down = (buttonState & (WBUT_LOCK | WBUT_CLICKLOCK | WBUT_PRESSED)) != 0;
		pie_FillBoxOpaque(x0, y0, x1, y1,
		                  disabled ? pal_Colours[18] : (isHighlighted() ? pal_Colours[16] : pal_Colours[17]));
		PIELIGHT face = down ? pal_Colours[62] : pal_Colours[10];
		if (disabled)
		{
			face.r = 10;
			face.g = 0;
			face.b = 70;
			face.a = 125;
		}
		pie_FillBoxOpaque(x0 + 1, y0 + 1, x1 - 1, y1 - 1, face);
		caption.setText(VxString::fromUtf8(getString()), font_medium);
		caption.render(x0 + (width() - caption.width()) / 2,
		               y0 - caption.aboveBase() + (height() - caption.lineSize()) / 2, pal_Colours[16]);
	}

private:
	VxText caption;
};

void displayOptionsText(WIDGET *widget, int xOffset, int yOffset)
{
	auto *text = static_cast<VxText *>(widget->userData);
	if (text != nullptr)
		text->render(xOffset + widget->x(), yOffset + widget->y() + 14, pal_Colours[widget->userData2]);
}

std::shared_ptr<WIDGET> makeOptionsText(uint32_t id, const std::string &string, int x, int y, unsigned colour)
{
	auto label = std::make_shared<WIDGET>();
	label->id = id;
	label->setGeometry(x, y, 270, 18);
	attachTextCache(*label, string);
	label->userData2 = colour;
	label->displayFunction = displayOptionsText;
	label->setTransparentToMouse(true);
	return label;
}

void setOptionsText(WIDGET *widget, const std::string &string)
{
	if (widget != nullptr && widget->userData != nullptr)
		static_cast<VxText *>(widget->userData)->setText(VxString::fromUtf8(string), font_regular);
}

// An alliance choice: framed, drawn bright while it is the game's setting.
void displayAllianceChoice(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	const bool chosen = game.alliance == widget->userData2;
	drawFramedBox(x, y, widget->width(), widget->height());
	if (chosen)
		pie_FillRectColour(x, y, x + widget->width(), y + widget->height(), pal_Colours[62]);
	auto *text = static_cast<VxText *>(widget->userData);
	if (text != nullptr)
		text->render(x + 6, y + 16, chosen ? pal_Colours[16] : pal_Colours[17]);
}
} // namespace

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
	return currentLobby.lock();
}

void VxMultiplayerOptionsTitleUI::buildScreen(bool restart)
{
	const auto &screen = frontendScreen();
	auto backdrop = addBackdrop(screen);
	if (backdrop)
		backdrop->setCalcLayout(setLobbyBackdropGeometry);
	addTopForm(true);
	if (!restart && !inlineChooserOverlayScreen)
	{
		inlineChooserOverlayScreen = W_SCREEN::make();
		auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(MULTIOP_INLINE_OVERLAY_ROOT_FRM);
		std::weak_ptr<VxMultiplayerOptionsTitleUI> weak = shared_from_this();
		auto close = [weak]
		{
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
		clickForm->onClickedFunc = close;
		clickForm->onCancelPressed = close;
		inlineChooserOverlayScreen->psForm->attach(clickForm);
	}
	currentLobby = shared_from_this();
	addPlayerBox(false);
	addGameOptions();
	addChatBox(restart);
	if (ingame.side == InGameSide::HOST_OR_SINGLEPLAYER)
	{
		if (challengeActive())
			postRoomNotifyMessageLocally(_("Hit the ready box to begin your challenge!"));
		else if (!isLobbyActive())
			postRoomNotifyMessageLocally(_("Press the start hosting button to begin hosting a game."));
	}
}

void VxMultiplayerOptionsTitleUI::addGameOptions()
{
	const auto &screen = frontendScreen();
	auto backdrop = widgFormGetFromID(screen->psForm, FRONTEND_BACKDROP);
	if (!backdrop)
		return;
	widgDelete(screen, MULTIOP_OPTIONS);
	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = MULTIOP_OPTIONS;
	backdrop->attach(form);
	form->setCalcLayout([](WIDGET *psWidget) { psWidget->setGeometry(32, 1, 280, 406); });
	multiLobbyOptionsForm = form;
	VX_NOT_BUILT_YET("game options panel rows other than the map and alliances; the map chooser and name box");

	auto back = addMultiBut(screen, MULTIOP_OPTIONS, MULTIOP_BACK, 6, 6, 30, 29, _("Return To Previous Screen"), 63,
	                        63, 86, 11);
	form->attach(makeOptionsText(MULTIOP_HOST_LABEL, "", 44, 10, 16));
	form->attach(makeOptionsText(MULTIOP_MAP_LABEL, "", 10, 44, 17));
	form->attach(makeOptionsText(MULTIOP_ALLIANCE_LABEL, _("Alliances"), 10, 72, 16));
	for (uint32_t alliance = 0; alliance < 4; ++alliance)
	{
		auto button = std::make_shared<W_BUTTON>();
		button->id = MULTIOP_ALLIANCE_START + alliance;
		button->setGeometry(10, 94 + static_cast<int>(alliance) * 26, 260, 22);
		attachTextCache(*button, _(allianceNames[alliance]));
		button->userData2 = alliance;
		button->displayFunction = displayAllianceChoice;
		std::weak_ptr<VxMultiplayerOptionsTitleUI> weak = shared_from_this();
		button->addOnClickHandler(
		    [weak, alliance](W_BUTTON &)
		    {
			    if (!NetPlay.isHost && ingame.side != InGameSide::HOST_OR_SINGLEPLAYER)
				    return;
			    if (lockedOptions().alliances || game.alliance == alliance)
				    return;
			    game.alliance = static_cast<uint8_t>(alliance);
			    if (NetPlay.isHost && NetPlay.bComms)
				    clearAllReadyStatus(true, keepReadyStatusOnLobbyChange());
			    widgDeferTask(
			        [weak]
			        {
				        if (auto lobby = weak.lock())
				        {
					        lobby->addPlayerBox(true);
					        lobby->updateGameOptions();
				        }
			        });
		    });
		form->attach(button);
	}

	widgDelete(screen, MULTIOP_STARTHOSTING);
	auto start = std::make_shared<VxStartHostingButton>();
	start->id = MULTIOP_STARTHOSTING;
	start->setString(_("Start Hosting"));
	start->setGeometry(10, 360, iV_MeasureTextWidth(VxString::fromUtf8(_("Start Hosting")), font_medium) + 10,
	                   iV_FontLineHeight(font_medium) + 16);
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weak = shared_from_this();
	start->addOnClickHandler(
	    [weak](W_BUTTON &)
	    {
		    widgDeferTask(
		        [weak]
		        {
			        auto lobby = weak.lock();
			        if (!lobby || isLobbyActive())
				        return;
			        if (lobby->startHost())
			        {
				        lobby->addPlayerBox(true);
				        lobby->updateGameOptions();
				        if (NetPlay.bComms)
					        postRoomNotifyMessageLocally(_("Hosting the game: players can now join."));
			        }
		        });
	    });
	form->attach(start);
	startHostingButton = start;
	(void)back;
	updateGameOptions();
}

void VxMultiplayerOptionsTitleUI::updateGameOptions()
{
	const auto &screen = frontendScreen();
	char line[256];
	snprintf(line, sizeof(line), "%s: %s", _("Map"), game.map);
	setOptionsText(widgGetFromID(screen, MULTIOP_MAP_LABEL), line);
	const bool host = ingame.side == InGameSide::HOST_OR_SINGLEPLAYER;
	setOptionsText(widgGetFromID(screen, MULTIOP_HOST_LABEL),
	               !NetPlay.bComms ? _("Skirmish") : (host ? _("Host Game") : _("Joined Game")));
	for (uint32_t alliance = 0; alliance < 4; ++alliance)
	{
		if (auto *button = widgGetFromID(screen, MULTIOP_ALLIANCE_START + alliance))
		{
			const bool mayChange = host && !lockedOptions().alliances;
			button->setState(mayChange ? 0u : unsigned(WBUT_DISABLED));
		}
	}
	if (startHostingButton)
		startHostingButton->show(host && !isLobbyActive());
}

void VxMultiplayerOptionsTitleUI::addChatBox(bool keepOldChat)
{
	const auto &screen = frontendScreen();
	widgDelete(screen, FRONTEND_TOPFORM);
	if (isHeadlessGameMode())
		return;
	LobbyChatMode mode = LobbyChatMode::HostMessagesOnly;
	if (selectedPlayer < MAX_CONNECTED_PLAYERS && ingame.hostChatPermissions[selectedPlayer])
		mode = LobbyChatMode::FreeChat;
	if (!NetPlay.bComms || NetPlay.isHost)
		mode = LobbyChatMode::FreeChat;
	if (auto *existing = dynamic_cast<ChatBoxWidget *>(widgGetFromID(screen, MULTIOP_CHATBOX)))
	{
		if (existing->chatMode() != mode)
		{
			existing->setChatMode(mode);
			postRoomSystemMessageLocally(mode == LobbyChatMode::FreeChat
			                                 ? _("The host has enabled free chat for you.")
			                                 : _("The host has disabled free chat. Please use Quick Chat or /hostmsg "
			                                     "commands."));
		}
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
		    const int h = parent ? parent->height() : 480;
		    psWidget->setGeometry(32, 409, 581, std::max(40, h - 409));
	    });
	chat->setChatMode(mode);
	chat->initializeMessages(keepOldChat);
	addSideText(backdrop, FRONTEND_SIDETEXT_CHAT, 26, 409, _("CHAT"));
}

void VxMultiplayerOptionsTitleUI::runWidgets()
{
	const auto &screen = frontendScreen();
	const bool host = ingame.side == InGameSide::HOST_OR_SINGLEPLAYER;
	const bool leftDown = mouseButtonDown(MOUSE_LMB);
	if (netPlayersUpdated || (host && leftDown && gameTime - lastPlayerBoxRefreshTime > 500))
	{
		netPlayersUpdated = false;
		lastPlayerBoxRefreshTime = gameTime;
		if (!isHeadlessGameMode() && (host || ingame.localJoiningInProgress))
		{
			if (aiChooserUp >= 0 && NetPlay.players[static_cast<unsigned>(aiChooserUp)].allocated)
				closeAllChoosers();
			addPlayerBox(true);
			updateGameOptions();
		}
	}
	if (isHeadlessGameMode())
		return;
	auto *chat = dynamic_cast<ChatBoxWidget *>(widgGetFromID(screen, MULTIOP_CHATBOX));
	if (chat && screen->psFocus.expired() && !leftDown && !isMouseOverScreenOverlayChild(getMouseX(), getMouseY()))
		chat->takeFocus();
	const auto &clicked = widgRunScreen(screen);
	const uint32_t id = clicked.empty() ? 0 : clicked.front()->id;
	if (id != 0 && !(lobbyStartLocked() && id != MULTIOP_BACK))
		processMultiopWidgets(id);
	widgDisplayScreen(screen);
	if (keyPressed(KEY_ESC))
	{
		inputResetState();
		processMultiopWidgets(MULTIOP_BACK);
	}
}

void VxMultiplayerOptionsTitleUI::processMultiopWidgets(uint32_t id)
{
	if (id != MULTIOP_BACK)
		return;
	resetHostLaunch();
	performedFirstStart = false;
	if (challengeActive())
	{
		NETclose();
		ingame.localJoiningInProgress = false;
		switchToTitleMode(SINGLEPLAYER);
		addChallenges();
		return;
	}
	// A client that leaves takes back its consent to a change of the lobby.
	if (!NetPlay.isHost && NetPlay.bComms)
		sendVote(VoteKind::LobbyChange, false);
	stopJoining(parentTitleUI, ERROR_NOERROR);
}
