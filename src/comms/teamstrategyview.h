// The team strategy table: one row per teammate, one column per weapon subclass and unit kind; the local player's
// row steps its cells on clicks, the others show the plans received.
#pragma once

#include "lib/ivis_opengl/pietypes.h"
#include "lib/widget/widget.h"
#include "src/multiplay/teamstrategy.h"

#include "src/stats/statsdef.h"

#include <memory>
#include <optional>

bool teamStrategyTeamsHaveMultipleHumans(bool includePlayersWithPlans);
// Null when the view does not apply: no team with two counted players, or a spectator or watcher looking.
std::shared_ptr<WIDGET> createTeamStrategyView(bool includePlayersWithPlans);
bool teamStrategyViewSetUpdatingPlayers(const std::shared_ptr<WIDGET> &view, bool updating);
bool teamStrategyViewSetBackgroundColor(const std::shared_ptr<WIDGET> &view, PIELIGHT colour);

class VxTeamStrategyColumnImagesManager;
namespace gfx_api
{
class texture;
}

// What a header or a cell shows: a weapon subclass's or a unit kind's image, from the view's shared cache.
struct VxTeamStrategyColumnImageRef
{
	std::optional<WEAPON_SUBCLASS> weaponSubclass;
	std::optional<VxStrategyPlanningUnitTypes> unitType;
	std::shared_ptr<VxTeamStrategyColumnImagesManager> imagesManager;
	gfx_api::texture *getImageTexture() const;
};

// The cell of a player's plan for one weapon subclass or unit kind.
class VxTeamStrategyButton : public W_BUTTON
{
public:
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override { return 18; }
	int32_t idealHeight() override { return 24; }
	bool clickHeld(W_CONTEXT *psContext, WIDGET_KEY key) override;
	virtual bool nextPlanValue() = 0;
	virtual bool previousPlanValue() = 0;
	virtual StrategyPlan currentPlanValue() const = 0;

	std::weak_ptr<WIDGET> view;
	std::shared_ptr<VxTeamStrategyColumnImagesManager> imagesManager;
	VxTeamStrategyColumnImageRef imageRef;
	uint32_t player = 0;

protected:
	// Whether the owning view still exists and sends every change at once.
	bool viewIsUpdatingPlayers() const;
};

class VxTeamStrategyWeaponButton : public VxTeamStrategyButton
{
public:
	static std::shared_ptr<VxTeamStrategyWeaponButton> make(uint32_t player, WEAPON_SUBCLASS subclass,
	                                                        const std::shared_ptr<WIDGET> &view);
	bool nextPlanValue() override;
	bool previousPlanValue() override;
	StrategyPlan currentPlanValue() const override;

	WEAPON_SUBCLASS subclass = WEAPON_SUBCLASS(0);
};

class VxTeamStrategyUnitTypeButton : public VxTeamStrategyButton
{
public:
	static std::shared_ptr<VxTeamStrategyUnitTypeButton> make(uint32_t player, VxStrategyPlanningUnitTypes unitType,
	                                                          const std::shared_ptr<WIDGET> &view);
	bool nextPlanValue() override;
	bool previousPlanValue() override;
	StrategyPlan currentPlanValue() const override;

	VxStrategyPlanningUnitTypes unitType = Tanks;
};
