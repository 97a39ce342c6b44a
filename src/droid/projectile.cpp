// Projectile checks and synchronisation-log lines.
#include "droid/projectile.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/objdebug.h"
#include "objects/objexternal.h"
#include "stats/stats.h"
#include "stats/statsdef.h"
#include "structure/gates.h"
#include "structure/structuredef.h"

#include <cstdlib>

// Checks a projectile's fields, writes its state to the synchronisation log, and answers questions
// about ranges, experience rates, target size and local visibility. Target height and shape are
// worked out from the target's models and stats, and together they bound the volume that the
// flight code tests a shot against. The only state kept here is a table of experience percentages
// by player; the rest is computed from the objects and stats passed in. The checks report under
// the caller's location and function, and stop following links once the recursion count falls
// below zero.
void checkProjectile(const PROJECTILE *proj, const char *location, const char *function, int recurse)
{
	if (recurse < 0)
	{
		return;
	}
	ASSERT_HELPER(proj != nullptr, location, function, "CHECK_PROJECTILE: NULL pointer");
	if (proj == nullptr)
	{
		return;
	}
	ASSERT_HELPER(proj->psWStats != nullptr, location, function, "CHECK_PROJECTILE");
	ASSERT_HELPER(proj->type == OBJ_PROJECTILE, location, function, "CHECK_PROJECTILE");
	ASSERT_HELPER(proj->player < MAX_PLAYERS, location, function,
	              "CHECK_PROJECTILE: Out of bound owning player number (%u)", unsigned(proj->player));
	ASSERT_HELPER(proj->state <= PROJ_INACTIVE, location, function, "CHECK_PROJECTILE: invalid projectile state: %u",
	              unsigned(proj->state));
	if (proj->psTarget)
	{
		// CHECK_PROJECTILE passes 0, so linked objects receive -1, the value at which this
		// function itself stops. That keeps a shot and the objects it points to from checking each
		// other endlessly.
		checkObject(proj->psTarget, location, function, recurse - 1);
	}
	if (proj->psAttacker)
	{
		checkObject(proj->psAttacker, location, function, recurse - 1);
	}
	for (const BASE_OBJECT *psObj : proj->damagedObjects)
	{
		checkObject(psObj, location, function, recurse - 1);
	}
}

// Projectile ids are local to each peer, so the line names the owner, not the id.
void _syncDebugProjectile(const char *function, const PROJECTILE *proj, char ch)
{
	// With a wrong type the other fields cannot be relied on, so the type alone is logged.
	if (proj->type != OBJ_PROJECTILE)
	{
		ASSERT(false, "%c Broken psProj->type %u!", ch, unsigned(proj->type));
		syncLogLine(function, "Broken psProj->type %u!", unsigned(proj->type));
		return;
	}
	syncLogNumbers<"%c projectile = p%d;pos(%d,%d,%d),rot(%d,%d,%d),state%d,expectedDamageCaused%d,numberDamaged%u">(
	    function, ch, int(proj->player), proj->pos.x, proj->pos.y, proj->pos.z, proj->rot.direction, proj->rot.pitch,
	    proj->rot.roll, int(proj->state), proj->expectedDamageCaused, unsigned(proj->damagedObjects.size()));
}

int32_t proj_GetLongRange(const WEAPON_STATS &stats, int player)
{
	// The player number indexes the upgrade table, so it is checked first; a bad number gives a
	// range of 0.
	ASSERT_OR_RETURN(0, player >= 0 && player < MAX_PLAYERS, "Invalid player: %u", unsigned(player));
	return static_cast<int32_t>(stats.upgrade[player].longRange);
}

int32_t proj_GetShortRange(const WEAPON_STATS &stats, int player)
{
	ASSERT_OR_RETURN(0, player >= 0 && player < MAX_PLAYERS, "Invalid player: %u", unsigned(player));
	return static_cast<int32_t>(stats.upgrade[player].shortRange);
}

int32_t proj_GetMinRange(const WEAPON_STATS &stats, int player)
{
	ASSERT_OR_RETURN(0, player >= 0 && player < MAX_PLAYERS, "Invalid player: %u", unsigned(player));
	return static_cast<int32_t>(stats.upgrade[player].minRange);
}

namespace
{
// Percentages by player number. The size is asserted below because a larger MAX_PLAYERS would fill
// the missing entries with 0, not 100, and those players would gain no experience.
int projExperienceModifier[MAX_PLAYERS] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
static_assert(MAX_PLAYERS == 11, "one experience modifier per player");
} // namespace

void projSetExperienceModifier(unsigned player, int percent)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player %u", player);
	projExperienceModifier[player] = percent;
}

int projGetExperienceModifier(unsigned player)
{
	// A bad player number yields the neutral 100 percent rather than reading outside the table.
	ASSERT_OR_RETURN(100, player < MAX_PLAYERS, "Invalid player %u", player);
	return projExperienceModifier[player];
}

namespace
{
template <typename Stats> const iIMDBaseShape *componentModel(const std::vector<Stats> &table, unsigned index)
{
	// An index past the end of the table gives null, which the callers treat as having no model.
	return index < table.size() ? table[index].pIMD : nullptr;
}

const iIMDBaseShape *droidTurretModel(const DROID *psDroid)
{
	switch (psDroid->droidType)
	{
	case DROID_SENSOR:
		return componentModel(asSensorStats, psDroid->asBits[COMP_SENSOR]);
	case DROID_ECM:
		return componentModel(asECMStats, psDroid->asBits[COMP_ECM]);
	case DROID_CONSTRUCT:
		return componentModel(asConstructStats, psDroid->asBits[COMP_CONSTRUCT]);
	case DROID_REPAIR:
		return componentModel(asRepairStats, psDroid->asBits[COMP_REPAIRUNIT]);
	case DROID_WEAPON:
		// The first weapon slot that has a model decides the turret; later slots are not added to
		// it.
		for (unsigned i = 0; i < psDroid->numWeaps && i < MAX_WEAPONS; ++i)
		{
			if (const iIMDBaseShape *psModel = componentModel(asWeaponStats, psDroid->asWeaps[i].nStat))
			{
				return psModel;
			}
		}
		return nullptr;
	default:
		// Cyborgs (armed, building or repairing), commanders and the other kinds are aimed at by their body alone.
		return nullptr;
	}
}
} // namespace

int establishTargetHeight(const SIMPLE_OBJECT *psTarget)
{
	if (psTarget == nullptr)
	{
		return 0;
	}
	CHECK_OBJECT(psTarget);
	switch (psTarget->type)
	{
	case OBJ_DROID:
	{
		const auto *psDroid = static_cast<const DROID *>(psTarget);
		const iIMDBaseShape *psBody = componentModel(asBodyStats, psDroid->asBits[COMP_BODY]);
		// Without a body model both bounds are 0, and the height then rests on the turret or the
		// VTOL allowance alone.
		const int top = psBody ? psBody->boundsMax.y : 0, bottom = psBody ? psBody->boundsMin.y : 0;
		if (psDroid->isVtol())
		{
			// A VTOL's turret is ignored and a fixed 100 is added instead: a body from -5 to 25
			// gives 130.
			return top - bottom + 100;
		}
		if (const iIMDBaseShape *psTurret = droidTurretModel(psDroid))
		{
			// The middle of the turret is stacked on the full height of the body. A body from -5
			// to 20 with a turret from 0 to 10 gives 20 + 5 + 5 = 30.
			return top + int(unsigned(psTurret->boundsMin.y + psTurret->boundsMax.y) / 2) - bottom;
		}
		return top - bottom;
	}
	case OBJ_STRUCTURE:
	{
		const auto *psStruct = static_cast<const STRUCTURE *>(psTarget);
		const STRUCTURE_STATS *psStats = psStruct->pStructureType;
		// Only the first model of the structure type counts; a type without models has height 0
		// before the gate's opening is taken off.
		const iIMDBaseShape *psModel = psStats && !psStats->pIMD.empty() ? psStats->pIMD[0] : nullptr;
		// An opening gate sinks into the ground.
		return (psModel ? psModel->boundsMin.y + psModel->boundsMax.y : 0) - gateOpenHeight(psStruct, gameTime, 2);
	}
	case OBJ_FEATURE:
	{
		const FEATURE_STATS *psStats = static_cast<const FEATURE *>(psTarget)->psStats;
		const iIMDBaseShape *psModel = psStats ? psStats->model : nullptr;
		return psModel ? psModel->boundsMin.y + psModel->boundsMax.y : 0;
	}
	case OBJ_PROJECTILE:
		return 16;
	default:
		return 0;
	}
}

TargetShape establishTargetShape(const BASE_OBJECT *psTarget)
{
	CHECK_OBJECT(psTarget);
	switch (psTarget->type)
	{
	case OBJ_DROID:
	{
		const auto *psDroid = static_cast<const DROID *>(psTarget);
		if (isTransporter(psDroid->droidType) || psDroid->droidType == DROID_GENERIC ||
		    psDroid->droidType >= DROID_SUPERTRANSPORTER)
		{
			// These kinds get a fixed circle, whatever the size of their model.
			return {false, 32, 32};
		}
		const iIMDBaseShape *psModel = psDroid->sDisplay.imd;
		const int32_t r = psModel ? 2 * std::abs(psModel->sphereRadius) : 0;
		return {false, r, r};
	}
	case OBJ_STRUCTURE:
	{
		const auto *psStruct = static_cast<const STRUCTURE *>(psTarget);
		const STRUCTURE_STATS *psStats = psStruct->pStructureType;
		// 64 for each unit of base size gives the half-extent, so a base width of 2 reaches 128 to
		// either side of the centre.
		const int32_t w = psStats ? int32_t(64 * psStats->baseWidth) : 0;
		const int32_t b = psStats ? int32_t(64 * psStats->baseBreadth) : 0;
		// A full turn is 65536, so adding 8192 rounds to the nearest quarter turn and the 16384
		// bit tells odd quarters from even ones. Direction 16384 becomes 24576, which has the bit
		// set, so width and breadth change places; direction 32768 becomes 40960, which does not.
		if (((psStruct->rot.direction + 8192) & 16384) == 0)
		{
			return {true, w, b};
		}
		return {true, b, w};
	}
	case OBJ_FEATURE:
	{
		const FEATURE_STATS *psStats = static_cast<const FEATURE *>(psTarget)->psStats;
		// Unlike structures, features keep width along x and breadth along y however they are
		// turned.
		return {true, psStats ? int32_t(64 * psStats->width) : 0, psStats ? int32_t(64 * psStats->breadth) : 0};
	}
	case OBJ_PROJECTILE:
		return {false, 16, 16};
	default:
		return {};
	}
}

bool projVisibleToSelected(const PROJECTILE *psProj)
{
	if (psProj->isVisibleLocally || psProj->player == selectedPlayer)
	{
		return true;
	}
	// Dead objects and projectiles count as unseen. The type test must come before the cast, since
	// a projectile is no BASE_OBJECT.
	auto seen = [](const SIMPLE_OBJECT *psObj)
	{
		return psObj != nullptr && psObj->died == 0 && psObj->type != OBJ_PROJECTILE &&
		       static_cast<const BASE_OBJECT *>(psObj)->visibleForLocalDisplay() != 0;
	};
	const SIMPLE_OBJECT *psAttacker = psProj->psAttacker;
	const BASE_OBJECT *psTarget = psProj->psTarget;
	// A shot from another player's structure at something unseen stays hidden even if the
	// structure itself is in view.
	if (psAttacker && psAttacker->died == 0 && psAttacker->type == OBJ_STRUCTURE &&
	    psAttacker->player != selectedPlayer && !seen(psTarget))
	{
		return false;
	}
	// The same rule the other way round: a hit on another player's structure by an unseen shooter
	// is not shown.
	if (psTarget && psTarget->died == 0 && psTarget->type == OBJ_STRUCTURE && psTarget->player != selectedPlayer &&
	    !seen(psAttacker))
	{
		return false;
	}
	return seen(psAttacker) || seen(psTarget);
}
