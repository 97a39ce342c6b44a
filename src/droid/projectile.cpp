// Projectile checks and synchronisation-log lines.
#include "droid/projectile.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/objdebug.h"
#include "objects/objexternal.h"
#include "stats/stats.h"
#include "stats/statsdef.h"
#include "structure/gates.h"
#include "structure/structuredef.h"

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
	ASSERT_HELPER(proj->type == OBJ_PROJECTILE, location, function, "CHECK_PROJECTILE: Invalid projectile type: %u",
	              (unsigned)proj->type);
}

void _syncDebugProjectile(const char *function, const PROJECTILE *proj, char ch)
{
	syncLogLine(function, "%c projectile%d = p%d;pos(%d,%d,%d),rot(%d,%d,%d),state%d", ch, (int)proj->id,
	            (int)proj->player, proj->pos.x, proj->pos.y, proj->pos.z, proj->rot.direction, proj->rot.pitch,
	            proj->rot.roll, (int)proj->state);
}

int32_t proj_GetLongRange(const WEAPON_STATS &stats, int player)
{
	return static_cast<int32_t>(stats.upgrade[player].longRange);
}

int32_t proj_GetShortRange(const WEAPON_STATS &stats, int player)
{
	return static_cast<int32_t>(stats.upgrade[player].shortRange);
}

int32_t proj_GetMinRange(const WEAPON_STATS &stats, int player)
{
	return static_cast<int32_t>(stats.upgrade[player].minRange);
}

namespace
{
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
	ASSERT_OR_RETURN(100, player < MAX_PLAYERS, "Invalid player %u", player);
	return projExperienceModifier[player];
}

namespace
{
template <typename Stats> const iIMDBaseShape *componentModel(const std::vector<Stats> &table, unsigned index)
{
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
	case DROID_CYB_CONSTRUCT:
		return componentModel(asConstructStats, psDroid->asBits[COMP_CONSTRUCT]);
	case DROID_REPAIR:
	case DROID_CYB_REPAIR:
		return componentModel(asRepairStats, psDroid->asBits[COMP_REPAIRUNIT]);
	default:
		for (unsigned i = 0; i < psDroid->numWeaps && i < MAX_WEAPONS; ++i)
		{
			if (const iIMDBaseShape *psModel = componentModel(asWeaponStats, psDroid->asWeaps[i].nStat))
			{
				return psModel;
			}
		}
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
		const int top = psBody ? psBody->boundsMax.y : 0, bottom = psBody ? psBody->boundsMin.y : 0;
		if (psDroid->isVtol())
		{
			return top - bottom + 100;
		}
		if (const iIMDBaseShape *psTurret = droidTurretModel(psDroid))
		{
			return top + int(unsigned(psTurret->boundsMin.y + psTurret->boundsMax.y) / 2) - bottom;
		}
		return top - bottom;
	}
	case OBJ_STRUCTURE:
	{
		const auto *psStruct = static_cast<const STRUCTURE *>(psTarget);
		const iIMDBaseShape *psModel = psStruct->sDisplay.imd;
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
