// Default design names: the turret's name, "Hydra " for several weapons, then body and propulsion.
#include "stats/templatename.h"

#include "stats/stats.h"
#include "stats/template.h"

std::string GetDefaultTemplateName(const DROID_TEMPLATE *psTemplate)
{
	switch (psTemplate->droidType)
	{
	case DROID_CYBORG:
	case DROID_CYB_CONSTRUCT:
	case DROID_CYB_REPAIR:
	case DROID_CYB_SUPER:
	case DROID_PERSON:
		return psTemplate->name;
	case DROID_TRANSPORTER:
		return "Transport";
	case DROID_SUPERTRANSPORTER:
		return "Super Transport";
	default:
		break;
	}
	std::string name;
	auto partName = [](const COMPONENT_STATS *stats) { return stats != nullptr ? stats->name : std::string(); };
	const COMPONENT_STATS *turret = nullptr;
	const uint8_t *parts = psTemplate->asParts;
	if (psTemplate->numWeaps > 1)
	{
		name = "Hydra ";
	}
	else if (psTemplate->numWeaps == 1)
	{
		turret = componentStats(COMP_WEAPON, psTemplate->asWeaps[0]);
	}
	else if (parts[COMP_BRAIN] != 0)
	{
		turret = componentStats(COMP_BRAIN, parts[COMP_BRAIN]);
	}
	else if (parts[COMP_CONSTRUCT] != 0)
	{
		turret = componentStats(COMP_CONSTRUCT, parts[COMP_CONSTRUCT]);
	}
	else if (parts[COMP_REPAIRUNIT] != 0)
	{
		turret = componentStats(COMP_REPAIRUNIT, parts[COMP_REPAIRUNIT]);
	}
	else if (parts[COMP_ECM] != 0)
	{
		turret = componentStats(COMP_ECM, parts[COMP_ECM]);
	}
	else if (parts[COMP_SENSOR] != 0)
	{
		turret = componentStats(COMP_SENSOR, parts[COMP_SENSOR]);
	}
	if (turret != nullptr && !turret->name.empty())
	{
		name += turret->name + " ";
	}
	std::string body = partName(componentStats(COMP_BODY, parts[COMP_BODY]));
	if (!body.empty())
	{
		name += body + " ";
	}
	name += partName(componentStats(COMP_PROPULSION, parts[COMP_PROPULSION]));
	if (name.size() > 255)
	{
		name.resize(255);
	}
	return name;
}
