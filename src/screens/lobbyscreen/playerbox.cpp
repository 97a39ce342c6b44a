// The lobby's player box: rows laid out by position, the chooser frame over it and the slot tests choosers share.
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netstatus.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "src/data/init.h"
#include "src/hci/intforms.h"
#include "src/hci/multibutton.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/kick.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/objects/baseobject.h"
#include "src/save/saveload.h"
#include "src/screens/lobbyscreen/blindwaitingroom.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/playerrow.h"
#include "src/screens/screensize.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/widgets/playerboxtabs.h"

#include <algorithm>

namespace
{
// Frame, tab strip and rows are made when missing, so addPlayerBox can run again at each change
// and then shows, hides and places the rows from the current slot records. The row widgets are
// kept in playerRows and outlive the frame, which a right-side chooser deletes while it stands in
// that place. While aiChooserUp or difficultyChooserUp is 0 or more, addPlayerBox returns early;
// closeAllChoosers sets both back to -1 so that the box can come back. Widget changes that follow
// a click are put off with widgDeferTask, and those callbacks hold the lobby weakly because it may
// be gone by then.
constexpr unsigned kDisplayedSlots = MAX_CONNECTED_PLAYERS;

// A client of a blind game with the simple lobby sees the waiting room instead of the player list.
bool showsBlindWaitingRoom()
{
	return (game.blindMode == BLIND_LOBBY_SIMPLE_LOBBY || game.blindMode == BLIND_GAME_SIMPLE_LOBBY) && !NetPlay.isHost;
}

bool isOpenSpectatorSlot(unsigned slot)
{
	// The slot must be beyond the map's players, flagged as spectator and still open; once someone
	// takes it, it no longer counts here and drops out of the row list.
	return isSpectatorOnlySlot(slot) && NetPlay.players[slot].isSpectator && NetPlay.players[slot].ai == AI_OPEN;
}

void displayFramedBoxWidget(WIDGET *widget, int xOffset, int yOffset)
{
	drawFramedBox(xOffset + widget->x(), yOffset + widget->y(), widget->width(), widget->height());
}

// The tab strip's height. The tabs lay their buttons out as tall as the strip and give the host's gear button a square
// of that side, so a strip as tall as the whole box would leave the two tabs no width and hide them behind the rows.
constexpr int kTabsHeight = 24;

// Without the front-end image sheet the spectator button is still given a height.
int spectatorButtonImageHeight(uint16_t image)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	// The index is checked against the sheet before the height is read, so a sheet with too few
	// images also falls back to 24.
	return sheet != nullptr && image < sheet->imageDefs.size() ? int(iV_GetImageHeight(sheet, image)) : 24;
}

void displayAddSpectatorButton(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y(), w = widget->width(), h = widget->height();
	PIELIGHT back = pal_Colours[62];
	back.a = 0xAF;
	pie_FillRectColour(x - 1, y - 1, x + w + 1, y + h + 1, back);
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	if (sheet != nullptr && 226 < sheet->imageDefs.size())
		iV_DrawAtlasImage(sheet, 226, x + 2, y + 1, pie_ScreenOrthoMatrix(), nullptr, 255);
}
} // namespace

// Slots above 10 are for spectators whatever their position; a lower slot becomes one when its
// position lies beyond the map's players. With maxPlayers 4, a slot at position 3 is a player slot
// and one at position 5 is not.
bool isSpectatorOnlySlot(unsigned playerIdx)
{
	if (playerIdx >= NetPlay.players.size())
	{
		ASSERT(false, "Invalid playerIdx: %u", playerIdx);
		return false;
	}
	if (playerIdx > 10)
		return true;
	// The comparison is signed, so a negative position counts as a player slot instead of turning
	// into a huge number.
	return NetPlay.players[playerIdx].position >= static_cast<int32_t>(game.maxPlayers);
}

// Collects the slots that playerIdx may trade places with, never itself or a spectator-only slot.
// The host and admins may pick slots held by humans, a plain client may not. An empty set means
// there is nowhere to move, which the row's click handler tests for the local player.
std::set<unsigned> playerIndexSwapCandidates(unsigned playerIdx)
{
	std::set<unsigned> candidates;
	const bool plainClient = !isHostOrAdmin();
	for (unsigned i = 0; i < game.maxPlayers; ++i)
	{
		if (i == playerIdx || (plainClient && isHumanPlayer(i)) || isSpectatorOnlySlot(i))
			continue;
		candidates.insert(i);
	}
	return candidates;
}

// Counts the player slots and the open spectator slots; a spectator slot that is taken or closed
// is left out. A 4-player map with two open spectator slots gives 6. addPlayerBox spreads the rows
// by this number when there are no tabs.
unsigned numSlotsToBeDisplayed()
{
	if (NetPlay.players.size() < kDisplayedSlots)
	{
		ASSERT(static_cast<size_t>(((11 + 2) + 10)) <= NetPlay.players.size(), "Insufficient array size: %zu versus %zu",
		       NetPlay.players.size(), static_cast<size_t>(kDisplayedSlots));
	}
	unsigned count = 0;
	for (unsigned j = 0; j < kDisplayedSlots; ++j)
	{
		// The size test comes first so that the slot tests are not called with an index past the
		// table.
		if (j >= NetPlay.players.size() || !isSpectatorOnlySlot(j) || isOpenSpectatorSlot(j))
			++count;
	}
	return count;
}

// On the local player's own row this toggles Ready; on another row it can kick, for the host
// alone.
void readyButtonClicked(unsigned playerIdx, const std::weak_ptr<WIDGET> &weakButton)
{
	const PLAYER &player = NetPlay.players[playerIdx];
	if (playerIdx == selectedPlayer)
	{
		// A spectator on a client who is already ready cannot take it back.
		if (player.isSpectator && player.ready && !NetPlay.isHost)
			return;
		// The lock stops a second request while this one is under way; the row's updateReadyButton
		// unlocks the button at its next refresh.
		if (auto button = weakButton.lock())
			button->setState(WBUT_LOCK);
		SendReadyRequest(static_cast<uint8_t>(selectedPlayer), !player.ready);
		if (NetPlay.isHost && lobbyReadyToStart())
		{
			startMultiplayerGame();
			NETrecordPlayerConnectionEvent(4, 255);
		}
		return;
	}
	// Kicking from here needs a game without team alliances and the right button held, and the
	// host cannot kick their own slot.
	if (NetPlay.isHost && !(game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED) &&
	    mouseButtonDown(MOUSE_RMB) && playerIdx != NetPlay.hostPlayer)
	{
		char line[256];
		// The name is read before kickPlayer runs, while the slot still belongs to that player. A
		// long name is cut to fit the 256-byte line.
		snprintf(line, sizeof(line), _("The host has kicked %s from the game!"), getPlayerName(playerIdx, true));
		sendRoomSystemMessage(line);
		kickPlayer(playerIdx, _("The host has kicked you from the game."), ERROR_KICKED, false);
		clearAllReadyStatus(true, keepReadyStatusOnLobbyChange());
	}
}

// Copies one computer player's AI, spectator flag and difficulty to the other computer players and
// broadcasts each changed slot. The row's click handler calls it directly, not deferred, so it
// puts off its own widget refresh.
void distributeComputerPlayerChoice(unsigned playerIdx, const std::weak_ptr<VxMultiplayerOptionsTitleUI> &weak)
{
	// Taken before the slots change, so that the call after the loop can compare the state before
	// and after.
	const bool previous = playersShouldCheckReadyNow();
	const PLAYER &source = NetPlay.players[playerIdx];
	for (unsigned k = 0; k <= 10; ++k)
	{
		PLAYER &target = NetPlay.players[k];
		// A negative ai names no entry of the AI list, so slots without a computer player keep
		// their state, as do humans and spectator-only slots.
		if (k == playerIdx || target.ai < 0 || isHumanPlayer(k) || isSpectatorOnlySlot(k))
			continue;
		target.ai = source.ai;
		target.isSpectator = source.isSpectator;
		target.difficulty = source.difficulty;
		setPlayerName(k, getAIName(static_cast<int>(playerIdx)).c_str());
		NETBroadcastSinglePlayerInfo(k);
	}
	if (ingame.localJoiningInProgress)
		handlePossiblePlayersShouldCheckReadyChange(previous);
	// Worked out now and captured by value, so the deferred task uses the blind mode that held at
	// the click. The ready states are cleared even if the lobby has gone by then.
	const bool keep = game.blindMode == 2 || game.blindMode == 4;
	widgDeferTask(
	    [weak, keep]
	    {
		    if (auto lobby = weak.lock())
			    lobby->updatePlayers();
		    clearAllReadyStatus(false, keep);
	    });
}

// Puts a framed form on the given overlay screen, beside a widget of another screen. Returns null
// when the screen is null or has no overlay click form.
std::shared_ptr<W_FORM> addInlineChooserBlueForm(const std::shared_ptr<W_SCREEN> &screen, WIDGET *anchor, unsigned id,
                                                 unsigned x, unsigned y, unsigned height)
{
	auto psForm = screen ? widgFormGetFromID(screen->psForm, CHOOSER_OVERLAY_CLICKFORM) : nullptr;
	ASSERT_OR_RETURN(nullptr, psForm != nullptr, "widgAddForm failed");
	auto form = std::make_shared<W_FORM>();
	form->id = id;
	form->displayFunction = displayFramedBoxWidget;
	psForm->attach(form);
	// Held weakly so that the chooser does not keep a deleted row alive.
	std::weak_ptr<WIDGET> weakAnchor = anchor ? anchor->shared_from_this() : nullptr;
	form->setCalcLayout(
	    [weakAnchor, x, y, height](WIDGET *psWidget)
	    {
		    // The anchor belongs to another widget tree, so its absolute position is used, read
		    // afresh at each layout so that the form follows a resize. An anchor at (200, 100)
		    // with offsets 7 and 63 puts the form at (207, 163). With no anchor, or one already
		    // destroyed, the offsets themselves are the position.
		    if (auto anchorWidget = weakAnchor.lock())
			    psWidget->setGeometry(anchorWidget->absolutePosX() + static_cast<int>(x),
			                          anchorWidget->absolutePosY() + static_cast<int>(y), 298, static_cast<int>(height));
		    else
			    psWidget->setGeometry(static_cast<int>(x), static_cast<int>(y), 298, static_cast<int>(height));
	    });
	return form;
}

// Call this once per parent and id: addMultiBut finds an existing button by its id, and the
// handler is added on top of those it already has.
std::shared_ptr<W_BUTTON> addMultiButWithClickHandler(const std::shared_ptr<W_FORM> &parent, unsigned id, unsigned x,
                                                      unsigned y, unsigned width, unsigned height, const char *tip,
                                                      unsigned normalImage, unsigned downImage,
                                                      unsigned highlightImage,
                                                      std::function<void(W_BUTTON &)> onClick, unsigned teamColour)
{
	ASSERT_OR_RETURN(nullptr, parent != nullptr, "Null parent");
	auto button = addMultiBut(*parent, id, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
	                          static_cast<int>(height), tip, normalImage, downImage,
	                          static_cast<int32_t>(highlightImage), static_cast<int32_t>(teamColour), 255);
	if (!button)
		return nullptr;
	button->addOnClickHandler(std::move(onClick));
	return button;
}

// Gives the y of a slot's row, or -1 when there is none. In the waiting room the slot is ignored,
// since that screen has a single row of its own below its title lines.
int VxMultiplayerOptionsTitleUI::playerRowY0(unsigned slot) const
{
	if (showsBlindWaitingRoom())
	{
		auto room = widgFormGetFromID(frontendScreen()->psForm, MULTIOP_BLIND_WAITING_ROOM);
		return room ? room->y() + getVxPlayerBlindWaitingRoomPlayerRowY0(room) : -1;
	}
	if (slot >= playerRows.size())
		return -1;
	return playerRows[slot]->y();
}

void VxMultiplayerOptionsTitleUI::addPlayerBox(bool updatePlayers)
{
	const auto &screen = frontendScreen();
	auto backdrop = widgFormGetFromID(screen->psForm, FRONTEND_BACKDROP);
	// The AI and difficulty choosers take the place of this box, so a refresh arriving while one
	// is up must not draw it again.
	if (!backdrop || aiChooserUp >= 0 || difficultyChooserUp >= 0)
		return;
	auto box = std::dynamic_pointer_cast<IntFormAnimated>(widgFormGetFromID(screen->psForm, MULTIOP_PLAYERS));
	if (!box)
	{
		// Clears away a widget that carries this id but is of another class, so that the id stays
		// unique.
		widgDelete(screen, MULTIOP_PLAYERS);
		box = std::make_shared<IntFormAnimated>(false);
		box->id = MULTIOP_PLAYERS;
		backdrop->attach(box);
		box->setCalcLayout([](WIDGET *psWidget) { psWidget->setGeometry(315, 1, 298, 409); });
	}
	widgDelete(screen, FRONTEND_SIDETEXT_CHOOSER);
	if (auto caption = addSideText(backdrop, FRONTEND_SIDETEXT_CHOOSER, 312, 1, _("PLAYERS")))
		caption->hide();
	// Without updatePlayers just the frame and caption are made; the rows keep their last state.
	if (!updatePlayers)
		return;
	auto self = std::static_pointer_cast<VxMultiplayerOptionsTitleUI>(shared_from_this());
	if (showsBlindWaitingRoom())
	{
		// The waiting room is made once and takes the place of tabs and rows, hence the return
		// below.
		if (!widgFormGetFromID(box, MULTIOP_BLIND_WAITING_ROOM))
		{
			auto room = VxPlayerBlindWaitingRoom::make(self);
			room->id = MULTIOP_BLIND_WAITING_ROOM;
			box->attach(room);
			// The whole box, not a 24-pixel strip: clicks reach only what lies inside a widget's parent, and the
			// player's own row (team, colour, position, Ready) sits below the room's title and host lines.
			room->setCalcLayout(
			    [](WIDGET *psWidget)
			    {
				    auto psParent = psWidget->parent();
				    ASSERT_OR_RETURN(, psParent != nullptr, "No parent?");
				    psWidget->setGeometry(6, 0, 297 - 6, psParent->height() - 1);
			    });
		}
		return;
	}
	const bool tabsWanted = NetPlay.bComms && (ingame.side != InGameSide::HOST_OR_SINGLEPLAYER || NetPlay.isHost);
	auto tabs = std::dynamic_pointer_cast<VxPlayerBoxTabs>(widgFormGetFromID(screen->psForm, MULTIOP_PLAYERS_TABS));
	if (tabsWanted && !tabs)
	{
		tabs = VxPlayerBoxTabs::make(NetPlay.isHost, self);
		tabs->id = MULTIOP_PLAYERS_TABS;
		box->attach(tabs);
		// A strip over the rows (see kTabsHeight).
		tabs->setCalcLayout(
		    [](WIDGET *psWidget)
		    {
			    auto psParent = psWidget->parent();
			    ASSERT_OR_RETURN(, psParent != nullptr, "No parent?");
			    psWidget->setGeometry(6, 1, 290 - 6, kTabsHeight);
			    if (auto *strip = dynamic_cast<VxPlayerBoxTabs *>(psWidget))
				    strip->recalculateTabLayout();
		    });
	}
	// Without tabs the view is 0, so just the player slots are listed.
	const unsigned view = tabs ? static_cast<unsigned>(tabs->getDisplayView()) : 0;
	if (NetPlay.players.size() < kDisplayedSlots)
	{
		ASSERT(static_cast<size_t>(((11 + 2) + 10)) <= NetPlay.players.size(), "Insufficient array size: %zu versus %zu",
		       NetPlay.players.size(), static_cast<size_t>(kDisplayedSlots));
		// Laying out would read slot records past the end of the table.
		return;
	}
	// Rows are made once, and not before the host's options have arrived; until then this stays
	// empty and a later call fills it.
	if (playerRows.empty())
	{
		for (unsigned slot = 0; slot < kDisplayedSlots && ingame.localOptionsReceived; ++slot)
		{
			auto row = VxPlayerRow::make(slot, self);
			box->attach(row);
			playerRows.push_back(row);
		}
	}
	unsigned shown = 0;
	const unsigned n = numSlotsToBeDisplayed();
	// View 0 lists the player slots, view 1 the open spectator slots, and other views both. Taken
	// or closed spectator-only slots are hidden in each of them.
	const auto rowVisible = [view](unsigned i) {
		const bool spectatorOnly = isSpectatorOnlySlot(i);
		return view == 0 ? !spectatorOnly : (spectatorOnly ? isOpenSpectatorSlot(i) : view != 1);
	};
	// Below the tab strip the rows stand 38 pixels apart while they fit; a crowded list (an 11-player map) closes
	// up so that its last row still ends inside the box, where clicks reach it.
	int tabbedPitch = 38;
	if (tabs)
	{
		unsigned rows = 0;
		for (unsigned i = 0; i < kDisplayedSlots && i < playerRows.size(); ++i)
			rows += rowVisible(i) ? 1 : 0;
		// View 0 places rows by position, which can run up to maxPlayers - 1 even when fewer rows
		// show, so the pitch is worked out for the full map.
		if (view == 0)
			rows = std::max<unsigned>(rows, game.maxPlayers);
		// With 11 rows the pitch is (409 - 1 - 25 - 38) / 10 = 34, so the last row starts at 25 +
		// 340 = 365 and ends at 403. Ten rows still get the full 38. One row or none needs no
		// pitch and would divide by zero or less.
		if (rows > 1)
			tabbedPitch = std::min(38, (409 - 1 - (1 + kTabsHeight) - 38) / static_cast<int>(rows - 1));
	}
	for (unsigned i = 0; i < kDisplayedSlots && ingame.localOptionsReceived; ++i)
	{
		if (!debugAssert(i < playerRows.size(), "Row widget does not currently exist"))
			continue;
		auto &row = playerRows[i];
		if (!rowVisible(i))
		{
			row->hide();
			continue;
		}
		// In view 0 a row stands at its player's position, so swapping positions moves rows;
		// elsewhere rows close up in slot order. A negative position is drawn at the top.
		const unsigned order = view == 0 ? static_cast<unsigned>(std::max(0, NetPlay.players[i].position)) : shown;
		int y = 25;
		if (tabs)
		{
			y = 1 + kTabsHeight + tabbedPitch * static_cast<int>(order);
		}
		else if (n > 1)
		{
			// Up to 5 pixels go between rows. For four rows g is 3 and extra 15, so the span is 38
			// * 3 + 15 = 129 and the rows start at 25, 68, 111 and 154. Multiplying by order
			// before dividing keeps rounding errors from adding up down the list.
			const int g = static_cast<int>(n) - 1;
			const int extra = std::min(5 * g, 408 - 38 * static_cast<int>(n));
			y = 25 + static_cast<int>(static_cast<uint32_t>(order) * static_cast<uint32_t>(38 * g + extra) /
			                          static_cast<uint32_t>(g));
		}
		row->setGeometry(7, y, 282, 38);
		row->show();
		std::static_pointer_cast<VxPlayerRow>(row)->updateState();
		// A kept row has no parent after a chooser deleted the old box, and joins the new one
		// here.
		if (!row->parent())
			box->attach(row);
		++shown;
	}
	addSpectatorSlotButton(*box, view == 1 && shown <= 9 && NetPlay.bComms && NetPlay.isHost);
}

// The button is made at the first call whether or not it is to be seen; later calls find it by its
// id and just switch its visibility, so the handler is added once.
void VxMultiplayerOptionsTitleUI::addSpectatorSlotButton(W_FORM &box, bool visible)
{
	const auto &screen = frontendScreen();
	auto *button = dynamic_cast<W_BUTTON *>(widgGetFromID(screen, MULTIOP_ADD_SPECTATOR));
	if (button == nullptr)
	{
		auto made = std::make_shared<W_BUTTON>();
		made->id = MULTIOP_ADD_SPECTATOR;
		const int h = spectatorButtonImageHeight(226);
		made->setGeometry(7, 399 - h, 28, h + 2);
		made->setTip(_("Add spectator slot"));
		made->displayFunction = displayAddSpectatorButton;
		std::weak_ptr<VxMultiplayerOptionsTitleUI> weak = shared_from_this();
		made->addOnClickHandler(
		    [weak](W_BUTTON &)
		    {
			    {
				    const auto pStrongPtr = weak.lock();
				    ASSERT_OR_RETURN(, pStrongPtr.operator bool(), "VxMultiplayerOptionsTitleUI no longer exists");
			    }
			    widgDeferTask(
			        [weak]
			        {
				        auto pStrongPtr = weak.lock();
				        ASSERT_OR_RETURN(, pStrongPtr.operator bool(), "VxMultiplayerOptionsTitleUI no longer exists");
				        // The list is laid out again only when a slot was really opened.
				        if (NETopenNewSpectatorSlot())
					        pStrongPtr->addPlayerBox(true);
			        });
		    });
		box.attach(made);
		// The raw pointer stays valid because the box now shares ownership of the button.
		button = made.get();
	}
	button->show(visible);
}

void VxMultiplayerOptionsTitleUI::closeAllChoosers()
{
	const auto &overlay = inlineChooserOverlayScreen;
	// The index fields are reset even when the overlay screen was never made.
	inlineChooserUp = -1;
	if (overlay)
	{
		// A chooser closed by a click beside it leaves no undimmed player list behind for the next one.
		if (auto overlayRoot = std::dynamic_pointer_cast<W_FULLSCREENOVERLAY_CLICKFORM>(
		        widgFormGetFromID(overlay->psForm, CHOOSER_OVERLAY_CLICKFORM)))
			overlayRoot->unshadedWidget.reset();
		// The forms go by id, whichever chooser was up, and before the overlay is unregistered.
		widgDelete(overlay, MULTIOP_COLCHOOSER_FORM);
		widgDelete(overlay, MULTIOP_TEAMCHOOSER_FORM);
		widgDelete(overlay, MULTIOP_AI_FORM);
		widgDelete(overlay, FRONTEND_SIDETEXT_CHOOSER);
		widgUnregisterOverlayScreen(overlay);
	}
	aiChooserUp = -1;
	difficultyChooserUp = -1;
	playerSlotSwapChooserUp.reset();
}

// Swaps the player box for an empty chooser form of the same size and returns it for the caller to
// fill, or null when the backdrop or the overlay's root is missing.
std::shared_ptr<W_FORM> VxMultiplayerOptionsTitleUI::initRightSideChooser(const char *caption)
{
	// Must come first: it unregisters the overlay that is registered below and resets the index
	// fields. A caller therefore sets aiChooserUp or difficultyChooserUp after this method, or the
	// value would be lost.
	closeAllChoosers();
	const auto &screen = frontendScreen();
	widgDelete(screen, MULTIOP_PLAYERS);
	widgDelete(screen, FRONTEND_SIDETEXT_CHOOSER);
	widgRegisterOverlayScreen(inlineChooserOverlayScreen, 1);
	auto backdrop = widgFormGetFromID(screen->psForm, FRONTEND_BACKDROP);
	auto root = widgFormGetFromID(inlineChooserOverlayScreen->psForm, CHOOSER_OVERLAY_CLICKFORM);
	if (!backdrop || !root)
		return nullptr;
	std::weak_ptr<WIDGET> weakBackdrop = backdrop;
	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = MULTIOP_AI_FORM;
	root->attach(form);
	// The form hangs in the overlay, not under the backdrop, so the box's place (315, 1) is added
	// to the backdrop's absolute position. Once the backdrop is gone the geometry is left as it
	// was.
	form->setCalcLayout(
	    [weakBackdrop](WIDGET *psWidget)
	    {
		    if (auto backdropWidget = weakBackdrop.lock())
			    psWidget->setGeometry(backdropWidget->absolutePosX() + 315, backdropWidget->absolutePosY() + 1, 298,
			                          409);
	    });
	if (auto side = addSideText(inlineChooserOverlayScreen, CHOOSER_OVERLAY_CLICKFORM, FRONTEND_SIDETEXT_CHOOSER,
	                            312, 1, caption ? caption : ""))
	{
		side->setCalcLayout(
		    [weakBackdrop](WIDGET *psWidget)
		    {
			    if (auto backdropWidget = weakBackdrop.lock())
				    psWidget->setGeometry(backdropWidget->absolutePosX() + 312, backdropWidget->absolutePosY() + 1,
				                          298, 409);
		    });
	}
	return form;
}
