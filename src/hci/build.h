// The build panel: the player's construction units and the structures the highlighted one may build.
#pragma once

#include "src/hci/objects_stats.h"

struct DROID;
struct STRUCTURE;
struct STRUCTURE_STATS;
class MultipleChoiceButton;

class BuildController : public ListedObjectsStatsController<DROID, STRUCTURE_STATS>,
                        public std::enable_shared_from_this<BuildController>
{
public:
	BASE_STATS *getObjectStatsAt(size_t index) const override;
	void updateData() override;
	bool showInterface() override;
	BASE_OBJECT *getHighlightedObject() const override;
	void setHighlightedObject(BASE_OBJECT *object, bool jumpToHighlighted) override;
	std::shared_ptr<StatsForm> makeStatsForm() override;
	INTERFACE_OBJECT_MODE objectMode() const override { return IOBJ_BUILD; }

	void updateBuildersList();
	void updateBuildOptionsList();
	// Starts placing the structure with the highlighted builder (or picking a structure to demolish).
	void startBuildPosition(STRUCTURE_STATS *stats);

	// The listed construction units.
	std::vector<DROID *> &builders = objects;
	static DROID *highlightedBuilder;
	static bool showFavorites;
};

// The construction units with, above each, what it is building.
class BuildObjectsForm : public ObjectsForm
{
public:
	explicit BuildObjectsForm(std::shared_ptr<BuildController> controller);
	static std::shared_ptr<BuildObjectsForm> make(std::shared_ptr<BuildController> controller);
	std::shared_ptr<StatsButton> makeStatsButton(size_t index) override;
	std::shared_ptr<ObjectButton> makeObjectButton(size_t index) override;
	BuildController &getController() override;

private:
	std::shared_ptr<BuildController> controller;
};

// The structures on offer, with the obsolete and favourites toggles.
class BuildStatsForm : public ObjectStatsForm
{
public:
	explicit BuildStatsForm(std::shared_ptr<BuildController> controller);
	static std::shared_ptr<BuildStatsForm> make(std::shared_ptr<BuildController> controller);
	void initialize() override;
	std::shared_ptr<StatsFormButton> makeOptionButton(size_t index) override;
	BuildController &getController() override;

	std::shared_ptr<MultipleChoiceButton> obsoleteButton;
	std::shared_ptr<MultipleChoiceButton> favoriteButton;

private:
	void addObsoleteButton();
	void addFavoriteButton();
	std::shared_ptr<BuildController> controller;
};

// The building a construction unit is working on, or null.
STRUCTURE *droidBuildTarget(const DROID *droid);
// How many of the same structure the unit will build in a row (its order and the matching queued ones).
int buildCountInARow(const DROID *droid);
