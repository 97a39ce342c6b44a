// Factory production.
#include "src/structure/factory.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"

namespace
{
bool isCyborgKind(DROID_TYPE type)
{
	return type == DROID_CYBORG || type == DROID_CYB_CONSTRUCT || type == DROID_CYB_REPAIR || type == DROID_CYB_SUPER;
}

bool hasLiftPropulsion(const DROID_TEMPLATE *psTemplate)
{
	const PROPULSION_STATS *propulsion = psTemplate->getPropulsionStats();
	return propulsion && propulsion->propulsionType == PROPULSION_TYPE_LIFT;
}
} // namespace

bool validTemplateForFactory(const DROID_TEMPLATE *psTemplate, STRUCTURE *psFactory, bool logRefusal)
{
	ASSERT_OR_RETURN(false, psTemplate != nullptr, "Invalid template!");
	ASSERT_OR_RETURN(false, psFactory && psFactory->pStructureType, "Invalid factory!");
	const code_part part = logRefusal ? LOG_ERROR : LOG_NEVER;
	const char *factoryName = psFactory->pStructureType->name.c_str();
	const STRUCTURE_TYPE kind = psFactory->pStructureType->type;
	if (!bMultiPlayer && isTransporter(psTemplate->droidType))
	{
		debug(part, "Cannot build transporter in campaign.");
		return false;
	}
	if (isCyborgKind(psTemplate->droidType))
	{
		if (kind != REF_CYBORG_FACTORY)
		{
			debug(part, "Cannot build cyborg except in cyborg factory, not in %s.", factoryName);
			return false;
		}
	}
	else if (hasLiftPropulsion(psTemplate) && kind != REF_VTOL_FACTORY)
	{
		debug(part, "Cannot build vtol except in vtol factory, not in %s.", factoryName);
		return false;
	}
	if (kind == REF_CYBORG_FACTORY && !isCyborgKind(psTemplate->droidType))
	{
		debug(part, "Can only build cyborg in cyborg factory, not droidType %d in %s.",
		      static_cast<int>(psTemplate->droidType), factoryName);
		return false;
	}
	if (kind == REF_VTOL_FACTORY && !hasLiftPropulsion(psTemplate))
	{
		debug(part, "Can only build vtol in vtol factory, not in %s.", factoryName);
		return false;
	}
	return true;
}

ProductionItem factoryProductionEntry(const STRUCTURE *, const DROID_TEMPLATE *)
{
	VX_NOT_BUILT_YET("factoryProductionEntry");
	return {};
}

// Only the current product is dropped until production runs, refunds and power requests are built.
void cancelProduction(STRUCTURE *psBuilding, OrderApplyMode mode, bool)
{
	VX_NOT_BUILT_YET("cancelProduction");
	if (mode == ModeImmediate && psBuilding && psBuilding->pFunctionality)
	{
		psBuilding->pFunctionality->factory.psSubject = nullptr;
	}
}

void factoryStartNextInRun(STRUCTURE *, DROID_TEMPLATE *, OrderApplyMode)
{
	VX_NOT_BUILT_YET("factoryStartNextInRun");
}
