// Getters of each player's upgraded component values.
#pragma once

#include <cstdint>

#include "stats/statsdef.h"

// Offers read access to the per-player entries of component records, and a template that fills
// those entries from a record's base. resetUpgradesToBase belongs before any change to single
// entries, because it overwrites all of them.
unsigned weaponFirePause(const WEAPON_STATS *psStats, unsigned player);
unsigned weaponReloadTime(const WEAPON_STATS *psStats, unsigned player);
unsigned weaponLongHit(const WEAPON_STATS *psStats, unsigned player);
unsigned weaponShortHit(const WEAPON_STATS *psStats, unsigned player);
unsigned weaponDamage(const WEAPON_STATS *psStats, unsigned player);
unsigned weaponRadDamage(const WEAPON_STATS *psStats, unsigned player);
unsigned weaponPeriodicalDamage(const WEAPON_STATS *psStats, unsigned player);
// Unlike the getters above, this is worked out from rounds, reload time and fire pause, and is 0
// when they give no rate.
int weaponROF(const WEAPON_STATS *psStats, unsigned player);
unsigned sensorRange(const SENSOR_STATS *psStats, unsigned player);
unsigned ecmRange(const ECM_STATS *psStats, unsigned player);
unsigned repairPoints(const REPAIR_STATS *psStats, unsigned player);
unsigned constructorPoints(const CONSTRUCT_STATS *psStats, unsigned player);
int bodyPower(const BODY_STATS *psStats, unsigned player);
int bodyArmour(const BODY_STATS *psStats, unsigned player, WEAPON_CLASS weaponClass);

// Sets every player's upgrade entry of a record to its base values (after a load).
template <typename T>
void resetUpgradesToBase(T &record)
{
	for (auto &entry : record.upgrade)
	{
		entry = record.base;
	}
}
