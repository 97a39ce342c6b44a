// Sums over a design's components; templates and units share the rules so displayed values match built units.
#include "objects/unitstats.h"

#include <algorithm>

#include "droid/combat.h"
#include "lib/framework/debug.h"
#include "map/objectgrid.h"
#include "objects/droid.h"
#include "objects/group.h"
#include "objects/objexternal.h"
#include "stats/propulsiontypes.h"
#include "stats/stats.h"
#include "stats/template.h"

namespace
{
// The seven non-weapon parts of a design, by component kind.
struct Parts
{
	// Borrowed from the design or unit, not copied, so Parts must not outlive it. The component
	// kind is the position in the array, and the value there is the index into that kind's stats.
	const uint8_t *asParts;
	COMPONENT_STATS *get(COMPONENT_TYPE type) const { return componentStats(type, asParts[type]); }
};

// Adds up one figure, picked by `value`, over the parts. The propulsion's figure is a percentage
// of the body's, so with either of the two missing neither adds anything.
template <typename Value>
uint32_t sumParts(Parts parts, Value value)
{
	uint32_t sum = 0;
	for (COMPONENT_TYPE type : {COMP_BRAIN, COMP_SENSOR, COMP_ECM, COMP_REPAIRUNIT, COMP_CONSTRUCT})
	{
		if (const COMPONENT_STATS *stats = parts.get(type))
		{
			sum += value(stats);
		}
	}
	const COMPONENT_STATS *propulsion = parts.get(COMP_PROPULSION);
	const COMPONENT_STATS *body = parts.get(COMP_BODY);
	if (propulsion != nullptr && body != nullptr)
	{
		// A body of 200 with a propulsion of 50 adds 150 * 200 / 100 = 300.
		sum += (100 + value(propulsion)) * value(body) / 100;
	}
	return sum;
}

// numWeaps bounds the walk through asWeaps, so it must not exceed the slots the design has.
template <typename Value>
uint32_t templateSum(const DROID_TEMPLATE *psTemplate, Value value)
{
	uint32_t sum = sumParts(Parts{psTemplate->asParts}, value);
	for (int i = 0; i < psTemplate->numWeaps; ++i)
	{
		if (const COMPONENT_STATS *weapon = componentStats(COMP_WEAPON, psTemplate->asWeaps[i]))
		{
			sum += value(weapon);
		}
	}
	return sum;
}

// The same sum for a built unit: it stops at MAX_WEAPONS even if numWeaps says more, and passes
// over slots whose index is 0.
template <typename Value>
uint32_t droidSum(const DROID *psDroid, Value value)
{
	uint32_t sum = sumParts(Parts{psDroid->asBits}, value);
	for (unsigned i = 0; i < psDroid->numWeaps && i < unsigned(MAX_WEAPONS); ++i)
	{
		if (psDroid->asWeaps[i].nStat != 0)
		{
			if (const COMPONENT_STATS *weapon = componentStats(COMP_WEAPON, psDroid->asWeaps[i].nStat))
			{
				sum += value(weapon);
			}
		}
	}
	return sum;
}

// Body points: hit points with the propulsion's share of the body, scaled by the summed percentages.
uint32_t bodyPoints(const uint8_t *asParts, const uint32_t *asWeaps, int numWeapons, int player)
{
	ASSERT_OR_RETURN(0, player >= 0 && player < MAX_PLAYERS, "Invalid player: %u", (unsigned)player);
	Parts parts{asParts};
	// 64 bits keep the product of points and percentage at the end from overflowing before it is
	// divided.
	int64_t hitpoints = 0;
	int64_t percent = 0;
	for (COMPONENT_TYPE type : {COMP_BRAIN, COMP_SENSOR, COMP_ECM, COMP_REPAIRUNIT, COMP_CONSTRUCT, COMP_PROPULSION})
	{
		if (const COMPONENT_STATS *stats = parts.get(type))
		{
			hitpoints += stats->getPlayerValues(player)->hitpoints;
			percent += stats->getPlayerValues(player)->hitpointPct;
		}
	}
	const auto *propulsion = static_cast<const PROPULSION_STATS *>(parts.get(COMP_PROPULSION));
	const COMPONENT_STATS *body = parts.get(COMP_BODY);
	if (body != nullptr)
	{
		// A share of 50 on a body of 200 points gives 150 * 200 / 100 = 300, on top of the
		// propulsion's own points added in the loop.
		uint32_t ofBody = propulsion != nullptr ? propulsion->upgrade[player].hitpointPctOfBody : 0;
		hitpoints += int64_t(100 + ofBody) * body->getPlayerValues(player)->hitpoints / 100;
		percent += body->getPlayerValues(player)->hitpointPct;
	}
	// Seven parts, each neutral at 100 percent, were summed: six in the loop and the body. Taking
	// off 700 leaves the net change: six at 100 and one at 110 leave 10, which turns 300 points
	// into 300 * 110 / 100 = 330 at the end.
	percent -= 700;
	for (int i = 0; i < numWeapons; ++i)
	{
		if (asWeaps[i] == 0)
		{
			continue;
		}
		// An index past the table adds nothing.
		if (!debugAssert(asWeaps[i] < asWeaponStats.size(),
		                 "Invalid weapon stat index (%u, numWeaponStats: %zu) (player: %d)", asWeaps[i],
		                 asWeaponStats.size(), (int)player))
		{
			continue;
		}
		hitpoints += asWeaponStats[asWeaps[i]].upgrade[player].hitpoints;
		// Weapons are neutral at 100 too, but their number varies, so the 100 comes off one weapon
		// at a time.
		percent += int64_t(asWeaponStats[asWeaps[i]].upgrade[player].hitpointPct) - 100;
	}
	return uint32_t(hitpoints * (percent + 100) / 100);
}
} // namespace

// The kinds listed in the switch are kept as the design states them; for the others the stated
// kind is ignored and worked out from the parts. The checks run by priority and the first match
// wins.
DROID_TYPE templateDroidType(const DROID_TEMPLATE *psTemplate)
{
	switch (psTemplate->droidType)
	{
	case DROID_PERSON:
	case DROID_CYBORG:
	case DROID_TRANSPORTER:
	case DROID_CYB_CONSTRUCT:
	case DROID_CYB_REPAIR:
	case DROID_CYB_SUPER:
	case DROID_SUPERTRANSPORTER: return psTemplate->droidType;
	default: break;
	}
	const uint8_t *parts = psTemplate->asParts;
	auto isTurret = [](const COMPONENT_STATS *stats, TURRET_LOCATION location) {
		return stats != nullptr && location == LOC_TURRET;
	};
	const auto *sensor = static_cast<const SENSOR_STATS *>(componentStats(COMP_SENSOR, parts[COMP_SENSOR]));
	const auto *ecm = static_cast<const ECM_STATS *>(componentStats(COMP_ECM, parts[COMP_ECM]));
	const auto *repair = static_cast<const REPAIR_STATS *>(componentStats(COMP_REPAIRUNIT, parts[COMP_REPAIRUNIT]));
	// Tested before the weapons, so a design with both a brain and a weapon is a commander.
	if (parts[COMP_BRAIN] != 0)
	{
		return DROID_COMMAND;
	}
	// A sensor mounted anywhere but in the turret doesn't decide the kind, and the later checks go
	// on. ECM and repair parts follow the same rule.
	if (sensor != nullptr && isTurret(sensor, sensor->location))
	{
		return DROID_SENSOR;
	}
	if (ecm != nullptr && isTurret(ecm, ecm->location))
	{
		return DROID_ECM;
	}
	if (parts[COMP_CONSTRUCT] != 0)
	{
		return DROID_CONSTRUCT;
	}
	if (repair != nullptr && isTurret(repair, repair->location))
	{
		return DROID_REPAIR;
	}
	// More than one weapon makes a weapon unit even when the first slot is empty.
	if (psTemplate->asWeaps[0] != 0 || psTemplate->numWeaps > 1)
	{
		return DROID_WEAPON;
	}
	return DROID_GENERIC;
}

bool templateIsTransporter(const DROID_TEMPLATE *psTemplate)
{
	return isTransporter(psTemplate->droidType);
}

uint32_t templateWeight(const DROID_TEMPLATE *psTemplate)
{
	return templateSum(psTemplate, [](const COMPONENT_STATS *s) { return s->weight; });
}

uint32_t templateBuildPoints(const DROID_TEMPLATE *psTemplate)
{
	return templateSum(psTemplate, [](const COMPONENT_STATS *s) { return s->buildPoints; });
}

uint32_t droidBuildPoints(const DROID *psDroid)
{
	return droidSum(psDroid, [](const COMPONENT_STATS *s) { return s->buildPoints; });
}

uint32_t calcPower(const DROID_TEMPLATE *psTemplate)
{
	ASSERT_OR_RETURN(0, psTemplate != nullptr, "%s should not be nullptr", "obj");
	return templateSum(psTemplate, [](const COMPONENT_STATS *s) { return s->buildPower; });
}

uint32_t calcPower(const DROID *psDroid)
{
	ASSERT_OR_RETURN(0, psDroid != nullptr, "%s should not be nullptr", "obj");
	return droidSum(psDroid, [](const COMPONENT_STATS *s) { return s->buildPower; });
}

uint32_t calcTemplateBody(const DROID_TEMPLATE *psTemplate, uint8_t player)
{
	if (psTemplate == nullptr)
	{
		ASSERT_OR_RETURN(0, false, "null template");
	}
	return bodyPoints(psTemplate->asParts, psTemplate->asWeaps, psTemplate->numWeaps, player);
}

// Gathers the weapon indices from the unit's slots into the plain array bodyPoints takes, so that
// units and designs go through one calculation.
uint32_t droidUpgradedBody(const DROID *psDroid)
{
	uint32_t weapons[MAX_WEAPONS];
	int numWeapons = int(std::min<uint32_t>(psDroid->numWeaps, MAX_WEAPONS));
	for (int i = 0; i < numWeapons; ++i)
	{
		weapons[i] = psDroid->asWeaps[i].nStat;
	}
	return bodyPoints(psDroid->asBits, weapons, numWeapons, psDroid->player);
}

// Engine power times the propulsion's multiplier, divided by the weight: 10000 * 100 / 5000 = 200,
// then 300 with the last bonus, since 10000 exceeds 5000. Body and propulsion are used unchecked,
// so the design must have both.
uint32_t templateBaseSpeed(const DROID_TEMPLATE *psTemplate, uint32_t weight, uint8_t player)
{
	const BODY_STATS *body = psTemplate->getBodyStats();
	const PROPULSION_STATS *propulsion = psTemplate->getPropulsionStats();
	uint32_t multiplier = propulsion->propulsionType < PROPULSION_TYPE_NUM &&
	                              size_t(propulsion->propulsionType) < asPropulsionTypes.size()
	                          ? asPropulsionTypes[propulsion->propulsionType].multiplier
	                          : 0;
	// A weight of 0 counts as 1 to keep the division defined. A propulsion type outside the table
	// has multiplier 0 and so no speed.
	uint32_t speed = uint32_t(body->upgrade[player].powerOutput) * multiplier / std::max(weight, 1u);
	if (propulsion->propulsionType == PROPULSION_TYPE_LIFT)
	{
		if (body->size == SIZE_HEAVY)
		{
			speed /= 4;
		}
		else if (body->size == SIZE_MEDIUM)
		{
			speed = 3 * speed / 4;
		}
	}
	// Compares the body's base power, not the upgraded one: a power upgrade raises the speed above
	// but doesn't by itself earn this extra half.
	if (body->base.powerOutput > int32_t(weight))
	{
		return 3 * speed / 2;
	}
	return speed;
}

uint32_t droidSpeedOnTerrain(uint32_t baseSpeed, uint32_t terrainType, uint32_t propulsionIndex, uint32_t level)
{
	const PROPULSION_STATS &propulsion = asPropulsionStats[propulsionIndex];
	uint32_t speed = baseSpeed * getSpeedFactor(terrainType, uint32_t(propulsion.propulsionType)) / 100;
	speed = std::min(speed, uint32_t(std::max(propulsion.speed, 0)));
	// The level bonus comes after the cap, so an experienced unit can pass its propulsion's top
	// speed: base 200 at factor 50 is 100, a cap of 80 makes it 80, and level 2 gives 88.
	return speed * (100 + 5 * level) / 100;
}

// psDroid->player must be set before the call, as body points and ammunition depend on that
// player's upgrades. Weight and base speed are not set here.
void droidApplyTemplate(const DROID_TEMPLATE *psTemplate, DROID *psDroid)
{
	psDroid->droidType = templateDroidType(psTemplate);
	psDroid->numWeaps = uint32_t(std::max<int>(psTemplate->numWeaps, 0));
	psDroid->body = calcTemplateBody(psTemplate, psDroid->player);
	psDroid->originalBody = psDroid->body;
	psDroid->expectedDamageDirect = 0;
	psDroid->expectedDamageIndirect = 0;
	// With gameTime 1000 and deltaGameTime 100 this is 901, one past the 900 given to the previous
	// state.
	psDroid->time = gameTime - deltaGameTime + 1;
	psDroid->prevSpacetime.time = gameTime - deltaGameTime;
	// Goes through all slots, not just the design's, so that those past numWeaps end up empty and
	// without a target.
	for (int i = 0; i < MAX_WEAPONS; ++i)
	{
		psDroid->psActionTarget[i] = nullptr;
		psDroid->asWeaps[i] = WEAPON();
		if (unsigned(i) < psDroid->numWeaps)
		{
			psDroid->asWeaps[i].nStat = psTemplate->asWeaps[i];
			psDroid->asWeaps[i].ammo = asWeaponStats[psTemplate->asWeaps[i]].upgrade[psDroid->player].numRounds;
		}
	}
	gridObjectMarkChanged(psDroid); // its weapons and first target
	std::copy(std::begin(psTemplate->asParts), std::end(psTemplate->asParts), std::begin(psDroid->asBits));
	switch (psTemplate->getPropulsionStats()->propulsionType)
	{
	case PROPULSION_TYPE_HOVER: psDroid->blockingFlags = 2; break;
	case PROPULSION_TYPE_LIFT: psDroid->blockingFlags = 1; break;
	case PROPULSION_TYPE_PROPELLOR: psDroid->blockingFlags = 10; break;
	default: psDroid->blockingFlags = 6; break;
	}
}

// Fills in the kind, weapons and parts; the design's other fields keep what they held.
void templateFromDroid(const DROID *psDroid, DROID_TEMPLATE *psTemplate)
{
	psTemplate->droidType = psDroid->droidType;
	psTemplate->numWeaps = 0;
	for (int i = 0; i < MAX_WEAPONS; ++i)
	{
		psTemplate->asWeaps[i] = 0;
		if (psDroid->asWeaps[i].nStat != 0)
		{
			psTemplate->asWeaps[i] = psDroid->asWeaps[i].nStat;
			++psTemplate->numWeaps;
		}
	}
	std::copy(std::begin(psDroid->asBits), std::end(psDroid->asBits), std::begin(psTemplate->asParts));
}

// Keeps the unit's share of health when upgrades change its full body points, then works out the
// base speed again from the weight it already has.
void droidRefreshUpgrades(DROID *psDroid)
{
	uint32_t oldBody = psDroid->originalBody;
	uint32_t newBody = droidUpgradedBody(psDroid);
	psDroid->originalBody = newBody;
	// A unit always has body points; guard the scale anyway so a zero never divides.
	uint32_t scaled = oldBody == 0 ? newBody : (newBody * 10000 / oldBody) * psDroid->body / 10000;
	// Whole-number arithmetic in steps of 1/10000: 100 of 200 points with a new full value of 300
	// gives 15000 * 100 / 10000 = 150, stored as 151. The extra point makes up for rounding down
	// and keeps a nearly dead unit above 0; the cap keeps a healthy one at the new full value.
	psDroid->body = scaled >= newBody ? newBody : scaled + 1;
	DROID_TEMPLATE sTemplate;
	templateFromDroid(psDroid, &sTemplate);
	psDroid->baseSpeed = templateBaseSpeed(&sTemplate, psDroid->weight, psDroid->player);
	if (psDroid->isTransporter() && psDroid->psGroup != nullptr)
	{
		for (DROID *psCargo : psDroid->psGroup->psList)
		{
			// The group holds the carrier as well; without this test the function would call
			// itself on it without end.
			if (psCargo != psDroid)
			{
				droidRefreshUpgrades(psCargo);
			}
		}
	}
}

// Judges by the first weapon slot. Air propulsion needs a direct weapon with attack runs, other
// propulsion one without them, and a design with a brain also needs a WSC_COMMAND weapon.
bool checkValidWeaponForProp(const DROID_TEMPLATE *psTemplate)
{
	const PROPULSION_STATS *psPropStats = componentStats(COMP_PROPULSION, psTemplate->asParts[COMP_PROPULSION]) != nullptr
	                                          ? psTemplate->getPropulsionStats()
	                                          : nullptr;
	ASSERT_OR_RETURN(false, psPropStats != nullptr, "invalid propulsion stats pointer");
	if (psTemplate->numWeaps == 0)
	{
		return false;
	}
	const WEAPON_STATS *weapon = psTemplate->getWeaponStats(0);
	bool air = size_t(psPropStats->propulsionType) < asPropulsionTypes.size() &&
	           asPropulsionTypes[psPropStats->propulsionType].travelMedium == AIR;
	if (air)
	{
		if (!proj_Direct(weapon) || weapon->numAttackRuns == 0)
		{
			return false;
		}
	}
	else if (weapon->numAttackRuns != 0)
	{
		return false;
	}
	if (psTemplate->asParts[COMP_BRAIN] == 0)
	{
		return true;
	}
	return weapon->weaponSubClass == WSC_COMMAND;
}
