// Factory production: which templates a factory may take, production runs, the per-tick production step,
// placing finished units, unit limits and the commanders a factory feeds.
#pragma once

#include "src/droid/orderapplymode.h"

#include <cstdint>
#include <vector>

struct DROID;
struct DROID_TEMPLATE;
struct STRUCTURE;

// One entry of a production run.
struct ProductionItem
{
	int32_t quantity = 0;
	int32_t built = 0;
	DROID_TEMPLATE *psTemplate = nullptr;
};
using ProductionList = std::vector<ProductionItem>;

// Whether this factory kind may build the template; a refusal is logged as an error with logRefusal set.
bool validTemplateForFactory(const DROID_TEMPLATE *psTemplate, STRUCTURE *psFactory, bool logRefusal);
// Starts (or with null stops) building a template; queued mode only announces it.
bool structSetManufacture(STRUCTURE *psStruct, DROID_TEMPLATE *psTempl, OrderApplyMode mode);
void holdProduction(STRUCTURE *psBuilding, OrderApplyMode mode);
void releaseProduction(STRUCTURE *psBuilding, OrderApplyMode mode);
// Cancels the current product and refunds its power; clearRun also empties the factory's run.
void cancelProduction(STRUCTURE *psBuilding, OrderApplyMode mode, bool clearRun);
void refundFactoryBuildPower(STRUCTURE *psBuilding);
// One unit more or fewer of a template in the production player's run.
void factoryProdAdjust(STRUCTURE *psStructure, DROID_TEMPLATE *psTemplate, bool add);
// Counts a finished unit of the template and answers what to build next.
DROID_TEMPLATE *factoryProdUpdate(STRUCTURE *psStructure, DROID_TEMPLATE *psTemplate);
// Starts the next template of the run, or cancels production when the run is done.
void factoryStartNextInRun(STRUCTURE *psBuilding, DROID_TEMPLATE *psFinished, OrderApplyMode mode);
void factoryLoopAdjust(STRUCTURE *psStruct, bool add);
// The run entry of the template (all zero when it has none).
ProductionItem factoryProductionEntry(const STRUCTURE *psFactory, const DROID_TEMPLATE *psTemplate);
// The factory's run (grown to its number when asked), or null when it has none: another player's factory, or a
// number past the table.
ProductionList *factoryProductionRun(const STRUCTURE *psFactory, bool grow);
// Empties every run and makes the player the one whose runs are kept.
void clearProductionRuns(int player);
// One tick of a built factory's production.
void factoryProductionStep(STRUCTURE *psStructure, bool offWorld);
bool placeDroid(STRUCTURE *psStructure, const DROID_TEMPLATE *psTempl, uint32_t *droidX, uint32_t *droidY);
bool structPlaceDroid(STRUCTURE *psStructure, DROID_TEMPLATE *psTempl, DROID **ppsDroid);
bool checkHaltOnMaxUnitsReached(STRUCTURE *psStructure, bool offWorld);
bool droidLimitReached(unsigned player);
void clearCommandDroidFactory(DROID *psDroid);
uint8_t countAssignableFactories(unsigned player, uint32_t factoryType);
bool checkFactoryExists(unsigned player, uint32_t factoryType, unsigned number);
void setFactorySecondaryState(DROID *psDroid, STRUCTURE *psStructure);
// Forgets when a unit-limit message was last shown (between games).
void resetUnitLimitMessageTime();
// Tells the scripts that the factory put out the unit.
void cbNewDroid(STRUCTURE *psFactory, DROID *psDroid);
