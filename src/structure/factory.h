// Factory production: which templates a factory may take, its production run, and cancelling and moving on.
#pragma once

#include "src/droid/orderapplymode.h"

#include <cstdint>

struct DROID_TEMPLATE;
struct STRUCTURE;

// One entry of a production run.
struct ProductionItem
{
	int32_t quantity = 0;
	int32_t built = 0;
	DROID_TEMPLATE *psTemplate = nullptr;
};

// Whether this factory kind may build the template; a refusal is logged as an error with logRefusal set.
bool validTemplateForFactory(const DROID_TEMPLATE *psTemplate, STRUCTURE *psFactory, bool logRefusal);
// The run entry of the template (all zero when it has none).
ProductionItem factoryProductionEntry(const STRUCTURE *psFactory, const DROID_TEMPLATE *psTemplate);
// Cancels the current product and refunds its power; clearRun also empties the factory's run.
void cancelProduction(STRUCTURE *psBuilding, OrderApplyMode mode, bool clearRun);
// Starts the next template of the run, or cancels production when the run is done.
void factoryStartNextInRun(STRUCTURE *psBuilding, DROID_TEMPLATE *psFinished, OrderApplyMode mode);
