// The unit record: a world object built from a template's components, with its queries and checks.
#pragma once

#include <cstdint>
#include <vector>

#include "droid/orderdef.h"
#include "objects/baseobject.h"
#include "stats/stats.h"
#include "stats/statsdef.h"

struct DROID_GROUP;
struct STRUCTURE;
struct UNIT_FORMATION;

constexpr int32_t INVALID_XY = 0xfe00; // off-map marker of a unit position
constexpr size_t MAX_DROID_NAME = 256;

struct DROID : BASE_OBJECT
{
	DROID(uint32_t id, unsigned player);
	~DROID() override;

	char name[MAX_DROID_NAME] = {};
	DROID_TYPE droidType = DROID_ANY;
	uint8_t asBits[COMP_NUMCOMPONENTS - 1] = {};
	uint32_t weight = 0;
	uint32_t baseSpeed = 0;
	uint32_t originalBody = 0;
	uint32_t experience = 0;
	int32_t shieldPoints = 0;
	uint32_t shieldRegenTime = 0;
	uint32_t shieldInterruptRegenTime = 0;
	uint32_t kills = 0;
	uint32_t lastFrustratedTime = 0;
	int16_t resistance = 0;
	DROID_GROUP *psGroup = nullptr;
	ObjRef<STRUCTURE> psBaseStruct;
	int32_t listSize = 0;
	std::vector<DroidOrderInfo> asOrderList;
	uint32_t listPendingBegin = 0;
	DroidOrderInfo order;
	uint32_t secondaryOrder = 0x9e;
	uint32_t secondaryOrderPending = 0x9e;
	int32_t secondaryOrderPendingCount = 0;
	DROID_ACTION action = DACTION_NONE;
	Vector2i actionPos;
	// Every write is told to gridObjectMarkChanged: target choice learns from the grid whether a unit has a target.
	ObjRef<BASE_OBJECT> psActionTarget[MAX_WEAPONS];
	uint32_t timeLastTargetSearch[MAX_WEAPONS] = {};
	uint32_t actionStarted = 0;
	uint32_t actionPoints = 0;
	uint32_t expectedDamageDirect = 0;
	uint32_t expectedDamageIndirect = 0;
	uint8_t illumination = 255;
	MOVE_CONTROL sMove;
	UNIT_FORMATION *psFormation = nullptr;
	// A flying unit's vertical speed is kept once, in its movement record (sMove.vertSpeed), which movement writes.
	Spacetime prevSpacetime;
	uint8_t blockingFlags = 0;
	int32_t activeAudioId = -1;
	int32_t heightAboveMap = 0;
	uint16_t underRepair = 0;

	// The kind and component queries below run many times per unit per tick, so they stay inline.
	bool isVtol() const { return propulsionType() == PROPULSION_TYPE_LIFT && !isTransporter(); }
	bool isTransporter() const;
	bool isFlightBasedTransporter() const { return isTransporter() && propulsionType() == PROPULSION_TYPE_LIFT; }
	bool isFlying() const { return propulsionType() == PROPULSION_TYPE_LIFT && sMove.Status != MOVEINACTIVE; }
	bool isCyborg() const;
	bool isConstructionDroid() const;
	bool isDamaged() const { return body < originalBody; }
	bool isRetreatingForRepair() const { return order.type == DORDER_RTR || order.type == DORDER_RTR_SPECIFIED; }
	bool isReturningToBase() const { return order.type == DORDER_RTB; }
	bool isVtolRearming() const;
	bool isAttacking() const;
	int droidResistance() const;

	BODY_STATS *getBodyStats() const { return &asBodyStats[asBits[COMP_BODY]]; }
	BRAIN_STATS *getBrainStats() const { return &asBrainStats[asBits[COMP_BRAIN]]; }
	PROPULSION_STATS *getPropulsionStats() const { return &asPropulsionStats[asBits[COMP_PROPULSION]]; }
	REPAIR_STATS *getRepairStats() const { return &asRepairStats[asBits[COMP_REPAIRUNIT]]; }
	ECM_STATS *getECMStats() const { return &asECMStats[asBits[COMP_ECM]]; }
	SENSOR_STATS *getSensorStats() const { return &asSensorStats[asBits[COMP_SENSOR]]; }
	CONSTRUCT_STATS *getConstructStats() const { return &asConstructStats[asBits[COMP_CONSTRUCT]]; }

private:
	// The propulsion's kind; none for a component index outside the table.
	PROPULSION_TYPE propulsionType() const
	{
		const unsigned index = asBits[COMP_PROPULSION];
		return index < asPropulsionStats.size() ? asPropulsionStats[index].propulsionType : PROPULSION_TYPE_NUM;
	}
};

inline bool isTransporter(DROID_TYPE type)
{
	return type == DROID_TRANSPORTER || type == DROID_SUPERTRANSPORTER;
}

inline bool isCyborg(DROID_TYPE type)
{
	return type == DROID_CYBORG || type == DROID_CYB_CONSTRUCT || type == DROID_CYB_REPAIR || type == DROID_CYB_SUPER;
}

inline bool DROID::isTransporter() const
{
	return ::isTransporter(droidType);
}

inline bool DROID::isCyborg() const
{
	return ::isCyborg(droidType);
}

inline DROID_TYPE droidType(const DROID *psDroid)
{
	return psDroid->droidType;
}

// A repair unit, wheeled or cyborg.
bool isRepairKind(DROID_TYPE type);
// How the unit moves; wheels when it has no propulsion.
PROPULSION_TYPE droidPropulsionType(const DROID *psDroid);
const char *droidGetName(const DROID *psDroid);
void droidSetName(DROID *psDroid, const char *name);
bool droidOnMap(const DROID *psDroid);
bool droidIsSelectable(const DROID *psDroid);
bool objIsConstructionDroid(const BASE_OBJECT *psObject);
int32_t droidMaxShieldPoints(const DROID *psDroid);
bool droidUnderRepair(const DROID *psDroid);
void droidRepairStarted(DROID *psDroid);
void droidRepairStopped(DROID *psDroid);

void checkDroid(const DROID *droid, const char *location, const char *function, int recurse);
#define CHECK_DROID_AT(droid, location, function, recurse) checkDroid((droid), (location), (function), (recurse))
#ifdef NDEBUG
// Release builds leave out the check of a unit's fields that each tick's steps make many times over.
#define CHECK_DROID(droid) ((void)(droid))
#else
#define CHECK_DROID(droid) checkDroid((droid), __FILE__ ":" VX_STRINGIFY(__LINE__), __func__, 4)
#endif

void _syncDebugDroid(const char *function, const DROID *psDroid, char ch);
#define syncDebugDroid(psDroid, ch) _syncDebugDroid(__func__, psDroid, ch)
