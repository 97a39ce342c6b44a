/*
 * Turns a stats record into its component slot and into the models that draw it. The slot comes
 * from the record's own class, while the model lookup trusts the caller's slot number and casts to
 * the class that goes with it, so a mismatch leaves both outputs null.
 */
#include "src/hci/componentmodels.h"

#include "lib/framework/debug.h"

COMP_TYPE componentTypeOfStat(const BASE_STATS *stats)
{
	const COMPONENT_STATS *component = dynamic_cast<const COMPONENT_STATS *>(stats);
	// COMP_NUMCOMPONENTS doubles as the "no component" answer, so callers must test for it before
	// using the result as an index.
	if (!component || component->compType >= COMP_NUMCOMPONENTS)
		return COMP_NUMCOMPONENTS;
	return component->compType;
}

namespace
{
// The model and mount of a component class with a mount; nothing when the record is of another class.
template <typename Stats>
void withMount(const COMPONENT_STATS *component, iIMDBaseShape **model, iIMDBaseShape **mount)
{
	if (const Stats *stats = dynamic_cast<const Stats *>(component))
	{
		*model = stats->pIMD;
		*mount = stats->mountModel;
	}
}
} // namespace

bool StatGetComponentIMD(const BASE_STATS *stats, int compType, iIMDBaseShape **model, iIMDBaseShape **mount)
{
	*model = nullptr;
	*mount = nullptr;
	if (compType > COMP_NUMCOMPONENTS)
		return false;
	if (compType == COMP_NUMCOMPONENTS)
	{
		debug(LOG_ERROR, "Unknown component");
		return false;
	}
	const COMPONENT_STATS *component = dynamic_cast<const COMPONENT_STATS *>(stats);
	// A record that is no component still counts as success, with both models null.
	if (!component)
		return true;
	switch (compType)
	{
	case COMP_BODY:
	case COMP_PROPULSION:
		*model = component->pIMD;
		break;
	case COMP_BRAIN:
		// A brain without a turret weapon succeeds too and leaves both models null.
		if (const BRAIN_STATS *brain = dynamic_cast<const BRAIN_STATS *>(component); brain && brain->turretWeapon)
			withMount<WEAPON_STATS>(brain->turretWeapon, model, mount);
		break;
	case COMP_WEAPON:
		withMount<WEAPON_STATS>(component, model, mount);
		break;
	case COMP_SENSOR:
		withMount<SENSOR_STATS>(component, model, mount);
		break;
	case COMP_ECM:
		withMount<ECM_STATS>(component, model, mount);
		break;
	case COMP_REPAIRUNIT:
		withMount<REPAIR_STATS>(component, model, mount);
		break;
	case COMP_CONSTRUCT:
		withMount<CONSTRUCT_STATS>(component, model, mount);
		break;
	default:
		break;
	}
	return true;
}
