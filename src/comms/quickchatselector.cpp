// The quick chat recipient selector: per-slot choices turned into a targeting and back, the description of the
// recipients, and the drop-down list on an overlay screen of its own.
#include "src/comms/quickchatselector.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/comms/quickchatform.h"
#include "src/comms/quickchatwidgets.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Keeps the choice of recipients in two forms, a state for each player slot and a compact
// targeting, and converts between them. A click on a player changes the slot state and derives the
// targeting from it; a click on a category changes the targeting and derives the slot states. Both
// paths then rebuild the description and refresh the list. The list widget lives as long as the
// selector, while its overlay screen exists only while the list is open, so a non-null
// chooserScreen means open. Opening and closing run as deferred tasks, and initialize has to come
// before any of this because it creates the list.
const PIELIGHT OPEN_FILL = pal_RGBA(10, 0, 70, 250);
const PIELIGHT HOVER_OUTLINE = pal_RGBA(255, 255, 255, 150);

// Under the open list: a click anywhere else closes it.
class ChooserOverlay : public WIDGET
{
public:
	explicit ChooserOverlay(std::function<void()> onClick) : WIDGET(WIDG_UNSPECIFIED), onClickedFunc(std::move(onClick))
	{
	}
	void clicked(W_CONTEXT *, WIDGET_KEY) override
	{
		if (onClickedFunc)
		{
			onClickedFunc();
		}
	}

private:
	std::function<void()> onClickedFunc;
};

// Gives null for a slot beyond the player table, so callers test the pointer before reading the
// slot.
const PLAYER *playerSlot(uint32_t player)
{
	return player < NetPlay.players.size() ? &NetPlay.players[player] : nullptr;
}

// An empty list counts as contained, because all_of is true for no elements. Callers therefore
// test for an empty group first.
bool contains(const std::unordered_set<uint32_t> &set, const std::vector<uint32_t> &list)
{
	return std::all_of(list.begin(), list.end(), [&](uint32_t p) { return set.count(p) != 0; });
}

bool anyIn(const std::unordered_set<uint32_t> &set, const std::vector<uint32_t> &list)
{
	return std::any_of(list.begin(), list.end(), [&](uint32_t p) { return set.count(p) != 0; });
}

void eraseAll(std::unordered_set<uint32_t> &set, const std::vector<uint32_t> &list)
{
	for (uint32_t p : list)
	{
		set.erase(p);
	}
}
} // namespace

// The screen is unregistered directly here. closeChooser would not work at this point, since
// shared_from_this throws once the last owner is gone.
VxQuickChatSendToSelector::~VxQuickChatSendToSelector()
{
	if (chooserScreen)
	{
		widgUnregisterOverlayScreen(chooserScreen);
	}
}

// The order matters: teammate groups first, then the available players, then the slot states, then
// the targeting applied to them, and the list last. The object must already be owned by a
// shared_ptr, because shared_from_this is used below.
void VxQuickChatSendToSelector::initialize(bool restrict, const VxQuickChatTargeting &initial)
{
	restrictToTeammates = restrict;
	teammateList = getTeammates(selectedPlayer);
	humanTeammateList.clear();
	aiTeammateList.clear();
	for (uint32_t p : teammateList)
	{
		const PLAYER *s = playerSlot(p);
		// Spectators join neither group, so the category choices do not reach them through these
		// lists.
		if (s && s->allocated && !s->isSpectator)
		{
			humanTeammateList.push_back(p);
		}
		if (s && s->ai >= 0 && !s->isSpectator)
		{
			aiTeammateList.push_back(p);
		}
	}
	if (restrictToTeammates)
	{
		availablePlayers = teammateList;
	}
	else
	{
		availablePlayers.clear();
		for (uint32_t p = 0; p < MAX_PLAYERS; ++p)
		{
			const PLAYER *s = playerSlot(p);
			// The player's own slot is left out, and so is a slot with neither a human nor an AI
			// in it.
			if (p != selectedPlayer && s && (isHumanPlayer(p) || s->ai >= 0))
			{
				availablePlayers.push_back(p);
			}
		}
	}
	std::sort(availablePlayers.begin(), availablePlayers.end());
	// Every slot starts as Unavailable and only the available ones are opened. Later steps skip
	// Unavailable slots, so neither a targeting nor a click can select one of them.
	playerSelectionState.fill(PlayerSelectionState::Unavailable);
	for (uint32_t p : availablePlayers)
	{
		if (p < playerSelectionState.size())
		{
			playerSelectionState[p] = PlayerSelectionState::Unselected;
		}
	}
	targeting = initial;
	setPlayerSelectionStateFromTargeting(targeting);
	// The list's initialize ends by reading the owner's targeting and slot states, so both must be
	// set before this. The category toggles appear only in the teammates mode, and only for a
	// group that has members.
	playersSelector = std::make_shared<VxQuickChatSendToPlayersSelector>();
	playersSelector->initialize(availablePlayers, restrictToTeammates && !humanTeammateList.empty(),
	                            restrictToTeammates && !aiTeammateList.empty(),
	                            std::static_pointer_cast<VxQuickChatSendToSelector>(shared_from_this()));
	updateSelectedPlayersString();
	toText.setText(VxString::fromUtf8(_("To:")), font_regular);
}

std::unordered_set<uint32_t> VxQuickChatSendToSelector::currentlySelectedPlayers() const
{
	std::unordered_set<uint32_t> result;
	for (uint32_t p = 0; p < playerSelectionState.size(); ++p)
	{
		if (playerSelectionState[p] == PlayerSelectionState::Selected)
		{
			result.insert(p);
		}
	}
	return result;
}

// Reduces the chosen slots to the broadest description. For example, with players 1, 2 and 3
// available, 1 the only human teammate and 1 and 3 chosen, humanTeammates becomes true, 1 is taken
// out and specificPlayers is left with 3.
void VxQuickChatSendToSelector::updateTargeting()
{
	std::unordered_set<uint32_t> chosen = currentlySelectedPlayers();
	targeting = VxQuickChatTargeting();
	// Without the test for an empty group the flag would be set for a team that has no humans at
	// all.
	targeting.humanTeammates = !humanTeammateList.empty() && !chosen.empty() && contains(chosen, humanTeammateList);
	targeting.aiTeammates = !aiTeammateList.empty() && !chosen.empty() && contains(chosen, aiTeammateList);
	// In the teammates mode "all" stays false even when everyone is chosen; the two group flags
	// express that case.
	if (!restrictToTeammates && !availablePlayers.empty() && !chosen.empty())
	{
		targeting.all = contains(chosen, availablePlayers);
		if (targeting.all)
		{
			// "All" already covers each chosen player, so none is listed separately.
			chosen.clear();
		}
	}
	if (targeting.humanTeammates)
	{
		eraseAll(chosen, humanTeammateList);
	}
	if (targeting.aiTeammates)
	{
		eraseAll(chosen, aiTeammateList);
	}
	targeting.specificPlayers = std::move(chosen);
}

// The reverse of updateTargeting. Available slots are first reset, so that no earlier choice
// survives, and then the groups and the specific players are marked.
void VxQuickChatSendToSelector::setPlayerSelectionStateFromTargeting(const VxQuickChatTargeting &t)
{
	for (auto &state : playerSelectionState)
	{
		if (state != PlayerSelectionState::Unavailable)
		{
			state = t.all ? PlayerSelectionState::Selected : PlayerSelectionState::Unselected;
		}
	}
	if (t.all)
	{
		return;
	}
	const auto choose = [this](uint32_t p)
	{
		// A targeting may name players who cannot be chosen here, or numbers beyond the array;
		// these are ignored.
		if (p < playerSelectionState.size() && playerSelectionState[p] != PlayerSelectionState::Unavailable)
		{
			playerSelectionState[p] = PlayerSelectionState::Selected;
		}
	};
	if (t.humanTeammates)
	{
		std::for_each(humanTeammateList.begin(), humanTeammateList.end(), choose);
	}
	if (t.aiTeammates)
	{
		std::for_each(aiTeammateList.begin(), aiTeammateList.end(), choose);
	}
	std::for_each(t.specificPlayers.begin(), t.specificPlayers.end(), choose);
}

void VxQuickChatSendToSelector::updateSelectedPlayersString()
{
	std::string text;
	if (targeting.all)
	{
		text = _("All");
	}
	else
	{
		// Starts with everyone chosen and removes those whom a category name covers, so that the
		// count below takes in only the others. With human teammates 1 and 2, a bot teammate 3 and
		// players 1, 2, 5 and 6 chosen, the text is "Human Teammates + 2 players".
		std::unordered_set<uint32_t> rest = currentlySelectedPlayers();
		if (targeting.humanTeammates && targeting.aiTeammates)
		{
			text = _("Team");
			eraseAll(rest, teammateList);
		}
		else if (targeting.humanTeammates)
		{
			// Where the team has no bots, "Team" says the same as the human group, so the shorter
			// name is used.
			text = aiTeammateList.empty() ? _("Team") : _("Human Teammates");
			eraseAll(rest, humanTeammateList);
		}
		else if (targeting.aiTeammates)
		{
			text = humanTeammateList.empty() ? _("Team") : _("Bot Teammates");
			eraseAll(rest, aiTeammateList);
		}
		std::vector<uint32_t> sorted(rest.begin(), rest.end());
		std::sort(sorted.begin(), sorted.end());
		// A name is shown only for a single player standing alone; beside a category the remaining
		// players are given as a number.
		if (sorted.size() == 1 && text.empty())
		{
			const char *name = getPlayerName(sorted.front());
			text = name ? name : "";
		}
		else if (!sorted.empty())
		{
			if (!text.empty())
			{
				text += " + ";
			}
			char count[64];
			std::snprintf(count, sizeof(count), _("%u players"), unsigned(sorted.size()));
			text += count;
		}
		if (text.empty())
		{
			text = _("Choose a recipient");
		}
	}
	recipients = text;
	recipientsText.setText(VxString::fromUtf8(text), font_regular);
}

// Slot state, targeting, text and list must be updated in this order, since each step reads what
// the ones before it have set.
void VxQuickChatSendToSelector::updatePlayerSelectionState(uint32_t player, bool selected)
{
	if (player >= playerSelectionState.size() || playerSelectionState[player] == PlayerSelectionState::Unavailable)
	{
		return;
	}
	playerSelectionState[player] = selected ? PlayerSelectionState::Selected : PlayerSelectionState::Unselected;
	updateTargeting();
	updateSelectedPlayersString();
	playersSelector->updateDisplay(*this);
}

void VxQuickChatSendToSelector::updateTargetingByCategory(std::optional<bool> all, std::optional<bool> humanTeammates,
                                                          std::optional<bool> aiTeammates)
{
	// No value means that the category is left as it is. A given value, true or false, also drops
	// the individually chosen players: with player 3 chosen alone, switching the human teammates
	// on leaves just that group selected.
	const auto apply = [this](std::optional<bool> value, bool &flag)
	{
		if (value)
		{
			flag = *value;
			targeting.specificPlayers.clear();
		}
	};
	apply(all, targeting.all);
	apply(humanTeammates, targeting.humanTeammates);
	apply(aiTeammates, targeting.aiTeammates);
	setPlayerSelectionStateFromTargeting(targeting);
	updateSelectedPlayersString();
	playersSelector->updateDisplay(*this);
}

void VxQuickChatSendToSelector::clicked(W_CONTEXT *, WIDGET_KEY)
{
	// The task holds a weak pointer, so the selector can be destroyed before it runs. The selector
	// must sit directly in a panel, because the cast of its parent fails otherwise. The panel
	// takes the focus before the list is opened.
	std::weak_ptr<VxQuickChatSendToSelector> weakSelf =
	    std::static_pointer_cast<VxQuickChatSendToSelector>(shared_from_this());
	widgDeferTask(
	    [weakSelf]
	    {
		    auto strongSendToSelector = weakSelf.lock();
		    ASSERT_OR_RETURN(, strongSendToSelector != nullptr, "Widget no longer exists?");
		    auto strongParent = std::dynamic_pointer_cast<VxQuickChatPanel>(strongSendToSelector->parent());
		    ASSERT_OR_RETURN(, strongParent != nullptr, "Parent doesn't exist?");
		    strongParent->takeFocus();
		    strongSendToSelector->openChooser();
	    });
}

// The list sits on another screen, so it is placed in absolute coordinates, one pixel below the
// selector or, if it would not fit, above it. With a screen 480 high, the selector at 450 with
// height 15 and a list of 100, 466 + 100 is too much, so y becomes 349. The lower limit of 0 keeps
// the top edge on the screen.
void VxQuickChatSendToSelector::placeList(int width, int listHeight)
{
	const int sx = absolutePosX(), sy = absolutePosY();
	int y = sy + height() + 1;
	if (y + listHeight > widgScreenHeight())
	{
		y = std::max(0, sy - listHeight - 1);
	}
	playersSelector->setGeometry(sx, y, width, listHeight);
}

void VxQuickChatSendToSelector::openChooser()
{
	if (chooserScreen)
	{
		return;
	}
	std::weak_ptr<VxQuickChatSendToSelector> weakSelf =
	    std::static_pointer_cast<VxQuickChatSendToSelector>(shared_from_this());
	widgDeferTask(
	    [weakSelf]
	    {
		    auto self = weakSelf.lock();
		    // Checked again because two requests can be queued before either of them has run; the
		    // second must not replace the first screen.
		    if (!self || self->chooserScreen)
		    {
			    return;
		    }
		    self->chooserScreen = W_SCREEN::make();
		    widgRegisterOverlayScreenAbove(self->chooserScreen, self->screenPointer());
		    self->placeList(self->idealWidth(), self->playersSelector->idealHeight());
		    // The callback holds a weak pointer too. The selector owns the screen, which holds the
		    // overlay and its callback, so a shared pointer would close a circle and keep them all
		    // alive.
		    auto overlay = std::make_shared<ChooserOverlay>(
		        [weakSelf]
		        {
			        if (auto strong = weakSelf.lock())
			        {
				        strong->closeChooser();
			        }
		        });
		    self->chooserScreen->psForm->attach(overlay);
		    overlay->setCalcLayout([](WIDGET *w) { w->setGeometry(0, 0, widgScreenWidth() - 1, widgScreenHeight() - 1); });
		    // Attached after the overlay so that the list lies on top of it and gets its own
		    // clicks; the overlay gets the ones beside it.
		    self->chooserScreen->psForm->attach(self->playersSelector);
	    });
}

void VxQuickChatSendToSelector::closeChooser()
{
	std::weak_ptr<VxQuickChatSendToSelector> weakSelf =
	    std::static_pointer_cast<VxQuickChatSendToSelector>(shared_from_this());
	// Deferred because the call can come from the overlay's own click handler, and releasing the
	// screen there could destroy the overlay while its handler is still running.
	widgDeferTask(
	    [weakSelf]
	    {
		    auto self = weakSelf.lock();
		    if (!self || !self->chooserScreen)
		    {
			    return;
		    }
		    widgUnregisterOverlayScreen(self->chooserScreen);
		    // The list is reused at the next opening, so it is taken off the old screen before
		    // that screen is released.
		    if (auto root = self->playersSelector->parent())
		    {
			    root->detach(self->playersSelector);
		    }
		    self->chooserScreen.reset();
	    });
}

void VxQuickChatSendToSelector::run(W_CONTEXT *)
{
	if (!chooserScreen)
	{
		return;
	}
	// Repeated on each run while the list is open, so that it follows the selector when that moves
	// or changes its width.
	placeList(width(), playersSelector->height());
	if (keyPressed(KEY_ESC))
	{
		// The input state is cleared so that the same press of Escape is not also taken as a
		// command by code that checks the keys later.
		inputResetState();
		closeChooser();
	}
}

int32_t VxQuickChatSendToSelector::idealHeight()
{
	return recipientsText.lineSize();
}

void VxQuickChatSendToSelector::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
	if (chooserScreen)
	{
		pie_FillRectColour(float(x0), float(y0), float(x0 + w), float(y0 + h), OPEN_FILL);
	}
	// The line is centred in the height of the widget and then shifted by aboveBase, because the
	// text is placed by its baseline and not by its top.
	toText.render(float(x0), float(y0 + (h - toText.lineSize()) / 2 - toText.aboveBase()), pal_Colours[16]);
	// The colour depends on the targeting and not on the text, so the prompt to choose a recipient
	// stands out from a real choice.
	const bool anyRecipient =
	    targeting.all || targeting.humanTeammates || targeting.aiTeammates || !targeting.specificPlayers.empty();
	recipientsText.render(float(x0 + toText.width() + 4),
	                      float(y0 + (h - recipientsText.lineSize()) / 2 - recipientsText.aboveBase()),
	                      anyRecipient ? pal_Colours[17] : pal_Colours[8]);
	if (isHighlighted)
	{
		pie_DrawBoxOutline(x0, y0, x0 + w, y0 + h, HOVER_OUTLINE, HOVER_OUTLINE);
	}
}

// MARK: - The drop-down list

void VxQuickChatSendToPlayersSelector::initialize(const std::vector<uint32_t> &players, bool hasHuman, bool hasAI,
                                                  const std::shared_ptr<VxQuickChatSendToSelector> &owner)
{
	// The owner holds this list, and the list holds the buttons with their handlers. A weak
	// pointer in the handlers keeps that from becoming a circle of ownership.
	std::weak_ptr<VxQuickChatSendToSelector> weakOwner = owner;
	const auto makeToggle = [&](const char *caption, bool human)
	{
		auto toggle = std::make_shared<VxQuickChatToggleMixedCheckButton>();
		toggle->text = caption;
		toggle->fontId = font_regular;
		toggle->setGeometry(0, 0, widgTextWidth(toggle->text.toStdString(), font_regular) + 20, 20);
		// The handler outlives this function, so it copies what it needs, while the enclosing
		// helper may capture by reference.
		toggle->addOnClickHandler(
		    [weakOwner, human](W_BUTTON &button)
		    {
			    auto strongParent = weakOwner.lock();
			    ASSERT_OR_RETURN(, strongParent != nullptr, "No parent?");
			    auto *box = dynamic_cast<VxQuickChatToggleMixedCheckButton *>(&button);
			    ASSERT_OR_RETURN(, box != nullptr, "Unable to get proper access to self?");
			    // Mixed is a display state for a partly chosen group and gives no yes or no to
			    // pass on.
			    if (box->checkState == VxQuickChatToggleMixedCheckButton::Mixed)
			    {
				    return;
			    }
			    const bool checked = box->checkState == VxQuickChatToggleMixedCheckButton::Checked;
			    // Only the toggle's own category gets a value. Ticking the human one passes no
			    // value, true, no value, so the bot flag is left alone.
			    strongParent->updateTargetingByCategory(std::nullopt, human ? std::optional<bool>(checked) : std::nullopt,
			                                            human ? std::nullopt : std::optional<bool>(checked));
		    });
		attach(toggle);
		return toggle;
	};
	// A toggle that is not made stays null, which is why the layout and refresh code tests both
	// pointers.
	if (hasHuman)
	{
		humanTeammatesToggle = makeToggle(_("Human Teammates"), true);
	}
	if (hasAI)
	{
		aiTeammatesToggle = makeToggle(_("Bot Teammates"), false);
	}
	playerList = ScrollableListWidget::make();
	attach(playerList);
	for (uint32_t p : players)
	{
		auto button = VxQuickChatPlayerButton::make(p);
		button->addOnClickHandler(
		    [weakOwner, p](W_BUTTON &clickedButton)
		    {
			    auto strongParent = weakOwner.lock();
			    ASSERT_OR_RETURN(, strongParent != nullptr, "No parent?");
			    // The click-lock bit stands for "chosen" in both directions: it is read here and
			    // written back by updateDisplay.
			    strongParent->updatePlayerSelectionState(p, (clickedButton.getState() & WBUT_CLICKLOCK) != 0);
		    });
		playerButtons.push_back(button);
		playerList->addItem(button);
	}
	geometryChanged();
	updateDisplay(*owner);
}

void VxQuickChatSendToPlayersSelector::geometryChanged()
{
	int y = 0;
	for (const auto &toggle : {humanTeammatesToggle, aiTeammatesToggle})
	{
		if (toggle)
		{
			toggle->setGeometry(0, y, width(), toggle->idealHeight());
			y = toggle->y() + toggle->height() + 4;
		}
	}
	// The geometry can change before initialize has made the list, hence the test.
	if (playerList)
	{
		// Each player takes 20 pixels up to a limit of 100: three players give 60, while eight
		// give 100 and the rest is reached by scrolling.
		playerList->setGeometry(0, y, width(), std::min<int>(20 * int(playerButtons.size()), 100));
	}
}

int32_t VxQuickChatSendToPlayersSelector::idealHeight()
{
	int32_t h = playerList ? std::min<int>(20 * int(playerButtons.size()), 100) : 0;
	for (const auto &toggle : {humanTeammatesToggle, aiTeammatesToggle})
	{
		if (toggle)
		{
			h += toggle->idealHeight();
		}
	}
	return h;
}

void VxQuickChatSendToPlayersSelector::updateDisplay(const VxQuickChatSendToSelector &owner)
{
	const std::unordered_set<uint32_t> chosen = owner.currentlySelectedPlayers();
	const auto boxState = [&](bool flag, const std::vector<uint32_t> &group)
	{
		// The flag is tested first, because a fully chosen group also has chosen members. With a
		// group of 1 and 2, choosing only 1 gives Mixed; choosing both makes updateTargeting set
		// the flag and gives Checked. An empty group with its flag off gives Unchecked.
		return flag                  ? VxQuickChatToggleMixedCheckButton::Checked
		       : anyIn(chosen, group) ? VxQuickChatToggleMixedCheckButton::Mixed
		                              : VxQuickChatToggleMixedCheckButton::Unchecked;
	};
	if (humanTeammatesToggle)
	{
		humanTeammatesToggle->checkState = boxState(owner.currentTargeting().humanTeammates, owner.humanTeammates());
	}
	if (aiTeammatesToggle)
	{
		aiTeammatesToggle->checkState = boxState(owner.currentTargeting().aiTeammates, owner.aiTeammates());
	}
	for (const auto &button : playerButtons)
	{
		const unsigned state = button->getState();
		// Only the click-lock bit is changed; the button's other state bits are carried over.
		button->setState(chosen.count(button->playerIndex) ? (state | WBUT_CLICKLOCK) : (state & ~unsigned(WBUT_CLICKLOCK)));
	}
}

void VxQuickChatSendToPlayersSelector::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_FillRectDefaultColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()));
	const PIELIGHT black = pal_RGBA(0, 0, 0, 255);
	// Drawn after the fill, which covers the same rectangle and would otherwise paint over the
	// outline.
	pie_DrawBoxOutline(x0, y0, x0 + width(), y0 + height(), black, black);
}
