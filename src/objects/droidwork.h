// Work a unit does on a building or another unit, once per tick: building, demolishing, restoring and repairing.
#pragma once

#include <cstdint>

struct DROID;
struct STRUCTURE;

enum DroidStartBuild
{
	DroidStartBuildFailed,
	DroidStartBuildSuccess,
	DroidStartBuildPending
};

DroidStartBuild droidStartBuild(DROID *psDroid);
bool droidUpdateBuild(DROID *psDroid);
bool droidUpdateDemolishing(DROID *psDroid);
bool droidUpdateRestore(DROID *psDroid);
bool droidUpdateRepair(DROID *psDroid);
bool droidUpdateDroidRepairBase(DROID *psRepairDroid, DROID *psDroidToRepair);
bool droidUpdateDroidRepair(DROID *psRepairDroid);
void droidResetActionProgress(DROID *psDroid);
void cancelBuild(DROID *psDroid);
// A unit arrived to build a module on a standing structure: help finish it, start the module, or give up.
void setUpBuildModule(DROID *psDroid);
int nextModuleToBuild(const STRUCTURE *psStruct, int lastOrderedModule);
bool structureBeingBuilt(const STRUCTURE *psStruct);
bool structureBeingDemolished(const STRUCTURE *psStruct);
void droidWasFullyRepaired(DROID *psDroid, const STRUCTURE *psRepairFacility);
bool droidCheckBuildStillInProgress(const DROID *psDroid);
