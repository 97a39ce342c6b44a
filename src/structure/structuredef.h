// Buildings as the object code sees them: stats kind, footprint, functionality links and the storage.
#pragma once

#include <cstdint>
#include <vector>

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
	REF_CORNER_WALL = 8,
	REF_GENERIC = 9,
	REF_RESEARCH = 10,
	REF_RESEARCH_MODULE = 11,
	REF_REPAIR_FACILITY = 12,
	REF_COMMAND_RELAY = 13,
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

enum STRUCT_STATUS : int32_t
{
	STATUS_BEING_BUILT = 0,
	STATUS_BUILT = 1,
	// Only on temporary preview records, never in the structure store.
	STATUS_BLUEPRINT_VALID = 2,
	STATUS_BLUEPRINT_INVALID = 3,
	STATUS_BLUEPRINT_PLANNED = 4,
	STATUS_BLUEPRINT_PLANNED_BY_ALLY = 5,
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

// The values research and scripts upgrade per player.
struct STRUCTURE_UPGRADE
{
	uint32_t research = 0;
	uint32_t moduleResearch = 0;
	uint32_t repair = 0;
	uint32_t power = 0;
	uint32_t modulePower = 0;
	uint32_t production = 0;
	uint32_t moduleProduction = 0;
	uint32_t rearm = 0;
	uint32_t armour = 0;
	uint32_t thermal = 0;
	uint32_t hitpoints = 1;
	int32_t resistance = 0;
	uint32_t limit = UINT32_MAX; // all bits set: no limit
};

struct STRUCTURE_STATS : BASE_STATS
{
	STRUCTURE_STATS() : BASE_STATS(STAT_STRUCTURE) {}
	STRUCTURE_TYPE type = REF_GENERIC;
	int32_t baseWidth = 0;
	int32_t baseBreadth = 0;
	SENSOR_STATS *pSensor = nullptr;
	ECM_STATS *pECM = nullptr;
	uint32_t buildPower = 0;
	uint32_t buildPoints = 0;
	uint32_t height = 0;
	STRUCT_STRENGTH strength = STRENGTH_SOFT;
	uint32_t numWeaps = 0;
	WEAPON_STATS *psWeapStat[MAX_WEAPONS] = {};
	uint64_t flags = 0; // bit 0: must touch a built structure of its owner
	bool combinesWithWall = false;
	// One model per construction stage: the bare building, then with modules; entries may be null.
	std::vector<iIMDBaseShape *> pIMD;
	iIMDBaseShape *pBaseIMD = nullptr; // drawn under the building
	int32_t minLimit = 0;
	int32_t maxLimit = -1;
	int32_t curCount[MAX_PLAYERS] = {};
	bool isFavorite = false;

	// Per-player upgraded values; base holds the values from the data file.
	STRUCTURE_UPGRADE upgrade[MAX_PLAYERS], base;
};

constexpr uint64_t STRUCTURE_FLAG_CONNECTED = 1;

struct FLAG_POSITION
{
	// Where the world view last drew it: its frame number and screen position and radius.
	uint32_t frameNumber = 0;
	int32_t screenX = 0, screenY = 0, screenR = 0;
	uint32_t player = 0;
	Vector3i coords; // x all bits set while unset
	uint8_t factoryInc = 0;
	uint8_t factoryType = 0;
	bool selected = false;
};

// Per-kind working state of a building; only the fields the object code touches.
struct FUNCTIONALITY
{
	struct FACTORY
	{
		uint8_t productionLoops = 0; // 9 repeats for ever
		uint8_t loopsPerformed = 0;
		DROID_TEMPLATE *psSubject = nullptr;
		DROID_TEMPLATE *pendingSubject = nullptr;
		int32_t pendingState = 0; // 0 none, 1 start, 2 hold, 3 cancel
		int32_t pendingMessages = 0;
		uint32_t timeStarted = 0;
		int32_t buildPointsRemaining = 0;
		uint32_t timeStartHold = 0;
		FLAG_POSITION *psAssemblyPoint = nullptr;
		ObjRef<DROID> psCommander;
		uint32_t secondaryOrder = 0;
	} factory;
	struct POWER_GEN
	{
		ObjRef<BASE_OBJECT> apResExtractors[4];
	} powerGenerator;
	struct RES_EXTRACTOR
	{
		ObjRef<BASE_OBJECT> psPowerGen;
	} resourceExtractor;
	struct REPAIR_FACILITY
	{
		ObjRef<BASE_OBJECT> psObj;
		FLAG_POSITION *psDeliveryPoint = nullptr;
		int32_t state = 0;
	} repairFacility;
	struct REARM_PAD
	{
		uint32_t timeStarted = 0;
		ObjRef<BASE_OBJECT> psObj;
		uint32_t timeLastUpdated = 0;
	} rearmPad;
	struct WALL
	{
		int32_t type = 0; // 0 straight, 1 crossing, 2 T-junction, 3 corner
	} wall;
	struct RESEARCH_FACILITY
	{
		RESEARCH *psSubject = nullptr;
		RESEARCH *pendingSubject = nullptr;
		int32_t pendingState = 0;
		int32_t pendingMessages = 0;
		RESEARCH *psBestTopic = nullptr;
		uint32_t timeStartHold = 0;
	} researchFacility;
};

struct STRUCTURE : BASE_OBJECT
{
	STRUCTURE(uint32_t id, unsigned player) : BASE_OBJECT(OBJ_STRUCTURE, id, player) { numWeaps = 0; }
	~STRUCTURE() override;

	STRUCTURE_STATS *pStructureType = nullptr;
	STRUCT_STATUS status = STATUS_BEING_BUILT;
	int32_t currentBuildPts = 0; // never negative
	int32_t resistance = 0;
	uint32_t lastResistance = 0;
	FUNCTIONALITY *pFunctionality = nullptr;
	int32_t buildRate = 1;
	int32_t lastBuildRate = 0;
	ObjRef<BASE_OBJECT> psTarget[MAX_WEAPONS];
	uint32_t expectedDamage = 0;
	uint32_t prevTime = 0;
	float foundationDepth = 0;
	uint8_t capacity = 0;
	int32_t state = 0; // gate state
	uint32_t lastStateTime = 0;
	iIMDBaseShape *prebuiltImd = nullptr;
	uint8_t productToGroup = 255;

	bool isFactory() const;
	bool isBlueprint() const { return status >= STATUS_BLUEPRINT_VALID && status <= STATUS_BLUEPRINT_PLANNED_BY_ALLY; }
	// The maximum body points: the owner's upgraded hit points.
	uint32_t structureBody() const;
	bool isDamaged() const;
	bool isIdle() const;
};

bool isBlueprint(const BASE_OBJECT *psObject);
inline bool isWallType(STRUCTURE_TYPE type)
{
	return type == REF_WALL || type == REF_CORNER_WALL;
}
inline bool isDefenseOrGate(STRUCTURE_TYPE type)
{
	return type == REF_DEFENSE || type == REF_GATE;
}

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
int32_t structStatsResistance(const STRUCTURE_STATS *psStats, unsigned player);
