// The game-start overlay and its loading status list with the host's kick popover.
#include "src/objects/baseobject.h"
#include "src/screens/netpregamescreen/netpregamescreen.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/comms/console.h"
#include "src/comms/teamstrategyview.h"
#include "src/hci/interfacescreen.h"
#include "src/multiplay/kick.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/votes.h"
#include "src/titleui/frontendwidgets.h"

#include <algorithm>

namespace
{
// Weak, so this pointer never keeps the overlay alive: showGameStartOverlayScreen sets it,
// closeGameStartOverlayScreen clears it, and gameStartOverlayRoot reaches the form through it,
// getting null once the screen is gone.
std::weak_ptr<W_SCREEN> shownOverlay;

// Adds only the close callback to a plain screen. The root form finds it again by a dynamic cast
// of its screen pointer when the countdown ends, so the form works only under this screen type.
class VxGameStartOverlayScreen : public W_SCREEN
{
public:
	static std::shared_ptr<VxGameStartOverlayScreen> make(std::function<void()> onClose)
	{
		// The root form is made complete first, then handed to the screen. gameStartOverlayRoot
		// relies on psForm being this form type when it casts it statically.
		auto root = VxGameStartOverlayScreen_CLICKFORM::make(0);
		auto screen = std::make_shared<VxGameStartOverlayScreen>();
		screen->initialize(root);
		screen->onCloseFunc = std::move(onClose);
		return screen;
	}

	std::function<void()> onCloseFunc;
};

// The seconds left of a countdown; the last three fade out within their second. Its alignment is in the style
// word: bit 1 centres and bit 2 right-aligns horizontally, bit 4 aligns to the top and bit 8 to the bottom.
class VxCountdownLabel : public WIDGET
{
public:
	static constexpr uint32_t ALIGN_CENTRE = 1, ALIGN_RIGHT = 2, ALIGN_TOP = 4, ALIGN_BOTTOM = 8;

	static std::shared_ptr<VxCountdownLabel> make() { return std::make_shared<VxCountdownLabel>(); }
	// Replaces the four alignment bits and leaves the rest of the style word alone. If opposing
	// bits are both set, display lets centre win over right and top win over bottom.
	void setAlignment(uint32_t bits) { style = (style & ~uint32_t(0xF)) | bits; }
	// Restarts the count from now, also when one is already running. The label keeps no timer:
	// display works out the number from the start time on each draw, so a skipped frame costs no
	// accuracy.
	void start(int64_t seconds)
	{
		started = std::chrono::steady_clock::now();
		total = seconds;
		ideal = iV_MeasureTextWidth(VxString::number(static_cast<long long>(seconds)), font_large);
		dirty = true;
	}
	int32_t idealWidth() override { return ideal; }
	int32_t idealHeight() override { return iV_FontLineHeight(font); }
	void display(int xOffset, int yOffset) override
	{
		if (!started)
			return;
		const auto elapsed = std::chrono::steady_clock::now() - *started;
		const int64_t elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
		// Whole elapsed seconds are subtracted, so the full number stays up for its first second.
		// With a total of 3, 900 ms gives 3, 2500 ms gives 1 and 3000 ms gives 0, which draws
		// nothing.
		const int64_t remaining = total - elapsedMs / 1000;
		// A countdown that ran past its end shows nothing rather than a negative number.
		if (remaining <= 0)
			return;
		text.setText(VxString::number(static_cast<long long>(remaining)), font);
		const int left = xOffset + x(), top = yOffset + y();
		int tx = left;
		if (style & ALIGN_CENTRE)
			tx = left + (width() - text.width()) / 2;
		else if (style & ALIGN_RIGHT)
			tx = left + width() - text.width();
		int ty = top + (height() - text.lineSize()) / 2;
		if (style & ALIGN_TOP)
			ty = top;
		else if (style & ALIGN_BOTTOM)
			ty = top + height() - text.lineSize();
		PIELIGHT drawColour = colour;
		const int64_t withinSecond = elapsedMs % 1000;
		// Within each of the last three seconds the alpha falls in proportion to the milliseconds
		// gone. At 500 ms an alpha of 255 becomes 255 - 127 = 128, and the next number starts
		// opaque again.
		if (remaining <= 3 && withinSecond != 0)
			drawColour.a = static_cast<uint8_t>(colour.a - colour.a * std::min<int64_t>(1000, withinSecond) / 1000);
		text.render(float(tx), float(ty - text.aboveBase()), drawColour);
	}

private:
	std::optional<std::chrono::steady_clock::time_point> started;
	int64_t total = 0;
	int32_t ideal = 0;
	iV_fonts font = font_large;
	PIELIGHT colour = pal_RGBA(255, 255, 255, 255);
	VxText text;
};

// A slot counts as listed when a human holds it, when its difficulty is HUMAN even though nobody
// holds it now, or when an AI is assigned. The middle case keeps the row of someone who left,
// which statusOf then reports as Left if no AI took over.
bool slotListedAsPlayer(uint32_t slot)
{
	const PLAYER &p = NetPlay.players[slot];
	return isHumanPlayer(slot) || p.difficulty == AIDifficulty::HUMAN || p.ai >= 0;
}
} // namespace

// ---- loading status rows ----

VxPlayerStatusCheckboxButton::VxPlayerStatusCheckboxButton(uint32_t player, std::shared_ptr<VxText> mark)
    : playerIdx(player), nameText(std::make_unique<VxText>()), checkMark(std::move(mark))
{
	fontId = font_regular;
}

// The popover is registered as a screen of its own and is not a child of this row, so it has to be
// taken down here or it would stay up without its row.
VxPlayerStatusCheckboxButton::~VxPlayerStatusCheckboxButton()
{
	if (popoverScreen)
		widgUnregisterOverlayScreen(popoverScreen);
}

// For a human, dropped is tested before joiningInProgress, so someone who dropped while loading
// shows as Left. A slot without a human is Ready if an AI is assigned and Left if not; an AI is
// never shown as Loading.
PlayerLoadingStatus VxPlayerStatusCheckboxButton::statusOf(uint32_t player)
{
	if (isHumanPlayer(player))
	{
		if (ingame.dropped[player])
			return PlayerLoadingStatus::Left;
		return ingame.joiningInProgress[player] ? PlayerLoadingStatus::Loading : PlayerLoadingStatus::Ready;
	}
	return NetPlay.players[player].ai < 0 ? PlayerLoadingStatus::Left : PlayerLoadingStatus::Ready;
}

// Confines the progress border to a square of about 10 pixels at the left end of the row, where
// the check mark appears later. At height 17 the top and bottom insets are 3 each; at height 10 or
// less they are 0.
void VxPlayerStatusCheckboxButton::setLoadingBorder()
{
	ProgressBorder border;
	border.insetTop = border.insetBottom = height() > 10 ? (height() - 10) / 2 : 0;
	border.insetRight = width() - 10;
	border.intervalMs = 0;
	border.repeats = true;
	border.resetStartingTime();
	setProgressBorder(border, pal_Colours[17]);
}

// Works with or without an open popover. With unlock set, the whole button state is cleared, not
// only the click lock that released put there.
void VxPlayerStatusCheckboxButton::closePopover(bool unlock)
{
	if (popoverScreen)
		widgUnregisterOverlayScreen(popoverScreen);
	popoverScreen.reset();
	if (unlock)
		setState(0);
}

// Acts only when the status differs from the stored one. A new row starts as Loading, so a player
// who is still loading causes no change here, and the first border comes from geometryChanged
// instead.
void VxPlayerStatusCheckboxButton::run(W_CONTEXT *psContext)
{
	W_BUTTON::run(psContext);
	const PlayerLoadingStatus now = statusOf(playerIdx);
	if (now == loadingStatus)
		return;
	if (now == PlayerLoadingStatus::Loading)
	{
		setLoadingBorder();
	}
	else
	{
		setProgressBorder(std::nullopt);
		// The popover offers a kick of a loading player only, so it goes away as soon as the
		// player is ready or has left. Just the click lock is removed, so other state bits such as
		// highlighting survive.
		if (popoverScreen)
		{
			widgUnregisterOverlayScreen(popoverScreen);
			popoverScreen.reset();
			setState(getState() & ~WBUT_CLICKLOCK);
		}
	}
	loadingStatus = now;
}

// The border insets are computed from the row's width and height, so a resize must compute them
// again. This also restarts the border's animation.
void VxPlayerStatusCheckboxButton::geometryChanged()
{
	if (loadingStatus == PlayerLoadingStatus::Loading)
		setLoadingBorder();
}

void VxPlayerStatusCheckboxButton::setString(VxString text)
{
	W_BUTTON::setString(text);
	nameText->setText(text, fontId);
}

int32_t VxPlayerStatusCheckboxButton::idealWidth()
{
	nameText->setText(getString(), fontId);
	// The 15 is the offset at which display draws the name, leaving room for the mark on the left.
	// Both numbers have to change together.
	return nameText->width() + 15;
}

int32_t VxPlayerStatusCheckboxButton::idealHeight()
{
	// At least 10, so that the square of the loading border fits even with a small font.
	return std::max(iV_FontLineHeight(fontId), 10);
}

void VxPlayerStatusCheckboxButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
	const unsigned buttonState = getState();
	// The button look appears only on the host and only for a loading player, the same condition
	// under which released opens the popover. Other rows look like plain text.
	if (NetPlay.isHost && loadingStatus == PlayerLoadingStatus::Loading && (buttonState & (2 | 4 | 16 | 32)) != 0)
	{
		// Keeps the left edge of the fill on the screen: a row at x 0 is drawn from left = 1, so
		// the fill begins at 0 and not at -1.
		const int left = std::max(x0, 1);
		pie_FillRectColour(float(left - 1), float(y0), float(left + w + 1), float(y0 + h), pal_Colours[10]);
		if (buttonState & (2 | 4 | 16))
			pie_FillRectColour(float(left - 1), float(y0), float(left + w + 1), float(y0 + h), pal_RGBA(0, 0, 0, 100));
		const PIELIGHT outline = (buttonState & (4 | 32)) ? pal_RGBA(255, 255, 255, 180) : pal_RGBA(255, 255, 255, 75);
		pie_DrawBoxOutline(left - 2, y0 - 1, left + w + 2, y0 + h + 1, outline, outline);
	}
	nameText->setText(getString(), fontId);
	const PIELIGHT colour = loadingStatus == PlayerLoadingStatus::Loading ? pal_Colours[18]
	                        : loadingStatus == PlayerLoadingStatus::Ready ? pal_Colours[16]
	                                                                       : pal_Colours[39];
	if (loadingStatus == PlayerLoadingStatus::Ready && checkMark)
	{
		// Centres the line box in the row and then goes from its top edge to the vertical position
		// that render expects. The name below is placed the same way, so mark and name line up.
		const int cy = y0 + (h - checkMark->lineSize()) / 2 - checkMark->aboveBase();
		checkMark->render(float(x0), float(cy), pal_RGBA(0, 255, 0, 255));
	}
	const int ny = y0 + (h - nameText->lineSize()) / 2 - nameText->aboveBase();
	nameText->render(float(x0 + 15), float(ny), colour);
}

void VxPlayerStatusCheckboxButton::released(W_CONTEXT *psContext, WIDGET_KEY key)
{
	// Read before the base class handles the release, since that may change the state. A release
	// whose press did not begin on this row must not open the popover.
	const bool wasPressed = (getState() & WBUT_PRESSED) != 0;
	W_BUTTON::released(psContext, key);
	if (key != WKEY_PRIMARY || !wasPressed || !NetPlay.isHost || loadingStatus != PlayerLoadingStatus::Loading)
		return;
	if (playerIdx == NetPlay.hostPlayer)
		ASSERT(false, "Shouldn't be possible for host player?");
	displayHostOptionsOverlay(std::static_pointer_cast<VxPlayerStatusCheckboxButton>(shared_from_this()));
	// Set after the popover is open, so the row stays locked down while its menu is up.
	// closePopover or a status change in run lifts the lock.
	setState(WBUT_CLICKLOCK);
}

// Opens the menu as a separate screen: a form over the full screen catches clicks beside the menu
// and cancelling, both of which close it, and the menu itself is attached to that form.
void VxPlayerStatusCheckboxButton::displayHostOptionsOverlay(const std::shared_ptr<VxPlayerStatusCheckboxButton> &row)
{
	const auto below = row->screenPointer();
	if (!below)
		ASSERT(false, "No associated screen pointer?");
	row->popoverScreen = W_SCREEN::make();
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(0);
	clickForm->displayFunction = displayChildDropShadows;
	// The row owns the popover screen, which owns these callbacks. A strong pointer in them would
	// close a circle, and the row's destructor would never run.
	std::weak_ptr<VxPlayerStatusCheckboxButton> weakRow = row;
	auto close = [weakRow]
	{
		if (auto strong = weakRow.lock())
			strong->closePopover(true);
	};
	clickForm->onClick = close;
	clickForm->onCancel = close;
	row->popoverScreen->psForm->attach(clickForm);
	auto popover = row->createHostOptionsPopoverForm();
	clickForm->attach(popover);
	// Places the menu 2 pixels right of the row and 4 above its top, or against the screen edge if
	// it does not fit. On a 640 wide screen, a row from 500 to 600 with an 80 wide menu needs 682,
	// so x becomes 640 - 80 = 560.
	popover->setCalcLayout(
	    [weakRow](WIDGET *psWidget)
	    {
		    auto strong = weakRow.lock();
		    if (!strong)
		    {
			    ASSERT(false, "parent is null");
			    return;
		    }
		    const int rx = strong->absolutePosX(), ry = strong->absolutePosY(), rw = strong->width();
		    const int pw = psWidget->width(), ph = psWidget->height();
		    const int sw = widgScreenWidth(), sh = widgScreenHeight();
		    const int x = rx + rw + pw + 2 > sw ? sw - pw : rx + rw + 2;
		    const int y = ry + ph - 4 > sh ? sh - ph : ry - 4;
		    psWidget->setGeometry(x, y, pw, ph);
	    });
	if (below)
		widgRegisterOverlayScreenAbove(row->popoverScreen, below);
	else
		widgRegisterOverlayScreen(row->popoverScreen, UINT16_MAX);
}

// Builds a list with a single entry whose wording depends on whether the slot is a spectator. The
// list is already sized on return, which the caller's layout function needs to place it.
std::shared_ptr<WIDGET> VxPlayerStatusCheckboxButton::createHostOptionsPopoverForm()
{
	const char *text = NetPlay.players[playerIdx].isSpectator ? _("Kick Spectator") : _("Kick Player");
	auto entry = std::make_shared<W_BUTTON>();
	entry->setString(text);
	entry->fontId = font_regular;
	entry->displayFunction = PopoverMenuButtonDisplayFunc;
	entry->setGeometry(0, 0, iV_MeasureTextWidth(VxString::fromUtf8(text), font_regular) + 10,
	                   iV_FontLineHeight(font_regular) + 2);
	std::weak_ptr<VxPlayerStatusCheckboxButton> weakRow =
	    std::static_pointer_cast<VxPlayerStatusCheckboxButton>(shared_from_this());
	entry->addOnClickHandler(
	    [weakRow](W_BUTTON &)
	    {
		    auto strong = weakRow.lock();
		    if (!strong)
			    return;
		    // The screen is taken off display before the kick, but the reference is dropped only
		    // afterwards, because the button running this handler belongs to that screen.
		    if (strong->popoverScreen)
			    widgUnregisterOverlayScreen(strong->popoverScreen);
		    strong->kickAction();
		    strong->popoverScreen.reset();
	    });
	auto list = ScrollableListWidget::make();
	list->setBackgroundColor(pal_Colours[10]);
	list->setBorderColor(pal_RGBA(152, 151, 154, 255));
	list->setPadding({3, 4, 3, 4});
	list->setItemSpacing(4);
	list->addItem(entry);
	// The extra 8 and 6 are the list's padding on both sides, 4 + 4 across and 3 + 3 down, so the
	// entry fits without scrolling.
	list->setGeometry(0, 0, entry->width() + 8, entry->height() + 6);
	return list;
}

// Checks the player again, because the status can change between opening the menu and choosing the
// entry. The host's own slot is refused here as well.
void VxPlayerStatusCheckboxButton::kickAction()
{
	if (!isHumanPlayer(playerIdx) || playerIdx == NetPlay.hostPlayer || loadingStatus != PlayerLoadingStatus::Loading)
		return;
	// A spectator is removed at once, without a vote, whatever the number of humans.
	if (NetPlay.players[playerIdx].isSpectator)
	{
		kickPlayer(playerIdx, _("The host has kicked you from the game."), ERROR_KICKED, false);
		return;
	}
	unsigned humans = 0;
	for (uint32_t slot = 0; slot < MAX_PLAYERS; ++slot)
		humans += isHumanPlayer(slot) ? 1 : 0;
	// With a playing host and the target as the only two humans, nobody else could vote, so the
	// kick is direct. Three humans lead to a vote, and so do two when the host is a spectator,
	// because the host is then not among those counted.
	if (humans <= 2 && !NetPlay.players[NetPlay.hostPlayer].isSpectator)
		kickPlayer(playerIdx, _("The host has kicked you from the game."), ERROR_KICKED, false);
	else
		startKickVote(playerIdx);
}

// ---- loading status form ----

std::vector<uint32_t> VxLoadingPlayersStatusForm::playerSlots()
{
	std::vector<uint32_t> slots;
	const uint32_t limit = std::min<uint32_t>(game.maxPlayers, MAX_PLAYERS);
	for (uint32_t slot = 0; slot < limit && slot < NetPlay.players.size(); ++slot)
	{
		if (slotListedAsPlayer(slot))
			slots.push_back(slot);
	}
	// Stable, so slots with equal positions keep their slot order. Slots 0, 1 and 2 at positions
	// 2, 0 and 1 are listed as 1, 2, 0.
	std::stable_sort(slots.begin(), slots.end(), [](uint32_t a, uint32_t b)
	                 { return NetPlay.players[a].position < NetPlay.players[b].position; });
	return slots;
}

// Spectators occupy the slots from MAX_PLAYERS upwards. As with players, a slot marked HUMAN stays
// listed after its holder is gone.
std::vector<uint32_t> VxLoadingPlayersStatusForm::spectatorSlots()
{
	std::vector<uint32_t> slots;
	for (uint32_t slot = MAX_PLAYERS; slot < MAX_CONNECTED_PLAYERS && slot < NetPlay.players.size(); ++slot)
	{
		if (isHumanPlayer(slot) || NetPlay.players[slot].difficulty == AIDifficulty::HUMAN)
			slots.push_back(slot);
	}
	return slots;
}

// The set of rows is fixed here, once. Later changes show only through each row's own status, so a
// player who leaves keeps a row. The rows share one rendered check mark.
std::shared_ptr<VxLoadingPlayersStatusForm> VxLoadingPlayersStatusForm::make()
{
	auto form = std::make_shared<VxLoadingPlayersStatusForm>();
	form->titleLabel = std::make_shared<W_LABEL>();
	form->titleLabel->fontID = font_regular_bold;
	form->titleLabel->fontColour = pal_Colours[60];
	form->titleLabel->setString(_("Loading Status:"));
	form->titleLabel->setGeometry(0, 0,
	                              iV_MeasureTextWidth(VxString::fromUtf8(_("Loading Status:")), font_regular_bold),
	                              iV_FontLineHeight(font_regular_bold));
	form->titleLabel->setCalcLayout([](WIDGET *psWidget)
	                                { psWidget->setGeometry(0, 0, psWidget->width(), psWidget->height()); });
	form->attach(form->titleLabel);
	auto checkMark = std::make_shared<VxText>(VxString::fromUtf8("\u2713"), font_regular);
	auto makeList = [&](const std::vector<uint32_t> &slots)
	{
		auto list = ScrollableListWidget::make();
		list->setBackgroundColor(pal_RGBA(0, 0, 0, 25));
		list->setItemSpacing(1);
		for (uint32_t slot : slots)
		{
			auto row = std::make_shared<VxPlayerStatusCheckboxButton>(slot, checkMark);
			row->setString(getPlayerName(slot));
			// Must follow setString, because the ideal width is measured from the name. Setting
			// the geometry also gives the new row its loading border.
			row->setGeometry(0, 0, row->idealWidth(), row->idealHeight());
			list->addItem(row);
		}
		return list;
	};
	form->playersList = makeList(playerSlots());
	form->attach(form->playersList);
	const auto spectators = spectatorSlots();
	// Without spectators the second list stays null, which is why the layout and size methods test
	// for it.
	if (!spectators.empty())
	{
		form->spectatorsList = makeList(spectators);
		form->attach(form->spectatorsList);
	}
	form->playersList->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    auto parent = std::static_pointer_cast<VxLoadingPlayersStatusForm>(psWidget->parent());
		    ASSERT_OR_RETURN(, parent != nullptr, "No parent");
		    const int top = parent->titleLabel->y() + parent->titleLabel->height() + 10;
		    psWidget->setGeometry(0, top, psWidget->idealWidth(), std::max(0, parent->height() - top));
	    });
	if (form->spectatorsList)
	{
		form->spectatorsList->setCalcLayout(
		    [](WIDGET *psWidget)
		    {
			    auto parent = std::static_pointer_cast<VxLoadingPlayersStatusForm>(psWidget->parent());
			    ASSERT_OR_RETURN(, parent != nullptr, "No parent");
			    const int top = parent->titleLabel->y() + parent->titleLabel->height() + 10;
			    // Starts 10 pixels right of the players' list, so that list must already have its
			    // final position and width.
			    const int x0 = parent->playersList->x() + parent->playersList->width() + 10;
			    psWidget->setGeometry(x0, top, psWidget->idealWidth(), std::max(0, parent->height() - top));
		    });
	}
	return form;
}

// The order matters: both lists take their top from the title, and the spectators' list takes its
// left edge from the players' list.
void VxLoadingPlayersStatusForm::geometryChanged()
{
	titleLabel->callCalcLayout();
	playersList->callCalcLayout();
	if (spectatorsList)
		spectatorsList->callCalcLayout();
}

int32_t VxLoadingPlayersStatusForm::idealWidth()
{
	int32_t lists = playersList->idealWidth();
	if (spectatorsList)
		lists += spectatorsList->idealWidth() + 10;
	return std::max(titleLabel->idealWidth(), lists);
}

int32_t VxLoadingPlayersStatusForm::idealHeight()
{
	const int32_t lists = std::max(playersList->idealHeight(), spectatorsList ? spectatorsList->idealHeight() : 0);
	// The 10 is the gap the list layouts leave below the title; without it the lists would be cut
	// short by that much.
	return titleLabel->y() + titleLabel->height() + lists + 10;
}

// ---- the overlay ----

VxGameStartOverlayScreen_CLICKFORM::VxGameStartOverlayScreen_CLICKFORM(const W_FORMINIT *init)
    : W_CLICKFORM(init), backgroundColour(pal_RGBA(0, 0, 0, 200))
{
}

// The listener is registered outside the form and has to be removed with it.
VxGameStartOverlayScreen_CLICKFORM::~VxGameStartOverlayScreen_CLICKFORM()
{
	if (consoleListener)
		removeConsoleMessageListener(consoleListener);
}

std::shared_ptr<VxGameStartOverlayScreen_CLICKFORM> VxGameStartOverlayScreen_CLICKFORM::make(uint32_t id)
{
	W_FORMINIT init;
	init.id = id;
	init.style = WFORM_CLICKABLE;
	init.width = static_cast<uint16_t>(widgScreenWidth());
	init.height = static_cast<uint16_t>(widgScreenHeight());
	init.calcLayout = [](WIDGET *psWidget) { psWidget->setGeometry(0, 0, widgScreenWidth(), widgScreenHeight()); };
	auto form = std::make_shared<VxGameStartOverlayScreen_CLICKFORM>(&init);
	// A separate step after construction, because initialize calls shared_from_this, which works
	// only once a shared pointer owns the form.
	form->initialize();
	return form;
}

void VxGameStartOverlayScreen_CLICKFORM::initialize()
{
	titleLabel = std::make_shared<W_LABEL>();
	titleLabel->fontID = font_medium_bold;
	titleLabel->fontColour = pal_Colours[16];
	titleLabel->setTextAlignment(WLAB_ALIGNCENTRE);
	attach(titleLabel);
	auto countdown = VxCountdownLabel::make();
	countdown->setAlignment(VxCountdownLabel::ALIGN_RIGHT);
	countdownLabel = countdown;
	attach(countdownLabel);
	// The console lines that arrive while the game loads, also while the console itself takes none.
	consoleListener = std::make_shared<std::function<void(const ConsoleMessage &)>>(
	    [weakSelf = std::weak_ptr<WIDGET>(shared_from_this())](const ConsoleMessage &message) {
		    // The form owns the listener, so the listener holds the form only weakly; otherwise
		    // neither would ever be freed.
		    if (auto self = std::static_pointer_cast<VxGameStartOverlayScreen_CLICKFORM>(weakSelf.lock()))
			    self->addConsoleLine(message);
	    });
	// Decided once, when the overlay is made: it settles whether the state machine will pass
	// through the planning phase.
	hasTeams = teamStrategyTeamsHaveMultipleHumans(false);
	strategyView = createTeamStrategyView(false);
	if (strategyView)
	{
		sideText = addSideText(std::static_pointer_cast<WIDGET>(shared_from_this()), 0, 0, 0, _("TEAM STRATEGY"));
		attach(strategyView);
	}
	statusForm = VxLoadingPlayersStatusForm::make();
	attach(statusForm);
	recalcLayout();
	addConsoleMessageListener(consoleListener);
}

// Durations from 1 to 4999 ms are kept and everything else becomes 5000, so 3000 stays while 0 and
// 8000 both give 5000. Only the five newest lines remain, and a null text becomes an empty line.
void VxGameStartOverlayScreen_CLICKFORM::addConsoleLine(const ConsoleMessage &message)
{
	const uint64_t durationMs = message.duration >= 1 && message.duration <= 4999 ? message.duration : 5000;
	const std::string text = message.text ? message.text : "";
	consoleLines.push_back(OverlayConsoleLine{text, std::make_shared<VxText>(VxString::fromUtf8(text), font_regular),
	                                          std::chrono::steady_clock::now(), durationMs, message.justification,
	                                          message.player});
	if (consoleLines.size() > 5)
		consoleLines.pop_front();
}

std::vector<std::string> VxGameStartOverlayScreen_CLICKFORM::consoleLineTexts() const
{
	std::vector<std::string> texts;
	for (const auto &line : consoleLines)
		texts.push_back(line.message);
	return texts;
}

const std::string &VxGameStartOverlayScreen_CLICKFORM::title() const
{
	return titleText;
}

// Places the title first, since the strategy view hangs below it, and the status form centred 15
// pixels above the bottom edge. It runs on a resize and after each state change, because a new
// title or a hidden status form moves the rest.
void VxGameStartOverlayScreen_CLICKFORM::recalcLayout()
{
	const int W = width(), H = height();
	titleLabel->setGeometry(15, 23, std::max(0, W - 30), titleLabel->requiredHeight());
	countdownLabel->setGeometry(W - 45, 15, 30, countdownLabel->idealHeight());
	if (statusForm)
	{
		const int w = statusForm->idealWidth(), h = statusForm->idealHeight();
		statusForm->setGeometry((W - w) / 2, H - h - 15, w, h);
	}
	if (strategyView)
	{
		const int t = sideText ? sideText->requiredHeight() : 0;
		// A hidden status form takes no height, which gives the strategy view more room during
		// team planning.
		const int s = statusForm && statusForm->visible() ? statusForm->idealHeight() : 0;
		const int w = std::min(strategyView->idealWidth(), W - 30 - t);
		const int h = std::min(strategyView->idealHeight(), H - s - 60);
		const int x = (W - w) / 2, top = titleLabel->y() + titleLabel->height() + 30;
		strategyView->setGeometry(x, top, w, h);
		if (sideText)
		{
			const int left = std::max(x - t, 0);
			// The side text is shown only if its own width of space is left over beside it. With W
			// 640 and t 20, a view 590 wide sits at 25, giving left = 5 and no text; one 500 wide
			// sits at 70, giving left = 50 and the text appears.
			if (left < t)
				sideText->hide();
			else
			{
				sideText->setGeometry(left, top, sideText->width(), sideText->height());
				sideText->show();
			}
		}
	}
}

void VxGameStartOverlayScreen_CLICKFORM::startCountdown(int64_t seconds)
{
	// The member is a plain WIDGET because the label class is local to this source; the cast holds
	// because initialize puts nothing else there.
	static_cast<VxCountdownLabel *>(countdownLabel.get())->start(seconds);
}

// Moves one state onward and sets everything that belongs to the new one: title, start time,
// countdown label and layout. Deciding when to move is left to updateData.
void VxGameStartOverlayScreen_CLICKFORM::transitionToNextState()
{
	switch (currentState)
	{
	case GameStartOverlayState::Created:
		currentState = GameStartOverlayState::WaitingForPlayers;
		titleText = _("Waiting for other players ...");
		break;
	case GameStartOverlayState::WaitingForPlayers:
		if (hasTeams)
		{
			currentState = GameStartOverlayState::TeamPlanning;
			titleText = _("Team Planning");
			timeStarted = std::chrono::steady_clock::now();
			// Only what the label shows. The phase itself ends by the 20 second test in
			// updateData, so the two numbers must agree, as must the 3 of the final countdown.
			startCountdown(20);
			if (strategyView)
			{
				teamStrategyViewSetUpdatingPlayers(strategyView, true);
				statusForm->hide();
			}
			break;
		}
		[[fallthrough]];
	case GameStartOverlayState::TeamPlanning:
		currentState = GameStartOverlayState::StartCountdown;
		titleText = _("Game will start in ...");
		timeStarted = std::chrono::steady_clock::now();
		startCountdown(3);
		break;
	case GameStartOverlayState::StartCountdown:
		// The last state has no successor; updateData closes the overlay from there. Returning
		// skips the title and layout work below.
		return;
	}
	titleLabel->setString(VxString::fromUtf8(titleText));
	recalcLayout();
}

// The states are tested one after another without else, so a single call can pass through several.
// If nobody is loading and there are no teams, the first call goes from Created straight to
// StartCountdown.
void VxGameStartOverlayScreen_CLICKFORM::updateData()
{
	const auto now = std::chrono::steady_clock::now();
	const auto elapsedMs = [now](const OverlayConsoleLine &line) {
		return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now - line.added).count());
	};
	std::erase_if(consoleLines, [&](const OverlayConsoleLine &line) { return line.durationMs < elapsedMs(line); });
	if (currentState == GameStartOverlayState::Created)
		transitionToNextState();
	if (currentState == GameStartOverlayState::WaitingForPlayers)
	{
		// One human still joining, player or spectator, holds everybody here. There is no time
		// limit on this state.
		bool waiting = false;
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			waiting = waiting || (isHumanPlayer(slot) && ingame.joiningInProgress[slot]);
		if (!waiting)
			transitionToNextState();
	}
	if (currentState == GameStartOverlayState::TeamPlanning)
	{
		if (!timeStarted)
			timeStarted = now;
		else if (now - *timeStarted >= std::chrono::seconds(20))
			transitionToNextState();
	}
	if (currentState == GameStartOverlayState::StartCountdown)
	{
		if (!timeStarted)
		{
			timeStarted = now;
			return;
		}
		if (now - *timeStarted < std::chrono::seconds(3))
			return;
		// This strong reference keeps the screen, and with it onCloseFunc, alive after the overlay
		// is unregistered below.
		auto screen = std::dynamic_pointer_cast<VxGameStartOverlayScreen>(screenPointer());
		if (!screen)
		{
			ASSERT(false, "No screen is currently associated with this root form?");
			return;
		}
		// Closed before the callback runs, so the callback already finds no overlay through
		// gameStartOverlayRoot.
		closeGameStartOverlayScreen();
		if (screen->onCloseFunc)
			screen->onCloseFunc();
	}
}

void VxGameStartOverlayScreen_CLICKFORM::run(W_CONTEXT *)
{
	// Escape has to be read before inputResetState, which then discards the frame's input so that
	// it does not act on what lies beneath the overlay.
	if (keyPressed(KEY_ESC) && onEscapePressed)
		onEscapePressed();
	inputResetState();
	updateData();
}

void VxGameStartOverlayScreen_CLICKFORM::clicked(W_CONTEXT *, WIDGET_KEY)
{
	if (onClickedFunc)
		onClickedFunc();
}

void VxGameStartOverlayScreen_CLICKFORM::display(int xOffset, int yOffset)
{
	// A fully transparent background also suppresses the console lines, not just the fill.
	if (!visible() || backgroundColour.a == 0)
		return;
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_FillRectColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()), backgroundColour);
	const int x = x0 + 15, available = width() - 30;
	int y = y0 + titleLabel->y() + titleLabel->height() + 15;
	for (const auto &line : consoleLines)
	{
		PIELIGHT colour = consoleSenderColour(line.player);
		// Halves the sender colour's alpha, so console lines look fainter than the title above
		// them.
		colour.a = uint8_t(colour.a >> 1);
		int lineX = x;
		if (line.justification == CONSOLE_JUSTIFY_CENTRE)
			lineX = x + (available - line.text->width()) / 2;
		else if (line.justification == CONSOLE_JUSTIFY_RIGHT)
			lineX = x + available - line.text->width();
		line.text->render(float(lineX), float(y), colour);
		y += line.text->lineSize();
	}
}

std::shared_ptr<W_SCREEN> showGameStartOverlayScreen(std::function<void()> onClose)
{
	auto screen = VxGameStartOverlayScreen::make(std::move(onClose));
	// Goes directly above the interface screen if there is one. The overlay can also be shown with
	// no interface, and is then registered on its own.
	if (psWScreen)
		widgRegisterOverlayScreenAbove(screen, psWScreen);
	else
		widgRegisterOverlayScreen(screen, 0);
	shownOverlay = screen;
	return screen;
}

// Does nothing if no overlay is shown, so it may be called more than once.
void closeGameStartOverlayScreen()
{
	if (auto screen = shownOverlay.lock())
		widgUnregisterOverlayScreen(screen);
	shownOverlay.reset();
}

std::shared_ptr<VxGameStartOverlayScreen_CLICKFORM> gameStartOverlayRoot()
{
	auto screen = shownOverlay.lock();
	return screen ? std::static_pointer_cast<VxGameStartOverlayScreen_CLICKFORM>(screen->psForm) : nullptr;
}

void runGameStartOverlayWithoutInterface()
{
	// Calls updateData and not run, so the state machine advances without touching the keyboard or
	// resetting input.
	if (auto root = gameStartOverlayRoot())
		root->updateData();
}
