// The position chooser and its rows.
#include "src/screens/lobbyscreen/positionchooser.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netslotmoves.h"
#include "lib/widget/screen.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/save/saveload.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/screensize.h"

#include <cstdio>

namespace
{
// Only a row's y comes from the player list; its height is fixed here, so a change of row height
// in the list does not carry over to the overlay.
constexpr int kPositionRowHeight = 38;
} // namespace

// Returning the base W_BUTTON lets the chooser hold either kind of row without knowing which
// factory made it.
std::shared_ptr<W_BUTTON>
VxPlayerSelectionChangePositionRowFactory::make(uint32_t player, uint32_t playerIdx,
                                                const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI) const
{
	return VxPlayerSelectionChangePositionRow::make(player, playerIdx, titleUI);
}

// The click handler captures the asking player, while the slot to be taken is kept in the row
// itself.
std::shared_ptr<VxPlayerSelectionChangePositionRow>
VxPlayerSelectionChangePositionRow::make(uint32_t player, uint32_t playerIdx,
                                         const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	auto row = std::make_shared<VxPlayerSelectionChangePositionRow>(playerIdx);
	row->setTip(_("Click to change to this slot"));
	// The handler lives as long as the row, so a strong pointer here would let the row keep the
	// title UI alive.
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weakTitleUI = titleUI;
	row->addOnClickHandler(
	    [player, weakTitleUI](W_BUTTON &button)
	    {
		    // The slot is read from the button passed in. Capturing the row's own shared_ptr in
		    // its handler would form a cycle, and the row would never be freed.
		    auto *selectPositionRow = dynamic_cast<VxPlayerSelectionChangePositionRow *>(&button);
		    ASSERT_OR_RETURN(, selectPositionRow != nullptr, "Wrong widget type");
		    auto strongTitleUI = weakTitleUI.lock();
		    ASSERT_OR_RETURN(, strongTitleUI != nullptr, "Title UI is gone?");
		    // The request carries the slot's position, not its index, looked up at the moment of
		    // the click. Both values are narrowed to eight bits, so they have to stay below 256.
		    SendPositionRequest(static_cast<uint8_t>(player),
		                        static_cast<uint8_t>(NetPlay.players[selectPositionRow->playerIdx].position));
		    // Closing is deferred because it can take down the very row whose handler is still
		    // running. The captured strong pointer keeps the title UI alive until the task has
		    // run.
		    widgDeferTask(
		        [strongTitleUI]
		        {
			        strongTitleUI->closeAllChoosers();
			        strongTitleUI->addPlayerBox(true);
		        });
	    });
	return row;
}

void VxPlayerSelectionChangePositionRow::display(int xOffset, int yOffset)
{
	const int x = xOffset + this->x(), y = yOffset + this->y();
	drawFramedBox(x, y, width(), height());
	char text[80];
	// The number shown is the one the click sends: if index 2 holds position 5, the row reads
	// "player slot 5". A translation over 79 bytes is cut to fit the buffer.
	snprintf(text, sizeof(text), _("Click to take player slot %u"),
	         static_cast<unsigned>(NetPlay.players[playerIdx].position));
	caption.setText(VxString::fromUtf8(text), font_regular);
	caption.render(float(x + 10), float(y + 22), pal_Colours[60]);
}

std::shared_ptr<W_BUTTON>
VxPlayerIndexSwapPositionRowRactory::make(uint32_t player, uint32_t playerIdx,
                                          const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI) const
{
	return VxPlayerIndexSwapPositionRow::make(player, playerIdx, titleUI);
}

std::shared_ptr<VxPlayerIndexSwapPositionRow>
VxPlayerIndexSwapPositionRow::make(uint32_t player, uint32_t playerIdx,
                                   const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	auto row = std::make_shared<VxPlayerIndexSwapPositionRow>(playerIdx);
	// The host's slot returns before a click handler is added, so clicking it moves nobody. The
	// disabled state is also what display() tests to darken the row.
	if (playerIdx == NetPlay.hostPlayer)
	{
		row->setTip(_("Cannot swap with host"));
		row->setState(WBUT_DISABLED);
		return row;
	}
	row->setTip(_("Click to swap player to this slot"));
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weakTitleUI = titleUI;
	row->addOnClickHandler(
	    [player, weakTitleUI](W_BUTTON &button)
	    {
		    auto *selectPositionRow = dynamic_cast<VxPlayerIndexSwapPositionRow *>(&button);
		    ASSERT_OR_RETURN(, selectPositionRow != nullptr, "Wrong widget type");
		    auto strongTitleUI = weakTitleUI.lock();
		    ASSERT_OR_RETURN(, strongTitleUI != nullptr, "Title UI is gone?");
		    // The name as the other players know it, before the move gives the slot another occupant.
		    const std::string name = getPlayerName(player, true);
		    // Unlike the other kind of row, this one makes the move itself instead of sending a
		    // request. MOVED is the one result that counts as success; otherwise the ready boxes
		    // stay as they are and no message goes out.
		    const bool moved = NETmoveSpectatorToPlayerSlot(player, selectPositionRow->playerIdx, true) ==
		                       SpectatorToPlayerMoveResult::MOVED;
		    if (moved)
			    clearAllReadyStatus(true, keepReadyStatusOnLobbyChange());
		    // This also runs after a failed move, so the chooser closes and the player box is
		    // rebuilt in both cases.
		    widgDeferTask(
		        [strongTitleUI]
		        {
			        strongTitleUI->closePlayerSlotSwapChooser();
			        strongTitleUI->addPlayerBox(true);
		        });
		    if (moved)
			    sendRoomSystemMessage(roomLineWithName(_("Spectator %s has moved to Players"), name).c_str());
	    });
	return row;
}

void VxPlayerIndexSwapPositionRow::display(int xOffset, int yOffset)
{
	// The drawing calls take two corners, not a size: a row at x 10 with width 100 runs from 10 to
	// 110.
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	if ((getState() & WBUT_DISABLED) != 0)
		pie_FillRectColour(x0, y0, x1, y1, pal_RGBA(0, 0, 0, 125));
	else
		pie_DrawBoxOutline(x0, y0, x1, y1, pal_Colours[11], pal_Colours[11]);
}

// Makes a row for every index below game.maxPlayers, candidate or not, and leaves it to
// positionRows() to hide some. A slot that becomes a candidate later therefore needs no new row.
std::shared_ptr<VxPositionChooser> VxPositionChooser::make(uint32_t player,
                                                           const VxPlayerSelectPositionRowFactory &factory,
                                                           const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI)
{
	auto chooser = std::make_shared<VxPositionChooser>(player, titleUI);
	for (uint32_t playerIdx = 0; playerIdx < game.maxPlayers; ++playerIdx)
	{
		auto row = factory.make(player, playerIdx, titleUI);
		chooser->attach(row);
		// The index is stored beside the row because the W_BUTTON type held here has no slot() to
		// ask.
		chooser->rows.push_back({row, playerIdx});
	}
	chooser->positionRows();
	return chooser;
}

// Called from make(), run() and geometryChanged(), so it must be cheap to repeat and must set both
// the shown and the hidden state. If the title UI is gone, the rows stay as they were.
void VxPositionChooser::positionRows()
{
	auto strongTitleUI = titleUI.lock();
	ASSERT_OR_RETURN(, strongTitleUI != nullptr, "No valid TitleUI pointer");
	const std::set<unsigned> candidates = playerIndexSwapCandidates(player);
	for (const Row &entry : rows)
	{
		if (candidates.count(entry.playerIdx) == 0)
		{
			entry.row->hide();
			continue;
		}
		// A negative offset from the player list is raised to 0, so -12 puts the row at the
		// chooser's top edge.
		const int y = std::max(strongTitleUI->playerRowY0(entry.playerIdx), 0);
		entry.row->setGeometry(0, y, width(), kPositionRowHeight);
		// Needed because an earlier pass may have hidden this row.
		entry.row->show();
	}
}

// A click that lands on the chooser itself, not on one of its rows, closes it without any move or
// request.
void VxPositionChooser::clicked(W_CONTEXT *, WIDGET_KEY)
{
	std::weak_ptr<VxMultiplayerOptionsTitleUI> weakTitleUI = titleUI;
	// Only the weak pointer goes into the task, so a title UI destroyed before the task runs is
	// noticed there and nothing is touched.
	widgDeferTask(
	    [weakTitleUI]
	    {
		    auto psTitleUI = weakTitleUI.lock();
		    ASSERT_OR_RETURN(, psTitleUI != nullptr, "Title UI is null");
		    psTitleUI->closeAllChoosers();
		    psTitleUI->addPlayerBox(true);
	    });
}
