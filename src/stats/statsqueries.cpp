// Weapon, active-sensor and radar-detector queries over units and structures.
#include "stats/statsqueries.h"

#include "lib/framework/debug.h"
#include "objects/droid.h"
#include "stats/stats.h"
#include "structure/structuredef.h"

// Finds an object's equipment by testing its type tag before casting to the droid or structure
// type that holds the details. A structure reaches its sensor through its type record, while a
// droid stores an index into asSensorStats. Objects of other types yield false or null. The object
// queries need a non-null pointer; the stats record predicates accept null.
bool objCarriesWeapon(const BASE_OBJECT *psObj)
{
	return (psObj->type == OBJ_DROID || psObj->type == OBJ_STRUCTURE) && psObj->numWeaps != 0;
}

SENSOR_STATS *objActiveRadar(const BASE_OBJECT *psObj)
{
	if (psObj->type == OBJ_STRUCTURE)
	{
		auto psStruct = static_cast<const STRUCTURE *>(psObj);
		SENSOR_STATS *sensor = psStruct->pStructureType != nullptr ? psStruct->pStructureType->pSensor : nullptr;
		// A structure's sensor counts only when it is turret mounted and the structure has the
		// built status.
		if (sensor != nullptr && sensor->location == LOC_TURRET && psStruct->status == STATUS_BUILT)
		{
			return sensor;
		}
		return nullptr;
	}
	if (psObj->type == OBJ_DROID)
	{
		auto psDroid = static_cast<const DROID *>(psObj);
		// Other droid kinds yield null even if they have a valid sensor index.
		if (psDroid->droidType != DROID_SENSOR && psDroid->droidType != DROID_COMMAND)
		{
			return nullptr;
		}
		unsigned index = psDroid->asBits[COMP_SENSOR];
		// With five sensor records the valid indices are 0 to 4, so index 5 yields null.
		ASSERT_OR_RETURN(nullptr, index < asSensorStats.size(), "Invalid range referenced for numSensorStats, %d > %zu",
		                 (int)index, asSensorStats.size());
		return &asSensorStats[index];
	}
	return nullptr;
}

bool objHasRadarDetector(const BASE_OBJECT *psObj)
{
	if (psObj->type == OBJ_DROID)
	{
		auto psDroid = static_cast<const DROID *>(psObj);
		unsigned index = psDroid->asBits[COMP_SENSOR];
		// Unlike objActiveRadar, this accepts every droid kind and answers false for an
		// out-of-range index without asserting.
		return index < asSensorStats.size() && asSensorStats[index].type == RADAR_DETECTOR_SENSOR;
	}
	if (psObj->type == OBJ_STRUCTURE)
	{
		auto psStruct = static_cast<const STRUCTURE *>(psObj);
		const SENSOR_STATS *sensor =
			psStruct->pStructureType != nullptr ? psStruct->pStructureType->pSensor : nullptr;
		// The sensor's location is not considered here, only its type.
		return psStruct->status == STATUS_BUILT && sensor != nullptr && sensor->type == RADAR_DETECTOR_SENSOR;
	}
	return false;
}

bool isStructureStat(const BASE_STATS *psStats)
{
	return psStats != nullptr && psStats->hasType(STAT_STRUCTURE);
}

bool isFeatureStat(const BASE_STATS *psStats)
{
	return psStats != nullptr && psStats->hasType(STAT_FEATURE);
}

bool isTemplateStat(const BASE_STATS *psStats)
{
	return psStats != nullptr && psStats->hasType(STAT_TEMPLATE);
}

bool isResearchStat(const BASE_STATS *psStats)
{
	return psStats != nullptr && psStats->hasType(STAT_RESEARCH);
}
