// Component tables and their lookups. Tables are only resized by allocation and release, so pointers
// into them stay valid between the two.
#include "stats/stats.h"

#include <unordered_map>

#include "lib/framework/i18n.h"
#include "objects/objdebug.h"
#include "stats/propulsiontypes.h"


// Keeps one vector of records for each component kind and finds records in them by id or by kind
// and index. An allocation call empties a table and gives it fresh default records; once these are
// filled, their ids are registered in two maps that hold plain pointers into the tables. The
// vectors own the records, so map entries must go before the records they point at. The rest
// converts between the words of the data files and enumeration values, using arrays whose order
// has to match the enumerations.
std::vector<WEAPON_STATS> asWeaponStats;
std::vector<BODY_STATS> asBodyStats;
std::vector<BRAIN_STATS> asBrainStats;
std::vector<PROPULSION_STATS> asPropulsionStats;
std::vector<SENSOR_STATS> asSensorStats;
std::vector<ECM_STATS> asECMStats;
std::vector<REPAIR_STATS> asRepairStats;
std::vector<CONSTRUCT_STATS> asConstructStats;

// Holds every id given to registerStatsId, whatever the kind of record; the map below holds
// components only. A component has to be registered in both to be found by both lookups. Neither
// map owns its records.
static std::unordered_map<std::string, BASE_STATS *> lookupStatPtr;
static std::unordered_map<std::string, COMPONENT_STATS *> lookupCompStatPtr;
// Runs on across table allocations and goes back to zero only in releaseComponentStats.
static uint64_t missingModelCount = 0;

// Forgets the id lookups that point at a table's records, before the records are destroyed.
template <typename T>
static void unregisterTable(const std::vector<T> &table)
{
	for (const T &record : table)
	{
		auto it = lookupStatPtr.find(record.id);
		// The pointer is compared as well as the id, because emplace keeps the first record
		// registered under an id. If a record in another table holds this id, its entry must
		// survive the emptying of this table.
		if (it != lookupStatPtr.end() && it->second == &record)
		{
			lookupStatPtr.erase(it);
		}
		auto compIt = lookupCompStatPtr.find(record.id);
		if (compIt != lookupCompStatPtr.end() && compIt->second == &record)
		{
			lookupCompStatPtr.erase(compIt);
		}
	}
}

// Replaces a table's contents with count default records. Pointers to the former records are
// invalid afterwards, and the new records can't be found by id until they are registered.
template <typename T>
static void allocTable(std::vector<T> &table, unsigned count, const char *className)
{
	// A record's ref leaves 16 bits for the table index, so a larger index would spill into the
	// bits that hold the kind.
	ASSERT(count < 65536, "Number of stats entries too large for %s", className);
	unregisterTable(table);
	// Emptying first makes resize build every record anew. Going straight from 5 records to 3
	// would keep the first three with their old values.
	while (!table.empty())
	{
		table.pop_back();
	}
	table.reserve(count);
	table.resize(count);
}

// Any pointer kept into this table, such as a brain's turretWeapon taken from it, has to be looked
// up again after this call.
void statsAllocWeapons(unsigned count)
{
	allocTable(asWeaponStats, count, "WEAPON_STATS");
}
void statsAllocBody(unsigned count)
{
	allocTable(asBodyStats, count, "BODY_STATS");
}
void statsAllocBrain(unsigned count)
{
	allocTable(asBrainStats, count, "BRAIN_STATS");
}
void statsAllocPropulsion(unsigned count)
{
	allocTable(asPropulsionStats, count, "PROPULSION_STATS");
}
void statsAllocSensor(unsigned count)
{
	allocTable(asSensorStats, count, "SENSOR_STATS");
}
void statsAllocECM(unsigned count)
{
	allocTable(asECMStats, count, "ECM_STATS");
}
void statsAllocRepair(unsigned count)
{
	allocTable(asRepairStats, count, "REPAIR_STATS");
}
void statsAllocConstruct(unsigned count)
{
	allocTable(asConstructStats, count, "CONSTRUCT_STATS");
}

// The id must be set and the record must be at its final place in memory, since the map stores the
// address. With a duplicate id the emplace changes nothing, so the first record stays registered.
void registerStatsId(BASE_STATS *psStats)
{
	ASSERT(lookupStatPtr.find(psStats->id) == lookupStatPtr.end(), "Duplicate ID found! (%s)", psStats->id.c_str());
	lookupStatPtr.emplace(psStats->id, psStats);
}

// Also keeps the first record for an id, but without reporting a duplicate.
void registerComponentId(COMPONENT_STATS *psStats)
{
	lookupCompStatPtr.emplace(psStats->id, psStats);
}


// Erases by id alone and leaves the component map as it is.
void unregisterStatsId(const BASE_STATS *psStats)
{
	lookupStatPtr.erase(psStats->id);
}

// Clears the maps before the tables so that no id leads to a destroyed record. The general map is
// emptied whole, including ids of records that live outside these tables.
bool releaseComponentStats()
{
	lookupStatPtr.clear();
	lookupCompStatPtr.clear();
	asWeaponStats.clear();
	asBrainStats.clear();
	asPropulsionStats.clear();
	asRepairStats.clear();
	asConstructStats.clear();
	asECMStats.clear();
	asSensorStats.clear();
	asBodyStats.clear();
	releasePropulsionTables();
	missingModelCount = 0;
	return true;
}

uint64_t statsMissingModelCount()
{
	return missingModelCount;
}

void statsCountMissingModel()
{
	++missingModelCount;
}

// Reads the kind from the upper 16 bits and ignores the index: 0xA0003 masks to 0xA0000 and gives
// COMP_WEAPON. Kinds that are not components give COMP_NUMCOMPONENTS, either through the range
// check (STAT_FEATURE is 0x100000) or through the default case (STAT_RESEARCH).
COMP_TYPE statsCompType(uint32_t ref)
{
	if (ref < STAT_BODY || ref > 0xFFFFF)
	{
		return COMP_NUMCOMPONENTS;
	}
	switch (ref & STAT_MASK)
	{
	case STAT_BODY: return COMP_BODY;
	case STAT_BRAIN: return COMP_BRAIN;
	case STAT_PROPULSION: return COMP_PROPULSION;
	case STAT_SENSOR: return COMP_SENSOR;
	case STAT_ECM: return COMP_ECM;
	case STAT_REPAIR: return COMP_REPAIRUNIT;
	case STAT_WEAPON: return COMP_WEAPON;
	case STAT_CONSTRUCT: return COMP_CONSTRUCT;
	default: return COMP_NUMCOMPONENTS;
	}
}

// Returns -1 for an unknown id, for an id of another component type, and for an index that doesn't
// fit an int. Callers must test for it before using the result as an index.
int getCompFromID(COMPONENT_TYPE compType, const std::string &id)
{
	auto it = lookupCompStatPtr.find(id);
	ASSERT_OR_RETURN(-1, it != lookupCompStatPtr.end(), "No such component ID [%s] found", id.c_str());
	COMPONENT_STATS *psComp = it->second;
	ASSERT_OR_RETURN(-1, psComp->compType == compType, "Wrong component type for ID %s", id.c_str());
	// The index is stored in 64 bits, so it is checked before the narrowing cast below.
	ASSERT_OR_RETURN(-1, psComp->index <= INT32_MAX, "Component index is too large for ID %s", id.c_str());
	return int(psComp->index);
}

int getCompIndexByName(COMPONENT_TYPE compType, const std::string &id)
{
	return getCompFromID(compType, id);
}

// Unlike getCompFromID, reports nothing for an unknown id and just returns null, so it suits a
// test for existence.
COMPONENT_STATS *lookupStatsById(const std::string &id)
{
	auto it = lookupCompStatPtr.find(id);
	return it != lookupCompStatPtr.end() ? it->second : nullptr;
}

BASE_STATS *lookupAnyStatsById(const std::string &id)
{
	auto it = lookupStatPtr.find(id);
	return it != lookupStatPtr.end() ? it->second : nullptr;
}

// The index is unsigned, so a -1 from getCompFromID turns into the largest size_t, fails the
// comparison and gives null.
template <typename T>
static COMPONENT_STATS *entry(std::vector<T> &table, size_t index)
{
	return index < table.size() ? &table[index] : nullptr;
}

COMPONENT_STATS *componentStats(COMPONENT_TYPE compType, size_t index)
{
	switch (compType)
	{
	case COMP_BODY: return entry(asBodyStats, index);
	case COMP_BRAIN: return entry(asBrainStats, index);
	case COMP_PROPULSION: return entry(asPropulsionStats, index);
	case COMP_REPAIRUNIT: return entry(asRepairStats, index);
	case COMP_ECM: return entry(asECMStats, index);
	case COMP_SENSOR: return entry(asSensorStats, index);
	case COMP_CONSTRUCT: return entry(asConstructStats, index);
	case COMP_WEAPON: return entry(asWeaponStats, index);
	default: return nullptr;
	}
}

// Valid indexes for componentStats run from 0 to one less than this. An unknown kind counts as 0,
// so a loop over it does nothing.
size_t componentCount(COMPONENT_TYPE compType)
{
	switch (compType)
	{
	case COMP_BODY: return asBodyStats.size();
	case COMP_BRAIN: return asBrainStats.size();
	case COMP_PROPULSION: return asPropulsionStats.size();
	case COMP_REPAIRUNIT: return asRepairStats.size();
	case COMP_ECM: return asECMStats.size();
	case COMP_SENSOR: return asSensorStats.size();
	case COMP_CONSTRUCT: return asConstructStats.size();
	case COMP_WEAPON: return asWeaponStats.size();
	default: return 0;
	}
}

// Name tables ---------------------------------------------------------------------------------------------------

static const char *const weaponSubClassNames[] = {
	"MACHINE GUN", "CANNON",     "MORTARS", "MISSILE",      "ROCKET",      "ENERGY",  "GAUSS",   "FLAME", "HOWITZERS",
	"ELECTRONIC",  "A-A GUN",    "SLOW MISSILE", "SLOW ROCKET", "LAS_SAT", "BOMB",  "COMMAND", "EMP"};
// Position is meaning in these arrays: entry i names enumeration value i, so a name inserted or
// moved here needs the same change in the enumeration.
static const char *const weaponEffectNames[] = {"ANTI PERSONNEL",  "ANTI TANK", "BUNKER BUSTER",
                                                "ARTILLERY ROUND", "FLAMER",    "ANTI AIRCRAFT"};
static const char *const movementModelNames[] = {"DIRECT", "INDIRECT", "HOMING-DIRECT", "HOMING-INDIRECT"};
static const char *const bodySizeNames[] = {"LIGHT", "MEDIUM", "HEAVY", "SUPER HEAVY"};
static const char *const propulsionTypeNames[] = {"Wheeled", "Tracked",   "Legged",      "Hover",
                                                  "Lift",    "Propellor", "Half-Tracked"};

// Turns the position of the matching name into the enumeration value: "MORTARS" is entry 2 and
// becomes WSC_MORTARS. The match is exact, including case, and out is left untouched when nothing
// matches.
template <typename E, size_t N>
static bool findName(const char *const (&names)[N], const std::string &text, E *out)
{
	for (size_t i = 0; i < N; ++i)
	{
		if (text == names[i])
		{
			*out = E(i);
			return true;
		}
	}
	return false;
}

bool getWeaponClass(const std::string &text, WEAPON_CLASS *out)
{
	static const char *const names[] = {"KINETIC", "HEAT"};
	if (findName(names, text, out))
	{
		return true;
	}
	ASSERT(false, "Bad weapon class %s", text.c_str());
	return false;
}

bool getWeaponSubClass(const std::string &text, WEAPON_SUBCLASS *out)
{
	if (findName(weaponSubClassNames, text, out))
	{
		return true;
	}
	ASSERT(false, "Invalid weapon sub class: %s", text.c_str());
	return false;
}

// The end marker, which a weapon record holds until its subclass is set, is out of range here and
// gives the fallback text.
const char *getWeaponSubClass(WEAPON_SUBCLASS value)
{
	ASSERT_OR_RETURN("Bad weapon subclass", value >= 0 && value < WSC_NUM_WEAPON_SUBCLASSES, "No such weapon subclass");
	return weaponSubClassNames[value];
}

bool getWeaponEffect(const std::string &text, WEAPON_EFFECT *out)
{
	if (findName(weaponEffectNames, text, out))
	{
		return true;
	}
	// An extra spelling accepted on reading only; the value converts back to "ANTI AIRCRAFT".
	if (text == "ALL ROUNDER")
	{
		*out = WE_ANTI_AIRCRAFT;
		return true;
	}
	ASSERT(false, "Invalid weapon effect: %s", text.c_str());
	return false;
}

const char *getWeaponEffect(WEAPON_EFFECT value)
{
	ASSERT_OR_RETURN("Bad weapon effect", value >= 0 && value < WE_NUMEFFECTS, "No such weapon effect");
	return weaponEffectNames[value];
}

std::string getWeaponSubClassDisplayName(WEAPON_SUBCLASS value, bool shortName)
{
	// N_ only marks the texts for translation. The array is built once, so the translation itself
	// is done by _ at each return and follows the current language.
	static const char *const longNames[] = {
		N_("Machine Guns"), N_("Cannons"),     N_("Mortars"),         N_("Missiles"), N_("Rockets"),
		N_("Energy"),       N_("Gauss"),       N_("Flame"),           N_("Howitzers"), N_("Electronic"),
		N_("Anti-Air"),     N_("Slow Missile"), N_("Slow Rocket"),    N_("Laser Satellite"), N_("Bombs"),
		N_("Command"),      N_("EMP")};
	ASSERT_OR_RETURN(std::string(), value >= 0 && value < WSC_NUM_WEAPON_SUBCLASSES, "No such weapon subclass");
	// Three subclasses have a short form. The others fall through to the long name, so WSC_CANNON
	// gives "Cannons" either way.
	if (shortName)
	{
		switch (value)
		{
		case WSC_MGUN: return _("MG");
		case WSC_AAGUN: return _("A-A");
		case WSC_LAS_SAT: return _("Las-Sat");
		default: break;
		}
	}
	return _(longNames[value]);
}

bool getMovementModel(const std::string &text, MOVEMENT_MODEL *out)
{
	if (findName(movementModelNames, text, out))
	{
		return true;
	}
	ASSERT(false, "Invalid movement model: %s", text.c_str());
	return false;
}

bool getBodySize(const std::string &text, BODY_SIZE *out)
{
	if (findName(bodySizeNames, text, out))
	{
		return true;
	}
	ASSERT(false, "Invalid size - %s", text.c_str());
	return false;
}

// Differs from the other readers on failure: out is set to hover although the result is false, so
// it holds a usable type in both cases.
bool getPropulsionType(const std::string &text, PROPULSION_TYPE *out)
{
	if (findName(propulsionTypeNames, text, out))
	{
		return true;
	}
	debug(LOG_ERROR, "getPropulsionType: Invalid Propulsion type %s - assuming Hover", text.c_str());
	*out = PROPULSION_TYPE_HOVER;
	return false;
}

// The paths follow the order of WEAPON_SUBCLASS, and the end marker or any other value outside the
// range gives null.
const char *weaponSubClassIconPath(WEAPON_SUBCLASS value)
{
	static const char *const paths[] = {
		"images/intfac/wsc_mgun.png",       "images/intfac/wsc_cannon.png",     "images/intfac/wsc_mortars.png",
		"images/intfac/wsc_missile.png",    "images/intfac/wsc_rocket.png",     "images/intfac/wsc_energy.png",
		"images/intfac/wsc_gauss.png",      "images/intfac/wsc_flame.png",      "images/intfac/wsc_howitzers.png",
		"images/intfac/wsc_electronic.png", "images/intfac/wsc_aagun.png",      "images/intfac/wsc_slowmissile.png",
		"images/intfac/wsc_slowrocket.png", "images/intfac/wsc_las_sat.png",    "images/intfac/wsc_bomb.png",
		"images/intfac/wsc_command.png",    "images/intfac/wsc_emp.png"};
	ASSERT_OR_RETURN(nullptr, value >= 0 && value < WSC_NUM_WEAPON_SUBCLASSES, "No image path");
	return paths[value];
}
