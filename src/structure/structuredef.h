// Buildings as the object code sees them: stats kind, footprint, functionality links and the storage.
#pragma once

#include <cstdint>

#include "objects/baseobject.h"
#include "objects/pagedcontainer.h"
#include "stats/statsdef.h"

struct DROID;
struct DROID_TEMPLATE;
struct RESEARCH;

enum STRUCTURE_TYPE : int32_t
{
	REF_HQ = 0,
	REF_FACTORY = 1,
	REF_FACTORY_MODULE = 2,
	REF_POWER_GEN = 3,
	REF_POWER_MODULE = 4,
	REF_RESOURCE_EXTRACTOR = 5,
	REF_DEFENSE = 6,
	REF_WALL = 7,
	REF_WALLCORNER = 8,
	REF_GENERIC = 9,
	REF_RESEARCH = 10,
	REF_RESEARCH_MODULE = 11,
	REF_REPAIR_FACILITY = 12,
	REF_COMMAND_CONTROL = 13,
	REF_DEMOLISH = 15,
	REF_CYBORG_FACTORY = 16,
	REF_VTOL_FACTORY = 17,
	REF_LAB = 18,
	REF_REARM_PAD = 19,
	REF_MISSILE_SILO = 20,
	REF_SAT_UPLINK = 21,
	REF_GATE = 22,
	REF_LASSAT = 23,
	REF_FORTRESS = 24,
	NUM_DIFF_BUILDINGS
};

enum STRUCT_STATES : int32_t
{
	SS_BEING_BUILT = 0,
	SS_BUILT = 1,
};

// Resistance classes against weapon effects.
enum STRUCT_STRENGTH
{
	STRENGTH_SOFT,
	STRENGTH_MEDIUM,
	STRENGTH_HARD,
	STRENGTH_BUNKER,
	NUM_STRUCT_STRENGTH,
};

struct STRUCTURE_STATS : BASE_STATS
{
	STRUCTURE_STATS() : BASE_STATS(STAT_STRUCTURE) {}
	STRUCTURE_TYPE type = REF_GENERIC;
	int32_t baseWidth = 1;
	int32_t baseBreadth = 1;
	SENSOR_STATS *pSensor = nullptr;
	ECM_STATS *pECM = nullptr;
	uint32_t powerToBuild = 0;
	uint32_t buildPoints = 1;
	STRUCT_STRENGTH strength = STRENGTH_SOFT;

	// Per-player upgraded values the object and power code read.
	struct Upgrade
	{
		uint32_t powerPoints = 0;
		uint32_t modulePowerPoints = 0;
		uint32_t researchPoints = 0;
		uint32_t moduleResearchPoints = 0;
		uint32_t hitpoints = 1;
		int32_t resistance = 0;
	} upgrade[MAX_PLAYERS];
};

struct FLAG_POSITION
{
	uint32_t player = 0;
	Vector3i coords; // x all bits set while unset
	uint8_t factoryInc = 0;
	uint8_t factoryType = 0;
	bool selected = false;
};

// Per-kind working state of a building; only the fields the object code touches.
struct FUNCTIONALITY
{
	struct
	{
		DROID *psCommander = nullptr;
		FLAG_POSITION *psAssemblyPoint = nullptr;
		DROID_TEMPLATE *psSubject = nullptr;
	} factory;
	struct
	{
		BASE_OBJECT *apResExtractors[4] = {};
	} powerGenerator;
	struct
	{
		BASE_OBJECT *psPowerGen = nullptr;
	} resourceExtractor;
	struct
	{
		BASE_OBJECT *psObj = nullptr;
		int32_t state = 0;
		FLAG_POSITION *psDeliveryPoint = nullptr;
	} repairFacility;
	struct
	{
		BASE_OBJECT *psObj = nullptr;
	} rearmPad;
	struct
	{
		RESEARCH *psSubject = nullptr;
		RESEARCH *pendingSubject = nullptr;
		uint8_t pendingStatus = 0;
		uint32_t pendingCount = 0;
		RESEARCH *psBestTopic = nullptr;
		uint32_t timeStartHold = 0;
	} researchFacility;
};

struct STRUCTURE : BASE_OBJECT
{
	STRUCTURE(uint32_t id, unsigned player) : BASE_OBJECT(OBJ_STRUCTURE, id, player) { numWeaps = 0; }
	~STRUCTURE() override;

	STRUCTURE_STATS *pStructureType = nullptr;
	BASE_OBJECT *psTarget[MAX_WEAPONS] = {};
	STRUCT_STATES status = SS_BEING_BUILT;
	FUNCTIONALITY *pFunctionality = nullptr;
	uint8_t capacity = 0;
	uint32_t currentBuildPts = 0;
	int16_t resistance = 0;

	bool isFactory() const;
};

using StructContainer = PagedObjectContainer<STRUCTURE, 256>;
StructContainer &structureStorage();

bool structureHasTurretSensor(const STRUCTURE *psStructure);
void assignFactoryCommandDroid(STRUCTURE *psStruct, DROID *psCommander);
void checkStructure(const STRUCTURE *psStructure, const char *location, const char *function, int recurse);
void _syncDebugStructure(const char *function, const STRUCTURE *psStructure, char ch);
StructureBounds structureBounds(const STRUCTURE *psStructure);
StructureBounds structureStatsBounds(const STRUCTURE_STATS *stats, int32_t x, int32_t y, uint16_t direction);

// Building work the unit code drives.
// Adds construction progress; a structure whose build points are complete is built.
void structureBuild(STRUCTURE *psStruct, DROID *psDroid, int buildPoints, int buildRate);
// Removes construction progress; a structure whose progress reaches zero is removed.
void structureDemolishPoints(STRUCTURE *psStruct, DROID *psDroid, int64_t points);
// Adds the repair earned over the last tick, capped at the full body.
void structureRepairStep(STRUCTURE *psStruct, DROID *psDroid, int rate);
uint32_t structureBody(const STRUCTURE *psStruct);
int32_t structStatsResistance(const STRUCTURE_STATS *psStats, unsigned player);
