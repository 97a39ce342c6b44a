// The manufacture panel: the player's factories and the designs the highlighted one may produce.
#pragma once

#include "src/hci/objects_stats.h"

struct DROID_TEMPLATE;
struct STRUCTURE;

class ManufactureController : public ListedObjectsStatsController<STRUCTURE, DROID_TEMPLATE>,
                              public std::enable_shared_from_this<ManufactureController>
{
public:
	BASE_STATS *getObjectStatsAt(size_t index) const override;
	void updateData() override;
	bool showInterface() override;
	BASE_OBJECT *getHighlightedObject() const override;
	void setHighlightedObject(BASE_OBJECT *object, bool jumpToHighlighted) override;
	std::shared_ptr<StatsForm> makeStatsForm() override;
	INTERFACE_OBJECT_MODE objectMode() const override { return IOBJ_MANUFACTURE; }

	void updateFactoriesList();
	void updateTemplateList();
	// Queues a run change of the template for the highlighted factory after the widget pass.
	void adjustFactoryProduction(DROID_TEMPLATE *templ, bool add);
	// Lets the highlighted factory's output go to its delivery point again and starts moving that point.
	void startDeliveryPointPosition();

	static STRUCTURE *highlightedFactory;
};

// Factories first, then cyborg and VTOL factories, each by number.
bool compareFactories(const STRUCTURE *x, const STRUCTURE *y);
uint8_t getProductionLoops(const STRUCTURE *factory);
