// What the panels ask of buildings: pending production and research, and holds.
#include "src/hci/statsqueries.h"

#include "lib/framework/debug.h"
#include "src/structure/structuredef.h"

namespace
{
bool isFactoryKind(const STRUCTURE *structure)
{
	return structure && structure->pFunctionality && structure->pStructureType && structure->isFactory();
}

bool isResearchKind(const STRUCTURE *structure)
{
	return structure && structure->pFunctionality && structure->pStructureType &&
	       structure->pStructureType->type == REF_RESEARCH;
}
} // namespace

bool StructureIsManufacturingPending(const STRUCTURE *structure)
{
	if (!isFactoryKind(structure))
	{
		return false;
	}
	const auto &factory = structure->pFunctionality->factory;
	if (factory.pendingState == 1 || factory.pendingState == 2)
	{
		return true;
	}
	return factory.pendingState == 0 && factory.psSubject != nullptr;
}

bool structureIsResearchingPending(const STRUCTURE *structure)
{
	if (!isResearchKind(structure))
	{
		return false;
	}
	const auto &research = structure->pFunctionality->researchFacility;
	if (research.pendingState == 1 || research.pendingState == 2)
	{
		return true;
	}
	return research.pendingState == 0 && research.psSubject != nullptr;
}

bool StructureIsOnHoldPending(const STRUCTURE *structure)
{
	if (isFactoryKind(structure))
	{
		const auto &factory = structure->pFunctionality->factory;
		return factory.pendingState == 2 || (factory.pendingState == 0 && factory.timeStartHold != 0);
	}
	if (isResearchKind(structure))
	{
		const auto &research = structure->pFunctionality->researchFacility;
		return research.pendingState == 2 || (research.pendingState == 0 && research.timeStartHold != 0);
	}
	debug(LOG_ERROR, "Huh?");
	return false;
}

DROID_TEMPLATE *FactoryGetTemplate(const STRUCTURE *structure)
{
	if (!isFactoryKind(structure))
	{
		return nullptr;
	}
	const auto &factory = structure->pFunctionality->factory;
	return factory.pendingSubject ? factory.pendingSubject : factory.psSubject;
}
