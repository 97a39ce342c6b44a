// Repair facilities: one nearby damaged unit at a time, repaired and sent on.
#pragma once

#include <cstdint>

struct DROID;
struct STRUCTURE;

enum class RepairState : int32_t
{
	Invalid = -1,
	Idle = 0,
	Repairing = 1,
};

enum class RepairEvent : uint32_t
{
	None = 0,
	UnitFound = 1,
	RepairComplete = 2,
	UnitDestroyed = 3,
	UnitMovedAway = 4,
};

void aiUpdateRepairStation(STRUCTURE *psStructure);
RepairEvent aiUpdateRepair_obtainEvents(STRUCTURE *psStructure, DROID **psTarget);
RepairState aiUpdateRepair_handleEvents(STRUCTURE *psStructure, RepairEvent event, DROID *psFound);
void aiUpdateRepair_handleState(STRUCTURE *psStructure);
