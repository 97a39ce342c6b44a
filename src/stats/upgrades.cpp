// Each player's copy of a component's upgradeable values holds absolute values, read as they are.
#include "stats/upgrades.h"

#include "lib/framework/debug.h"

// Reads one player's entry of a component record behind a bounds check on the player, answering 0
// when the index is out of range. The macro produces the plain getters, while weaponROF derives
// its answer from several fields and bodyArmour picks a field by weapon class. Nothing here
// writes, so a changed entry shows up in the next call.
#define UPGRADE_GETTER(name, type, field) \
	unsigned name(const type *psStats, unsigned player) \
	{ \
		ASSERT_OR_RETURN(0, player < MAX_PLAYERS_STATS, "Invalid player: %u", player); \
		return psStats->upgrade[player].field; \
	}

UPGRADE_GETTER(weaponFirePause, WEAPON_STATS, firePause)
UPGRADE_GETTER(weaponReloadTime, WEAPON_STATS, reloadTime)
UPGRADE_GETTER(weaponLongHit, WEAPON_STATS, longHit)
UPGRADE_GETTER(weaponShortHit, WEAPON_STATS, shortHit)
UPGRADE_GETTER(weaponDamage, WEAPON_STATS, damage)
UPGRADE_GETTER(weaponRadDamage, WEAPON_STATS, radiusDamage)
UPGRADE_GETTER(weaponPeriodicalDamage, WEAPON_STATS, periodicalDamage)
UPGRADE_GETTER(sensorRange, SENSOR_STATS, range)
UPGRADE_GETTER(ecmRange, ECM_STATS, range)
UPGRADE_GETTER(repairPoints, REPAIR_STATS, repairPoints)
UPGRADE_GETTER(constructorPoints, CONSTRUCT_STATS, constructPoints)

int weaponROF(const WEAPON_STATS *psStats, unsigned player)
{
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS_STATS, "Invalid player: %u", player);
	const WeaponUpgrade &u = psStats->upgrade[player];
	// With 4 rounds and a reload time of 12000 the rate is 4 * 60000 / 12000 = 20. Without rounds
	// or reload time, or when the division comes to 0, as for 1 round and 70000, the fire pause
	// decides instead.
	if (u.numRounds != 0 && u.reloadTime != 0)
	{
		int32_t r = int32_t(u.numRounds) * 60000 / int32_t(u.reloadTime);
		if (r != 0)
		{
			return r;
		}
	}
	if (u.firePause != 0)
	{
		return int16_t(60000 / int32_t(u.firePause));
	}
	return 0;
}

int bodyPower(const BODY_STATS *psStats, unsigned player)
{
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS_STATS, "Invalid player: %u", player);
	return psStats->upgrade[player].powerOutput;
}

int bodyArmour(const BODY_STATS *psStats, unsigned player, WEAPON_CLASS weaponClass)
{
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS_STATS, "Invalid player: %u", player);
	switch (weaponClass)
	{
	case WC_KINETIC: return psStats->upgrade[player].armourKinetic;
	case WC_HEAT: return psStats->upgrade[player].armourHeat;
	default: ASSERT(false, "Unknown weapon class"); return 0;
	}
}
