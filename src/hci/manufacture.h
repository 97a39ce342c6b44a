// The manufacture panel: the player's factories and the designs the highlighted one may produce.
#pragma once

#include "src/hci/objects_stats.h"

#include "src/structure/structuredef.h"

struct DROID_TEMPLATE;
class MultipleChoiceButton;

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
	// The production record of a factory; null, with a log line, for anything else.
	static FUNCTIONALITY::FACTORY *getFactoryOrNullptr(STRUCTURE *factory);
	// Lets the highlighted factory's output go to its delivery point again and starts moving that point.
	void startDeliveryPointPosition();

	// The listed factories, in display order.
	std::vector<STRUCTURE *> &factories = objects;
	static STRUCTURE *highlightedFactory;
};

// The factories with, above each, what it is producing.
class ManufactureObjectsForm : public ObjectsForm
{
public:
	explicit ManufactureObjectsForm(std::shared_ptr<ManufactureController> controller);
	static std::shared_ptr<ManufactureObjectsForm> make(std::shared_ptr<ManufactureController> controller);
	std::shared_ptr<StatsButton> makeStatsButton(size_t index) override;
	std::shared_ptr<ObjectButton> makeObjectButton(size_t index) override;
	ManufactureController &getController() override;

private:
	std::shared_ptr<ManufactureController> controller;
};

// The designs the highlighted factory may produce, with its delivery point, the obsolete toggle and the loops.
class ManufactureStatsForm : public ObjectStatsForm
{
public:
	explicit ManufactureStatsForm(std::shared_ptr<ManufactureController> controller);
	static std::shared_ptr<ManufactureStatsForm> make(std::shared_ptr<ManufactureController> controller);
	void initialize() override;
	std::shared_ptr<StatsFormButton> makeOptionButton(size_t index) override;
	ManufactureController &getController() override;

	std::shared_ptr<MultipleChoiceButton> obsoleteButton;

private:
	class DeliveryPointButton;
	class LoopProductionButton;
	class LoopProductionLabel;
	void addObsoleteButton();
	void addDeliveryPointButton();
	void addLoopProductionButton();
	std::shared_ptr<ManufactureController> controller;
};

// Factories first, then cyborg and VTOL factories, each by number.
bool compareFactories(const STRUCTURE *x, const STRUCTURE *y);
uint8_t getProductionLoops(const STRUCTURE *factory);
