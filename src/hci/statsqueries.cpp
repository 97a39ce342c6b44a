// What the panels ask of buildings: pending production and research, and holds.
#include "src/hci/statsqueries.h"

#include "lib/framework/debug.h"

namespace
{
bool hasKind(const STRUCTURE *structure, bool factory)
{
	return structure->pStructureType != nullptr &&
	       (factory ? structure->isFactory() : structure->pStructureType->type == REF_RESEARCH);
}
} // namespace

bool StructureIsManufacturingPending(const STRUCTURE *structure)
{
	ASSERT_OR_RETURN(false, structure != nullptr, "%s should not be nullptr", "structure");
	if (!hasKind(structure, true))
	{
		return false;
	}
	ASSERT_OR_RETURN(false, structure->pFunctionality != nullptr, "%s should not be nullptr",
	                 "Structure->pFunctionality");
	const auto &factory = structure->pFunctionality->factory;
	if (factory.pendingState == 1 || factory.pendingState == 2)
	{
		return true;
	}
	return factory.pendingState == 0 && factory.psSubject != nullptr;
}

bool structureIsResearchingPending(const STRUCTURE *structure)
{
	ASSERT_OR_RETURN(false, structure != nullptr, "%s should not be nullptr", "structure");
	if (!hasKind(structure, false))
	{
		return false;
	}
	ASSERT_OR_RETURN(false, structure->pFunctionality != nullptr, "%s should not be nullptr",
	                 "Structure->pFunctionality");
	const auto &research = structure->pFunctionality->researchFacility;
	if (research.pendingState == 1 || research.pendingState == 2)
	{
		return true;
	}
	return research.pendingState == 0 && research.psSubject != nullptr;
}

bool StructureIsOnHoldPending(const STRUCTURE *structure)
{
	ASSERT_OR_RETURN(false, structure != nullptr, "%s should not be nullptr", "structure");
	const bool factoryKind = hasKind(structure, true), researchKind = hasKind(structure, false);
	if (!factoryKind && !researchKind)
	{
		debug(LOG_ERROR, "Huh?");
		return false;
	}
	ASSERT_OR_RETURN(false, structure->pFunctionality != nullptr, "%s should not be nullptr",
	                 "Structure->pFunctionality");
	if (factoryKind)
	{
		const auto &factory = structure->pFunctionality->factory;
		return factory.pendingState == 2 || (factory.pendingState == 0 && factory.timeStartHold != 0);
	}
	const auto &research = structure->pFunctionality->researchFacility;
	return research.pendingState == 2 || (research.pendingState == 0 && research.timeStartHold != 0);
}

FUNCTIONALITY::FACTORY *StructureGetFactory(const STRUCTURE *structure)
{
	ASSERT_OR_RETURN(nullptr, structure != nullptr, "%s should not be nullptr", "Structure");
	ASSERT_OR_RETURN(nullptr, structure->pFunctionality != nullptr, "%s should not be nullptr",
	                 "Structure->pFunctionality");
	return &structure->pFunctionality->factory;
}

FUNCTIONALITY::RESEARCH_FACILITY *StructureGetResearch(const STRUCTURE *structure)
{
	ASSERT_OR_RETURN(nullptr, structure != nullptr, "%s should not be nullptr", "Structure");
	ASSERT_OR_RETURN(nullptr, structure->pFunctionality != nullptr, "%s should not be nullptr",
	                 "Structure->pFunctionality");
	return &structure->pFunctionality->researchFacility;
}

DROID_TEMPLATE *FactoryGetTemplate(const FUNCTIONALITY::FACTORY *factory)
{
	ASSERT_OR_RETURN(nullptr, factory != nullptr, "%s should not be nullptr", "Factory");
	return factory->pendingSubject ? factory->pendingSubject : factory->psSubject;
}
