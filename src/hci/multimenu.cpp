// The in-game multiplayer menu and its players grid: a row per player with a unit picture, position and name,
// channel, alliance and gift buttons, score, kills, units, a fifth figure (power, ping or structures) and a mute
// button; texts, colours and the gift buttons follow the game every frame.
#include "src/hci/multimenu.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/alignment.h"
#include "lib/widget/gridlayout.h"
#include "lib/widget/multibutton.h"
#include "lib/widget/screen.h"
#include "lib/widget/wrappers.h"
#include "src/comms/teamstrategyview.h"
#include "src/display/modelbuttons.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/hci/objects_stats.h"
#include "src/hci/reticule.h"
#include "src/multiplay/debugmappings.h"
#include "src/input/inputmanager.h"
#include "src/input/keybind.h"
#include "src/main/loop.h"
#include "src/mission/scores.h"
#include "src/multiplay/alliances.h"
#include "src/multiplay/gifts.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/playercolour.h"
#include "src/multiplay/votes.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/stats/power.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr uint32_t MULTIMENU_FORM = 10600, MULTIMENU_CLOSE = 10601;
// These are bases to which a player number is added. The alliance and gift bases lie 11 apart, one
// id per slot: the alliance button of player 10 is 10623, just below the visibility button of
// player 0 at 10624.
constexpr uint32_t MULTIMENU_ALLIANCE_BASE = 10613, MULTIMENU_GIVE_VISIBILITY = 10624, MULTIMENU_GIVE_TECHNOLOGY = 10635,
                   MULTIMENU_GIVE_UNITS = 10646, MULTIMENU_GIVE_POWER = 10657, MULTIMENU_CHANNEL = 10668,
                   MULTIMENU_MUTE = 11701;
// Bounds the alliance, object list and gift tables as they are used here. Rows can exist for
// player numbers at or above it, so those reads are guarded.
constexpr unsigned PLAYER_SLOTS = 11;

// Kept apart from the existence of the form: intRemoveMultiMenu clears it as soon as closing
// starts, whether or not the form can still be found.
bool multiMenuOpen = false;
// The visibility last given to a player's gift buttons, so that updateButtons touches the widgets
// only when the alliance changes. It outlives the grid, and addPlayerWidgets sets it again when it
// makes new buttons.
bool giftButtonsShown[PLAYER_SLOTS] = {};

bool debugMappingsAllowed()
{
	return gInputManager().debugManager().debugMappingsAllowed();
}

bool allied(unsigned p)
{
	// Both indices are checked before the table is read, so a selected player beyond the slots
	// counts as allied with nobody.
	return p < PLAYER_SLOTS && selectedPlayer < PLAYER_SLOTS && alliances[selectedPlayer][p] == ALLIANCE_FORMED;
}

bool connectedHuman(unsigned p)
{
	return p < NetPlay.players.size() && isHumanPlayer(p);
}

unsigned playerOfButton(const WIDGET *widget)
{
	// The number itself is stored in the pointer field by makeButton; it does not point to
	// anything and must not be dereferenced.
	return unsigned(reinterpret_cast<uintptr_t>(widget->userData));
}

std::shared_ptr<W_LABEL> makeMultiMenuLabel(const char *text)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font_regular;
	label->fontColour = pal_Colours[16];
	label->setString(text);
	label->setCanTruncate(true);
	return label;
}

void displayChannelState(WIDGET *widget, int xOffset, int yOffset)
{
	const unsigned p = playerOfButton(widget);
	ASSERT_OR_RETURN(, p < MAX_CONNECTED_PLAYERS, "invalid player: %u", p);
	// The picture ids are packed again at every draw, so the button follows the flag without a
	// separate update. The lit and normal pictures are the same, so hovering does not change it.
	widget->userData2 = packImageIds(0, chatChannelOpen[p] ? 303 : 302, chatChannelOpen[p] ? 303 : 302);
	intDisplayImageHighlight(widget, xOffset, yOffset);
}

void displayAllianceButton(WIDGET *widget, int xOffset, int yOffset)
{
	const unsigned p = playerOfButton(widget);
	if (selectedPlayer >= PLAYER_SLOTS || p >= PLAYER_SLOTS)
		return;
	// This pair stands for every state the switch does not name, a broken alliance among them.
	unsigned normal = 208, lit = 213;
	switch (alliances[selectedPlayer][p])
	{
	// A request sent and an invitation received share one pair of pictures; the difference shows
	// only in what allianceAction does on a click.
	case ALLIANCE_REQUESTED:
	case ALLIANCE_INVITATION:
		normal = 209;
		lit = 210;
		break;
	case ALLIANCE_FORMED:
		normal = 212;
		lit = 214;
		break;
	default:
		break;
	}
	widget->userData2 = packImageIds(0, lit, normal);
	intDisplayImageHighlight(widget, xOffset, yOffset);
}

void displayMuteState(WIDGET *widget, int xOffset, int yOffset)
{
	const unsigned p = playerOfButton(widget);
	ASSERT_OR_RETURN(, p < MAX_CONNECTED_PLAYERS, "invalid player: %u", p);
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	const unsigned state = widget->getState();
	// The backing reaches 2 pixels beyond the 18 x 18 button on all sides, making 22 x 22. Pressed
	// takes precedence over hover when both bits are set.
	if (state & (WBUT_PRESSED | WBUT_HOVER))
		pie_FillRectColour(float(x - 2), float(y - 2), float(x + 20), float(y + 20),
		                   (state & WBUT_PRESSED) ? pal_Colours[95] : pal_RGBA(255, 255, 255, 65));
	// Scaled to 16 x 16 and moved in by 1 pixel, the icon sits centred in the 18 pixel button.
	if (IntImages)
		iV_DrawAtlasImageScaled(IntImages, isPlayerMuted(p) ? 445 : 444, float(x + 1), float(y + 1),
		                        pal_RGBA(255, 255, 255, 255), glm::vec2(16.f, 16.f), pie_ScreenOrthoMatrix());
}

std::shared_ptr<W_BUTTON> makeButton(uint32_t id, int w, int h, const char *tip, WIDGET_DISPLAY display,
                                     uintptr_t userData, const std::function<void(W_BUTTON &)> &onClick)
{
	W_BUTINIT init;
	init.id = id;
	init.width = uint16_t(w);
	init.height = uint16_t(h);
	init.pTip = tip;
	init.displayFunction = display;
	// The player number travels in the pointer value, and playerOfButton reads it back.
	init.userData = reinterpret_cast<void *>(userData);
	auto button = std::make_shared<W_BUTTON>(&init);
	button->addOnClickHandler(onClick);
	return button;
}

// Holds the labels that also sit in the grid, so that updatePlayerRows can rewrite them every
// frame without looking up widgets by id.
struct PlayerRow
{
	unsigned player = 0;
	std::shared_ptr<W_LABEL> nameLabel, scoreLabel, killsLabel, unitsLabel, extraLabel;
};

// The rows are built once by buildRows and afterwards only refreshed by run. A player who gains a
// slot later therefore has no row until a new grid is made.
class MultiMenuGrid : public GridLayout
{
public:
	static std::shared_ptr<MultiMenuGrid> make() { return std::make_shared<MultiMenuGrid>(); }

	void buildRows()
	{
		const Margin header{10, 8, 10, 8};
		timeLabel = makeMultiMenuLabel("");
		// The shared label setup allows truncation; the clock is exempted so that it stays
		// readable in full.
		timeLabel->setCanTruncate(false);
		place({0}, {0}, Alignment{Alignment::Center, Alignment::Middle}.wrap(header.wrap(timeLabel)));
		const char *titles[] = {N_("Alliances"), N_("Score"), N_("Kills"), N_("Units")};
		for (unsigned c = 0; c < 4; ++c)
			place({c + 1}, {0}, header.wrap(makeMultiMenuLabel(_(titles[c]))));
		powerHeader = makeMultiMenuLabel(_("Power"));
		pingHeader = makeMultiMenuLabel(_("Ping"));
		structsHeader = makeMultiMenuLabel(_("Structs"));
		const Margin fifth{10, 20, 10, 8};
		// All three titles occupy the same cell, and run shows just one of them at a time.
		for (const auto &label : {powerHeader, pingHeader, structsHeader})
			place({5}, {0}, Resize{50, std::nullopt, std::nullopt, std::nullopt}.wrap(fifth.wrap(label)));
		place({6}, {0}, fifth.wrap(makeMultiMenuLabel("")));
		// A player's row is its start position's: the list reads in the order the map places the players.
		for (unsigned p = 0; p < MAX_CONNECTED_PLAYERS && p < NetPlay.players.size(); ++p)
		{
			const auto &slot = NetPlay.players[p];
			// Computer players get a row only in a skirmish, below the player limit and when not
			// disabled. Humans are accepted whatever their slot, which includes spectators.
			const bool computer =
			    game.type == SKIRMISH && p < game.maxPlayers && slot.difficulty != AIDifficulty::DISABLED;
			// Row 0 holds the titles, so start position 0 goes to row 1 and position 3 to row 4,
			// whatever the order of the loop.
			if (isHumanPlayer(p) || computer)
				addPlayerWidgets(p, unsigned(slot.position) + 1);
		}
	}

	void addPlayerWidgets(unsigned p, unsigned row)
	{
		const unsigned me = selectedPlayer;
		const bool meSpectator = me < NetPlay.players.size() && NetPlay.players[me].isSpectator;
		const bool pSpectator = NetPlay.players[p].isSpectator;
		// Column 0: the unit picture over the position and name.
		auto nameGrid = std::make_shared<GridLayout>();
		nameGrid->place({0, 1, false}, {0}, makeMultiMenuDroidView(p));
		char name[128];
		// Position and name are written once, when the row is built; later frames change only the
		// colour of this label. A name too long for the buffer is cut by snprintf.
		snprintf(name, sizeof(name), "%d: %s", NetPlay.players[p].position, getPlayerName(p));
		auto nameLabel = makeMultiMenuLabel(name);
		nameGrid->place({1}, {0}, nameLabel);
		// Column 1: channel, alliance and gifts.
		auto buttons = std::make_shared<GridLayout>();
		const Margin right1{0, 1, 0, 0};
		// Nobody gets a channel button to themselves, and a spectator's channel is offered only to
		// another spectator.
		if (p != me && (meSpectator || !pSpectator))
			buttons->place({0}, {0}, right1.wrap(makeButton(MULTIMENU_CHANNEL + p, 35, 24, _("Channel"),
			                                                 displayChannelState, p, channelAction)));
		const bool giftsPossible = p < PLAYER_SLOTS && p != me && !pSpectator;
		// These three buttons exist only in the mode where players make and break alliances
		// themselves. setGiftButtonsVisible repeats the same mode test for the two gifts, so the
		// two places must agree.
		if (giftsPossible && game.alliance == ALLIANCES)
		{
			buttons->place({1}, {0}, right1.wrap(makeButton(MULTIMENU_ALLIANCE_BASE + p, 35, 24,
			                                                 _("Toggle Alliance State"), displayAllianceButton, p,
			                                                 allianceAction)));
			addGift(*buttons, 2, MULTIMENU_GIVE_VISIBILITY + p, _("Give Visibility Report"), 215, 222, 1, p);
			addGift(*buttons, 3, MULTIMENU_GIVE_TECHNOLOGY + p, _("Leak Technology Documents"), 218, 219, 3, p);
		}
		// Units and power can be given in any mode that has alliances, so this test is wider than
		// the one above.
		if (giftsPossible && game.alliance != NO_ALLIANCES)
		{
			addGift(*buttons, 4, MULTIMENU_GIVE_UNITS + p, _("Hand Over Selected Units"), 217, 220, 2, p);
			addGift(*buttons, 5, MULTIMENU_GIVE_POWER + p, _("Give Power To Player"), 216, 221, 4, p);
			// The new buttons start out visible, and the flag records that. If the player is not
			// an ally, the first updateButtons sees the mismatch and hides them.
			giftButtonsShown[p] = true;
		}
		PlayerRow record;
		record.player = p;
		record.nameLabel = nameLabel;
		// Pointers to the record's own members let one loop create the four labels and another
		// place them in column order.
		std::shared_ptr<W_LABEL> *figures[] = {&record.scoreLabel, &record.killsLabel, &record.unitsLabel,
		                                       &record.extraLabel};
		for (auto *figure : figures)
		{
			*figure = makeMultiMenuLabel("");
			(*figure)->setTextAlignment(WLAB_ALIGNRIGHT);
		}
		// The record is copied only after its labels exist. The copy shares them with the grid, so
		// later text changes show on screen.
		rows.push_back(record);
		// The local player has nothing to mute, but an empty widget still fills the cell of the
		// last column.
		std::shared_ptr<WIDGET> mute =
		    p == me ? makeEmptyWidget()
		            : makeButton(MULTIMENU_MUTE + p, 18, 18, _("Toggle Chat Mute"), displayMuteState, p, muteAction);
		const Alignment centred{Alignment::Center, Alignment::Middle};
		place({0}, {row}, Margin{0, 8, 0, 0}.wrap(nameGrid));
		place({1}, {row}, Margin{0, 8, 0, 8}.wrap(centred.wrap(buttons)));
		// The figures start at column 2, under their titles: score in 2, kills in 3, units in 4
		// and the fifth figure in 5. Column 1 belongs to the buttons.
		for (unsigned c = 0; c < 4; ++c)
			place({c + 2}, {row}, Margin{0, 8, 0, 8}.wrap(*figures[c]));
		place({6}, {row}, Margin{0, 8, 0, 8}.wrap(centred.wrap(mute)));
	}

	// Brings the clock, the rows and the title of the fifth column up to date. The choice of title
	// follows the same precedence as the figure in updatePlayerRows (debug, then network game,
	// then neither); changing one without the other would put a figure under the wrong title.
	void run(W_CONTEXT *) override
	{
		char time[64];
		formatGameTimeText(time, sizeof(time), gameTime, false);
		timeLabel->setString(time);
		updatePlayerRows();
		// Hiding all three first means that a title shown earlier cannot remain when the mode
		// changes.
		for (const auto &header : {powerHeader, pingHeader, structsHeader})
			header->hide();
		if (debugMappingsAllowed())
			powerHeader->show();
		else if (isMultiplayerNetworkGame())
			pingHeader->show();
		else
			structsHeader->show();
	}

	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y();
		std::vector<std::array<int32_t, 4>> lines;
		const auto &rowOffsets = getRowOffsets();
		// Without player rows there is no offset for row 1, and the line under the titles is left
		// out.
		if (auto r1 = rowOffsets.find(1); r1 != rowOffsets.end())
			lines.push_back({x0, y0 + r1->second, x0 + width(), y0 + r1->second});
		// Column 0 is skipped because its offset is the grid's left edge; the lines separate
		// columns and do not frame the grid.
		for (const auto &[column, offset] : getColumnOffsets())
			if (column >= 1 && column <= 6)
				lines.push_back({x0 + offset, y0, x0 + offset, y0 + height()});
		iV_Lines(lines, pal_Colours[0]);
	}

	const std::vector<PlayerRow> &playerRows() const { return rows; }

private:
	static void addGift(GridLayout &buttons, unsigned column, uint32_t id, const char *tip, unsigned normal, unsigned lit,
	                    uint8_t kind, unsigned p)
	{
		// The kind and player are captured by value because the handler runs long after this call
		// has returned. As passed by addPlayerWidgets, kind 1 is visibility, 2 units, 3 technology
		// and 4 power, which is not the order of the columns.
		auto button = makeButton(id, 31, 21, tip, intDisplayImageHighlight, p,
		                         [kind, p](W_BUTTON &) { sendGift(kind, uint8_t(p)); });
		button->userData2 = packImageIds(0, lit, normal);
		buttons.place({column}, {0}, Alignment{Alignment::Center, Alignment::Middle}.wrap(Margin{0, 1, 0, 0}.wrap(button)));
	}

	static void channelAction(W_BUTTON &button)
	{
		const unsigned p = playerOfButton(&button);
		ASSERT_OR_RETURN(, p < MAX_CONNECTED_PLAYERS, "invalid player: %u", p);
		// The channel flips on any click that arrives here, before the right button is looked at,
		// so a click that starts a kick vote flips it too.
		chatChannelOpen[p] = !chatChannelOpen[p];
		// With the right button held, the host can start a vote to remove the player. It needs a
		// network game or cheats enabled, and a slot taken by a human or a computer player.
		if (mouseButtonDown(MOUSE_RMB) && NetPlay.isHost && (NetPlay.bComms || bCheated) &&
		    (NetPlay.players[p].allocated || NetPlay.players[p].ai != AI_OPEN))
		{
			// Input is reset before the vote starts, so that the held button is not carried over
			// into what follows.
			inputResetState();
			startKickVote(p);
		}
	}

	static void allianceAction(W_BUTTON &button)
	{
		const unsigned p = playerOfButton(&button);
		if (selectedPlayer >= PLAYER_SLOTS || p >= PLAYER_SLOTS)
			return;
		const uint8_t me = uint8_t(selectedPlayer), them = uint8_t(p);
		// The click moves the pair on from its present state: broken sends a request, a pending
		// request or a formed alliance is ended, and an invitation is accepted. Any other state is
		// left alone.
		switch (alliances[me][them])
		{
		case ALLIANCE_BROKEN:
			requestAlliance(me, them, true, true);
			break;
		case ALLIANCE_REQUESTED:
		case ALLIANCE_FORMED:
			breakAlliance(me, them, true, true);
			break;
		case ALLIANCE_INVITATION:
			formAlliance(me, them, true, true, true);
			break;
		default:
			break;
		}
	}

	static void muteAction(W_BUTTON &button)
	{
		const unsigned p = playerOfButton(&button);
		ASSERT_OR_RETURN(, p < MAX_CONNECTED_PLAYERS, "Invalid playerIdx: %u", p);
		setPlayerMuted(p, !isPlayerMuted(p));
	}

	void setGiftButtonsVisible(unsigned p, bool visible)
	{
		auto screen = screenPointer();
		if (!screen)
			return;
		std::vector<uint32_t> ids = {MULTIMENU_GIVE_UNITS + p, MULTIMENU_GIVE_POWER + p};
		// The visibility and technology buttons are made only in this mode, so their ids are not
		// looked up in the others.
		if (game.alliance == ALLIANCES)
		{
			ids.push_back(MULTIMENU_GIVE_VISIBILITY + p);
			ids.push_back(MULTIMENU_GIVE_TECHNOLOGY + p);
		}
		// Ids without a widget are passed over, so this also works for a row whose buttons were
		// not made or have been deleted.
		for (uint32_t id : ids)
			if (WIDGET *button = widgGetFromID(screen, id))
				button->show(visible);
	}

	void updatePlayerRows()
	{
		const unsigned me = selectedPlayer;
		const bool debugAllowed = debugMappingsAllowed();
		for (const PlayerRow &row : rows)
		{
			const unsigned p = row.player;
			PIELIGHT colour = pal_Colours[8];
			// The slot check comes first because it guards the reads of the object lists. After
			// it, a player with no droids and no structures is shown in one colour even if allied;
			// next come allies, then other humans, and the rest keep the default.
			if (p >= PLAYER_SLOTS || (apsDroidLists[p].empty() && apsStructLists[p].empty()))
				colour = pal_Colours[39];
			else if (allied(p))
				colour = pal_Colours[9];
			else if (connectedHuman(p))
				colour = pal_Colours[16];
			for (const auto &label : {row.nameLabel, row.scoreLabel, row.killsLabel, row.unitsLabel, row.extraLabel})
				label->fontColour = colour;
			// Numbers beyond the slots have no statistics to read. Their figures stay empty and
			// only the colour above applies.
			if (p >= PLAYER_SLOTS)
				continue;
			const PLAYERSTATS &stats = multiStatsOf(p);
			char text[128];
			// Cheating in a network game replaces the score of every listed player in the slots,
			// not just of one.
			if (bCheated && NetPlay.bComms)
				snprintf(text, sizeof(text), "%s", _("(cheated)"));
			else
				snprintf(text, sizeof(text), "%d", stats.recentScore);
			row.scoreLabel->setString(text);
			char small[20];
			snprintf(small, sizeof(small), "%d", stats.recentKills);
			row.killsLabel->setString(small);
			// Emptying the buffer first leaves the figure blank, rather than repeating the kills,
			// when the player is neither allied nor open to debugging.
			small[0] = '\0';
			if (allied(p) || debugAllowed)
				snprintf(small, sizeof(small), "%u", getNumDroids(p) + getNumTransporterDroids(p));
			row.unitsLabel->setString(small);
			small[0] = '\0';
			if (debugAllowed)
				snprintf(small, sizeof(small), "%u", unsigned(getPower(p)));
			else if (isMultiplayerNetworkGame())
			{
				// The fifth figure stays blank in a network game for the local player and for
				// computer players.
				if (connectedHuman(p) && p != me)
				{
					// Pings of 4000 and above are shown as infinity, so 3999 is the largest number
					// printed.
					if (ingame.pingTimes[p] < 4000)
						snprintf(small, sizeof(small), "%d", int(ingame.pingTimes[p]));
					else
						snprintf(small, sizeof(small), "%s", "∞");
				}
			}
			else if (allied(p))
				snprintf(small, sizeof(small), "%d", int(apsStructLists[p].size()));
			row.extraLabel->setString(small);
			// This may delete button widgets but leaves the rows vector alone, so the loop over it
			// stays valid.
			updateButtons(p);
		}
	}

	void updateButtons(unsigned p)
	{
		auto screen = screenPointer();
		if (!screen)
			return;
		// A player is gone when no human holds the slot and it is not within a skirmish's player
		// limit. With a limit of 4, player 2 of a skirmish keeps the buttons even after the human
		// has left.
		const bool gone = !connectedHuman(p) && !(game.type == SKIRMISH && p < game.maxPlayers);
		if (gone)
		{
			if (widgGetFromID(screen, MULTIMENU_CHANNEL + p))
				widgDelete(screen, MULTIMENU_CHANNEL + p);
			if (widgGetFromID(screen, MULTIMENU_ALLIANCE_BASE + p))
			{
				// Every id is looked up before deletion, because which of them exist depends on
				// the game mode and on earlier deletions.
				for (uint32_t base : {MULTIMENU_ALLIANCE_BASE, MULTIMENU_GIVE_VISIBILITY, MULTIMENU_GIVE_TECHNOLOGY,
				                      MULTIMENU_GIVE_UNITS, MULTIMENU_GIVE_POWER})
					if (widgGetFromID(screen, base + p))
						widgDelete(screen, base + p);
				giftButtonsShown[p] = false;
			}
			return;
		}
		if (game.alliance == NO_ALLIANCES || p == selectedPlayer)
			return;
		// Compares the alliance with the remembered visibility and acts only on a difference, so
		// the widgets are not shown or hidden anew every frame.
		if (allied(p) && !giftButtonsShown[p])
		{
			setGiftButtonsVisible(p, true);
			giftButtonsShown[p] = true;
		}
		else if (!allied(p) && giftButtonsShown[p])
		{
			setGiftButtonsVisible(p, false);
			giftButtonsShown[p] = false;
		}
	}

	std::shared_ptr<W_LABEL> timeLabel, powerHeader, pingHeader, structsHeader;
	std::vector<PlayerRow> rows;
};

// Keeps the choice behaviour of the base class but paints nothing for the strip itself.
class VxMultiMenuTabs : public MultichoiceWidget
{
public:
	using MultichoiceWidget::MultichoiceWidget;
	void display(int, int) override {}
};

// Holds the players grid and, if there is one, the team strategy view. Both stay in the views list
// for sizing, but only currentView is attached as a child.
class VxMultiWidget : public IntFormAnimated
{
public:
	explicit VxMultiWidget(bool openAnimate) : IntFormAnimated(openAnimate) {}

	static std::shared_ptr<VxMultiWidget> make(bool openAnimate, std::function<void()> onClose)
	{
		// Construction takes two steps because initialize attaches children and calls
		// shared_from_this, which needs a shared pointer that already owns the object.
		auto self = std::make_shared<VxMultiWidget>(openAnimate);
		self->initialize(std::move(onClose));
		return self;
	}

	void initialize(std::function<void()> onClose)
	{
		// Without a close callback there is no close button, and geometryChanged allows for its
		// absence.
		if (onClose)
		{
			closeButton = makeButton(MULTIMENU_CLOSE, 15, 15, _("Close"), intDisplayImageHighlight, 0,
			                         [onClose](W_BUTTON &) { onClose(); });
			closeButton->userData2 = packImageIds(0, 45, 43);
			attach(closeButton);
			closeButton->setCalcLayout(
			    [](WIDGET *button)
			    {
				    auto parent = button->parent();
				    ASSERT_OR_RETURN(, parent != nullptr, "No parent");
				    button->setGeometry(parent->width() - 15, 0, 15, 15);
			    });
		}
		grid = MultiMenuGrid::make();
		grid->buildRows();
		views.push_back(grid);
		const bool localGame = !NetPlay.bComms;
		// The strategy view is optional. When it is not created, neither are the tabs, and the
		// grid takes the panel from the top.
		if (auto strategy = teamStrategyTeamsHaveMultipleHumans(localGame) ? createTeamStrategyView(localGame) : nullptr)
		{
			teamStrategyViewSetUpdatingPlayers(strategy, true);
			teamStrategyViewSetBackgroundColor(strategy, pal_RGBA(25, 0, 110, 180));
			teamStrategyView = Margin{0, 10, 0, 10}.wrap(strategy);
			views.push_back(teamStrategyView);
		}
		if (teamStrategyView)
		{
			tabs = std::make_shared<VxMultiMenuTabs>(0);
			attach(tabs);
			tabs->setButtonAlignment(MultibuttonWidget::ButtonAlignmentCenter);
			tabs->addButton(0, VxPanelTabButton::make(_("Players View")));
			tabs->addButton(1, VxPanelTabButton::make(_("Team Strategy")));
			// The first tab is chosen before the handler is added, so this choice does not queue a
			// view change; showView at the end attaches the grid directly.
			tabs->choose(0);
			// The panel owns the tabs and the tabs own the handler, so a strong pointer here would
			// form a cycle and keep the panel alive.
			std::weak_ptr<WIDGET> weakParent = shared_from_this();
			tabs->addOnChooseHandler(
			    [weakParent](MultibuttonWidget &, int value)
			    {
				    // Switching detaches and attaches children of the panel, so it waits until the
				    // click has been handled. The panel may be gone by then, which is why the weak
				    // pointer is locked inside the task.
				    widgDeferTask(
				        [weakParent, value]
				        {
					        auto strongParent = std::dynamic_pointer_cast<VxMultiWidget>(weakParent.lock());
					        ASSERT_OR_RETURN(, strongParent != nullptr, "Parent doesn't exist?");
					        // The sign is tested before the conversion to size_t, where a negative
					        // value would become a huge index.
					        if (value >= 0 && size_t(value) < strongParent->views.size())
						        strongParent->showView(strongParent->views[size_t(value)]);
				        });
			    });
			tabs->setCalcLayout(
			    [](WIDGET *widget)
			    {
				    auto parent = std::dynamic_pointer_cast<VxMultiWidget>(widget->parent());
				    ASSERT_OR_RETURN(, parent != nullptr, "No parent");
				    const int w = widget->idealWidth();
				    const int x = (parent->width() - w) / 2;
				    widget->setGeometry(x, 10, w, 20);
			    });
		}
		showView(grid);
	}

	void showView(const std::shared_ptr<WIDGET> &view)
	{
		// The old view is detached but not destroyed, since the views list still holds it, and its
		// state is there when the tab is chosen again.
		if (currentView)
			detach(currentView);
		currentView = view;
		// Attached behind the other children so that it does not cover the close button or the
		// tabs.
		attach(view, ChildZPos::Back);
		geometryChanged();
	}

	void geometryChanged() override
	{
		if (closeButton)
			closeButton->callCalcLayout();
		// The tabs must be placed before the views, because the start of the views is worked out
		// from the strip's position and height.
		if (tabs)
			tabs->callCalcLayout();
		// With tabs at y 10 and 20 high, the views start at 40.
		const int top = tabs ? tabs->y() + tabs->height() + 10 : 0;
		for (const auto &view : views)
		{
			// A view gets its ideal height as long as it fits. In a panel 300 high with tabs it
			// gets at most 260, and in one lower than 40 the difference is negative and is raised
			// to 0 below.
			const int h = std::min(view->idealHeight(), height() - top);
			view->setGeometry(0, top, width(), std::max(h, 0));
		}
	}

	int32_t idealWidth() override
	{
		int32_t w = 0;
		// The widest view counts, attached or not, so the panel keeps its size when the tab
		// changes. The height below follows the same rule.
		for (const auto &view : views)
			w = std::max(w, view->idealWidth());
		return w;
	}

	int32_t idealHeight() override
	{
		int32_t h = 0;
		for (const auto &view : views)
			h = std::max(h, view->idealHeight());
		// The 30 covers the 10 above the strip, the 10 between strip and view, and 10 left below;
		// without tabs only the last remains.
		return (tabs ? tabs->idealHeight() + 30 : 10) + h;
	}

	std::shared_ptr<W_BUTTON> closeButton;
	std::shared_ptr<VxMultiMenuTabs> tabs;
	std::shared_ptr<MultiMenuGrid> grid;
	std::shared_ptr<WIDGET> teamStrategyView;
	std::vector<std::shared_ptr<WIDGET>> views;
	std::shared_ptr<WIDGET> currentView;
};
} // namespace

std::shared_ptr<WIDGET> makeMultiMenuWidget(std::function<void()> onClose)
{
	// Neither the form id nor the open flag is set here, so intRemoveMultiMenu does not manage
	// this widget; the caller attaches and places it.
	return VxMultiWidget::make(true, std::move(onClose));
}

// Works as a toggle: opens the menu when its form is absent and closes it when it is open. A form
// that remains after the flag was cleared leaves both branches untaken.
bool intAddMultiMenu()
{
	if (psWScreen && !widgGetFromID(psWScreen, MULTIMENU_FORM))
	{
		// The intelligence screen is left standing, and its mode is kept below as well, so the
		// menu can be opened over it.
		if (intMode != INT_INTELLIGENCE)
			intResetInterface(false, false);
		// Closing is deferred because the handler belongs to a button inside the very panel that
		// is being removed.
		auto panel = VxMultiWidget::make(true, [] { widgDeferTask([] { intRemoveMultiMenu(); }); });
		panel->id = MULTIMENU_FORM;
		panel->setCalcLayout(
		    [](WIDGET *widget)
		    {
			    // At least 10 pixels stay free on either side: on a screen 640 wide the panel is
			    // at most 620 and starts at 10 or further in.
			    const int w = std::min(widget->idealWidth(), widgScreenWidth() - 20);
			    const int x = (widgScreenWidth() - w) / 2;
			    widget->setGeometry(x, 25, w, widget->idealHeight());
		    });
		psWScreen->psForm->attach(panel);
		intShowPowerBar();
		if (intMode != INT_INTELLIGENCE)
			intMode = INT_MULTIMENU;
		multiMenuOpen = true;
	}
	else if (multiMenuOpen)
	{
		intRemoveMultiMenu();
	}
	return true;
}

bool intRemoveMultiMenu()
{
	if (multiMenuOpen)
	{
		if (auto *panel = psWScreen ? dynamic_cast<IntFormAnimated *>(widgGetFromID(psWScreen, MULTIMENU_FORM)) : nullptr)
			panel->closeAnimateDelete();
		// Cleared even if no form was found, so the flag and the mode cannot stay stuck on an open
		// menu.
		multiMenuOpen = false;
		if (intMode != INT_INTELLIGENCE)
			intMode = INT_NORMAL;
	}
	return true;
}

void intRemoveMultiMenuAtOnce()
{
	// The form is looked up whatever the flag says, so one that intRemoveMultiMenu has already
	// started to close is deleted too.
	if (psWScreen && widgGetFromID(psWScreen, MULTIMENU_FORM))
		widgDelete(psWScreen, MULTIMENU_FORM);
	if (multiMenuOpen)
	{
		multiMenuOpen = false;
		if (intMode != INT_INTELLIGENCE)
			intMode = INT_NORMAL;
	}
}

bool isMultiMenuOpen()
{
	return multiMenuOpen;
}

std::shared_ptr<MultiMenuDroidView> makeMultiMenuDroidView(unsigned player)
{
	return std::make_shared<MultiMenuDroidView>(player);
}

MultiMenuDroidView::MultiMenuDroidView(unsigned p) : WIDGET(WIDG_UNSPECIFIED), player(p)
{
	setGeometry(0, 0, 60, 32);
}

void MultiMenuDroidView::display(int xOffset, int yOffset)
{
	if (player >= PLAYER_SLOTS || player >= MAX_PLAYERS)
		return;
	const int x0 = xOffset + x(), y0 = yOffset + y(), cx = x0 + width() / 2;
	DROID *shown = nullptr;
	// The first droid visible to the local player stands for the army, so an opponent's unseen
	// units are not given away by their picture.
	for (DROID *d : apsDroidLists[player])
		if (d->visibleForLocalDisplay() != 0)
		{
			shown = d;
			break;
		}
	if (shown)
	{
		// The model is centred three quarters of the way down, 24 pixels into the 32, which leaves
		// room above for its height.
		pie_SetProjectionCentre(cx, y0 + 3 * height() / 4);
		// Transporters are placed further away than other units so that their larger models fit
		// the same space.
		const int distance = shown->droidType == DROID_SUPERTRANSPORTER ? 7850
		                     : shown->droidType == DROID_TRANSPORTER     ? 4100
		                                                                 : 2000;
		// Our unit models are larger than the full scale leaves room for: at 100 a unit spreads over about 70 x 40
		// pixels and covers the clock above it, the next row and the panel's edge; at this scale it keeps to its
		// 60 x 32 place, the truck's tall crane included.
		displayDroidButton(shown, {-15, 45, 0}, {0, 0, distance}, DroidPictureScale);
	}
	else if (!apsDroidLists[player].empty() && IntImages && IntImages->imageDefs.size() > 409)
	{
		// Reached when the player has droids but none is visible. The size test above covers both
		// the picture at 408 and its mask at 409; a player without droids gets no picture at all.
		const AtlasImageDef &image = IntImages->imageDefs[408];
		iV_DrawAtlasImageWithMask(IntImages, 408, IntImages, 409, cx - image.ImageWidth / 2,
		                          y0 + height() / 2 - image.ImageHeight / 2,
		                          pal_GetTeamColour(playerColourIndex(player)), pie_ScreenOrthoMatrix());
	}
}
