// The commander panel: the player's commanders, their groups and the factories they take units from.
#pragma once

#include "src/hci/objects_stats.h"

struct DROID;
struct STRUCTURE;

class CommanderController : public BaseObjectsController, public std::enable_shared_from_this<CommanderController>
{
public:
	size_t objectsSize() const override { return commanders.size(); }
	BASE_OBJECT *getObjectAt(size_t index) const override;
	BASE_STATS *getObjectStatsAt(size_t index) const override;
	bool findObject(const std::function<bool(BASE_OBJECT *)> &predicate) const override;
	void refresh() override;
	bool showInterface() override;
	void clearData() override;
	BASE_OBJECT *getHighlightedObject() const override;
	void setHighlightedObject(BASE_OBJECT *object, bool jumpToHighlighted) override;
	bool hasPendingStatsJump() const override { return pendingStatsJump; }
	void clearPendingStatsJump() override { pendingStatsJump = false; }
	INTMODE interfaceMode() const override { return INT_COMMANDERS; }
	INTERFACE_OBJECT_MODE objectMode() const override { return IOBJ_COMMANDERS; }

	// The player's living commanders, by id.
	void updateCommandersList();
	// Builds the order form for the highlighted commander after the current widget pass.
	void displayOrderForm();

	std::vector<DROID *> commanders;
	bool pendingStatsJump = false;
	static DROID *highlightedCommander;
};

// The commanders with, above each, the factory it takes its units from.
class CommanderObjectsForm : public ObjectsForm
{
public:
	explicit CommanderObjectsForm(std::shared_ptr<CommanderController> controller);
	static std::shared_ptr<CommanderObjectsForm> make(std::shared_ptr<CommanderController> controller);
	std::shared_ptr<StatsButton> makeStatsButton(size_t index) override;
	std::shared_ptr<ObjectButton> makeObjectButton(size_t index) override;
	CommanderController &getController() override;

private:
	std::shared_ptr<CommanderController> controller;
};

// The first factory, cyborg factory or VTOL factory (by factory number) the commander takes its units from.
STRUCTURE *commanderAssignedFactory(const DROID *commander);
