// The spectator layer above the game: the "Show Player Stats" button and the movable window with a table of every
// player's live statistics (power, losses and gains, research use, kills, units, armour and weapon grades).
#pragma once

#include "lib/widget/widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ScrollableTableWidget;
class TableRow;
class VxWeaponGradesColumnManager;

// Makes the layer (once) and registers it; false, making nothing, unless both the selected and the real selected
// player are spectator slots. Without `showButton` the layer has no button.
bool specLayerInit(bool showButton);
// Shows the window when hidden, hides it when shown; shows only while both players are spectator slots.
void toggleSpectatorStatsView();
void showSpectatorStatsView();
void hideSpectatorStatsView();
// Removes the whole layer; always true.
bool specLayerRemove();

// The layer's parts while they exist (empty otherwise).
std::shared_ptr<W_SCREEN> spectatorLayerScreen();
std::shared_ptr<W_BUTTON> spectatorStatsButton();
class SpectatorStatsView;
std::shared_ptr<SpectatorStatsView> spectatorStatsView();

// A label whose text a function sets, refreshed at most once per interval of game time.
class VxThrottledUpdateLabel : public W_LABEL
{
public:
	void run(W_CONTEXT *psContext) override;

	std::function<void(W_LABEL &)> updateFunc;
	uint32_t updateIntervalMs = 0;
	uint32_t lastUpdateGameTime = 0;
};

// A row's colour cell: the player's team colour.
class PlayerColorColumn : public WIDGET
{
public:
	explicit PlayerColorColumn(uint32_t player) : WIDGET(WIDG_UNSPECIFIED), player(player) {}
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override { return 8; }
	int32_t idealHeight() override { return 9; }

	uint32_t player;
};

class SpectatorStatsView : public W_FORM
{
public:
	static std::shared_ptr<SpectatorStatsView> make();
	std::shared_ptr<TableRow> newPlayerStatsRow(uint32_t player, int32_t rowHeight);
	std::pair<std::vector<size_t>, size_t> getMaxTableColumnDataWidths();

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	std::shared_ptr<W_BUTTON> closeButton;
	std::shared_ptr<ScrollableTableWidget> table;
	std::shared_ptr<VxWeaponGradesColumnManager> weaponGradesManager;
	size_t playerNameColumnIdx = 1;

protected:
	SpectatorStatsView() = default;
};

std::shared_ptr<W_LABEL> createColHeaderLabel(const char *text);
std::shared_ptr<VxThrottledUpdateLabel> createThrottledUpdateLabel(const std::function<void(W_LABEL &)> &func,
                                                                   uint32_t intervalMs);
void displaySpecStatsButton(WIDGET *psWidget, int xOffset, int yOffset);
