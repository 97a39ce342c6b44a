// Printing a unit's state and its components line by line to the console.
#include "objinfo.h"

#include "lib/framework/debug.h"
#include "src/objects/droid.h"
#include "src/objects/objexternal.h"
#include "src/stats/upgrades.h"

#include <cstdarg>
#include <cstdio>
#include <libintl.h>
#include "objects/viewnotify.h"

namespace
{
// Turns an object's state into console lines, each formatted into this one shared buffer and
// handed on before the next overwrites it. Printing starts with a line for any object and goes on
// only for a unit: its totals, then its first weapon and its components. Each component prints the
// line common to all component stats, followed by the figures of its own kind. Lookup helpers turn
// enum values into names and fall back to an "unknown" text for values they don't cover.
char infoBuffer[255];

// Declared apart from its definition to carry the format attribute, which makes the compiler check
// each call's arguments against its format string.
void printLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
void printLine(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	// Longer text is cut to 254 characters plus the terminator, never written past the buffer.
	vsnprintf(infoBuffer, sizeof(infoBuffer), format, args);
	va_end(args);
	notifyConsoleLine(infoBuffer, 0, -3);
}

const char *objectKindName(int type)
{
	switch (type)
	{
	case OBJ_DROID:
		return "UNIT";
	case OBJ_STRUCTURE:
		return "STRUCT";
	case OBJ_FEATURE:
		return "FEAT";
	default:
		return "UNKNOWN TYPE";
	}
}

const char *weaponClassName(int value)
{
	return value == WC_KINETIC ? "WC_KINETIC" : (value == WC_HEAT ? "WC_HEAT" : "UNKNOWN CLASS");
}

const char *weaponSubClassName(int value)
{
	// Indexed directly by the enum value, so the order must follow the WSC_ enumerators, and the
	// 17 in the range check must grow with the table.
	static const char *const names[] = {
	    "WSC_MGUN",       "WSC_CANNON",  "WSC_MORTARS",   "WSC_MISSILE",    "WSC_ROCKET", "WSC_ENERGY",
	    "WSC_GAUSS",      "WSC_FLAME",   "WSC_HOWITZERS", "WSC_ELECTRONIC", "WSC_AAGUN",  "WSC_SLOWMISSILE",
	    "WSC_SLOWROCKET", "WSC_LAS_SAT", "WSC_BOMB",      "WSC_COMMAND",    "WSC_EMP"};
	return value >= 0 && value < 17 ? names[value] : "UNKNOWN SUB CLASS";
}

const char *movementModelName(int value)
{
	// Also indexed by value: entry order and the limit of 4 must match the MM_ enumerators.
	static const char *const names[] = {"MM_DIRECT", "MM_INDIRECT", "MM_HOMINGDIRECT", "MM_HOMINGINDIRECT"};
	return value >= 0 && value < 4 ? names[value] : "UNKNOWN MOVE MODEL";
}

// Both the plain and the homing direct models count as direct; any other value, even an unknown
// one, is printed as "indirect".
bool isDirect(const WEAPON_STATS *psStats)
{
	return psStats->movementModel == MM_DIRECT || psStats->movementModel == MM_HOMINGDIRECT;
}

// Ranges, hit chances, pause and damage are shown with upgrades applied for one player, while
// flight speed, classes and recoil come straight from the stats.
void printWeaponInfo(const WEAPON_STATS *psStats)
{
	// A spectator has no upgrade record of its own: its lines show player 0's values instead of reading past the
	// table (the lines that are only shown to players are skipped below).
	const unsigned player = selectedPlayer < MAX_PLAYERS ? selectedPlayer : 0;
	// The row picked here and the player passed to the helpers below must be the same, or one line
	// would mix two players' upgrades.
	const WeaponUpgrade &values = psStats->upgrade[player];
	printLine("Weapon: ");
	printComponentInfo(psStats);
	printLine("   sRng %d lRng %d mRng %d %s\n   sHt %d lHt %d pause %d dam %d\n", static_cast<int>(values.shortRange),
	          static_cast<int>(values.longRange), static_cast<int>(values.minRange),
	          isDirect(psStats) ? "direct" : "indirect", static_cast<int>(weaponShortHit(psStats, player)),
	          static_cast<int>(weaponLongHit(psStats, player)), static_cast<int>(weaponFirePause(psStats, player)),
	          static_cast<int>(weaponDamage(psStats, player)));
	if (selectedPlayer < MAX_PLAYERS)
	{
		printLine("   rad %d radDam %d\n   inTime %d inDam %d inRad %d\n", static_cast<int>(values.radius),
		          static_cast<int>(values.radiusDamage), static_cast<int>(values.periodicalDamageTime),
		          static_cast<int>(values.periodicalDamage), static_cast<int>(values.periodicalDamageRadius));
	}
	printLine("   flSpd %d %s\n", static_cast<int>(psStats->flightSpeed),
	          psStats->fireOnMove ? "fireOnMove" : "not fireOnMove");
	printLine("   %s %s %s\n", weaponClassName(psStats->weaponClass), weaponSubClassName(psStats->weaponSubClass),
	          movementModelName(psStats->movementModel));
	printLine("   %srotate recoil %d\n   radLife %d\n", psStats->rotate ? "" : "not ",
	          static_cast<int>(psStats->recoilValue), static_cast<int>(psStats->radiusLife));
}
} // namespace

// Prints the part shared by all components; callers print a label before it and their own figures
// after it.
void printComponentInfo(const COMPONENT_STATS *psStats)
{
	// An empty name must not reach gettext, which answers an empty string with the header of the
	// translation catalogue.
	printLine("%s ref %d\n   bPwr %d bPnts %d wt %d bdy %d imd %p\n",
	          psStats->name.empty() ? "" : gettext(psStats->name.c_str()), static_cast<int>(psStats->ref),
	          static_cast<int>(psStats->buildPower), static_cast<int>(psStats->buildPoints),
	          static_cast<int>(psStats->weight), static_cast<int>(psStats->getBaseValues()->hitpoints),
	          static_cast<const void *>(psStats->pIMD));
}

void printObjectInfo(const BASE_OBJECT *psObj)
{
	printLine("%s id %d at (%d,%d,%d) dpr (%hu,%hu,%hu)\n", objectKindName(psObj->type), static_cast<int>(psObj->id),
	          psObj->pos.x, psObj->pos.y, psObj->pos.z, psObj->rot.direction, psObj->rot.pitch, psObj->rot.roll);
	// Only a unit may be cast to DROID below, so structures and features end with their single
	// line.
	if (psObj->type != OBJ_DROID)
	{
		return;
	}
	const auto *psDroid = static_cast<const DROID *>(psObj);
	const unsigned owner = psDroid->player;
	const ECM_STATS *ecm = psDroid->getECMStats();
	const SENSOR_STATS *sensor = psDroid->getSensorStats();
	// Upgrades of the unit's owner apply here. Missing stats give a range of 0 instead of being
	// passed on.
	const int ecmRangeValue = ecm ? static_cast<int>(ecmRange(ecm, owner)) : 0;
	const int sensorRangeValue = sensor ? static_cast<int>(sensorRange(sensor, owner)) : 0;
	// The sRng column shows the ECM range when there is one and the sensor range otherwise: ECM 0
	// with sensor 1200 prints "sRng 1200 ECM 0", while ECM 900 prints 900 in both places.
	printLine("   wt %d bSpeed %d sRng %d ECM %d bdy %d\n", static_cast<int>(psDroid->weight),
	          static_cast<int>(psDroid->baseSpeed), ecmRangeValue > 0 ? ecmRangeValue : sensorRangeValue, ecmRangeValue,
	          static_cast<int>(psDroid->body));
	// A component index of 0 means nothing is fitted. Only the first weapon slot is printed.
	if (psDroid->asWeaps[0].nStat != 0)
	{
		printWeaponInfo(psDroid->getWeaponStats(0));
	}
	// Body, propulsion, ECM and sensor announce an empty slot with a ZNULL line; the repair and
	// construct parts below are silently left out instead.
	if (psDroid->asBits[COMP_BODY] == 0)
	{
		printLine("ZNULL BODY\n");
	}
	else
	{
		printLine("Body: ");
		printComponentInfo(psDroid->getBodyStats());
	}
	if (psDroid->asBits[COMP_PROPULSION] == 0)
	{
		printLine("ZNULL PROPULSION\n");
	}
	else
	{
		printLine("Prop: ");
		printComponentInfo(psDroid->getPropulsionStats());
	}
	if (psDroid->asBits[COMP_REPAIRUNIT] != 0)
	{
		const REPAIR_STATS *repair = psDroid->getRepairStats();
		printLine("Repair: ");
		printComponentInfo(repair);
		// Repair points include the owner's upgrades; location and model come from the unmodified
		// stats.
		printLine("   repPnts %d loc %d imd %p\n", static_cast<int>(repairPoints(repair, owner)),
		          static_cast<int>(repair->location), static_cast<const void *>(repair->pIMD));
	}
	if (psDroid->asBits[COMP_ECM] == 0)
	{
		printLine("ZNULL ECM\n");
	}
	else
	{
		printLine("ECM: ");
		printComponentInfo(ecm);
		printLine("   range %d loc %d imd %p\n", ecmRangeValue, static_cast<int>(ecm->location),
		          static_cast<const void *>(ecm->pIMD));
	}
	if (psDroid->asBits[COMP_SENSOR] == 0)
	{
		printLine("ZNULL SENSOR\n");
	}
	else
	{
		printLine("Sensor: ");
		printComponentInfo(sensor);
		printLine("   rng %d loc %d imd %p\n", sensorRangeValue, static_cast<int>(sensor->location),
		          static_cast<const void *>(sensor->pIMD));
	}
	if (psDroid->asBits[COMP_CONSTRUCT] != 0)
	{
		const CONSTRUCT_STATS *construct = psDroid->getConstructStats();
		printLine("Construct: ");
		printComponentInfo(construct);
		// Construction points, like the repair points above, are taken with the owner's upgrades.
		printLine("   cPnts %d imd %p\n", static_cast<int>(constructorPoints(construct, owner)),
		          static_cast<const void *>(construct->pIMD));
	}
}
