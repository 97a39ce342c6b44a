// What the panels ask of buildings: pending production and research, and holds.
#pragma once

#include "src/structure/structuredef.h"

// Each logs a null argument and answers false or null.
bool StructureIsManufacturingPending(const STRUCTURE *structure);
bool structureIsResearchingPending(const STRUCTURE *structure);
bool StructureIsOnHoldPending(const STRUCTURE *structure);
FUNCTIONALITY::FACTORY *StructureGetFactory(const STRUCTURE *structure);
FUNCTIONALITY::RESEARCH_FACILITY *StructureGetResearch(const STRUCTURE *structure);
// The pending subject of a factory when there is one, else its current subject.
DROID_TEMPLATE *FactoryGetTemplate(const FUNCTIONALITY::FACTORY *factory);
