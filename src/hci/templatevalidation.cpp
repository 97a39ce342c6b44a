// Design validation as far as stored designs and scripts need it.
#include "templatevalidation.h"

#include "lib/framework/debug.h"
#include "src/hci/templatename.h"
#include "src/objects/baseobject.h"
#include "src/objects/unitstats.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/stats/templaterules.h"

bool allowDesign = true;

bool intValidTemplate(DROID_TEMPLATE *psTempl, const char *newName, bool complain, int player)
{
	const code_part part = complain ? LOG_ERROR : LOG_NEVER;
	for (int kind = 0; kind < COMP_WEAPON; ++kind)
	{
		if (psTempl->asParts[kind] >= componentCount(static_cast<COMPONENT_TYPE>(kind)))
		{
			debug(part, "Component index out of range in design \"%s\"", psTempl->name.c_str());
			return false;
		}
	}
	for (int slot = 0; slot < psTempl->numWeaps; ++slot)
	{
		if (psTempl->asWeaps[slot] >= componentCount(COMP_WEAPON))
		{
			debug(part, "Weapon index out of range in design \"%s\"", psTempl->name.c_str());
			return false;
		}
	}
	if (psTempl->asParts[COMP_BODY] == 0 || psTempl->asParts[COMP_PROPULSION] == 0)
	{
		debug(part, "No body or propulsion in design \"%s\"", psTempl->name.c_str());
		return false;
	}
	const BODY_STATS *body = psTempl->getBodyStats();
	if (body && psTempl->numWeaps > static_cast<int>(body->weaponSlots))
	{
		debug(part, "Too many weapon turrets");
		return false;
	}
	if (player >= 0 && player < MAX_PLAYERS)
	{
		if (psTempl->asParts[COMP_SENSOR] == 0 && aDefaultSensor[player] >= 0)
		{
			psTempl->asParts[COMP_SENSOR] = static_cast<uint8_t>(aDefaultSensor[player]);
		}
		if (psTempl->asParts[COMP_ECM] == 0 && aDefaultECM[player] >= 0)
		{
			psTempl->asParts[COMP_ECM] = static_cast<uint8_t>(aDefaultECM[player]);
		}
		if (psTempl->asParts[COMP_REPAIRUNIT] == 0 && aDefaultRepair[player] >= 0)
		{
			psTempl->asParts[COMP_REPAIRUNIT] = static_cast<uint8_t>(aDefaultRepair[player]);
		}
	}
	psTempl->ref = STAT_TEMPLATE;
	psTempl->droidType = templateDroidType(psTempl);
	psTempl->name = newName ? newName : GetDefaultTemplateName(psTempl);
	if (!designableTemplate(psTempl, static_cast<unsigned>(player)))
	{
		return false;
	}
	psTempl->enabled = true;
	return true;
}
