// Projectile checks and synchronisation-log lines.
#include "droid/projectile.h"

#include "lib/framework/debug.h"
#include "objects/objdebug.h"
#include "objects/objexternal.h"
#include "stats/statsdef.h"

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
