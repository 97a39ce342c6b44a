// Experience and ranks, VTOL ammunition, reload display, sensor pairing and weapon positions.
#include "objects/experience.h"
#include "objects/controlhooks.h"

#include <algorithm>
#include <cstdlib>

#include "droid/cmddroid.h"
#include "droid/combat.h"
#include "droid/projectile.h"
#include "lib/framework/affine3f.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imd.h"
#include "objects/droid.h"
#include "objects/gamesettings.h"
#include "objects/group.h"
#include "objects/missionlists.h"
#include "objects/objexternal.h"
#include "objects/objgeometry.h"
#include "objects/objmem.h"
#include "stats/stats.h"
#include "stats/upgrades.h"
#include "structure/rearmpad.h"
#include "structure/structuredef.h"

// Derives a unit's rank from its stored experience each time it is asked for. Kills add experience
// in fixed point, one lookup turns it into a level, and a commander's level can then lift the
// effective level of the units it leads. The VTOL part rests on one count per weapon, usedAmmo:
// attack runs raise it, a refill clears it, and the empty, full, ready and reload display tests
// read it. The rest pairs sensors with weapon units and chains model connectors into world
// positions for weapon mounts and muzzles.
static uint8_t brainForLevels(const DROID *psDroid)
{
	return psDroid->droidType == DROID_SENSOR ? 1 : psDroid->asBits[COMP_BRAIN];
}

// The level is the index of the highest threshold reached, with 65536 units of experience to one
// point. The first threshold is never tested, so anything below the second is level 0. With
// thresholds 0, 4, 8 and experience 5 * 65536, points is 5: 5 < 4 fails, 5 < 8 holds, and the
// result is 1.
unsigned getDroidLevel(uint32_t experience, uint8_t player, uint8_t brainComponent)
{
	ASSERT_OR_RETURN(0, brainComponent < asBrainStats.size(), "Invalid brainComponent: %u", (unsigned)brainComponent);
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS, "Invalid player: %u", (unsigned)player);
	const std::vector<int32_t> &vec = asBrainStats[brainComponent].upgrade[player].rankThresholds;
	ASSERT_OR_RETURN(0, vec.size() > 0, "rankThreshold was empty?");
	// The division drops the fraction, so 3.9 points still count as 3. The signed type keeps the
	// comparison with the signed thresholds free of unsigned conversion.
	int64_t points = experience / 65536;
	for (size_t i = 0; i + 1 < vec.size(); ++i)
	{
		if (points < vec[i + 1])
		{
			return unsigned(i);
		}
	}
	// Every threshold has been reached, which gives the top level; a table with a single entry
	// also ends here, with level 0.
	return unsigned(vec.size() - 1);
}

unsigned droidRankOf(const DROID *psDroid)
{
	return getDroidLevel(psDroid->experience, psDroid->player, brainForLevels(psDroid));
}

// A commander does not count as commanded, even by itself. Once this returns true, callers may
// follow psGroup->psCommander without null checks of their own.
bool hasCommander(const DROID *psDroid)
{
	ASSERT_OR_RETURN(false, psDroid != nullptr, "invalid droid pointer");
	return psDroid->droidType != DROID_COMMAND && psDroid->psGroup != nullptr &&
	       psDroid->psGroup->type == GT_COMMANDER && psDroid->psGroup->psCommander != nullptr;
}

// Zero can mean either no commander or a commander of the lowest level; hasCommander tells the two
// apart.
unsigned cmdGetCommanderLevel(const DROID *psDroid)
{
	ASSERT_OR_RETURN(0, psDroid != nullptr, "invalid droid pointer");
	return hasCommander(psDroid) ? droidRankOf(psDroid->psGroup->psCommander) : 0;
}

// Being led is worth at least one level. A level 2 unit under a level 1 commander gets max(3, 1) =
// 3, and under a level 5 commander it gets 5.
unsigned droidEffectiveLevel(const DROID *psDroid, bool checkRange)
{
	unsigned level = droidRankOf(psDroid);
	// hasCommander has to come first, because droidWithinCommanderRange asserts on a unit that has
	// no group or commander.
	if (hasCommander(psDroid) && (!checkRange || droidWithinCommanderRange(psDroid)))
	{
		return std::max(level + 1, cmdGetCommanderLevel(psDroid));
	}
	return level;
}

const char *droidRankName(const DROID *psDroid)
{
	const BRAIN_STATS &brain = asBrainStats[psDroid->asBits[COMP_BRAIN]];
	unsigned level = getDroidLevel(psDroid->experience, psDroid->player, brainForLevels(psDroid));
	// The list of rank names can be shorter than the list of thresholds; a level without a name
	// gives an empty string, not null.
	return level < brain.ranks.size() ? contextGettext("rank", brain.ranks[level].c_str()) : "";
}

unsigned countDroidsAtLevel(unsigned player, unsigned level)
{
	if (player >= MAX_PLAYERS || selectedPlayer >= MAX_PLAYERS)
	{
		return 0;
	}
	unsigned count = 0;
	auto countList = [&](const DroidList &list)
	{
		for (const DROID *psDroid : list)
		{
			if (psDroid->died <= OFF_CURRENT_LISTS && droidRankOf(psDroid) == level)
			{
				++count;
			}
			// Carried units are reached through the transporter's group. That list can hold the
			// transporter too, which was already counted above, so the loop skips it.
			if (psDroid->isTransporter() && psDroid->psGroup != nullptr)
			{
				for (const DROID *psCargo : psDroid->psGroup->psList)
				{
					if (psCargo != psDroid && psCargo->died <= OFF_CURRENT_LISTS && droidRankOf(psCargo) == level)
					{
						++count;
					}
				}
			}
		}
	};
	countList(apsDroidLists[selectedPlayer]);
	if (prevMissionType == LDS_MKEEP_LIMBO)
	{
		countList(apsLimboDroids[selectedPlayer]);
	}
	return count;
}

// The limit is 137625, which is 2.1 * 65536 cut to a whole number, and an increase at or above it
// is refused with nothing added. It applies after the campaign doubling: 65536 becomes 131072 and
// still passes.
void droidIncreaseExperience(DROID *psDroid, uint32_t experienceInc)
{
	if (!bMultiPlayer)
	{
		experienceInc <<= campaignTweakFastExp() ? 1 : 0;
	}
	ASSERT_OR_RETURN(, experienceInc < uint32_t(2.1 * 65536), "Experience increase out of range");
	unsigned oldLevel = droidRankOf(psDroid);
	psDroid->experience += experienceInc;
	unsigned newLevel = droidRankOf(psDroid);
	// Levels are compared before and after, so one increase raises at most one event, carrying the
	// final level, even if it crosses several thresholds.
	if (oldLevel != newLevel)
	{
		control::triggerEventDroidRankGained(psDroid, int(newLevel));
	}
}

void droidGainKillExperience(DROID *psDroid)
{
	if (psDroid->droidType != DROID_WEAPON && psDroid->droidType != DROID_SENSOR && psDroid->droidType != DROID_COMMAND)
	{
		return;
	}
	// A modifier of 100 gives 65536, one full point. The floor is half a point: a modifier of 25
	// works out at 16384 and is lifted to 32768.
	int32_t increase = std::max(projGetExperienceModifier(psDroid->player) * 65536 / 100, 32768);
	droidIncreaseExperience(psDroid, uint32_t(increase));
	// This passes on the amount before any campaign doubling, since droidIncreaseExperience
	// doubles only its own copy.
	cmdDroidUpdateExperience(psDroid, uint32_t(increase));
}

// A commander always counts as in range. Any other unit must already have a group with a
// commander, which droidEffectiveLevel checks first. An empty range table means no distance limit.
bool droidWithinCommanderRange(const DROID *psDroid)
{
	if (psDroid->droidType == DROID_COMMAND)
	{
		return true;
	}
	ASSERT_OR_RETURN(false, psDroid->psGroup && psDroid->psGroup->psCommander, "Droid group or commander is NULL");
	const std::vector<int32_t> &ranges = asBrainStats[psDroid->asBits[COMP_BRAIN]].cmdExpRange;
	if (ranges.empty())
	{
		return true;
	}
	const DROID *psCommander = psDroid->psGroup->psCommander;
	// A commander ranked beyond the end of the table keeps the last range listed.
	size_t index = std::min<size_t>(droidRankOf(psCommander), ranges.size() - 1);
	// In 64 bits: across a large map the squared distance overflows 32 bits and would read as near.
	const int64_t range = ranges[index];
	// Comparing squares avoids a square root, and the edge itself is inside: a range of 1000 and
	// an offset of (600, 800) give 1000000 on both sides.
	return uint64_t(range * range) >=
	       objPlaneDistanceSquared(psDroid->pos.x, psDroid->pos.y, psCommander->pos.x, psCommander->pos.y);
}

// For a weapon with a reload time, a run is a whole salvo, so the total is in single rounds: 2
// runs of 4 rounds give 8. Without a reload time the runs are used as they stand. usedAmmo is
// measured against this total.
uint16_t getNumAttackRuns(const DROID *psDroid, int weaponSlot)
{
	ASSERT_OR_RETURN(0, psDroid->isVtol(), "not a VTOL Droid");
	const WEAPON_STATS *psStats = psDroid->getWeaponStats(weaponSlot);
	if (psStats->upgrade[psDroid->player].reloadTime != 0)
	{
		return uint16_t(psStats->upgrade[psDroid->player].numRounds * psStats->numAttackRuns);
	}
	return psStats->numAttackRuns;
}

static bool liftWeaponUnit(const DROID *psDroid)
{
	return psDroid->getPropulsionStats()->propulsionType == PROPULSION_TYPE_LIFT && psDroid->droidType == DROID_WEAPON;
}

// Weapons with no attack runs are passed over. If a unit has no other kind, both this and vtolFull
// return true, so the two are not opposites; a partly used load makes both false.
bool vtolEmpty(const DROID *psDroid)
{
	if (!liftWeaponUnit(psDroid))
	{
		return false;
	}
	for (unsigned i = 0; i < psDroid->numWeaps; ++i)
	{
		if (psDroid->getWeaponStats(int(i))->numAttackRuns > 0 &&
		    psDroid->asWeaps[i].usedAmmo < getNumAttackRuns(psDroid, int(i)))
		{
			return false;
		}
	}
	return true;
}

bool vtolFull(const DROID *psDroid)
{
	if (!liftWeaponUnit(psDroid))
	{
		return false;
	}
	for (unsigned i = 0; i < psDroid->numWeaps; ++i)
	{
		if (psDroid->getWeaponStats(int(i))->numAttackRuns > 0 && psDroid->asWeaps[i].usedAmmo != 0)
		{
			return false;
		}
	}
	return true;
}

// Stricter than vtolFull, as the unit must also be undamaged. A VTOL that is not a weapon unit has
// no ammunition to wait for, so being undamaged is enough.
bool vtolHappy(const DROID *psDroid)
{
	ASSERT_OR_RETURN(false, psDroid->isVtol(), "not a VTOL droid");
	if (psDroid->isDamaged())
	{
		return false;
	}
	if (psDroid->droidType != DROID_WEAPON)
	{
		return true;
	}
	ASSERT_OR_RETURN(false, psDroid->numWeaps > 0, "VTOL weapon droid without weapons found!");
	for (unsigned i = 0; i < psDroid->numWeaps; ++i)
	{
		if (psDroid->getWeaponStats(int(i))->numAttackRuns > 0 && psDroid->asWeaps[i].usedAmmo > 0)
		{
			return false;
		}
	}
	return true;
}

void fillVtolDroid(DROID *psDroid)
{
	if (psDroid->getPropulsionStats()->propulsionType != PROPULSION_TYPE_LIFT || psDroid->isTransporter())
	{
		return;
	}
	for (unsigned i = 0; i < psDroid->numWeaps; ++i)
	{
		psDroid->asWeaps[i].usedAmmo = 0;
		// ammo holds one salvo only; what remains of the whole load follows from usedAmmo.
		psDroid->asWeaps[i].ammo = psDroid->getWeaponStats(int(i))->upgrade[psDroid->player].numRounds;
		// getRecoil measures from lastFired, so clearing it also drops any recoil from the last
		// shot once the clock is past 250.
		psDroid->asWeaps[i].lastFired = 0;
	}
}

void updateVtolAttackRun(DROID *psDroid, int weaponSlot)
{
	if (psDroid->getPropulsionStats()->propulsionType != PROPULSION_TYPE_LIFT || psDroid->isTransporter() ||
	    psDroid->numWeaps == 0 || psDroid->getWeaponStats(weaponSlot)->numAttackRuns == 0)
	{
		return;
	}
	WEAPON &weapon = psDroid->asWeaps[weaponSlot];
	++weapon.usedAmmo;
	// The last run empties the current salvo as well. With a total of 8, the eighth call brings
	// usedAmmo to 8 and sets ammo to 0.
	if (weapon.usedAmmo == getNumAttackRuns(psDroid, weaponSlot))
	{
		weapon.ammo = 0;
	}
	ASSERT(weapon.usedAmmo < 65535, "too many attack runs");
}

bool allVtolsRearmed(const DROID *psDroid)
{
	if (!psDroid->isVtol())
	{
		return true;
	}
	for (const DROID *psOther : apsDroidLists[psDroid->player])
	{
		// Only units with the same order type and the same target hold the answer back. psDroid is
		// not skipped, so its own rearming counts too.
		if (psOther->isVtolRearming() && psOther->order.type == psDroid->order.type &&
		    psOther->order.psObj == psDroid->order.psObj)
		{
			return false;
		}
	}
	return true;
}

// Decides whether psStruct may claim a waiting VTOL. It is turned down when its ordered pad is
// still available, when it is already repaired and rearmed and this pad is busy, or when a pad
// already holds it.
bool vtolReadyToRearm(const DROID *psDroid, const STRUCTURE *psStruct)
{
	CHECK_DROID(psDroid);
	if (psDroid->getPropulsionStats()->propulsionType != PROPULSION_TYPE_LIFT || psDroid->isTransporter() ||
	    psDroid->action != DACTION_WAITFORREARM)
	{
		return false;
	}
	// The order's target may be another kind of object, so its type is checked before the cast.
	const STRUCTURE *ownPad = psDroid->order.type == DORDER_REARM && psDroid->order.psObj != nullptr &&
	                                  psDroid->order.psObj->type == OBJ_STRUCTURE
	                              ? static_cast<const STRUCTURE *>(psDroid->order.psObj)
	                              : nullptr;
	const int padX = psStruct->pos.x / TILE_UNITS, padY = psStruct->pos.y / TILE_UNITS;
	// If another VTOL occupies the ordered pad, this test does not refuse, and a different pad may
	// take the unit.
	if (ownPad != nullptr && ownPad != psStruct && !rearmPadHasOtherVtol(ownPad, psDroid))
	{
		debug_logWithId(int(psDroid->id), __func__,
		                "rearm pad at %d,%d won't snatch us - we already have another available at %d,%d", padX, padY,
		                ownPad->pos.x / TILE_UNITS, ownPad->pos.y / TILE_UNITS);
		return false;
	}
	if (vtolHappy(psDroid) && rearmPadHasOtherVtol(psStruct, psDroid))
	{
		debug_logWithId(int(psDroid->id), __func__,
		                "rearm pad at %d,%d won't snatch us - we're rearmed and pad is busy", padX, padY);
		return false;
	}
	const BASE_OBJECT *target = psDroid->psActionTarget[0];
	if (target != nullptr && target->type == OBJ_STRUCTURE)
	{
		auto pad = static_cast<const STRUCTURE *>(target);
		// The pad found here may be psStruct itself, so a pad that already holds the unit does not
		// claim it twice.
		if (pad->pStructureType != nullptr && pad->pStructureType->type == REF_REARM_PAD &&
		    pad->pFunctionality != nullptr && pad->pFunctionality->rearmPad.psObj == psDroid)
		{
			debug_logWithId(int(psDroid->id), __func__,
			                "rearm pad at %d,%d won't snatch us - we already are snatched by %d,%d", padX, padY,
			                pad->pos.x / TILE_UNITS, pad->pos.y / TILE_UNITS);
			return false;
		}
	}
	return true;
}

// Only the unit's side of the link is set; the pad's own record of its occupant is not touched.
void assignVTOLPad(DROID *psDroid, STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(, psDroid->isVtol(), "%s is not a VTOL droid", objDescription(psDroid));
	ASSERT_OR_RETURN(,
	                 psStruct->type == OBJ_STRUCTURE && psStruct->pStructureType != nullptr &&
	                     psStruct->pStructureType->type == REF_REARM_PAD,
	                 "%s cannot rearm", objDescription(psStruct));
	ASSERT(psStruct->died == 0, "setDroidBase: Set dead target");
	psDroid->psBaseStruct = psStruct;
}

int calcDroidReloadState(const BASE_OBJECT *psObj, const WEAPON *psWeapon, int weaponSlot)
{
	if (psWeapon->nStat == 0)
	{
		return -1;
	}
	const WEAPON_STATS *psStats = &asWeaponStats[psWeapon->nStat];
	const WeaponUpgrade &u = psStats->upgrade[psObj->player];
	bool salvo = u.numRounds > 1;
	// Waits of 1000 or less are too short for a bar. A single-shot weapon is judged on firePause
	// alone, while a salvo weapon needs both times to be short.
	bool fast = (!salvo || u.reloadTime <= 1000) && u.firePause <= 1000;
	// Buildings reload like ground units; only VTOLs count attack runs.
	const DROID *psDroid = psObj->type == OBJ_DROID ? static_cast<const DROID *>(psObj) : nullptr;
	bool vtol = psDroid && psDroid->getPropulsionStats()->propulsionType == PROPULSION_TYPE_LIFT &&
	            !psDroid->isTransporter();
	if (fast && !vtol)
	{
		return -1;
	}
	int64_t remaining, total;
	if (vtol)
	{
		// For a VTOL the percentage is the load left, not time passed: a total of 8 with 2 used
		// gives 6 * 100 / 8 = 75.
		total = getNumAttackRuns(psDroid, weaponSlot);
		remaining = total - int64_t(psWeapon->usedAmmo);
	}
	else
	{
		// Here remaining is the time since the last shot, so it grows: 1000 passed of a reload
		// time of 4000 reads 25.
		remaining = int64_t(gameTime) - int64_t(psWeapon->lastFired);
		total = salvo ? u.reloadTime : u.firePause;
	}
	// A total of zero has to leave here, before the division below.
	if (remaining >= total || total <= 0)
	{
		return 100;
	}
	return int(remaining * 100 / total);
}

int getRecoil(const WEAPON &weapon)
{
	if (weapon.nStat == 0)
	{
		return 0;
	}
	// The signed result turns a shot stamped later than graphicsTime into a negative time, which
	// gives no recoil.
	int32_t t = int32_t(graphicsTime - weapon.lastFired);
	if (t < 0 || t >= 250)
	{
		return 0;
	}
	// Recoil rises to a peak at 125 and falls back to zero at 250. With a recoilValue of 40, the
	// peak is 125 * 40 / 1250 = 4, and at 50 it is 1 after rounding down.
	return (125 - std::abs(t - 125)) * int32_t(asWeaponStats[weapon.nStat].recoilValue) / 1250;
}

// Tells whether psObj can direct psDroid's fire. Both must belong to the same player, and psObj
// must be a structure with a turret sensor, a sensor unit or a commander.
bool droidSensorDroidWeapon(const BASE_OBJECT *psObj, const DROID *psDroid)
{
	if (psObj == nullptr || psDroid == nullptr)
	{
		return false;
	}
	CHECK_DROID(psDroid);
	if ((psObj->type != OBJ_DROID && psObj->type != OBJ_STRUCTURE) || psObj->player != psDroid->player)
	{
		return false;
	}
	const SENSOR_STATS *psStats = nullptr;
	if (psObj->type == OBJ_STRUCTURE)
	{
		auto psStruct = static_cast<const STRUCTURE *>(psObj);
		psStats = psStruct->pStructureType != nullptr ? psStruct->pStructureType->pSensor : nullptr;
		if (psStats == nullptr || psStats->location != LOC_TURRET)
		{
			return false;
		}
	}
	else
	{
		auto psSensor = static_cast<const DROID *>(psObj);
		if (psSensor->droidType != DROID_COMMAND && psSensor->droidType != DROID_SENSOR)
		{
			return false;
		}
		unsigned compIndex = psSensor->asBits[COMP_SENSOR];
		ASSERT_OR_RETURN(false, compIndex < asSensorStats.size(),
		                 "Invalid range referenced for numSensorStats, %d > %zu", (int)compIndex, asSensorStats.size());
		psStats = &asSensorStats[compIndex];
	}
	if (psDroid->droidType != DROID_WEAPON && psDroid->droidType != DROID_CYBORG &&
	    psDroid->droidType != DROID_CYB_SUPER)
	{
		return false;
	}
	if (psDroid->isVtol())
	{
		if (psObj->type == OBJ_DROID && static_cast<const DROID *>(psObj)->droidType == DROID_COMMAND)
		{
			return true;
		}
		// An armed VTOL is settled here and never reaches the direct-fire test below.
		if (psDroid->numWeaps > 0 && psDroid->asWeaps[0].nStat != 0)
		{
			return psStats->type == VTOL_CB_SENSOR || psStats->type == VTOL_INTERCEPT_SENSOR ||
			       psStats->type == SUPER_SENSOR;
		}
	}
	if (psDroid->numWeaps > 0 && proj_Direct(psDroid->getWeaponStats(0)))
	{
		return false;
	}
	bool sensorKind =
	    psStats->type == STANDARD_SENSOR || psStats->type == INDIRECT_CB_SENSOR || psStats->type == SUPER_SENSOR;
	bool source = psObj->type == OBJ_STRUCTURE || static_cast<const DROID *>(psObj)->droidType == DROID_SENSOR;
	return sensorKind && source;
}

bool droidIsCBSensor(const DROID *psDroid)
{
	if (psDroid->droidType != DROID_SENSOR)
	{
		return false;
	}
	SENSOR_TYPE type = psDroid->getSensorStats()->type;
	return type == INDIRECT_CB_SENSOR || type == VTOL_CB_SENSOR;
}

// No sensor type is listed both here and in droidIsCBSensor, so a unit matches at most one of the
// two; the super sensor falls on this side.
bool droidIsStandardSensor(const DROID *psDroid)
{
	if (psDroid->droidType != DROID_SENSOR)
	{
		return false;
	}
	SENSOR_TYPE type = psDroid->getSensorStats()->type;
	return type == STANDARD_SENSOR || type == VTOL_INTERCEPT_SENSOR || type == SUPER_SENSOR;
}

static bool carriesElectronicWeapon(const DROID *psDroid)
{
	return psDroid->numWeaps > 0 && psDroid->getWeaponStats(0)->weaponSubClass == WSC_ELECTRONIC;
}

// A commander also counts as electronic when a unit it leads is. Only the first weapon slot is
// looked at on each unit.
bool electronicDroid(const DROID *psDroid)
{
	CHECK_DROID(psDroid);
	if (carriesElectronicWeapon(psDroid))
	{
		return true;
	}
	if (psDroid->droidType == DROID_COMMAND && psDroid->psGroup != nullptr && psDroid->psGroup->psCommander == psDroid)
	{
		for (const DROID *psMember : psDroid->psGroup->psList)
		{
			// Leaving out psDroid keeps the call from recursing into itself without end.
			if (psMember != psDroid && electronicDroid(psMember))
			{
				return true;
			}
		}
	}
	return false;
}

// World (x, y, z) with z up is model space (x, -z, y); model points (cx, cy, cz) are used as (cx, -cz, -cy).
static Affine3F bodyMatrix(const DROID *psDroid, const glm::ivec3 &connector)
{
	Affine3F af;
	// Each step works in the frame left by the one before: move to the unit, turn it by heading,
	// pitch and roll, then step out to the connector. Adding the connector earlier would leave it
	// fixed while the hull turns.
	af.Trans(psDroid->pos.x, -psDroid->pos.z, psDroid->pos.y);
	af.RotY(psDroid->rot.direction);
	af.RotX(psDroid->rot.pitch);
	af.RotZ(uint16_t(-psDroid->rot.roll));
	af.Trans(connector.x, -connector.z, -connector.y);
	return af;
}

// Undoes the axis change made in bodyMatrix: world (10, 20, 30) enters as (10, -30, 20) and comes
// back as (10, 20, 30).
static Vector3i toWorld(const glm::ivec3 &r)
{
	return {r.x, r.z, -r.y};
}

static bool fallbackPosition(const DROID *psDroid, Vector3i *muzzle)
{
	// Without a usable connector the top of the displayed model stands in, or the unit's own
	// position when there is no model.
	int height = psDroid->sDisplay.imd != nullptr ? psDroid->sDisplay.imd->boundsMax.y : 0;
	*muzzle = {psDroid->pos.x, psDroid->pos.y, psDroid->pos.z + height};
	return true;
}

bool calcDroidMuzzleBaseLocation(const DROID *psDroid, Vector3i *muzzle, int weaponSlot)
{
	CHECK_DROID(psDroid);
	const iIMDBaseShape *psBodyImd = psDroid->getBodyStats()->pIMD;
	// A negative slot becomes a huge size_t and fails this test too, so it never indexes the
	// connectors.
	if (psBodyImd == nullptr || size_t(weaponSlot) >= psBodyImd->connectors.size())
	{
		return fallbackPosition(psDroid, muzzle);
	}
	*muzzle = toWorld(bodyMatrix(psDroid, psBodyImd->connectors[size_t(weaponSlot)]) * glm::ivec3(0, 0, 0));
	return true;
}

bool calcDroidMuzzleLocation(const DROID *psDroid, Vector3i *muzzle, int weaponSlot)
{
	CHECK_DROID(psDroid);
	const iIMDBaseShape *psBodyImd = psDroid->getBodyStats()->pIMD;
	if (psBodyImd == nullptr || size_t(weaponSlot) >= psBodyImd->connectors.size())
	{
		return fallbackPosition(psDroid, muzzle);
	}
	const glm::ivec3 &bodyConnector = psBodyImd->connectors[size_t(weaponSlot)];
	Affine3F af = bodyMatrix(psDroid, bodyConnector);
	const WEAPON &weapon = psDroid->asWeaps[weaponSlot];
	// The heading turns everything mounted after it, while the pitch is applied past the mount's
	// connector, so the gun tilts about that point and not about the hull. Swapping these steps
	// moves the muzzle.
	af.RotY(weapon.rotation.direction);
	const WEAPON_STATS *psStats = weapon.nStat != 0 ? &asWeaponStats[weapon.nStat] : nullptr;
	const iIMDBaseShape *mount = psStats != nullptr ? psStats->mountModel : nullptr;
	const iIMDBaseShape *gun = psStats != nullptr ? psStats->pIMD : nullptr;
	char line[512];
	int used = std::snprintf(line, sizeof(line), "connect:body[%d]=(%d,%d,%d)", weaponSlot, bodyConnector.x,
	                         bodyConnector.y, bodyConnector.z);
	if (mount != nullptr && !mount->connectors.empty())
	{
		const glm::ivec3 &c = mount->connectors[0];
		af.Trans(c.x, -c.z, -c.y);
		used += std::snprintf(line + used, sizeof(line) - size_t(used), ",turret=(%d,%d,%d)", c.x, c.y, c.z);
	}
	af.RotX(weapon.rotation.pitch);
	glm::ivec3 barrel(0, 0, 0);
	if (gun != nullptr && !gun->connectors.empty())
	{
		size_t n = gun->connectors.size();
		// shotsFired is taken as a count that includes the latest shot, hence the minus one. With
		// two barrels, shots 1, 2 and 3 use connectors 0, 1 and 0.
		size_t index = (weapon.shotsFired == 0 || n < 2) ? 0 : (weapon.shotsFired - 1) % n;
		const glm::ivec3 &c = gun->connectors[index];
		barrel = {c.x, -c.z, -c.y};
		used += std::snprintf(line + used, sizeof(line) - size_t(used), ",barrel[%u]=(%d,%d,%d)", unsigned(index), c.x,
		                      c.y, c.z);
	}
	*muzzle = toWorld(af * barrel);
	std::snprintf(line + used, sizeof(line) - size_t(used), ",muzzle=(%d,%d,%d)", muzzle->x, muzzle->y, muzzle->z);
	syncLogLine(__func__, "%s", line);
	return true;
}
