// Target choice: how much a target is worth to a weapon, the best target near a unit, and automatic targeting.
#include "droid/ai.h"

#include "droid/action.h"
#include "droid/cmddroid.h"
#include "droid/combat.h"
#include "droid/projectile.h"
#include "droid/secondary.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "objects/group.h"
#include "map/lineoffire.h"
#include "map/objectgrid.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/feature.h"
#include "objects/objmem.h"
#include "objects/tickprofile.h"
#include "src/objects/multiplaystate.h"
#include "stats/propulsiontypes.h"
#include "stats/stats.h"
#include "stats/statsqueries.h"
#include "stats/upgrades.h"
#include "structure/electronic.h"
#include "structure/structuredef.h"
#include "structure/structurequeries.h"
#include "structure/structurestatsfile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace
{
// Gives null for a bad slot, a slot beyond the weapons carried, or an index outside the stats
// table. Index 0 is a valid entry here, so callers that treat it as unarmed test it themselves.
const WEAPON_STATS *slotWeapon(const BASE_OBJECT *psObj, int slot)
{
	if (slot < 0 || slot >= MAX_WEAPONS || unsigned(slot) >= psObj->numWeaps)
	{
		return nullptr;
	}
	const uint32_t index = psObj->asWeaps[slot].nStat;
	return index < asWeaponStats.size() ? &asWeaponStats[index] : nullptr;
}

// Air propulsion alone is not enough: a unit whose move status is MOVEINACTIVE counts as being on
// the ground, so an aircraft at rest is a target for ground weapons.
bool flies(const BASE_OBJECT *psObj)
{
	if (psObj->type != OBJ_DROID)
	{
		return false;
	}
	const DROID *psDroid = static_cast<const DROID *>(psObj);
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	return psProp && size_t(psProp->propulsionType) < asPropulsionTypes.size() &&
	       asPropulsionTypes[psProp->propulsionType].travelMedium == AIR && psDroid->sMove.Status != MOVEINACTIVE;
}

// Kept squared, to be compared with squared ranges without a root. The 64 bits matter: a
// difference of 50000 squares to 2500000000, too much for a signed 32-bit value.
int64_t distSq(const BASE_OBJECT *a, const BASE_OBJECT *b)
{
	const int64_t dx = int64_t(a->pos.x) - b->pos.x, dy = int64_t(a->pos.y) - b->pos.y;
	return dx * dx + dy * dy;
}

// Only the highest visibility level passes, so an object that is still fading in or out, at 254
// for instance, does not count.
bool fullyVisible(const BASE_OBJECT *psObj, unsigned player)
{
	return player < MAX_PLAYERS && psObj->visible[player] == UINT8_MAX;
}

// Added to a target's weight. Commanders rank above builders and repairers, and those above
// fighting units. Because it is added and not multiplied, distance and damage can outweigh it.
int droidKindBonus(DROID_TYPE type)
{
	switch (type)
	{
	case DROID_WEAPON:
	case DROID_CYBORG:
	case DROID_CYB_SUPER:
		return 52;
	case DROID_CONSTRUCT:
	case DROID_REPAIR:
	case DROID_CYB_CONSTRUCT:
	case DROID_CYB_REPAIR:
		return 65;
	case DROID_COMMAND:
		return 78;
	default:
		return 0;
	}
}

// The counterpart for structures: extractors rank highest, then defences and fortresses, then
// factories and repair facilities.
int structureKindBonus(STRUCTURE_TYPE type)
{
	switch (type)
	{
	case REF_FACTORY:
	case REF_REPAIR_FACILITY:
	case REF_CYBORG_FACTORY:
		return 13;
	case REF_DEFENSE:
	case REF_FORTRESS:
		return 52;
	case REF_RESOURCE_EXTRACTOR:
		return 65;
	default:
		return 0;
	}
}

// Shared by the unit, structure and sensor searches in this code. No search may be started while
// another is still looping over it, as the list would be overwritten.
std::vector<BASE_OBJECT *> nearbyObjects; // reused between searches
uint64_t targetSearches = 0; // numbers each search, so that a candidate met twice in one is weighed once

// The commander of a unit attacker that is led by one, else null.
const DROID *commanderOf(const BASE_OBJECT *psAttacker)
{
	if (psAttacker->type != OBJ_DROID || !hasCommander(static_cast<const DROID *>(psAttacker)))
	{
		return nullptr;
	}
	// hasCommander has just confirmed that the unit is led, which is why the group is followed
	// without a test of its own.
	const DROID *psCommander = static_cast<const DROID *>(psAttacker)->psGroup->psCommander;
	ASSERT(psCommander != nullptr, "Commander is NULL");
	return psCommander;
}

// True if any weapon slot of the shooter is aimed at the object. Targets are stored differently in
// units and structures; for other kinds the slot target stays null and cannot match.
bool targetsObject(const BASE_OBJECT *psShooter, const BASE_OBJECT *psObj)
{
	for (unsigned slot = 0; slot < psShooter->numWeaps && slot < MAX_WEAPONS; ++slot)
	{
		const BASE_OBJECT *psTarget = nullptr;
		if (psShooter->type == OBJ_DROID)
		{
			psTarget = static_cast<const DROID *>(psShooter)->psActionTarget[slot];
		}
		else if (psShooter->type == OBJ_STRUCTURE)
		{
			psTarget = static_cast<const STRUCTURE *>(psShooter)->psTarget[slot];
		}
		if (psTarget != nullptr && psTarget == psObj)
		{
			return true;
		}
	}
	return false;
}

// A led unit prefers what shoots at its commander, and what the rest of the group already attacks.
int64_t commanderBonus(const DROID *psCommander, const BASE_OBJECT *psTarget)
{
	int64_t bonus = 0;
	if (targetsObject(psTarget, psCommander))
	{
		// A target aiming at a commander of rank 3 gains 52 + 52 * 3 = 208, so the pull to defend
		// grows with the commander's rank.
		bonus += 52 + 52 * int64_t(droidRankOf(psCommander));
	}
	for (const DROID *psMember : psCommander->psGroup->psList)
	{
		if (psMember->numWeaps == 0)
		{
			continue;
		}
		// A member ordered onto the target counts once per weapon, 26 for two weapons, and is then
		// skipped so that its slots are not counted again. The list is not filtered for the
		// attacker itself.
		if (psMember->order.psObj == psTarget)
		{
			bonus += 13 * int64_t(psMember->numWeaps);
			continue;
		}
		for (unsigned slot = 0; slot < psMember->numWeaps && slot < MAX_WEAPONS; ++slot)
		{
			if (psMember->psActionTarget[slot] == psTarget)
			{
				bonus += 13;
			}
		}
	}
	return bonus;
}
// A wall is worth a shot when the weapon's effect does more than a third of its damage to the wall's strength.
bool weaponHurtsWall(const STRUCTURE *psWall, const WEAPON_STATS *psStats)
{
	const STRUCTURE_STATS *psWallStats = psWall->pStructureType;
	// Both table indices are checked before the lookup. The limit is strict: a modifier of 33
	// passes and 32 does not.
	return psStats && psWallStats && psStats->weaponEffect < WE_NUMEFFECTS &&
	       psWallStats->strength < NUM_STRUCT_STRENGTH &&
	       structureStrengthModifiers[psStats->weaponEffect][psWallStats->strength] > 32;
}
} // namespace

// True on the tick in which a boundary of the period is crossed. Adding the id spreads objects
// over different ticks. With period 200, id 7 and ticks of 100, time 1200 compares 1207 / 200 = 6
// with 1107 / 200 = 5 and is true; time 1300 gives 6 and 6 and is false. The period must not be 0,
// and ticks as long as the period make it true every time.
bool aiPeriodicCheck(const BASE_OBJECT *psObj, uint32_t period)
{
	return (gameTime + psObj->id) / period != (gameTime + psObj->id - deltaGameTime) / period;
}

namespace
{
// The layers a shooter's slot hits (1 the ground, 2 the air): a sensor unit points out what is on the ground only.
unsigned weaponLayers(const BASE_OBJECT *psObj, int weaponSlot)
{
	if (psObj->type == OBJ_DROID && static_cast<const DROID *>(psObj)->droidType == DROID_SENSOR)
	{
		return 1;
	}
	if (psObj->type != OBJ_DROID && psObj->type != OBJ_STRUCTURE)
	{
		return 0;
	}
	const WEAPON_STATS *psStats = slotWeapon(psObj, weaponSlot);
	return psStats ? unsigned(psStats->targetLayers) : 0;
}

// Whether a slot hitting these layers can target the object; whether it flies matters only to a slot hitting one.
bool layersCanTarget(unsigned layers, const BASE_OBJECT *psTarget)
{
	if (psTarget == nullptr || (layers & 3) == 0)
	{
		return false;
	}
	// With both layers set, the lookup of flight is skipped. With layer 2 alone, an aircraft at
	// rest is refused, since flies reports it as grounded.
	return (layers & 3) == 3 || (layers & (flies(psTarget) ? 2 : 1)) != 0;
}
} // namespace

bool weaponCanTarget(const BASE_OBJECT *psObj, const BASE_OBJECT *psTarget, int weaponSlot)
{
	return psTarget != nullptr && layersCanTarget(weaponLayers(psObj, weaponSlot), psTarget);
}

// Walks the weapons carried, so a unit with none gets false, even a sensor unit for which
// weaponCanTarget would accept slot 0.
bool anyWeaponCanTarget(const DROID *psDroid, const BASE_OBJECT *psTarget)
{
	for (unsigned slot = 0; slot < psDroid->numWeaps; ++slot)
	{
		if (weaponCanTarget(psDroid, psTarget, int(slot)))
		{
			return true;
		}
	}
	return false;
}

// Sensor units use their sensor range. For other units an empty slot 0 means unarmed, whichever
// slot is asked about. The resulting range of 0 fails every strict comparison of distance, so
// nothing is ever in range.
int aiDroidRange(const DROID *psDroid, int weaponSlot)
{
	if (psDroid->droidType == DROID_SENSOR)
	{
		return objSensorRange(psDroid);
	}
	const WEAPON_STATS *psStats = psDroid->asWeaps[0].nStat == 0 ? nullptr : slotWeapon(psDroid, weaponSlot);
	return psStats ? proj_GetLongRange(*psStats, psDroid->player) : 0;
}

bool aiObjectWillDie(const BASE_OBJECT *psObj, bool direct)
{
	// Any death time counts, also 1 (taken off the map, such as aboard a transporter): an attack not ordered
	// explicitly must not keep such a target.
	if (psObj->died != 0)
	{
		return true;
	}
	if (psObj->type == OBJ_STRUCTURE)
	{
		const uint32_t expected = static_cast<const STRUCTURE *>(psObj)->expectedDamage;
		// Doomed means that the damage under way exceeds the body by more than a fifteenth of it.
		// With a body of 300 an expected 320 is not enough, 321 is. The first comparison also
		// keeps the unsigned subtraction from wrapping. Structures have a single counter, so the
		// kind of fire does not matter.
		return psObj->body < expected && psObj->body / 15 < expected - psObj->body;
	}
	if (psObj->type == OBJ_DROID)
	{
		const DROID *psDroid = static_cast<const DROID *>(psObj);
		// Units keep separate counters for direct and indirect fire, and only the one asked for is
		// looked at. The margin is a fifth here: a body of 100 is doomed from 121.
		const uint32_t expected = direct ? psDroid->expectedDamageDirect : psDroid->expectedDamageIndirect;
		return psObj->body < expected && psObj->body / 5 < expected - psObj->body;
	}
	return false;
}

// A negative amount takes back damage that was announced earlier. Null and objects that are
// neither structure nor unit are ignored. Announcing and taking back must use the same kind of
// fire, or a unit's two counters drift apart.
void aiObjectAddExpectedDamage(BASE_OBJECT *psObj, int damage, bool direct)
{
	if (psObj == nullptr)
	{
		return;
	}
	// Each counter has its own assertion, so the report names the one that went negative.
	if (psObj->type == OBJ_STRUCTURE)
	{
		STRUCTURE *psStruct = static_cast<STRUCTURE *>(psObj);
		// The sum is formed in 64 bits and cast back, so that a total below zero appears as a
		// negative number in the assertion that follows.
		psStruct->expectedDamage = uint32_t(int64_t(psStruct->expectedDamage) + damage);
		ASSERT(int32_t(psStruct->expectedDamage) >= 0,
		       "aiObjectAddExpectedDamage: Negative amount of projectiles heading towards droid.");
	}
	else if (psObj->type == OBJ_DROID && direct)
	{
		DROID *psDroid = static_cast<DROID *>(psObj);
		psDroid->expectedDamageDirect = uint32_t(int64_t(psDroid->expectedDamageDirect) + damage);
		ASSERT(int32_t(psDroid->expectedDamageDirect) >= 0,
		       "aiObjectAddExpectedDamage: Negative amount of projectiles heading towards droid.");
	}
	else if (psObj->type == OBJ_DROID)
	{
		DROID *psDroid = static_cast<DROID *>(psObj);
		psDroid->expectedDamageIndirect = uint32_t(int64_t(psDroid->expectedDamageIndirect) + damage);
		ASSERT(int32_t(psDroid->expectedDamageIndirect) >= 0,
		       "aiObjectAddExpectedDamage: Negative amount of projectiles heading towards droid.");
	}
}

namespace
{
// What weighing targets needs of the attacker's slot, worked out once for all the candidates of a search, at the first
// candidate that needs it: nothing a weighing reads of the attacker (its weapon and upgrades, sensor, group, place,
// muzzle and what its sight depends on) changes while they are weighed, and every part is worked out as the weighing
// of one target works it out.
class AttackerWeighing
{
public:
	// A null attacker is accepted and makes every weighing return -1. Nothing costly is done here;
	// the parts are filled in by the first weighing that asks for them.
	AttackerWeighing(const BASE_OBJECT *psAttacker, int weaponSlot)
	    : psAttacker(psAttacker), weaponSlot(weaponSlot),
	      kindKnown(psAttacker != nullptr && (psAttacker->type == OBJ_DROID || psAttacker->type == OBJ_STRUCTURE))
	{
	}

	int weigh(int threshold, const BASE_OBJECT *psTarget);

private:
	// Runs once and fills all the values tied to the weapon together. Without a weapon the effect
	// stays at WE_NUMEFFECTS, which the weighing takes as a sign to use neutral modifiers of 100.
	void workOutWeapon()
	{
		if (weaponKnown)
		{
			return;
		}
		weaponKnown = true;
		psStats = slotWeapon(psAttacker, weaponSlot);
		const bool sensorUnit =
		    psAttacker->type == OBJ_DROID && static_cast<const DROID *>(psAttacker)->droidType == DROID_SENSOR;
		// A sensor unit never counts as direct, so its weighing skips the line of fire and reads
		// the counter for indirect damage.
		direct = psStats && !sensorUnit && proj_Direct(psStats);
		minRange = psStats ? proj_GetMinRange(*psStats, psAttacker->player) : 0;
		sensorRange = objSensorRange(psAttacker);
		effect = psStats ? psStats->weaponEffect : WE_NUMEFFECTS;
	}
	// Needs a flag of its own, because null is a valid answer for an attacker without a commander
	// and would otherwise be looked up again for each target.
	const DROID *commander()
	{
		if (!commanderKnown)
		{
			psCommander = commanderOf(psAttacker);
			commanderKnown = true;
		}
		return psCommander;
	}
	const SightFrom &sight()
	{
		if (!sightFrom)
		{
			sightFrom.emplace(psAttacker);
		}
		return *sightFrom;
	}
	// Built with the last argument false, unlike the line with true that aiChooseTarget uses to
	// rule candidates out. Here a blocked line only lowers the weight.
	LineOfFireFrom &directLine()
	{
		if (!line)
		{
			line.emplace(psAttacker, weaponSlot, false);
		}
		return *line;
	}

	// Borrowed, not owned: the attacker must outlive this object, and the object is meant for one
	// search, as the stored values are never refreshed.
	const BASE_OBJECT *psAttacker;
	int weaponSlot;
	bool kindKnown;
	bool weaponKnown = false;
	const WEAPON_STATS *psStats = nullptr;
	bool direct = false;
	int64_t minRange = 0;
	int64_t sensorRange = 0;
	WEAPON_EFFECT effect = WE_NUMEFFECTS;
	bool commanderKnown = false;
	const DROID *psCommander = nullptr;
	std::optional<SightFrom> sightFrom;
	std::optional<LineOfFireFrom> line;
};

// The result is exact only above the threshold. For a direct weapon anything at or below it may
// come back as 0, which spares the costly sight tests; -1 marks a target that cannot be used or is
// not worth a shot. Callers may compare the result with the threshold but must not rely on lower
// values.
int AttackerWeighing::weigh(int threshold, const BASE_OBJECT *psTarget)
{
	if (psAttacker == nullptr || psTarget == nullptr || psTarget->died != 0)
	{
		return -1;
	}
	ASSERT(psTarget != psAttacker, "targetAttackWeight: Wanted to evaluate the worth of attacking ourselves...");
	if (!kindKnown)
	{
		ASSERT(false, "targetAttackWeight: Invalid attacker object type");
		return -1;
	}
	workOutWeapon();
	const int64_t dist = iHypotenuse(psAttacker->pos.x - psTarget->pos.x, psAttacker->pos.y - psTarget->pos.y);
	// Inside the minimum range the sensor range replaces the distance, so the two distance terms
	// cancel and being close earns nothing.
	const int64_t weighDist = dist <= minRange ? sensorRange : dist;
	int64_t weight;
	if (psTarget->type == OBJ_STRUCTURE)
	{
		const STRUCTURE *psStruct = static_cast<const STRUCTURE *>(psTarget);
		const STRUCTURE_STATS *psStructStats = psStruct->pStructureType;
		// At least 1, since the body is divided by it below.
		const int64_t fullBody = std::max<int64_t>(psStruct->structureBody(), 1);
		// Sums kind, effect, closeness and damage. A finished defence with modifier 100, half its
		// body left, sensor range 1280 and distance 640 gets 52 + 100 + 130 + 45 - 65 = 262. If
		// unfinished, it would drop to 262 / 8 = 32.
		weight = (psStructStats ? structureKindBonus(psStructStats->type) : 0) +
		         (psStructStats && effect < WE_NUMEFFECTS && psStructStats->strength < NUM_STRUCT_STRENGTH
		              ? structureStrengthModifiers[effect][psStructStats->strength]
		              : 100) +
		         sensorRange * 13 / 128 + (100 - int64_t(psStruct->body) * 100 / fullBody) * 91 / 100 -
		         weighDist * 13 / 128;
		if (psStruct->status != STATUS_BUILT)
		{
			weight /= 8;
		}
		if (psStats && psStats->weaponSubClass == WSC_EMP)
		{
			weight /= 20;
		}
	}
	else if (psTarget->type == OBJ_DROID)
	{
		const DROID *psDroid = static_cast<const DROID *>(psTarget);
		int64_t damage = 0;
		// Guards the division below. Such a unit is reported and weighed as undamaged.
		if (psDroid->originalBody == 0)
		{
			debug(LOG_ERROR, "targetAttackWeight: 0HP droid detected!");
			debug(LOG_ERROR, "  Type: %d Name: \"%s\" Owner: %d \"%s\"", int(psDroid->droidType), psDroid->name,
			      int(psDroid->player),
			      psDroid->player < NetPlay.players.size() ? NetPlay.players[psDroid->player].name : "");
		}
		else
		{
			damage = 100 - int64_t(psDroid->body) * 100 / psDroid->originalBody;
		}
		const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
		const BODY_STATS *psBody = psDroid->getBodyStats();
		const bool known = effect < WE_NUMEFFECTS && psProp && psBody && psProp->propulsionType < PROPULSION_TYPE_NUM &&
		                   psBody->size < SIZE_NUM;
		// Propulsion and body size each bring a modifier, with 100 apiece if the weapon or the
		// parts are unknown. Damage counts up to 130, so a unit at half strength gains 65.
		weight = (known ? int64_t(weaponModifiers[effect][psProp->propulsionType]) : 100) +
		         droidKindBonus(psDroid->droidType) +
		         (known ? int64_t(weaponBodyModifiers[effect][psBody->size]) : 100) + sensorRange * 13 / 128 +
		         damage * 130 / 100 - weighDist * 13 / 128;
		// A unit last hit by EMP less than 10000 of game time ago is worth a tenth to another EMP
		// weapon, which steers the fire to units not yet affected.
		if (psStats && psStats->weaponSubClass == WSC_EMP && psDroid->lastHitSubClass == WSC_EMP &&
		    gameTime - psDroid->timeLastHit < 10000)
		{
			weight /= 10;
		}
	}
	else
	{
		// Other kinds of object have a fixed, lowest useful weight and skip all tests below, so a
		// unit or structure weighing more than 1 is preferred to them.
		return 1;
	}
	const DROID *psCommander = commander();
	// The visibility test below only lowers a weight that is not negative; a direct weapon's weight already at or
	// under the threshold gives the same result without it, unless the commander's bonus may still raise it.
	const bool underThreshold = direct && psCommander == nullptr && weight >= 0 && weight <= threshold;
	// Dividing a negative weight raises it: -5 / 10 is 0 and would pass a threshold of -1. That is
	// why the shortcut is limited to weights that are not negative.
	if (!underThreshold && sight()(psTarget, true) == 0)
	{
		weight /= 10;
	}
	if (dist <= minRange)
	{
		weight /= 20;
	}
	// A slow weapon, with a rate of 20 or less, does not waste a shot on a doomed target. A faster
	// one, or a sensor without a weapon, may still take it at a tenth of the weight.
	if (aiObjectWillDie(psTarget, direct))
	{
		const int rof = psStats ? int(weaponROF(psStats, psAttacker->player)) : 0;
		if (psStats && rof <= 20)
		{
			debug(LOG_NEVER, "Not killing unit - doomed. My ROF: %i (%s)", rof, psStats->name.c_str());
			return -1;
		}
		weight /= 10;
	}
	// Added after the reductions for sight, minimum range and expected death, so these do not
	// shrink it. Only a blocked line of fire still can.
	if (psCommander != nullptr)
	{
		weight += commanderBonus(psCommander, psTarget);
	}
	// The bonus is in by now and the line of fire could not raise a positive weight, so the result
	// is settled without tracing it. A weight of 80 against a threshold of 100 returns 0.
	if (direct && weight <= threshold)
	{
		return weight < 0 ? int(weight) : 0;
	}
	if (direct && !directLine()(psTarget, dist))
	{
		weight /= 4;
	}
	// Never below 1 at this point, so a usable target stays distinct from the 0 and -1 of the
	// early exits, even if its weight went negative for an indirect weapon.
	return int(std::max<int64_t>(weight, 1));
}

} // namespace

// For a single pair; the stored parts are thrown away afterwards. A search over many targets
// should keep one AttackerWeighing instead.
int targetAttackWeightIfGreaterThan(int threshold, const BASE_OBJECT *psTarget, const BASE_OBJECT *psAttacker,
                                    int weaponSlot)
{
	return AttackerWeighing(psAttacker, weaponSlot).weigh(threshold, psTarget);
}

// Finds a target that an allied sensor is watching, for an indirect weapon. The weapon stats must
// not be null. Each test can only drop a candidate, and the best is stored after all of them, so
// whatever is returned has passed every one.
BASE_OBJECT *aiSearchSensorTargets(BASE_OBJECT *psObj, int weaponSlot, const WEAPON_STATS *psWStats, int *pOrigin)
{
	if (pOrigin)
	{
		*pOrigin = 0;
	}
	const int64_t longRange = proj_GetLongRange(*psWStats, psObj->player);
	const int64_t minRange = proj_GetMinRange(*psWStats, psObj->player);
	int64_t bestDist = longRange * longRange;
	BASE_OBJECT *psBest = nullptr;
	bool bestIsCB = false;
	for (BASE_OBJECT *psSensor : apsSensorObjects)
	{
		if (!alliedPlayers(psSensor->player, psObj->player))
		{
			continue;
		}
		BASE_OBJECT *psTarget = nullptr;
		bool isCB = false;
		if (psSensor->type == OBJ_STRUCTURE)
		{
			const STRUCTURE *psStruct = static_cast<const STRUCTURE *>(psSensor);
			const SENSOR_STATS *psSensorStats = psStruct->pStructureType ? psStruct->pStructureType->pSensor : nullptr;
			// An unfinished tower, the two VTOL sensor types and radar detectors do not direct
			// artillery.
			if (psStruct->status != STATUS_BUILT || psSensorStats == nullptr || psSensorStats->type == VTOL_CB_SENSOR ||
			    psSensorStats->type == VTOL_INTERCEPT_SENSOR || objHasRadarDetector(psStruct))
			{
				continue;
			}
			psTarget = psStruct->psTarget[0];
			isCB = structHasCBSensor(psStruct);
		}
		else if (psSensor->type == OBJ_DROID)
		{
			const DROID *psDroid = static_cast<const DROID *>(psSensor);
			// A wrong unit in the list ends the whole search with no target, not just this entry.
			ASSERT_OR_RETURN(nullptr, psDroid->droidType == DROID_SENSOR,
			                 "A non-sensor droid in a sensor list is non-sense");
			const SENSOR_STATS *psSensorStats = psDroid->getSensorStats();
			// A sensor unit counts only while it is actually observing; a target left over from
			// another action is ignored.
			if (psDroid->action != DACTION_OBSERVE || psSensorStats == nullptr ||
			    psSensorStats->type == VTOL_CB_SENSOR || psSensorStats->type == VTOL_INTERCEPT_SENSOR ||
			    objHasRadarDetector(psDroid))
			{
				continue;
			}
			psTarget = psDroid->psActionTarget[0];
			isCB = psSensorStats->type == INDIRECT_CB_SENSOR;
		}
		else
		{
			continue;
		}
		if (psTarget == nullptr || psTarget->died != 0 || aiObjectWillDie(psTarget, false) ||
		    !weaponCanTarget(psObj, psTarget, 0) || alliedPlayers(psTarget->player, psObj->player))
		{
			continue;
		}
		const int64_t d2 = distSq(psObj, psTarget);
		// A CB sensor's target beats any other, whatever the distance, and nearness decides within
		// the same kind. With a plain target at 500 held, a CB target at 900 replaces it, and a
		// later plain one at 100 is refused. The CB case skips the distance test, so the weapon's
		// range is tested again below.
		if (!((isCB && !bestIsCB) || (isCB == bestIsCB && d2 < bestDist)) || d2 <= minRange * minRange)
		{
			continue;
		}
		if (psObj->type == OBJ_STRUCTURE)
		{
			const WEAPON_STATS *psSlot = slotWeapon(psObj, weaponSlot);
			// A structure also needs a line of fire, since it cannot move to get one. A unit is
			// tested for range alone.
			if (psObj->asWeaps[0].nStat == 0 || psSlot == nullptr ||
			    d2 >= int64_t(proj_GetLongRange(*psSlot, psObj->player)) * proj_GetLongRange(*psSlot, psObj->player) ||
			    !lineOfFire(psObj, psTarget, weaponSlot, true))
			{
				continue;
			}
		}
		else
		{
			const int64_t range = aiDroidRange(static_cast<const DROID *>(psObj), weaponSlot);
			if (d2 >= range * range)
			{
				continue;
			}
		}
		// Done last, so sight from the sensor is traced only for a candidate that would replace
		// the best.
		if (visibleObject(psSensor, psTarget, false) == 0)
		{
			continue;
		}
		if (pOrigin)
		{
			*pOrigin = isCB ? 6 : 5;
		}
		psBest = psTarget;
		bestDist = d2;
		bestIsCB = isCB;
	}
	return psBest;
}

// Returns the weight of the best target, or -1, and writes the output only on success. The weight
// belongs to the chosen target even if a wall in front of it is handed out instead.
int aiBestNearestTarget(DROID *psDroid, BASE_OBJECT **ppsObj, int weaponSlot, int extraRange)
{
	const tickprofile::Scope profile(TickSystem::Targeting);
	// A VTOL without ammunition or a unit without weapons has nothing to search for. Sensor units
	// are the exception, as they look for something to observe.
	if ((psDroid->isVtol() && vtolEmpty(psDroid)) ||
	    ((psDroid->numWeaps == 0 || psDroid->asWeaps[0].nStat == 0) && psDroid->droidType != DROID_SENSOR))
	{
		return -1;
	}
	BASE_OBJECT *psBest = nullptr;
	int bestMod = 0;
	AttackerWeighing weighing(psDroid, weaponSlot);
	// Every search gets a new number, so marks left on objects by earlier searches are simply out
	// of date and need no clearing.
	const uint64_t search = ++targetSearches;
	if (const WEAPON_STATS *psStats = slotWeapon(psDroid, weaponSlot); psStats && !proj_Direct(psStats))
	{
		// An indirect weapon starts from the best sensor target, and what stands nearby must
		// outweigh it.
		psBest = aiSearchSensorTargets(psDroid, weaponSlot, psStats, nullptr);
		bestMod = psBest ? weighing.weigh(-1, psBest) : -1;
	}
	const bool electronic = electronicDroid(psDroid);
	const unsigned layers = weaponLayers(psDroid, weaponSlot);
	// The smaller of weapon reach plus the extra and sensor range plus 768. A longer weapon does
	// not widen the search without limit.
	const int64_t radius =
	    std::min<int64_t>(int64_t(aiDroidRange(psDroid, weaponSlot)) + extraRange, objSensorRange(psDroid) + 768);
	// Zero means that the unit was never frustrated. Otherwise the state lasts for 10000 of game
	// time and opens up features as targets.
	const bool frustrated = psDroid->lastFrustratedTime != 0 && gameTime - psDroid->lastFrustratedTime < 10000;
	// Who stands with the unit, read once: no alliance changes during the search.
	bool alliedSlots[MAX_PLAYER_SLOTS];
	uint32_t alliedOwners = 0;
	for (unsigned player = 0; player < MAX_PLAYER_SLOTS; ++player)
	{
		alliedSlots[player] = alliedPlayers(player, psDroid->player);
		// The mask has 32 bits, so higher players are left out of it, as shifting that far is
		// undefined. The array still covers every slot.
		alliedOwners |= alliedSlots[player] && player < 32 ? 1u << player : 0u;
	}
	// An allied unit with no weapon or no target has nothing to point out, and most of a crowd's neighbours are such:
	// the grid leaves them out by their marks, without a read of them.
	gridObjectsInRadiusLeavingOutIdle(psDroid->pos.x, psDroid->pos.y, uint32_t(std::max<int64_t>(radius, 0)),
	                                  alliedOwners, nearbyObjects);
	const auto alliedWithUnit = [&](unsigned player)
	{ return player < MAX_PLAYER_SLOTS ? alliedSlots[player] : alliedPlayers(player, psDroid->player); };
	const BASE_OBJECT *psLastAccepted = nullptr;
	for (BASE_OBJECT *psObj : nearbyObjects)
	{
		// Objects with a death time of 1 pass this test; if one becomes a candidate itself, the
		// weighing refuses it with -1.
		if (psObj->died > 1)
		{
			continue;
		}
		BASE_OBJECT *psCand = psObj;
		if (alliedWithUnit(psObj->player))
		{
			// Allies point out what they are shooting at.
			if (!fullyVisible(psObj, psDroid->player))
			{
				continue;
			}
			if (psObj->type == OBJ_STRUCTURE)
			{
				psCand = static_cast<STRUCTURE *>(psObj)->psTarget[0];
				if (psCand == nullptr || psCand->died != 0 || psCand == psBest || psCand == psLastAccepted)
				{
					continue;
				}
			}
			else if (psObj->type == OBJ_DROID && psObj->numWeaps > 0)
			{
				const DROID *psFriend = static_cast<const DROID *>(psObj);
				psCand = psFriend->psActionTarget[0];
				// A friend under an explicit attack order does not pass its target on. Targets
				// already held as best or just accepted are dropped here, before the costlier
				// tests.
				if (psCand == nullptr || psCand->died != 0 || psCand == psLastAccepted ||
				    psFriend->order.type == DORDER_ATTACK || psCand == psBest)
				{
					continue;
				}
			}
			else
			{
				continue;
			}
		}
		// A unit or structure weighed already in this search passed every test below then and passes them again.
		if (psCand->weighedInSearch == search && psCand->type != OBJ_FEATURE)
		{
			psLastAccepted = psCand;
			continue;
		}
		// These tests apply to the candidate, not to the ally that pointed it out, so a target
		// beyond this unit's own radius is dropped even if the ally can hit it.
		if (psCand == psDroid || (psCand->type != OBJ_DROID && psCand->type != OBJ_STRUCTURE &&
		                          psCand->type != OBJ_FEATURE) ||
		    !fullyVisible(psCand, psDroid->player) || alliedWithUnit(psCand->player) ||
		    !layersCanTarget(layers, psCand) || distSq(psDroid, psCand) >= radius * radius)
		{
			continue;
		}
		bool accept = false;
		if (psCand->type == OBJ_FEATURE)
		{
			const FEATURE *psFeat = static_cast<const FEATURE *>(psCand);
			// Features are shot at only in frustration, only if they can be damaged, and not by
			// the scavengers.
			accept = frustrated && psFeat->psStats && psFeat->psStats->damageable &&
			         int(psDroid->player) != scavengerPlayer();
			if (accept)
			{
				debug_logWithId(int(psDroid->id), __func__, "considering shooting at %s in frustration",
				                objDescription(psCand));
			}
		}
		else if (psCand->type == OBJ_DROID)
		{
			accept = !(bMultiPlayer && electronic && static_cast<DROID *>(psCand)->isTransporter());
		}
		else
		{
			const STRUCTURE *psStruct = static_cast<const STRUCTURE *>(psCand);
			if (electronic)
			{
				// An electronic weapon works on resistance, so that check decides here and the
				// wall rule does not apply.
				accept = validStructResistance(psStruct);
			}
			else
			{
				// A human player's units leave unarmed walls alone in this choice; computer
				// players may pick them. A wall that blocks a chosen target is dealt with at the
				// end.
				accept =
				    psStruct->numWeaps > 0 || !isHumanPlayer(psDroid->player) || !psStruct->pStructureType ||
				    (psStruct->pStructureType->type != REF_WALL && psStruct->pStructureType->type != REF_CORNER_WALL);
			}
		}
		if (!accept)
		{
			continue;
		}
		psLastAccepted = psCand;
		// A candidate an ally also points out comes twice. Weighed again it would not be taken: nothing its weight
		// reads changes during the search, a weight at or under the threshold stays so as the best only rises, and
		// one taken before was either kept or beaten.
		if (psCand == psBest || psCand->weighedInSearch == search)
		{
			continue;
		}
		psCand->weighedInSearch = search;
		const int newMod = weighing.weigh(bestMod, psCand);
		// The first candidate is taken even at 0, the answer a direct weapon gives for a weight
		// not over the threshold, so a poor target is better than none. After that only a strictly
		// higher weight wins.
		if (newMod >= 0 && (newMod > bestMod || psBest == nullptr))
		{
			bestMod = newMod;
			psBest = psCand;
		}
	}
	if (psBest == nullptr)
	{
		if (weaponSlot >= 0 && weaponSlot < MAX_WEAPONS)
		{
			// Records the time of a failed search. The slot is checked first because it indexes an
			// array.
			psDroid->timeLastTargetSearch[weaponSlot] = gameTime;
		}
		return -1;
	}
	ASSERT(psBest->died == 0, "AI gave us a target that is already dead.");
	// A wall in the way is the target when the weapon can hurt it.
	// Here the unit's own alliance entry toward the wall's owner is what counts.
	const WEAPON_STATS *psStats = slotWeapon(psDroid, weaponSlot);
	STRUCTURE *psWall = aiBlockingWall(psDroid, psBest, psStats);
	*ppsObj = psWall && !alliedPlayers(psDroid->player, psWall->player) && weaponHurtsWall(psWall, psStats) ? psWall
	                                                                                                       : psBest;
	return bestMod;
}

// Only direct fire is stopped by walls, so an indirect or missing weapon gives null without a
// search.
STRUCTURE *aiBlockingWall(const BASE_OBJECT *psShooter, const BASE_OBJECT *psTarget, const WEAPON_STATS *psStats)
{
	return psStats && proj_Direct(psStats) ? findBlockingWall(psShooter, psTarget) : nullptr;
}

// Asks whether the wall's owner is allied to the shooter, the reverse of the direction used in
// aiBestNearestTarget.
bool aiWallWorthShooting(const BASE_OBJECT *psShooter, const STRUCTURE *psWall, const WEAPON_STATS *psStats)
{
	return !alliedPlayers(psWall->player, psShooter->player) && weaponHurtsWall(psWall, psStats);
}

// The range is compared first and strictly, so the line of fire is traced only for targets near
// enough. An unarmed structure reaches nothing.
bool structCanReachTarget(const STRUCTURE *psStructure, const BASE_OBJECT *psTarget, int weaponSlot)
{
	const WEAPON_STATS *psStats = slotWeapon(psStructure, weaponSlot);
	if (psStructure->numWeaps == 0 || psStructure->asWeaps[0].nStat == 0 || psStats == nullptr)
	{
		return false;
	}
	const int64_t range = proj_GetLongRange(*psStats, psStructure->player);
	return distSq(psStructure, psTarget) < range * range && lineOfFire(psStructure, psTarget, weaponSlot, true);
}

// Units take the best weighed target nearby. Structures go through the designated commander, then
// allied sensors, then their own search. With update set, a unit keeps its current target unless
// the new one is clearly better.
bool aiChooseTarget(BASE_OBJECT *psObj, BASE_OBJECT **ppsTarget, int weaponSlot, bool update, int *pOrigin)
{
	const tickprofile::Scope profile(TickSystem::Targeting);
	if (pOrigin)
	{
		*pOrigin = 0;
	}
	// The lower bound of 1 lets slot 0 through for objects without weapons, as sensor units have.
	if (weaponSlot < 0 || unsigned(weaponSlot) >= std::max(psObj->numWeaps, 1u))
	{
		ASSERT(false, "Invalid weapon selected");
		return false;
	}
	if (psObj->type == OBJ_DROID)
	{
		DROID *psDroid = static_cast<DROID *>(psObj);
		BASE_OBJECT *psTarget = nullptr;
		const int newMod = aiBestNearestTarget(psDroid, &psTarget, weaponSlot, 0);
		BASE_OBJECT *psCurrent = psDroid->psActionTarget[0];
		// Always compares with the target of slot 0, even for other slots, but weighs it for the
		// slot asked about. A missing current target gives -1. The unit itself is left out, since
		// the weighing asserts against it.
		const int oldMod =
		    update && psCurrent != psDroid ? targetAttackWeightIfGreaterThan(-1, psCurrent, psDroid, weaponSlot) : -1;
		const int64_t range = aiDroidRange(psDroid, weaponSlot);
		// The margin of 52 keeps a unit from flicking between similar targets: with the current
		// one at 200, a new one needs 253. Range and layers are tested again because the search
		// may have swapped in a wall.
		if (newMod >= 0 && psTarget && (!update || oldMod < 1 || newMod > oldMod + 52) &&
		    weaponCanTarget(psDroid, psTarget, weaponSlot) && distSq(psDroid, psTarget) < range * range)
		{
			ASSERT(psTarget->died == 0, "Droid found a dead target!");
			*ppsTarget = psTarget;
			return true;
		}
		return false;
	}
	if (psObj->type == OBJ_STRUCTURE)
	{
		const WEAPON_STATS *psStats = slotWeapon(psObj, weaponSlot);
		if (psStats == nullptr)
		{
			ASSERT(false, "Invalid weapon turret");
			return false;
		}
		const int64_t longRange = proj_GetLongRange(*psStats, psObj->player);
		if (!proj_Direct(psStats) && psObj->asWeaps[0].nStat != 0)
		{
			// Fire designation: artillery shoots at what the designated commander attacks.
			const DROID *psCommander = cmdDroidDesignatorOf(psObj->player);
			// Applies only if the commander is in range and in the line of fire of this structure.
			if (psCommander && distSq(psObj, psCommander) < longRange * longRange &&
			    lineOfFire(psObj, psCommander, weaponSlot, true))
			{
				debug(LOG_NEVER, "Commander %d is good enough for fire designation", int(psCommander->id));
				BASE_OBJECT *psDesignated = psCommander->psActionTarget[0];
				// Any death time ends the designation, also 1 (taken off the map, such as aboard a transporter):
				// artillery must not shell the place where such a target stood.
				const bool attacking =
				    psCommander->action == DACTION_ATTACK && psDesignated != nullptr && psDesignated->died == 0;
				if (!attacking)
				{
					// A designator in range who is not attacking makes the artillery hold its
					// fire; sensors and nearby targets are not tried. If he attacks something out
					// of reach, the search below goes on.
					return false;
				}
				if (structCanReachTarget(static_cast<const STRUCTURE *>(psObj), psDesignated, weaponSlot))
				{
					if (pOrigin)
					{
						*pOrigin = ORIGIN_COMMANDER;
					}
					*ppsTarget = psDesignated;
					return true;
				}
			}
		}
		// Sensor targets take precedence over anything the structure would find by itself.
		if (!proj_Direct(psStats))
		{
			if (BASE_OBJECT *psSensed = aiSearchSensorTargets(psObj, weaponSlot, psStats, pOrigin))
			{
				*ppsTarget = psSensed;
				return true;
			}
		}
		int64_t radius = proj_GetLongRange(*psStats, psObj->player);
		if (!proj_Direct(psStats))
		{
			// Left to itself, an indirect weapon searches no farther than its own sensor sees. A
			// direct one uses its full range.
			radius = std::min<int64_t>(radius, objSensorRange(psObj));
		}
		BASE_OBJECT *psBest = nullptr;
		int bestMod = -1;
		int64_t bestDist = INT64_MAX;
		gridObjectsInRadius(psObj->pos.x, psObj->pos.y, uint32_t(std::max<int64_t>(radius, 0)), nearbyObjects);
		AttackerWeighing weighing(psObj, weaponSlot);
		std::optional<LineOfFireFrom> wallsBlockLine;
		const unsigned layers = weaponLayers(psObj, weaponSlot);
		for (BASE_OBJECT *psCand : nearbyObjects)
		{
			// Any death time is skipped, also 1: an object taken off the map this tick would otherwise still win
			// as the last choice (weight -1) and be shot at where it stood.
			if (psCand->type == OBJ_FEATURE || psCand->died != 0 || alliedPlayers(psCand->player, psObj->player) ||
			    !layersCanTarget(layers, psCand) || !fullyVisible(psCand, psObj->player))
			{
				continue;
			}
			const int64_t d2 = distSq(psObj, psCand);
			if (psObj->asWeaps[0].nStat == 0 || d2 >= longRange * longRange)
			{
				continue;
			}
			// Built at the first candidate that gets this far, so a structure with nothing in
			// range does not pay for it.
			if (!wallsBlockLine)
			{
				wallsBlockLine.emplace(psObj, weaponSlot, true);
			}
			if (!(*wallsBlockLine)(psCand))
			{
				continue;
			}
			// The threshold is one below the best, so that an equal weight comes back exact and
			// the nearer target can win the tie. With the best at 120 the threshold is 119, and a
			// candidate of 120 is returned as 120, not 0.
			const int newMod = weighing.weigh(bestMod - 1, psCand);
			if (newMod >= bestMod && (newMod > bestMod || d2 < bestDist))
			{
				bestMod = newMod;
				bestDist = d2;
				psBest = psCand;
			}
		}
		if (psBest == nullptr)
		{
			return false;
		}
		ASSERT(psBest->died == 0, "Structure found a dead target!");
		if (pOrigin)
		{
			*pOrigin = ORIGIN_VISUAL;
		}
		*ppsTarget = psBest;
		return true;
	}
	return false;
}

// Sensor units use the same weighing as armed units, while sensor structures take the nearest
// valid target. Calling it for an object with neither radar nor detector is an error and gives
// false.
bool aiChooseSensorTarget(BASE_OBJECT *psObj, BASE_OBJECT **ppsTarget)
{
	const tickprofile::Scope profile(TickSystem::Targeting);
	if (objActiveRadar(psObj) == nullptr && !objHasRadarDetector(psObj))
	{
		ASSERT(false, "Only to be used for sensor turrets!");
		return false;
	}
	const int64_t range = objSensorRange(psObj);
	if (psObj->type == OBJ_DROID)
	{
		DROID *psDroid = static_cast<DROID *>(psObj);
		BASE_OBJECT *psTarget = nullptr;
		if (aiBestNearestTarget(psDroid, &psTarget, 0, 0) >= 0 && psTarget != nullptr)
		{
			debug(LOG_NEVER, "Sensor droid(%d) found possible target(%d)!!!", int(psDroid->id), int(psTarget->id));
			if (distSq(psDroid, psTarget) < range * range)
			{
				*ppsTarget = psTarget;
				return true;
			}
		}
		return false;
	}
	if (psObj->type != OBJ_STRUCTURE)
	{
		return false;
	}
	BASE_OBJECT *psBest = nullptr;
	// Starts at the squared range, so one strict comparison tests both range and nearness. Of
	// equally distant targets the first one found stays.
	int64_t bestDist = range * range;
	gridObjectsInRadius(psObj->pos.x, psObj->pos.y, uint32_t(std::max<int64_t>(range, 0)), nearbyObjects);
	for (BASE_OBJECT *psCand : nearbyObjects)
	{
		if (psCand->type == OBJ_FEATURE || psCand->died != 0 || aiObjectWillDie(psCand, false) ||
		    alliedPlayers(psObj->player, psCand->player) || !fullyVisible(psCand, psObj->player))
		{
			continue;
		}
		if (psCand->type == OBJ_STRUCTURE)
		{
			const STRUCTURE_STATS *psStats = static_cast<const STRUCTURE *>(psCand)->pStructureType;
			// Walls are not worth observing and would often be the nearest thing in sight.
			if (psStats == nullptr || psStats->type == REF_WALL || psStats->type == REF_CORNER_WALL)
			{
				continue;
			}
		}
		const int64_t d2 = distSq(psObj, psCand);
		if (d2 < bestDist)
		{
			bestDist = d2;
			psBest = psCand;
		}
	}
	if (psBest == nullptr)
	{
		return false;
	}
	ASSERT(psBest->died == 0, "aiChooseSensorTarget gave us a dead target");
	*ppsTarget = psBest;
	return true;
}

// Works out two flags, one for looking for a first target and one for replacing the current one,
// narrows them by order and action, and then acts on at most one.
void aiUpdateDroid(DROID *psDroid)
{
	const tickprofile::Scope profile(TickSystem::Targeting);
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid droid pointer");
	if (psDroid->died != 0 || (psDroid->droidType != DROID_SENSOR && psDroid->numWeaps == 0))
	{
		return;
	}
	const DroidOrderType order = psDroid->order.type;
	bool lookForTarget = order == DORDER_NONE || order == DORDER_GUARD || order == DORDER_HOLD;
	bool updateTarget = false;
	// An idle guard may look for targets. Once it is doing something, only a sensor unit on guard
	// still looks.
	if (!(order == DORDER_GUARD && psDroid->action == DACTION_NONE))
	{
		if (order == DORDER_GUARD && psDroid->droidType != DROID_SENSOR)
		{
			lookForTarget = false;
		}
		lookForTarget = lookForTarget && psDroid->action != DACTION_SULK;
		updateTarget = psDroid->action == DACTION_ATTACK || psDroid->action == DACTION_MOVEFIRE ||
		               psDroid->action == DACTION_MOVETOATTACK || psDroid->action == DACTION_ROTATETOATTACK;
	}
	// The object of the order is dead, so the unit looks for a new target instead of weighing
	// alternatives to the old one.
	if ((order == DORDER_OBSERVE || order == DORDER_ATTACKTARGET) && psDroid->order.psObj &&
	    psDroid->order.psObj->died != 0)
	{
		lookForTarget = true;
		updateTarget = false;
	}
	// While the unit attacks exactly what it was ordered to, the target is not swapped.
	if (order == DORDER_ATTACK && psDroid->order.psObj == psDroid->psActionTarget[0])
	{
		updateTarget = false;
	}
	// Overrides everything above: units with queued orders, those led by a commander, human VTOLs
	// in multiplayer and special sensors do not choose for themselves. Sensor units under a
	// commander still do.
	if (psDroid->listSize > 0 || (hasCommander(psDroid) && psDroid->droidType != DROID_SENSOR) ||
	    (bMultiPlayer && psDroid->isVtol() && isHumanPlayer(psDroid->player)) ||
	    (psDroid->droidType == DROID_SENSOR && !droidIsStandardSensor(psDroid)))
	{
		lookForTarget = updateTarget = false;
	}
	const bool alwaysFire = secondaryQueryState(psDroid, SECORDER_ATTACK_LEVEL, ModeImmediate) == SECSTATE_ALEV_ALWAYS;
	BASE_OBJECT *psTarget = nullptr;
	const bool pursue = secondaryQueryState(psDroid, SECORDER_HALT, ModeImmediate) == SECSTATE_HALT_PURSUE;
	if (alwaysFire && lookForTarget)
	{
		// The unit is free to look but already fighting, so it keeps its target. The replacement
		// further down is thus not reached in this case.
		if (updateTarget)
		{
			return;
		}
		const bool sensor = psDroid->droidType == DROID_SENSOR;
		// Armed units search about once per 200 of game time; sensor units do so on every call.
		const bool found = sensor ? aiChooseSensorTarget(psDroid, &psTarget)
		                          : aiPeriodicCheck(psDroid, 200) && aiChooseTarget(psDroid, &psTarget, 0, true, nullptr);
		if (found)
		{
			// When set to pursue, the find becomes a full order, replacing the old one, so the
			// unit goes after it. Otherwise only the action changes. A unit on hold never gets the
			// new order.
			if (order != DORDER_HOLD && pursue)
			{
				psDroid->order = DroidOrderInfo();
				psDroid->order.type = sensor ? DORDER_OBSERVE : DORDER_ATTACK;
				psDroid->order.psObj = psTarget;
			}
			actionDroid(psDroid, sensor ? DACTION_OBSERVE : DACTION_ATTACK, psTarget);
		}
		return;
	}
	if (updateTarget && psDroid->numWeaps > 0 && !hasCommander(psDroid) && aiPeriodicCheck(psDroid, 1000))
	{
		if (aiChooseTarget(psDroid, &psTarget, 0, true, nullptr))
		{
			// Under these orders the unit may start a fresh attack. Under others just the target
			// is exchanged, which leaves the current action running.
			if (order == DORDER_NONE || order == DORDER_GUARD || order == DORDER_ATTACKTARGET)
			{
				actionDroid(psDroid, DACTION_ATTACK, psTarget);
			}
			else
			{
				setDroidActionTarget(psDroid, psTarget, 0);
			}
		}
		// The other slots get targets of their own, for instance when one weapon hits only
		// aircraft. Each is compared with slot 0's target, which may have just changed above.
		for (unsigned slot = 1; slot < psDroid->numWeaps && slot < MAX_WEAPONS; ++slot)
		{
			BASE_OBJECT *psSlotTarget = nullptr;
			if (aiChooseTarget(psDroid, &psSlotTarget, int(slot), true, nullptr))
			{
				setDroidActionTarget(psDroid, psSlotTarget, uint16_t(slot));
			}
		}
	}
}
