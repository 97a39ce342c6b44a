// Design validation as far as stored designs and scripts need it.
#include "templatevalidation.h"

#include "lib/framework/debug.h"
#include "src/stats/templatename.h"
#include "src/objects/baseobject.h"
#include "src/objects/unitstats.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/stats/templaterules.h"

// Decides whether a unit design is valid for a player and completes it in place, so the caller's
// template changes while the checks run. Control goes from the index ranges to the weapon a brain
// brings, then through the body, propulsion and turret rules to the player's default parts, and
// ends in designableTemplate. The order matters, because the later steps look up component tables
// with indices that the first loop has bounded. allowDesign is held here for other code;
// intValidTemplate does not read it.
bool allowDesign = true;

namespace
{
constexpr uint8_t WEAPON_FLAG_ALLOWED_ON_TRANSPORTER = 2;

// A default part counts as empty, so a template that already holds the player's default sensor,
// ECM and repair parts still passes the weapon-mix rule. A default of -1 matches no part, as part
// is unsigned.
bool isDefaultOrEmpty(uint8_t part, int defaultPart)
{
	return part == 0 || int(part) == defaultPart;
}
} // namespace

bool intValidTemplate(DROID_TEMPLATE *psTempl, const char *newName, bool complain, int player)
{
	ASSERT_OR_RETURN(false, player >= 0 && player < MAX_PLAYERS, "Invalid player: %u", unsigned(player));
	const char *tables[COMP_WEAPON] = {"numBodyStats",   "numBrainStats",  "numPropulsionStats", "numRepairStats",
	                                   "numECMStats",    "numSensorStats", "numConstructStats"};
	// Has to stay in step with tables, which supplies the name for the same position in the
	// message.
	const COMPONENT_TYPE order[COMP_WEAPON] = {COMP_BODY,      COMP_BRAIN,  COMP_PROPULSION, COMP_REPAIRUNIT,
	                                           COMP_ECM,       COMP_SENSOR, COMP_CONSTRUCT};
	for (int i = 0; i < COMP_WEAPON; ++i)
	{
		const COMPONENT_TYPE kind = order[i];
		ASSERT_OR_RETURN(false, psTempl->asParts[kind] < componentCount(kind), "Invalid range referenced for %s, %d > %zu",
		                 tables[i], int(psTempl->asParts[kind]), componentCount(kind));
	}
	uint8_t *parts = psTempl->asParts;
	if (parts[COMP_BRAIN] != 0)
	{
		const BRAIN_STATS *brain = psTempl->getBrainStats();
		// A brain brings its own turret, which replaces the weapons the template listed. A brain
		// without one leaves index 0, and the slot loop then rejects the design.
		psTempl->numWeaps = 1;
		psTempl->asWeaps[0] = brain && brain->turretWeapon ? uint32_t(brain->turretWeapon->index) : 0;
	}
	const code_part part = complain ? LOG_ERROR : LOG_NEVER;
	auto fail = [part](const char *text)
	{
		debug(part, "%s", text);
		return false;
	};
	if (parts[COMP_BODY] == 0)
		return fail("No body given for template");
	if (parts[COMP_PROPULSION] == 0)
		return fail("No propulsion given for template");
	const bool transporter = templateIsTransporter(psTempl);
	if (psTempl->numWeaps == 0 && parts[COMP_SENSOR] == 0 && parts[COMP_ECM] == 0 && parts[COMP_BRAIN] == 0 &&
	    parts[COMP_REPAIRUNIT] == 0 && parts[COMP_CONSTRUCT] == 0 && !transporter)
		return fail("No turret for template");
	const BODY_STATS *body = psTempl->getBodyStats();
	const PROPULSION_STATS *propulsion = psTempl->getPropulsionStats();
	const bool lift = propulsion && propulsion->propulsionType == PROPULSION_TYPE_LIFT;
	const bool lightBody = body && body->size == SIZE_LIGHT;
	for (int slot = 0; slot < psTempl->numWeaps; ++slot)
	{
		const uint32_t index = psTempl->asWeaps[slot];
		ASSERT_OR_RETURN(false, index < asWeaponStats.size(), "Invalid range referenced for numWeaponStats, %d > %zu",
		                 int(index), asWeaponStats.size());
		const WEAPON_STATS &weapon = asWeaponStats[index];
		// Light bodies refuse heavy weapons and the other bodies refuse light ones. Index 0 stands
		// for an empty slot, which a template that claims a weapon may not have.
		if (index == 0 || (lightBody && weapon.weaponSize == WEAPON_SIZE_HEAVY) ||
		    (!lightBody && weapon.weaponSize == WEAPON_SIZE_LIGHT))
			return fail("No weapon given for weapon droid, or wrong weapon size");
		if (transporter && (weapon.flags & WEAPON_FLAG_ALLOWED_ON_TRANSPORTER) == 0)
			return fail("Transporter with invalid turret, not possible");
		if (lift && weapon.numAttackRuns == 0)
			return fail("VTOL with non-VTOL turret, not possible");
		if (!lift && weapon.numAttackRuns > 0)
			return fail("Non-VTOL with VTOL turret, not possible");
	}
	if (body && psTempl->numWeaps > body->weaponSlots)
		return fail("Too many weapon turrets");
	if (psTempl->numWeaps > 0 &&
	    (!isDefaultOrEmpty(parts[COMP_SENSOR], aDefaultSensor[player]) ||
	     !isDefaultOrEmpty(parts[COMP_ECM], aDefaultECM[player]) ||
	     !isDefaultOrEmpty(parts[COMP_REPAIRUNIT], aDefaultRepair[player]) || parts[COMP_CONSTRUCT] != 0))
		return fail("Cannot mix system and weapon turrets in a template!");
	if (psTempl->numWeaps == 0 && lift && !transporter)
		return fail("VTOL with system turret, not possible");

	// Defaults go in after the mix rule and before templateDroidType, which therefore sees the
	// completed parts. A negative default leaves the slot at 0.
	if (parts[COMP_SENSOR] == 0 && aDefaultSensor[player] >= 0)
		parts[COMP_SENSOR] = static_cast<uint8_t>(aDefaultSensor[player]);
	if (parts[COMP_ECM] == 0 && aDefaultECM[player] >= 0)
		parts[COMP_ECM] = static_cast<uint8_t>(aDefaultECM[player]);
	if (parts[COMP_REPAIRUNIT] == 0 && aDefaultRepair[player] >= 0)
		parts[COMP_REPAIRUNIT] = static_cast<uint8_t>(aDefaultRepair[player]);
	psTempl->ref = STAT_TEMPLATE;
	psTempl->droidType = templateDroidType(psTempl);
	if (newName != nullptr)
		psTempl->name = newName;
	// A refusal here comes after the parts, kind and name were written, so the template stays
	// changed although the answer is false; enabled keeps its earlier value.
	if (!designableTemplate(psTempl, static_cast<unsigned>(player)))
		return false;
	psTempl->enabled = true;
	return true;
}
