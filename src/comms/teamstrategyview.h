// The team strategy table: one row per teammate, one column per weapon subclass and unit kind; the local player's
// row steps its cells on clicks, the others show the plans received.
#pragma once

#include "lib/ivis_opengl/pietypes.h"
#include "lib/widget/widget.h"
#include "src/comms/teamstrategy.h"

#include <memory>

bool teamStrategyTeamsHaveMultipleHumans(bool includePlayersWithPlans);
// Null when the view does not apply: no team with two counted players, or a spectator or watcher looking.
std::shared_ptr<WIDGET> createTeamStrategyView(bool includePlayersWithPlans);
bool teamStrategyViewSetUpdatingPlayers(const std::shared_ptr<WIDGET> &view, bool updating);
bool teamStrategyViewSetBackgroundColor(const std::shared_ptr<WIDGET> &view, PIELIGHT colour);

// The cell of a player's plan for one weapon subclass or unit kind.
class VxTeamStrategyButton : public W_BUTTON
{
public:
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override { return 18; }
	int32_t idealHeight() override { return 24; }
	bool clickHeld(W_CONTEXT *psContext, WIDGET_KEY key) override;
	bool nextPlanValue();
	bool previousPlanValue();
	StrategyPlan currentPlanValue() const;

	uint32_t player = 0;
	StrategyCell cell;
	std::weak_ptr<WIDGET> view;
	std::shared_ptr<class VxTeamStrategyColumnImagesManager> imagesManager;
};
