// What the panels ask of buildings: pending production and research, and holds.
#pragma once

struct DROID_TEMPLATE;
struct STRUCTURE;

bool StructureIsManufacturingPending(const STRUCTURE *structure);
bool structureIsResearchingPending(const STRUCTURE *structure);
bool StructureIsOnHoldPending(const STRUCTURE *structure);
// The pending subject of a factory when there is one, else its current subject; null for no factory.
DROID_TEMPLATE *FactoryGetTemplate(const STRUCTURE *structure);
