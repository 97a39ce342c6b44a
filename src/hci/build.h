// The build panel: the player's construction units and the structures the highlighted one may build.
#pragma once

#include "src/hci/objects_stats.h"

struct DROID;
struct STRUCTURE;
struct STRUCTURE_STATS;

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

	static DROID *highlightedBuilder;
	static bool showFavorites;
};

// The building a construction unit is working on, or null.
STRUCTURE *droidBuildTarget(const DROID *droid);
// How many of the same structure the unit will build in a row (its order and the matching queued ones).
int buildCountInARow(const DROID *droid);
