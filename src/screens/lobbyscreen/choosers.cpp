// The choosers the player box opens: team (with the host's kick and ban), computer player, difficulty, colour and
// position. Each click does its work, then closes the chooser in a deferred task and rebuilds the player box.
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netslotmoves.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/data/init.h"
#include "src/hci/intforms.h"
#include "src/hci/multibutton.h"
#include "src/hci/objects_stats.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/colournames.h"
#include "src/multiplay/faction.h"
#include "src/multiplay/kick.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/multiplay/roommessages.h"
#include "src/multiplay/slotmoves.h"
#include "src/objects/baseobject.h"
#include "src/save/saveload.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/playerrow.h"
#include "src/screens/lobbyscreen/positionchooser.h"
#include "src/screens/screensize.h"
#include "src/services/activity.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/widgets/playerboxtabs.h"

namespace
{
using Lobby = VxMultiplayerOptionsTitleUI;

constexpr uint32_t MULTIOP_AI_OPEN_BUTTON = 113796;
constexpr uint32_t MULTIOP_AI_CLOSED_BUTTON = 113797;
constexpr uint32_t MULTIOP_AI_SPECTATOR_BUTTON = 113798;
constexpr uint32_t MULTIOP_KICK = 10289;
constexpr uint32_t MULTIOP_BAN = 10287;
constexpr uint32_t MULTIOP_MOVE_SPECTATOR = 10288;

bool keepReadyInSimpleBlind()
{
	return game.blindMode == 2 || game.blindMode == 4;
}

// Runs after the widget pass: the chooser goes and (unless the host's answer will refresh it) the player box comes
// back.
void closeChooserLater(const std::weak_ptr<Lobby> &weak, bool rebuildPlayerBox = true)
{
	widgDeferTask(
	    [weak, rebuildPlayerBox]
	    {
		    if (auto lobby = weak.lock())
		    {
			    lobby->closeAllChoosers();
			    if (rebuildPlayerBox)
				    lobby->addPlayerBox(true);
		    }
	    });
}

std::shared_ptr<Lobby> lockLobby(const std::weak_ptr<Lobby> &weak)
{
	auto pStrongPtr = weak.lock();
	ASSERT(pStrongPtr.operator bool(), "VxMultiplayerOptionsTitleUI no longer exists");
	return pStrongPtr;
}

// A difficulty row: the level's picture and its name, both read from the level the row stands for (its user data).
void displayDifficulty(WIDGET *widget, int xOffset, int yOffset)
{
	const uint32_t j = widget->userData2;
	ASSERT_OR_RETURN(, j < difficultyList.size(), "Bad difficulty found: %d", static_cast<int>(j));
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	drawFramedBox(x, y, widget->width(), widget->height());
	iV_DrawAtlasImage(static_cast<const IMAGEFILE *>(frontEndImages), static_cast<uint16_t>(j >= 1 ? 205 + j : 34),
	                  x + 5, y + 5, pie_ScreenOrthoMatrix());
	auto *text = static_cast<VxText *>(widget->userData);
	if (text == nullptr)
		return;
	text->setText(VxString::fromUtf8(_(getDifficultyListStr(j))), font_regular);
	text->render(x + 42, y + 22, pal_Colours[60]);
}

// A row of the computer-player chooser: open, closed or spectator by its id when its user data is negative, else
// the computer player its user data names.
void displayAi(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	drawFramedBox(x, y, widget->width(), widget->height());
	const int32_t j = static_cast<int32_t>(widget->userData2);
	std::string label;
	if (j < 0)
	{
		switch (widget->id)
		{
		case MULTIOP_AI_OPEN_BUTTON: label = _("Open"); break;
		case MULTIOP_AI_SPECTATOR_BUTTON: label = _("Spectator"); break;
		case MULTIOP_AI_CLOSED_BUTTON: label = _("Closed"); break;
		default: debug(LOG_ERROR, "Unexpected button id: %d", static_cast<int>(widget->id)); break;
		}
	}
	else if (static_cast<size_t>(j) < getAIData().size())
		label = getAIData()[static_cast<size_t>(j)].name;
	else
		debug(LOG_ERROR, "Invalid aidata index: %d; (num AIs: %zu)", j, getAIData().size());
	auto *text = static_cast<VxText *>(widget->userData);
	if (text == nullptr)
		return;
	text->setText(VxString::fromUtf8(label), font_regular);
	text->render(x + 10, y + 22, pal_Colours[60]);
}

// A chooser row drawn by one of the two functions above from its user data.
std::shared_ptr<W_BUTTON> chooserRow(uint32_t id, int32_t userData, WIDGET_DISPLAY draw, int x, int y)
{
	auto button = std::make_shared<W_BUTTON>();
	button->id = id;
	button->setGeometry(x, y, 283, 38);
	button->displayFunction = draw;
	attachTextCache(*button, "");
	button->userData2 = static_cast<uint32_t>(userData);
	return button;
}

int frontendImageWidth(uint16_t image)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	return sheet != nullptr && image < sheet->imageDefs.size() ? int(iV_GetImageWidth(sheet, image)) : 0;
}

int frontendImageHeight(uint16_t image)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	return sheet != nullptr && image < sheet->imageDefs.size() ? int(iV_GetImageHeight(sheet, image)) : 0;
}

// Closes every chooser and opens the framed one-line form of an inline chooser beside the slot's row.
std::shared_ptr<W_FORM> openInlineChooser(Lobby &lobby, uint32_t formId, unsigned player, unsigned height = 38,
                                          unsigned x = 8)
{
	lobby.closeAllChoosers();
	lobby.inlineChooserOverlayScreen->screenSizeDidChange(pie_GetRenderWidth(), pie_GetRenderHeight(),
	                                                      pie_GetRenderWidth(), pie_GetRenderHeight());
	widgRegisterOverlayScreen(lobby.inlineChooserOverlayScreen, 1);
	auto anchor = widgFormGetFromID(frontendScreen()->psForm, MULTIOP_PLAYERS);
	return addInlineChooserBlueForm(lobby.inlineChooserOverlayScreen, anchor.get(), formId, x,
	                                static_cast<unsigned>(std::max(lobby.playerRowY0(player), 0)), height);
}

void changeAI(unsigned player, int8_t ai)
{
	ASSERT_OR_RETURN(, player < MAX_CONNECTED_PLAYERS, "Invalid player: %u", player);
	const bool before = playersShouldCheckReadyNow();
	NetPlay.players[player].ai = ai;
	if (ingame.localJoiningInProgress)
		handlePossiblePlayersShouldCheckReadyChange(before);
}
} // namespace

void VxMultiplayerOptionsTitleUI::openTeamChooser(unsigned player)
{
	ASSERT_OR_RETURN(, player < MAX_CONNECTED_PLAYERS, "Invalid player: %u", player);
	const PLAYER &slot = NetPlay.players[player];
	int smallest = 11, largest = 0;
	for (unsigned j = 0; j < game.maxPlayers; ++j)
	{
		const PLAYER &other = NetPlay.players[j];
		if (j == player || other.isSpectator || !(other.allocated || other.ai >= 0))
			continue;
		smallest = std::min(smallest, other.team);
		largest = std::max(largest, other.team);
	}
	int barred = smallest == largest || smallest == 11 ? smallest : -1;
	const bool mayAct = isHostOrAdmin();
	if (NetPlay.bComms && bMultiPlayer && mayAct)
		barred = -1;
	const bool teams = !currentLockedOptions().teams && !slot.isSpectator &&
	                   (game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED);
	const bool kickBan = player != selectedPlayer && NetPlay.bComms && NetPlay.isHost && slot.allocated;
	bool moveToSpectators = false, askToPlay = false;
	if (!currentLockedOptions().spectators && NetPlay.bComms && isHumanPlayer(player) && player != NetPlay.hostPlayer)
	{
		const bool mayAct = player == selectedPlayer || NetPlay.isHost;
		const SpectatorInfo seats = SpectatorInfo::currentNetPlayState();
		const bool free = seats.spectatorSlots > seats.spectatorsJoined;
		moveToSpectators = mayAct && !slot.isSpectator && (free || (NetPlay.isHost && NETcanOpenNewSpectatorSlot()));
		askToPlay = mayAct && slot.isSpectator;
	}
	if (!teams && !kickBan && !moveToSpectators && !askToPlay)
		return;
	debug(LOG_NET, "Opened team chooser for %d, current team: %d", player, slot.team);
	// Without its form every button below fails on its own and the chooser still counts as open.
	auto psInlineChooserForm = openInlineChooser(*this, MULTIOP_TEAMCHOOSER_FORM, player);
	ASSERT(psInlineChooserForm != nullptr, "Failed to create form");
	auto &form = psInlineChooserForm;
	std::weak_ptr<Lobby> weak = shared_from_this();
	if (teams)
	{
		// Each button is the size of its picture; the row closes up when the teams do not fit at 3 pixels apart.
		const int W = frontendImageWidth(128), H = frontendImageHeight(128);
		const unsigned n = game.maxPlayers;
		const int step = W * static_cast<int>(n) + std::min(3 * static_cast<int>(n), 242 - static_cast<int>(n + 1) * W);
		for (unsigned t = 0; t < n && t <= 10; ++t)
		{
			if (static_cast<int>(t) == barred)
				continue;
			addMultiButWithClickHandler(
			    form, MULTIOP_TEAMCHOOSER + t, static_cast<uint32_t>(t) * static_cast<uint32_t>(step) / n + 3, 6,
			    static_cast<unsigned>(W), static_cast<unsigned>(H), _("Team"), 128 + t, 162 + t, 162 + t,
			    [weak, player](W_BUTTON &button)
			    {
				    auto lobby = lockLobby(weak);
				    if (!lobby)
					    return;
				    const unsigned chosen = button.id - MULTIOP_TEAMCHOOSER;
				    if (chosen > 10)
					    return;
				    clearAllReadyStatus(false, keepReadyInSimpleBlind());
				    SendTeamRequest(static_cast<uint8_t>(player), static_cast<uint8_t>(chosen));
				    debug(LOG_VX, "Changed team for player %d to %d", player, NetPlay.players[player].team);
				    closeChooserLater(weak);
			    },
			    11);
		}
	}
	else if (slot.isSpectator)
	{
		addMultiBut(inlineChooserOverlayScreen, MULTIOP_TEAMCHOOSER_FORM, MULTIOP_MOVE_SPECTATOR, 3, 6,
		            frontendImageWidth(226), frontendImageHeight(226), _("Spectator"), 226, 227, 227, 11, 255);
	}
	int right = 298;
	if (kickBan)
	{
		auto kick = [weak, player](bool ban)
		{
			auto lobby = lockLobby(weak);
			if (!lobby)
				return;
			char line[256];
			snprintf(line, sizeof(line),
			         ban ? _("The host has banned %s from the game!") : _("The host has kicked %s from the game!"),
			         getPlayerName(player, true));
			kickPlayer(player, ban ? _("The host has banned you from the game.") : _("The host has kicked you from the game."),
			           ERROR_KICKED, ban);
			sendRoomSystemMessage(line);
			clearAllReadyStatus(true, false);
			// The player box follows the leave itself, once the slot is released.
			closeChooserLater(weak, false);
		};
		const int kickWidth = frontendImageWidth(123), banWidth = frontendImageWidth(124);
		addMultiButWithClickHandler(form, MULTIOP_KICK, static_cast<unsigned>(294 - kickWidth), 8,
		                            static_cast<unsigned>(kickWidth), static_cast<unsigned>(frontendImageHeight(123)),
		                            "Kick player", 123, 123, 123, [kick](W_BUTTON &) { kick(false); }, 11);
		right = 294 - kickWidth - 4 - banWidth;
		addMultiButWithClickHandler(form, MULTIOP_BAN, static_cast<unsigned>(right), 8, static_cast<unsigned>(banWidth),
		                            static_cast<unsigned>(frontendImageHeight(124)), "Ban player", 124, 124, 124,
		                            [kick](W_BUTTON &) { kick(true); }, 11);
	}
	if (moveToSpectators)
	{
		const int x = right - 4 - frontendImageWidth(226);
		addMultiButWithClickHandler(
		    form, MULTIOP_MOVE_SPECTATOR, static_cast<unsigned>(x), 6, static_cast<unsigned>(frontendImageWidth(226)),
		    static_cast<unsigned>(frontendImageHeight(226)), _("Move to Spectators"), 226, 227, 227,
		    [weak, player](W_BUTTON &)
		    {
			    if (!lockLobby(weak))
				    return;
			    if (!NetPlay.isHost)
			    {
				    SendPlayerSlotTypeRequest(player, true);
				    closeChooserLater(weak, false);
				    return;
			    }
			    const std::string name = getPlayerName(player, true);
			    char line[256];
			    if (NETmovePlayerToSpectatorOnlySlot(player, true))
			    {
				    snprintf(line, sizeof(line), _("The host has moved %s to Spectators!"), name.c_str());
				    sendRoomSystemMessage(line);
				    clearAllReadyStatus(true, false);
				    closeChooserLater(weak, false);
				    return;
			    }
			    snprintf(line, sizeof(line), _("Failed to move %s to Spectators"), name.c_str());
			    sendRoomSystemMessageToSingleReceiver(line, selectedPlayer, false);
		    },
		    11);
	}
	else if (askToPlay)
	{
		const int x = right - 4 - frontendImageWidth(64);
		auto ask = addMultiButWithClickHandler(
		    form, MULTIOP_MOVE_SPECTATOR, static_cast<unsigned>(x), 5, static_cast<unsigned>(frontendImageWidth(64)),
		    static_cast<unsigned>(frontendImageHeight(64)),
		    NetPlay.isHost ? _("Ask Spectator to Play") : _("Ask to Play"), 64, 148, 148,
		    [weak, player](W_BUTTON &)
		    {
			    if (!lockLobby(weak))
				    return;
			    SendPlayerSlotTypeRequest(player, false);
			    closeChooserLater(weak, false);
		    },
		    11);
		auto *psButton = dynamic_cast<VxMultiButton *>(ask.get());
		if (debugAssert(psButton != nullptr, "Null button??"))
			psButton->framedBackground = false;
	}
	inlineChooserUp = static_cast<int8_t>(player);
}

void VxMultiplayerOptionsTitleUI::openAiChooser(unsigned player)
{
	if (!NetPlay.isHost)
	{
		ASSERT(false, "Host only routine detected for client!");
		return;
	}
	auto chooser = initRightSideChooser(_("CHOOSE AI"));
	if (!chooser)
	{
		debug(LOG_ERROR, "Failed to initialize right-side chooser?");
		return;
	}
	const bool spectatorOnly = isSpectatorOnlySlot(player);
	const bool network = NetPlay.bComms;
	std::weak_ptr<Lobby> weak = shared_from_this();
	auto fixedClick = [weak, player](W_BUTTON &button)
	{
		if (!lockLobby(weak))
			return;
		PLAYER &slot = NetPlay.players[player];
		if (slot.allocated)
		{
			debug(LOG_INFO, "Player joined slot %d while chooser was open", player);
			closeChooserLater(weak);
			ActivityManager::instance().updateMultiplayGameData(game, ingame, NETisGamePasswordLocked());
			return;
		}
		bool spectator = false;
		switch (button.id)
		{
		case MULTIOP_AI_OPEN_BUTTON:
			changeAI(player, AI_OPEN);
			break;
		case MULTIOP_AI_SPECTATOR_BUTTON:
			changeAI(player, AI_OPEN);
			spectator = true;
			break;
		case MULTIOP_AI_CLOSED_BUTTON:
			changeAI(player, AI_CLOSED);
			break;
		default:
			debug(LOG_ERROR, "Unexpected button id");
			return;
		}
		slot.isSpectator = spectator;
		slot.difficulty = AIDifficulty::DISABLED;
		NETBroadcastSinglePlayerInfo(player);
		clearAllReadyStatus(false, keepReadyInSimpleBlind());
		closeChooserLater(weak);
		ActivityManager::instance().updateMultiplayGameData(game, ingame, NETisGamePasswordLocked());
	};
	const bool withOpen = network && !spectatorOnly;
	if (withOpen)
	{
		auto open = chooserRow(MULTIOP_AI_OPEN_BUTTON, AI_OPEN, displayAi, 7, 3);
		open->setTip(_("Allow human players to join in this slot"));
		open->addOnClickHandler(fixedClick);
		chooser->attach(open);
	}
	// Offline the closed button heads the list; in a network game it stands a row below where the open button is
	// (or would be).
	const int closedY = network ? (withOpen ? 3 : 0) + 38 : 3;
	auto closed = chooserRow(MULTIOP_AI_CLOSED_BUTTON, AI_CLOSED, displayAi, 7, closedY);
	closed->setTip(_("Leave this slot unused"));
	closed->addOnClickHandler(fixedClick);
	chooser->attach(closed);
	if (network && spectatorOnly)
	{
		auto spectator =
		    chooserRow(MULTIOP_AI_SPECTATOR_BUTTON, AI_OPEN, displayAi, 7, closedY + 38);
		spectator->setTip(_("Allow spectators to join in this slot"));
		spectator->addOnClickHandler(fixedClick);
		chooser->attach(spectator);
	}
	if (!spectatorOnly)
	{
		auto list = ScrollableListWidget::make();
		chooser->attach(list);
		list->setBackgroundColor(pal_Colours[95]);
		// Whole rows show: seven in a network game (its "Open" row above takes the eighth), eight otherwise.
		const int top = closedY + 48;
		const int height = (network ? 7 : 8) * 38;
		list->setCalcLayout([top, height](WIDGET *psWidget) { psWidget->setGeometry(7, top, 283, height); });
		for (size_t j = 0; j < getAIData().size(); ++j)
		{
			auto button = chooserRow(0, static_cast<int32_t>(j), displayAi, 0, 0);
			button->setTip(getAIData()[j].tip);
			button->addOnClickHandler(
			    [weak, player, j](W_BUTTON &)
			    {
				    if (!lockLobby(weak))
					    return;
				    PLAYER &slot = NetPlay.players[player];
				    if (slot.allocated)
				    {
					    debug(LOG_INFO, "Player joined slot %d while chooser was open", player);
				    }
				    else
				    {
					    slot.isSpectator = false;
					    changeAI(player, static_cast<int8_t>(j));
					    setPlayerName(player, getAIName(static_cast<int>(player)).c_str());
					    if (slot.difficulty == AIDifficulty::DISABLED)
						    slot.difficulty = AIDifficulty::MEDIUM;
					    NETBroadcastSinglePlayerInfo(player);
					    clearAllReadyStatus(false, false);
				    }
				    closeChooserLater(weak);
				    ActivityManager::instance().updateMultiplayGameData(game, ingame, NETisGamePasswordLocked());
			    });
			list->addItem(button);
		}
	}
	aiChooserUp = static_cast<int8_t>(player);
}

void VxMultiplayerOptionsTitleUI::openDifficultyChooser(unsigned player)
{
	if (!NetPlay.isHost)
	{
		ASSERT(false, "Host only routine detected for client!");
		return;
	}
	auto chooser = initRightSideChooser(_("DIFFICULTY"));
	if (!chooser)
	{
		debug(LOG_ERROR, "Failed to initialize right-side chooser?");
		return;
	}
	// A row's tip tells what the level means (its name is the row's label), then what this computer player does at it.
	static const char *const difficultyTips[5] = {"", N_("Starts disadvantaged"), N_("Plays nice"),
	                                              N_("No holds barred"), N_("Starts with advantages")};
	std::weak_ptr<Lobby> weak = shared_from_this();
	const int ai = NetPlay.players[player].ai;
	for (int d = 1; d <= 4; ++d)
	{
		auto button = chooserRow(0, d, displayDifficulty, 7, 43 * d - 39);
		std::string tip = _(difficultyTips[d]);
		if (static_cast<size_t>(static_cast<int64_t>(ai)) < getAIData().size())
		{
			const std::string &own = getAIData()[static_cast<size_t>(ai)].difficultyTips[static_cast<size_t>(d)];
			if (!own.empty())
				tip += "\n" + own;
		}
		else
			ASSERT(false, "Invalid AI (index: %hhi, num AIs: %zu)", static_cast<signed char>(ai), getAIData().size());
		button->setTip(tip);
		button->addOnClickHandler(
		    [weak, player, d](W_BUTTON &)
		    {
			    if (!lockLobby(weak))
				    return;
			    NetPlay.players[player].difficulty = static_cast<AIDifficulty>(d);
			    NETBroadcastSinglePlayerInfo(player);
			    clearAllReadyStatus(false, keepReadyInSimpleBlind());
			    closeChooserLater(weak);
		    });
		chooser->attach(button);
	}
	difficultyChooserUp = static_cast<int8_t>(player);
}

void VxMultiplayerOptionsTitleUI::openColourChooser(unsigned player)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player number");
	auto psInlineChooserForm = openInlineChooser(*this, MULTIOP_COLCHOOSER_FORM, player, 68, 7);
	ASSERT(psInlineChooserForm != nullptr, "Failed to create form");
	auto &form = psInlineChooserForm;
	std::weak_ptr<Lobby> weak = shared_from_this();
	// One button per slot 0 to 9, each in the colour that slot holds; a plain client may not take a colour another
	// human holds.
	const int w = frontendImageWidth(31), h = frontendImageHeight(31);
	const int step = 10 * w + std::min(298 - 10 * w, 50);
	const bool mayTakeAny = isHostOrAdmin();
	for (unsigned i = 0; i < 10; ++i)
	{
		const unsigned c = playerColourIndex(i);
		const unsigned id = MULTIOP_COLCHOOSER + c;
		const std::string tip = getPlayerColourName(i);
		addMultiButWithClickHandler(
		    form, id, static_cast<unsigned>(static_cast<int>(i) * step / 10 + 4), 4, static_cast<unsigned>(w),
		    static_cast<unsigned>(h), tip.c_str(), 31, 160, 160,
		    [weak, player](W_BUTTON &button)
		    {
			    if (!lockLobby(weak))
				    return;
			    const unsigned colour = button.id - MULTIOP_COLCHOOSER;
			    if (colour > 9)
				    return;
			    clearAllReadyStatus(false, true);
			    SendColourRequest(static_cast<uint8_t>(player), static_cast<uint8_t>(colour));
			    closeChooserLater(weak);
		    },
		    c);
		if (i != selectedPlayer && !mayTakeAny && isHumanPlayer(i))
			widgSetButtonState(inlineChooserOverlayScreen, id, WBUT_DISABLED);
	}
	// The factions under the colours; the host applies a faction at once, a client asks the host.
	const int factionWidth = frontendImageWidth(218) + 4;
	const int factionHeight = frontendImageHeight(31) - 4;
	const int span = 3 * factionWidth + std::min(298 - 3 * factionWidth, 15);
	for (unsigned faction = 0; faction < 3; ++faction)
	{
		const std::string tip = factionDisplayName(static_cast<uint8_t>(faction));
		addMultiButWithClickHandler(
		    form, MULTIOP_FACTIONCHOOSER + faction,
		    static_cast<unsigned>(static_cast<int>(faction) * span / 3 + 7), 38, static_cast<unsigned>(factionWidth),
		    static_cast<unsigned>(factionHeight), tip.c_str(), 218 + faction, 221 + faction, 221 + faction,
		    [weak, player](W_BUTTON &button)
		    {
			    if (!lockLobby(weak))
				    return;
			    const unsigned chosen = button.id - MULTIOP_FACTIONCHOOSER;
			    if (chosen > 2)
				    return;
			    clearAllReadyStatus(false, true);
			    SendFactionRequest(static_cast<uint8_t>(player), static_cast<uint8_t>(chosen));
			    closeChooserLater(weak);
		    },
		    11);
	}
	inlineChooserUp = static_cast<int8_t>(player);
}

void VxMultiplayerOptionsTitleUI::openPositionChooser(unsigned player)
{
	closeAllChoosers();
	widgRegisterOverlayScreen(inlineChooserOverlayScreen, 1);
	auto backdrop = widgFormGetFromID(frontendScreen()->psForm, FRONTEND_BACKDROP);
	const auto &psParent = backdrop;
	ASSERT_OR_RETURN(, psParent != nullptr, "Could not find root form");
	auto root = widgFormGetFromID(inlineChooserOverlayScreen->psForm, CHOOSER_OVERLAY_CLICKFORM);
	if (!root)
		return;
	auto chooser = VxPositionChooser::make(player, VxPlayerSelectionChangePositionRowFactory(), shared_from_this());
	root->attach(chooser);
	chooser->id = MULTIOP_AI_FORM; // the chooser id closeAllChoosers removes
	std::weak_ptr<WIDGET> weakBackdrop = backdrop;
	chooser->setCalcLayout(
	    [weakBackdrop](WIDGET *psWidget)
	    {
		    if (auto form = weakBackdrop.lock())
			    psWidget->setGeometry(form->absolutePosX() + 315, form->absolutePosY() + 1, 298, 409);
	    });
}

void VxMultiplayerOptionsTitleUI::openPlayerSlotSwapChooser(unsigned player)
{
	closeAllChoosers();
	// The chooser lies over the player slots, so the list must show them rather than the spectators.
	const auto &screen = frontendScreen();
	if (auto tabs = std::dynamic_pointer_cast<VxPlayerBoxTabs>(widgFormGetFromID(screen->psForm, MULTIOP_PLAYERS_TABS)))
		tabs->setDisplayView(VxPlayerBoxTabs::PlayerDisplayView::Players);
	addPlayerBox(true);
	widgRegisterOverlayScreen(inlineChooserOverlayScreen, 1);
	auto backdrop = widgFormGetFromID(screen->psForm, FRONTEND_BACKDROP);
	const auto &psParent = backdrop;
	ASSERT_OR_RETURN(, psParent != nullptr, "Could not find root form");
	auto overlayRoot = std::dynamic_pointer_cast<W_FULLSCREENOVERLAY_CLICKFORM>(
	    widgFormGetFromID(inlineChooserOverlayScreen->psForm, CHOOSER_OVERLAY_CLICKFORM));
	const auto &psInlineChooserOverlayRootForm = overlayRoot;
	ASSERT_OR_RETURN(, psInlineChooserOverlayRootForm != nullptr, "Could not find overlay root form");
	auto playersForm = widgFormGetFromID(screen->psForm, MULTIOP_PLAYERS);
	const auto &psParentPlayersForm = playersForm;
	ASSERT_OR_RETURN(, psParentPlayersForm != nullptr, "Could not find players form?");
	overlayRoot->unshadedWidget = playersForm;
	const int lineHeight = iV_FontLineHeight(font_regular);
	std::weak_ptr<WIDGET> weakBackdrop = backdrop;

	auto wrapper = makeEmptyWidget();
	overlayRoot->attach(wrapper);
	wrapper->id = MULTIOP_AI_FORM;
	wrapper->setCalcLayout(
	    [weakBackdrop, lineHeight](WIDGET *psWidget)
	    {
		    if (auto form = weakBackdrop.lock())
			    psWidget->setGeometry(form->absolutePosX() + 315, form->absolutePosY() + 1, 298, 409 + lineHeight + 55);
	    });
	wrapper->setTransparentToClicks(true);

	auto chooser = VxPositionChooser::make(player, VxPlayerIndexSwapPositionRowRactory(), shared_from_this());
	wrapper->attach(chooser);
	chooser->setCalcLayout([](WIDGET *psWidget) { psWidget->setGeometry(0, 0, 298, 409); });

	auto box = std::make_shared<IntFormAnimated>(false);
	chooser->attach(box);
	std::weak_ptr<WIDGET> weakChooser = chooser;
	box->setCalcLayout(
	    [weakChooser, lineHeight](WIDGET *psWidget)
	    {
		    if (auto owner = weakChooser.lock())
			    psWidget->setGeometry(0, owner->height() + 1, owner->width(), lineHeight + 54);
	    });

	// The moving slot as it stands, for the host to see whom it places.
	auto row = VxPlayerRow::make(player, shared_from_this());
	row->setTransparentToMouse(true);
	box->attach(row);
	row->setCalcLayout([lineHeight](WIDGET *psWidget) { psWidget->setGeometry(7, lineHeight + 8, 282, 38); });

	auto caption = std::make_shared<W_LABEL>();
	caption->fontID = font_regular;
	caption->fontColour = pal_Colours[16];
	caption->setString(player < NetPlay.players.size() && NetPlay.players[player].isSpectator ? _("For Spectator:")
	                                                                                          : _("For Player:"));
	box->attach(caption);
	caption->setCalcLayout([lineHeight](WIDGET *psWidget) { psWidget->setGeometry(7, 4, 282, lineHeight); });

	auto arrow = std::make_shared<W_LABEL>();
	arrow->fontID = font_regular;
	arrow->fontColour = pal_Colours[17];
	arrow->setString("\u21C5");
	arrow->setGeometry(0, 0, arrow->getMaxLineWidth(), arrow->requiredHeight());
	box->attach(arrow);
	arrow->setCalcLayout(
	    [lineHeight](WIDGET *psWidget)
	    {
		    auto parent = psWidget->parent();
		    ASSERT_OR_RETURN(, parent != nullptr, "No parent?");
		    psWidget->setGeometry(parent->width() - psWidget->width() - 7, 4, psWidget->width(), lineHeight);
	    });

	if (auto side = addSideText(inlineChooserOverlayScreen, CHOOSER_OVERLAY_CLICKFORM, FRONTEND_SIDETEXT_CHOOSER,
	                            312, -14, _("Choose Player Slot")))
	{
		side->setCalcLayout(
		    [weakBackdrop](WIDGET *psWidget)
		    {
			    if (auto form = weakBackdrop.lock())
				    psWidget->setGeometry(form->absolutePosX() + 312, form->absolutePosY() + 1, 298, 409);
		    });
	}
	playerSlotSwapChooserUp = player;
}

void VxMultiplayerOptionsTitleUI::closePlayerSlotSwapChooser()
{
	if (inlineChooserOverlayScreen)
		if (auto overlayRoot = std::dynamic_pointer_cast<W_FULLSCREENOVERLAY_CLICKFORM>(
		        widgFormGetFromID(inlineChooserOverlayScreen->psForm, CHOOSER_OVERLAY_CLICKFORM)))
			overlayRoot->unshadedWidget.reset();
	closeAllChoosers();
	playerSlotSwapChooserUp.reset();
}
