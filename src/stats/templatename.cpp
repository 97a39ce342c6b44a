// Default design names: the turret's name, "Hydra " for several weapons, then body and propulsion.
#include "stats/templatename.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "src/objects/unitstats.h"
#include "stats/stats.h"
#include "stats/template.h"

namespace
{
// Builds display names from translated component names. GetDefaultTemplateName handles cyborgs and
// transporters separately, then joins turret, body and propulsion from left to right, with
// templateTurretStats choosing the part that represents the turret. Table indices go through
// checkedNamePart before use. Text is limited to one byte less than this constant, 255, at each
// step.
constexpr size_t defaultNameBytes = 256;

// gettext returns the catalogue's header for an empty string, so an empty name must not reach it.
std::string translatedPartName(const std::string &name)
{
	return name.empty() ? std::string() : std::string(gettext(name.c_str()));
}

// Yields null for an index outside the table for that kind; the table argument only labels the
// message.
COMPONENT_STATS *checkedNamePart(COMPONENT_TYPE kind, size_t index, const char *table)
{
	ASSERT_OR_RETURN(nullptr, index < componentCount(kind), "Invalid range referenced for %s, %d > %zu", table,
	                 int(index), componentCount(kind));
	return componentStats(kind, index);
}

// Appends a body or propulsion name; the name is kept to what the interface's name buffer holds.
void appendNamePart(std::string &name, const std::string &part)
{
	if (name.size() + part.size() >= defaultNameBytes + 1)
	{
		debug(LOG_ERROR, "Name string too long %s+%s > %u", name.c_str(), part.c_str(), unsigned(defaultNameBytes));
		debug(LOG_ERROR, "Please report what language you are using in the bug report!");
	}
	name += part;
	// A 250-byte name followed by a 10-byte part makes 260 bytes and is cut to 255.
	if (name.size() > defaultNameBytes - 1)
	{
		name.resize(defaultNameBytes - 1);
	}
}

std::string boundedName(std::string name)
{
	if (name.size() > defaultNameBytes - 1)
	{
		name.resize(defaultNameBytes - 1);
	}
	return name;
}
} // namespace

COMPONENT_STATS *templateTurretStats(const DROID_TEMPLATE *psTemplate)
{
	const uint8_t *parts = psTemplate->asParts;
	// The kind comes from templateDroidType, not from the droidType field that
	// GetDefaultTemplateName switches on.
	const DROID_TYPE type = templateDroidType(psTemplate);
	switch (type)
	{
	case DROID_SENSOR:
		return checkedNamePart(COMP_SENSOR, parts[COMP_SENSOR], "numSensorStats");
	case DROID_ECM:
		return checkedNamePart(COMP_ECM, parts[COMP_ECM], "numECMStats");
	case DROID_CONSTRUCT:
	case DROID_CYB_CONSTRUCT:
		return checkedNamePart(COMP_CONSTRUCT, parts[COMP_CONSTRUCT], "numConstructStats");
	case DROID_COMMAND:
		return checkedNamePart(COMP_BRAIN, parts[COMP_BRAIN], "numBrainStats");
	case DROID_REPAIR:
	case DROID_CYB_REPAIR:
		return checkedNamePart(COMP_REPAIRUNIT, parts[COMP_REPAIRUNIT], "numRepairStats");
	case DROID_TRANSPORTER:
		debug(LOG_ERROR, "unrecognised droid type");
		return nullptr;
	default:
		// The remaining kinds up to DROID_CYB_SUPER are represented by their first weapon; higher
		// values, including the super transporter, have no turret.
		if (int(type) > int(DROID_CYB_SUPER))
		{
			debug(LOG_ERROR, "unrecognised droid type");
			return nullptr;
		}
		return checkedNamePart(COMP_WEAPON, psTemplate->asWeaps[0], "numWeaponStats");
	}
}

std::string GetDefaultTemplateName(const DROID_TEMPLATE *psTemplate)
{
	switch (psTemplate->droidType)
	{
	case DROID_CYBORG:
	case DROID_CYB_CONSTRUCT:
	case DROID_CYB_REPAIR:
	case DROID_CYB_SUPER:
		return boundedName(translatedPartName(psTemplate->name));
	case DROID_TRANSPORTER:
		return boundedName(_("Transport"));
	case DROID_SUPERTRANSPORTER:
		return boundedName(_("Super Transport"));
	default:
		break;
	}
	std::string name;
	const uint8_t *parts = psTemplate->asParts;
	// Index 0 means the slot is empty, so a design with none of these parts starts directly with
	// its body name.
	if (psTemplate->asWeaps[0] != 0 || parts[COMP_CONSTRUCT] != 0 || parts[COMP_SENSOR] != 0 || parts[COMP_ECM] != 0 ||
	    parts[COMP_REPAIRUNIT] != 0 || parts[COMP_BRAIN] != 0)
	{
		const COMPONENT_STATS *turret = templateTurretStats(psTemplate);
		name = boundedName((turret != nullptr ? translatedPartName(turret->name) : std::string()) + " ");
	}
	// Untranslated, a turret A with two weapons, body B and propulsion C becomes "A Hydra B C";
	// each piece before the last brings its own trailing space.
	if (psTemplate->numWeaps >= 2)
	{
		name = boundedName(name + _("Hydra "));
	}
	const COMPONENT_STATS *body = checkedNamePart(COMP_BODY, parts[COMP_BODY], "numBodyStats");
	// An invalid body index discards the turret text built so far and gives an empty name, as an
	// invalid propulsion index does below.
	if (body == nullptr)
	{
		return std::string();
	}
	if (parts[COMP_BODY] != 0)
	{
		appendNamePart(name, translatedPartName(body->name) + " ");
	}
	const COMPONENT_STATS *propulsion = checkedNamePart(COMP_PROPULSION, parts[COMP_PROPULSION], "numPropulsionStats");
	if (propulsion == nullptr)
	{
		return std::string();
	}
	if (parts[COMP_PROPULSION] != 0)
	{
		appendNamePart(name, translatedPartName(propulsion->name));
	}
	return name;
}
