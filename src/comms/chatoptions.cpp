// The chat options form: its labels, host buttons and the table of players and spectators with their switches,
// sized to its contents and laid out in the room it is given.
#include "src/comms/chatoptions.h"
#include "src/comms/chatoptionswidgets.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/widget/screen.h"
#include "lib/widget/table.h"
#include "lib/widget/wrappers.h"
#include "src/objects/gamemode.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multioptions.h"
#include "src/objects/baseobject.h"

#include <algorithm>

namespace
{
// Serves as both floor and ceiling of the name column: it is the first entry of minColumnWidths
// and the cap in getMaxTableColumnDataWidths.
constexpr int NAME_COLUMN_MIN = 200;
const PIELIGHT NOTE_COLOUR = pal_RGBA(100, 100, 255, 255);

// The label gets the size of its text at once but stays at 0, 0; geometryChanged of the form
// places it later. Callers that need another alignment set it on the returned label.
std::shared_ptr<W_LABEL> makeLabel(const std::string &text, iV_fonts font, PIELIGHT colour, bool canTruncate = false)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font;
	label->fontColour = colour;
	label->setString(VxString::fromUtf8(text));
	label->setTransparentToMouse(true);
	label->setCanTruncate(canTruncate);
	label->setGeometry(0, 0, label->getMaxLineWidth(), label->requiredHeight());
	return label;
}

std::shared_ptr<WIDGET> makeHeader(const std::string &text)
{
	auto label = makeLabel(text, font_regular, pal_Colours[16]);
	label->setTextAlignment(WLAB_ALIGNCENTRE);
	return Margin{5, 5, 5, 5}.wrap(label);
}

// Places a label and takes its size from the text again, so a width left over from an earlier
// layout does not persist.
void sizeToText(const std::shared_ptr<W_LABEL> &label, int x, int y)
{
	label->setGeometry(x, y, label->getMaxLineWidth(), label->requiredHeight());
}
} // namespace

// Construction takes two steps because initialize calls shared_from_this, which needs a shared_ptr
// that already owns the form. The callback is stored before initialize builds the switches and
// buttons that lead to it.
std::shared_ptr<VxChatOptionsForm> VxChatOptionsForm::make(bool showHostOptions,
                                                           const std::function<void()> &onChatPermissionsChanged)
{
	auto form = std::make_shared<VxChatOptionsForm>();
	form->onChatPermissionsChanged = onChatPermissionsChanged;
	form->initialize(showHostOptions);
	return form;
}

void VxChatOptionsForm::initialize(bool withHostOptions)
{
	showHostOptions = withHostOptions;
	// The click handlers live in buttons that the form itself holds. A strong pointer in them
	// would form a cycle and keep the form alive for good.
	std::weak_ptr<VxChatOptionsForm> weakSelf = std::static_pointer_cast<VxChatOptionsForm>(shared_from_this());

	refreshButton = VxChatOptionsButton::make("\u21BB", font_regular);
	refreshButton->setTip(_("Refresh"));
	// The text width counts as at least 12, so with the added 10 the button is no narrower than
	// its height of 22.
	refreshButton->setGeometry(0, 0, std::max(widgTextWidth(refreshButton->text.toStdString(), font_regular), 12) + 10,
	                           22);
	refreshButton->addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    // This relies on the button being attached directly to the form; inside another
		    // container the cast would give null and the click would end at the assertion.
		    auto owner = std::dynamic_pointer_cast<VxChatOptionsForm>(button.parent());
		    ASSERT_OR_RETURN(, owner != nullptr, "No parent");
		    std::weak_ptr<VxChatOptionsForm> weakOwner = owner;
		    // refreshData throws away the table's rows and lays the form out again, so it is
		    // queued instead of being run inside the click. The weak pointer turns the task into a
		    // no-op if the form is gone by then.
		    widgDeferTask(
		        [weakOwner]
		        {
			        if (auto form = weakOwner.lock())
			        {
				        form->refreshData();
			        }
		        });
	    });
	attach(refreshButton);

	if (showHostOptions)
	{
		hostTitleLabel = makeLabel(_("Host Chat Options"), font_medium_bold, pal_Colours[16]);
		globalOptionsLabel = makeLabel(_("Global Options:"), font_regular_bold, pal_Colours[17]);
		attach(hostTitleLabel);
		attach(globalOptionsLabel);
		// The lambda may capture by reference because it is used within this call. The click
		// handler inside it outlives the call, so that one copies weakSelf and enable.
		const auto hostButton = [&](const char *text, bool enable)
		{
			auto button = VxChatOptionsButton::make(text, font_regular);
			button->setGeometry(0, 0, widgTextWidth(button->text.toStdString(), font_regular) + 10, 22);
			button->addOnClickHandler(
			    [weakSelf, enable](W_BUTTON &)
			    {
				    auto form = weakSelf.lock();
				    ASSERT_OR_RETURN(, form != nullptr, "Null form?");
				    form->changeFreeChatForAll(enable);
			    });
			attach(button);
			return button;
		};
		enableAllButton = hostButton(_("Enable All"), true);
		disableAllButton = hostButton(_("Disable All"), false);
		newJoinsButton =
		    VxHostFreeChatPlayerMuteButton::make(std::static_pointer_cast<VxChatOptionsForm>(shared_from_this()));
		attach(newJoinsButton);
	}

	chatOptionsLabel = makeLabel(_("Chat Options"), font_medium_bold, pal_Colours[16]);
	muteInfoLabel = makeLabel(_("Mute or configure player free chat."), font_regular, pal_Colours[17], true);
	globallyMutedLabel = makeLabel(_("The host has globally muted 1+ players."), font_regular, NOTE_COLOUR, true);
	// Stays hidden until run finds a human player without the host's permission. Its height is
	// reserved all the same, see requiredHeightForTextAndButtons.
	globallyMutedLabel->hide();
	attach(chatOptionsLabel);
	attach(muteInfoLabel);
	attach(globallyMutedLabel);

	auto nameHeader = makeHeader(" ");
	auto globalHeader = makeHeader(_("Global"));
	auto localHeader = makeHeader(_("Local"));
	const int headerHeight = std::max(globalHeader->idealHeight(), localHeader->idealHeight());
	// Both switch columns share one width: the wider header, margins included, but at least the 26
	// of a switch. Header texts 40 and 30 wide become 50 and 40 with their margins, so both
	// columns get 50.
	const size_t switchWidth = size_t(std::max({26, globalHeader->idealWidth(), localHeader->idealWidth()}));
	minColumnWidths = {NAME_COLUMN_MIN, switchWidth, switchWidth};
	playersTable =
	    ScrollableTableWidget::make({TableColumn{nameHeader, TCOL_FIXED}, TableColumn{globalHeader, TCOL_FIXED},
	                                 TableColumn{localHeader, TCOL_FIXED}},
	                                headerHeight);
	playersTable->setColumnPadding({2, 0});
	playersTable->setBackgroundColor(pal_RGBA(0, 0, 0, 0));
	playersTable->setMinimumColumnWidths(minColumnWidths);
	playersTable->setDrawColumnLines(true);
	playersTable->setItemSpacing(2);
	attach(playersTable);
	// Comes last because it fills playersTable and then runs geometryChanged, which positions the
	// labels and buttons created above.
	refreshData();
}

// Builds one table row from the three cells. With isHost false the "Global" switch is read-only
// and merely shows the host's choice. A bad slot or a failed cell gives null, which refreshData
// skips.
std::shared_ptr<WIDGET> VxChatOptionsForm::newPlayerMuteRow(uint32_t playerIdx, bool isHost)
{
	ASSERT_OR_RETURN(nullptr, playerIdx < MAX_CONNECTED_PLAYERS, "Invalid playerIdx");
	auto self = std::static_pointer_cast<VxChatOptionsForm>(shared_from_this());
	auto name = VxPlayerMuteStatusLabel::make(playerIdx);
	auto global = VxGlobalChatMuteColButton::make(playerIdx, self, !isHost);
	auto local = VxLocalChatMuteColButton::make(playerIdx);
	ASSERT_OR_RETURN(nullptr, name && global && local, "Failed to make widget");
	name->setTransparentToMouse(true);
	// Players cannot mute themselves. The switch's own run sets the same state again on each pass;
	// setting it here covers the time before the first one.
	if (playerIdx == selectedPlayer)
	{
		local->setState(WBUT_DISABLED);
	}
	const int rowHeight = std::max({name->idealHeight(), global->idealHeight(), local->idealHeight()});
	name->setGeometry(0, 0, name->idealWidth(), rowHeight);
	auto row = TableRow::make({name, global, local}, rowHeight);
	row->setDisabledColor(pal_Colours[62]);
	row->setHighlightsOnMouseOver(true);
	return row;
}

// Rebuilds the rows from the current slots: human players in position order, then human spectators
// in slot order. The old rows are dropped, so cells obtained from the table earlier are no longer
// part of it.
void VxChatOptionsForm::refreshData()
{
	std::vector<uint32_t> players;
	const uint32_t playerSlots = std::min<uint32_t>(game.maxPlayers, MAX_PLAYERS);
	for (uint32_t slot = 0; slot < playerSlots; ++slot)
	{
		if (isHumanPlayer(slot))
		{
			players.push_back(slot);
		}
	}
	// Slots 0, 1 and 2 at positions 2, 0 and 1 are listed as 1, 2, 0. Equal positions keep their
	// slot order. The spectators are appended after the sort, so their positions do not mix them
	// in among the players.
	std::stable_sort(players.begin(), players.end(),
	                 [](uint32_t a, uint32_t b) { return NetPlay.players[a].position < NetPlay.players[b].position; });
	for (uint32_t slot = MAX_PLAYERS; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		if (isHumanPlayer(slot) && NetPlay.players[slot].isSpectator)
		{
			players.push_back(slot);
		}
	}
	playersTable->clearRows();
	for (uint32_t slot : players)
	{
		if (auto row = std::dynamic_pointer_cast<TableRow>(newPlayerMuteRow(slot, showHostOptions)))
		{
			playersTable->addRow(row);
		}
	}
	// The form's own size has not changed, but the new rows may need another table width, so the
	// layout is run by hand.
	geometryChanged();
}

// The default for later joins is set in any case; the present slots change only on a host with
// communication on. The new permissions go out in one sendHostConfig, and the callback comes last,
// when the state is complete.
void VxChatOptionsForm::changeFreeChatForAll(bool enable)
{
	NETsetHostingChatDefault(enable);
	if (!NetPlay.isHost || !NetPlay.bComms)
	{
		return;
	}
	// This covers empty slots too, which is why run checks for a human player before it counts a
	// slot as muted.
	ingame.hostChatPermissions.fill(enable);
	sendHostConfig();
	if (onChatPermissionsChanged)
	{
		onChatPermissionsChanged();
	}
}

// Gives the wanted width of each column and their sum, without the table's padding. Contents 320,
// 26 and 26 wide with minimums 200, 50 and 50 give 200, 50 and 50, sum 300. Should the column
// counts differ, the loop stops at the shorter list.
std::pair<std::vector<size_t>, size_t> VxChatOptionsForm::getMaxTableColumnDataWidths()
{
	const size_t columns = playersTable->getColumnWidths().size();
	ASSERT(minColumnWidths.size() == columns, "Number of minimum column widths does not match number of columns!");
	std::vector<size_t> widths;
	size_t sum = 0;
	for (size_t col = 0; col < columns && col < minColumnWidths.size(); ++col)
	{
		size_t width = std::max<size_t>(size_t(std::max(playersTable->getColumnMaxContentIdealWidth(col), 0)),
		                                minColumnWidths[col]);
		// The minimum has already raised this width to at least 200, so the cap makes the name
		// column exactly 200; longer names are cut by their cell.
		if (col == 0)
		{
			width = std::min<size_t>(width, NAME_COLUMN_MIN);
		}
		widths.push_back(width);
		sum += width;
	}
	return {widths, sum};
}

// The height of everything but the table. The constants 60 and 100 hold the gaps used in
// geometryChanged, including 20 left free below the last label. They must change together with
// those gaps. The muted note counts even while hidden, so its appearance does not move the table.
int VxChatOptionsForm::requiredHeightForTextAndButtons()
{
	int height = 60;
	if (showHostOptions)
	{
		height = hostTitleLabel->requiredHeight() + globalOptionsLabel->requiredHeight() +
		         std::max({enableAllButton->height(), disableAllButton->height(), newJoinsButton->height()}) + 100;
	}
	return height + chatOptionsLabel->requiredHeight() + muteInfoLabel->requiredHeight() +
	       globallyMutedLabel->requiredHeight();
}

int32_t VxChatOptionsForm::idealHeight()
{
	// The extra 10 makes up for geometryChanged, which gives the table 10 less than the space left
	// over. At this ideal height the table gets exactly its own ideal height.
	return requiredHeightForTextAndButtons() + playersTable->idealHeight() + 10;
}

// The widest part decides. Each 40 is the margin of 20 on both sides; the 60 for the button row
// adds the two gaps of 10 between three buttons. "New Joins" counts even when geometryChanged
// hides it.
int32_t VxChatOptionsForm::idealWidth()
{
	int32_t width = chatOptionsLabel->idealWidth() + 40;
	width = std::max({width, muteInfoLabel->getMaxLineWidth() + 40, globallyMutedLabel->getMaxLineWidth() + 40});
	const size_t tableSum = getMaxTableColumnDataWidths().second;
	width = std::max(width, int32_t(playersTable->getTableWidthNeededForTotalColumnWidth(3, tableSum)) + 40);
	if (showHostOptions)
	{
		width = std::max({width, std::max(0, globalOptionsLabel->idealWidth() + 40),
		                  enableAllButton->width() + disableAllButton->width() + newJoinsButton->width() + 60});
	}
	return width;
}

void VxChatOptionsForm::geometryChanged()
{
	// The table is missing until initialize has created it, and a size may be set before that.
	if (width() <= 0 || height() <= 0 || !playersTable)
	{
		return;
	}
	const int required = requiredHeightForTextAndButtons();
	const int tableSpace = height() - required;
	// Too little room leaves the previous layout untouched. At exactly 10 the table is placed with
	// height 0.
	if (tableSpace < 10)
	{
		return;
	}
	const int W = std::max(width(), 40);
	refreshButton->setGeometry(W - refreshButton->width() - 20, 20, refreshButton->width(), refreshButton->height());
	int nextTop = 20;
	if (showHostOptions)
	{
		sizeToText(hostTitleLabel, 20, 20);
		sizeToText(globalOptionsLabel, 20, hostTitleLabel->geometry().y1 + 10);
		const int rowTop = globalOptionsLabel->geometry().y1 + 10;
		int x = 20;
		// During a running game "New Joins" is hidden and "Enable All" moves to the left margin.
		// Otherwise a "New Joins" button 100 wide ends at 120 and "Enable All" starts at 130.
		if (getMainGameStatus() == GS_NORMAL)
		{
			newJoinsButton->hide();
		}
		else
		{
			newJoinsButton->show();
			newJoinsButton->setGeometry(20, rowTop, newJoinsButton->width(), newJoinsButton->height());
			x = newJoinsButton->geometry().x1 + 10;
		}
		enableAllButton->setGeometry(x, rowTop, enableAllButton->width(), enableAllButton->height());
		disableAllButton->setGeometry(enableAllButton->geometry().x1 + 10, rowTop, disableAllButton->width(),
		                              disableAllButton->height());
		nextTop = std::max(globalOptionsLabel->geometry().y1, disableAllButton->geometry().y1) + 20;
	}
	sizeToText(chatOptionsLabel, 20, nextTop);
	sizeToText(muteInfoLabel, 20, chatOptionsLabel->geometry().y1 + 10);
	const int tableTop = muteInfoLabel->geometry().y1 + 10;
	// This comes to tableSpace - 10, the 10 being the gap between the mute info and the table.
	const int tableHeight = muteInfoLabel->geometry().y1 + tableSpace - tableTop;
	// The height first: it decides whether the rows need a scroll bar, and so the width the columns need.
	playersTable->setGeometry(20, tableTop, std::max(playersTable->width(), 0), tableHeight);
	// The table takes just the width its columns need, but no more than the form leaves between
	// its margins of 20: in a form 400 wide, at most 360.
	const int tableWidth = std::min(
	    W - 40, int(playersTable->getTableWidthNeededForTotalColumnWidth(3, getMaxTableColumnDataWidths().second)));
	playersTable->setGeometry(20, tableTop, tableWidth, tableHeight);
	sizeToText(globallyMutedLabel, 20, playersTable->geometry().y1 + 10);
}

// Checks the permissions on each pass, so the note follows a change from whatever source without
// being told.
void VxChatOptionsForm::run(W_CONTEXT *psContext)
{
	W_CLICKFORM::run(psContext);
	bool anyMuted = false;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		anyMuted = anyMuted || (isHumanPlayer(slot) && !ingame.hostChatPermissions[slot]);
	}
	globallyMutedLabel->show(anyMuted);
}

void VxChatOptionsForm::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	// The fills blend in this order, the translucent black under the palette colour, and the
	// outline goes on top.
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(0, 0, 0, 150));
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_Colours[95]);
	pie_DrawBoxOutline(x0, y0, x1, y1, pal_RGBA(255, 255, 255, 100), pal_RGBA(255, 255, 255, 100));
}
