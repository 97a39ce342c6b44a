// The spectator layer and its statistics window: one row per player of the game, each statistic refreshed at most
// once per second of game time, the weapon-grade column last.
#include "src/screens/onlookerwidgets.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "lib/widget/table.h"
#include "src/comms/notifications.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/main/loop.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/playercolour.h"
#include "src/screens/weapongrades.h"
#include "src/stats/power.h"
#include "src/stats/researchresult.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Keeps the spectator layer in three file-scope pointers: a screen, the button on it, and the
// statistics window, which exists only while it is open. specLayerInit makes the screen and
// button; a click on the button defers showSpectatorStatsView, which has SpectatorStatsView::make
// build the window and attaches it to the screen. From then on each label in the table pulls its
// own figures when it is run, so nothing pushes data into the window. Sizes flow the other way:
// the cells' contents give the column widths, these give the window's ideal width, and the table's
// final width decides the padding.
std::shared_ptr<W_SCREEN> spectatorOverlayScreen;
std::shared_ptr<W_BUTTON> specStatsButton;
std::shared_ptr<SpectatorStatsView> specStatsView;

constexpr uint16_t spectatorLayerZOrder = 65532;
constexpr uint16_t IMAGE_SPECSTATS_HIGHLIGHT = 442;
constexpr uint16_t IMAGE_SPECSTATS = 443;
constexpr uint16_t IMAGE_CLOSE = 43;
constexpr uint16_t IMAGE_CLOSE_HIGHLIGHT = 45;
constexpr int32_t viewWidth = 588;
constexpr int32_t tableTop = 24;
constexpr int32_t tableBottomSpace = 29; // the table's top plus the space below it
// Zero-based position of the weapon-grade column in the list that make builds; it has to move with
// that list.
constexpr size_t weaponGradesColumn = 10;
constexpr uint32_t statRefreshMs = 1000;

// An index past the end of the player list counts as no spectator, so callers can pass
// selectedPlayer unchecked.
bool isSpectatorSlot(uint32_t player)
{
	return player < NetPlay.players.size() && NetPlay.players[player].isSpectator;
}

// A player who left (no human, no computer player) or turned spectator stays listed, dimmed.
void dimIfGone(W_LABEL &label, uint32_t player)
{
	if (player >= NetPlay.players.size())
	{
		return;
	}
	const PLAYER &slot = NetPlay.players[player];
	if ((!slot.allocated && slot.ai < 0) || slot.isSpectator)
	{
		label.fontColour = pal_Colours[17];
	}
}

std::string labUseText(const PLAYERSTATS &stats)
{
	// No potential would mean a division by zero below, so the cell shows a dash instead of a
	// percentage.
	if (stats.recentResearchPotential == 0)
	{
		return " - ";
	}
	// Both figures become floats before the division, which keeps the fraction: a performance of
	// 30 against a potential of 40 gives "75.00%".
	const float percent =
	    float(stats.recentResearchPerformance) / float(stats.recentResearchPotential) * 100.f;
	char text[32];
	snprintf(text, sizeof(text), "%.2f%%", double(percent));
	return text;
}

// The counting function is a parameter so that both armour columns share one format: 3 upgrades
// for droids and 1 for cyborgs read "3/1".
std::string armourText(uint32_t (*count)(unsigned, BodyClass), uint32_t player)
{
	return std::to_string(count(player, BodyClass::Droids)) + "/" + std::to_string(count(player, BodyClass::Cyborgs));
}

// The text of each statistic column (1 to 9) for a player.
std::function<void(W_LABEL &)> statFunction(size_t column, uint32_t p)
{
	std::function<std::string()> text;
	switch (column)
	{
	case 1:
		text = [p] { return std::string(getPlayerName(p, false)); };
		break;
	case 2:
		text = [p] { return std::to_string(getPower(p)) + "/" + powerIncomeText(p); };
		break;
	case 3:
		text = [p] { return std::to_string(multiStatsOf(p).recentPowerLost); };
		break;
	case 4:
		text = [p] { return std::to_string(multiStatsOf(p).recentPowerWon); };
		break;
	case 5:
		text = [p] { return labUseText(multiStatsOf(p)); };
		break;
	case 6:
		text = [p] { return std::to_string(uint32_t(multiStatsOf(p).recentKills)); };
		break;
	case 7:
		text = [p] { return std::to_string(getNumDroids(p) + getNumTransporterDroids(p)); };
		break;
	case 8:
		text = [p] { return armourText(getNumBodyClassArmourUpgrades, p); };
		break;
	// Takes column 9, the last one that newPlayerStatsRow asks for.
	default:
		text = [p] { return armourText(getNumBodyClassThermalArmourUpgrades, p); };
		break;
	}
	// The player number and text source are captured by value, because the label keeps this
	// function long after statFunction has returned.
	return [p, text](W_LABEL &label)
	{
		label.setString(VxString::fromUtf8(text()));
		dimIfGone(label, p);
	};
}

// The kind arrives untranslated, only marked with N_ by the caller, and is translated here when
// the tip is put together.
std::shared_ptr<VxCenteredColumnIcon> makeArmourIcon(const char *path, const char *kind)
{
	auto icon = std::make_shared<VxCenteredColumnIcon>(VX_Notification_Image(path).loadImageToTexture(), 16, 16);
	icon->setTip(std::string(_(kind)) + "\n" + _("(Tanks / Cyborgs)"));
	return icon;
}

constexpr int32_t usualColumnPadding = 10;
constexpr int32_t narrowestColumnPadding = 2;

// Eleven columns with the usual padding on both sides of each need more than a small screen leaves the window:
// the padding narrows until the columns' data fits, so no value runs into the next column.
int32_t columnPaddingFor(ScrollableTableWidget &table, size_t dataWidth)
{
	const int64_t columns = int64_t(table.getNumColumns());
	// What is left of the table's width once the data is placed without padding. Signed arithmetic
	// lets it go negative on a narrow table instead of wrapping round to a huge value.
	const int64_t room = int64_t(table.width()) - int64_t(table.getTableWidthNeededForTotalColumnWidth(0, dataWidth));
	// Eleven columns need 220 pixels of room for the usual padding. The test for no columns also
	// guards the division below.
	if (columns == 0 || room >= 2 * columns * usualColumnPadding)
	{
		return usualColumnPadding;
	}
	// With eleven columns, 110 pixels of room give a padding of 5; 30 pixels would give 1, which
	// is raised to 2, as is any negative result.
	return int32_t(std::max<int64_t>(room / (2 * columns), narrowestColumnPadding));
}

// Measures the columns once and uses the result twice: the total sets the padding, then the single
// widths go to the table.
void applyColumnWidths(SpectatorStatsView &view)
{
	const auto widths = view.getMaxTableColumnDataWidths();
	// A table that has not been laid out yet has no width to share out, and would get the
	// narrowest padding for no reason.
	if (view.table->width() > 0)
	{
		view.table->setColumnPadding({columnPaddingFor(*view.table, widths.second), 0});
	}
	view.table->changeColumnWidths(widths.first, false);
}
} // namespace

std::shared_ptr<W_SCREEN> spectatorLayerScreen()
{
	return spectatorOverlayScreen;
}

std::shared_ptr<W_BUTTON> spectatorStatsButton()
{
	return specStatsButton;
}

std::shared_ptr<SpectatorStatsView> spectatorStatsView()
{
	return specStatsView;
}

void VxThrottledUpdateLabel::run(W_CONTEXT *psContext)
{
	W_LABEL::run(psContext);
	// With an interval of 1000 and the last refresh at 5000, a run at 5999 does nothing and one at
	// 6000 refreshes. While game time stands still the text does too.
	if (gameTime - lastUpdateGameTime >= updateIntervalMs)
	{
		if (updateFunc)
		{
			updateFunc(*this);
		}
		lastUpdateGameTime = gameTime;
	}
}

// The team colour is looked up at each draw, so a changed colour shows without rebuilding the row.
// The bar is shifted one pixel right and stops one pixel above the cell's bottom edge.
void PlayerColorColumn::display(int xOffset, int yOffset)
{
	PIELIGHT colour = pal_GetTeamColour(playerColourIndex(player));
	colour.a = 220;
	pie_FillRectColour(float(xOffset + x() + 1), float(yOffset + y()), float(xOffset + x() + width() + 1),
	                   float(yOffset + y() + height() - 1), colour);
}

std::shared_ptr<W_LABEL> createColHeaderLabel(const char *text)
{
	auto label = std::make_shared<W_LABEL>();
	label->setString(text);
	// The width is measured from the text, so the text has to be set before this line.
	label->setGeometry(0, 0, label->getMaxLineWidth(), 0);
	label->setCacheNeverExpires(true);
	return label;
}

std::shared_ptr<VxThrottledUpdateLabel> createThrottledUpdateLabel(const std::function<void(W_LABEL &)> &func,
                                                                   uint32_t intervalMs)
{
	auto label = std::make_shared<VxThrottledUpdateLabel>();
	label->updateFunc = func;
	label->updateIntervalMs = intervalMs;
	label->fontID = iV_fonts(0);
	label->fontColour = pal_Colours[61];
	label->setCanTruncate(false);
	label->setTransparentToClicks(true);
	// Runs the function once straight away, so that the label has text to measure below and does
	// not stay empty until its first interval is over. It comes after the default colour is set,
	// since the function may dim the label.
	if (func)
	{
		func(*label);
	}
	label->setGeometry(0, 0, label->getMaxLineWidth(), widgFontLineHeight(iV_fonts(0)));
	return label;
}

// Draws nothing while players are still loading; the button's hit test uses the same condition, so
// it cannot be clicked while it is invisible.
void displaySpecStatsButton(WIDGET *psWidget, int xOffset, int yOffset)
{
	if (allPlayersLoading)
	{
		return;
	}
	intDisplayImageHighlight(psWidget, xOffset, yOffset);
}

// Can be called repeatedly: the screen and button are made only when absent, while the
// registration is requested each time. A layer first made without a button gets one from a later
// call that asks for it.
bool specLayerInit(bool showButton)
{
	if (!isSpectatorSlot(selectedPlayer) || !isSpectatorSlot(realSelectedPlayer))
	{
		return false;
	}
	if (spectatorOverlayScreen == nullptr)
	{
		spectatorOverlayScreen = W_SCREEN::make();
		// The root covers the screen but takes no mouse input itself: only the button and the window do.
		spectatorOverlayScreen->psForm->style |= WIDG_HIDDEN;
	}
	widgRegisterOverlayScreen(spectatorOverlayScreen, spectatorLayerZOrder);
	if (showButton && specStatsButton == nullptr)
	{
		const int width = IntImages != nullptr ? int(iV_GetImageWidth(IntImages, IMAGE_SPECSTATS)) : 0;
		const int height = IntImages != nullptr ? int(iV_GetImageHeight(IntImages, IMAGE_SPECSTATS)) : 0;
		// Without the image set both sizes are 0 and no button is made, yet the layer stays usable
		// and the function still returns true.
		if (debugAssert(width > 0 && height > 0, "Possibly missing specstats button image?"))
		{
			specStatsButton = std::make_shared<W_BUTTON>();
			specStatsButton->displayFunction = displaySpecStatsButton;
			specStatsButton->userData2 = packImageIds(0, IMAGE_SPECSTATS_HIGHLIGHT, IMAGE_SPECSTATS);
			specStatsButton->setTip(_("Show Player Stats"));
			// Deferred because showing the window changes the widgets on this screen and hides the
			// very button whose click is being handled.
			specStatsButton->addOnClickHandler([](W_BUTTON &) { widgDeferTask([] { showSpectatorStatsView(); }); });
			specStatsButton->setCustomHitTest([](const WIDGET *, int, int) { return !allPlayersLoading; });
			specStatsButton->setGeometry(6, 20, width, height);
			spectatorOverlayScreen->psForm->attach(specStatsButton);
		}
	}
	return true;
}

void showSpectatorStatsView()
{
	// Only the real selected player is tested here. If that is no spectator slot the layer is
	// unregistered, but its objects are kept.
	if (!isSpectatorSlot(realSelectedPlayer))
	{
		if (spectatorOverlayScreen != nullptr)
		{
			widgUnregisterOverlayScreen(spectatorOverlayScreen);
		}
		return;
	}
	if (spectatorOverlayScreen == nullptr)
	{
		specLayerInit(true);
	}
	// Tested again because specLayerInit makes no screen unless both players are spectator slots.
	if (spectatorOverlayScreen == nullptr)
	{
		return;
	}
	if (specStatsView == nullptr)
	{
		specStatsView = SpectatorStatsView::make();
		if (specStatsView != nullptr)
		{
			spectatorOverlayScreen->psForm->attach(specStatsView);
		}
	}
	// The button stays when no window could be made, so that the player can try again.
	if (specStatsButton != nullptr && specStatsView != nullptr)
	{
		specStatsButton->hide();
	}
}

void hideSpectatorStatsView()
{
	if (specStatsView == nullptr)
	{
		return;
	}
	// The window is asked to delete itself later, while the pointer is cleared at once:
	// spectatorStatsView is empty from here on, and the next show builds a new window with a new
	// player list.
	specStatsView->deleteLater();
	specStatsView.reset();
	if (specStatsButton != nullptr)
	{
		specStatsButton->show();
	}
}

void toggleSpectatorStatsView()
{
	// An open window can be closed whatever the slots are now; the spectator test applies only to
	// opening one.
	if (specStatsView != nullptr)
	{
		hideSpectatorStatsView();
	}
	else if (isSpectatorSlot(selectedPlayer) && isSpectatorSlot(realSelectedPlayer))
	{
		showSpectatorStatsView();
	}
}

// Drops all three pointers, so a later specLayerInit starts from nothing. Each part may be absent,
// which makes a second call harmless.
bool specLayerRemove()
{
	if (spectatorOverlayScreen != nullptr)
	{
		widgUnregisterOverlayScreen(spectatorOverlayScreen);
	}
	if (specStatsView != nullptr)
	{
		specStatsView->deleteLater();
		specStatsView.reset();
	}
	if (specStatsButton != nullptr)
	{
		specStatsButton->show();
	}
	specStatsButton.reset();
	spectatorOverlayScreen.reset();
	return true;
}

std::shared_ptr<SpectatorStatsView> SpectatorStatsView::make()
{
	// The constructor is protected and std::make_shared cannot call it; this local subclass has a
	// public one that can.
	class make_shared_enabler : public SpectatorStatsView
	{
	};
	auto view = std::make_shared<make_shared_enabler>();
	view->enableMinimizing(_("Player Stats"), pal_Colours[60]);
	const int renderWidth = widgScreenWidth(), renderHeight = widgScreenHeight();
	// Starts centred near the top: on a screen of 1024 by 768 the window gets x 218 and height
	// 718. The layout function set at the end later fits the size to the contents.
	view->setGeometry((renderWidth - viewWidth) / 2, 10, viewWidth, renderHeight - 40 - 10);
	view->movableByUser = true;

	auto minimizeButton = makeFormTransparentCornerButton("\u21B8", 10, pal_RGBA(0, 0, 0, 60));
	view->attach(minimizeButton);
	minimizeButton->addOnClickHandler([](W_BUTTON &button) {
		auto psParent = std::dynamic_pointer_cast<SpectatorStatsView>(button.parent());
		ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
		// The task holds a weak pointer because the window may be gone by the time it runs. The
		// handler finds the window through the button's parent, so the button holds no reference
		// to its owner.
		widgDeferTask([weak = std::weak_ptr<SpectatorStatsView>(psParent)] {
			if (auto form = weak.lock())
			{
				form->toggleMinimized();
			}
		});
	});

	W_BUTINIT closeInit;
	closeInit.id = 3001;
	closeInit.pTip = _("Close");
	closeInit.displayFunction = intDisplayImageHighlight;
	closeInit.userData2 = packImageIds(0, IMAGE_CLOSE_HIGHLIGHT, IMAGE_CLOSE);
	view->closeButton = std::make_shared<W_BUTTON>(&closeInit);
	view->attach(view->closeButton);
	view->closeButton->addOnClickHandler([](W_BUTTON &button) {
		auto psParent = std::dynamic_pointer_cast<SpectatorStatsView>(button.parent());
		ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
		widgDeferTask([] { hideSpectatorStatsView(); });
	});
	// Keeps the button in the top right corner; geometryChanged calls this again after the window
	// has changed size.
	view->closeButton->setCalcLayout([](WIDGET *psButton) {
		auto psParent = std::dynamic_pointer_cast<SpectatorStatsView>(psButton->parent());
		ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
		psButton->setGeometry(psParent->width() - 15, 0, 15, 15);
	});

	// The slots are tested before any row is built. The caller gets null and the half-built window
	// is dropped.
	if (!isSpectatorSlot(selectedPlayer) || !isSpectatorSlot(realSelectedPlayer))
	{
		return nullptr;
	}

	auto colourHeader = createColHeaderLabel("");
	auto playerHeader = createColHeaderLabel(_("Player"));
	auto powerHeader = createColHeaderLabel(_("Power/Rate"));
	powerHeader->setTip(_("Current Power / Power Per Second"));
	auto lostHeader = createColHeaderLabel(_("PwrLost"));
	auto wonHeader = createColHeaderLabel(_("PwrWon"));
	auto labHeader = createColHeaderLabel(_("Lab Use"));
	auto killsHeader = createColHeaderLabel(_("Kills"));
	auto unitsHeader = createColHeaderLabel(_("Units"));
	auto kineticHeader = makeArmourIcon("images/intfac/armor_kinetic.png", N_("Kinetic Armor"));
	auto thermalHeader = makeArmourIcon("images/intfac/armor_thermal.png", N_("Thermal Armor"));

	view->weaponGradesManager = VxWeaponGradesColumnManager::make();
	// The data is loaded before the column's ideal width is read for the minimum widths below.
	view->weaponGradesManager->updateData();
	const int lineHeight = widgFontLineHeight(iV_fonts(0));
	view->weaponGradesManager->rowHeight = lineHeight;
	view->weaponGradesManager->setGeometry(0, 0, 64, std::max(16, lineHeight));

	// This order is shared knowledge: the cells in newPlayerStatsRow, the cases in statFunction,
	// weaponGradesColumn and playerNameColumnIdx all depend on it.
	const std::vector<TableColumn> columns = {
	    {colourHeader, TCOL_FIXED},          {playerHeader, TCOL_USER_SIZED}, {powerHeader, TCOL_USER_SIZED},
	    {lostHeader, TCOL_USER_SIZED},       {wonHeader, TCOL_USER_SIZED},    {labHeader, TCOL_USER_SIZED},
	    {killsHeader, TCOL_USER_SIZED},      {unitsHeader, TCOL_USER_SIZED},  {kineticHeader, TCOL_FIXED},
	    {thermalHeader, TCOL_FIXED},         {view->weaponGradesManager, TCOL_FIXED},
	};
	std::vector<size_t> minimumWidths;
	for (const TableColumn &column : columns)
	{
		// A negative ideal width is raised to 0 first, as the conversion to size_t would turn it
		// into an enormous one.
		minimumWidths.push_back(size_t(std::max(column.columnWidget->idealWidth(), 0)));
	}
	// The colour column's header is empty, so its minimum is the width of the PlayerColorColumn
	// cell.
	minimumWidths[0] = 8;

	// The view owns the manager and the manager owns this handler, so a strong pointer here would
	// keep all of them alive for ever.
	view->weaponGradesManager->addIdealWidthChangedHandler(
	    [weakView = std::weak_ptr<SpectatorStatsView>(view)](VxWeaponGradesColumnManager &manager) {
		    auto psStrongMain = weakView.lock();
		    ASSERT_OR_RETURN(, psStrongMain != nullptr, "Null main view");
		    if (psStrongMain->table == nullptr)
		    {
			    return;
		    }
		    // The new minimum goes in first because both steps after it measure with it. The
		    // widths are then applied explicitly, since the table's own layout does so only when
		    // its total width has changed.
		    psStrongMain->table->setMinimumColumnWidth(weaponGradesColumn,
		                                               size_t(std::max(manager.idealWidth(), 0)));
		    psStrongMain->callCalcLayout();
		    applyColumnWidths(*psStrongMain);
	    });

	view->table = ScrollableTableWidget::make(columns, -1);
	view->attach(view->table);
	view->table->setBackgroundColor(pal_RGBA(0, 0, 0, 25));
	view->table->setMinimumColumnWidths(minimumWidths);

	std::vector<uint32_t> players;
	// Three limits hold together: the game's player count, MAX_PLAYERS and the length of the
	// player list, which is indexed in the loop.
	const uint32_t slots = std::min<uint32_t>(game.maxPlayers, MAX_PLAYERS);
	for (uint32_t p = 0; p < slots && p < NetPlay.players.size(); ++p)
	{
		const PLAYER &slot = NetPlay.players[p];
		if (isHumanPlayer(p) || slot.difficulty == AIDifficulty::HUMAN || slot.ai >= 0)
		{
			players.push_back(p);
		}
	}
	// Rows follow the players' positions, not their slot numbers. List and order are fixed while
	// the window exists.
	std::sort(players.begin(), players.end(),
	          [](uint32_t a, uint32_t b) { return NetPlay.players[a].position < NetPlay.players[b].position; });
	for (uint32_t p : players)
	{
		view->table->addRow(view->newPlayerStatsRow(p, 0));
	}

	view->table->setCalcLayout([](WIDGET *psTable) {
		auto psParent = std::dynamic_pointer_cast<SpectatorStatsView>(psTable->parent());
		ASSERT_OR_RETURN(, psParent != nullptr, "No parent");
		// The old width is read before the geometry changes, so that the columns are measured
		// again only when the width really differs.
		const int oldWidth = psTable->width();
		psTable->setGeometry(0, tableTop, psParent->width(),
		                     std::min(psTable->idealHeight(), psParent->height() - tableBottomSpace));
		if (psTable->width() != oldWidth)
		{
			applyColumnWidths(*psParent);
		}
	});

	// Set last, when the table and its rows exist for idealWidth and idealHeight to measure.
	view->setCalcLayout([](WIDGET *psWidget) {
		auto *psStrongSelf = dynamic_cast<SpectatorStatsView *>(psWidget);
		ASSERT_OR_RETURN(, psStrongSelf != nullptr, "Null??");
		const int renderWidth = widgScreenWidth(), renderHeight = widgScreenHeight();
		const int width = std::min(psStrongSelf->idealWidth(), renderWidth - 50);
		const int height = std::min(psStrongSelf->idealHeight(), renderHeight - 50);
		// Keeps the place the user dragged the window to unless it would pass the right or bottom
		// edge: on a screen 1024 wide, a window of 588 at x 600 moves to 436.
		const int x = std::min(psStrongSelf->x(), renderWidth - width);
		const int y = std::min(psStrongSelf->y(), renderHeight - height);
		psStrongSelf->setGeometry(x, y, width, height);
	});
	return view;
}

// Needs weaponGradesManager to be set already, and returns one cell for each column of the table.
// The row is not added here; make does that.
std::shared_ptr<TableRow> SpectatorStatsView::newPlayerStatsRow(uint32_t player, int32_t rowHeight)
{
	std::vector<std::shared_ptr<WIDGET>> cells;
	auto colour = std::make_shared<PlayerColorColumn>(player);
	colour->setGeometry(0, 0, 8, 9);
	cells.push_back(colour);
	for (size_t column = 1; column <= 9; ++column)
	{
		auto label = createThrottledUpdateLabel(statFunction(column, player), statRefreshMs);
		// A name wider than its column ends in an ellipsis rather than running under the power figures.
		label->setCanTruncate(column == playerNameColumnIdx);
		cells.push_back(label);
	}
	auto grades = std::make_shared<WeaponGradesCol>(weaponGradesManager, player);
	grades->setGeometry(0, 0, weaponGradesManager->idealWidth(), weaponGradesManager->rowHeight);
	cells.push_back(grades);
	return TableRow::make(cells, rowHeight);
}

// Returns each column's width and their sum, both without padding. A column is as wide as its
// widest content or its minimum, whichever is larger: content of 30 with a minimum of 45 gives 45.
std::pair<std::vector<size_t>, size_t> SpectatorStatsView::getMaxTableColumnDataWidths()
{
	const std::vector<size_t> &minimumColumnWidths = table->getMinimumColumnWidths();
	ASSERT(minimumColumnWidths.size() == table->getNumColumns(),
	       "Number of minimum column widths does not match number of columns!");
	std::vector<size_t> widths;
	size_t total = 0;
	for (size_t i = 0; i < table->getNumColumns(); ++i)
	{
		size_t w = size_t(std::max(0, table->getColumnMaxContentIdealWidth(i)));
		if (i < minimumColumnWidths.size())
		{
			w = std::max(w, minimumColumnWidths[i]);
		}
		// The cap comes after the minimum and so wins over it: a name 180 wide takes 120, and one
		// long name cannot push the figures aside.
		if (i == playerNameColumnIdx)
		{
			w = std::min<size_t>(w, 120);
		}
		widths.push_back(w);
		total += w;
	}
	return {widths, total};
}

void SpectatorStatsView::display(int xOffset, int yOffset)
{
	pie_FillRectColour(float(xOffset + x()), float(yOffset + y()), float(xOffset + x() + width()),
	                   float(yOffset + y() + height()), pal_RGBA(0, 0, 0, 80));
}

void SpectatorStatsView::geometryChanged()
{
	// Both members stay null until make creates them, which is after it has first set the window's
	// geometry.
	if (closeButton != nullptr)
	{
		closeButton->callCalcLayout();
	}
	if (table != nullptr)
	{
		table->callCalcLayout();
	}
}

int32_t SpectatorStatsView::idealWidth()
{
	ASSERT_OR_RETURN(0, table != nullptr, "Table is null");
	// The width the columns want with their usual padding, whatever padding a narrow screen has left them.
	const size_t paddings = table->getNumColumns() * 2 * size_t(usualColumnPadding);
	return int32_t(table->getTableWidthNeededForTotalColumnWidth(0, getMaxTableColumnDataWidths().second + paddings));
}

int32_t SpectatorStatsView::idealHeight()
{
	// Counterpart of the table's layout, which takes the same 29 pixels off the window's height:
	// 24 above the table and 5 below.
	return table != nullptr ? table->idealHeight() + tableBottomSpace : tableBottomSpace;
}
